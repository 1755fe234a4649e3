#pragma once
// The few places where Qwt 6.1 and 6.2 differ, so that plot code reads the
// same against both.

#include <QList>
#include <QRectF>

#include <qwt_global.h>
#include <qwt_plot.h>
#include <qwt_plot_legenditem.h>

namespace Tebik::QwtCompat {

#if QWT_VERSION >= 0x060200
using AxisId = QwtAxisId;
inline void setAxisShown(QwtPlot *plot, AxisId axis, bool on) { plot->setAxisVisible(axis, on); }
inline bool isAxisShown(const QwtPlot *plot, AxisId axis) { return plot->isAxisVisible(axis); }
inline void setLegendAlignment(QwtPlotLegendItem *item, Qt::Alignment a) { item->setAlignmentInCanvas(a); }
inline Qt::Alignment legendAlignment(const QwtPlotLegendItem *item) { return item->alignmentInCanvas(); }
#else
using AxisId = int;
inline void setAxisShown(QwtPlot *plot, AxisId axis, bool on) { plot->enableAxis(axis, on); }
inline bool isAxisShown(const QwtPlot *plot, AxisId axis) { return plot->axisEnabled(axis); }
inline void setLegendAlignment(QwtPlotLegendItem *item, Qt::Alignment a) { item->setAlignment(a); }
inline Qt::Alignment legendAlignment(const QwtPlotLegendItem *item) { return item->alignment(); }
#endif

//! Qwt's layout header declares a default of a removed flag conversion, so
//! only qwtcompat.cpp includes it, built with that conversion still present.
void setAlignCanvasToScales(QwtPlot *plot, bool on);
void setCanvasMargin(QwtPlot *plot, int margin, int axis = -1);

//! Where a plot's layout puts the canvas and the scales (indexed by axis id).
struct LayoutRects
{
    QRectF canvas;
    QList<QRectF> scales;
};
//! The rectangles \a plot's layout gives a contents area of \a area, its own layout left as it is: for size hints.
LayoutRects layoutRects(const QwtPlot *plot, const QRectF &area);

} // namespace Tebik::QwtCompat
