/*
 * Hands the column shares and the shrink switch to the manager created with the view, and turns
 * the manager's narrowest viewport width into a minimum width for the whole widget.
 */
#include "tebik/widgets/tables/fixedrelativecolumnsizetableview.h"

#include "tebik/widgets/tables/fixedrelativecolumnsizetablemanager.h"

#include <QHeaderView>
#include <QStyle>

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

void FixedRelativeColumnSizeTableView::setShrinksToNeeds(bool on)
{
    mManager->setShrinksToNeeds(on);
}

QSize FixedRelativeColumnSizeTableView::minimumSizeHint() const
{
    QSize hint = QTableView::minimumSizeHint();
    const int viewport = mManager->minimumViewportWidth();
    if (viewport <= 0)
        return hint;
    // The manager counts the viewport alone: 300 with a frame of 1, no vertical header and a
    // scroll bar of 16 gives 318.
    int width = viewport + 2 * frameWidth();
    if (!verticalHeader()->isHidden())
        width += verticalHeader()->sizeHint().width();
    // Reserved even while no bar shows, so that one appearing does not squeeze the columns.
    if (verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
        width += style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    hint.setWidth(qMax(hint.width(), width));
    return hint;
}

} // namespace Tebik
