#include "tebik/dsp/filters/measuredfilter.h"

#include "tebik/dsp/complexcurve.h"

#include <cmath>
#include <stdexcept>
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
    // Rounded half away from zero; tested as a double so that huge or
    // non-finite frequencies cannot wrap into a valid index.
    const double index = std::round(omega / grid().angularStep);
    if (!(index >= 0.0 && index < static_cast<double>(mValues.size())))
        throw std::out_of_range("MeasuredFilter: frequency beyond the stored spectrum");
    const std::complex<float> v = mValues[static_cast<std::size_t>(index)];
    return {v.real(), v.imag()};
}

std::vector<std::complex<float>> MeasuredFilter::responses() const
{
    return mValues;
}

} // namespace Tebik
