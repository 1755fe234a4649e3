#pragma once
// Controls a window shows nowhere: a widget that is shown but lies wholly
// outside what its parent shows, as a plot's strip of controls moved below
// its canvas. The judge of each text measures it in the part its ancestors
// leave visible, and a control with none left is not measured at all.
#include "textfit.h"

#include <QList>

class QWidget;

namespace ScreenTest {

/*!
 * The shown widgets of \a window (not of other windows) that hold a
 * control (a button, a field, a box, a slider, a label with something in
 * it, an item view, a tab bar or a plot, themselves or among their shown
 * children) and lie wholly outside the part of their parent that the
 * window shows or lets the user scroll into view, while some of that
 * parent shows. Each such widget is named once, not its children; the
 * problem says "(outside ...)" with the parent, what the widget holds and
 * where it lies against the part of its parent shown. A widget without
 * size, or whose parent shows nothing (a pane collapsed to nothing), is not
 * judged.
 */
QList<Clipped> strayedControls(QWidget *window);

} // namespace ScreenTest
