#include "stylableplotpicker.h"

#include "tebik/widgets/plots/hoverleavewatch.h"
#include "tebik/widgets/plots/plotaccessories.h"
#include "tebik/widgets/plots/plotcontrol.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

#include <qwt_plot.h>
#include <qwt_plot_legenditem.h>
#include <qwt_scale_widget.h>
#include <qwt_text.h>
#include <qwt_widget_overlay.h>

namespace Tebik {

namespace {

//! Between the pointer and the readout, and between the readout and the canvas's edge.
constexpr int readoutMargin = 5;

} // namespace

StylablePlotPicker::StylablePlotPicker(QWidget *canvas)
    : QwtPlotPicker(canvas)
{
    setTrackerMode(QwtPicker::AlwaysOn);
    watchAncestors();
    auto *plot = qobject_cast<QwtPlot *>(canvas->parentWidget());
    if (!plot)
        return;
    new HoverLeaveWatch(plot, [this] { endTracking(); }, this);
    for (const int axis : {QwtPlot::yLeft, QwtPlot::yRight, QwtPlot::xBottom, QwtPlot::xTop})
        connect(plot->axisWidget(axis), &QwtScaleWidget::scaleDivChanged, this, &StylablePlotPicker::followScales);
}

void StylablePlotPicker::followScales()
{
    // Under a still pointer the text changes with the scales (a zoom, a range the plot follows): the
    // readout's overlay, cut to the size of the text it had, takes the new one.
    if (trackerPosition().x() >= 0 && trackerPosition().y() >= 0)
        updateDisplay();
}

void StylablePlotPicker::watchAncestors()
{
    // The canvas is watched as the picker's own widget. Installing again moves a filter, never doubles it.
    for (QWidget *widget = parentWidget() ? parentWidget()->parentWidget() : nullptr; widget;
         widget = widget->parentWidget())
        widget->installEventFilter(this);
}

bool StylablePlotPicker::eventFilter(QObject *watched, QEvent *event)
{
    const QWidget *canvas = parentWidget();
    if (watched == mNextMoveWindow) {
        // The window system's move tells where the pointer went: the canvas hears of it only if it is there.
        if (event->type() == QEvent::MouseMove || event->type() == QEvent::Leave || event->type() == QEvent::Enter) {
            watched->removeEventFilter(this);
            mNextMoveWindow.clear();
            if (event->type() == QEvent::Enter) {
                // A window manager that held the pointer (a drag of the window's frame) lets it go anywhere over
                // the window, which is only entered: no move tells where the pointer went while it was held.
                followEnteredPointerLater();
            } else if (event->type() == QEvent::Leave
                       || !pointerOnCanvas(static_cast<QMouseEvent *>(event)->globalPos())) {
                endTracking();
            }
        }
        return QwtPlotPicker::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::Enter:
        // Entered where no move follows (the pointer let go over the canvas by a window manager that held it
        // past the window's least size), the canvas shows the readout for where the pointer rests.
        if (watched == canvas)
            followEnteredPointerLater();
        break;
    case QEvent::MouseMove:
        if (watched == canvas)
            mEnteredStill = false;
        break;
    case QEvent::Resize:
    case QEvent::Show:
        // A new size changes the canvas's maps under the pointer; one shown again lies under a pointer
        // that may have stayed, or have left it long ago.
        if (watched == canvas)
            followPointerLater();
        break;
    case QEvent::Move:
    case QEvent::ParentChange:
        // Moves (a splitter, a tab switch that shows a neighbour, a scroll area) reach the canvas through
        // the widgets it lies in; no move of the pointer over the canvas tells of them.
        if (watched != canvas && !static_cast<QWidget *>(watched)->isAncestorOf(canvas)) {
            // A widget the plot has since left.
            watched->removeEventFilter(this);
            break;
        }
        if (event->type() == QEvent::ParentChange)
            watchAncestors();
        followPointerLater();
        break;
    default:
        break;
    }
    return QwtPlotPicker::eventFilter(watched, event);
}

void StylablePlotPicker::followPointerLater()
{
    // Mid-way through a layout the widget under the pointer may be one still to be moved.
    if (mFollowPending)
        return;
    mFollowPending = true;
    QMetaObject::invokeMethod(this, &StylablePlotPicker::followPointer, Qt::QueuedConnection);
}

void StylablePlotPicker::followEnteredPointerLater()
{
    // A move after the enter tells where the pointer is, as every move does.
    mEnteredStill = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!mEnteredStill)
                return;
            mEnteredStill = false;
            followPointer();
        },
        Qt::QueuedConnection);
}

void StylablePlotPicker::followPointer()
{
    mFollowPending = false;
    const QWidget *canvas = parentWidget();
    if (!canvas || !canvas->isVisible() || !isEnabled())
        return;
    const QPoint global = QCursor::pos();
    const std::optional<QPoint> at = pointerOnCanvas(global);
    if (!at) {
        endTracking();
        return;
    }
    if (*at != trackerPosition()) {
        // As a move of the pointer to where it now is on the canvas: the readout is told and laid out anew.
        QMouseEvent move(QEvent::MouseMove, *at, global, Qt::NoButton, QGuiApplication::mouseButtons(),
                         QGuiApplication::keyboardModifiers());
        widgetMouseMoveEvent(&move);
    }
    // Come under a still pointer, the canvas was not entered: no leave will tell when the pointer goes.
    QWindow *window = canvas->window()->windowHandle();
    if (!canvas->underMouse() && window && !mNextMoveWindow) {
        mNextMoveWindow = window;
        window->installEventFilter(this);
    }
}

