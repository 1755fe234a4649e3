/*
 * Answers zero for any frequency while still carrying a grid.
 */
#include "tebik/dsp/filters/mutefilter.h"

namespace Tebik {

MuteFilter::MuteFilter(const SamplingMetaData &grid)
    : Filter(grid)
{
}

std::complex<double> MuteFilter::response(double) const
{
    return {0.0, 0.0};
}

} // namespace Tebik
