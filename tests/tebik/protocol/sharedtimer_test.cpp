#include "tebik/protocol/sharedtimer.h"

#include "waituntil.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

using Tebik::SharedTimer;
using ZuvTest::waitUntil;

namespace {

//! Names fired in order, with the time each fired at.
struct Log
{
    QElapsedTimer clock;
    std::vector<int> fired;
    std::vector<qint64> at;

    Log() { clock.start(); }
    std::function<void()> entry(int name)
    {
        return [this, name] {
            fired.push_back(name);
            at.push_back(clock.elapsed());
        };
    }
};

} // namespace

// Many timers: each fires once, in the order of its time, never before it;
// a restart replaces the earlier start and a stopped or destroyed one never fires.
TEST(SharedTimer, FiresEachInTheOrderOfItsTimeNeverEarly)
{
    Log log;
    std::vector<std::unique_ptr<SharedTimer>> timers;
    const std::vector<int> delays = {60, 10, 40, 10, 30, 80, 20};
    for (size_t i = 0; i < delays.size(); ++i)
        timers.push_back(std::make_unique<SharedTimer>(log.entry(int(i))));
    for (size_t i = 0; i < delays.size(); ++i)
        timers[i]->start(delays[i]);
    timers[5]->stop();                  // 80: never
    timers[0]->start(50);               // 60 becomes 50, counted from now
    timers[6].reset();                  // 20: destroyed while waiting
    EXPECT_TRUE(timers[1]->isActive());
    EXPECT_FALSE(timers[5]->isActive());
    // Started last with the longest delay: once it fires, every timer that could fire has fired.
    bool last = false;
    SharedTimer sentinel([&] { last = true; });
    sentinel.start(*std::max_element(delays.cbegin(), delays.cend()));

    ASSERT_TRUE(waitUntil([&] { return last; }, 2000));
    EXPECT_EQ(log.fired, (std::vector<int>{1, 3, 4, 2, 0})) << "same time: the order they were started";
    const std::vector<int> due = {10, 10, 30, 40, 50};
    for (size_t k = 0; k < due.size(); ++k)
        EXPECT_GE(log.at[k], due[k]) << "timer " << log.fired[k] << " fired early";
    for (const auto &t : timers) {
        if (t) {
            EXPECT_FALSE(t->isActive());
        }
    }
}

// What a callback may do: stop or destroy a timer due in the same pass,
// start its own timer again at 0 without holding up the event loop, and run
// an event loop of its own in which other timers still fire.
TEST(SharedTimer, CallbacksMayChangeTheTimersAndRunEventLoops)
{
    Log log;
    std::unique_ptr<SharedTimer> victim = std::make_unique<SharedTimer>(log.entry(2));
    SharedTimer stopper([&] {
        log.entry(1)();
        victim.reset();
    });
    int again = 0;
    std::unique_ptr<SharedTimer> self;
    self = std::make_unique<SharedTimer>([&] {
        if (++again < 50)
            self->start(0);
    });
    SharedTimer inner(log.entry(4));
    SharedTimer nesting([&] {
        inner.start(5);
        QEventLoop loop;
        QTimer::singleShot(2000, &loop, &QEventLoop::quit);
        SharedTimer quit([&] {
            if (!log.fired.empty() && log.fired.back() == 4)
                loop.quit();
        });
        quit.startRepeating(1);
        loop.exec();
        log.entry(3)();
    });

    stopper.start(10);
    victim->start(10);
    self->start(0);
    nesting.start(20);
    bool otherEvents = false;
    QTimer::singleShot(0, [&] { otherEvents = true; });
    ASSERT_TRUE(waitUntil([&] { return again == 50 && log.fired.size() >= 3; }, 3000));
    EXPECT_TRUE(otherEvents);
    EXPECT_EQ(log.fired, (std::vector<int>{1, 4, 3})) << "the destroyed one never fires; the nested loop fires the inner";
}

TEST(SharedTimer, RepeatingFiresUntilStoppedAndReportsWhatIsLeft)
{
    int count = 0;
    SharedTimer repeating([&] { ++count; });
    SharedTimer once([] {});
    EXPECT_EQ(once.remainingTime(), -1);
    once.start(1000);
    EXPECT_GT(once.remainingTime(), 900);
    EXPECT_LE(once.remainingTime(), 1000);
    EXPECT_EQ(once.interval(), 1000);

    constexpr int intervalMs = 5;
    repeating.startRepeating(intervalMs);
    ASSERT_TRUE(waitUntil([&] { return count >= 4; }, 2000));
    EXPECT_TRUE(repeating.isActive());
    repeating.stop();
    EXPECT_FALSE(repeating.isActive());
    const int stoppedAt = count;
    // Due when the stopped timer would have been next, and started after it: it fires after that time.
    bool next = false;
    SharedTimer sentinel([&] { next = true; });
    sentinel.start(intervalMs);
    ASSERT_TRUE(waitUntil([&] { return next; }, 2000));
    EXPECT_EQ(count, stoppedAt);
    once.stop();
    EXPECT_EQ(once.remainingTime(), -1);
}
