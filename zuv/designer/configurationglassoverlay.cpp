/*
 * Builds a cover widget with a message and a button, hidden until showReason() fills in the text
 * and brings it up. A click on the button is passed on as unblockedByUser(); the overlay neither
 * recomputes nor hides itself.
 */
#include "zuv/designer/configurationglassoverlay.h"

#include "tebil/designer/firstate.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

ConfigurationGlassOverlay::ConfigurationGlassOverlay(QWidget *parent)
    : QWidget(parent)
    , mLabel(new QLabel(this))
    , mButton(new QPushButton(tr("Recompute FIR"), this))
{
    // A plain child widget paints no background of its own; without this the opacity effect would
    // have just the label and button to blend.
    setAutoFillBackground(true);
    auto *effect = new QGraphicsOpacityEffect(this);
    effect->setOpacity(0.9);
    setGraphicsEffect(effect);
    hide();

    mLabel->setStyleSheet(QStringLiteral("QLabel { font-size: 19px; }"));
    mLabel->setWordWrap(true);
    mLabel->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);

    auto *layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addWidget(mLabel);
    layout->addSpacing(10);
    layout->addWidget(mButton);
    layout->addStretch();

    connect(mButton, &QPushButton::clicked, this, &ConfigurationGlassOverlay::unblockedByUser);
}

void ConfigurationGlassOverlay::showReason(int reason)
{
    mLabel->setText(tr("The FIR filters for this Preset were computed with %1 and may change if recomputed.")
                        .arg(firBlockReasonText(reason)));
    // Siblings created after the overlay would otherwise lie above it.
    raise();
    show();
}

QString ConfigurationGlassOverlay::message() const
{
    return mLabel->text();
}
