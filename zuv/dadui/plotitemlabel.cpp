/*
 * Places and draws the hover texts laid over a plot, plus the faded pixmap symbol and the
 * coordinate line that go with them. Drawing and the query for shown boxes both go through
 * labelBox(), so they agree as long as the painter carries the canvas font. The mode picks the
 * geometry, and clearedBox() then optionally pushes the result back onto the canvas and off the
 * controls.
 */
#include "zuv/dadui/plotitemlabel.h"

#include "zuv/dadui/scenarioplotitem.h"

#include "tebik/widgets/plots/plotaccessories.h"
#include "tebik/widgets/plots/plotcontrol.h"
#include "tebik/widgets/plots/stylableplotpicker.h"

#include <QPainter>

#include <qwt_plot.h>
#include <qwt_plot_canvas.h>
#include <qwt_scale_map.h>

#include <algorithm>

namespace Zuv {
namespace Dad {

PlotItemLabel::PlotItemLabel(int mode)
    : mMode(mode)
{
    // Above the position pins and aim lines, which are drawn at 29.
    setZ(100);
}

void PlotItemLabel::setText(const QString &text, QwtText::TextFormat format)
{
    mText = QwtText(text, format);
}

QRectF PlotItemLabel::labelBox(const QwtScaleMap &xMap, const QwtScaleMap &yMap, const QFont &font) const
{
    const QSizeF size = labelTextSize(mText, font);
    QRectF box;
    switch (mMode) {
    case AroundAnchor:
        // In this mode mRect is in pixels relative to the anchor: a rectangle at (-8, -30) sized
        // 16 x 30, with the anchor at pixel (200, 100), becomes (192, 70) sized 16 x 30.
        return boxAroundAnchor(mRect.translated(xMap.transform(mAnchor.x()), yMap.transform(mAnchor.y())), size);
    case AbovePlotRect:
        // Here mRect is in plot coordinates. Pixel y usually runs against plot y, so the mapped
        // corners can swap and normalized() restores a positive height.
        box = labelBoxAbove(QRectF(QwtScaleMap::transform(xMap, yMap, mRect.topLeft()),
                                   QwtScaleMap::transform(xMap, yMap, mRect.bottomRight()))
                                .normalized(),
                            size);
        break;
    case CentredOnPlotRect:
        box = labelBoxCentred(QwtScaleMap::transform(xMap, yMap, mRect.center()), size);
        break;
    default:
        // The null box is the signal for draw() and shownLabelBoxes() to skip the label.
        return QRectF();
    }
    return mKeptClear ? clearedBox(box) : box;
}

QRectF PlotItemLabel::boxAroundAnchor(const QRectF &around, const QSizeF &textSize) const
{
    const auto placed = [this](const QRectF &box) { return mKeptClear ? clearedBox(box) : box; };
    const QRectF above = placed(labelBoxAbove(around, textSize));
    if (!mKeptOff)
        return above;
    const QList<QRectF> off = mKeptOff();
    const auto hides = [&off](const QRectF &box) {
        return std::any_of(off.cbegin(), off.cend(), [&box](const QRectF &kept) { return box.intersects(kept); });
    };
    if (!hides(above))
        return above;
    // Beside the anchor, level with it, as far from it as the box above lies.
    const QSizeF size = labelBoxAbove(around, textSize).size();
    const double gap = 3.0;
    // With the anchor rectangle spanning x 192 to 208, the right box starts at 211 and the left
    // one ends at 189. The right side is tried first.
    QRectF right(QPointF(around.right() + gap, around.center().y() - size.height() / 2.0), size);
    QRectF left = right;
    left.moveRight(around.left() - gap);
    for (const QRectF &side : {right, left}) {
        const QRectF box = placed(side);
        // A box the canvas's edge pushed back over the anchor is no longer beside it.
        if (!hides(box) && (box.left() > around.right() || box.right() < around.left()))
            return box;
    }
    return above;
}

QRectF PlotItemLabel::clearedBox(QRectF box) const
{
    const QWidget *canvas = plot() ? plot()->canvas() : nullptr;
    if (!canvas)
        return box;
    const QRectF area = canvas->contentsRect();
    // Right goes before left and bottom before top, so a box too big for the canvas shows its
    // beginning: 400 wide at x = 50 on a 300 wide canvas, it moves to -100 and then to 0.
    if (box.right() > area.right())
        box.moveRight(area.right());
    if (box.left() < area.left())
        box.moveLeft(area.left());
    if (box.bottom() > area.bottom())
        box.moveBottom(area.bottom());
    if (box.top() < area.top())
        box.moveTop(area.top());
    // A box that a control covers goes below one along the top (the strips), above one in a bottom
    // corner (the progress bar), so that it stays on the canvas.
    const QList<Tebik::PlotControl *> controls =
        canvas->findChildren<Tebik::PlotControl *>(QString(), Qt::FindDirectChildrenOnly);
    for (const Tebik::PlotControl *control : controls) {
        const QRectF covered(control->geometry());
        // isVisibleTo() asks about the control relative to the canvas, so the answer holds even
        // while the window itself is not shown. The box tested is the one already moved by earlier
        // controls.
        if (!control->isVisibleTo(canvas) || !covered.intersects(box))
            continue;
        if (control->corner() == Tebik::PlotControl::BottomRight)
            box.moveBottom(covered.top() - 3.0);
        else
            box.moveTop(covered.bottom() + 3.0);
    }
    return box;
}

void PlotItemLabel::draw(QPainter *painter, const QwtScaleMap &xMap, const QwtScaleMap &yMap, const QRectF &) const
{
    const QRectF box = labelBox(xMap, yMap, painter->font());
    if (box.isNull())
        return;
    styledText().draw(painter, box);
}

QwtText PlotItemLabel::styledText() const
{
    // Colours go onto a copy, so mText stays as set and a changed plot property takes effect at
    // the next draw.
    QwtText text = mText;
    if (const QwtPlot *owner = plot())
        Tebik::setCanvasTextColours(text, owner->canvas(), owner->property("fontColor").value<QColor>(),
                                    owner->property("fontBackground").value<QBrush>());
    return text;
}

SemiTransparentPixmapSymbol::SemiTransparentPixmapSymbol(double opacity, const QPixmap &pixmap)
    : QwtSymbol(QwtSymbol::Pixmap)
    , mOpacity(opacity)
{
    setPixmap(pixmap);
}

void SemiTransparentPixmapSymbol::renderSymbols(QPainter *painter, const QPointF *points, int numPoints) const
{
    // Without save and restore the opacity would carry over to whatever the painter draws next.
    painter->save();
    painter->setOpacity(mOpacity);
    QwtSymbol::renderSymbols(painter, points, numPoints);
    painter->restore();
}

QString coordinatesText(const QVector3D &position)
{
    // The arg() overload with several strings fills the places in one pass, so inserted text is
    // not searched for further markers.
    return QStringLiteral("x = %1 m | y = %2 m | z = %3 m")
        .arg(Tebik::readoutNumber(position.x(), 2), Tebik::readoutNumber(position.y(), 2),
             Tebik::readoutNumber(position.z(), 2));
}

QList<QRect> shownLabelBoxes(const QwtPlot *plot)
{
    QList<QRect> boxes;
    const QwtScaleMap xMap = plot->canvasMap(QwtPlot::xBottom);
    const QwtScaleMap yMap = plot->canvasMap(QwtPlot::yLeft);
    for (const QwtPlotItem *item : plot->itemList()) {
        const auto *label = dynamic_cast<const PlotItemLabel *>(item);
        if (!label || !label->isVisible())
            continue;
        const QRectF box = label->labelBox(xMap, yMap, plot->canvas()->font());
        // Rounds outwards so no part of the label is cut: (10.4, 5.2) sized 20 x 10 becomes (10,
        // 5) sized 21 x 11.
        if (!box.isNull())
            boxes << box.toAlignedRect();
    }
    return boxes;
}

} // namespace Dad
} // namespace Zuv
