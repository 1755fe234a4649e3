/*
 * Checks the joint FIR computation for an input's outputs: callers ask for a future per output,
 * the computation waits until its source curves are complete, then one background run serves the
 * open requests. A relevant preset change or invalidate() cancels those futures. The tests drive
 * this with sources they complete by hand through computeNow(), so they decide when a run can
 * start. The order of completing, requesting and invalidating is what is being tested.
 */
#include "tebil/curves/autolcpmcomputation.h"

#include "tebil/db/models/measurementlistmodel.h"

#include "tebik/dsp/filters/firfilter.h"
#include "tebik/preset/tree/treeitem.h"

#include "curvefixture.h"
#include "waituntil.h"

#include <QFutureWatcher>
#include <QSignalSpy>

using namespace CurveTest;
using Tebil::FullCurveId;

namespace {

class AutoLcpm : public CurvePresets
{
protected:
    // Both sources are flat: 1025 points of magnitude 1 and phase 0 at 48 kHz. They are handed
    // over uncomputed, so nothing can run until a test completes them.
    void SetUp() override
    {
        preset = load("default-hmx-2way.xml");
        ASSERT_TRUE(preset);
        for (int j : {0, 1}) {
            QList<std::complex<float>> v;
            for (int k = 0; k < 1025; ++k)
                v.append(std::complex<float>(1.0f, 0.0f));
            sources.push_back(std::make_shared<FixedCurve>(FullCurveId{FullCurveId::PreFir, FullCurveId::Output, j},
                                                           Tebil::CurveData{},
                                                           Tebik::ComplexCurve(v, Tebik::SamplingMetaData(48000.0, 1025))));
        }
        for (const char *out : {"/device/output[0]/crossover-fir", "/device/output[1]/crossover-fir"})
            preset->item(addr(out))->setChildValue(QStringLiteral("taps"), 256);
        // Linear phase throughout leaves the optimiser nothing to search, which keeps the runs short.
        preset->item(addr("/device/input[0]"))->setChildValue(QStringLiteral("hf-phase-fixed"), 20.0);
        computation = std::make_shared<Tebil::AutoLcpmComputation>(
            preset.get(), addr("/device/input[0]"), nullptr,
            std::vector<std::shared_ptr<Tebil::CurveCalculator>>(sources.begin(), sources.end()));
    }
    // Members are destroyed in reverse order, so the computation goes before the preset it points
    // to without owning it. Keep the preset declared first.
    std::unique_ptr<Tebik::DPreset> preset;
    std::vector<std::shared_ptr<FixedCurve>> sources;
    std::shared_ptr<Tebil::AutoLcpmComputation> computation;
};

// False if the time runs out first. A cancelled future counts as finished too, so tests check
// isCanceled() where the difference matters.
bool finished(const QFuture<Tebil::FirResult> &f, int ms = 120000)
{
    return ZuvTest::waitUntil([&] { return f.isFinished(); }, ms);
}

//! The watcher of the computation's joint runs.
QFutureWatcherBase *runWatcher(const Tebil::AutoLcpmComputation &c)
{
    // The expectation reports a missing watcher but does not stop the test, which is why
    // runStarted() checks for null again.
    auto *watcher = c.findChild<QFutureWatcherBase *>();
    EXPECT_NE(watcher, nullptr);
    return watcher;
}

/*!
 * Whether a joint run was ever started: until then the watcher watches the
 * cancelled placeholder every future starts as, a run's own future is never cancelled.
 */
bool runStarted(const Tebil::AutoLcpmComputation &c)
{
    const QFutureWatcherBase *watcher = runWatcher(c);
    return watcher && !watcher->isCanceled();
}

} // namespace

TEST_F(AutoLcpm, RelevantChanges)
{
    set(*preset, "/device/output[1]/inputtype", 16);
    struct Row
    {
        const char *address;
        bool relevant;
    };
    // With input type 16, output 1 is not part of the group, so its target delay is irrelevant.
    // The same address becomes relevant below once the type is back at 0.
    const Row rows[] = {
        {"/device/output[0]/crossover-fir/target-delay", true},
        {"/device/output[0]/crossover-fir/target-spl", true},
        {"/device/output[1]/crossover-fir/target-delay", false},
        {"/device/output[0]/crossover-fir/taps", true},
        {"/device/output[0]/crossover-fir/algorithm-id", false},
        {"/device/input[0]/hf-phase-fixed", true},
        {"/device/input[0]/global-fir-target/offset-gain", true},
        {"/device/input[0]/gain", false},
        {"/device/xover-lock[0]/overlap-ratio", true},
        {"/device/samplerate", true},
        {"/device/xover-type", true},
        {"/device/output[0]/gain", false},
    };
    for (const Row &r : rows)
        EXPECT_EQ(computation->isRelevantChange(addr(r.address)), r.relevant) << r.address;
    set(*preset, "/device/output[1]/inputtype", 0);
    EXPECT_TRUE(computation->isRelevantChange(addr("/device/output[1]/crossover-fir/target-delay")));
}

