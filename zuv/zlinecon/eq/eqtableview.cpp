/*
 * Joins one channel's band model to a table view and a plot. The view reads the model through two
 * proxies and so sees one band per column, while the plot takes the model itself, one band per
 * row. Delegate and proxies are children of the view and are deleted with it.
 */
#include "zuv/zlinecon/eq/eqtableview.h"

#include "zuv/zlinecon/eq/amp2eqtablemodel.h"
#include "zuv/zlinecon/eq/eqtableproxies.h"
#include "zuv/zlinecon/eq/yureleqgui.h"
#include "zuv/zlinecon/eq/yureleqtabledelegate.h"

#include <QTableView>

namespace ZlineCon {

void setupEqTableView(YurelEqGui *plot, QTableView *view, Amp2EqTableModel *model)
{
    auto *delegate = new YurelEqTableDelegate(view);
    view->setItemDelegate(delegate);

    auto *transposing = new TransposingProxyModel(view);
    transposing->setSourceModel(model);
    auto *centering = new CenteringProxyModel(view);
    centering->setSourceModel(transposing);
    view->setModel(centering);

    plot->setAxisScale(QwtPlot::yLeft, -20, 20);
    plot->setModel(model);
    plot->commitWhileDragging = true;
    plot->setTableView(view, model->listAddr());

    QObject::connect(plot, &YurelEqGui::eqHovered, model, &Amp2EqTableModel::setHoveredEq);
    QObject::connect(delegate, &YurelEqTableDelegate::elementHovered, plot, &YurelEqGui::setHighlightedEq);
}

} // namespace ZlineCon
