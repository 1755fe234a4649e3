#include "tebik/dsp/measuredfilter.h"

#include "tebik/dsp/complexcurve.h"

#include <cmath>
#include <utility>

namespace Tebik {

MeasuredFilter::MeasuredFilter(std::vector<std::complex<float>> values, const SamplingMetaData &grid)
    : Filter(grid)
    , mValues(std::move(values))
{
}

MeasuredFilter::MeasuredFilter(const ComplexCurve &curve)
    : Filter(curve.samplingData)
    , mValues(curve.values.cbegin(), curve.values.cend())
{
}

std::complex<double> MeasuredFilter::response(double omega) const
{
    // lround rounds halves away from zero; a negative index wraps to a huge
    // one and fails the range test like any index past the end.
    const long index = std::lround(omega / grid().angularStep);
    const std::complex<float> v = mValues.at(static_cast<std::size_t>(index));
    return {v.real(), v.imag()};
}

std::vector<std::complex<float>> MeasuredFilter::responses() const
{
    return mValues;
}

} // namespace Tebik
