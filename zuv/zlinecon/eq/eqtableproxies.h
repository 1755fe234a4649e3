#pragma once

#include <QAbstractProxyModel>
#include <QIdentityProxyModel>

namespace ZlineCon {

//! Rows become columns and columns rows, so that a table of bands shows one
//! band per column. The source's column count is taken as fixed.
class TransposingProxyModel : public QAbstractProxyModel
{
    Q_OBJECT

public:
    explicit TransposingProxyModel(QObject *parent = nullptr);

    void setSourceModel(QAbstractItemModel *source) override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QModelIndex mapToSource(const QModelIndex &proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex &sourceIndex) const override;
};

//! Every cell centred.
class CenteringProxyModel : public QIdentityProxyModel
{
    Q_OBJECT

public:
    explicit CenteringProxyModel(QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
};

} // namespace ZlineCon
