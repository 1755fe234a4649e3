/*
 * Prepares a band table for selecting, turns its selection into bands in row order and copies
 * single bands into a target preset; a paste chains selectedRows, bandsAt and writeBand.
 */
#include "tebik/widgets/eq/eqpastecommon_p.h"

#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/treeitem.h"
#include "tebik/widgets/eq/eqtablemodels.h"
#include "tebik/widgets/tables/fixedrelativecolumnsizetableview.h"
#include "tebik/widgets/eq/styledeqtabledelegate.h"

#include <QItemSelectionModel>

#include <algorithm>

namespace Zuv {
namespace Sui {

void setUpPasteTable(Tebik::FixedRelativeColumnSizeTableView *table, Tebik::EqTableModel *model)
{
    table->setItemDelegate(new SelectableEqTableDelegate(table));
    table->setModel(model);
    table->setRelativeColumnWidths({0.1, 0.32, 0.24, 0.17, 0.17});
}

QList<int> selectedRows(const QTableView *table)
{
    QList<int> rows;
    for (const QModelIndex &index : table->selectionModel()->selectedRows(0))
        rows.append(index.row());
    // The selection model promises no row order, while callers pair or append bands by position:
    // rows picked as 4, then 1 must come out as 1, 4.
    std::sort(rows.begin(), rows.end());
    return rows;
}

QList<Tebik::TreeItem *> bandsAt(const Tebik::EqTableModel *model, const QList<int> &rows)
{
    QList<Tebik::TreeItem *> bands;
    for (int row : rows) {
        // A row without a band is dropped, so the result can be shorter than rows and callers that
        // pair lists must compare sizes.
        if (Tebik::TreeItem *band = model->rowItem(row))
            bands.append(band);
    }
    return bands;
}

void writeBand(const Tebik::TreeItem *source, Tebik::DPreset &target, const Tebik::TIAddr &band)
{
    for (const char *tag : {"eqtype", "frequency", "gain", "quality", "active"}) {
        const QString name = QString::fromLatin1(tag);
        target.setValue(band.child(name), source->childValue(name));
    }
}

} // namespace Sui
} // namespace Zuv
