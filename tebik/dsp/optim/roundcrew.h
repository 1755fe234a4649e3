#pragma once

#include <memory>

namespace Tebik {

/*!
 * Threads that wait for rounds of shared work and help with each one as it
 * is posted. The poster works on its round too and decides when it is over:
 * a round that ends when its work is done, rather than when every helper has
 * left it, is not held up by a helper the system has taken the processor
 * from, as long as the round keeps whatever such a helper still reads alive
 * (helpers hold their round by a shared pointer) and lets it finish nothing
 * the poster relies on.
 *
 * Between rounds a helper spins briefly, then yields its processor, then
 * sleeps: a poster that posts a round every few hundred microseconds finds
 * its helpers awake. Each helper runs with one OpenMP thread.
 */
class RoundCrew
{
public:
    class Round
    {
    public:
        virtual ~Round();
        //! Called on each helper that takes the round, once; returns when the helper has nothing more to do in it.
        virtual void help() = 0;
    };

    explicit RoundCrew(int threads);
    //! Waits for the helpers to leave their rounds.
    ~RoundCrew();
    RoundCrew(const RoundCrew &) = delete;
    RoundCrew &operator=(const RoundCrew &) = delete;

    int threads() const;

    //! Every helper that is free takes round from now on, once; none takes the round posted before.
    void post(std::shared_ptr<Round> round);
    //! Waits until no helper is inside a round.
    void settle();

private:
    struct Shared;
    std::unique_ptr<Shared> d;
};

//! Hands the processor's core over for a moment in a busy wait.
void cpuRelax();

} // namespace Tebik
