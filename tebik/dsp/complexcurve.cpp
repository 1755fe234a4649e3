#include "tebik/dsp/complexcurve.h"

#include <utility>

namespace Tebik {

ComplexCurve::ComplexCurve()
{
}

ComplexCurve::ComplexCurve(QList<std::complex<float>> values, const SamplingMetaData &samplingData)
    : values(std::move(values))
    , samplingData(samplingData)
{
}

} // namespace Tebik
