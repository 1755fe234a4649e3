/*
 * Holds the hover and selection state of a scenario object's drawing, along with the hit tests,
 * pens and label boxes its kinds share. A changed state is stored and then handed to the subclass
 * through updateAppearance(). Distances are converted from plot units with the canvas maps, so a
 * hit tolerance stays the same on screen at any zoom.
 */
#include "zuv/dadui/scenarioplotitem.h"

#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include "tebil/scenario/audience/planegeometry.h"

#include <qwt_plot_item.h>
#include <qwt_plot_marker.h>
#include <qwt_symbol.h>
#include <qwt_text.h>

namespace Zuv {
namespace Dad {

ScenarioPlotItem::ScenarioPlotItem(QwtPlot *plot)
    : mPlot(plot)
{
}

ScenarioPlotItem::~ScenarioPlotItem() = default;

void ScenarioPlotItem::setHandlesVisible(bool)
{
}

void ScenarioPlotItem::setActiveHandle(int)
{
}

HandleHit ScenarioPlotItem::handleAt(const QPointF &) const
{
    return {};
}

void ScenarioPlotItem::scaleChanged()
{
}

QwtScaleMap ScenarioPlotItem::xMap() const
{
    // A default map runs from 0 to 1 on both sides, so without a plot toPixels() returns the
    // distance unchanged instead of dividing by zero.
    return mPlot ? mPlot->canvasMap(QwtPlot::xBottom) : QwtScaleMap();
}

QwtScaleMap ScenarioPlotItem::yMap() const
{
    return mPlot ? mPlot->canvasMap(QwtPlot::yLeft) : QwtScaleMap();
}

void ScenarioPlotItem::setHovered(bool on)
{
    if (on == mHovered)
        return;
    // The flag is set before updateAppearance() because implementations read it there.
    mHovered = on;
    updateAppearance();
}

void ScenarioPlotItem::setSelected(bool on)
{
    if (on == mSelected)
        return;
    mSelected = on;
    updateAppearance();
}

double ScenarioPlotItem::toPixels(double distance) const
{
    const QwtScaleMap map = xMap();
    // Both spans are absolute, so an inverted axis gives no negative length: with 800 px over 40
    // m, 1 m becomes 20 px. For a y distance this holds as long as both axes share one scale.
    return distance * map.pDist() / map.sDist();
}

void ScenarioPlotItem::replot() const
{
    if (mPlot)
        mPlot->replot();
}

bool ScenarioPlotItem::symbolContains(const QwtPlotMarker *marker, const QPointF &point) const
{
    const QwtSymbol *symbol = marker->symbol();
    if (!symbol)
        return false;
    const QwtScaleMap x = xMap();
    const QwtScaleMap y = yMap();
    // Both points are transformed before subtracting, since the symbol's rectangle is in pixels
    // and does not grow with the zoom.
    const QPointF offset = QwtScaleMap::transform(x, y, point) - QwtScaleMap::transform(x, y, marker->value());
    return QRectF(symbol->boundingRect()).contains(offset);
}

HandleHit ScenarioPlotItem::aimHandleAt(const QLineF &aimLine, const QPointF &point) const
{
    if (toPixels(Tebil::Dad::distanceToSegment(point, aimLine)) < HitDistance)
        return {0, 0};
    return {};
}

void ScenarioPlotItem::releasePlotItem(QwtPlotItem *item) const
{
    // A plot that has gone away deleted its attached items itself.
    if (mPlot)
        delete item;
}

QPair<QPen, QPen> audienceOutlinePens(const QColor &activeColour, const QColor &borderColour,
                                      const QColor &areaColour, bool active, int style)
{
    const auto pen = [](const QColor &colour, double width, Qt::PenStyle line = Qt::SolidLine,
                        Qt::PenJoinStyle join = Qt::MiterJoin) {
        return QPen(QBrush(colour), width, line, Qt::RoundCap, join);
    };
    // Each outer pen is wider than its inner one, and half the difference shows as a border on
    // either side: 5 and 3 leave 1 px. Style 1 strokes the active colour in both states, so there
    // only the widths differ.
    switch (style) {
    case 0:
        return active ? qMakePair(pen(activeColour, 5), pen(areaColour, 3))
                      : qMakePair(pen(borderColour, 3, Qt::SolidLine, Qt::BevelJoin), pen(areaColour, 1));
    case 1:
        return active ? qMakePair(pen(activeColour, 9), pen(areaColour, 5))
                      : qMakePair(pen(activeColour, 7), pen(areaColour, 3));
    case 2:
        return active ? qMakePair(pen(borderColour, 7), pen(areaColour, 5, Qt::DashLine))
                      : qMakePair(pen(borderColour, 5), pen(areaColour, 3, Qt::DashLine));
    default: {
        QColor faintBorder = borderColour;
        // The border keeps 0.3 of its own alpha, so 0.5 becomes 0.15, whereas the area's alpha is
        // replaced by 0.4.
        faintBorder.setAlphaF(borderColour.alphaF() * 0.3);
        QColor faintArea = areaColour;
        faintArea.setAlphaF(0.4);
        return active ? qMakePair(pen(faintBorder, 7), pen(faintArea, 5))
                      : qMakePair(pen(faintBorder, 5), pen(faintArea, 3));
    }
    }
}

QSizeF labelTextSize(const QwtText &text, const QFont &font)
{
    return text.isEmpty() ? QSizeF(0, 0) : text.textSize(font);
}

QRectF labelBoxAbove(const QRectF &anchor, const QSizeF &textSize)
{
    // A negative, unset size counts as zero. A 40 by 20 text above an anchor 100 wide at (200,
    // 300) gets a 50 by 30 box at (225, 267), whose lower edge is at 297.
    const QSizeF size = textSize.expandedTo(QSizeF(0, 0)) + QSizeF(10, 10);
    QRectF box(anchor.topLeft(), size);
    box.translate((anchor.width() - size.width()) / 2.0, -(size.height() + 3.0));
    return box;
}

QRectF labelBoxCentred(const QPointF &centre, const QSizeF &textSize)
{
    QRectF box(QPointF(), textSize.expandedTo(QSizeF(0, 0)) + QSizeF(10, 10));
    box.moveCenter(centre);
    return box;
}

void drawLabelAbove(QPainter *painter, const QRectF &anchor, const QwtText &text)
{
    text.draw(painter, labelBoxAbove(anchor, labelTextSize(text, painter->font())));
}

void drawLabelCentred(QPainter *painter, const QPointF &centre, const QwtText &text)
{
    text.draw(painter, labelBoxCentred(centre, labelTextSize(text, painter->font())));
}

QColor plotStyleColour(const QwtPlot *plot, const char *name)
{
    return plot ? plot->property(name).value<QColor>() : QColor();
}

QPolygonF pathToCanvasPolygon(const QwtScaleMap &xMap, const QwtScaleMap &yMap, const QPainterPath &path)
{
    // The differences are signed, so an inverted axis stays inverted. With s from -10 to 10 on p
    // from 0 to 400, fx is 20 and the shift is 400 - 10 * 20 = 200, which puts 0 at 200.
    const double fx = (xMap.p2() - xMap.p1()) / (xMap.s2() - xMap.s1());
    const double fy = (yMap.p2() - yMap.p1()) / (yMap.s2() - yMap.s1());
    const QTransform transform(fx, 0, 0, fy, xMap.p2() - xMap.s2() * fx, yMap.p2() - yMap.s2() * fy);
    return path.toFillPolygon(transform);
}

} // namespace Dad
} // namespace Zuv
