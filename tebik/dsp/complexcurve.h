#pragma once

#include "tebik/dsp/samplingmetadata.h"

#include <QList>
#include <QMetaType>

#include <complex>

namespace Tebik {

/*!
 * A one-sided complex spectrum and the grid it lies on. The default curve is
 * the "no result" curve: no values on the empty 48000 Hz grid.
 */
struct ComplexCurve
{
    ComplexCurve();
    ComplexCurve(QList<std::complex<float>> values, const SamplingMetaData &samplingData);

    QList<std::complex<float>> values;
    SamplingMetaData samplingData;
};

} // namespace Tebik

Q_DECLARE_METATYPE(Tebik::ComplexCurve)
