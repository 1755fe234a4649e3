#pragma once

#include <QObject>

#include <functional>

class QwtPlot;

namespace Zuv {
namespace Dad {

/*!
 * Ends the hover of a plot's items where no move over its canvas tells that
 * the pointer has left the hovered item: moves reach the plot only over the
 * bare canvas, so the one onto an axis, a widget beside the plot, another
 * window or a control laid over the canvas is never seen, and a plot hidden
 * (another tab, the window closed or minimised) would show the label of an
 * item the pointer has long left when it comes back.
 *
 * The plot's endHover unhovers its item and draws the plot without the
 * label; it is called also when nothing is hovered. A view holds the watch as
 * its last member, so that nothing reaches the view while it is destroyed.
 */
class HoverLeaveWatch : public QObject
{
    Q_OBJECT

public:
    HoverLeaveWatch(QwtPlot *plot, std::function<void()> endHover);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QwtPlot *const mPlot;
    const std::function<void()> mEndHover;
};

} // namespace Dad
} // namespace Zuv
