#include "tebik/widgets/tables/fixedrelativecolumnsizetablemanager.h"

#include <QAbstractItemModel>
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
    connect(view->horizontalHeader(), &QHeaderView::sectionCountChanged, this, [this] {
        followModel();
        mView->updateGeometry();
    });
    followModel();
}

void FixedRelativeColumnSizeTableManager::followModel()
{
    QAbstractItemModel *model = mView->model();
    if (model == mModel)
        return;
    for (const QMetaObject::Connection &connection : qAsConst(mModelConnections))
        disconnect(connection);
    mModelConnections.clear();
    mModel = model;
    if (!model)
        return;
    // A value longer than its column ("-18.6 dB" typed into a gain) needs more than the column had.
    const auto relayout = &FixedRelativeColumnSizeTableManager::relayoutSoon;
    mModelConnections << connect(model, &QAbstractItemModel::dataChanged, this, relayout)
                      << connect(model, &QAbstractItemModel::rowsInserted, this, relayout)
                      << connect(model, &QAbstractItemModel::rowsRemoved, this, relayout)
                      << connect(model, &QAbstractItemModel::modelReset, this, relayout)
                      << connect(model, &QAbstractItemModel::layoutChanged, this, relayout);
}

void FixedRelativeColumnSizeTableManager::relayoutSoon()
{
    if (mShares.isEmpty() || mRelayoutPending)
        return;
    // Once for a burst of changes (a preset loaded writes every band), after the view has taken them.
    mRelayoutPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            mRelayoutPending = false;
            layoutColumns();
            mView->updateGeometry();
        },
        Qt::QueuedConnection);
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

QList<int> FixedRelativeColumnSizeTableManager::columnNeeds() const
{
    const QHeaderView *header = mView->horizontalHeader();
    QList<int> needs;
    for (int i = 0; i < mShares.size() && i < header->count(); ++i) {
        int needed = 0;
        if (mShares.at(i) > 0.0 && !header->isSectionHidden(i)) {
            needed = static_cast<const QAbstractItemView *>(mView)->sizeHintForColumn(i);
            if (header->isVisible() || !header->isHidden())
                needed = qMax(needed, header->sectionSizeHint(i));
        }
        needs.append(needed);
    }
    return needs;
}

void FixedRelativeColumnSizeTableManager::setShrinksToNeeds(bool on)
{
    if (on == mShrinksToNeeds)
        return;
    mShrinksToNeeds = on;
    layoutColumns();
    mView->updateGeometry();
}

int FixedRelativeColumnSizeTableManager::minimumViewportWidth() const
{
    const QList<int> needs = columnNeeds();
    double width = 0.0;
    for (int i = 0; i < needs.size(); ++i) {
        if (mShares.at(i) <= 0.0)
            continue;
        width = mShrinksToNeeds ? width + needs.at(i) : qMax(width, needs.at(i) / mShares.at(i));
    }
    return static_cast<int>(std::ceil(width));
}

void FixedRelativeColumnSizeTableManager::layoutColumns()
{
    // The view may have been given its model without its header counting the sections anew.
    followModel();
    if (mShares.isEmpty())
        return;
    const int total = mView->viewport()->width();
    // Where the shares would cut a column's header or cells, a table that may shrink to its needs gives
    // each column what it needs and the rest of the viewport by the shares.
    const QList<int> needs = columnNeeds();
    double sharesTotal = 0.0;
    int needsTotal = 0;
    bool cut = false;
    for (int i = 0; i < needs.size(); ++i) {
        if (mShares.at(i) <= 0.0)
            continue;
        sharesTotal += mShares.at(i);
        needsTotal += needs.at(i);
        cut = cut || std::lround(total * mShares.at(i)) < needs.at(i);
    }
    const bool byNeeds = mShrinksToNeeds && cut && sharesTotal > 0.0 && total >= needsTotal;
    int remaining = total;
    for (int i = 0; i < mShares.size() - 1; ++i) {
        const double share = mShares.at(i);
        const int width = byNeeds && share > 0.0 && i < needs.size()
            ? needs.at(i) + static_cast<int>(std::floor((total - needsTotal) * share / sharesTotal))
            : static_cast<int>(std::lround(total * share));
        mView->setColumnWidth(i, width);
        remaining -= width;
    }
    mView->setColumnWidth(mShares.size() - 1, remaining);
}

} // namespace Tebik
