#pragma once

#include <QRect>
#include <QRectF>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace Zuv {
namespace Dad {

/*!
 * The part of a plot's canvas that the control strip laid along its top
 * leaves free below it, in the canvas's pixels. What a view fits it fits
 * there: the strip hides what the canvas draws under it, and it wraps to
 * more rows on a narrow canvas.
 */
inline QRect roomBelowStrip(const QWidget *strip)
{
    QRect room = strip->parentWidget()->rect();
    room.setTop(std::max(room.top(), strip->geometry().bottom() + 1));
    return room;
}

//! Where a drawing of the bounds lies in pixels, at the largest scale that fits the room, centred in it.
inline QRectF fittedIn(const QRectF &bounds, const QRectF &room)
{
    const double scaleX = bounds.width() > 0.0 ? room.width() / bounds.width() : HUGE_VAL;
    const double scaleY = bounds.height() > 0.0 ? room.height() / bounds.height() : HUGE_VAL;
    const double scale = std::max(0.0, std::min(scaleX, scaleY));
    QRectF drawn(0.0, 0.0, bounds.width() * scale, bounds.height() * scale);
    drawn.moveCenter(room.center());
    return drawn;
}

} // namespace Dad
} // namespace Zuv
