#pragma once
// What both EQ paste dialogs share: their band tables and the band
// parameters a paste carries over.

#include "tebik/preset/tree/tiaddr.h"

#include <QList>

class QTableView;

namespace Tebik {
class DPreset;
class EqTableModel;
class FixedRelativeColumnSizeTableView;
class TreeItem;
} // namespace Tebik

namespace Zuv {
namespace Sui {

//! Selection delegate, model and relative column widths of a paste table.
void setUpPasteTable(Tebik::FixedRelativeColumnSizeTableView *table, Tebik::EqTableModel *model);
//! Selected rows of the table in ascending order.
QList<int> selectedRows(const QTableView *table);
//! The bands of the model's channel at the rows.
QList<Tebik::TreeItem *> bandsAt(const Tebik::EqTableModel *model, const QList<int> &rows);
//! Writes the five band parameters of source, unclamped.
void writeBand(const Tebik::TreeItem *source, Tebik::DPreset &target, const Tebik::TIAddr &band);

} // namespace Sui
} // namespace Zuv
