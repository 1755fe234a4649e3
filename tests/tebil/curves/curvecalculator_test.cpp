/*
 * Drives the state machine that curve calculators inherit, using a calculator whose computation is
 * a run counter. A calculator starts Invalid (0), waits for its dependencies after request() (1),
 * computes when its start timer fires, and ends Complete (2). Invalidations and completions are
 * announced through the event loop, so the tests spin it or deliver posted events before they
 * count signals. The preset tests add watched addresses, whose changes take effect at once while
 * their announcement follows later.
 */
#include "tebil/curves/curvecalculator.h"

#include "tebik/preset/tree/dpreset.h"

#include "curvefixture.h"
#include "logcapture.h"
#include "postedevents.h"
#include "waituntil.h"

#include <QSignalSpy>
#include <QTimer>
#include <stdexcept>

using namespace CurveTest;
using Tebil::FullCurveId;

namespace {

// A calculator whose computation the test controls: it counts its runs and
// can hold its completion back, as the FIR calculator does with its tasks.
class CountingCalculator : public Tebil::CurveCalculatorBase
{
public:
    // The index only makes the curve id distinct, so that several calculators can depend on one
    // another in a test. Without a preset there is nothing to watch.
    CountingCalculator(int index, Tebik::DPreset *preset = nullptr)
        : CurveCalculatorBase(FullCurveId{FullCurveId::Iir, FullCurveId::Output, index}, preset)
    {
    }
    using CurveCalculatorBase::addDependency;
    using CurveCalculatorBase::invalidate;
    using CurveCalculatorBase::notifyCompleted;
    using CurveCalculatorBase::watchAddress;

    QList<int> resultTypes() const override { return {CurveDataResult}; }
    Tebil::CurveData result() const override { return mResult; }
    // Filters changes below a watched address: one whose address contains the tag "maxw" leaves
    // the result valid.
    bool affectsResult(const Tebik::TIAddr &changed) const override
    {
        return !changed.containsTag(QStringLiteral("maxw"));
    }

    // Counts every start of compute(), including those that throw or are held back.
    int runs = 0;
    // While set, compute() returns without completing and the test has to call notifyCompleted()
    // itself.
    bool deferred = false;
    bool fail = false;

protected:
    void compute() override
    {
        ++runs;
        // Thrown before mResult is touched, so a failed run leaves the previous result in place.
        if (fail)
            throw std::runtime_error("no measurement");
        // The value is the number of the run, which lets a test tell from the result which run
        // produced it.
        mResult.values = {std::complex<double>(runs, 0)};
        mResult.frequencies = {1000.0};
        if (!deferred)
            notifyCompleted();
    }

private:
    Tebil::CurveData mResult;
};

bool complete(const Tebil::CurveCalculator &c)
{
    return c.stateId() == 2;
}

//! Whether a computation is due: a calculator computes only when its start timer fires.
bool scheduled(const Tebil::CurveCalculatorBase &c)
{
    // The timer is looked up as a direct child, so the check depends on the base class parenting
    // it to the calculator. If it were missing, the expectation fails instead of the tests
    // silently reading "nothing due".
    const auto *timer = c.findChild<QTimer *>(QString(), Qt::FindDirectChildrenOnly);
    EXPECT_NE(timer, nullptr);
    return timer && timer->isActive();
}

} // namespace

TEST(CurveCalculatorBase, AnnouncesInvalidOnceAndComputesOnlyWhenRequested)
{
    CountingCalculator c(0);
    QSignalSpy invalidated(&c, &Tebil::CurveCalculator::resultInvalidated);
    QSignalSpy completed(&c, &Tebil::CurveCalculator::resultCompleted);
    // The constructor emits nothing itself; the first invalidation arrives once the event loop
    // runs, so a spy connected right after construction still sees it.
    EXPECT_EQ(invalidated.count(), 0);
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return invalidated.count() > 0; }, 5000));
    ASSERT_EQ(invalidated.count(), 1);
    EXPECT_EQ(invalidated.at(0).at(0).value<FullCurveId>(), c.curveId());
    // Being invalid is not a reason to compute: no run happens until request().
    EXPECT_EQ(c.runs, 0);
    EXPECT_EQ(c.stateId(), 0);

    c.request();
    // request() only moves the state on and returns; compute() runs later from the event loop.
    EXPECT_EQ(c.stateId(), 1);
    EXPECT_EQ(c.runs, 0);
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return completed.count() == 1; }, 5000));
    EXPECT_EQ(c.runs, 1);
    EXPECT_EQ(c.stateId(), 2);
    EXPECT_EQ(c.result().values.value(0), std::complex<double>(1, 0));
}

