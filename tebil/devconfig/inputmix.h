#pragma once

// The physical inputs of a line controller as a grid of twelve columns (A1-A4,
// D1-D4, N1-N4) and their translation to and from a channel's one input type.
// A channel takes one input or the sum of the two inputs of one column pair
// (0,1), (2,3), ... (10,11).

#include "tebik/preset/signal/inputtype.h"

#include <QSet>

namespace Tebil {

constexpr int inputMixColumnCount = 12;
constexpr int inputMixFirstAesColumn = 4;
constexpr int inputMixFirstNetworkColumn = 8;

//! The pair (0 to 5) a column belongs to.
inline int inputMixPair(int column)
{
    return column / 2;
}

inline bool isNetworkInputColumn(int column)
{
    return column >= inputMixFirstNetworkColumn && column < inputMixColumnCount;
}

/*!
 * The columns an "inputtype" value ticks. A value outside 0 to 39 throws
 * TreeItemDataOutOfRange with the tag "inputtype"; a valid value the grid
 * does not offer logs a warning and ticks nothing.
 */
QSet<int> columnsForInputType(int inputType);
//! The input type of a set of ticked columns; Off for none.
E::Inputtype inputTypeForColumns(const QSet<int> &columns);
/*!
 * Whether a cell shows a tick: its own column, or with fallback to analog an
 * analog cell shows the digital input of its number, and with fallback to AES
 * a digital cell (or an analog one passed on to it) the network input.
 */
bool isInputMixCellTicked(const QSet<int> &selection, int column, bool fallbackToAnalog, bool fallbackToAes);
/*!
 * Whether a cell may be clicked: a channel with an input only changes within
 * that input's pair, network cells only when the device has network inputs,
 * and a channel stuck on a network input the device lacks may go anywhere.
 */
bool isInputMixCellEnabled(const QSet<int> &selection, int column, bool networkInputsAvailable);
//! Ticks or unticks a cell; ticking leaves a network input the device lacks.
void setInputMixCell(QSet<int> &selection, int column, bool ticked, bool networkInputsAvailable);

} // namespace Tebil
