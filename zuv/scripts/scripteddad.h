#pragma once

#include "tebik/preset/util/jsonjp.h"

#include <QDir>
#include <QHostAddress>
#include <QObject>

namespace Tebil {
class DCRUniversal;
class ScenarioConfiguration;
} // namespace Tebil

namespace Zuv {

/*!
 * The object behind a scripted DAD run: reads a script's "scripttype" and
 * "parameters", reads every parameter set before anything runs, and runs
 * the script type's work in its own scenario configuration. This build runs
 * device action scripts (type 4); the other types are refused as
 * unsupported.
 */
class ScriptedDad : public QObject
{
    Q_OBJECT

public:
    enum ScriptType { AutoSplayRuns = 0, PresetLibFromAreas = 1, InvertPresets = 2, MetaOptiMJobs = 3, DeviceActions = 4 };

    //! The value run() returns while a script goes on after the call; its end comes through finished().
    static constexpr int pending = 0xFFFF;

    explicit ScriptedDad(const Tebil::DCRUniversal *repository, QObject *parent = nullptr);
    ~ScriptedDad() override;

    //! 0 when the script has finished, pending while it goes on; throws on every error.
    int run(const Tebik::JsonObjectJP &script, const QHostAddress &interfaceAddress);
    //! Runs the script again from the stored results in directory; throws on every error.
    void recompute(const Tebik::JsonObjectJP &script, const QDir &directory);

    Tebil::ScenarioConfiguration *configuration() const { return mConfiguration; }

Q_SIGNALS:
    //! The end of a script that went on after run(): a device action script's code.
    void finished(int errCode);

private:
    int runDeviceActions(const QList<Tebik::JsonObjectJP> &parameters, const QHostAddress &interfaceAddress);

    Tebil::ScenarioConfiguration *mConfiguration;
};

} // namespace Zuv
