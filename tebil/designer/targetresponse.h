#pragma once
// The arithmetic behind the target response plot: target spectra brought onto
// the 1000 logarithmic plot frequencies, and a filter that turns a series on
// those frequencies back into a response the EQ plot can multiply in.

#include "tebik/dsp/filters/filter.h"

#include <QList>

#include <complex>

namespace Tebik {
struct ComplexCurve;
}

//! One series of 1000 linear magnitudes per output, at the plot frequencies, in output order.
using TargetFrCachedForPlot = QList<QList<double>>;

/*!
 * The level of a series on uniform bins \a binSpacing Hz apart, linearly
 * interpolated at each of \a frequencies. Frequencies at or beyond the last
 * bin take the last bin's level, those below 0 Hz the first's; an empty
 * series or a spacing that is not a positive finite number gives no values.
 */
QList<double> resampleLinear(const QList<double> &frequencies, double binSpacing, const QList<float> &levels);

/*!
 * The level in dB of every bin of \a curve, 10 log10(|x|^2) in single
 * precision with the square floored at the smallest normal float, resampled
 * at \a frequencies. Empty when the curve has no bins or no usable spacing.
 */
QList<double> curveLevelsAt(const Tebik::ComplexCurve &curve, const QList<double> &frequencies);

/*!
 * The real, zero-phase response of a series on the 1000 plot frequencies
 * (20 Hz to 20 kHz, logarithmic): each angular frequency takes the value of
 * the nearest plot frequency on the logarithmic scale, frequencies outside
 * the range the value at its end. An empty series is a unity filter.
 */
class LogSeriesFilter : public Tebik::Filter
{
public:
    explicit LogSeriesFilter(const QList<double> &series);

    std::complex<double> response(double omega) const override;
    //! The index of the series point that \a omega takes; 0 for an empty series.
    int pointIndex(double omega) const;

private:
    QList<double> mSeries;
};
