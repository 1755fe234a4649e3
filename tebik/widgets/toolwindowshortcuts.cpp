#include "tebik/widgets/toolwindowshortcuts.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace Tebik {

ToolWindowShortcuts::ToolWindowShortcuts(QWidget *window, const QList<QAction *> &actions)
    : QObject(window)
    , mWindow(window)
{
    for (QAction *action : actions)
        mActions.append(action);
    // A window shortcut is matched only in the active window: the actions are lent to a tool window as it
    // becomes active, which is before any key reaches it. Tool windows are made deep inside the window's
    // editors, often only when first needed, so they are met then rather than when they are made.
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &ToolWindowShortcuts::lendTo);
}

ToolWindowShortcuts::~ToolWindowShortcuts() = default;

bool ToolWindowShortcuts::isOpenedFrom(const QWidget *widget) const
{
    if (!widget || !mWindow || widget == mWindow || !widget->isWindow())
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

void ToolWindowShortcuts::lendTo(QWindow *focusWindow)
{
    if (!focusWindow || !mWindow)
        return;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *candidate : windows) {
        // Only windows opened from the window: its own menus are windows too (popups) and hold these actions.
        if (candidate->windowHandle() == focusWindow && isOpenedFrom(candidate)) {
            // A window once met is watched alone: shown again it may have changed between modal and not while
            // it kept the focus.
            candidate->installEventFilter(this);
            lendOrTakeBack(candidate);
            return;
        }
    }
}

bool ToolWindowShortcuts::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show && watched->isWidgetType())
        lendOrTakeBack(static_cast<QWidget *>(watched));
    return false;
}

void ToolWindowShortcuts::lendOrTakeBack(QWidget *widget)
{
    // A dialog shown modal once may be shown again as a tool window, and the other way round.
    const bool lend = isToolWindow(widget);
    const QList<QAction *> held = widget->actions();
    for (const QPointer<QAction> &action : qAsConst(mActions)) {
        // The window's menus, which own the actions, may be gone while the window closes.
        if (!action)
            continue;
        const bool lent = held.contains(action.data());
        if (lend && !lent)
            widget->addAction(action);
        else if (!lend && lent)
            widget->removeAction(action);
    }
}

} // namespace Tebik
