#include "tebik/dsp/optim/trialcrew.h"

#include "tebik/dsp/optim/optimcommon_p.h"
#include "tebik/dsp/optim/roundcrew.h"

#include <atomic>
#include <chrono>

namespace Tebik {

namespace {

enum TrialState : int { kQueued, kRunning, kDone, kFailed, kDropped };

long long nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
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

    struct Round final : RoundCrew::Round
    {
        Round(Shared &owner, std::size_t count)
            : owner(owner)
            , trials(count)
        {
        }

        void help() override
        {
            for (Trial &t : trials) {
                int queued = kQueued;
                if (!t.state.compare_exchange_strong(queued, kRunning))
                    continue;
                t.begun.store(nowNs(), std::memory_order_relaxed);
                try {
                    t.value = owner.rateTimed(*objective, t.point);
                    t.state.store(kDone, std::memory_order_release);
                } catch (...) {
                    // The search rates the point itself and meets the failure there.
                    t.state.store(kFailed, std::memory_order_release);
                }
            }
        }

        void drop()
        {
            for (Trial &t : trials) {
                int queued = kQueued;
                t.state.compare_exchange_strong(queued, kDropped);
            }
        }

        Shared &owner;
        std::vector<Trial> trials;
        //! Called only by whoever claims a trial; a session waits for every claimed trial before it ends.
        const OptimObjective *objective = nullptr;
    };

    //! How long the latest rating took, on any thread (0 before the session's first).
    std::atomic<long long> typical{0};
    const OptimObjective *objective = nullptr;
    //! The search's round, the one the helpers take.
    std::shared_ptr<Round> searchRound;
    // Last: its helpers leave before what they use goes.
    RoundCrew crew;

    explicit Shared(int threads)
        : crew(threads)
    {
    }

    double rateTimed(const OptimObjective &f, const std::vector<double> &point)
    {
        const long long start = nowNs();
        const double value = OptimDetail::rankValue(f(point));
        typical.store(nowNs() - start, std::memory_order_relaxed);
        return value;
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
        std::shared_ptr<Round> old = std::move(searchRound);
        searchRound = next;
        crew.post(std::move(next));
        if (old)
            old->drop();
    }
};

TrialCrew::TrialCrew(int threads)
    : d(std::make_unique<Shared>(threads))
{
}

TrialCrew::~TrialCrew() = default;

int TrialCrew::threads() const
{
    return d->crew.threads();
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
    d.crew.settle();
    d.objective = nullptr;
}

void TrialCrew::Session::post(std::vector<std::vector<double>> points)
{
    auto next = std::make_shared<Shared::Round>(*mCrew.d, points.size());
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
