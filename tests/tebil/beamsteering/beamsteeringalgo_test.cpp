// The beam-steering driver on a four-element piston column with tiny
// optimiser settings: its states, the signals that end each run, its log
// lines, cancellation in either stage, new parameters during a run and the
// FIR taps it hands out.

#include "tebil/beamsteering/beamsteeringrecords.h"
#include "tebil/beamsteering/optimizerlog.h"

#include "tebik/dsp/filters/beamsteeringmultibeamfilter.h"

#include "pistonarray.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <mutex>

using Tebil::AbstractBeamsteeringAlgo;
using Tebil::BeamsteeringAlgoMom;
using namespace Tebil::Mom;

namespace {

constexpr double kPi = 3.14159265358979323846;

// Keeps a run short enough to repeat several times in a test. Other checks lean on these values:
// four frequency nodes yield the five nodes expected in a result, and with two the optimiser stage
// fails.
OptimizerParams tinyParams()
{
    OptimizerParams p = BeamTest::pistonSetup(4).params;
    p.n_beams = 1;
    p.order = 2;
    p.allow_relative_phase = false;
    p.go_population = 10;
    p.n_gens = 4;
    p.n_freq_nodes = 4;
    p.not_below = 100.0;
    p.masterplan = 0;
    return p;
}

// Filled by the message handler, which runs on whichever thread logs, and read by the tests on
// their own thread, so both sides take the mutex.
QStringList gLog;
std::mutex gLogMutex;
QtMessageHandler gPrevious = nullptr;

void collect(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // The category pointer may be null, and wrapping it in a QByteArray compares the text rather
    // than the address. Driver lines stop here and are not passed on.
    if (context.category && QByteArray(context.category) == "tebil.beamsteering.driver") {
        std::lock_guard<std::mutex> lock(gLogMutex);
        gLog.append(message);
        return;
    }
    // SetUp assigns this pointer only after the install call has returned, so a message logged in
    // between can still find it null.
    if (gPrevious)
        gPrevious(type, context, message);
}

class DriverTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setMomLogDirectory(QString());
        // Makes each run repeat the same random search, which the exact comparison of taps from
        // two runs depends on.
        reseedEachRun = true;
        QLoggingCategory::setFilterRules(QStringLiteral("tebil.beamsteering.driver.debug=true"));
        clearLog();
        gPrevious = qInstallMessageHandler(collect);
    }
    void TearDown() override
    {
        qInstallMessageHandler(gPrevious);
        QLoggingCategory::setFilterRules(QString());
        // Two tests narrow the global pool to one thread. The pool outlives a test, so its width
        // is restored here, also after a failed assertion.
        QThreadPool::globalInstance()->setMaxThreadCount(QThread::idealThreadCount());
    }

    static void clearLog()
    {
        std::lock_guard<std::mutex> lock(gLogMutex);
        gLog.clear();
    }
    static QStringList log()
    {
        std::lock_guard<std::mutex> lock(gLogMutex);
        return gLog;
    }

    //! A driver with the array and the line targets of the piston setup.
    static void prepare(BeamsteeringAlgoMom &algo, const OptimizerParams &params = tinyParams())
    {
        const OptimizerSetup setup = BeamTest::pistonSetup(4);
        algo.setArray(setup.array->clone());
        algo.setOptimizerParams(params);
        algo.setTargets(setup.sound.segments, setup.silence.segments);
    }

    //! Runs the event loop until the count of either end signal reaches n.
    static bool waitForEnds(const QSignalSpy &finished, const QSignalSpy &cancelled, int n, int ms = 120000)
    {
        QElapsedTimer timer;
        timer.start();
        // The counts are totals since the spies were made or last cleared, so a test that has
        // already seen one end passes 2 to wait for the next. Handling events is essential,
        // because the end of a stage reaches the driver through this thread's event loop.
        while (finished.count() + cancelled.count() < n && timer.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return finished.count() + cancelled.count() >= n;
    }

    //! A little longer, so that a signal that should not come would have come.
    static void settle()
    {
        // First the pool runs dry, so that its tasks have posted their events, then the rounds
        // deliver them. A task still held by a semaphore would block here for good, so blockers
        // must be released beforehand.
        QThreadPool::globalInstance()->waitForDone();
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
};

} // namespace

