// The assembly of a complete, excited audio system from the scenario's
// loudspeaker systems, amplifiers, beam systems and virtual matrix.

#include "tebil/simulation/simulation.h"

#include "tebil/scenario/devices/amplifier2object.h"
#include "tebil/scenario/devices/amplifierobject.h"
#include "tebil/scenario/loudspeakers/beamloudspeakersystemobject.h"
#include "tebil/scenario/devices/devicesmodel.h"
#include "tebil/scenario/loudspeakers/loudspeakersystemobject.h"
#include "tebil/scenario/file/scenariodbmanager.h"
#include "tebil/scenario/devices/virtualmatrixobject.h"
#include "tebil/simulation/amplifierfilterchains.h"
#include "tebil/simulation/audiosystemroutingbuilder.h"
#include "tebil/simulation/speakermodel.h"

#include "tebik/preset/util/asyncfuture.h"

#include <QPointer>

namespace Tebil {

namespace AF = Tebik::AsyncFuture;

namespace {

//! What a build holds while its speaker models compute.
struct BuildRecord
{
    QList<QPointer<QObject>> guards;
    Simulation::SpeakerFutures speakerFutures;
    AmpDspTable dsps;
    VirtualMatrixDsp virtualMatrixInputs;
    bool withInputDsp = false;
    AudioSystemRoutingBuilder::InputLevels levels;
};

//! The DSP table of the scenario's devices, and the virtual matrix's gain stages with input DSP.
void gatherDsps(ScenarioDbManager *manager, BuildRecord &record)
{
    DevicesModel *devices = manager->devicesModel();
    record.dsps = amplifierDsps(devices->amplifierObjects(), record.withInputDsp);
    const AmpDspTable second =
        amplifier2Dsps(devices->amplifier2Objects(), manager->speakerLibrary(), record.withInputDsp);
    for (auto it = second.cbegin(); it != second.cend(); ++it)
        record.dsps.insert(it.key(), it.value());
    if (record.withInputDsp) {
        if (VirtualMatrixObject *matrix = devices->virtualMatrix()) {
            record.virtualMatrixInputs = virtualMatrixDsp(matrix);
            record.dsps.insert(matrix, AmpDsp{record.virtualMatrixInputs.dsp, {}});
        }
    }
    for (BeamLoudspeakerSystemObject *beam : devices->beamLoudspeakerSystems())
        record.dsps.insert(beam, AmpDsp{beamSystemDsp(beam, record.withInputDsp), {}});
}

QFuture<Simulation::ExtendedSystem> failedBuild(const QException &exception)
{
    AF::Deferred<Simulation::ExtendedSystem> failed;
    failed.reportException(exception);
    return failed.future();
}

} // namespace

Simulation::SpeakerFutures Simulation::startSpeakerModels(const QList<LoudspeakerSystemObject *> &systems,
                                                          QList<QFuture<void>> &waitList)
{
    SpeakerFutures futures;
    for (LoudspeakerSystemObject *system : systems) {
        if (system->isEffectivelyMuted())
            continue;
        QFuture<Tebik::AudioSystem::Speaker> future = Dad::speakerModel(system);
        futures.insert(system, future);
        waitList.append(QFuture<void>(future));
    }
    return futures;
}

QFuture<Simulation::ExtendedSystem> Simulation::buildExcitedAudioSystem(const QList<LoudspeakerSystemObject *> &systems,
                                                                        bool withInputDsp, const InputLevels &levels)
{
    auto record = std::make_shared<BuildRecord>();
    record->withInputDsp = withInputDsp;
    record->levels = levels;
    QList<QFuture<void>> waitList;
    try {
        record->speakerFutures = startSpeakerModels(systems, waitList);
        gatherDsps(mManager, *record);
    } catch (const QException &e) {
        return failedBuild(e);
    } catch (const std::exception &e) {
        return failedBuild(Tebik::Exception(QString::fromUtf8(e.what())));
    }
    for (auto it = record->speakerFutures.cbegin(); it != record->speakerFutures.cend(); ++it)
        record->guards.append(QPointer<QObject>(it.key()));
    for (auto it = record->dsps.cbegin(); it != record->dsps.cend(); ++it)
        record->guards.append(QPointer<QObject>(const_cast<QObject *>(it.key())));

    const QFuture<void> allModels = AF::combine(waitList, this);
    return AF::then(allModels, this, [this, record]() -> QFuture<ExtendedSystem> {
        for (const QPointer<QObject> &guard : record->guards) {
            if (!guard)
                return AF::completed(AudioSystemRoutingBuilder::emptySystem());
        }
        AudioSystemRoutingBuilder::SpeakerTable speakers;
        for (auto it = record->speakerFutures.cbegin(); it != record->speakerFutures.cend(); ++it) {
            QFuture<Tebik::AudioSystem::Speaker> model = it.value();
            // Rethrows what a failed model stored, before any result is read.
            model.waitForFinished();
            // A system its definition cannot model radiates nothing.
            if (model.resultCount() > 0)
                speakers.insert(it.key(), model.result());
        }
        std::shared_ptr<const Tebik::ExcitationSpectrum> excitation;
        if (record->withInputDsp)
            excitation = mInputSignal;
        return AudioSystemRoutingBuilder::build(mManager, std::move(speakers), record->dsps,
                                                record->virtualMatrixInputs, std::move(excitation), record->levels);
    });
}

} // namespace Tebil
