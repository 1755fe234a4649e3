/*
 * Puts a fixed number of extra rows before the top-level rows of a source model and shows both as
 * one flat list. Rows below the extra count are answered by the subclass through extraRowData()
 * and extraRowFlags(); the others go through mapToSource(), which subtracts that count, to the
 * source. In the other direction the constructor's handlers add the count to each row the source
 * announces. Each begin call needs its matching end call, which is why the handlers of a pair
 * apply the same test, and why a move remembers what it was announced as.
 */
#include "tebil/db/models/abstractextrarowproxymodel.h"

#include <utility>

namespace Tebik {

// The forwarding handlers are connected here and nowhere else, so the source has to be given at
// construction. With a null source the model stays empty, without even the extra rows.
AbstractExtraRowProxyModel::AbstractExtraRowProxyModel(QAbstractItemModel *source, int extraRowCount, QObject *parent)
    : QAbstractProxyModel(parent)
    , mExtraRowCount(extraRowCount)
{
    setSourceModel(source);
    if (!source)
        return;

    // Only the source's top level is shown: changes below a valid parent are
    // not rows of this model and must not be announced as such.
    connect(source, &QAbstractItemModel::rowsAboutToBeInserted, this,
            [this](const QModelIndex &parent, int first, int last) {
                // With one extra row, source rows 2 to 3 are announced as rows 3 to 4.
                if (!parent.isValid())
                    beginInsertRows(QModelIndex(), first + mExtraRowCount, last + mExtraRowCount);
            });
    connect(source, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &parent) {
        // The same test as before the insertion: an end call without its begin call would corrupt
        // the model's state.
        if (!parent.isValid())
            endInsertRows();
    });
    connect(source, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex &parent, int first, int last) {
                if (!parent.isValid())
                    beginRemoveRows(QModelIndex(), first + mExtraRowCount, last + mExtraRowCount);
            });
    connect(source, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex &parent) {
        if (!parent.isValid())
            endRemoveRows();
    });
    // A move within the top level stays a move; one across levels is, for
    // this flat model, an insertion or a removal.
    connect(source, &QAbstractItemModel::rowsAboutToBeMoved, this,
            [this](const QModelIndex &sourceParent, int first, int last, const QModelIndex &destinationParent,
                   int destinationRow) {
                const bool fromTop = !sourceParent.isValid();
                const bool toTop = !destinationParent.isValid();
                // Stays None for a move entirely below the top level and for one that
                // beginMoveRows() refuses, so that rowsMoved then makes no end call.
                mPendingMove = PendingMove::None;
                if (fromTop && toTop) {
                    if (beginMoveRows(QModelIndex(), first + mExtraRowCount, last + mExtraRowCount, QModelIndex(),
                                      destinationRow + mExtraRowCount))
                        mPendingMove = PendingMove::Move;
                } else if (fromTop) {
                    beginRemoveRows(QModelIndex(), first + mExtraRowCount, last + mExtraRowCount);
                    mPendingMove = PendingMove::Removal;
                } else if (toTop) {
                    // The block keeps its length: source rows 2 to 4 moved to top-level row 5
                    // appear, with one extra row, as rows 6 to 8.
                    beginInsertRows(QModelIndex(), destinationRow + mExtraRowCount,
                                    destinationRow + last - first + mExtraRowCount);
                    mPendingMove = PendingMove::Insertion;
                }
            });
    connect(source, &QAbstractItemModel::rowsMoved, this, [this] {
        // Taking the value also clears it, so one announced move is ended exactly once.
        const PendingMove pending = std::exchange(mPendingMove, PendingMove::None);
        switch (pending) {
        case PendingMove::Move: endMoveRows(); break;
        case PendingMove::Removal: endRemoveRows(); break;
        case PendingMove::Insertion: endInsertRows(); break;
        case PendingMove::None: break;
        }
    });
    connect(source, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
    connect(source, &QAbstractItemModel::modelReset, this, [this] { endResetModel(); });
    connect(source, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &topLeft, const QModelIndex &bottomRight, const QVector<int> &roles) {
                if (!topLeft.parent().isValid())
                    Q_EMIT dataChanged(mapFromSource(topLeft), mapFromSource(bottomRight), roles);
            });
}

AbstractExtraRowProxyModel::~AbstractExtraRowProxyModel() = default;

// Does no range check and ignores the parent; the index carries only row and column. sibling()
// checks the bounds before it comes here.
QModelIndex AbstractExtraRowProxyModel::index(int row, int column, const QModelIndex &) const
{
    return createIndex(row, column);
}

QModelIndex AbstractExtraRowProxyModel::parent(const QModelIndex &) const
{
    return {};
}

int AbstractExtraRowProxyModel::rowCount(const QModelIndex &parent) const
{
    // A flat model: rows have no children.
    if (parent.isValid() || !sourceModel())
        return 0;
    // Three source rows and one extra row make four.
    return sourceModel()->rowCount(QModelIndex()) + mExtraRowCount;
}

int AbstractExtraRowProxyModel::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !sourceModel())
        return 0;
    return sourceModel()->columnCount(QModelIndex());
}

QVariant AbstractExtraRowProxyModel::data(const QModelIndex &index, int role) const
{
    // An invalid index has row -1 and must not reach the subclass as an extra row.
    if (index.row() >= 0 && index.row() < mExtraRowCount)
        return extraRowData(index, role);
    return QAbstractProxyModel::data(index, role);
}

Qt::ItemFlags AbstractExtraRowProxyModel::flags(const QModelIndex &index) const
{
    if (index.row() < 0 || index.column() < 0 || !index.model())
        return Qt::NoItemFlags;
    if (index.row() < mExtraRowCount)
        return extraRowFlags(index);
    return QAbstractProxyModel::flags(index);
}

// The base class answers these through the source, which knows nothing of
// the extra rows.
QModelIndex AbstractExtraRowProxyModel::sibling(int row, int column, const QModelIndex &index) const
{
    if (!index.isValid() || row < 0 || column < 0 || row >= rowCount() || column >= columnCount())
        return {};
    return this->index(row, column);
}

bool AbstractExtraRowProxyModel::hasChildren(const QModelIndex &parent) const
{
    // True only for the root, and only while there are rows; an item has no children.
    return rowCount(parent) > 0;
}

// An extra row has no counterpart and gives an invalid index. With one extra row, row 0 maps to
// nothing and row 1 to source row 0.
QModelIndex AbstractExtraRowProxyModel::mapToSource(const QModelIndex &proxyIndex) const
{
    if (proxyIndex.row() < 0 || proxyIndex.column() < 0 || !proxyIndex.model() || proxyIndex.row() < mExtraRowCount
        || !sourceModel())
        return {};
    return sourceModel()->index(proxyIndex.row() - mExtraRowCount, proxyIndex.column(), QModelIndex());
}

// The parent of the source index is not looked at, so callers must pass top-level indexes only, as
// the dataChanged handler does after its test.
QModelIndex AbstractExtraRowProxyModel::mapFromSource(const QModelIndex &sourceIndex) const
{
    if (sourceIndex.row() < 0 || sourceIndex.column() < 0 || !sourceIndex.model())
        return {};
    return index(sourceIndex.row() + mExtraRowCount, sourceIndex.column());
}

Qt::ItemFlags AbstractExtraRowProxyModel::extraRowFlags(const QModelIndex &) const
{
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

} // namespace Tebik
