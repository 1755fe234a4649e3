#pragma once

#include "tebik/dsp/filters/filter.h"

namespace Tebik {

//! A pure gain, delay and phase rotation: g * e^(j*(phase - omega*delay)).
class GainDelayPhaseFilter : public Filter
{
public:
    explicit GainDelayPhaseFilter(const SamplingMetaData &grid, double delay = 0.0, double gain = 1.0,
                                  double phase = 0.0);

    std::complex<double> response(double omega) const override;
    double latency() const override;

    double delay() const { return mDelay; }
    double gain() const { return mGain; }
    double phase() const { return mPhase; }

private:
    double mDelay;
    double mGain;
    double mPhase;
};

} // namespace Tebik