std::optional<QPoint> StylablePlotPicker::pointerOnCanvas(const QPoint &global) const
{
    const QWidget *canvas = parentWidget();
    // The pickers' overlays let the pointer through; a control laid over the canvas, another widget or
    // window in front of it, takes it.
    for (const QWidget *widget = QApplication::widgetAt(global); widget; widget = widget->parentWidget()) {
        if (widget == canvas) {
            const QPoint at = canvas->mapFromGlobal(global);
            if (pickArea().contains(at))
                return at;
            return std::nullopt;
        }
        if (qobject_cast<const PlotControl *>(widget) || widget->isWindow())
            return std::nullopt;
    }
    return std::nullopt;
}

void StylablePlotPicker::endTracking()
{
    if (trackerPosition().x() < 0 || trackerPosition().y() < 0)
        return;
    QEvent leave(QEvent::Leave);
    widgetLeaveEvent(&leave);
}

void StylablePlotPicker::updateDisplay()
{
    QwtPlotPicker::updateDisplay();
    // An overlay shown for the first time takes the style sheet's font as it shows, after its mask was cut
    // to the text in the font it had before: it is cut again to the text in the font it draws with.
    const QWidget *canvas = parentWidget();
    if (!canvas)
        return;
    for (QObject *child : canvas->children()) {
        auto *overlay = dynamic_cast<QwtWidgetOverlay *>(child);
        if (!overlay || !overlay->isVisible())
            continue;
        const QRect drawn = trackerRect(overlay->font());
        if (!drawn.isEmpty() && overlay->mask().boundingRect() != drawn)
            overlay->updateOverlay();
    }
}

QString StylablePlotPicker::fittedToCanvas(const QString &line) const
{
    static const QString separator = QStringLiteral(" | ");
    const QWidget *canvas = parentWidget();
    if (!canvas || !line.contains(separator))
        return line;
    // The overlay draws in the font its style gave it, which can differ from the picker's own.
    const auto *overlay = canvas->findChild<QWidget *>(QStringLiteral("PickerTracker"), Qt::FindDirectChildrenOnly);
    const QFont font = overlay ? overlay->font() : trackerFont();
    // As trackerRect() lays it out: within the canvas, a margin from its edges.
    const int room = canvas->contentsRect().width() - 2 * readoutMargin;
    if (QwtText(line).textSize(font).width() <= room)
        return line;
    // On a canvas narrower than the line, each value on a line of its own still reads.
    QString lines = line;
    return lines.replace(separator, QStringLiteral("\n"));
}

QwtText StylablePlotPicker::trackerTextF(const QPointF &pos) const
{
    QwtText text(fittedToCanvas(trackerString(pos)));
    setCanvasTextColours(text, parentWidget(), mTextColor, mBackgroundBrush);
    return text;
}

QRect StylablePlotPicker::trackerRect(const QFont &font) const
{
    const QRect natural = QwtPlotPicker::trackerRect(font);
    const QWidget *canvas = parentWidget();
    if (natural.isEmpty() || !canvas)
        return natural;
    QList<QRect> taken = keptClear();
    for (const PlotControl *control : canvas->findChildren<PlotControl *>(QString(), Qt::FindDirectChildrenOnly))
        if (control->isVisibleTo(canvas))
            taken << control->geometry();
    if (const QwtPlot *owner = plot()) {
        for (const QwtPlotItem *item : owner->itemList(QwtPlotItem::Rtti_PlotLegend))
            if (item->isVisible())
                taken << static_cast<const QwtPlotLegendItem *>(item)->geometry(canvas->contentsRect());
    }
    const auto firstTaken = [&taken](const QRect &rect) -> const QRect * {
        for (const QRect &other : qAsConst(taken))
            if (rect.intersects(other))
                return &other;
        return nullptr;
    };
    // A readout wider than the canvas would be cut at its edge: none is shown rather than part of one.
    if (!firstTaken(natural) && canvas->contentsRect().contains(natural))
        return natural;
    // The other sides of the pointer; then each moved just past what it covers (below a strip along
    // the top, above a bar along the bottom). Within the canvas.
    const QRect area = canvas->contentsRect().adjusted(readoutMargin, readoutMargin, -readoutMargin, -readoutMargin);
    const QPoint at = trackerPosition();
    const int left = at.x() - readoutMargin - natural.width();
    const int right = at.x() + readoutMargin;
    const int above = at.y() - readoutMargin - natural.height();
    const int below = at.y() + readoutMargin;
    QList<QRect> sides;
    for (const QPoint corner : {QPoint(right, above), QPoint(right, below), QPoint(left, above), QPoint(left, below)})
        sides << QRect(corner, natural.size());
    QList<QRect> candidates = sides;
    for (const QRect &side : qAsConst(sides)) {
        if (const QRect *covered = firstTaken(side)) {
            candidates << side.translated(0, covered->bottom() + 1 + readoutMargin - side.top());
            candidates << side.translated(0, covered->top() - 1 - readoutMargin - side.bottom());
        }
    }
    for (const QRect &rect : qAsConst(candidates))
        if (area.contains(rect) && !firstTaken(rect))
            return rect;
    return QRect();
}

} // namespace Tebik
