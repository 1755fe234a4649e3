/*
 * Stacks a caption over a GIF in a panel that stays hidden until setBusy(true) raises it, starts
 * the movie and centres it; setBusy(false) stops and hides it. isBusy asks the movie, not the
 * panel's visibility.
 */
#include "tebik/widgets/overlays/extendedbusyanimation.h"

#include "tebik/widgets/overlays/busyanimation.h"
#include "tebik/widgets/style/widgetresources.h"

#include <QLabel>
#include <QMovie>
#include <QVBoxLayout>

namespace Tebik {

ExtendedBusyAnimation::ExtendedBusyAnimation(const QString &animationFile, QWidget *parent)
    : CentredOverlay(parent)
{
    initWidgetResources();
    mMovie = new QMovie(animationFile, "gif", this);
    mCaption = new QLabel(this);
    mMovieLabel = new QLabel(this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(mCaption, 0, Qt::AlignHCenter);
    layout->addWidget(mMovieLabel, 0, Qt::AlignHCenter);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Starting loads the first frame and stopping keeps it, so the label has a picture to size the
    // layout by before the first run.
    mMovie->start();
    mMovie->stop();
    mMovieLabel->setMovie(mMovie);
    hide();
}

void ExtendedBusyAnimation::setBusy(bool busy)
{
    if (busy) {
        raise();
        show();
        mMovie->start();
        BusyAnimation::centreInParent(this);
    } else {
        mMovie->stop();
        hide();
    }
}

bool ExtendedBusyAnimation::isBusy() const
{
    return mMovie->state() == QMovie::Running;
}

void ExtendedBusyAnimation::setText(const QString &text)
{
    mCaption->setText(text);
    if (isVisible())
        recentre();
}

QString ExtendedBusyAnimation::text() const
{
    return mCaption->text();
}

} // namespace Tebik
