/*
 * Turns complex responses into plot series of level in dB and phase in degrees over frequency, and
 * derives group delay from such a series. The same small functions convert each point, whether its
 * frequency comes from a curve's grid or with the response. Both dB functions clamp the squared
 * magnitude to a positive floor before the logarithm, so a zero value plots as a very low but
 * finite level.
 */
#include "tebik/dsp/curveseries.h"

#include "tebik/dsp/complexcurve.h"

#include <algorithm>
#include <cmath>

namespace Tebik {

namespace {

constexpr double kSmallestNormal = 2.2250738585072014e-308;
// (2e-5 Pa)^2 as double arithmetic forms it.
constexpr double kReferencePressureSquared = 4.0000000000000007e-10;
// Radians in one degree (pi / 180): dividing by it turns radians into degrees.
constexpr double kDegreesPerRadian = 0.017453292519943295;
constexpr double kSeriesPi = 3.14159265358979323846;

double squaredMagnitude(std::complex<double> v)
{
    return v.real() * v.real() + v.imag() * v.imag();
}

template<typename LevelFunction>
CurveSeries fromResponse(const SampledResponse &response, LevelFunction level)
{
    CurveSeries series;
    series.frequency = response.frequency;
    series.level.reserve(response.values.size());
    series.phase.reserve(response.values.size());
    for (const std::complex<double> &v : response.values) {
        series.level.append(level(v));
        series.phase.append(phaseDegrees(v));
    }
    return series;
}

} // namespace

double splDb(std::complex<double> pressure)
{
    return 10.0 * std::log10(std::max(squaredMagnitude(pressure) / kReferencePressureSquared, kSmallestNormal));
}

double gainDb(std::complex<double> value)
{
    return 10.0 * std::log10(std::max(squaredMagnitude(value), kSmallestNormal));
}

double phaseDegrees(std::complex<double> value)
{
    return std::atan2(value.imag(), value.real()) / kDegreesPerRadian;
}

double wrappedPhaseDegrees(double degrees)
{
    // fmod keeps the sign of what it folds: a phase below -180 would stay below it.
    const double folded = std::fmod(degrees + 180.0, 360.0);
    // For example 190 folds to 10 and ends at -170, while -190 folds to -10, is lifted to 350 and
    // ends at 170.
    return (folded < 0.0 ? folded + 360.0 : folded) - 180.0;
}

CurveSeries CurveSeries::fromSplCurve(const ComplexCurve &curve)
{
    const SamplingMetaData &grid = curve.samplingData;
    const int n = static_cast<int>(grid.nSamples);
    CurveSeries series;
    series.frequency.reserve(n);
    series.level.reserve(n);
    series.phase.reserve(n);
    // Grid points past the curve's last value still get an entry, so the three lists keep the same
    // length.
    for (int i = 0; i < n; ++i) {
        const double f = grid.angularStep * 0.5 / kSeriesPi * i;
        const std::complex<double> v = i < curve.values.size() ? std::complex<double>(curve.values[i]) : 0.0;
        series.frequency.append(f);
        series.level.append(i < curve.values.size() ? splDb(v) : 0.0);
        series.phase.append(i < curve.values.size() ? phaseDegrees(v) : 0.0);
    }
    // The offset is in ms, hence 360 / 1000 = 0.36: 1 ms at 250 Hz adds 90 degrees. This has to
    // run before the first frequency is replaced below, so that bin 0 is shifted as 0 Hz.
    if (grid.offset != 0.0) {
        for (int i = 0; i < n; ++i)
            series.phase[i] = wrappedPhaseDegrees(grid.offset * 0.36 * series.frequency[i] + series.phase[i]);
    }
    if (n > 1)
        series.frequency[0] = series.frequency[1] / 100.0;
    return series;
}

CurveSeries CurveSeries::fromSplCurve2(const SampledResponse &response)
{
    return fromResponse(response, splDb);
}

CurveSeries CurveSeries::fromGainCurve(const SampledResponse &response)
{
    return fromResponse(response, gainDb);
}

GroupDelaySeries CurveSeries::groupDelay() const
{
    GroupDelaySeries result;
    const int n = std::min(frequency.size(), phase.size());
    if (n < 2)
        return result;
    result.groupDelay.reserve(n - 1);
    result.frequency.reserve(n - 1);
    for (int i = 0; i + 1 < n; ++i) {
        // Phases from -180 to 180 differ by at most one turn, so one correction is enough: -170 to
        // 170 is a step of 340, read as -20, which over 10 Hz is about 5.6 ms.
        double d = phase[i + 1] - phase[i];
        if (d > 90.0)
            d -= 360.0;
        else if (d < -270.0)
            d += 360.0;
        result.groupDelay.append(-1000.0 * d / ((frequency[i + 1] - frequency[i]) * 360.0));
        result.frequency.append((frequency[i] + frequency[i + 1]) / 2.0);
    }
    return result;
}

} // namespace Tebik
