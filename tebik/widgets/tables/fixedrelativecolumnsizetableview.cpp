#include "tebik/widgets/tables/fixedrelativecolumnsizetableview.h"

#include "tebik/widgets/tables/fixedrelativecolumnsizetablemanager.h"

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
