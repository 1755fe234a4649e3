#pragma once
// Reading plots back through their data: the samples a curve item holds.

#include <QList>

#include <qwt_plot_curve.h>

namespace DesignerTest {

inline QList<double> xOf(const QwtPlotCurve *curve)
{
    QList<double> x;
    for (size_t i = 0; i < curve->dataSize(); ++i)
        x << curve->sample(int(i)).x();
    return x;
}

inline QList<double> yOf(const QwtPlotCurve *curve)
{
    QList<double> y;
    for (size_t i = 0; i < curve->dataSize(); ++i)
        y << curve->sample(int(i)).y();
    return y;
}

} // namespace DesignerTest
