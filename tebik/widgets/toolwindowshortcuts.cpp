#include "tebik/widgets/toolwindowshortcuts.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace Tebik {

ToolWindowShortcuts::ToolWindowShortcuts(QWidget *window, const QList<QAction *> &actions)
    : QObject(window)
    , mWindow(window)
    , mActions(actions)
{
    // Tool windows are made deep inside the window's editors, often only when first needed: they are met
    // when they are shown.
    qApp->installEventFilter(this);
}

ToolWindowShortcuts::~ToolWindowShortcuts() = default;

bool ToolWindowShortcuts::isOpenedFrom(const QWidget *widget) const
{
    if (!widget || widget == mWindow || !widget->isWindow())
        return false;
    const Qt::WindowType type = widget->windowType();
    if (type != Qt::Window && type != Qt::Dialog && type != Qt::Tool)
        return false;
    for (const QWidget *parent = widget->parentWidget(); parent; parent = parent->parentWidget()) {
        if (parent == mWindow)
            return true;
    }
    return false;
}

bool ToolWindowShortcuts::isToolWindow(const QWidget *widget) const
{
    return isOpenedFrom(widget) && widget->windowModality() == Qt::NonModal;
}

bool ToolWindowShortcuts::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Show || !watched->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    // Only windows opened from the window: its own menus are windows too (popups) and hold these actions.
    if (!widget->isWindow() || widget == mWindow || !isOpenedFrom(widget))
        return false;
    // A dialog shown modal once may be shown again as a tool window, and the other way round.
    const bool lend = isToolWindow(widget);
    for (QAction *action : qAsConst(mActions)) {
        const bool lent = widget->actions().contains(action);
        if (lend && !lent)
            widget->addAction(action);
        else if (!lend && lent)
            widget->removeAction(action);
    }
    return false;
}

} // namespace Tebik
