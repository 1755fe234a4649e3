#pragma once
// Content areas a window squeezes to nothing: a tab widget's pages, a list,
// a table, a text box, a scroll area or a plot's canvas, shown but a sliver
// thin across or down while the window itself has the room, as a
// controller window dragged to its smallest whose controls' tabs shrink to
// a line. What is in such an area is measured by no other rule, for none of
// it is shown.
#include "textfit.h"

#include <QList>

class QWidget;

namespace ScreenTest {

/*!
 * The shown content areas of \a window (not of other windows): the pages of
 * a tab widget, a stacked widget whose page holds something shown, the
 * viewport of a scroll area (an item view, a text box) and a plot's canvas,
 * that are thinner than half a line of their font in width or in height
 * while the window is at least four lines of it in that direction. An area
 * made that thin on purpose (a maximum below the half line) and a splitter
 * pane the user collapses are not judged. The problem names the area and
 * what holds it, says "shrunk to nothing" with the area's size and the
 * window's.
 */
QList<Clipped> collapsedAreas(QWidget *window);

} // namespace ScreenTest
