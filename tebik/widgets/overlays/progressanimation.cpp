/*
 * Lays out a caption, a bar and a button in a panel that setRunning resets, shows and centres. The
 * button only emits cancelRequested: the panel stays until setRunning(false).
 */
#include "tebik/widgets/overlays/progressanimation.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace Tebik {

ProgressAnimation::ProgressAnimation(QWidget *parent)
    : CentredOverlay(parent)
    , mCaption(new QLabel(this))
    , mBar(new QProgressBar(this))
    , mCancel(new QPushButton(tr("Cancel"), this))
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(mCaption, 0, Qt::AlignHCenter);
    layout->addWidget(mBar, 0, Qt::AlignHCenter);
    layout->addWidget(mCancel);
    setAutoFillBackground(true);
    connect(mCancel, &QPushButton::clicked, this, &ProgressAnimation::cancelRequested);
    hide();
}

void ProgressAnimation::setRunning(bool running)
{
    if (!running) {
        hide();
        return;
    }
    // An earlier negative setProgress may have left the maximum at 0.
    mBar->setMaximum(100);
    mBar->setValue(0);
    raise();
    show();
    recentre();
}

void ProgressAnimation::setText(const QString &text)
{
    mCaption->setText(text);
    if (isVisible())
        recentre();
}

void ProgressAnimation::setProgress(double fraction)
{
    if (fraction < 0) {
        // A bar without maximum is Qt's busy indicator.
        mBar->setMaximum(0);
        return;
    }
    mBar->setMaximum(100);
    // Rounded, not cut: 0.29 * 100 falls just under 29 and would show as 28. A result over 100 is
    // out of range, and QProgressBar ignores it.
    mBar->setValue(int(std::lround(fraction * 100)));
}

} // namespace Tebik
