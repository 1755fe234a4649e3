// When spectrum curves are computed again: bursts gathered into one
// computation, none during a transition of the scenario, none for objects
// not computed; and what the owning view is told.

#include "beamproject.h"
#include "logcapture.h"
#include "waituntil.h"

#include "zuv/dad/abstractspectrumcurveupdater.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using Zuv::Dad::AbstractSpectrumCurveUpdater;

namespace {

//! Stands in for the spectrum view: records the state of its curve at each call.
class Owner : public QObject
{
    Q_OBJECT
public:
    // Set by the CountingUpdater constructor. The slot below dereferences it without a test, so it
    // has to point to a live updater whenever a notification arrives.
    AbstractSpectrumCurveUpdater *updater = nullptr;
    QList<AbstractSpectrumCurveUpdater::CurveState> states;

    // Q_INVOKABLE makes the method callable by name through the meta-object. It reads the state at
    // the moment of the call, so the list keeps both the number of notifications and their order.
    Q_INVOKABLE void onCurveStateChanged() { states.append(updater->curveState()); }
};

// Replaces computing and drawing by counters. recalculate() sets no state, so the curve stays
// Computing after a computation until a test calls setCurveState() itself.
class CountingUpdater : public AbstractSpectrumCurveUpdater
{
public:
    CountingUpdater(Tebil::ScenarioDbManager *manager, Tebil::ListenerObject *object, Owner *owner)
        : AbstractSpectrumCurveUpdater(manager, object, owner, DefaultDelayMs)
    {
        // Runs after the base constructor, and before an assignment to the fixture's unique_ptr
        // destroys the updater held until then. A last notification from that one would thus read
        // the state of the new updater.
        owner->updater = this;
        clock.start();
    }

    QVector<QPointF> result() const override { return {}; }
    void setHighlighted(bool) override {}
    bool ownsCurve(const QwtPlotCurve *) const override { return false; }
    void clearCurve() override { ++clears; }
    void recalculate() override { recalculations.append(clock.elapsed()); }
    void setCurveVisible(bool visible) override { visibility.append(visible); }

    // Relies on the updater having a QTimer as a QObject child; findChild() returns null without
    // one.
    bool isTimerRunning() const { return findChild<QTimer *>()->isActive(); }

    QElapsedTimer clock;
    int clears = 0;
    //! When recalculate() was called, ms since construction.
    QList<qint64> recalculations;
    // Holds the argument of each call in order, so tests can count the true ones and look at the
    // last.
    QList<bool> visibility;
};

class SpectrumCurveUpdaterTest : public BeamProject::World
{
protected:
    // The object has to be computed before the tests start, because scheduleRecalc() starts no
    // timer for one that is not. A failed ASSERT here keeps the test body from running.
    void SetUp() override
    {
        Tebil::ListenerObjectsModel *listeners = manager->listenerObjectsModel();
        const int id = listeners->addListenerObject(Tebil::ListenerObject::Position);
        object = listeners->listenerObjectAt(listeners->rowOfId(id));
        ASSERT_TRUE(object);
        object->setValue(QStringLiteral("name"), QStringLiteral("Front of House"));
        object->setValue(QStringLiteral("is_computed"), true);
        ASSERT_TRUE(object->isComputed());
        updater = std::make_unique<CountingUpdater>(manager.get(), object, &owner);
    }

