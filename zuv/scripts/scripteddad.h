#pragma once

#include "zuv/dad/autosplay/autosplayalgorithm.h"
#include "zuv/scripts/dadrunresults.h"
#include "zuv/scripts/dadscriptrecords.h"

#include "tebil/scenario/file/scenariodbmanager.h"

#include "tebik/preset/util/jsonjp.h"

#include <QDir>
#include <QHostAddress>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>

#include <memory>

namespace Tebil {
class BeamsteeringArray;
class DCRUniversal;
class ListenerAreaObject;
class LoudspeakerSystemObject;
class ScenarioConfiguration;
} // namespace Tebil

namespace Zuv {

/*!
 * The object behind a scripted DAD run: reads a script's "scripttype" and
 * "parameters", reads every parameter set before anything runs, and runs
 * the script type's work in its own scenario configuration and working
 * scenario database: auto-splay runs with automatic EQ (type 0), optimiser
 * meta-runs (type 3) and device action scripts (type 4). Types 1 and 2 are
 * refused as unsupported.
 */
class ScriptedDad : public QObject
{
    Q_OBJECT

public:
    enum ScriptType { AutoSplayRuns = 0, PresetLibFromAreas = 1, InvertPresets = 2, MetaOptiMJobs = 3, DeviceActions = 4 };

    using SpeakerGroupDef = Zuv::SpeakerGroupDef;
    using PresetLibDef = Zuv::PresetLibDef;
    using BeamPresetDef = Zuv::BeamPresetDef;
    using InvertDef = Zuv::InvertDef;
    using OptimStats = Zuv::OptimStats;
    using EqResult = Zuv::EqResult;

    //! The value run() returns while a script goes on after the call; its end comes through finished().
    static constexpr int pending = 0xFFFF;

    explicit ScriptedDad(const Tebil::DCRUniversal *repository, QObject *parent = nullptr);
    ~ScriptedDad() override;

    //! 0 when the script has finished, pending while it goes on; throws on every error.
    int run(const Tebik::JsonObjectJP &script, const QHostAddress &interfaceAddress);
    //! Runs the type-0 script again from the stored results in directory, recomputing the EQs; throws on every error.
    void recompute(const Tebik::JsonObjectJP &script, const QDir &directory);

    /*!
     * One speaker-group definition: a scenario of its system and one area,
     * auto-splay (or the stored results, when given) and automatic EQ for
     * every height offset and audience, each written to "out". Throws
     * Tebik::Exception naming the definition for a system the library lacks
     * or fewer stored results than combinations.
     */
    void runSpeakerGroup(const SpeakerGroupDef &def, int index, const QList<Tebik::JsonObjectJP> &storedResults);
    //! The brute-force auto-splay of the first system over the first area, applied to the system.
    OptimStats runAutoSplay();
    //! The automatic EQ of the first system's automatic EQ object, fitted as biquads.
    EqResult computeAutoEq(const SpeakerGroupAutoEq &settings);
    //! The result object of the working scenario as it stands. Changes nothing.
    QJsonObject resultJson(const OptimStats &stats, const EqResult &eq);
    /*!
     * Puts the stored angles on the first system and returns the stored
     * figures. Throws "Unexpected nAngles in result: %1 (expected %2)",
     * changing nothing, when the counts differ, and the typed JSON access's
     * errors for a missing or mistyped figure.
     */
    OptimStats applyResult(const Tebik::JsonObjectJP &result);

    Tebil::ScenarioConfiguration *configuration() const { return mConfiguration; }
    Tebil::ScenarioDbManager *dbManager() const { return mDbManager.get(); }
    Dad::AutoSplayAlgorithm *autoSplay() const { return mAutoSplay; }

Q_SIGNALS:
    //! The end of a script that went on after run(): a device action script's code.
    void finished(int errCode);

private:
    int runDeviceActions(const QList<Tebik::JsonObjectJP> &parameters, const QHostAddress &interfaceAddress);
    void runMetaOptiM(const Tebik::JsonArrayJP &parameters);
    void ensureAutoSplay();
    Tebil::LoudspeakerSystemObject *firstSystem() const;
    Tebil::ListenerAreaObject *firstArea() const;

    Tebil::ScenarioConfiguration *mConfiguration;
    Tebil::ScenarioDbManagerPtr mDbManager;
    std::shared_ptr<Tebil::BeamsteeringArray> mBeamArray;
    QPointer<Dad::AutoSplayAlgorithm> mAutoSplay;
};

} // namespace Zuv
