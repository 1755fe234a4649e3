#include "tebik/dsp/optim/roundcrew.h"

#include <omp.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace Tebik {

namespace {

// A helper spins this long for the next round, then yields its processor until kIdle, then sleeps:
// a woken thread would come tens of microseconds late to a round.
constexpr unsigned kSpins = 256;
constexpr std::chrono::milliseconds kIdle{1};

} // namespace

void cpuRelax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

RoundCrew::Round::~Round() = default;

struct RoundCrew::Shared
{
    //! For sleeping helpers only.
    std::mutex mutex;
    std::condition_variable wake;
    // Guards round: the helpers that see a new round come for it all at once, and a spin lock hands
    // it over in a fraction of a microsecond where a contended mutex sent some of them to sleep.
    std::atomic_flag roundLock = ATOMIC_FLAG_INIT;
    //! The round free helpers take (guarded by roundLock).
    std::shared_ptr<Round> round;
    std::atomic<unsigned> epoch{0};
    std::atomic<bool> stop{false};
    std::atomic<int> sleepers{0};
    //! Helpers between taking a round and leaving it (changed under roundLock on taking).
    std::atomic<int> busy{0};
    std::vector<std::thread> threads;

    void lockRound()
    {
        while (roundLock.test_and_set(std::memory_order_acquire))
            cpuRelax();
    }

    void unlockRound() { roundLock.clear(std::memory_order_release); }

    //! The round posted after the one of epoch seen, or none once the crew stops; counts the helper busy.
    std::shared_ptr<Round> nextRound(unsigned &seen)
    {
        for (;;) {
            const auto idleSince = std::chrono::steady_clock::now();
            for (unsigned spins = 0;; ++spins) {
                if (stop.load(std::memory_order_acquire))
                    return nullptr;
                if (epoch.load(std::memory_order_acquire) != seen)
                    break;
                if (spins < kSpins) {
                    cpuRelax();
                } else if (std::chrono::steady_clock::now() - idleSince < kIdle) {
                    std::this_thread::yield();
                } else {
                    std::unique_lock<std::mutex> lock(mutex);
                    sleepers.fetch_add(1);
                    wake.wait(lock, [&] { return stop.load() || epoch.load() != seen; });
                    sleepers.fetch_sub(1);
                    break;
                }
            }
            if (stop.load())
                return nullptr;
            lockRound();
            seen = epoch.load();
            std::shared_ptr<Round> taken = round;
            // Counted while the round cannot change: settle() after a post sees every helper of the old one.
            if (taken)
                busy.fetch_add(1);
            unlockRound();
            if (taken)
                return taken;
        }
    }

    void work()
    {
        // One helper is one thread: work with parallel regions keeps them on it.
        omp_set_num_threads(1);
        unsigned seen = 0;
        while (std::shared_ptr<Round> r = nextRound(seen)) {
            r->help();
            r.reset();
            busy.fetch_sub(1);
        }
    }
};

RoundCrew::RoundCrew(int threads)
    : d(std::make_unique<Shared>())
{
    for (int i = 0; i < threads; ++i) {
        try {
            d->threads.emplace_back([shared = d.get()] { shared->work(); });
        } catch (const std::system_error &) {
            // Fewer helpers only make the work slower.
            break;
        }
    }
}

RoundCrew::~RoundCrew()
{
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        d->stop.store(true);
    }
    d->wake.notify_all();
    for (std::thread &t : d->threads)
        t.join();
}

int RoundCrew::threads() const
{
    return static_cast<int>(d->threads.size());
}

void RoundCrew::post(std::shared_ptr<Round> round)
{
    d->lockRound();
    std::shared_ptr<Round> old = std::move(d->round);
    d->round = std::move(round);
    d->epoch.fetch_add(1);
    d->unlockRound();
    if (d->sleepers.load() > 0) {
        // A helper between counting itself a sleeper and waiting holds the mutex: it sees the new epoch.
        { const std::lock_guard<std::mutex> lock(d->mutex); }
        d->wake.notify_all();
    }
    // The old round goes here, outside the lock, unless a helper still holds it.
}

void RoundCrew::settle()
{
    while (d->busy.load() != 0)
        std::this_thread::yield();
}

} // namespace Tebik
