#pragma once

#include <QIcon>
#include <QIdentityProxyModel>

namespace Tebil {

/*!
 * The devices model with a fifth column that shows an icon for the worst
 * entry of each device's diagnostics. Roles from Qt::UserRole on answer in
 * the status column as in column 0, so the device object role works there.
 */
class DeviceStatusModel : public QIdentityProxyModel
{
    Q_OBJECT

public:
    static constexpr int StatusColumn = 4;

    DeviceStatusModel(QAbstractItemModel *source, QObject *parent = nullptr);

    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    //! The status column has no source cell, so siblings are made here, not mapped.
    QModelIndex sibling(int row, int column, const QModelIndex &idx) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QModelIndex mapToSource(const QModelIndex &proxyIndex) const override;

    //! 0 "check", 1 "warning", 2 "ban", else empty; each made once and kept.
    static QIcon statusIcon(int level);

private:
    QAbstractItemModel *mSource;
};

} // namespace Tebil
