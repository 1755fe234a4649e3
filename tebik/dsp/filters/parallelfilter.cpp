/*
 * Adds up the responses of its child filters. Single frequencies and lists take the same path,
 * because response calls responsesAt with a count of one.
 */
#include "tebik/dsp/filters/parallelfilter.h"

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
    mChildren.push_back(std::move(filter));
}

std::complex<double> ParallelFilter::response(double omega) const
{
    std::complex<double> sum;
    responsesAt(&omega, 1, &sum);
    return sum;
}

void ParallelFilter::responsesAt(const double *omegas, std::size_t count, std::complex<double> *out) const
{
    // Blocks of frequencies on the stack: each child passes over its data once per block.
    constexpr std::size_t kBlock = 16;
    std::complex<double> child[kBlock];
    for (std::size_t first = 0; first < count; first += kBlock) {
        // The last block may be short: 40 frequencies run as 16, 16 and 8.
        const std::size_t n = std::min(kBlock, count - first);
        // Cleared for each block, so a sum without children gives 0.
        double re[kBlock] = {};
        double im[kBlock] = {};
        for (const auto &filter : mChildren) {
            filter->responsesAt(omegas + first, n, child);
            for (std::size_t j = 0; j < n; ++j) {
                re[j] += child[j].real();
                im[j] += child[j].imag();
            }
        }
        // Written after all children have been added, so out does not hold partial sums.
        for (std::size_t j = 0; j < n; ++j)
            out[first + j] = {re[j], im[j]};
    }
}

double ParallelFilter::latency() const
{
    // Starts at the largest double so that the first child's latency replaces it.
    double smallest = std::numeric_limits<double>::max();
    for (const auto &child : mChildren)
        smallest = std::min(smallest, child->latency());
    return smallest;
}

} // namespace Tebik