TEST_F(DriverTest, ANewDriverIsNotReadyWithFullProgressAndNoCost)
{
    BeamsteeringAlgoMom algo;
    EXPECT_EQ(algo.state(), AbstractBeamsteeringAlgo::NotReady);
    EXPECT_EQ(algo.progress(), 1.0);
    EXPECT_EQ(algo.optimizerResult().cost, std::numeric_limits<double>::max());
    EXPECT_EQ(algo.firLength(), 0u);
    EXPECT_TRUE(algo.firCoefficients(0).isEmpty());
}

TEST_F(DriverTest, ReadinessFollowsArrayAndSoundTargets)
{
    BeamsteeringAlgoMom algo;
    QSignalSpy changed(&algo, &AbstractBeamsteeringAlgo::stateChanged);
    const OptimizerSetup setup = BeamTest::pistonSetup(4);
    algo.setArray(setup.array->clone());
    // An array without targets is not enough. The state stays as it was, so no signal is sent,
    // although the filter length is already known.
    EXPECT_EQ(algo.state(), AbstractBeamsteeringAlgo::NotReady);
    EXPECT_EQ(algo.firLength(), 512u);
    EXPECT_EQ(changed.count(), 0);
    algo.setTargets(setup.sound.segments, setup.silence.segments);
    EXPECT_EQ(algo.state(), AbstractBeamsteeringAlgo::Ready);
    EXPECT_EQ(changed.count(), 1);
    // An empty sound list of the other mode is just as unusable.
    algo.setTargets(std::vector<SoundArea>(), setup.silence.segments);
    EXPECT_EQ(algo.state(), AbstractBeamsteeringAlgo::NotReady);
    EXPECT_TRUE(algo.firCoefficients(0).isEmpty());
    algo.setTargets(setup.sound.segments, setup.silence.segments);
    algo.setArray(nullptr);
    EXPECT_EQ(algo.state(), AbstractBeamsteeringAlgo::NotReady);
}

TEST_F(DriverTest, ARunOptimisesDesignsOneFirPerChannelAndEndsFinished)
{
    BeamsteeringAlgoMom algo;
    prepare(algo);
    QSignalSpy finished(&algo, &AbstractBeamsteeringAlgo::computationFinished);
    QSignalSpy cancelled(&algo, &AbstractBeamsteeringAlgo::computationCancelled);
    QList<int> states;
    // Recording the state inside the signal catches stages that could be over before the test
    // polls them. A repeated or skipped signal would also change the list.
    QObject::connect(&algo, &AbstractBeamsteeringAlgo::stateChanged, [&] { states.append(algo.state()); });

    algo.runOptimizer();
    EXPECT_EQ(algo.state(), AbstractBeamsteeringAlgo::Optimizing);
    EXPECT_EQ(algo.progress(), 0.0);
    ASSERT_TRUE(waitForEnds(finished, cancelled, 1));
    settle();
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(cancelled.count(), 0);
    EXPECT_EQ(states, (QList<int>{AbstractBeamsteeringAlgo::Optimizing, AbstractBeamsteeringAlgo::Firizing,
                                  AbstractBeamsteeringAlgo::ResultReady}));
    EXPECT_NEAR(algo.progress(), 1.0, 1e-12);
    EXPECT_EQ(algo.optimizerResult().nodes.size(), 5u);
    ASSERT_EQ(algo.firResult().first.size(), 4u);

    const QList<double> taps = algo.firCoefficients(0);
    ASSERT_EQ(taps.size(), 512);
    // Zeros would satisfy the length check above, and they are what an unknown channel gets, so
    // the sum of squares shows that channel 0 has a designed filter.
    double energy = 0.0;
    for (const double t : taps)
        energy += t * t;
    EXPECT_GT(energy, 0.0);
    // Valid channels are 0 to 3, so 4 is the first beyond the end. Once filters exist, a bad index
    // yields zeros of full length, whereas a driver without filters returns an empty list.
    for (const int bad : {-1, 4, 99}) {
        const QList<double> zeros = algo.firCoefficients(bad);
        ASSERT_EQ(zeros.size(), 512) << bad;
        EXPECT_EQ(std::count(zeros.begin(), zeros.end(), 0.0), 512) << bad;
    }
    // The rater of the FIR result rates exactly these stacks.
    EXPECT_EQ(algo.firResult().second(QList<double>{500.0, 2000.0}).size(), 2u);

    const QStringList lines = log();
    for (const char *expected :
         {"ABA Run optimizer...", "ABA optimization finished. Triggering FIRization...", "ABA FIRization finished",
          "ABA just got 4 filters"})
        EXPECT_TRUE(lines.contains(QString::fromLatin1(expected))) << expected << lines.join('\n').toStdString();

    // The same inputs with the reproducibility switch on give the same filters.
    algo.runOptimizer();
    ASSERT_TRUE(waitForEnds(finished, cancelled, 2));
    EXPECT_EQ(finished.count(), 2);
    EXPECT_EQ(algo.firCoefficients(0), taps);
}

