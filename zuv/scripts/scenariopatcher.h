#pragma once

#include "tebil/scenario/file/scenariodbmanager.h"

#include <QList>
#include <QObject>
#include <QString>

namespace Tebik {
class DPreset;
class TIBAList;
} // namespace Tebik

namespace Tebil {
class DCRUniversal;
class ScenarioConfiguration;
} // namespace Tebil

namespace Zuv {

/*!
 * Sets "maxw" of every output to 25 in every preset of a DAD project and
 * writes the result next to it with ".patched" appended; the project
 * itself stays untouched. Works on a scenario configuration and a working
 * database of its own; serves one call.
 */
class ScenarioPatcher : public QObject
{
    Q_OBJECT

public:
    explicit ScenarioPatcher(const Tebil::DCRUniversal *repository, QObject *parent = nullptr);
    ~ScenarioPatcher() override;

    //! Throws Tebik::Exception when the project cannot be loaded or the patched copy not written.
    void patch(const QString &path);

private:
    Tebil::ScenarioConfiguration *mConfiguration;
    Tebil::ScenarioDbManagerPtr mDbManager;
};

//! The values of every item the patterns select, as numbers (0 for a value that is none).
QList<double> presetValuesAsDoubles(const Tebik::DPreset &preset, const Tebik::TIBAList &patterns);

} // namespace Zuv
