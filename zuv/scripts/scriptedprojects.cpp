// The scripted runs over DAD projects: a library of beam-steering presets
// computed for named areas (type 1) and inverted copies of the loudspeaker
// presets (type 2). Each loads its project into the working database and
// writes it into "out" under its file name; the source is never written.

#include "zuv/scripts/scripteddad.h"

#include "zuv/dad/qualitypresets.h"
#include "zuv/scripts/scriptwait.h"

#include "tebil/beamsteering/beamprojection.h"
#include "tebil/beamsteering/beamsteeringrecords.h"
#include "tebil/scenario/audience/listenerareaobject.h"
#include "tebil/scenario/audience/listeneraverage.h"
#include "tebil/scenario/audience/listenerobject.h"
#include "tebil/scenario/audience/listenerobjectsmodel.h"
#include "tebil/scenario/autoeq/autoeqsmodel.h"
#include "tebil/scenario/beam/beamblob.h"
#include "tebil/scenario/devices/devicesmodel.h"
#include "tebil/scenario/loudspeakers/beamloudspeakersystemobject.h"
#include "tebil/scenario/presets/devicespecmodel.h"
#include "tebil/scenario/presets/presetobject.h"
#include "tebil/scenario/presets/presetssystemmodel.h"
#include "tebil/scenario/scenariosimulation.h"
#include "tebil/simulation/beamarrayrequest.h"
#include "tebil/simulation/beamsteeringarray.h"

#include "tebik/config/devicefamily.h"
#include "tebik/dsp/design/firdesign.h"
#include "tebik/dsp/filters/firfilter.h"
#include "tebik/dsp/filters/itemfilters.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/tiaddr.h"
#include "tebik/preset/tree/treeitem.h"
#include "tebik/preset/util/exception.h"

#include <QDebug>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>

#include <vector>

