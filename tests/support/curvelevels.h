#pragma once
// Reading levels off plotted frequency curves, as a user reads them off the plot.

#include <QPointF>

#include <qwt_plot_curve.h>

#include <cmath>
#include <limits>

namespace ZuvTest {

//! The level of the curve's point nearest to the frequency on a log scale; NaN for a curve without points.
inline double levelNear(const QwtPlotCurve *curve, double frequency)
{
    double best = std::numeric_limits<double>::max();
    double level = std::numeric_limits<double>::quiet_NaN();
    for (size_t i = 0; i < curve->dataSize(); ++i) {
        const QPointF p = curve->sample(int(i));
        if (p.x() <= 0.0)
            continue;
        const double distance = std::abs(std::log(p.x() / frequency));
        if (distance < best) {
            best = distance;
            level = p.y();
        }
    }
    return level;
}

} // namespace ZuvTest
