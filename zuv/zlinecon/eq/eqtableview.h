#pragma once

class QTableView;

namespace ZlineCon {

class Amp2EqTableModel;
class YurelEqGui;

/*!
 * Wires a channel tab's EQ table view, its model and its plot: the band
 * delegate, the transposing and centering proxies, the plot's gain axis,
 * marker drags written on every move, and the hover coupling both ways.
 * The model is attached to the live preset before.
 */
void setupEqTableView(YurelEqGui *plot, QTableView *view, Amp2EqTableModel *model);

} // namespace ZlineCon
