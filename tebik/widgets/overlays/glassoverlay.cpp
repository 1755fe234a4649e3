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
    // A parent dragged shorter than the strip and the panel together loses part of the strip rather than the
    // panel: a message or button cut to nothing leaves the user stuck under the glass.
    const int top = qBound(0, parent->height() - minimumSizeHint().height(), mTopOffset);
    move(0, top);
    setFixedSize(parent->width(), parent->height() - top);
}

} // namespace Tebik