TEST(CurveCalculatorBase, CompletionIsAnnouncedAfterTheStateIsComplete)
{
    CountingCalculator c(0);
    // -1 is no state, so it marks that the signal has not come yet.
    int stateAtAnnouncement = -1;
    QObject::connect(&c, &Tebil::CurveCalculator::resultCompleted, [&] { stateAtAnnouncement = c.stateId(); });
    c.request();
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return stateAtAnnouncement != -1; }, 5000));
    EXPECT_EQ(stateAtAnnouncement, 2);
}

TEST(CurveCalculatorBase, SecondRequestOnlyLogsTheState)
{
    CountingCalculator c(0);
    c.request();
    {
        // The capture starts after the first request, so the message can only come from the
        // second.
        ZuvTest::LogCapture log;
        c.request();
        EXPECT_TRUE(log.contains(QtDebugMsg, QStringLiteral("Curve is already in state WaitingForDependencies")));
    }
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return complete(c); }, 5000));
    ZuvTest::LogCapture log;
    c.request();
    EXPECT_TRUE(log.contains(QtDebugMsg, QStringLiteral("Curve is already in state Complete")));
    // A request for a complete curve must not start the timer again, or the finished result would
    // be computed a second time.
    EXPECT_FALSE(scheduled(c));
    EXPECT_EQ(c.runs, 1);
}

TEST(CurveCalculatorBase, UnexpectedCompletionLogsAndKeepsState)
{
    CountingCalculator c(0);
    {
        ZuvTest::LogCapture log;
        // Nothing has been requested, so there is no computation this could complete.
        c.notifyCompleted();
        EXPECT_TRUE(log.contains(QtCriticalMsg, QStringLiteral("CCInvalid: Unexpected notifyCompleted")));
    }
    c.request();
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return complete(c); }, 5000));
    ZuvTest::LogCapture log;
    c.notifyCompleted();
    EXPECT_TRUE(log.contains(QtCriticalMsg, QStringLiteral("CCComplete: Unexpected notifyCompleted")));
    // The stray completion neither changes the state nor discards the result of run 1.
    EXPECT_EQ(c.stateId(), 2);
    EXPECT_EQ(c.result().values.value(0), std::complex<double>(1, 0));
}

TEST(CurveCalculatorBase, RequestPullsDependenciesAndABurstOfCompletionsComputesOnce)
{
    auto a = std::make_shared<CountingCalculator>(1);
    auto b = std::make_shared<CountingCalculator>(2);
    // Holding b back separates the two completions, leaving a gap in which c could wrongly compute
    // from a's result alone.
    b->deferred = true;
    CountingCalculator c(0);
    c.addDependency(a);
    c.addDependency(b);
    QSignalSpy completed(&c, &Tebil::CurveCalculator::resultCompleted);
    QSignalSpy aCompleted(a.get(), &Tebil::CurveCalculator::resultCompleted);
    c.request();
    // Told of a's result, c looks at its dependencies again once its start timer fires.
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return aCompleted.count() == 1 && b->runs == 1 && !scheduled(c); }, 5000));
    EXPECT_EQ(c.runs, 0) << "one dependency is still computing";
    // b completes by hand and is the last dependency c waited for.
    b->notifyCompleted();
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return completed.count() == 1; }, 5000));
    // Complete with nothing due, and every announcement on its way delivered: nothing follows.
    ZuvTest::deliverPostedEvents();
    EXPECT_FALSE(scheduled(c));
    EXPECT_EQ(c.runs, 1);
    EXPECT_EQ(completed.count(), 1);
}

TEST(CurveCalculatorBase, InvalidationTravelsDownstreamAndStaysUntilRequested)
{
    auto a = std::make_shared<CountingCalculator>(1);
    CountingCalculator c(0);
    c.addDependency(a);
    // c pulls a along, so afterwards both are complete with one run each.
    c.request();
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return complete(c); }, 5000));
    QSignalSpy invalidated(&c, &Tebil::CurveCalculator::resultInvalidated);
    // Only a is invalidated directly; c learns of it through their dependency, which is why the
    // test waits.
    a->invalidate();
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return invalidated.count() == 1; }, 5000));
    // Nothing due: neither is computed again until someone asks.
    EXPECT_FALSE(scheduled(c));
    EXPECT_FALSE(scheduled(*a));
    EXPECT_EQ(c.stateId(), 0);
    EXPECT_EQ(a->stateId(), 0);
    EXPECT_EQ(a->runs, 1);
    c.request();
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return complete(c); }, 5000));
    // The request to c alone brings a up to date first, then c: two runs each.
    EXPECT_EQ(a->runs, 2);
    EXPECT_EQ(c.runs, 2);
}

