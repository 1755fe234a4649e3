#pragma once

#include "tebik/dsp/samplingmetadata.h"

#include <QList>
#include <QMetaType>

#include <complex>

namespace Tebik {

//! The real signal of a one-sided spectrum and the grid it came from.
struct ImpulseResponse
{
    QList<float> samples;
    SamplingMetaData samplingData;
};

/*!
 * A one-sided complex spectrum and the grid it lies on. The default curve is
 * the "no result" curve: no values on the empty 48000 Hz grid. N values are
 * the spectrum of a real signal of 2N - 2 samples at the grid's rate.
 */
struct ComplexCurve
{
    ComplexCurve();
    ComplexCurve(QList<std::complex<float>> values, const SamplingMetaData &samplingData);

    /*!
     * Moves the curve onto \a target (rate and point count; the offset stays).
     * An integer step ratio picks points; any other ratio interpolates
     * magnitude and unwrapped phase with the time offset taken out. Points
     * beyond the old curve's last value stay zero.
     */
    void resample(const SamplingMetaData &target);

    //! 2N - 2 samples; fewer than two values give no samples.
    ImpulseResponse impulseResponse() const;
    //! Centre of the impulse response's energy in ms; 0 when there is no energy.
    double energyCentreMs() const;
    //! First sample within 30 dB of the energy peak, in ms; the response length when none.
    double onsetMs() const;

    QList<std::complex<float>> values;
    SamplingMetaData samplingData;
};

/*!
 * The factor that brings the mean magnitude of the curve's passband (where its
 * third-octave smoothed magnitude is above a tenth of its peak) to 1. A curve
 * without a passband (no values, or all zero) gives 1, leaving it as it is.
 */
double passbandNormalisation(const ComplexCurve &curve);

//! n frequencies from fmin to fmax, logarithmically spaced; n <= 0 gives none, n == 1 just fmin.
QList<double> logSpacedFrequencies(int n, double fmin, double fmax);

} // namespace Tebik

Q_DECLARE_METATYPE(Tebik::ComplexCurve)
