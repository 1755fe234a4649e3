#include "tebik/widgets/overlays/centredoverlay.h"

#include "tebik/widgets/overlays/busyanimation.h"

#include <QEvent>
#include <QLayout>
#include <QPainter>
#include <QStyleOption>

namespace Tebik {

CentredOverlay::CentredOverlay(QWidget *parent)
    : QWidget(parent)
{
    if (parent)
        parent->installEventFilter(this);
}

void CentredOverlay::recentre()
{
    // A fixed-size layout resizes the panel only when it is activated.
    if (layout())
        layout()->activate();
    adjustSize();
    BusyAnimation::centreInParent(this);
}

bool CentredOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        BusyAnimation::centreInParent(this);
    return QWidget::eventFilter(watched, event);
}

void CentredOverlay::paintEvent(QPaintEvent *)
{
    // A plain QWidget subclass draws no style-sheet background by itself.
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

} // namespace Tebik
