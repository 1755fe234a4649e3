/*
 * Computes a preset for a beam system under a failure mode as a chain of asynchronous stages: mute
 * the elements, fetch the array, project the blob's areas into targets, optimise, then design the
 * input FIR from the automatic EQ. Each stage reports by signal, and its handler starts the next
 * one after checking that the run has not ended, was not aborted and still has its system. The run
 * borrows the live system, changing its muting and, for the EQ, its preset. Each end of a started
 * run therefore goes through restoreSystem() while the system exists.
 */
#include "tebil/beamsteering/fallbackpresetgenerator.h"

#include "tebil/beamsteering/beamprojection.h"
#include "tebil/scenario/loudspeakers/beamloudspeakersystemobject.h"
#include "tebil/scenario/audience/listenerareaobject.h"
#include "tebil/scenario/audience/listenerobjectsmodel.h"
#include "tebil/scenario/file/scenariodbmanager.h"
#include "tebil/simulation/beamarrayrequest.h"
#include "tebil/simulation/beamsteeringarray.h"

#include "tebik/config/devicefamily.h"
#include "tebik/dsp/design/firdesign.h"
#include "tebik/dsp/filters/firfilter.h"
#include "tebik/dsp/filters/itemfilters.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/tiaddr.h"

#include <QLoggingCategory>
#include <QMap>
#include <QTimer>

#include <algorithm>
#include <exception>
#include <vector>

