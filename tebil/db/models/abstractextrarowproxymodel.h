#pragma once

#include <QAbstractProxyModel>

namespace Tebik {

/*!
 * A flat list model with a fixed number of rows supplied by a subclass in
 * front of the source rows, which follow shifted down. Source inserts,
 * removes, moves, resets and data changes of the top level are forwarded
 * with shifted rows; layout and column notifications are not.
 */
class AbstractExtraRowProxyModel : public QAbstractProxyModel
{
    Q_OBJECT

public:
    AbstractExtraRowProxyModel(QAbstractItemModel *source, int extraRowCount, QObject *parent = nullptr);
    ~AbstractExtraRowProxyModel() override;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &index) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QModelIndex sibling(int row, int column, const QModelIndex &index) const override;
    bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex mapToSource(const QModelIndex &proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex &sourceIndex) const override;

    int extraRowCount() const { return mExtraRowCount; }

protected:
    virtual QVariant extraRowData(const QModelIndex &index, int role) const = 0;
    virtual Qt::ItemFlags extraRowFlags(const QModelIndex &index) const;

private:
    enum class PendingMove { None, Move, Removal, Insertion };

    int mExtraRowCount;
    PendingMove mPendingMove = PendingMove::None;
};

} // namespace Tebik
