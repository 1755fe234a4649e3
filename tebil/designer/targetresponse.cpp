/*
 * Moves levels between uniform frequency bins and a logarithmic scale. curveLevelsAt turns complex
 * bins into decibels and leaves the interpolation to resampleLinear, while LogSeriesFilter goes
 * the other way and looks up the nearest stored point for an angular frequency.
 */
#include "tebil/designer/targetresponse.h"

#include "tebik/dsp/complexcurve.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

QList<double> resampleLinear(const QList<double> &frequencies, double binSpacing, const QList<float> &levels)
{
    QList<double> result;
    if (levels.isEmpty() || !std::isfinite(binSpacing) || binSpacing <= 0)
        return result;
    const int last = levels.size() - 1;
    result.reserve(frequencies.size());
    for (const double f : frequencies) {
        const double p = f / binSpacing;
        // The negated test also catches NaN, which must not reach the conversion to int.
        if (!(p > 0)) {
            result << levels.first();
            continue;
        }
        // Stopping here keeps n + 1 a valid index below. For 25 Hz at a spacing of 10 Hz, p is 2.5
        // and the result is the mean of levels 2 and 3.
        if (p >= last) {
            result << levels.at(last);
            continue;
        }
        const int n = int(std::floor(p));
        const double t = p - n;
        result << (1 - t) * levels.at(n) + t * levels.at(n + 1);
    }
    return result;
}

QList<double> curveLevelsAt(const Tebik::ComplexCurve &curve, const QList<double> &frequencies)
{
    QList<float> levels;
    levels.reserve(curve.values.size());
    for (const std::complex<float> &x : curve.values) {
        const float power = x.real() * x.real() + x.imag() * x.imag();
        // The floor makes a zero bin about -379 dB instead of minus infinity, which would spoil
        // the interpolation.
        levels << 10.0f * std::log10(std::max(power, FLT_MIN));
    }
    return resampleLinear(frequencies, curve.samplingData.angularStep / (2 * M_PI), levels);
}

LogSeriesFilter::LogSeriesFilter(const QList<double> &series)
    : Tebik::Filter(Tebik::standardGrid())
    , mSeries(series)
{
}

int LogSeriesFilter::pointIndex(double omega) const
{
    const int n = mSeries.size();
    if (n == 0)
        return 0;
    // Inverts the plot frequency formula: with 1000 points, 200 Hz gives ln 10 / ln 1000 · 999 =
    // 333.
    const double position = std::log(omega / (2 * M_PI * 20)) * (n - 1) / std::log(1000.0);
    // 0 Hz and anything below 20 Hz (or not a number) take the first point.
    if (!(position > 0))
        return 0;
    if (position >= n - 1)
        return n - 1;
    return int(std::lround(position));
}

std::complex<double> LogSeriesFilter::response(double omega) const
{
    if (mSeries.isEmpty())
        return {1, 0};
    return {mSeries.at(pointIndex(omega)), 0};
}
