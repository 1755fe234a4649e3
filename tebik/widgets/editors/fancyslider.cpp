/*
 * Draws a marker over a stock slider at a second value, with an optional arrow and sigma beside
 * the groove. The geometry comes from the style's sub-control rectangles, so the marker stands
 * where the handle's centre would be at that value. A changed marker schedules the repaint that
 * shows it.
 */
#include "tebik/widgets/editors/fancyslider.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionSlider>

namespace Tebik {

FancySlider::FancySlider(QWidget *parent)
    : QSlider(parent)
{
}

FancySlider::FancySlider(Qt::Orientation orientation, QWidget *parent)
    : QSlider(orientation, parent)
{
}

void FancySlider::setMarker(std::optional<int> marker)
{
    if (marker == mMarker)
        return;
    mMarker = marker;
    update();
}

int FancySlider::grooveRightMargin() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect groove = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    return rect().right() - groove.right();
}

void FancySlider::paintEvent(QPaintEvent *event)
{
    QSlider::paintEvent(event);
    if (!mMarker)
        return;

    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect groove = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    // The same option with another position makes the style tell where the handle would stand at
    // the marker value, so the real handle's rectangle has to be taken before this.
    option.sliderPosition = *mMarker;
    const QRect markerHandle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    const QPoint c = markerHandle.center();

    QRect band = groove;
    if (orientation() == Qt::Horizontal) {
        // QRect edges are inclusive: width 5 around centre 20 gives 18 to 22, five pixels.
        band.setLeft(c.x() - mMarkerWidth / 2);
        band.setRight(c.x() + mMarkerWidth / 2);
    } else {
        band.setTop(c.y() - mMarkerWidth / 2);
        band.setBottom(c.y() + mMarkerWidth / 2);
    }

    QPainter painter(this);
    painter.setPen(Qt::NoPen);
    // The slider is already painted, so the handle is cut out of the clip to make the band seem to
    // pass behind it.
    painter.setClipRegion(QRegion(band).subtracted(QRegion(handle)));
    painter.fillRect(band, mMarkerColor);
    painter.setClipping(false);

    if (mSumMarkerVisible) {
        const int left = groove.left();
        QPainterPath arrow;
        arrow.moveTo(left - (mArrowPad + mArrowWidth), c.y());
        arrow.lineTo(left - mArrowPad, c.y() + mArrowHeight / 2.0);
        arrow.lineTo(left - mArrowPad, c.y() - mArrowHeight / 2.0);
        arrow.closeSubpath();
        painter.fillPath(arrow, mMarkerColor);
        painter.setPen(mMarkerColor);
        painter.setFont(font());
        painter.drawText(QPointF(groove.right() + mTextPad, c.y() + QFontMetrics(font()).capHeight() / 2.0),
                         QString(QChar(0x03A3)));
    }
}

} // namespace Tebik
