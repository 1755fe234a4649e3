/*
 * Places two flat icon buttons side by side and passes their clicks on as signals with the
 * keyboard modifiers; what is added or removed is up to the receiver, and the owner enables each
 * button separately.
 */
#include "zuv/designer/plusminuswidget.h"

#include "zuv/designer/designerresources.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QPushButton>

PlusMinusWidget::PlusMinusWidget(QWidget *parent)
    : QWidget(parent)
{
    Zuv::Designer::initDesignerResources();
    // A queued connection has to copy the signal's argument and finds its type by the registered
    // name.
    qRegisterMetaType<Qt::KeyboardModifiers>("Qt::KeyboardModifiers");

    setObjectName(QStringLiteral("PlusMinusWidget"));
    resize(58, 24);
    auto *layout = new QHBoxLayout(this);
    layout->setObjectName(QStringLiteral("horizontalLayout"));
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);

    // The minus button is added to the layout first and so stands before the plus button.
    mMinusButton = new QPushButton(this);
    mMinusButton->setObjectName(QStringLiteral("minusButton"));
    mMinusButton->setFlat(true);
    mMinusButton->setIcon(QIcon(QStringLiteral(":/icons-mono/minus32.png")));
    mMinusButton->setToolTip(tr("Remove channel (Ctrl+Click to remove current)"));
    layout->addWidget(mMinusButton);

    mPlusButton = new QPushButton(this);
    mPlusButton->setObjectName(QStringLiteral("plusButton"));
    mPlusButton->setFlat(true);
    mPlusButton->setIcon(QIcon(QStringLiteral(":/icons-mono/plus32.png")));
    mPlusButton->setToolTip(tr("Add channel (Ctrl+Click to insert after current)"));
    layout->addWidget(mPlusButton);

    // QPushButton::clicked carries no modifiers, so they are read from the application while the
    // click is being handled.
    connect(mPlusButton, &QPushButton::clicked, this,
            [this] { Q_EMIT plusClicked(QGuiApplication::keyboardModifiers()); });
    connect(mMinusButton, &QPushButton::clicked, this,
            [this] { Q_EMIT minusClicked(QGuiApplication::keyboardModifiers()); });
}

void PlusMinusWidget::setPlusEnabled(bool enabled)
{
    mPlusButton->setEnabled(enabled);
}

void PlusMinusWidget::setMinusEnabled(bool enabled)
{
    mMinusButton->setEnabled(enabled);
}