namespace {

//! Each stage's task has returned on the pool before the driver looks at it, as happens on a busy machine.
class StagesEndingAtOnce : public BeamsteeringAlgoMom
{
protected:
    OptimizerRun startOptimizer() override
    {
        OptimizerRun run = BeamsteeringAlgoMom::startOptimizer();
        // Blocks the thread that called runOptimizer() until the task is done, so whatever the
        // driver attaches to the future afterwards meets a finished one.
        run.future.waitForFinished();
        return run;
    }
    QFuture<FirResult> startFirization() override
    {
        QFuture<FirResult> future = BeamsteeringAlgoMom::startFirization();
        future.waitForFinished();
        return future;
    }
};

} // namespace

TEST_F(DriverTest, ARunPassesThroughEachStageEvenWhereItsTaskEndedBeforeTheDriverLooked)
{
    StagesEndingAtOnce algo;
    prepare(algo);
    QSignalSpy finished(&algo, &AbstractBeamsteeringAlgo::computationFinished);
    QSignalSpy cancelled(&algo, &AbstractBeamsteeringAlgo::computationCancelled);
    QList<int> states;
    QObject::connect(&algo, &AbstractBeamsteeringAlgo::stateChanged, [&] { states.append(algo.state()); });

    algo.runOptimizer();
    // The task has already ended, yet its end is handled only in a later turn of the event loop,
    // so the caller still sees the first stage.
    EXPECT_EQ(algo.state(), AbstractBeamsteeringAlgo::Optimizing);
    ASSERT_TRUE(waitForEnds(finished, cancelled, 1));
    settle();
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(states, (QList<int>{AbstractBeamsteeringAlgo::Optimizing, AbstractBeamsteeringAlgo::Firizing,
                                  AbstractBeamsteeringAlgo::ResultReady}));
    EXPECT_EQ(algo.firResult().first.size(), 4u);
}

TEST_F(DriverTest, CancelInEitherStageEndsTheRunCancelledAndKeepsWhatIsNotYetReplaced)
{
    BeamsteeringAlgoMom algo;
    prepare(algo);
    QSignalSpy finished(&algo, &AbstractBeamsteeringAlgo::computationFinished);
    QSignalSpy cancelled(&algo, &AbstractBeamsteeringAlgo::computationCancelled);
    algo.runOptimizer();
    ASSERT_TRUE(waitForEnds(finished, cancelled, 1));
    // The filter is held through a pointer and compared by identity: reseeded runs with equal
    // inputs give equal values, so only a different object tells that the result was replaced.
    const auto firstFilter = algo.optimizerResult().beamFilters.at(0);
    const auto firstStack = algo.firResult().first.at(0);

    // Optimiser stage: nothing is replaced and no FIR stage starts.
    clearLog();
    algo.runOptimizer();
    // The event loop has not turned since the start, so the driver cannot have handled the
    // optimiser's end, however quick the task was.
    algo.cancel();
    ASSERT_TRUE(waitForEnds(finished, cancelled, 2));
    settle();
    EXPECT_EQ(cancelled.count(), 1);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(algo.optimizerResult().beamFilters.at(0), firstFilter);
    EXPECT_EQ(algo.firResult().first.at(0), firstStack);
    // The earlier result still stands, so the state goes back to ResultReady. A failed first run,
    // which has no such result, goes back to Ready instead.
    EXPECT_EQ(algo.state(), AbstractBeamsteeringAlgo::ResultReady);
    EXPECT_TRUE(log().contains(QStringLiteral("ABA optimization cancelled")));
    EXPECT_TRUE(log().contains(QStringLiteral("ABA cancelled")));
    EXPECT_FALSE(log().contains(QStringLiteral("ABA optimization finished. Triggering FIRization...")));

    // FIR stage: one pool thread, held by a blocker queued behind the optimiser, so the FIR task cannot start
    // before the cancel.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    QSemaphore release;
    algo.runOptimizer();
    const QFuture<void> blocker = QtConcurrent::run(QThreadPool::globalInstance(), [&release] { release.acquire(); });
    // The order on the single thread is optimiser, blocker, FIR task. Cancelling before the
    // release means that the FIR task cannot slip in ahead of the cancel. Without the release the
    // blocker would keep the thread and settle() would never return.
    QObject::connect(&algo, &AbstractBeamsteeringAlgo::stateChanged, [&] {
        if (algo.state() == AbstractBeamsteeringAlgo::Firizing) {
            algo.cancel();
            release.release();
        }
    });
    ASSERT_TRUE(waitForEnds(finished, cancelled, 3));
    settle();
    EXPECT_EQ(cancelled.count(), 2);
    EXPECT_EQ(finished.count(), 1);
    // The optimiser stage had completed, so its result is the new one, while the FIR stack is
    // still that of the first run. After such a cancel the two do not stem from the same run.
    EXPECT_NE(algo.optimizerResult().beamFilters.at(0), firstFilter);
    EXPECT_EQ(algo.firResult().first.at(0), firstStack);
}

