/*
 * Plays a GIF in a label that an event filter on the parent keeps centred. The movie's running
 * state doubles as the busy state, so setBusy() switches movie and visibility together.
 */
#include "tebik/widgets/overlays/busyanimation.h"

#include "tebik/widgets/style/widgetresources.h"

#include <QEvent>
#include <QMovie>

namespace Tebik {

BusyAnimation::BusyAnimation(const QString &animationFile, QWidget *parent)
    : QLabel(parent)
{
    // Comes before the movie opens its file, which may be a resource path.
    initWidgetResources();
    mMovie = new QMovie(animationFile, "gif", this);
    // The label takes the size of the first frame.
    mMovie->start();
    setFixedSize(mMovie->currentPixmap().size());
    // Stopped again so that isBusy() is false until setBusy(true).
    mMovie->stop();
    setMovie(mMovie);
    if (parent)
        parent->installEventFilter(this);
    hide();
}

void BusyAnimation::setBusy(bool busy)
{
    if (busy) {
        raise();
        show();
        mMovie->start();
        centreInParent(this);
    } else {
        mMovie->stop();
        hide();
    }
}

bool BusyAnimation::isBusy() const
{
    return mMovie->state() == QMovie::Running;
}

void BusyAnimation::centreInParent(QWidget *widget)
{
    const QWidget *parent = widget->parentWidget();
    if (!parent)
        return;
    // A widget larger than its parent overhangs evenly: 200 wide in 100 goes to x = -50.
    widget->move((parent->width() - widget->width()) / 2, (parent->height() - widget->height()) / 2);
}

bool BusyAnimation::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        centreInParent(this);
    return QLabel::eventFilter(watched, event);
}

} // namespace Tebik
