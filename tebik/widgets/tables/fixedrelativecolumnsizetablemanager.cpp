#include "tebik/widgets/tables/fixedrelativecolumnsizetablemanager.h"

#include <QEvent>
#include <QHeaderView>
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
    // The narrowest width depends on the columns the model brings.
    connect(view->horizontalHeader(), &QHeaderView::sectionCountChanged, this, [this] { mView->updateGeometry(); });
}

void FixedRelativeColumnSizeTableManager::setRelativeColumnWidths(const QList<double> &shares)
{
    mShares = shares;
    layoutColumns();
    mView->updateGeometry();
}

bool FixedRelativeColumnSizeTableManager::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize && watched == mViewport && !mShares.isEmpty())
        layoutColumns();
    return QObject::eventFilter(watched, event);
}

int FixedRelativeColumnSizeTableManager::minimumViewportWidth() const
{
    const QHeaderView *header = mView->horizontalHeader();
    double width = 0.0;
    for (int i = 0; i < mShares.size() && i < header->count(); ++i) {
        if (mShares.at(i) <= 0.0 || header->isSectionHidden(i))
            continue;
        int needed = static_cast<const QAbstractItemView *>(mView)->sizeHintForColumn(i);
        if (header->isVisible() || !header->isHidden())
            needed = qMax(needed, header->sectionSizeHint(i));
        width = qMax(width, needed / mShares.at(i));
    }
    return static_cast<int>(std::ceil(width));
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