TEST_F(DriverTest, ASecondRunReportsAloneInTheOptimiserStageAndBesideAFirStage)
{
    BeamsteeringAlgoMom algo;
    prepare(algo);
    QSignalSpy finished(&algo, &AbstractBeamsteeringAlgo::computationFinished);
    QSignalSpy cancelled(&algo, &AbstractBeamsteeringAlgo::computationCancelled);

    algo.runOptimizer();
    // The second start takes the place of the first, which gives no signal of its own: two starts,
    // one end.
    algo.runOptimizer();
    ASSERT_TRUE(waitForEnds(finished, cancelled, 1));
    settle();
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(cancelled.count(), 0);

    // A FIR stage of its own, then a run: both end finished.
    algo.runFirization();
    EXPECT_EQ(algo.state(), AbstractBeamsteeringAlgo::Firizing);
    algo.runOptimizer();
    EXPECT_EQ(algo.state(), AbstractBeamsteeringAlgo::Optimizing);
    ASSERT_TRUE(waitForEnds(finished, cancelled, 3));
    settle();
    EXPECT_EQ(finished.count(), 3);
    EXPECT_EQ(cancelled.count(), 0);
}

TEST_F(DriverTest, AFirStageStillRunningWhenTheNextOptimiserEndsReportsItself)
{
    BeamsteeringAlgoMom algo;
    prepare(algo);
    QSignalSpy finished(&algo, &AbstractBeamsteeringAlgo::computationFinished);
    QSignalSpy cancelled(&algo, &AbstractBeamsteeringAlgo::computationCancelled);
    algo.runOptimizer();
    ASSERT_TRUE(waitForEnds(finished, cancelled, 1));
    finished.clear();

    // One pool thread held by a blocker: the optimiser task runs before the FIR
    // stage, so the optimiser's end reaches the driver while the FIR stage has not reported.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    QSemaphore release;
    const QFuture<void> blocker = QtConcurrent::run(QThreadPool::globalInstance(), [&release] { release.acquire(); });
    // Both calls queue their task behind the blocker in this order. Swapped, the FIR task would go
    // first and the case would be missed.
    algo.runOptimizer();
    algo.runFirization();
    release.release();
    ASSERT_TRUE(waitForEnds(finished, cancelled, 2, 20000));
    settle();
    EXPECT_EQ(finished.count(), 2);
    EXPECT_EQ(cancelled.count(), 0);
    EXPECT_EQ(algo.state(), AbstractBeamsteeringAlgo::ResultReady);
}

