#pragma once

class QTableView;
class QWidget;

namespace Zuv::Dad {

/*!
 * Sizes the columns of a definition manager's table to their contents, with
 * \a stretchColumn taking what is left, and widens \a window when it is first
 * shown so that every column reads whole (never beyond the available screen).
 * Names and headers are never cut to a fixed width.
 */
void fitDefinitionTable(QWidget *window, QTableView *table, int stretchColumn);

} // namespace Zuv::Dad
