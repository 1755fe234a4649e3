#pragma once

// What the window manager lets the user do with a window, as it tells the
// window system: a manager that finds a window's least and largest size
// equal offers it no resizing, and so no maximising.
#include <QStringList>

class QWidget;

namespace ScreenTest {

/*!
 * The names of the actions the window manager allows on the top-level
 * \a window (_NET_WM_ALLOWED_ACTIONS: "_NET_WM_ACTION_MAXIMIZE_HORZ" and so
 * on); empty without a manager, before it has framed the window, and off
 * the X11 platform.
 */
QStringList allowedWindowActions(const QWidget *window);

/*!
 * Asks the window manager to maximise the top-level \a window, or to bring it
 * back from maximised, as the user does with the title bar's button (a
 * _NET_WM_STATE request, as a pager sends it): the program learns of it only
 * from what the window system reports. False off the X11 platform.
 */
bool askWindowManagerToMaximise(const QWidget *window, bool maximise);

} // namespace ScreenTest
