/*
 * Multiplies the responses of its children and adds their latencies, both in the order of
 * appending.
 */
#include "tebik/dsp/filters/serialfilter.h"

#include <utility>

namespace Tebik {

SerialFilter::SerialFilter(const SamplingMetaData &grid)
    : Filter(grid)
{
}

int SerialFilter::appendFilter(std::shared_ptr<Filter> filter)
{
    mChildren.push_back(std::move(filter));
    // Children are appended or replaced but not removed, so a returned index keeps naming the same
    // position.
    return static_cast<int>(mChildren.size()) - 1;
}

void SerialFilter::replaceFilter(std::size_t index, std::shared_ptr<Filter> filter)
{
    mChildren.at(index) = std::move(filter);
}

std::complex<double> SerialFilter::response(double omega) const
{
    // Written out so that infinities and NaN pass through as plain arithmetic.
    double a = 1.0;
    // Starting from 1 + 0i makes an empty chain pass the signal unchanged.
    double b = 0.0;
    for (const auto &child : mChildren) {
        const std::complex<double> v = child->response(omega);
        const double c = v.real();
        const double d = v.imag();
        // Both parts are computed before a and b change, since im still needs the old a.
        const double re = a * c - b * d;
        const double im = a * d + b * c;
        a = re;
        b = im;
    }
    return {a, b};
}

double SerialFilter::latency() const
{
    double sum = 0.0;
    for (const auto &child : mChildren)
        sum += child->latency();
    return sum;
}

} // namespace Tebik
