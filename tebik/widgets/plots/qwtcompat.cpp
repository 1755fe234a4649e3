/*
 * Passes settings on to a plot's layout, and works out on a throwaway layout set up alike where
 * canvas and scales would fall in a given area.
 */
#include "qwtcompat.h"

#include <qwt_plot_layout.h>

namespace Tebik::QwtCompat {

namespace {

#if QWT_VERSION >= 0x060200
constexpr int axisCount = QwtAxis::AxisPositions;
#else
constexpr int axisCount = QwtPlot::axisCnt;
#endif

} // namespace

void setAlignCanvasToScales(QwtPlot *plot, bool on)
{
    plot->plotLayout()->setAlignCanvasToScales(on);
}

void setCanvasMargin(QwtPlot *plot, int margin, int axis)
{
    // An axis of -1, the default, sets the margin of every axis.
    plot->plotLayout()->setCanvasMargin(margin, axis);
}

LayoutRects layoutRects(const QwtPlot *plot, const QRectF &area)
{
    const QwtPlotLayout *own = plot->plotLayout();
    QwtPlotLayout probe;
    probe.setSpacing(own->spacing());
    for (int axis = 0; axis < axisCount; ++axis) {
        probe.setCanvasMargin(own->canvasMargin(axis), axis);
        probe.setAlignCanvasToScale(axis, own->alignCanvasToScale(axis));
    }
    probe.setLegendPosition(own->legendPosition(), own->legendRatio());
    // Run on the plot's own layout, this would overwrite the rectangles it holds.
    probe.activate(plot, area);
    LayoutRects rects{probe.canvasRect(), {}};
    // Appending in id order is what makes the list index the axis id.
    for (int axis = 0; axis < axisCount; ++axis)
        rects.scales << probe.scaleRect(axis);
    return rects;
}

} // namespace Tebik::QwtCompat
