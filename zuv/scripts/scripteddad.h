#pragma once

#include "zuv/dad/autosplay/autosplayalgorithm.h"
#include "zuv/scripts/dadrunresults.h"
#include "zuv/scripts/dadscriptrecords.h"

#include "tebil/scenario/beam/optimizerparams.h"
#include "tebil/scenario/file/scenariodbmanager.h"

#include "tebik/preset/util/jsonjp.h"

#include <QDir>
#include <QFuture>
#include <QHostAddress>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

namespace Tebil {
class BeamLoudspeakerSystemObject;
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
 * scenario database: auto-splay runs with automatic EQ (type 0), a library
 * of beam-steering presets computed for a project (type 1), inverted copies
 * of a project's loudspeaker presets (type 2), optimiser meta-runs (type 3)
 * and device action scripts (type 4).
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

    /*!
     * Loads the project, computes one beam-steering preset per record into
     * it and writes it into "out" under its file name. Throws "Failed reading
     * project %1" and "Failed writing project %1".
     */
    void runPresetLib(const PresetLibDef &def, int index);
    /*!
     * On the loaded project: checks that it has exactly one beam-steered
     * system and that every record's areas exist, before anything changes;
     * then builds the array, removes every preset but the virtual matrix's
     * and computes the records' presets.
     */
    void buildPresetLib(const PresetLibDef &def);
    //! Loads the project, adds inverted copies of its loudspeaker presets and writes it into "out".
    void runInvert(const InvertDef &def);
    /*!
     * Adds to every loudspeaker preset of the working scenario a copy named
     * "<name>_I" with its first n outputs in reverse order. Throws, before any
     * copy is stored, naming the preset when n is negative or above its outputs.
     */
    void invertPresets(int n);
    /*!
     * Optimises beam filters for the areas and writes them, the beam blob
     * and its algorithm id and version into the system's preset. Throws when
     * the optimiser ends without a result.
     */
    void computeBeamPreset(const QList<Tebil::ListenerAreaObject *> &soundAreas,
                           const QList<Tebil::ListenerAreaObject *> &silentAreas,
                           Tebil::BeamLoudspeakerSystemObject *system, int distribution, int quality, int contrast);
    /*!
     * The automatic EQ over the sound areas (an average weighted by surface
     * when there are several) as the minimum-phase FIR of the system's input.
     * Throws "Unexpected precondition: Subsystem %1 does not contain LS %2"
     * when the first system's automatic EQ does not serve the system.
     */
    void computePresetEq(const QList<Tebil::ListenerAreaObject *> &soundAreas,
                         Tebil::BeamLoudspeakerSystemObject *system, const BeamPresetDef &def);
    //! Where a project run writes its project: "out" and the file name of fnam.
    static QString projectOutputPath(const QString &fnam);

    /*!
     * Changes the optimiser settings of every beam-steering computation
     * after they are derived from the record; for runs that must be short.
     */
    void setOptimizerAdjustment(std::function<void(Tebil::Mom::OptimizerParams &)> adjust)
    {
        mOptimizerAdjustment = std::move(adjust);
    }
    using ArrayBuilder = std::function<QFuture<std::shared_ptr<Tebil::BeamsteeringArray>>(
        Tebil::BeamLoudspeakerSystemObject *, Tebil::ScenarioDbManager *)>;
    //! Replaces the building of the beam system's array (by default its model without input DSP).
    void setArrayBuilder(ArrayBuilder builder) { mArrayBuilder = std::move(builder); }
    const std::shared_ptr<Tebil::BeamsteeringArray> &beamArray() const { return mBeamArray; }

    Tebil::ScenarioConfiguration *configuration() const { return mConfiguration; }
    Tebil::ScenarioDbManager *dbManager() const { return mDbManager.get(); }
    Dad::AutoSplayAlgorithm *autoSplay() const { return mAutoSplay; }

Q_SIGNALS:
    //! The end of a script that went on after run(): a device action script's code and what caused it.
    void finished(int errCode, const QString &cause);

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
    std::function<void(Tebil::Mom::OptimizerParams &)> mOptimizerAdjustment;
    ArrayBuilder mArrayBuilder;
};

} // namespace Zuv
