#pragma once

class QTableView;

namespace Tebik {

/*!
 * The height \a view needs to show its first \a rows rows whole without a
 * vertical scroll bar: its frame, its horizontal header where it shows one,
 * those rows at the heights they are laid out with (rows the model does not
 * have yet at the height the view gives a new row), and its horizontal
 * scroll bar where the view shows one.
 */
int heightForRows(const QTableView *view, int rows);

} // namespace Tebik