    // Declared before the updater and so destroyed after it: an updater that is not idle still
    // notifies its owner while it is being destroyed.
    Owner owner;
    Tebil::ListenerObject *object = nullptr;
    std::unique_ptr<CountingUpdater> updater;
};

TEST_F(SpectrumCurveUpdaterTest, ABurstOfChangesGivesOneRecalculationOneDelayAfterTheLast)
{
    EXPECT_EQ(updater->listenerName(), QStringLiteral("Front of House"));
    // The pause between two changes of the burst is the user's pace, well below the delay, not a wait for an
    // event. A loaded machine may stretch it beyond the delay; such a run proves nothing and is repeated.
    constexpr int PauseMs = AbstractSpectrumCurveUpdater::DefaultDelayMs / 5;
    // With a delay of 10 ms, for instance, the pause is 2 ms and a run counts only if its longest
    // pause stayed below 8 ms. The margin allows for a timer that fires a little early.
    for (int attempt = 0; attempt < 5; ++attempt) {
        // A fresh updater per attempt starts the counters and the clock at zero again.
        updater = std::make_unique<CountingUpdater>(manager.get(), object, &owner);
        qint64 last = 0;
        qint64 longestPause = 0;
        for (int change = 0; change < 10; ++change) {
            if (change > 0)
                QTest::qWait(PauseMs);
            // Taken before scheduleRecalc() restarts the timer, so the span from last to the
            // recalculation is never shorter than the timer's real wait.
            const qint64 now = updater->clock.elapsed();
            if (change > 0)
                longestPause = std::max(longestPause, now - last);
            last = now;
            updater->scheduleRecalc();
        }
        // Waits even in a run that will be discarded, since the length of the pauses is judged
        // only afterwards.
        ASSERT_TRUE(ZuvTest::waitUntil([this] { return !updater->recalculations.isEmpty(); }, 2000));
        if (longestPause >= AbstractSpectrumCurveUpdater::DefaultDelayMs * 4 / 5)
            continue;
        // A timer that was not restarted by each change would have fired within the burst and
        // given more than one entry.
        EXPECT_EQ(updater->recalculations.size(), 1);
        EXPECT_FALSE(updater->isTimerRunning()) << "nothing else is due";
        // The timer may fire up to 5 % early.
        EXPECT_GE(updater->recalculations.first() - last, 9);
        // Clearing and showing the curve happen at once in each of the ten calls; only the
        // computation is put off.
        EXPECT_EQ(updater->clears, 10);
        EXPECT_EQ(updater->visibility.count(true), 10);
        EXPECT_EQ(updater->visibility.size(), 10);
        EXPECT_EQ(updater->curveState(), AbstractSpectrumCurveUpdater::Computing);
        return;
    }
    GTEST_SKIP() << "the event loop never kept 2 ms pauses below the delay";
}

TEST_F(SpectrumCurveUpdaterTest, DuringATransitionTheUpdaterPollsAndRecalculatesAfterIt)
{
    ZuvTest::LogCapture log;
    // This text is looked up in the log, so its spelling has to follow the logged message exactly.
    const QString delaying = QStringLiteral("Delaying recalc due to tranistion...");
    {
        // The inner block sets the length of the transition: it ends when the guard is destroyed
        // at the closing brace.
        Tebil::ScenarioDbContext::TransitionGuard transition(manager.get());
        updater->scheduleRecalc();
        // A single scheduleRecalc() leads to at least three messages, which shows that the timer
        // starts itself again while the transition lasts.
        ASSERT_TRUE(ZuvTest::waitUntil([&] { return log.count(QtDebugMsg, delaying) >= 3; }, 2000));
        EXPECT_TRUE(updater->recalculations.isEmpty());
        EXPECT_TRUE(updater->isTimerRunning());
    }
    ASSERT_TRUE(ZuvTest::waitUntil([this] { return !updater->recalculations.isEmpty(); }, 2000));
    const int polls = log.count(QtDebugMsg, delaying);
    EXPECT_FALSE(updater->isTimerRunning());
    EXPECT_EQ(updater->recalculations.size(), 1);
    EXPECT_EQ(log.count(QtDebugMsg, delaying), polls);
}

TEST_F(SpectrumCurveUpdaterTest, AnObjectNotComputedGetsAHiddenIdleCurve)
{
    // The updater is told of each switch by an explicit scheduleRecalc(), which is where it looks
    // at the flag.
    object->setValue(QStringLiteral("is_computed"), false);
    updater->scheduleRecalc();
    EXPECT_EQ(updater->visibility, QList<bool>{false});
    EXPECT_EQ(updater->clears, 1);
    EXPECT_EQ(updater->curveState(), AbstractSpectrumCurveUpdater::Idle);
    EXPECT_TRUE(owner.states.isEmpty()) << "Idle already";
    EXPECT_FALSE(updater->isTimerRunning());

    // Switched off while a recalculation is pending: the pending one is dropped.
    object->setValue(QStringLiteral("is_computed"), true);
    updater->scheduleRecalc();
    object->setValue(QStringLiteral("is_computed"), false);
    updater->scheduleRecalc();
    // The extra parentheses keep the preprocessor from splitting the macro argument at the comma
    // inside the braces.
    EXPECT_EQ(owner.states, (QList<AbstractSpectrumCurveUpdater::CurveState>{AbstractSpectrumCurveUpdater::Computing,
                                                                              AbstractSpectrumCurveUpdater::Idle}));
    EXPECT_FALSE(updater->isTimerRunning());

    // A removed object has no curve either.
    object->setValue(QStringLiteral("is_computed"), true);
    updater->scheduleRecalc();
    object->remove();
    // The updater's reference to the removed object is awaited, as it may become null only once
    // events are processed.
    ASSERT_TRUE(ZuvTest::waitUntil([this] { return !updater->listenerObject(); }, 2000));
    updater->scheduleRecalc();
    EXPECT_EQ(updater->curveState(), AbstractSpectrumCurveUpdater::Idle);
    // Only the last entry counts here, since the steps above have already filled the list.
    EXPECT_EQ(updater->visibility.last(), false);
    EXPECT_TRUE(updater->listenerName().isEmpty());
}

TEST_F(SpectrumCurveUpdaterTest, TheOwnerHearsOfChangedStatesOnlyAndOfTheEndOfAReadyCurve)
{
    updater->setCurveState(AbstractSpectrumCurveUpdater::Idle);
    EXPECT_TRUE(owner.states.isEmpty());
    updater->scheduleRecalc();
    updater->scheduleRecalc();
    updater->setCurveState(AbstractSpectrumCurveUpdater::Ready);
    updater->setCurveState(AbstractSpectrumCurveUpdater::Ready);
    EXPECT_EQ(owner.states, (QList<AbstractSpectrumCurveUpdater::CurveState>{AbstractSpectrumCurveUpdater::Computing,
                                                                              AbstractSpectrumCurveUpdater::Ready}));
    owner.states.clear();
    // The owner has to be told during the destruction itself: no event loop runs before the next
    // line reads the list.
    updater.reset();
    EXPECT_EQ(owner.states, QList<AbstractSpectrumCurveUpdater::CurveState>{AbstractSpectrumCurveUpdater::Idle});

    // An idle updater ends silently, and one whose owner is gone tells nobody.
    owner.states.clear();
    updater = std::make_unique<CountingUpdater>(manager.get(), object, &owner);
    updater.reset();
    EXPECT_TRUE(owner.states.isEmpty());
    auto gone = std::make_unique<Owner>();
    // The unique_ptr owns the updater, so it has to outlive its owner and must not be deleted by
    // it. The last reset() has no expectation; the test passes if notifying a destroyed owner is
    // left out and nothing crashes.
    updater = std::make_unique<CountingUpdater>(manager.get(), object, gone.get());
    updater->setCurveState(AbstractSpectrumCurveUpdater::Ready);
    gone.reset();
    updater.reset();
}

} // namespace

#include "spectrumcurveupdater_test.moc"
