#pragma once

#include <QList>

#include <complex>

namespace Tebik {

struct ComplexCurve;

//! Complex values with the frequency (Hz) of each.
struct SampledResponse
{
    QList<std::complex<double>> values;
    QList<double> frequency;
};

//! Group delay (ms) at the midpoints (Hz) between neighbouring points of a series.
struct GroupDelaySeries
{
    QList<double> groupDelay;
    QList<double> frequency;
};

//! A complex response as plot series: level (dB) and phase (degrees) over frequency (Hz).
struct CurveSeries
{
    QList<double> frequency;
    QList<double> level;
    QList<double> phase;

    /*!
     * Pressures in dB SPL on the curve's grid, phases shifted by the curve's
     * time offset. The first frequency moves to a hundredth of the second so
     * that a logarithmic axis can draw it.
     */
    static CurveSeries fromSplCurve(const ComplexCurve &curve);
    //! Pressures in dB SPL at the response's own frequencies.
    static CurveSeries fromSplCurve2(const SampledResponse &response);
    //! Transfer functions in dB re 1 at the response's own frequencies.
    static CurveSeries fromGainCurve(const SampledResponse &response);

    /*!
     * Group delay from the phase steps. A step is unwrapped into (-270, 90]
     * degrees, as phase falls with frequency in a causal response.
     */
    GroupDelaySeries groupDelay() const;
};

//! Level in dB SPL of a pressure in Pa; zero reads as the floor of about -3076.53 dB.
double splDb(std::complex<double> pressure);
//! Level in dB re 1.
double gainDb(std::complex<double> value);
//! Phase in degrees, -180 to 180.
double phaseDegrees(std::complex<double> value);
//! Any phase in degrees folded into [-180, 180), below zero as above.
double wrappedPhaseDegrees(double degrees);

} // namespace Tebik
