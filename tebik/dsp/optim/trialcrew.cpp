#include "tebik/dsp/optim/trialcrew.h"

#include "tebik/dsp/optim/optimcommon_p.h"

#include <omp.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace Tebik {

namespace {

enum TrialState : int { kQueued, kRunning, kDone, kFailed, kDropped };

// A helper spins this long for the next round, then yields its processor until kIdleNs, then sleeps:
// a search posts a round every rating, and a woken thread would come tens of microseconds late.
constexpr unsigned kSpins = 256;
constexpr long long kIdleNs = 1000000;

long long nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void cpuRelax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

} // namespace

struct TrialCrew::Shared
{
    struct Trial
    {
        std::vector<double> point;
        std::atomic<int> state{kQueued};
        //! When its helper began it (0 until then).
        std::atomic<long long> begun{0};
        double value = 0.0;
    };

    struct Round
    {
        explicit Round(std::size_t count)
            : trials(count)
        {
        }
        std::vector<Trial> trials;
        //! Called only by whoever claims a trial; a session waits for every claimed trial before it ends.
        const OptimObjective *objective = nullptr;
    };

    static void drop(Round &round)
    {
        for (Trial &t : round.trials) {
            int queued = kQueued;
            t.state.compare_exchange_strong(queued, kDropped);
        }
    }

    std::mutex mutex;
    std::condition_variable wake;
    //! The round the helpers work on (guarded by mutex); the search keeps its own reference.
    std::shared_ptr<Round> round;
    std::shared_ptr<Round> searchRound;
    std::atomic<unsigned> epoch{0};
    std::atomic<bool> stop{false};
    std::atomic<int> sleepers{0};
    //! Helpers between taking a round and leaving it: a session ends when none is.
    std::atomic<int> busy{0};
    //! How long the latest rating took, on any thread (0 before the session's first).
    std::atomic<long long> typical{0};
    const OptimObjective *objective = nullptr;
    std::vector<std::thread> threads;

    double rateTimed(const OptimObjective &f, const std::vector<double> &point)
    {
        const long long start = nowNs();
        const double value = OptimDetail::rankValue(f(point));
        typical.store(nowNs() - start, std::memory_order_relaxed);
        return value;
    }

    //! The next round after the one of epoch seen, or none once the crew stops.
    std::shared_ptr<Round> nextRound(unsigned &seen)
    {
        for (;;) {
            const long long idleSince = nowNs();
            for (unsigned spins = 0;; ++spins) {
                if (stop.load(std::memory_order_acquire))
                    return nullptr;
                if (epoch.load(std::memory_order_acquire) != seen)
                    break;
                if (spins < kSpins) {
                    cpuRelax();
                } else if (nowNs() - idleSince < kIdleNs) {
                    std::this_thread::yield();
                } else {
                    std::unique_lock<std::mutex> lock(mutex);
                    sleepers.fetch_add(1);
                    wake.wait(lock, [&] { return stop.load() || epoch.load() != seen; });
                    sleepers.fetch_sub(1);
                    break;
                }
            }
            std::lock_guard<std::mutex> lock(mutex);
            seen = epoch.load();
            if (stop.load())
                return nullptr;
            if (round)
                return round;
        }
    }

    void work()
    {
        // One helper is one thread: an objective with parallel regions keeps them on it.
        omp_set_num_threads(1);
        unsigned seen = 0;
        while (std::shared_ptr<Round> r = nextRound(seen)) {
            busy.fetch_add(1);
            for (Trial &t : r->trials) {
                int queued = kQueued;
                if (!t.state.compare_exchange_strong(queued, kRunning))
                    continue;
                t.begun.store(nowNs(), std::memory_order_relaxed);
                try {
                    t.value = rateTimed(*r->objective, t.point);
                    t.state.store(kDone, std::memory_order_release);
                } catch (...) {
                    // The search rates the point itself and meets the failure there.
                    t.state.store(kFailed, std::memory_order_release);
                }
                if (epoch.load(std::memory_order_acquire) != seen)
                    break;
            }
            busy.fetch_sub(1);
        }
    }

