#pragma once
// Titles the window manager cuts: a window narrower than its title, as a
// small dialog sized by its content alone, has the title bar shorten the
// title to what fits beside its buttons ("Choose Har...re Version...").
#include "textfit.h"

#include <QList>

class QWidget;

namespace ScreenTest {

/*!
 * The window of \a widget, where its frame is narrower than its title needs
 * in a title bar (Tebik::titleFrameWidth: the title bold in the
 * application's font, as openbox's theme draws titles, and the room the
 * bar's three buttons and its padding take): its frame as the window
 * manager drew it, or with the frame it will draw where it has not framed
 * it. A window without a title bar (a frameless one, a popup, a tool tip)
 * is not judged. The problem names the window and its title and says
 * "title cut" with the frame's width and the width needed.
 */
QList<Clipped> cutTitles(QWidget *widget);

} // namespace ScreenTest
