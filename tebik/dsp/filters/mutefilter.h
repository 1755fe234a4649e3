#pragma once

#include "tebik/dsp/filters/filter.h"

namespace Tebik {

//! Blocks everything: the response is 0 at every frequency.
class MuteFilter : public Filter
{
public:
    explicit MuteFilter(const SamplingMetaData &grid);

    std::complex<double> response(double omega) const override;
};

} // namespace Tebik
