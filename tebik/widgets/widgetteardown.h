#pragma once

class QWidget;

namespace Tebik {

//! For a widget's destructor: the signals and event filters of everything
//! below \a widget stop reaching it. QWidget's own destructor hides the
//! children and takes their focus after the derived part is gone, and a line
//! edit's editingFinished or a header's geometriesChanged would then call a
//! slot or a filter of an object that no longer exists.
void detachFromDescendants(QWidget *widget);

} // namespace Tebik