TEST_F(AutoLcpm, WaitsForTheLastSourceBeforeItRuns)
{
    // Requested before any source is complete, so the request itself has to be remembered.
    QFuture<Tebil::FirResult> f0 = computation->firFuture(0);
    // Output 0's source completes while the computation waits; the computation hears of it first.
    QSignalSpy completed(sources[0].get(), &Tebil::CurveCalculator::resultCompleted);
    computeNow(*sources[0]);
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return completed.count() == 1; }, 5000));
    EXPECT_FALSE(runStarted(*computation)) << "output 1's source is not complete yet";
    EXPECT_FALSE(f0.isFinished());
    QFuture<Tebil::FirResult> pending = computation->firFuture(0);
    EXPECT_FALSE(pending.isFinished());
    // Two futures are open for the same output by now, and invalidation must cancel both.
    computation->invalidate();
    EXPECT_TRUE(f0.isCanceled());
    EXPECT_TRUE(pending.isCanceled());
}

TEST_F(AutoLcpm, DeliversTheFirAndRunsAgainOnceItWasTaken)
{
    // A group of one output keeps the joint design short.
    Tebil::AutoLcpmComputation single(preset.get(), addr("/device/input[0]"), nullptr,
                                      std::vector<std::shared_ptr<Tebil::CurveCalculator>>{sources[0]});
    computeNow(*sources[0]);
    QFuture<Tebil::FirResult> f0 = single.firFuture(0);
    ASSERT_TRUE(finished(f0));
    ASSERT_FALSE(f0.isCanceled());
    ASSERT_TRUE(f0.result().filter) << qPrintable(f0.result().error);
    // 32768 + 1 points: the result's grid follows neither the 256 taps nor the 1025 source points.
    EXPECT_EQ(f0.result().filter->grid().nSamples, 32769u);

    // A delivered result is not kept for later callers, so this request starts unfinished although
    // nothing has changed.
    QFuture<Tebil::FirResult> again = single.firFuture(0);
    EXPECT_FALSE(again.isFinished()) << "a new joint run serves the second request";
    ASSERT_TRUE(finished(again));
    EXPECT_TRUE(again.result().filter);
}

TEST_F(AutoLcpm, InvalidationCancelsEveryOpenFutureAndDropsTheRun)
{
    // One relevant change must give one signal, however many futures are open. Changing the
    // algorithm id afterwards must not add another.
    QSignalSpy invalidated(computation.get(), &Tebil::AutoLcpmComputation::previousResultInvalidated);
    computeNow(*sources[0]);
    computeNow(*sources[1]);
    QFuture<Tebil::FirResult> f0 = computation->firFuture(0);
    QFuture<Tebil::FirResult> f1 = computation->firFuture(1);
    set(*preset, "/device/output[0]/crossover-fir/target-delay", 3.0);
    EXPECT_EQ(invalidated.count(), 1);
    EXPECT_TRUE(f0.isCanceled());
    EXPECT_TRUE(f1.isCanceled());
    set(*preset, "/device/output[0]/crossover-fir/algorithm-id", 4);
    EXPECT_EQ(invalidated.count(), 1);
}

TEST_F(AutoLcpm, ResultOfACancelledRunNeverReachesNewerFutures)
{
    Tebil::AutoLcpmComputation single(preset.get(), addr("/device/input[0]"), nullptr,
                                      std::vector<std::shared_ptr<Tebil::CurveCalculator>>{sources[0]});
    computeNow(*sources[0]);
    // Connected before the request, so the end of the cancelled run cannot be missed.
    QSignalSpy runEnded(runWatcher(single), &QFutureWatcherBase::finished);
    QFuture<Tebil::FirResult> first = single.firFuture(0);
    single.invalidate();
    EXPECT_TRUE(first.isCanceled());
    // The source goes stale, so the next request waits while the cancelled run ends.
    sources[0]->invalidate();
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return sources[0]->stateId() == 0; }, 1000));
    QFuture<Tebil::FirResult> second = single.firFuture(0);
    // The computation hears of the cancelled run's end before this spy does.
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return runEnded.count() == 1; }, 120000));
    // The cancelled run has ended by now, yet its result must not fulfil this newer request, which
    // still waits for the source.
    EXPECT_FALSE(second.isFinished());
    computeNow(*sources[0]);
    ASSERT_TRUE(finished(second));
    EXPECT_TRUE(second.result().filter);
}
