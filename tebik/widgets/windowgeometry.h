#pragma once

#include <QMargins>
#include <QRect>
#include <QString>

class QScreen;
class QWidget;

// First sizes and places of top-level windows that fit the screen they open
// on, and the last size and place of a window brought back on its next show;
// widths that let the window manager show a window's whole title.

namespace Tebik {

//! \a frame shrunk to \a available where it is larger (never below
//! \a minimum) and then moved the least distance that puts it inside.
QRect fittedInto(const QRect &frame, const QRect &available, const QSize &minimum = QSize());

//! The screen that shows the largest part of \a rect; the primary screen
//! when none shows any of it.
QScreen *screenShowing(const QRect &rect);

//! Height kept free above \a window for its title bar while the window manager
//! has not framed it yet (or where there is no window manager).
int titleBarAllowance(const QWidget *window);

//! The margins the frame around the top-level \a window adds: the window
//! manager's once it has framed the window; before that those of a window it
//! framed already (one of the same type where there is one), else a title bar
//! of titleBarAllowance() above it; none on the offscreen platform, where
//! nothing ever frames a window.
QMargins frameMargins(const QWidget *window);

//! Shrinks and moves the top-level \a window so that its frame lies in the
//! available area of its screen. Before the window manager has framed the
//! window, the frame of frameMargins() is allowed for.
void fitWindowToScreen(QWidget *window);

//! How long a window's place as the window system last reported it must hold before a window kept on the
//! screen is fitted by it: a window manager framing a window reports it in passing at places it never stays at.
constexpr int windowPlaceSettlingMs = 250;

//! From its first show on, \a window stays on the screen: that show places it
//! on the screen of the window it opens over, centred and no larger than the
//! available area. With a \a settingsKey it opens instead where it was last
//! hidden or closed, clamped into a screen that is there now (a least size it
//! has as it first shows holds it larger only until that gives way, while no
//! one has moved or resized it), and every hide, close and the application's
//! end store its geometry under that key. Shown
//! again, it opens where it was hidden (hidden while the window system passed
//! it through another place, where it stood before). Once the window manager has framed it
//! after a show, a frame that reaches off the screen is brought onto it, as it
//! is when it grows past the screen's edge; by a place that has held for
//! windowPlaceSettlingMs, never by one the window only passed through. A
//! minimum that gave way to the screen comes back once it fits the screen
//! again, after a layout pass: the layout's where the layout gave it (its
//! content needing less, the layout sets it again), the program's own as the
//! program set it.
void keepWindowOnScreen(QWidget *window, const QString &settingsKey = QString());

//! Shown again after the program hid or closed it, \a window opens where it
//! was hidden, as the window manager or the user left it, with its frame on
//! the screen (hidden while the window system passed it through another
//! place, where it stood before); its first show is left to its own
//! placement. For a dialog made once and opened again and again, which the
//! platform would otherwise centre over its window anew on each show, under a
//! window manager by the frame drawn around it the time before: a title bar
//! lower each time.
void reopenWhereLeft(QWidget *window);

//! The title the window system is given for \a window: the application's
//! name for a window that has none, as Qt gives it.
QString shownTitle(const QWidget *window);

//! The width a window manager's frame around the top-level \a window needs
//! to show its title whole in the title bar: the title, bold in the
//! application's font (as title bars commonly draw theirs, in a font of
//! their own), and the room the bar's buttons and padding take beside it.
int titleFrameWidth(const QWidget *window);

/*!
 * Gives the top-level \a window at least the width its title needs in the
 * title bar (titleFrameWidth(), less the frame's sides), no more than its
 * screen's available width leaves, and widened about its centre. That width
 * becomes the window's least one, so the user cannot drag the title short
 * either, and stays so through its layout's later passes, below a larger
 * least width that its content needs; a window of a fixed width (a layout of
 * a fixed size) is widened to a fixed width, and one of a larger minimum or
 * a maximum of its own below that width is left as it is.
 */
void fitWindowToItsTitle(QWidget *window);

//! The top-level \a window, resized from \a before to a width of its own,
//! moved back by half the change so that its middle stays where it was, and
//! onto its screen; a place the window system was left to choose stays so.
void keepMiddleAsWidened(QWidget *window, const QRect &before);

/*!
 * From now on, every top-level dialog (message boxes included) is fitted to
 * its title (fitWindowToItsTitle) at each show, once it has given itself its
 * size and place and before it is mapped: a dialog sized by its content
 * alone is often narrower than its title, which the window manager then cuts.
 */
void keepDialogTitlesWhole();

} // namespace Tebik
