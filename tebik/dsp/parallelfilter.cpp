/*
 * Adds up the complex responses of its child filters and reports the smallest child latency as its
 * own.
 */
#include "tebik/dsp/parallelfilter.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace Tebik {

ParallelFilter::ParallelFilter(const SamplingMetaData &grid)
    : Filter(grid)
{
}

void ParallelFilter::appendFilter(std::shared_ptr<Filter> filter)
{
    // The child must not be null, as response() and latency() dereference it.
    mChildren.push_back(std::move(filter));
}

std::complex<double> ParallelFilter::response(double omega) const
{
    double re = 0.0;
    double im = 0.0;
    for (const auto &child : mChildren) {
        const std::complex<double> v = child->response(omega);
        re += v.real();
        im += v.imag();
    }
    return {re, im};
}

double ParallelFilter::latency() const
{
    // Without children this maximum is returned unchanged.
    double smallest = std::numeric_limits<double>::max();
    for (const auto &child : mChildren)
        smallest = std::min(smallest, child->latency());
    return smallest;
}

} // namespace Tebik
