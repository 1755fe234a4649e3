#pragma once

#include "tebik/dsp/filters/filter.h"

namespace Tebik {

//! Passes everything: the response is 1 at every frequency.
class BypassFilter : public Filter
{
public:
    explicit BypassFilter(const SamplingMetaData &grid);

    std::complex<double> response(double omega) const override;
};

} // namespace Tebik
