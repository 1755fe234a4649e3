/*
 * Draws one box and turns mouse events into state changes and clicks. Hovering and setActive store
 * a new state, signal it and repaint, while setState stores it silently so that a group can copy
 * it between boxes. For painting, the picture's position comes first, the text gets the room above
 * it, and the font shrinks to fit that room.
 */
#include "zuv/tools/signalflow/signalflowelement.h"

#include "zuv/tools/signalflow/signalflowpictures.h"

#include <QPainter>
#include <QTextOption>

#include <algorithm>
#include <cmath>

SignalFlowElement::SignalFlowElement(const QString &text, SignalFlow::ComponentId componentId)
    : mText(text)
    , mComponentId(componentId)
{
}

QRectF SignalFlowElement::boundingRect() const
{
    // Half a pixel of room for the outline drawn on the rectangle's edge.
    return mRect.adjusted(-0.5, -0.5, 0.5, 0.5);
}

void SignalFlowElement::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    using namespace SignalFlow;
    const bool enabled = isEnabled();
    // A disabled box keeps its state but is painted without it, so the state shows again once the
    // box is enabled.
    QBrush brush = colours::disabledFill();
    QColor outline = colours::idleOutline();
    if (enabled) {
        switch (mState) {
        case Idle:
            brush = colours::idleFill();
            break;
        case Hovered:
            brush = colours::hoverFill();
            outline = colours::hoverOutline();
            break;
        case Active:
            brush = colours::activeFill();
            outline = colours::activeOutline();
            break;
        }
    }
    painter->setBrush(brush);
    painter->setPen(outline);
    painter->drawRoundedRect(mRect, 3, 3, Qt::AbsoluteSize);

    const QFont font = painter->font();
    // These are the metrics of the font before it shrinks, so the picture stays put however small
    // the label gets.
    const QFontMetrics metrics(font);
    painter->setPen(colours::ink());
    painter->setFont(textFont(font));
    painter->drawText(textArea(metrics), mText, QTextOption());
    painter->setFont(font);

    if (showsPicture())
        painter->drawPicture(pictureOrigin(metrics), mPicture);
}

bool SignalFlowElement::showsPicture() const
{
    return !mPicture.isNull() && isEnabled();
}

QPoint SignalFlowElement::pictureOrigin(const QFontMetrics &metrics) const
{
    // Half the font height pushes the picture below the middle: with 32 x 32 pixels and a font 16
    // high the origin is (-16, -8), so the picture reaches from -8 to 24 in a box that ends at 30.
    const QRect pictureRect = mPicture.boundingRect();
    const int w = int(std::lround(pictureRect.width() / 2.0));
    const int h = int(std::lround(pictureRect.height() / 2.0));
    const int f = metrics.height() / 2;
    return QPoint(-w, f - h);
}

QRectF SignalFlowElement::textArea(const QFontMetrics &metrics) const
{
    QRectF area = mRect.adjusted(6, 0, -6, 0);
    if (showsPicture())
        area.setBottom(std::max(area.top(), double(pictureOrigin(metrics).y())));
    return area;
}

QFont SignalFlowElement::textFont(const QFont &font) const
{
    // A label that wraps would run under the picture, and a line the box breaks ("User Choice" over a lone "1")
    // reads as two names: it gets smaller instead, until each of its lines fits the width.
    const QRectF area = textArea(QFontMetrics(font));
    const QStringList lines = mText.split(QLatin1Char('\n'));
    const auto fits = [&area, &lines, this](const QFont &candidate) {
        const QFontMetricsF metrics(candidate);
        if (metrics.boundingRect(area, Qt::TextWordWrap, mText).height() > area.height())
            return false;
        return std::all_of(lines.begin(), lines.end(),
                           [&](const QString &line) { return metrics.horizontalAdvance(line) <= area.width(); });
    };
    QFont fitted = font;
    // A font sized in pixels reports a point size of -1; it is then measured and shrunk in pixels,
    // down to 8.
    const bool points = fitted.pointSizeF() > 0;
    double size = points ? fitted.pointSizeF() : fitted.pixelSize();
    const double smallest = points ? 6.0 : 8.0;
    // At the smallest size the loop ends even if the text still does not fit, and a font that
    // starts smaller stays as it is. Pixel sizes lose their half steps: from 12, both 11.5 and 11
    // give 11.
    while (size > smallest && !fits(fitted)) {
        size = std::max(smallest, size - 0.5);
        if (points)
            fitted.setPointSizeF(size);
        else
            fitted.setPixelSize(int(size));
    }
    return fitted;
}

void SignalFlowElement::makeInteractive()
{
    setAcceptHoverEvents(true);
    setFlag(QGraphicsItem::ItemIsSelectable, true);
}

void SignalFlowElement::setActive(bool active)
{
    const SignalFlow::ElementState newState = active ? SignalFlow::Active : SignalFlow::Idle;
    if (newState == mState)
        return;
    mState = newState;
    Q_EMIT internalStateChanged(newState);
    update();
}

void SignalFlowElement::setState(SignalFlow::ElementState state)
{
    mState = state;
    update();
}

void SignalFlowElement::setPicture(const QPicture &picture)
{
    mPicture = picture;
    update();
}

QPointF SignalFlowElement::leftAnchor() const
{
    // The boxes have no parent item, so pos() is already the scene position. The half pixel for
    // the outline counts too: a box at x 120 has this anchor at 69.5.
    return QPointF(pos().x() + boundingRect().left(), pos().y());
}

QPointF SignalFlowElement::rightAnchor() const
{
    return QPointF(pos().x() + boundingRect().right(), pos().y());
}

void SignalFlowElement::changeUnlessActive(SignalFlow::ElementState state)
{
    if (mState != SignalFlow::Active) {
        mState = state;
        Q_EMIT internalStateChanged(state);
    }
    update();
}

void SignalFlowElement::hoverEnterEvent(QGraphicsSceneHoverEvent *)
{
    changeUnlessActive(SignalFlow::Hovered);
}

void SignalFlowElement::hoverLeaveEvent(QGraphicsSceneHoverEvent *)
{
    changeUnlessActive(SignalFlow::Idle);
}

void SignalFlowElement::mouseReleaseEvent(QGraphicsSceneMouseEvent *)
{
    // The press is left to QGraphicsItem, which accepts a left press on a selectable item and so
    // lets the release arrive here.
    Q_EMIT clicked(mComponentId);
}
