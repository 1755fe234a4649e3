/*
 * Sums the parts of a table view that take up height, without changing the view.
 */
#include "tebik/widgets/tables/tableheight.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>

namespace Tebik {

int heightForRows(const QTableView *view, int rows)
{
    const QHeaderView *vertical = view->verticalHeader();
    // Without a model, each row counts at the default height.
    const int existing = view->model() ? view->model()->rowCount(view->rootIndex()) : 0;
    int height = 2 * view->frameWidth();
    if (!view->horizontalHeader()->isHidden())
        height += view->horizontalHeader()->sizeHint().height();
    // A style sheet's padding or a taller font makes rows higher than the header's default.
    for (int row = 0; row < rows; ++row) {
        // Hidden rows use up the count but add nothing: 5 rows asked of a model with 3, one of
        // them hidden, give two laid-out heights and two default ones.
        if (row >= existing)
            height += vertical->defaultSectionSize();
        else if (!vertical->isSectionHidden(row))
            height += vertical->sectionSize(row);
    }
    const Qt::ScrollBarPolicy sideways = view->horizontalScrollBarPolicy();
    // isVisibleTo() also answers correctly before the view itself is shown.
    if (sideways == Qt::ScrollBarAlwaysOn
        || (sideways == Qt::ScrollBarAsNeeded && view->horizontalScrollBar()->isVisibleTo(view)))
        height += view->horizontalScrollBar()->sizeHint().height();
    return height;
}

} // namespace Tebik
