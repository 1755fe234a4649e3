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

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include <functional>

namespace Tebil {

namespace AF = Tebik::AsyncFuture;

namespace {

//! What a build holds while its speaker models compute.
struct BuildRecord
{
    QList<QPointer<QObject>> guards;
    //! An object the preparation was to read went away before its turn.
    bool lost = false;
    Simulation::SpeakerFutures speakerFutures;
    AmpDspTable dsps;
    VirtualMatrixDsp virtualMatrixInputs;
    bool withInputDsp = false;
    AudioSystemRoutingBuilder::InputLevels levels;
};

using Step = std::function<void(BuildRecord &)>;

//! A step on one scenario object, skipped (and the build marked as lost) when the object is gone.
template<typename Object, typename F>
Step stepOn(Object *object, BuildRecord &record, F f)
{
    QPointer<Object> guarded(object);
    record.guards.append(QPointer<QObject>(object));
    return [guarded, f](BuildRecord &r) {
        if (guarded)
            f(r, guarded.data());
        else
            r.lost = true;
    };
}

/*!
 * The preparation of a build, one step per object: the speaker model of
 * every audible system started, the DSP of every amplifier, beam system and
 * (with input DSP) the virtual matrix. Each step reads its object in the GUI
 * thread; the beam systems' filter designs make the whole a few hundred
 * milliseconds in a large venue, so the steps are run in slices.
 */
QList<Step> preparationSteps(ScenarioDbManager *manager, const QList<LoudspeakerSystemObject *> &systems,
                             BuildRecord &record)
{
    QList<Step> steps;
    for (LoudspeakerSystemObject *system : systems) {
        // A muted system is not waited for, so its deletion changes nothing.
        if (system->isEffectivelyMuted())
            continue;
        steps.append(stepOn(system, record, [](BuildRecord &r, LoudspeakerSystemObject *s) {
            r.speakerFutures.insert(s, Dad::speakerModel(s));
        }));
    }
    DevicesModel *devices = manager->devicesModel();
    for (AmplifierObject *amplifier : devices->amplifierObjects()) {
        steps.append(stepOn(amplifier, record, [](BuildRecord &r, AmplifierObject *a) {
            const AmpDspTable one = amplifierDsps({a}, r.withInputDsp);
            for (auto it = one.cbegin(); it != one.cend(); ++it)
                r.dsps.insert(it.key(), it.value());
        }));
    }
    const QPointer<ScenarioDbManager> guardedManager(manager);
    for (Amplifier2Object *amplifier : devices->amplifier2Objects()) {
        steps.append(stepOn(amplifier, record, [guardedManager](BuildRecord &r, Amplifier2Object *a) {
            if (!guardedManager) {
                r.lost = true;
                return;
            }
            const AmpDspTable one = amplifier2Dsps({a}, guardedManager->speakerLibrary(), r.withInputDsp);
            for (auto it = one.cbegin(); it != one.cend(); ++it)
                r.dsps.insert(it.key(), it.value());
        }));
    }
    if (record.withInputDsp) {
        if (VirtualMatrixObject *matrix = devices->virtualMatrix()) {
            steps.append(stepOn(matrix, record, [](BuildRecord &r, VirtualMatrixObject *m) {
                r.virtualMatrixInputs = virtualMatrixDsp(m);
                r.dsps.insert(m, AmpDsp{r.virtualMatrixInputs.dsp, {}});
            }));
        }
    }
    for (BeamLoudspeakerSystemObject *beam : devices->beamLoudspeakerSystems()) {
        steps.append(stepOn(beam, record, [](BuildRecord &r, BeamLoudspeakerSystemObject *b) {
            r.dsps.insert(b, AmpDsp{beamSystemDsp(b, r.withInputDsp), {}});
        }));
    }
    return steps;
}

//! Steps run in the context's thread in slices, the event loop turning in between.
struct SlicedRun
{
    std::shared_ptr<BuildRecord> record;
    QList<Step> steps;
    int next = 0;
    //! How long one slice keeps the thread before the event loop turns.
    int sliceMs = Simulation::defaultPreparationSliceMs;
    //! Cancelling it stops the run; it fails with a step's exception.
    AF::Deferred<Simulation::ExtendedSystem> result;
    std::function<void()> done;
};

void runSlice(const std::shared_ptr<SlicedRun> &run, QObject *context)
{
    if (run->result.future().isCanceled()) {
        // Nothing waits any more: the future ends without the rest of the work.
        run->result.cancel();
        return;
    }
    QElapsedTimer clock;
    clock.start();
    try {
        while (run->next < run->steps.size()) {
            run->steps.at(run->next++)(*run->record);
            if (run->next < run->steps.size() && clock.elapsed() >= run->sliceMs) {
                // Without the context the run is dropped, and the deferred with it ends cancelled.
                QTimer::singleShot(0, context, [run, context] { runSlice(run, context); });
                return;
            }
        }
        run->done();
    } catch (const QException &e) {
        run->result.reportException(e);
    } catch (const std::exception &e) {
        run->result.reportException(Tebik::Exception(QString::fromUtf8(e.what())));
    }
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
    auto run = std::make_shared<SlicedRun>();
    run->sliceMs = mPreparationSliceMs;
    run->record = std::make_shared<BuildRecord>();
    run->record->withInputDsp = withInputDsp;
    run->record->levels = levels;
    try {
        run->steps = preparationSteps(mManager, systems, *run->record);
    } catch (const QException &e) {
        run->result.reportException(e);
        return run->result.future();
    } catch (const std::exception &e) {
        run->result.reportException(Tebik::Exception(QString::fromUtf8(e.what())));
        return run->result.future();
    }
    const std::shared_ptr<BuildRecord> record = run->record;
    AF::Deferred<ExtendedSystem> result = run->result;
    run->done = [this, record, result]() mutable {
        QList<QFuture<void>> waitList;
        for (auto it = record->speakerFutures.cbegin(); it != record->speakerFutures.cend(); ++it)
            waitList.append(QFuture<void>(it.value()));
        const QFuture<void> allModels = AF::combine(waitList, this);
        result.complete(AF::then(allModels, this, [this, record]() -> QFuture<ExtendedSystem> {
            if (record->lost)
                return AF::completed(AudioSystemRoutingBuilder::emptySystem());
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
                                                    record->virtualMatrixInputs, std::move(excitation),
                                                    record->levels);
        }),
                        this);
    };
    // The first slice runs at once: a small scenario is prepared before this returns.
    runSlice(run, this);
    return result.future();
}

} // namespace Tebil
