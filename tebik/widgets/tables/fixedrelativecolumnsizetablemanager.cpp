#include "tebik/widgets/tables/fixedrelativecolumnsizetablemanager.h"

#include <QEvent>
#include <QTableView>

#include <cmath>

namespace Tebik {

FixedRelativeColumnSizeTableManager::FixedRelativeColumnSizeTableManager(QTableView *view)
    : QObject(view)
    , mView(view)
    , mViewport(view->viewport())
{
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->viewport()->installEventFilter(this);
}

void FixedRelativeColumnSizeTableManager::setRelativeColumnWidths(const QList<double> &shares)
{
    mShares = shares;
    layoutColumns();
}

bool FixedRelativeColumnSizeTableManager::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize && watched == mViewport && !mShares.isEmpty())
        layoutColumns();
    return QObject::eventFilter(watched, event);
}

void FixedRelativeColumnSizeTableManager::layoutColumns()
{
    if (mShares.isEmpty())
        return;
    const int total = mView->viewport()->width();
    int remaining = total;
    for (int i = 0; i < mShares.size() - 1; ++i) {
        const int width = static_cast<int>(std::lround(total * mShares.at(i)));
        mView->setColumnWidth(i, width);
        remaining -= width;
    }
    mView->setColumnWidth(mShares.size() - 1, remaining);
}

} // namespace Tebik