namespace Tebil {

namespace {

Q_LOGGING_CATEGORY(lcFallback, "tebil.beamsteering.fallback")

constexpr int ProgressInterval = 100;

// mStage selects the range progress() reports and lets finish() tell a completed run from a
// cancelled one.
enum Stage { BuildingArray = 0, Optimizing = 1, AutoEq = 2, Done = 3 };

//! The result of a finished future, or a default value when it was cancelled or its task threw.
template<typename T>
T resultOf(QFuture<T> future)
{
    // Qt rethrows a task's exception in the thread that waits for it, so the catch blocks here
    // keep it out of the signal handlers.
    try {
        future.waitForFinished();
        if (future.isCanceled() || future.resultCount() == 0)
            return T();
        return future.result();
    } catch (const std::exception &e) {
        qCWarning(lcFallback) << "A stage of the fallback preset ended with an error:" << e.what();
    } catch (...) {
        qCWarning(lcFallback) << "A stage of the fallback preset ended with an error";
    }
    return T();
}

} // namespace

// Only wires the stages together; the system is not touched before start(). The watchers, the
// algorithm and the timer are children of this object and go with it.
FallbackPresetGenerator::FallbackPresetGenerator(BeamLoudspeakerSystemObject *system,
                                                 const Tebik::DPreset *templatePreset, const FailureMode &failureMode,
                                                 const Mom::BeamBlob &blob, ScenarioDbManager *context,
                                                 QObject *parent)
    : QObject(parent)
    , mSystem(system)
    , mTemplatePreset(templatePreset)
    , mFailureMode(failureMode)
    , mBlob(blob)
    , mContext(context)
    , mArrayWatcher(new QFutureWatcher<std::shared_ptr<BeamsteeringArray>>(this))
    , mAlgo(new BeamsteeringAlgoMom(this))
    , mAutoEqWatcher(new QFutureWatcher<Dad::AutoEqCurves>(this))
    , mProgressTimer(new QTimer(this))
{
    mProgressTimer->setInterval(ProgressInterval);
    connect(mArrayWatcher, &QFutureWatcherBase::finished, this, &FallbackPresetGenerator::onArrayReady);
    connect(mAlgo, &AbstractBeamsteeringAlgo::computationFinished, this,
            &FallbackPresetGenerator::onOptimizationFinished);
    connect(mAlgo, &AbstractBeamsteeringAlgo::computationCancelled, this,
            &FallbackPresetGenerator::onOptimizationCancelled);
    connect(mAutoEqWatcher, &QFutureWatcherBase::finished, this, &FallbackPresetGenerator::onAutoEqReady);
    connect(mProgressTimer, &QTimer::timeout, this, [this] { Q_EMIT progressChanged(progress()); });
}

FallbackPresetGenerator::~FallbackPresetGenerator()
{
    // A generator dropped mid-run must not leave the system muted or holding a fallback preset.
    if (mStarted && !mEnded)
        restoreSystem();
}

double FallbackPresetGenerator::progress() const
{
    switch (mStage) {
    case BuildingArray:
        return 0.05;
    case Optimizing:
        // The optimiser covers 0.1 to 0.8 of the bar: halfway through it, this gives 0.1 + 0.7 *
        // 0.5 = 0.45.
        return 0.1 + 0.7 * std::clamp(mAlgo->progress(), 0.0, 1.0);
    case AutoEq:
        return 0.85;
    case Done:
        return 1.0;
    default:
        return 0.0;
    }
}

void FallbackPresetGenerator::start()
{
    if (mStarted) {
        qCWarning(lcFallback) << "A fallback preset generator runs once";
        return;
    }
    mStarted = true;
    // A run cancelled before its start has already emitted finished(), so it returns here with the
    // system unchanged.
    if (!stillRunning())
        return;
    if (mFailureMode.id.isEmpty()) {
        fail(tr("Failure mode configuration is not valid"));
        return;
    }
    // From here on the system is altered. The muting goes on before the array is requested, so
    // whatever the request reads from the system already reflects it.
    mSystem->setMutedElements(mFailureMode);
    const QFuture<std::shared_ptr<BeamsteeringArray>> future = Dad::beamsteeringArrayFor(mSystem, mContext, 0);
    // A future that has already finished still reaches onArrayReady(), because the constructor
    // connected the signal before any setFuture().
    if (!isSameComputation(future, mArrayWatcher->future()))
        mArrayWatcher->setFuture(future);
}

void FallbackPresetGenerator::cancel()
{
    if (mEnded)
        return;
    // Raised before the stages are cancelled, so that a handler called from within these calls
    // gives the system back instead of reporting a failure.
    mAborted = true;
    mArrayWatcher->future().cancel();
    mAlgo->cancel();
    mAutoEqWatcher->future().cancel();
    // A run that never started has nothing of the system to give back.
    if (!mStarted) {
        mEnded = true;
        mProgressTimer->stop();
        Q_EMIT finished();
        return;
    }
    // Sets mEnded, so a stage signal that arrives later is ignored by its handler.
    finish();
}

// Guards the use of mSystem in each step that a signal or start() enters. On false the caller must
// simply return, since the run is over and has been reported. Losing the system ends the run with
// finished() alone, without failed(), and drops the saved preset because nothing is left to assign
// it to.
bool FallbackPresetGenerator::stillRunning()
{
    if (mEnded)
        return false;
    if (mSystem)
        return true;
    // Every step needs the system: without it the run ends, and there is nothing left to give back.
    qCWarning(lcFallback) << "The beam system of the fallback preset" << mFailureMode.id << "is gone";
    mEnded = true;
    mProgressTimer->stop();
    mResult.reset();
    mSavedPreset.reset();
    Q_EMIT finished();
    return false;
}

void FallbackPresetGenerator::onArrayReady()
{
    if (mEnded)
        return;
    const QFuture<std::shared_ptr<BeamsteeringArray>> future = mArrayWatcher->future();
    // Reached only while cancel() is still executing, as mEnded is set by the time it returns.
    // cancel() emits finished() itself, so emitting it here would report the end twice.
    if (mAborted) {
        restoreSystem();
        return;
    }
    if (!stillRunning())
        return;
    // A build whose task threw ends cancelled too: unless cancel() did it, the run must still end.
    mArray = future.isCanceled() ? nullptr : resultOf(future);
    if (!mArray || !mArray->hasFirstOutputFir()) {
        fail(tr("Failed to build BeamsteeringArray"));
        return;
    }
    // The algorithm owns and steers a clone; mArray stays here to take the finished filter stacks
    // in onOptimizationFinished().
    mAlgo->setArray(mArray->clone());
    // All inputs go in before runOptimizer(), because setting one later cancels the stages being
    // watched.
    mAlgo->setOptimizerParams(mBlob.optimizer_params);
    // On false, setupTargets() has already ended the run through fail(), so nothing more may be
    // emitted.
    if (!setupTargets())
        return;
    // Stage and timer are set before the optimiser starts. If the run ended inside runOptimizer(),
    // a timer started afterwards would keep ticking on a finished run.
    mStage = Optimizing;
    mProgressTimer->start();
    mAlgo->runOptimizer();
    Q_EMIT progressChanged(progress());
}

bool FallbackPresetGenerator::setupTargets()
{
    // Without a context or a listener model the map stays empty, and the first area the blob names
    // then fails the run.
    QMap<int, ListenerAreaObject *> areasById;
    if (ListenerObjectsModel *listeners = mContext ? mContext->listenerObjectsModel() : nullptr) {
        for (ListenerAreaObject *area : listeners->listenerAreas())
            areasById.insert(area->id(), area);
    }
    SoundAreaList sound;
    SilenceAreaList silence;
    for (const auto &[id, role] : mBlob.areas) {
        ListenerAreaObject *area = areasById.value(id);
        // Tested before the role is looked at, so even an area marked Ignore has to exist in the
        // scenario.
        if (!area) {
            fail(tr("Listener area %1 referenced in beam blob not found in scenario").arg(id));
            return false;
        }
        switch (role.type) {
        case Mom::AreaType::Sound:
            sound.append({area, role.adjust});
            break;
        case Mom::AreaType::Silence:
            silence.append(area);
            break;
        case Mom::AreaType::Ignore:
            break;
        }
    }
    // Silence areas are optional, but without sound targets the algorithm stays NotReady and could
    // not optimise.
    if (sound.isEmpty()) {
        fail(tr("No sound areas found in beam blob"));
        return false;
    }
    if (!projectListenerAreasOfMode(mSystem->beamsteeringMode(), mSystem, sound, silence, mBlob, *mAlgo)) {
        fail(tr("Unsupported beamsteering mode"));
        return false;
    }
    return true;
}

void FallbackPresetGenerator::onOptimizationFinished()
{
    if (mEnded)
        return;
    if (mAborted) {
        mProgressTimer->stop();
        restoreSystem();
        return;
    }
    if (!stillRunning())
        return;
    const BeamsteeringArray::StackList &stacks = mAlgo->firResult().first;
    // A stage can finish and still leave no stacks, so the result is checked before anything is
    // built on it.
    if (!mArray || stacks.empty() || !mTemplatePreset) {
        fail(tr("No valid optimization result"));
        return;
    }
    try {
        mArray->setFilterStacks(stacks);
        // The FIRs are written into a clone, which leaves the template as it was. If the transfer
        // throws halfway, fail() discards the partly filled copy.
        mResult = mTemplatePreset->clone();
        mArray->transferFirsToPreset(mResult.get());
    } catch (const std::exception &e) {
        // Stacks that do not fit the array or the template are no result either.
        qCWarning(lcFallback) << "The optimised filters do not fit:" << e.what();
        fail(tr("No valid optimization result"));
        return;
    }
    startAutoEq();
}

// Handles both a cancelled computation and one whose stage failed; only the text of failure()
// tells them apart.
void FallbackPresetGenerator::onOptimizationCancelled()
{
    if (mEnded)
        return;
    mProgressTimer->stop();
    if (mAborted) {
        restoreSystem();
        return;
    }
    if (!stillRunning())
        return;
    // A run that ended on an error says which, rather than looking cancelled.
    const QString failure = mAlgo->failure();
    fail(failure.isEmpty() ? tr("Optimization cancelled") : tr("Optimization failed: %1").arg(failure));
}

void FallbackPresetGenerator::startAutoEq()
{
    AutoEqObject *autoEq = mSystem->autoEqObject();
    ScenarioSimulation *simulation = mContext ? mContext->simulation() : nullptr;
    if (autoEq && !simulation)
        qCWarning(lcFallback) << "No simulation computes the automatic EQ: the fallback preset keeps its input FIR";
    // Lacking either one is not a failure: the optimised preset is already complete, so the run
    // ends as Done and keeps mResult.
    if (!autoEq || !simulation) {
        mStage = Done;
        finish();
        return;
    }
    // The automatic EQ is computed on the system's own preset; the system gets its own back at the end.
    if (Tebik::DPreset *own = mSystem->dspPreset()) {
        // The copy must be taken before assign() overwrites the preset, and only once. A second
        // save would store the fallback preset as if it were the system's own.
        if (!mSavedPreset)
            mSavedPreset = own->clone();
        own->assign(*mResult, true);
    }
    mStage = AutoEq;
    Q_EMIT progressChanged(progress());
    // A receiver may have cancelled the run.
    if (mEnded)
        return;
    mAutoEqWatcher->setFuture(simulation->computeAutoEqCurves(autoEq));
}

void FallbackPresetGenerator::onAutoEqReady()
{
    if (mEnded)
        return;
    mProgressTimer->stop();
    const QFuture<Dad::AutoEqCurves> future = mAutoEqWatcher->future();
    if (mAborted) {
        restoreSystem();
        return;
    }
    if (!stillRunning())
        return;
    // The simulation's own build failed or was dropped: without its curves there is no fallback preset.
    if (future.isCanceled()) {
        fail(tr("Automatic EQ computation failed"));
        return;
    }
    const Dad::AutoEqCurves curves = resultOf(future);
    const std::vector<double> magnitudes(curves.modelCurve.cbegin(), curves.modelCurve.cend());
    const Tebik::SamplingMetaData grid(curves.grid.sampleRate, curves.grid.points, curves.grid.angularStep, 0.0);
    static const Tebik::TIAddr inputFir = Tebik::deviceInputAddr(0).child(QStringLiteral("fir"));
    Tebik::TreeItem *item = mResult ? mResult->findItem(inputFir) : nullptr;
    // A missing FIR item or a curve of the wrong length does not fail the run. With 512 magnitudes
    // on a 513-point grid, for example, the preset is delivered with its input FIR unchanged. Only
    // an exception during design or storing ends in fail().
    if (!item) {
        qCWarning(lcFallback) << "The fallback preset has no FIR on its first input";
    } else if (magnitudes.size() != std::size_t(curves.grid.points)) {
        qCWarning(lcFallback) << "The automatic EQ gave" << magnitudes.size() << "magnitudes on a grid of"
                              << curves.grid.points << "points: the input FIR stays as it was";
    } else {
        const int taps = firTapCountForDeviceType(mSystem->deviceTypeId());
        try {
            // A device without FIR stage gets the empty tap list; the design needs at least two taps.
            const std::unique_ptr<Tebik::FirFilter> fir =
                taps >= 2 ? Tebik::designMinimumPhaseFir(magnitudes, grid, unsigned(taps), grid) : nullptr;
            Tebik::storeFirTaps(fir.get(), item);
        } catch (const std::exception &e) {
            qCWarning(lcFallback) << "The automatic-EQ FIR cannot be designed:" << e.what();
            fail(tr("Automatic EQ computation failed"));
            return;
        }
    }
    // Must precede finish(), which reports full progress only in this stage.
    mStage = Done;
    finish();
}

// Ends the run without a result. The system is restored before the signals go out, so receivers
// find it with its own preset and muting. finished() follows failed(), so finished() alone does
// not mean success.
void FallbackPresetGenerator::fail(const QString &message)
{
    mEnded = true;
    mProgressTimer->stop();
    mResult.reset();
    restoreSystem();
    qCWarning(lcFallback).noquote() << "Fallback preset" << mFailureMode.id << "failed:" << message;
    Q_EMIT failed(message);
    Q_EMIT finished();
}

// Common end of completed and cancelled runs. mEnded is set first, so a cancel() from a receiver
// of the signals below returns at once.
void FallbackPresetGenerator::finish()
{
    mEnded = true;
    mProgressTimer->stop();
    restoreSystem();
    if (mStage == Done)
        Q_EMIT progressChanged(1.0);
    Q_EMIT finished();
}

// May be called repeatedly, as when a handler runs inside cancel() and finish() follows: the saved
// preset is given back once, and later calls only reapply the muting.
void FallbackPresetGenerator::restoreSystem()
{
    if (!mSystem) {
        mSavedPreset.reset();
        return;
    }
    // Set only when the run got as far as startAutoEq(); a run that ends earlier has changed
    // nothing but the muting.
    if (mSavedPreset) {
        if (Tebik::DPreset *own = mSystem->dspPreset())
            own->assign(*mSavedPreset, true);
        mSavedPreset.reset();
    }
    // Back to the muting the system's own preset reference calls for: none for a regular preset.
    mSystem->applyFallbackMuting();
}

} // namespace Tebil
