#pragma once
// Plots of fixed size for the scenario items: the axes fixed to known ranges
// and the layout done, so that the canvas maps are known without painting.

#include "zuv/dadui/abstractprojectedplot.h"

#include <QLineF>

#include <qwt_plot.h>
#include <qwt_plot_canvas.h>
#include <qwt_scale_map.h>

namespace DaduiTest {

//! Lays the plot out at 600 x 600 with x and y from lo to hi metres, and the style colours set.
inline void setUpPlot(QwtPlot &plot, double lo = -30.0, double hi = 30.0)
{
    plot.setAxisScale(QwtPlot::xBottom, lo, hi);
    plot.setAxisScale(QwtPlot::yLeft, lo, hi);
    plot.setProperty("aimLineBaseColor", QColor(200, 100, 50));
    plot.setProperty("fontColor", QColor(Qt::white));
    plot.setProperty("fontBackground", QBrush(Qt::black));
    plot.resize(600, 600);
    plot.updateAxes();
    plot.updateLayout();
}

//! A plan distance that is the given number of pixels under the plot's x map.
inline double metresOf(const QwtPlot &plot, double pixels)
{
    const QwtScaleMap map = plot.canvasMap(QwtPlot::xBottom);
    return pixels * map.sDist() / map.pDist();
}

//! A vertical-plane plot along a line the test sets.
class ProjectedPlot : public Zuv::Dad::AbstractProjectedPlot
{
public:
    explicit ProjectedPlot(const QLineF &line = QLineF(0, 0, 1, 0))
        : line(line)
    {
    }
    QLineF projectionLine() const override { return line; }

    QLineF line;
};

} // namespace DaduiTest
