#include "tebik/dsp/complexcurve.h"

#include <utility>

namespace Tebik {

namespace {
// Registered by name so the curve also travels through queued connections.
const int sComplexCurveTypeId = qRegisterMetaType<ComplexCurve>("Tebik::ComplexCurve");
} // namespace

ComplexCurve::ComplexCurve()
{
    Q_UNUSED(sComplexCurveTypeId)
}

ComplexCurve::ComplexCurve(QList<std::complex<float>> values, const SamplingMetaData &samplingData)
    : values(std::move(values))
    , samplingData(samplingData)
{
    Q_UNUSED(sComplexCurveTypeId)
}

} // namespace Tebik
