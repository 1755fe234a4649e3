#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QAction;
class QWidget;
class QWindow;

namespace Tebik {

/*!
 * Lends a window's actions to the windows opened from it that are not
 * modal, its tool windows, so that their shortcuts work while one of those
 * is active as they do in the window itself. A window shortcut fires only
 * in the active window and each action is one shortcut, so none fires
 * twice. A modal dialog gets none: what it is in the middle of comes first.
 * They are lent as a tool window becomes active, which is when its keys
 * start to arrive, and looked at again each time a window met so shows.
 *
 * Lives as long as the window, its parent.
 */
class ToolWindowShortcuts : public QObject
{
    Q_OBJECT

public:
    ToolWindowShortcuts(QWidget *window, const QList<QAction *> &actions);
    ~ToolWindowShortcuts() override;

    //! Whether \a widget is a tool window of the window: a window of its own, opened from it, not modal.
    bool isToolWindow(const QWidget *widget) const;
    //! Whether \a widget is a window (a window, a dialog or a tool window) opened from the window, modal or not.
    bool isOpenedFrom(const QWidget *widget) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void lendTo(QWindow *focusWindow);
    void lendOrTakeBack(QWidget *widget);

    QPointer<QWidget> mWindow;
    QList<QPointer<QAction>> mActions;
};

} // namespace Tebik