class CurveCalculatorPreset : public CurvePresets
{
};

TEST_F(CurveCalculatorPreset, WatchedChangesInvalidateOnlyWhenTheyAffectTheResult)
{
    auto preset = load("default-hmx-2way.xml");
    ASSERT_TRUE(preset);
    CountingCalculator c(0, preset.get());
    // Watching an output covers the items below it, such as its delay.
    c.watchAddress(addr("/device/output[0]"));
    c.request();
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return complete(c); }, 5000));
    QSignalSpy invalidated(&c, &Tebil::CurveCalculator::resultInvalidated);

    set(*preset, "/device/output[1]/delay", 12);
    set(*preset, "/device/output[0]/maxw", 400.0);
    // Changes reach the calculator at once, and an announcement of them would be on its way.
    ZuvTest::deliverPostedEvents();
    // Neither change counts: output 1 is not watched, and "maxw" on output 0 is watched but
    // rejected by affectsResult().
    EXPECT_EQ(c.stateId(), 2);
    EXPECT_EQ(invalidated.count(), 0);

    set(*preset, "/device/output[0]/delay", 12);
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return invalidated.count() == 1; }, 5000));
    EXPECT_EQ(c.stateId(), 0);
}

TEST_F(CurveCalculatorPreset, ChangeDuringComputationAnnouncesOnlyTheRecomputation)
{
    auto preset = load("default-hmx-2way.xml");
    ASSERT_TRUE(preset);
    CountingCalculator c(0, preset.get());
    c.watchAddress(addr("/device/output[0]"));
    // Keeps the calculator in the middle of its computation, so that the preset change below falls
    // into it.
    c.deferred = true;
    c.request();
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return c.runs == 1; }, 5000));
    // The announcement of the state it was made in is not the one under test.
    ZuvTest::deliverPostedEvents();
    QSignalSpy invalidated(&c, &Tebil::CurveCalculator::resultInvalidated);
    QSignalSpy completed(&c, &Tebil::CurveCalculator::resultCompleted);
    set(*preset, "/device/output[0]/delay", 24);
    // The running computation is not interrupted; the state only remembers that its result will be
    // stale.
    EXPECT_EQ(c.stateName(), "ScheduledForRecomputation");
    c.deferred = false;
    // Ends run 1, whose result is stale. Instead of announcing it, the calculator goes on to run
    // 2, which completes by itself now that deferred is off.
    c.notifyCompleted();
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return completed.count() == 1; }, 5000));
    EXPECT_EQ(c.runs, 2);
    // Listeners see one completion and no invalidation, because the result they would have been
    // told about was never announced. The value 2 shows that it is the second run's.
    EXPECT_EQ(invalidated.count(), 0);
    EXPECT_EQ(c.result().values.value(0), std::complex<double>(2, 0));
}

TEST(CurveCalculatorBase, DeletedCalculatorEmitsNothing)
{
    int announcements = 0;
    {
        // Destroyed before the event loop runs, while its first invalidation is still pending.
        auto c = std::make_unique<CountingCalculator>(0);
        QObject::connect(c.get(), &Tebil::CurveCalculator::resultInvalidated, [&] { ++announcements; });
    }
    // Its first announcement was on its way when it died.
    ZuvTest::deliverPostedEvents();
    EXPECT_EQ(announcements, 0);
}

TEST(CurveCalculatorBase, FailedComputationCompletesWithThePreviousResult)
{
    CountingCalculator c(0);
    c.request();
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return complete(c); }, 5000));
    // Makes the curve stale but does not clear its result, which is what the last check relies on.
    c.invalidate();
    c.fail = true;
    ZuvTest::LogCapture log;
    c.request();
    // A throwing compute() still ends in Complete; otherwise curves depending on this one would
    // wait forever.
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return complete(c); }, 5000));
    EXPECT_FALSE(scheduled(c)) << "the failure schedules no second attempt";
    EXPECT_EQ(c.runs, 2);
    EXPECT_TRUE(log.contains(QtCriticalMsg, QStringLiteral("no measurement")));
    // Run 2 threw before storing anything, so the value is still that of run 1.
    EXPECT_EQ(c.result().values.value(0), std::complex<double>(1, 0));
}
