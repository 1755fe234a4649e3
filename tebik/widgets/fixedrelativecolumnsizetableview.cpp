/*
 * Creates a manager for the view at construction and passes the column shares on to it, computing
 * no widths in this class itself.
 */
#include "tebik/widgets/fixedrelativecolumnsizetableview.h"

#include "tebik/widgets/fixedrelativecolumnsizetablemanager.h"

namespace Tebik {

FixedRelativeColumnSizeTableView::FixedRelativeColumnSizeTableView(QWidget *parent)
    : QTableView(parent)
    , mManager(new FixedRelativeColumnSizeTableManager(this))
{
}

void FixedRelativeColumnSizeTableView::setRelativeColumnWidths(const QList<double> &shares)
{
    mManager->setRelativeColumnWidths(shares);
}

} // namespace Tebik
