#pragma once

class QFileDialog;

namespace Tebik {

/*!
 * Where Qt draws the file dialog itself (no platform dialog), its detail
 * view sizes the size, type and date columns to their texts and the header,
 * and gives the name what is left of the view: nothing cut, no sideways
 * scrolling. The view keeps the width of its columns and of the names the
 * folder lists (up to half the screen's), so that the dialog cannot be made
 * narrower; the places beside it keep the width of their names. Call
 * before the dialog is shown; a platform dialog is left as it is.
 */
void fitFileDialogColumns(QFileDialog *dialog);

} // namespace Tebik
