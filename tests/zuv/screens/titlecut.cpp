/*
 * Checks the window that holds a widget and returns one entry if its frame is narrower than its
 * title needs, otherwise an empty list.
 */
#include "titlecut.h"

#include "tebik/widgets/windowgeometry.h"

#include <QWidget>

namespace ScreenTest {

// The widget must not be null; any child stands for its whole window.
QList<Clipped> cutTitles(QWidget *widget)
{
    const QWidget *window = widget->window();
    const Qt::WindowType type = window->windowType();
    if (!window->isVisible() || window->windowFlags().testFlag(Qt::FramelessWindowHint) || type == Qt::Popup
        || type == Qt::ToolTip || type == Qt::SplashScreen || type == Qt::Desktop)
        return {};
    // geometry() leaves out the frame, so side margins are added: 200 px with 4 px each side gives
    // 208.
    const int frame = window->geometry().marginsAdded(Tebik::frameMargins(window)).width();
    const int needed = Tebik::titleFrameWidth(window);
    if (frame >= needed)
        return {};
    return {Clipped(QStringLiteral("the title bar of ") + widgetName(window), Tebik::shownTitle(window), 0, 0,
                    QStringLiteral("title cut: needs a frame of %1 px, the frame is %2 px wide").arg(needed).arg(frame))};
}

} // namespace ScreenTest
