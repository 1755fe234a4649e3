#pragma once

#include "tebik/dsp/optim/optimtypes.h"

#include <memory>
#include <vector>

namespace Tebik {

/*!
 * Threads that rate the points a search may want next while the search
 * rates another one: the search posts a round of points, rates what it
 * must, and takes a value from the round when it turns out to need that
 * point. The search never waits for a point no helper has begun (it rates
 * that point itself), and for a point being rated only while the rating is
 * no later than a rating takes, so a helper held up on a busy machine costs
 * the search little more than rating the point itself. Every value is the
 * objective's for that very point, so a search takes the same path with a
 * crew as without one.
 *
 * A crew serves one search at a time, from the thread that runs it; its
 * threads wait between the searches. The objective must be safe to call
 * from several threads. A helper runs the objective with one OpenMP thread.
 */
class TrialCrew
{
public:
    explicit TrialCrew(int threads);
    ~TrialCrew();
    TrialCrew(const TrialCrew &) = delete;
    TrialCrew &operator=(const TrialCrew &) = delete;

    int threads() const;

    //! A search's use of the crew: its objective, and the end of its rounds when it leaves.
    class Session
    {
    public:
        Session(TrialCrew &crew, const OptimObjective &objective);
        //! Drops the points not begun and waits for those being rated: the objective may go after it.
        ~Session();
        Session(const Session &) = delete;
        Session &operator=(const Session &) = delete;

        //! Replaces the round: points of the last round not begun yet are dropped.
        void post(std::vector<std::vector<double>> points);
        //! The rank value (non-finite as +infinity) of point i of the round.
        double take(std::size_t i);
        //! The rank values of every point of the round, in its order.
        std::vector<double> takeAll();
        //! The rank value of a point the round does not hold, rated on this thread.
        double rate(const std::vector<double> &point);

    private:
        TrialCrew &mCrew;
    };

private:
    struct Shared;
    std::unique_ptr<Shared> d;
};

} // namespace Tebik
