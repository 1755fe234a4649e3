#include "tebik/widgets/overlays/glassoverlay.h"

#include <QEvent>

namespace Tebik {

GlassOverlay::GlassOverlay(QWidget *parent)
    : QFrame(parent)
{
    hide();
}

void GlassOverlay::setActive(bool active)
{
    if (active == mActive)
        return;
    mActive = active;
    QWidget *parent = parentWidget();
    if (active) {
        layoutOverParent();
        setFocus(Qt::OtherFocusReason);
        if (parent)
            parent->installEventFilter(this);
        show();
    } else {
        if (parent)
            parent->removeEventFilter(this);
        hide();
    }
}

void GlassOverlay::setTopOffset(int offset)
{
    mTopOffset = offset;
    if (mActive)
        layoutOverParent();
}

bool GlassOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget()) {
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept();
            return true;
        }
        if (event->type() == QEvent::Resize)
            layoutOverParent();
    }
    return QFrame::eventFilter(watched, event);
}

void GlassOverlay::showEvent(QShowEvent *event)
{
    raise();
    QFrame::showEvent(event);
}

void GlassOverlay::layoutOverParent()
{
    const QWidget *parent = parentWidget();
    if (!parent)
        return;
    move(0, mTopOffset);
    setFixedSize(parent->width(), parent->height() - mTopOffset);
}

} // namespace Tebik
