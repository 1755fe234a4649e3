// The crew's terms with its rounds: every free helper takes a posted round
// once, a round replaced before a helper is free is never taken, and settling
// or destroying the crew waits for a helper still inside a round.

#include "tebik/dsp/optim/roundcrew.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include <omp.h>

using namespace Tebik;

namespace {

constexpr auto kPatience = std::chrono::seconds(30);

//! A round whose helpers stop inside it until it is opened.
class GateRound : public RoundCrew::Round
{
public:
    void help() override
    {
        std::unique_lock<std::mutex> lock(mutex);
        ++entered;
        openMpThreads = omp_get_max_threads();
        changed.notify_all();
        changed.wait_for(lock, kPatience, [&] { return open; });
        ++left;
    }

    void openGate()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            open = true;
        }
        changed.notify_all();
    }

    bool waitForEntered(int count)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, kPatience, [&] { return entered >= count; });
    }

    int enteredCount()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        return entered;
    }

    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
    int entered = 0;
    int openMpThreads = 0;
    std::atomic<int> left{0};
};

//! Opens a gate from another thread a little later, while the test waits for the crew.
std::thread openLater(const std::shared_ptr<GateRound> &round)
{
    return std::thread([round] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        round->openGate();
    });
}

} // namespace

TEST(RoundCrew, EveryFreeHelperTakesEachRoundOnce)
{
    RoundCrew crew(3);
    ASSERT_EQ(crew.threads(), 3);
    auto first = std::make_shared<GateRound>();
    crew.post(first);
    ASSERT_TRUE(first->waitForEntered(3));
    EXPECT_EQ(first->openMpThreads, 1) << "a helper is one OpenMP thread";
    first->openGate();
    crew.settle();
    EXPECT_EQ(first->left.load(), 3);

    // The helpers come back for the next round, not for the one they left.
    auto second = std::make_shared<GateRound>();
    second->openGate();
    crew.post(second);
    for (int i = 0; i < 1000 && second->enteredCount() < 3; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    crew.settle();
    EXPECT_EQ(second->enteredCount(), 3);
    EXPECT_EQ(first->enteredCount(), 3);
}

TEST(RoundCrew, ARoundReplacedBeforeAHelperIsFreeIsNotTaken)
{
    RoundCrew crew(1);
    auto busy = std::make_shared<GateRound>();
    crew.post(busy);
    ASSERT_TRUE(busy->waitForEntered(1));
    auto skipped = std::make_shared<GateRound>();
    auto taken = std::make_shared<GateRound>();
    taken->openGate();
    crew.post(skipped);
    crew.post(taken);
    busy->openGate();
    ASSERT_TRUE(taken->waitForEntered(1));
    crew.settle();
    EXPECT_EQ(skipped->enteredCount(), 0);
}

TEST(RoundCrew, SettlingAndTheEndWaitForAHelperInsideARound)
{
    auto round = std::make_shared<GateRound>();
    {
        RoundCrew crew(2);
        crew.post(round);
        ASSERT_TRUE(round->waitForEntered(2));
        std::thread opener = openLater(round);
        crew.settle();
        EXPECT_EQ(round->left.load(), 2);
        opener.join();
    }

    auto last = std::make_shared<GateRound>();
    std::thread opener;
    {
        RoundCrew crew(1);
        crew.post(last);
        ASSERT_TRUE(last->waitForEntered(1));
        opener = openLater(last);
    }
    EXPECT_EQ(last->left.load(), 1) << "the crew ended while a helper was inside a round";
    opener.join();
}
