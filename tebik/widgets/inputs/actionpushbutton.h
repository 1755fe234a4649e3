#pragma once

#include <QAction>
#include <QPointer>
#include <QPushButton>

namespace Tebik {

//! A push button that mirrors a QAction's text, tips, enabled, checkable
//! and checked state and triggers it; the button keeps its own icon.
class ActionPushButton : public QPushButton
{
    Q_OBJECT

public:
    explicit ActionPushButton(const QIcon &icon, QWidget *parent = nullptr);
    ActionPushButton(QAction *action, const QIcon &icon, QWidget *parent = nullptr);

    void setAction(QAction *action);
    //! Null when none is bound or the bound one was destroyed.
    QAction *action() const { return mAction; }

private:
    void updateFromAction();

    QPointer<QAction> mAction;
};

} // namespace Tebik