namespace Zuv {

namespace {

//! The longest preset name an inverted copy keeps before its "_I".
constexpr int invertedNameStem = 20;

// The address is parsed once, on the first call, and the same object is handed out by reference
// from then on.
const Tebik::TIAddr &presetNameAddress()
{
    static const Tebik::TIAddr address = Tebik::TIAddr::fromString(QStringLiteral("/device/name"));
    return address;
}

// The item found belongs to the preset passed in, so a clone has to be asked again rather than
// reusing the item of its source.
Tebik::TreeItem *presetDeviceItem(Tebik::DPreset &preset)
{
    static const Tebik::TIAddr address = Tebik::TIAddr::fromString(QStringLiteral("/device"));
    return preset.item(address);
}

//! The loudspeaker presets of the scenario, with the identity of their spec, in model order.
QList<QPair<Tebil::PresetObject *, Tebil::DeviceIdentity>> loudspeakerPresets(Tebil::PresetsSystemModel *model)
{
    // Collected into a list of its own, so that invertPresets can add copies to the model while it
    // walks the result. Presets without a spec, or with a spec of another category, are left out.
    QList<QPair<Tebil::PresetObject *, Tebil::DeviceIdentity>> presets;
    for (Tebil::PresetObject *preset : model->presetObjects()) {
        Tebil::DeviceSpecObject *spec = preset->deviceSpecObject();
        if (spec && spec->identity().category == Tebil::DeviceIdentity::SpeakerSystem)
            presets << qMakePair(preset, spec->identity());
    }
    return presets;
}

} // namespace

QString ScriptedDad::projectOutputPath(const QString &fnam)
{
    // Keeps the file name alone: a source "a/b/hall.x" becomes "hall.x" in the output folder.
    // Sources of the same name in different folders therefore share one output path.
    return QDir(scriptOutputDir()).filePath(QFileInfo(fnam).fileName());
}

// Loads, rebuilds, flushes and writes one project. An exception on the way ends the run before
// writeProject, so a half-built library is not written out.
void ScriptedDad::runPresetLib(const PresetLibDef &def, int index)
{
    qDebug() << "Run #" << index << ":" << def.fnam;
    if (!mDbManager->loadFrom(def.fnam))
        throw Tebik::Exception(QStringLiteral("Failed reading project %1").arg(def.fnam));
    buildPresetLib(def);
    const QString output = projectOutputPath(def.fnam);
    mDbManager->flushChanges();
    if (!mDbManager->writeProject(output))
        throw Tebik::Exception(QStringLiteral("Failed writing project %1").arg(output));
}

// Replaces the preset objects of the loaded project by the ones the definition lists. The steps
// run from checks to deletion to computing: names are resolved first, then the one array is built,
// then the old presets go, and each new one is computed in the system's current preset and stored
// under its name.
void ScriptedDad::buildPresetLib(const PresetLibDef &def)
{
    const QList<Tebil::BeamLoudspeakerSystemObject *> systems = mDbManager->devicesModel()->beamLoudspeakerSystems();
    if (systems.size() != 1)
        throw Tebik::Exception(QStringLiteral("PresetLibFromAreas requires exactly 1 BSA, found %1").arg(systems.size()));
    Tebil::BeamLoudspeakerSystemObject *bsa = systems.first();
    const QList<Tebil::ListenerAreaObject *> areas = mDbManager->listenerObjectsModel()->listenerAreas();
    // A dry run over all definitions. A misspelt area in the last preset stops the script here,
    // before the array is built and before a preset is deleted. An unknown name shows up as a null
    // entry in the resolved list.
    for (const BeamPresetDef &preset : def.presets) {
        if (resolveAreasByName(preset.soundAreas, areas).contains(nullptr))
            throw Tebik::Exception(QStringLiteral("Preset %1 contains missing sound_areas").arg(preset.name));
        if (resolveAreasByName(preset.silentAreas, areas).contains(nullptr))
            throw Tebik::Exception(QStringLiteral("Preset %1 contains missing silent_areas").arg(preset.name));
    }

    qDebug() << "Building BSA...";
    // Built once and kept in mBeamArray for all presets of this definition. A builder set in
    // mArrayBuilder takes the place of the default one.
    mBeamArray = awaitScriptFuture(mArrayBuilder ? mArrayBuilder(bsa, mDbManager.get())
                                                  : Tebil::Dad::beamsteeringArrayFor(bsa, mDbManager.get(), 0),
                                   QStringLiteral("The beam-steering array"));
    if (!mBeamArray)
        throw Tebik::Exception(QStringLiteral("The beam-steering array of %1 could not be built").arg(bsa->name()));
    qDebug() << "BSA finished";

    // The virtual-matrix preset (row id 1) is not among the preset objects: it stays.
    for (Tebil::PresetObject *preset : mDbManager->presetsModel()->presetObjects()) {
        qDebug() << "Deleting" << preset->name();
        preset->remove();
    }

    for (const BeamPresetDef &preset : def.presets) {
        qDebug() << "Computing" << preset.name << "...";
        // The areas are fetched and resolved again in each round, because computePresetEq may have
        // added an average to the listener model in the round before.
        const QList<Tebil::ListenerAreaObject *> currentAreas = mDbManager->listenerObjectsModel()->listenerAreas();
        const QList<Tebil::ListenerAreaObject *> sound = resolveAreasByName(preset.soundAreas, currentAreas);
        const QList<Tebil::ListenerAreaObject *> silent = resolveAreasByName(preset.silentAreas, currentAreas);
        // The order matters: the beam filters go into the system's current preset, the EQ is then
        // computed and added to that same preset, and only the completed preset is stored under
        // its name.
        computeBeamPreset(sound, silent, bsa, preset.distribution, preset.quality, preset.contrast);
        computePresetEq(sound, bsa, preset);
        if (mDbManager->presetsModel()->storeDevicePresetAs(bsa, preset.name) < 0)
            throw Tebik::Exception(QStringLiteral("Preset %1 could not be stored").arg(preset.name));
    }
}

// Optimizes the beam filters for one set of areas and leaves them, with a blob describing the run,
// in the system's current preset. Needs mBeamArray, which buildPresetLib sets beforehand. Returns
// only when the optimizer has ended, and throws if it was cancelled.
void ScriptedDad::computeBeamPreset(const QList<Tebil::ListenerAreaObject *> &soundAreas,
                                    const QList<Tebil::ListenerAreaObject *> &silentAreas,
                                    Tebil::BeamLoudspeakerSystemObject *system, int distribution, int quality,
                                    int contrast)
{
    Tebil::Mom::OptimizerParams params = Dad::qualityPresetParams(quality, contrast);
    // The adjustment runs after the quality and contrast have been turned into parameters, so it
    // has the last word on them.
    if (mOptimizerAdjustment)
        mOptimizerAdjustment(params);
    Tebil::BeamsteeringAlgoMom algo;
    Tebil::SoundAreaList pairs;
    for (Tebil::ListenerAreaObject *area : soundAreas)
        pairs << qMakePair(area, 0.0);
    Tebil::projectListenerAreas(system, pairs, silentAreas, Tebil::Mom::VirtualAreas{}, distribution, algo);
    algo.setOptimizerParams(params);
    // The algorithm gets its own copy, so mBeamArray stays here to take the result and to serve
    // the next preset.
    algo.setArray(mBeamArray->clone());

    qDebug() << "Running optimizer...";
    QEventLoop wait;
    // The flags are needed beside the event loop: a signal may arrive while runOptimizer is still
    // on the stack, and quit() does nothing to a loop that has not started. Entering exec() after
    // that would wait for a signal that has already passed.
    bool finished = false;
    bool cancelled = false;
    QObject::connect(&algo, &Tebil::AbstractBeamsteeringAlgo::computationFinished, &wait, [&] {
        finished = true;
        wait.quit();
    });
    // A cancelled run ends the wait too: it must never hang the script.
    QObject::connect(&algo, &Tebil::AbstractBeamsteeringAlgo::computationCancelled, &wait, [&] {
        cancelled = true;
        wait.quit();
    });
    // The driver ends every run with exactly one of the two signals, a run it cannot start included.
    algo.runOptimizer();
    if (!finished && !cancelled)
        wait.exec();
    // Thrown before the array or the preset is touched, so a cancelled run leaves the filters of
    // both as they were.
    if (!finished)
        throw Tebik::Exception(QStringLiteral("The optimizer of %1 ended without a result").arg(system->name()));
    qDebug() << "Optimizer done! Applying to preset...";

    mBeamArray->setFilterStacks(algo.firResult().first);
    Tebik::DPreset *preset = system->dspPreset();
    if (!preset)
        throw Tebik::Exception(QStringLiteral("%1 has no preset for its beam filters").arg(system->name()));
    Tebil::Mom::BeamBlob blob;
    for (Tebil::ListenerAreaObject *area : soundAreas)
        blob.areas.emplace(qint32(area->id()), Tebil::Mom::ExtendedAreaType{Tebil::Mom::AreaType::Sound, 0.0});
    // emplace keeps an id that is there already: an area in both lists stays a sound area.
    for (Tebil::ListenerAreaObject *area : silentAreas)
        blob.areas.emplace(qint32(area->id()), Tebil::Mom::ExtendedAreaType{Tebil::Mom::AreaType::Silence, 0.0});
    blob.spl_distribution = distribution;
    blob.quality = quality;
    // Read back from the algorithm after the run, not taken from the local params passed in above.
    blob.optimizer_params = algo.optimizerParams();
    blob.virtual_areas = Tebil::Mom::VirtualAreas{};
    // The hash takes blob.areas as input, so both area loops have to be done before it.
    blob.scenario_hash =
        Tebil::BeamLoudspeakerSystemObject::scenarioHash(*system, blob.areas, *mDbManager->listenerObjectsModel());
    blob.contrast = contrast;
    mBeamArray->transferFirsToPreset(preset);
    Tebil::Mom::BeamBlob::toPreset(*preset, blob, Tebil::Mom::BeamBlob::AlgorithmIdOn);
    system->setFilterState(1);
    qDebug() << "Beamsteering done.";
}

// Computes the EQ for the listeners of one preset and stores it as the input FIR of the system.
// The auto EQ object is reused from preset to preset: its listener is set anew each time, and an
// average created here stays in the project.
void ScriptedDad::computePresetEq(const QList<Tebil::ListenerAreaObject *> &soundAreas,
                                  Tebil::BeamLoudspeakerSystemObject *system, const BeamPresetDef &def)
{
    Tebil::LoudspeakerSystemObject *first = firstSystem();
    Tebil::AutoEqObject *autoEq = first ? first->autoEqObject() : nullptr;
    // The curves come from the auto EQ of the first system, so that one has to include the beam
    // system. Without an auto EQ object the name in the message is empty.
    if (!autoEq || !autoEq->loudspeakerSystems().contains(system))
        throw Tebik::Exception(QStringLiteral("Unexpected precondition: Subsystem %1 does not contain LS %2")
                                   .arg(autoEq ? autoEq->value(QStringLiteral("name")).toString() : QString(),
                                        system->name()));
    Tebil::ListenerObjectsModel *listeners = mDbManager->listenerObjectsModel();
    // A single area is listened to directly. Several need an average object, which is created in
    // the project and named after the preset.
    if (soundAreas.size() == 1) {
        autoEq->setValue(QStringLiteral("listener_object_id"), soundAreas.first()->id());
    } else {
        const int id = listeners->createObject(Tebil::ListenerObject::Average);
        // The model returns an id, which has to be turned into a row to reach the object. The cast
        // gives null if that row does not hold an average.
        auto *average = qobject_cast<Tebil::ListenerAverage *>(listeners->listenerObjectAt(listeners->rowOfId(id)));
        if (!average)
            throw Tebik::Exception(QStringLiteral("The average of %1 could not be added").arg(def.name));
        average->setValue(QStringLiteral("name"), def.name);
        double total = 0.0;
        QList<double> surfaces;
        for (Tebil::ListenerAreaObject *area : soundAreas) {
            surfaces << area->surfaceArea();
            total += surfaces.last();
        }
        // Each area weighs in by its share of the surface, which needs the total first, hence two
        // loops. Surfaces of 30 and 10 give 0.75 and 0.25. With a total of 0 each weight is 0.0,
        // which avoids a division by zero.
        for (int i = 0; i < soundAreas.size(); ++i)
            average->addMember(soundAreas.at(i), total > 0.0 ? surfaces.at(i) / total : 0.0);
        autoEq->setValue(QStringLiteral("listener_object_id"), id);
    }

    // The listener has to be set on the auto EQ before this call, since the object is all that the
    // computation is given.
    const Tebil::Dad::AutoEqCurves curves =
        awaitScriptFuture(mDbManager->simulation()->computeAutoEqCurves(autoEq), QStringLiteral("The EQ curves"));
    // Clamped before the conversion, because a negative count would turn into a huge unsigned one.
    const unsigned taps = unsigned(std::max(0, Tebil::firTapCountForDeviceType(system->deviceTypeId())));
    std::unique_ptr<Tebik::FirFilter> fir;
    // With fewer than 2 taps no filter is designed, and storeFirTaps is called with a null
    // pointer.
    if (taps >= 2) {
        const std::vector<double> magnitudes(curves.modelCurve.cbegin(), curves.modelCurve.cend());
        fir = Tebik::designMinimumPhaseFir(magnitudes, Tebik::SamplingMetaData(curves.grid.sampleRate, curves.grid.points),
                                           taps, Tebik::standardGrid());
    }
    Tebik::DPreset *preset = system->dspPreset();
    static const Tebik::TIAddr firAddress = Tebik::TIAddr::fromString(QStringLiteral("/device/input/fir"));
    // A system without a preset and a preset without an input FIR end in the same error below.
    Tebik::TreeItem *item = preset ? preset->findItem(firAddress) : nullptr;
    if (!item)
        throw Tebik::Exception(QStringLiteral("%1 has no input FIR to store the EQ in").arg(system->name()));
    Tebik::storeFirTaps(fir.get(), item);
}

void ScriptedDad::runInvert(const InvertDef &def)
{
    qDebug() << "Run invert presets for" << def.fnam << "...";
    if (!mDbManager->loadFrom(def.fnam))
        throw Tebik::Exception(QStringLiteral("Failed reading project %1").arg(def.fnam));
    invertPresets(def.nChansInvert);
    const QString output = projectOutputPath(def.fnam);
    mDbManager->flushChanges();
    if (!mDbManager->writeProject(output))
        throw Tebik::Exception(QStringLiteral("Failed writing project %1").arg(output));
}

// Stores, for each loudspeaker preset, a copy whose first n outputs are in reverse order. With
// outputs A to F and n = 4 the copy has D, C, B, A, E, F. The sources stay unchanged.
void ScriptedDad::invertPresets(int n)
{
    Tebil::PresetsSystemModel *model = mDbManager->presetsModel();
    // Taken before a copy is added, so the copies are not inverted in their turn.
    const QList<QPair<Tebil::PresetObject *, Tebil::DeviceIdentity>> presets = loudspeakerPresets(model);
    // Every preset is checked first: a count that one of them cannot reverse stores no copy at all.
    for (const auto &entry : presets) {
        Tebik::TreeItem *device = presetDeviceItem(*entry.first->preset());
        const int outputs = device ? device->childCount(QStringLiteral("output")) : 0;
        // n may equal the number of outputs, which reverses them all. The check also keeps begin()
        // + n inside the list in the loop below.
        if (n < 0 || n > outputs)
            throw Tebik::Exception(QStringLiteral("Preset %1 has %2 outputs: %3 cannot be inverted")
                                       .arg(entry.first->name())
                                       .arg(outputs)
                                       .arg(n));
    }
    for (const auto &entry : presets) {
        std::unique_ptr<Tebik::DPreset> clone = entry.first->preset()->clone();
        Tebik::TreeItem *device = presetDeviceItem(*clone);
        QList<Tebik::TreeItem *> outputs = device->children(QStringLiteral("output"));
        std::reverse(outputs.begin(), outputs.begin() + n);
        device->replaceChildren(QStringLiteral("output"), outputs);
        const QString name = clone->value(presetNameAddress()).toString();
        // A name of 25 characters is cut to its first 20 and ends up with 22, while "Main" becomes
        // "Main_I". Names that share their first 20 characters get the same copy name.
        clone->setValue(presetNameAddress(), name.left(invertedNameStem) + QStringLiteral("_I"));
        // The copy is stored under the device identity of its source. A negative result is a
        // failure, and copies added in earlier rounds are not taken back.
        if (model->addOrReusePreset(clone.get(), entry.second) < 0)
            throw Tebik::Exception(QStringLiteral("The inverted copy of %1 could not be stored").arg(name));
    }
}

} // namespace Zuv
