#pragma once

#include "tebik/dsp/filters/filter.h"

namespace Tebik {

struct ComplexCurve;

/*!
 * A measured spectrum used as a filter. Its grid is the spectrum's grid, so
 * the bulk response is the stored values; point responses take the nearest
 * stored value and throw std::out_of_range beyond the last one.
 */
class MeasuredFilter : public Filter
{
public:
    MeasuredFilter(std::vector<std::complex<float>> values, const SamplingMetaData &grid);
    explicit MeasuredFilter(const ComplexCurve &curve);

    std::complex<double> response(double omega) const override;
    std::vector<std::complex<float>> responses() const override;

    const std::vector<std::complex<float>> &values() const { return mValues; }

private:
    std::vector<std::complex<float>> mValues;
};

} // namespace Tebik
