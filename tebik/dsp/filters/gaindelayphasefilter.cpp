/*
 * Turns a constant gain, delay and phase into a phasor at the requested frequency.
 */
#include "tebik/dsp/filters/gaindelayphasefilter.h"

#include <cmath>

namespace Tebik {

GainDelayPhaseFilter::GainDelayPhaseFilter(const SamplingMetaData &grid, double delay, double gain,
                                           double phase)
    : Filter(grid)
    , mDelay(delay)
    , mGain(gain)
    , mPhase(phase)
{
}

std::complex<double> GainDelayPhaseFilter::response(double omega) const
{
    // With phase 0 and a delay of 1 ms, omega = 1000 pi gives -pi, a sign flip.
    const double arg = mPhase - omega * mDelay;
    return {mGain * std::cos(arg), mGain * std::sin(arg)};
}

double GainDelayPhaseFilter::latency() const
{
    return mDelay;
}

} // namespace Tebik
