/*
 * Filters the events of a plot, its canvas and the widgets directly on the canvas, and calls the
 * callback once the pointer can no longer be over a hovered item. Controls added to the canvas
 * later are picked up through its ChildAdded event. Events are only observed and go on to their
 * receivers.
 */
#include "zuv/dadui/hoverleavewatch.h"

#include <QChildEvent>
#include <QEvent>
#include <QWidget>

#include <qwt_plot.h>

#include <utility>

namespace Zuv {
namespace Dad {

HoverLeaveWatch::HoverLeaveWatch(QwtPlot *plot, std::function<void()> endHover)
    : mPlot(plot)
    , mEndHover(std::move(endHover))
{
    plot->installEventFilter(this);
    QWidget *canvas = plot->canvas();
    canvas->installEventFilter(this);
    for (QWidget *control : canvas->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        control->installEventFilter(this);
}

bool HoverLeaveWatch::eventFilter(QObject *watched, QEvent *event)
{
    QWidget *canvas = mPlot->canvas();
    switch (event->type()) {
    case QEvent::Leave:
        if (watched == canvas)
            mEndHover();
        break;
    case QEvent::Hide:
        if (watched == mPlot)
            mEndHover();
        break;
    case QEvent::Enter:
        // Into a control over the canvas: the canvas itself is not left, nor moved over.
        if (watched != canvas && watched->parent() == canvas)
            mEndHover();
        break;
    case QEvent::ChildAdded:
        if (watched == canvas) {
            QObject *child = static_cast<QChildEvent *>(event)->child();
            // The child may still be under construction here, so nothing but its being a widget is
            // asked before the filter is installed.
            if (child->isWidgetType())
                child->installEventFilter(this);
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace Dad
} // namespace Zuv