    //! The value of a trial a helper claimed, or the search's own rating when the helper failed or fell behind.
    double await(Trial &t)
    {
        for (unsigned spins = 0;; ++spins) {
            const int state = t.state.load(std::memory_order_acquire);
            if (state == kDone)
                return t.value;
            if (state == kFailed)
                break;
            if ((spins & 31u) == 31u) {
                const long long usual = typical.load(std::memory_order_relaxed);
                const long long begun = t.begun.load(std::memory_order_relaxed);
                if (usual > 0 && begun > 0 && nowNs() - begun > usual + usual / 2)
                    break;
            }
            cpuRelax();
        }
        return rateTimed(*objective, t.point);
    }

    void publish(std::shared_ptr<Round> next)
    {
        std::shared_ptr<Round> old;
        {
            std::lock_guard<std::mutex> lock(mutex);
            old = std::move(round);
            round = next;
            epoch.fetch_add(1);
        }
        searchRound = std::move(next);
        if (old)
            drop(*old);
        if (sleepers.load() > 0)
            wake.notify_all();
    }
};

TrialCrew::TrialCrew(int threads)
    : d(std::make_unique<Shared>())
{
    for (int i = 0; i < threads; ++i) {
        try {
            d->threads.emplace_back([shared = d.get()] { shared->work(); });
        } catch (const std::system_error &) {
            // Fewer helpers only make the searches slower.
            break;
        }
    }
}

TrialCrew::~TrialCrew()
{
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        d->stop.store(true);
    }
    d->wake.notify_all();
    for (std::thread &t : d->threads)
        t.join();
}

int TrialCrew::threads() const
{
    return static_cast<int>(d->threads.size());
}

TrialCrew::Session::Session(TrialCrew &crew, const OptimObjective &objective)
    : mCrew(crew)
{
    mCrew.d->objective = &objective;
    mCrew.d->typical.store(0);
}

TrialCrew::Session::~Session()
{
    Shared &d = *mCrew.d;
    d.publish(nullptr);
    while (d.busy.load() != 0)
        std::this_thread::yield();
    d.objective = nullptr;
}

void TrialCrew::Session::post(std::vector<std::vector<double>> points)
{
    auto next = std::make_shared<Shared::Round>(points.size());
    for (std::size_t i = 0; i < points.size(); ++i)
        next->trials[i].point = std::move(points[i]);
    next->objective = mCrew.d->objective;
    mCrew.d->publish(std::move(next));
}

double TrialCrew::Session::take(std::size_t i)
{
    Shared &d = *mCrew.d;
    Shared::Trial &t = d.searchRound->trials.at(i);
    int queued = kQueued;
    if (t.state.compare_exchange_strong(queued, kRunning))
        return d.rateTimed(*d.objective, t.point);
    return d.await(t);
}

std::vector<double> TrialCrew::Session::takeAll()
{
    Shared &d = *mCrew.d;
    std::vector<Shared::Trial> &trials = d.searchRound->trials;
    std::vector<double> values(trials.size());
    // First every point no helper has begun, then those the helpers are at.
    std::vector<std::size_t> claimed;
    for (std::size_t i = 0; i < trials.size(); ++i) {
        int queued = kQueued;
        if (trials[i].state.compare_exchange_strong(queued, kRunning))
            values[i] = d.rateTimed(*d.objective, trials[i].point);
        else
            claimed.push_back(i);
    }
    for (const std::size_t i : claimed)
        values[i] = d.await(trials[i]);
    return values;
}

double TrialCrew::Session::rate(const std::vector<double> &point)
{
    return mCrew.d->rateTimed(*mCrew.d->objective, point);
}

} // namespace Tebik
