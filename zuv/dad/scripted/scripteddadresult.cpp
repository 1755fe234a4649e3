/*
 * Loads the JSON result of a scripted calculation into a scenario: speaker angles and height,
 * listener area and the equaliser of the virtual matrix. The work has two phases. First the
 * scenario is checked and the JSON is read completely into plain values, and any problem returns
 * an outcome with a title and text. Only after the last check, the number of angles, does it write
 * to the scenario, so a rejected result leaves it unchanged.
 */
#include "zuv/dad/scripted/scripteddadresult.h"

#include "tebil/scenario/audience/listenerareaobject.h"
#include "tebil/scenario/audience/listenerobjectsmodel.h"
#include "tebil/scenario/devices/devicesmodel.h"
#include "tebil/scenario/loudspeakers/loudspeakersystemobject.h"
#include "tebil/scenario/presets/presetssystemmodel.h"

#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/presetdescription.h"
#include "tebik/preset/tree/tiaddr.h"
#include "tebik/preset/tree/treeitem.h"
#include "tebik/preset/tree/treeitemdescription.h"
#include "tebik/preset/util/exception.h"

#include <QCoreApplication>

namespace Zuv::Dad {

namespace {

QString scriptedTr(const char *text)
{
    // The context is part of the lookup key: the translations have to be filed under this dialog's
    // name, and a text not found there comes back untranslated.
    return QCoreApplication::translate("Zuv::Dad::PickNumberDialog", text);
}

struct ScriptedEqBand
{
    // The index of the type in the preset's own value list, not the text from the JSON.
    int type = 0;
    double freq = 0.0;
    double q = 0.0;
    double gain = 0.0;
};

// Holds the values between reading and writing, so that an error in the last band is found before
// the first change is made.
struct ScriptedResultValues
{
    // Start and end of the audience; applyScriptedDadResult() uses the first two numbers and
    // ignores further ones.
    QList<double> audience;
    // One angle per component of the system, in component order. The count is checked by the
    // caller, which knows the system.
    QList<double> angles;
    double deltaZ = 0.0;
    QList<ScriptedEqBand> eqs;
};

const QString kScriptedDevice = QStringLiteral("device");
const QString kScriptedEq = QStringLiteral("eq");

//! Reads the required part of a result; throws Tebik::Exception naming what is wrong.
ScriptedResultValues readScriptedResult(const Tebik::JsonObjectJP &result, const Tebik::DPreset &matrix)
{
    ScriptedResultValues values;
    values.audience = result.getDoubleList(QStringLiteral("audience"));
    if (values.audience.size() < 2)
        throw Tebik::ConfigurationErrorJP(result.path.child(QStringLiteral("audience")),
                                          scriptedTr("needs at least two numbers"));
    // writeScriptedEq() addresses both sides, so both must exist before anything is written.
    for (const QString &side : {QStringLiteral("input"), QStringLiteral("output")}) {
        if (!matrix.findItem(Tebik::TIAddr{kScriptedDevice, side}))
            throw Tebik::ConfigurationError(scriptedTr("virtual matrix"), scriptedTr("the preset has no %1").arg(side));
    }
    values.angles = result.getDoubleList(QStringLiteral("angles"));
    values.deltaZ = result.getDouble(QStringLiteral("delta_z"));

    const Tebik::JsonArrayJP eqs = result.getArray(QStringLiteral("eqs"));
    const int maxBands = matrix.description()->maxChildren(QStringLiteral("output"), kScriptedEq);
    // Checked here because the band count is later used directly as the number of EQ items on the
    // output.
    if (eqs.array.size() > maxBands)
        throw Tebik::ConfigurationErrorJP(eqs.path, scriptedTr("holds %1 bands, the output allows %2")
                                                        .arg(eqs.array.size())
                                                        .arg(maxBands));
    const Tebik::TreeItemDescription *typeDescription = matrix.itemDescription(QStringLiteral("eqtype"));
    if (!typeDescription)
        throw Tebik::ConfigurationErrorJP(eqs.path, scriptedTr("the preset has no EQ types"));
    for (const Tebik::JsonObjectJP &band : eqs.objects()) {
        ScriptedEqBand eq;
        const QString type = band.getString(QStringLiteral("type"));
        try {
            eq.type = typeDescription->valueIndex(type);
        } catch (const Tebik::IllegalItemData &) {
            // Replaces the preset's error by one that carries the path of the band's type within
            // the JSON.
            throw Tebik::ConfigurationErrorJP(band.path.child(QStringLiteral("type")),
                                              scriptedTr("unknown EQ type \"%1\"").arg(type));
        }
        eq.freq = band.getDouble(QStringLiteral("freq"));
        eq.q = band.getDouble(QStringLiteral("q"));
        eq.gain = band.getDouble(QStringLiteral("gain"));
        values.eqs << eq;
    }
    return values;
}

// The scores are optional: one that is missing becomes -1.
ScriptedResultScores readScriptedScores(const Tebik::JsonObjectJP &result)
{
    ScriptedResultScores scores;
    scores.geomBest = result.doubleOr(QStringLiteral("optim_geomScoreBest"), -1.0);
    scores.total = result.doubleOr(QStringLiteral("optim_scoreT"), -1.0);
    scores.diff = result.doubleOr(QStringLiteral("optim_scoreD"), -1.0);
    scores.loud = result.doubleOr(QStringLiteral("optim_scoreL"), -1.0);
    return scores;
}

void writeScriptedEq(Tebik::DPreset *matrix, const QList<ScriptedEqBand> &eqs)
{
    // Drops the EQs on the input and sizes the output's list to the result, so no band of an
    // earlier load remains on either side. An empty list clears both.
    matrix->setChildCount(Tebik::TIAddr{kScriptedDevice, QStringLiteral("input")}, kScriptedEq, 0);
    matrix->setChildCount(Tebik::TIAddr{kScriptedDevice, QStringLiteral("output")}, kScriptedEq, eqs.size());
    const QList<Tebik::TreeItem *> items =
        matrix->items(Tebik::TIBAList{kScriptedDevice, QStringLiteral("output"), kScriptedEq, Tebik::TIBA::Wildcard{}});
    // Bounded by both lists, so a band without an item of its own is not written.
    for (int j = 0; j < eqs.size() && j < items.size(); ++j) {
        Tebik::TreeItem *item = items.at(j);
        item->setChildValue(QStringLiteral("eqtype"), static_cast<uint>(eqs.at(j).type));
        item->setChildValue(QStringLiteral("frequency"), eqs.at(j).freq);
        item->setChildValue(QStringLiteral("quality"), eqs.at(j).q);
        item->setChildValue(QStringLiteral("gain"), eqs.at(j).gain);
        item->setChildValue(QStringLiteral("active"), true);
    }
}

} // namespace

ScriptedResultOutcome applyScriptedDadResult(const ScriptedResultScenario &scenario, const Tebik::JsonObjectJP &result)
{
    ScriptedResultOutcome outcome;
    // A missing model counts as an empty list and so ends in the same message as a wrong number of
    // objects.
    const QList<Tebil::LoudspeakerSystemObject *> systems =
        scenario.devices ? scenario.devices->loudspeakerSystems() : QList<Tebil::LoudspeakerSystemObject *>{};
    const QList<Tebil::ListenerAreaObject *> areas =
        scenario.listeners ? scenario.listeners->listenerAreas() : QList<Tebil::ListenerAreaObject *>{};
    if (systems.size() != 1 || areas.size() != 1) {
        outcome.errorTitle = scriptedTr("Project not prepared for loading JSON");
        outcome.errorText = scriptedTr("Project needs to be prepared with exactly 1 speaker and 1 listener area.");
        return outcome;
    }
    Tebik::DPreset *matrix = scenario.presets ? Tebil::virtualMatrixPresetOf(scenario.presets) : nullptr;

    ScriptedResultValues values;
    try {
        // Read before the required part, so an outcome that fails further down still carries the
        // scores.
        outcome.scores = readScriptedScores(result);
        outcome.hasScores = true;
        // Thrown rather than returned, so a missing matrix is reported under the same title as an
        // invalid result.
        if (!matrix)
            throw Tebik::ConfigurationError(scriptedTr("virtual matrix"), scriptedTr("the scenario has none"));
        values = readScriptedResult(result, *matrix);
    } catch (const Tebik::Exception &error) {
        outcome.errorTitle = scriptedTr("Invalid scripted DAD result");
        outcome.errorText = error.message();
        return outcome;
    }

    Tebil::LoudspeakerSystemObject *system = systems.first();
    Tebil::RiggingSummary config = system->config();
    // The last check. From here on the scenario is changed, so a new check belongs above this
    // point.
    if (values.angles.size() != config.components.size()) {
        outcome.errorTitle = scriptedTr("Project does not match speaker");
        outcome.errorText = scriptedTr("Mismatch in number of angles.");
        return outcome;
    }
    // Only the angles are replaced in this copy; the rest of the configuration goes back as it
    // was.
    for (int k = 0; k < values.angles.size(); ++k)
        config.components[k].mountAngle = values.angles.at(k);
    system->setConfig(config);
    // The area below is set to height 1.0, so delta_z remains the height difference between the
    // two: 6.5 puts the speaker at 7.5.
    system->setValue(QStringLiteral("ls.pos_z"), values.deltaZ + 1.0);

    Tebil::ListenerAreaObject *area = areas.first();
    if (area->objectType() != Tebil::ListenerObject::TrapeziumArea) {
        // An area of another type is replaced, not converted. The old pointer must not be used
        // after this; it is overwritten with the new object, looked up by its id.
        area->remove();
        const int id = scenario.listeners->createObject(Tebil::ListenerObject::TrapeziumArea);
        area = qobject_cast<Tebil::ListenerAreaObject *>(
            scenario.listeners->listenerObjectAt(scenario.listeners->rowOfId(id)));
    }
    // The cast gives null if the row found holds no listener area.
    if (area) {
        const double from = values.audience.at(0);
        const double to = values.audience.at(1);
        area->setValue(QStringLiteral("pos_z"), 1.0);
        area->setValue(QStringLiteral("pos_x"), from);
        // The extent is relative to the start: an audience from 5 to 45 gives position 5 and
        // extent 40.
        area->setValue(QStringLiteral("geom.pos_x"), to - from);
        area->setValue(QStringLiteral("geom.pos_y"), 1.0);
        // Half the end distance, capped at 10: an end at 12 gives 6, an end at 45 gives 10 instead
        // of 22.5.
        area->setValue(QStringLiteral("geom2.pos_y"), to * 0.5 < 10.0 ? to * 0.5 : 10.0);
    }

    writeScriptedEq(matrix, values.eqs);
    return outcome;
}

} // namespace Zuv::Dad
