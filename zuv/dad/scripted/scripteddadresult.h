#pragma once

#include "tebik/preset/util/jsonjp.h"

#include <QList>
#include <QString>

namespace Tebil {
class DevicesModel;
class ListenerObjectsModel;
class PresetsSystemModel;
} // namespace Tebil

namespace Zuv::Dad {

//! The parts of a scenario a scripted array result is written into.
struct ScriptedResultScenario
{
    Tebil::DevicesModel *devices = nullptr;
    Tebil::ListenerObjectsModel *listeners = nullptr;
    Tebil::PresetsSystemModel *presets = nullptr;
};

//! The four ratings of a scripted result; -1 where the result holds none.
struct ScriptedResultScores
{
    double geomBest = -1.0;
    double total = -1.0;
    double diff = -1.0;
    double loud = -1.0;

    bool geomAlert() const { return geomBest >= 20.0; }
    bool diffAlert() const { return diff >= 3.0; }
    bool loudAlert() const { return loud >= 1.0; }
};

//! What applying a result did: scores when they could be read, and an error box to show when nothing was written.
struct ScriptedResultOutcome
{
    bool hasScores = false;
    ScriptedResultScores scores;
    //! Empty when the result was written.
    QString errorTitle;
    QString errorText;

    bool applied() const { return errorTitle.isEmpty(); }
};

/*!
 * Writes one result of a scripted array optimisation into a scenario holding
 * exactly one loudspeaker system and one listener area: the mount angles,
 * the height, the audience range (as a trapezium area) and the output EQ of
 * the virtual-matrix preset. The whole result is read and checked first, so
 * that a malformed or mismatching result writes nothing.
 */
ScriptedResultOutcome applyScriptedDadResult(const ScriptedResultScenario &scenario, const Tebik::JsonObjectJP &result);

} // namespace Zuv::Dad
