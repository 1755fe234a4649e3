/*
 * Drives the beam-steering computation as two chained background stages: an optimiser run that
 * yields beam filters, then a FIR stage that turns them into channel filter stacks bundled with a
 * rater over them. Tasks run on the global thread pool, and future watchers bring their ends back
 * to handlers on the object, which adopt results, update the state and emit one of two signals,
 * finished or cancelled. The handled flags, not the futures, decide which stage the state reports.
 * The abstract class owns this sequence and the Mom subclass supplies the tasks, the setup and the
 * readiness tests. Setters that change the inputs first cancel the watched stages, so results from
 * old inputs are not adopted through those watchers.
 */
#include "tebil/beamsteering/beamsteeringrecords.h"

#include "tebil/beamsteering/multifreqoptimizer.h"
#include "tebil/speakerdefs/components/channelfilterstack.h"
#include "tebil/speakerdefs/components/filtersetpresets.h"

#include "tebik/dsp/filters/beamsteeringmultibeamfilter.h"
#include "tebik/dsp/filters/firfilter.h"

#include <QException>
#include <QLoggingCategory>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <optional>
#include <stdexcept>
#include <utility>

namespace Tebil {

namespace {

Q_LOGGING_CATEGORY(lcBeamDriver, "tebil.beamsteering.driver")

constexpr quint32 kFirLength = 512;

//! Carries a stage's error message through the future to the GUI thread.
class StageError : public QException
{
public:
    // Copies the text, because the exception whose what() supplied it is gone by the time the
    // future is read.
    explicit StageError(const char *message)
        : mMessage(message)
    {
    }
    void raise() const override { throw *this; }
    // The future stores a clone and later rethrows it through raise(), so both overrides must use
    // the concrete type or the message would be lost.
    StageError *clone() const override { return new StageError(*this); }
    const char *what() const noexcept override { return mMessage.constData(); }

private:
    QByteArray mMessage;
};

/*!
 * Runs body on the global pool; without one the future is cancelled and
 * finished at once. Errors of the body reach the future with their message.
 */
template<typename T, typename Body>
QFuture<T> startOnGlobalPool(Body body)
{
    QThreadPool *pool = QThreadPool::globalInstance();
    if (!pool) {
        // A future built by hand must be reported as finished as well as cancelled: the finished
        // handlers return early on an unfinished future, and the run would then never end.
        QFutureInterface<T> interface;
        interface.reportStarted();
        interface.cancel();
        interface.reportFinished();
        return interface.future();
    }
    return QtConcurrent::run(pool, [body]() -> T {
        // A QException crosses the future with its type intact, so it passes unchanged. A
        // std::exception such as the std::invalid_argument of the FIR task is wrapped, which lets
        // logStageError read its text.
        try {
            return body();
        } catch (const QException &) {
            throw;
        } catch (const std::exception &e) {
            throw StageError(e.what());
        }
    });
}

//! Logs the error a stage ended with and returns its message; a plain cancellation logs nothing and gives none.
template<typename T>
QString logStageError(QFuture<T> future, const char *stage)
{
    // Stays null unless waiting throws, which separates a plain cancellation from an error, even
    // one whose message is empty.
    QString message;
    try {
        future.waitForFinished();
    } catch (const QException &e) {
        message = QString::fromLocal8Bit(e.what());
    } catch (const std::exception &e) {
        message = QString::fromLocal8Bit(e.what());
    }
    if (!message.isNull())
        qCCritical(lcBeamDriver).noquote() << "ABA" << stage << "failed:" << message;
    return message;
}

} // namespace

// Both shared atomics exist from the start, so cancel() can dereference its flag before any run;
// runOptimizer() replaces them with those of the new run.
AbstractBeamsteeringAlgo::AbstractBeamsteeringAlgo(QObject *parent)
    : QObject(parent)
    , mOptimizerWatcher(new QFutureWatcher<OptimizerResult>(this))
    , mFirWatcher(new QFutureWatcher<FirResult>(this))
    , mCancel(std::make_shared<std::atomic<bool>>(false))
    , mProgress(std::make_shared<std::atomic<double>>(1.0))
{
    connect(mOptimizerWatcher, &QFutureWatcherBase::finished, this, &AbstractBeamsteeringAlgo::onOptimizerFinished);
    connect(mFirWatcher, &QFutureWatcherBase::finished, this, &AbstractBeamsteeringAlgo::onFirizationFinished);
}

// The pool tasks capture copies and shared pointers rather than this, so a task may outlive the
// object.
AbstractBeamsteeringAlgo::~AbstractBeamsteeringAlgo() = default;

void AbstractBeamsteeringAlgo::updateState()
{
    // A stage lasts until its end is handled, not until its task returns: a FIR stage can end on the pool
    // before the optimiser's handler that started it has looked, and the run must still pass through it.
    State next;
    if (!mOptimizerHandled)
        next = Optimizing;
    else if (!mFirHandled)
        next = Firizing;
    else if (!isReady())
        next = NotReady;
    else
        next = hasResult() ? ResultReady : Ready;
    if (next != mState) {
        mState = next;
        Q_EMIT stateChanged();
    }
}

void AbstractBeamsteeringAlgo::runOptimizer()
{
    qCDebug(lcBeamDriver) << "ABA Run optimizer...";
    if (!isReady()) {
        // The task would read a missing array; the run ends as every run does, with one signal.
        qCWarning(lcBeamDriver) << "ABA cannot optimize without an array and sound targets";
        mFailure = tr("There is no array or no sound target to steer towards.");
        // Queued, so the caller gets control back before its slots hear of the refusal, as with a
        // run that ends later.
        QMetaObject::invokeMethod(
            this, [this] { Q_EMIT computationCancelled(); }, Qt::QueuedConnection);
        return;
    }
    mFailure.clear();
    const OptimizerRun run = startOptimizer();
    mCancel = run.cancel;
    mProgress = run.progress;
    // Cleared before the watcher gets the future, since onOptimizerFinished() ignores an end that
    // is already marked handled.
    mOptimizerHandled = false;
    mOptimizerWatcher->setFuture(run.future);
    updateState();
}

void AbstractBeamsteeringAlgo::cancel()
{
    // Cancelling a future does not interrupt a pool task that has begun; the shared flag is what
    // the running optimiser is given to notice the request.
    mCancel->exchange(true);
    mOptimizerWatcher->cancel();
    mFirWatcher->cancel();
    for (QFutureWatcher<FirResult> *earlier : std::as_const(mEarlierFirWatchers))
        earlier->cancel();
    qCDebug(lcBeamDriver) << "ABA cancelled";
}

// Marks the two watched futures cancelled, so a stage still pending ends in its handler's
// cancelled branch. Unlike cancel(), it neither raises the run's flag nor touches the earlier FIR
// watchers.
void AbstractBeamsteeringAlgo::dropWatchedStages()
{
    mOptimizerWatcher->cancel();
    mFirWatcher->cancel();
}

void AbstractBeamsteeringAlgo::setArray(std::unique_ptr<BeamsteeringArray> array)
{
    dropWatchedStages();
    mFirLength = kFirLength;
    if (array) {
        // Keeps one entry per channel in channel order: a slot without a stack contributes an
        // empty one instead of being skipped, which would shift the later channels.
        ConstStackList slotStacks;
        for (const BeamsteeringArray::ChannelSlot &slot : array->channels())
            slotStacks.push_back(slot.stack ? slot.stack : std::make_shared<const ChannelFilterStack>());
        array->setFilterStacks(copyChannelStacks(slotStacks));
    }
    adoptArray(std::move(array));
    updateState();
}

void AbstractBeamsteeringAlgo::runFirization()
{
    watchFirization(startFirization());
    updateState();
}

void AbstractBeamsteeringAlgo::watchFirization(const QFuture<FirResult> &future)
{
    if (!mFirHandled) {
        // The stage the watcher follows has not reported yet (a run's optimiser can end while a FIR
        // stage of its own still runs): it keeps a watcher of its own so that its run still ends.
        auto *earlier = new QFutureWatcher<FirResult>(this);
        // Giving mFirWatcher a new future disconnects it from the old one, whose end would then go
        // unreported. Say stage A is pending when B starts: if A ends first its result is adopted
        // and B's replaces it later; if B ends first, A still emits its signal but its result is
        // dropped.
        mEarlierFirWatchers.append(earlier);
        connect(earlier, &QFutureWatcherBase::finished, this, [this, earlier] {
            mEarlierFirWatchers.removeOne(earlier);
            earlier->deleteLater();
            // A later stage that already reported holds the newer result.
            reportFirization(earlier->future(), !mFirHandled);
        });
        // Set after the connection, so that the end of a stage that has already finished is not
        // missed, and before mFirWatcher moves on to the new future.
        earlier->setFuture(mFirWatcher->future());
    }
    mFirHandled = false;
    mFirWatcher->setFuture(future);
}

// Empty while not ready; otherwise a channel without a usable FIR filter gives mFirLength zeros,
// so channel -1 after setArray() gives 512. A real filter gives its own taps, whatever their
// number.
QList<double> AbstractBeamsteeringAlgo::firCoefficients(int channel) const
{
    if (!isReady())
        return {};
    QList<double> taps;
    for (quint32 i = 0; i < mFirLength; ++i)
        taps.append(0.0);
    const BeamsteeringArray::StackList &stacks = mFirResult.first;
    if (channel < 0 || std::size_t(channel) >= stacks.size() || !stacks[std::size_t(channel)])
        return taps;
    const auto *fir = dynamic_cast<const Tebik::FirFilter *>(stacks[std::size_t(channel)]->firFilter().get());
    if (!fir)
        return taps;
    taps.clear();
    for (const float t : fir->taps())
        taps.append(double(t));
    return taps;
}

void AbstractBeamsteeringAlgo::onOptimizerFinished()
{
    QFuture<OptimizerResult> future = mOptimizerWatcher->future();
    // A finished signal can arrive after the watcher has been given a newer, still running future;
    // that run must not be marked handled by it.
    if (mOptimizerHandled || !future.isFinished())
        return;
    mOptimizerHandled = true;
    // A task that threw also counts as cancelled, so this branch serves both cases; mFailure stays
    // empty for a plain cancellation and holds the message for an error.
    if (future.isCanceled()) {
        mFailure = logStageError(future, "optimization");
        qCInfo(lcBeamDriver) << "ABA optimization cancelled";
        updateState();
        Q_EMIT computationCancelled();
        return;
    }
    qCInfo(lcBeamDriver) << "ABA optimization finished. Triggering FIRization...";
    try {
        mOptimizerResult = future.result();
    } catch (...) {
        mFailure = logStageError(future, "optimization");
        updateState();
        Q_EMIT computationCancelled();
        return;
    }
    // The FIR stage is marked pending before the state is recomputed, so the state goes from
    // Optimizing straight to Firizing without passing through Ready.
    watchFirization(startFirization());
    updateState();
}

void AbstractBeamsteeringAlgo::onFirizationFinished()
{
    QFuture<FirResult> future = mFirWatcher->future();
    if (mFirHandled || !future.isFinished())
        return;
    mFirHandled = true;
    reportFirization(future, true);
}

// Common end of every FIR stage, newest or superseded. With adoptResult false the result is left
// alone, but waiting still rethrows a stored error. mFirResult is assigned before
// computationFinished goes out, so receivers of that signal read the adopted filters.
void AbstractBeamsteeringAlgo::reportFirization(QFuture<FirResult> future, bool adoptResult)
{
    qCInfo(lcBeamDriver) << "ABA FIRization finished";
    updateState();
    if (future.isCanceled()) {
        mFailure = logStageError(future, "FIRization");
        Q_EMIT computationCancelled();
        return;
    }
    try {
        if (adoptResult)
            mFirResult = future.result();
        else
            future.waitForFinished();
    } catch (...) {
        mFailure = logStageError(future, "FIRization");
        Q_EMIT computationCancelled();
        return;
    }
    qCDebug(lcBeamDriver) << "ABA just got" << mFirResult.first.size() << "filters";
    mFailure.clear();
    Q_EMIT computationFinished();
}

BeamsteeringAlgoMom::BeamsteeringAlgoMom(QObject *parent)
    : AbstractBeamsteeringAlgo(parent)
{
}

void BeamsteeringAlgoMom::setTargets(SoundTargetList soundTargets, SilenceTargetList silenceTargets)
{
    dropWatchedStages();
    mSetup.soundTargets = std::move(soundTargets);
    mSetup.silenceTargets = std::move(silenceTargets);
    updateState();
}

// Blocks the calling thread until the listed FIR tasks have ended, because they share the filter
// objects by pointer. The existing filters are then changed in place; no stage starts here, so the
// FIR taps follow only after another FIRization.
void BeamsteeringAlgoMom::setOptimizerParams(const Mom::OptimizerParams &params)
{
    dropWatchedStages();
    // A FIR stage still running reads these filters; let it end before they change under it.
    for (QFuture<FirResult> &task : mFirTasks)
        logStageError(task, "FIRization");
    mFirTasks.clear();
    for (const std::shared_ptr<Tebik::BeamsteeringMultiBeamFilter> &filter : mOptimizerResult.beamFilters) {
        if (!filter)
            continue;
        filter->setInterpolationMode(params.freq_itp);
        filter->setAnchor(params.tighten_ulf);
    }
    mSetup.params = params;
    updateState();
}

AbstractBeamsteeringAlgo::OptimizerRun BeamsteeringAlgoMom::startOptimizer()
{
    OptimizerRun run = OptimizerRun::fresh();
    // The task works on this copy, so later setter calls replace members of mSetup without
    // changing the setup of a run under way.
    const Mom::OptimizerSetup setup = mSetup.optimizerSetup();
    const std::shared_ptr<std::atomic<bool>> cancel = run.cancel;
    const std::shared_ptr<std::atomic<double>> progress = run.progress;
    // A caller's seed is drawn here, in its own thread, so its sequence stays in run order.
    const std::optional<quint64> seed = mRunSeedSource ? std::optional<quint64>(mRunSeedSource()) : std::nullopt;
    run.future = startOnGlobalPool<OptimizerResult>([setup, cancel, progress, seed]() {
        // The generator is made when the run starts, so the reproducibility switch in force then decides its seed.
        Mom::MultiFreqOptimizer optimizer(
            setup, Mom::RunContext{cancel, progress, seed ? Mom::newRunGenerator(*seed) : Mom::newRunGenerator()});
        return optimizer.run();
    });
    return run;
}

void BeamsteeringAlgoMom::adoptArray(std::unique_ptr<BeamsteeringArray> array)
{
    mSetup.array = std::shared_ptr<BeamsteeringArray>(std::move(array));
}

QFuture<AbstractBeamsteeringAlgo::FirResult> BeamsteeringAlgoMom::startFirization()
{
    const Mom::OptimizerSetup setup = mSetup.optimizerSetup();
    const Mom::ElementFilters filters = mOptimizerResult.beamFilters;
    QFuture<FirResult> future = startOnGlobalPool<FirResult>([setup, filters]() {
        if (!setup.array)
            throw std::invalid_argument("There is no array to build channel filters for");
        const BeamsteeringArray::StackList built = Mom::buildChannelStacks(*setup.array, filters);
        const ConstStackList steered(built.begin(), built.end());
        const BeamsteeringArray::StackList designed = designFirFromResponse(steered);
        const Mom::MultiFreqRater rater(setup, designed, true);
        return FirResult(designed, Mom::MultiFreqRating(rater));
    });
    // Finished tasks are pruned and superseded ones kept: mFirWatcher follows just the newest, yet
    // setOptimizerParams() has to wait for each one that may still read the filters.
    QList<QFuture<FirResult>> running;
    for (const QFuture<FirResult> &task : mFirTasks) {
        if (!task.isFinished())
            running.append(task);
    }
    running.append(future);
    mFirTasks = running;
    return future;
}

bool BeamsteeringAlgoMom::isReady() const
{
    return mSetup.array && mSetup.usable();
}

// Compares the filter count with the array's beam channels, so 4 filters left from an earlier run
// do not count as a result for an array with 6.
bool BeamsteeringAlgoMom::hasResult() const
{
    return mSetup.array && qint32(mOptimizerResult.beamFilters.size()) == mSetup.array->beamChannelCount();
}

} // namespace Tebil
