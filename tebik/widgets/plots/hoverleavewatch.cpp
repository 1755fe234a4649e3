/*
 * Filters the events of a plot, its canvas and the canvas's child widgets, and calls one callback
 * when the pointer leaves the canvas or enters a PlotControl over it, or when the plot is hidden.
 * Child widgets are watched from construction or from their ChildAdded event on. The filter
 * consumes nothing and passes each event on.
 */
#include "tebik/widgets/plots/hoverleavewatch.h"

#include "tebik/widgets/plots/plotcontrol.h"

#include <QChildEvent>
#include <QEvent>
#include <QWidget>

#include <qwt_plot.h>

#include <utility>

namespace Tebik {

HoverLeaveWatch::HoverLeaveWatch(QwtPlot *plot, std::function<void()> ended, QObject *parent)
    : QObject(parent)
    , mPlot(plot)
    , mCanvas(plot->canvas())
    , mEnded(std::move(ended))
{
    plot->installEventFilter(this);
    mCanvas->installEventFilter(this);
    for (QObject *child : mCanvas->children())
        watch(child);
}

HoverLeaveWatch::HoverLeaveWatch(QwtPlot *plot, std::function<bool()> isHovering, std::function<void()> unhover,
                                 QObject *parent)
    : HoverLeaveWatch(
          plot,
          [plot, isHovering = std::move(isHovering), unhover = std::move(unhover)] {
              // The callback also comes when nothing is hovered; this test spares the plot a
              // replot then.
              if (!isHovering())
                  return;
              unhover();
              plot->replot();
          },
          parent)
{
}

void HoverLeaveWatch::watch(QObject *child)
{
    // Controls are made before they are laid over the canvas, or after the watch.
    if (child->isWidgetType())
        child->installEventFilter(this);
}

bool HoverLeaveWatch::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Leave:
        if (watched == mCanvas)
            mEnded();
        break;
    case QEvent::Hide:
        if (watched == mPlot)
            mEnded();
        break;
    case QEvent::Enter:
        // Into a control over the canvas: the canvas itself is not left, nor moved over.
        if (watched != mCanvas && watched->parent() == mCanvas && qobject_cast<PlotControl *>(watched))
            mEnded();
        break;
    case QEvent::ChildAdded:
        // The child may still be under construction here, so whether it is a PlotControl is asked
        // only at Enter.
        if (watched == mCanvas)
            watch(static_cast<QChildEvent *>(event)->child());
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace Tebik
