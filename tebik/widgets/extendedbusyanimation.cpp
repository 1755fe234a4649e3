/*
 * Shows a captioned movie over a parent widget while work runs. setBusy() starts and shows it, or
 * stops and hides it, and the movie's running state is the only record of being busy. The widget
 * takes the size its layout asks for, so it is centred again when it is shown, when its text
 * changes while visible, and when the parent resizes.
 */
#include "tebik/widgets/extendedbusyanimation.h"

#include "tebik/widgets/busyanimation.h"
#include "tebik/widgets/widgetresources.h"

#include <QEvent>
#include <QLabel>
#include <QMovie>
#include <QPainter>
#include <QStyleOption>
#include <QVBoxLayout>

namespace Tebik {

ExtendedBusyAnimation::ExtendedBusyAnimation(const QString &animationFile, QWidget *parent)
    : QWidget(parent)
{
    initWidgetResources();
    mMovie = new QMovie(animationFile, "gif", this);
    mCaption = new QLabel(this);
    mMovieLabel = new QLabel(this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(mCaption, 0, Qt::AlignHCenter);
    layout->addWidget(mMovieLabel, 0, Qt::AlignHCenter);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Starting loads the first frame and stopping leaves it current, so the label has a size to
    // lay out before the animation first runs.
    mMovie->start();
    mMovie->stop();
    mMovieLabel->setMovie(mMovie);
    if (parent)
        parent->installEventFilter(this);
    hide();
}

void ExtendedBusyAnimation::setBusy(bool busy)
{
    if (busy) {
        raise();
        show();
        mMovie->start();
        // Centred after show(), which activates the layout and so settles the size that the
        // centring depends on.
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
    if (isVisible()) {
        // The fixed-size layout resizes the widget only when it is activated.
        layout()->activate();
        BusyAnimation::centreInParent(this);
    }
}

QString ExtendedBusyAnimation::text() const
{
    return mCaption->text();
}

bool ExtendedBusyAnimation::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        BusyAnimation::centreInParent(this);
    return QWidget::eventFilter(watched, event);
}

void ExtendedBusyAnimation::paintEvent(QPaintEvent *)
{
    // A plain QWidget subclass draws no style-sheet background by itself.
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

} // namespace Tebik
