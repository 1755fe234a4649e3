#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QwtPlot;
class QWidget;

namespace Tebik {

/*!
 * Ends what the pointer shows on a plot's canvas (a hovered item and its
 * label, the picker's readout) where no move over the canvas tells that the
 * pointer has left: moves reach the plot only over the bare canvas, so the
 * one onto an axis, a widget beside the plot, another window or a control
 * laid over the canvas (a PlotControl) is never seen, and a plot hidden
 * (another tab, the window closed or minimised) would show, when it comes
 * back, what the pointer has long left. Widgets of the plot's own over the
 * canvas (the handles of an EQ) are part of what it shows and end nothing.
 *
 * The watch touches the plot only through its callbacks, so that its
 * children may still send events while the plot is destroyed; a view whose
 * callbacks reach into it holds the watch as its last member.
 */
class HoverLeaveWatch : public QObject
{
    Q_OBJECT

public:
    //! \a ended is called in each of those ways, also when nothing is shown.
    HoverLeaveWatch(QwtPlot *plot, std::function<void()> ended, QObject *parent = nullptr);
    /*!
     * For a plot that draws its hovered item on the canvas: where \a isHovering
     * holds, \a unhover ends the hover and the plot is drawn again without it.
     */
    HoverLeaveWatch(QwtPlot *plot, std::function<bool()> isHovering, std::function<void()> unhover,
                    QObject *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watch(QObject *child);

    //! Compared with, never called: it may be half destroyed.
    QObject *const mPlot;
    QPointer<QWidget> mCanvas;
    const std::function<void()> mEnded;
};

} // namespace Tebik
