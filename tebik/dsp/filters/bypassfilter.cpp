/*
 * Ignores the frequency and inherits bulk evaluation and zero latency from Filter.
 */
#include "tebik/dsp/filters/bypassfilter.h"

namespace Tebik {

BypassFilter::BypassFilter(const SamplingMetaData &grid)
    : Filter(grid)
{
}

std::complex<double> BypassFilter::response(double) const
{
    return {1.0, 0.0};
}

} // namespace Tebik
