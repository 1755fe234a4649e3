/*
 * Swaps the label's pixmap between the icon's Normal and Active looks as the mouse enters and
 * leaves, and emits clicked when a mouse button goes down, not when it is released.
 */
#include "tebik/widgets/inputs/clickableicon.h"

namespace Tebik {

ClickableIcon::ClickableIcon(const QIcon &icon, const QSize &size, QWidget *parent)
    : QLabel(parent)
    , mIcon(icon)
    , mSize(size)
{
    setCursor(Qt::ArrowCursor);
    setPixmap(mIcon.pixmap(mSize, QIcon::Normal, QIcon::Off));
}

#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
void ClickableIcon::enterEvent(QEnterEvent *event)
#else
void ClickableIcon::enterEvent(QEvent *event)
#endif
{
    if (!mHovered) {
        mHovered = true;
        setPixmap(mIcon.pixmap(mSize, QIcon::Active, QIcon::Off));
    }
    QLabel::enterEvent(event);
}

void ClickableIcon::leaveEvent(QEvent *event)
{
    if (mHovered) {
        mHovered = false;
        setPixmap(mIcon.pixmap(mSize, QIcon::Normal, QIcon::Off));
    }
    QLabel::leaveEvent(event);
}

void ClickableIcon::mousePressEvent(QMouseEvent *)
{
    // The event stays accepted, so the press does not go on to the parent widget.
    Q_EMIT clicked();
}

} // namespace Tebik
