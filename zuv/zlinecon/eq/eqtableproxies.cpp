/*
 * Turns a table on its side by swapping row and column in its indexes, and centres the cells of
 * another model. Neither proxy stores data: the swap sits in mapToSource and mapFromSource,
 * through which the base class reaches the source's values and flags. setSourceModel hooks up the
 * source's signals so that its row changes arrive here as column changes.
 */
#include "zuv/zlinecon/eq/eqtableproxies.h"

namespace ZlineCon {

TransposingProxyModel::TransposingProxyModel(QObject *parent)
    : QAbstractProxyModel(parent)
{
}

void TransposingProxyModel::setSourceModel(QAbstractItemModel *source)
{
    beginResetModel();
    // The old source is let go before the switch; otherwise its later row changes would still
    // start column inserts and removals here.
    if (QAbstractItemModel *old = sourceModel())
        disconnect(old, nullptr, this, nullptr);
    QAbstractProxyModel::setSourceModel(source);
    if (source) {
        using M = QAbstractItemModel;
        // The begin calls hang on the "about to" signals, since views must hear of a change while
        // the old counts still hold.
        connect(source, &M::rowsAboutToBeInserted, this,
                [this](const QModelIndex &parent, int first, int last) { beginInsertColumns(parent, first, last); });
        connect(source, &M::rowsInserted, this, [this] { endInsertColumns(); });
        connect(source, &M::rowsAboutToBeRemoved, this,
                [this](const QModelIndex &parent, int first, int last) { beginRemoveColumns(parent, first, last); });
        connect(source, &M::rowsRemoved, this, [this] { endRemoveColumns(); });
        connect(source, &M::modelAboutToBeReset, this, [this] { beginResetModel(); });
        connect(source, &M::modelReset, this, [this] { endResetModel(); });
        connect(source, &M::dataChanged, this,
                [this](const QModelIndex &topLeft, const QModelIndex &bottomRight, const QVector<int> &roles) {
                    // Swapping keeps the corners in order: source cells (3, 0) to (3, 4), part of
                    // one row, become (0, 3) to (4, 3), part of one column.
                    Q_EMIT dataChanged(mapFromSource(topLeft), mapFromSource(bottomRight), roles);
                });
    }
    endResetModel();
}

int TransposingProxyModel::rowCount(const QModelIndex &parent) const
{
    return sourceModel() && !parent.isValid() ? sourceModel()->columnCount() : 0;
}

int TransposingProxyModel::columnCount(const QModelIndex &parent) const
{
    return sourceModel() && !parent.isValid() ? sourceModel()->rowCount() : 0;
}

QModelIndex TransposingProxyModel::index(int row, int column, const QModelIndex &parent) const
{
    if (parent.isValid() || row < 0 || column < 0 || row >= rowCount() || column >= columnCount())
        return {};
    return createIndex(row, column);
}

QModelIndex TransposingProxyModel::parent(const QModelIndex &) const
{
    return {};
}

QVariant TransposingProxyModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (!sourceModel())
        return {};
    // A column here is a source row, so its title comes from the source's vertical header.
    return sourceModel()->headerData(section, orientation == Qt::Horizontal ? Qt::Vertical : Qt::Horizontal, role);
}

QModelIndex TransposingProxyModel::mapToSource(const QModelIndex &proxyIndex) const
{
    if (!sourceModel() || !proxyIndex.isValid())
        return {};
    return sourceModel()->index(proxyIndex.column(), proxyIndex.row());
}

QModelIndex TransposingProxyModel::mapFromSource(const QModelIndex &sourceIndex) const
{
    if (!sourceIndex.isValid())
        return {};
    return createIndex(sourceIndex.column(), sourceIndex.row());
}

CenteringProxyModel::CenteringProxyModel(QObject *parent)
    : QIdentityProxyModel(parent)
{
}

QVariant CenteringProxyModel::data(const QModelIndex &index, int role) const
{
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    return QIdentityProxyModel::data(index, role);
}

} // namespace ZlineCon
