/*
 * Binds the button to one QAction at a time: a click triggers the action, and each change the
 * action signals copies its state back onto the button.
 */
#include "tebik/widgets/inputs/actionpushbutton.h"

#include <QAction>

namespace Tebik {

ActionPushButton::ActionPushButton(const QIcon &icon, QWidget *parent)
    : QPushButton(icon, QString(), parent)
{
}

ActionPushButton::ActionPushButton(QAction *action, const QIcon &icon, QWidget *parent)
    : ActionPushButton(icon, parent)
{
    setAction(action);
}

void ActionPushButton::setAction(QAction *action)
{
    // Both directions are cut before rebinding, or a click would still trigger the former action
    // too.
    if (mAction) {
        disconnect(mAction, nullptr, this, nullptr);
        disconnect(this, nullptr, mAction, nullptr);
    }
    mAction = action;
    if (!action)
        return;
    updateFromAction();
    connect(this, &QPushButton::clicked, action, &QAction::trigger);
    connect(action, &QAction::changed, this, &ActionPushButton::updateFromAction);
}

void ActionPushButton::updateFromAction()
{
    if (!mAction)
        return;
    setText(mAction->text());
    setStatusTip(mAction->statusTip());
    setToolTip(mAction->toolTip());
    setEnabled(mAction->isEnabled());
    // Checkable goes before checked, because Qt ignores setChecked on a button that is not
    // checkable.
    setCheckable(mAction->isCheckable());
    setChecked(mAction->isChecked());
}

} // namespace Tebik