TEST_F(DriverTest, NewParametersDuringARunEndItCancelledAndReinterpolateTheResult)
{
    BeamsteeringAlgoMom algo;
    prepare(algo);
    QSignalSpy finished(&algo, &AbstractBeamsteeringAlgo::computationFinished);
    QSignalSpy cancelled(&algo, &AbstractBeamsteeringAlgo::computationCancelled);
    algo.runOptimizer();
    ASSERT_TRUE(waitForEnds(finished, cancelled, 1));
    const auto filter = algo.optimizerResult().beamFilters.at(0);
    // A reference into the filter of the current result, valid only while that result is kept.
    // Reading it again after the parameters have changed shows that the patch is reinterpolated in
    // place.
    const auto &patch = *filter->patches().at(0);
    const std::size_t knots = patch.knots().size();

    algo.runOptimizer();
    OptimizerParams pinned = tinyParams();
    pinned.freq_itp = 2;
    pinned.tighten_ulf = true;
    algo.setOptimizerParams(pinned);
    ASSERT_TRUE(waitForEnds(finished, cancelled, 2));
    settle();
    EXPECT_EQ(cancelled.count(), 1);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(algo.optimizerResult().beamFilters.at(0), filter);
    EXPECT_EQ(algo.optimizerParams().freq_itp, 2);
    EXPECT_EQ(patch.interpolationMode(), 2);
    // tighten_ulf puts one extra knot in front, neutral in gain, delay and phase. Knots are
    // natural logarithms of angular frequency, so 10 Hz sits at ln(62.83), about 4.14.
    ASSERT_EQ(patch.knots().size(), knots + 1);
    EXPECT_NEAR(patch.knots().front(), std::log(2.0 * kPi * 10.0), 1e-12);
    EXPECT_EQ(patch.gain().front(), 1.0);
    EXPECT_EQ(patch.delay().front(), 0.0);
    EXPECT_EQ(patch.phase().front(), 0.0);

    pinned.tighten_ulf = false;
    algo.setOptimizerParams(pinned);
    EXPECT_EQ(patch.knots().size(), knots);
    // One unit more on the logarithmic scale is a factor of e, so the lowest knot must lie above
    // about 27 Hz: the one at 10 Hz has gone again.
    EXPECT_GT(patch.knots().front(), std::log(2.0 * kPi * 10.0) + 1.0);
    EXPECT_EQ(algo.state(), AbstractBeamsteeringAlgo::ResultReady);
}

TEST_F(DriverTest, RunsThatCannotStartOrFailEndCancelledWithoutEndingTheProgram)
{
    // Not ready: nothing starts, the run still ends with its one signal.
    BeamsteeringAlgoMom idle;
    QSignalSpy idleCancelled(&idle, &AbstractBeamsteeringAlgo::computationCancelled);
    idle.runOptimizer();
    EXPECT_EQ(idle.state(), AbstractBeamsteeringAlgo::NotReady);
    // wait() returns true only for a signal that arrives during the wait. The cancellation must
    // therefore come through the event loop after runOptimizer() has returned, and not from within
    // the call.
    EXPECT_TRUE(idleCancelled.wait(5000));
    EXPECT_EQ(idleCancelled.count(), 1);
    EXPECT_EQ(idle.failure(), QStringLiteral("There is no array or no sound target to steer towards."));

    // A stage error: two nodes from 100 Hz leave one point below 1 kHz.
    BeamsteeringAlgoMom algo;
    OptimizerParams bad = tinyParams();
    bad.n_freq_nodes = 2;
    prepare(algo, bad);
    QSignalSpy finished(&algo, &AbstractBeamsteeringAlgo::computationFinished);
    QSignalSpy cancelled(&algo, &AbstractBeamsteeringAlgo::computationCancelled);
    algo.runOptimizer();
    ASSERT_TRUE(waitForEnds(finished, cancelled, 1));
    settle();
    EXPECT_EQ(cancelled.count(), 1);
    EXPECT_EQ(finished.count(), 0);
    // No earlier run left a result, so with array and targets intact the driver falls back to
    // Ready and can be started again.
    EXPECT_EQ(algo.state(), AbstractBeamsteeringAlgo::Ready);
    const QStringList lines = log();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const QString &line) {
        return line.startsWith(QStringLiteral("ABA optimization failed:")) && line.contains(QStringLiteral("below 1 kHz"));
    })) << lines.join('\n').toStdString();
    // The caller learns why, not only the log.
    EXPECT_TRUE(algo.failure().contains(QStringLiteral("below 1 kHz"))) << algo.failure().toStdString();

    // The next run that finishes leaves nothing to tell.
    algo.setOptimizerParams(tinyParams());
    algo.runOptimizer();
    ASSERT_TRUE(waitForEnds(finished, cancelled, 2));
    settle();
    EXPECT_EQ(finished.count(), 1);
    EXPECT_TRUE(algo.failure().isEmpty()) << algo.failure().toStdString();
}
