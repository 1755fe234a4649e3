/*
 * Adds a status column to a table of devices by passing the other columns through to the source
 * and computing the extra one here. Its icon comes from the diagnostics of the device object in
 * the same source row. Because the source has no such column, indexes and siblings are made by the
 * proxy itself and mapping back yields an invalid index there.
 */
#include "tebil/scenario/devices/devicestatusmodel.h"

#include "tebil/scenario/devices/deviceobject.h"
#include "tebil/scenario/scenariofiltermodels.h"
#include "tebil/scenario/scenariostyle.h"

#include <array>
#include <optional>

namespace Tebil {

DeviceStatusModel::DeviceStatusModel(QAbstractItemModel *source, QObject *parent)
    : QIdentityProxyModel(parent)
    , mSource(source)
{
    setSourceModel(source);
}

int DeviceStatusModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : StatusColumn + 1;
}

QModelIndex DeviceStatusModel::index(int row, int column, const QModelIndex &parent) const
{
    Q_UNUSED(parent)
    return createIndex(row, column);
}

QModelIndex DeviceStatusModel::parent(const QModelIndex &child) const
{
    Q_UNUSED(child)
    return {};
}

QModelIndex DeviceStatusModel::sibling(int row, int column, const QModelIndex &idx) const
{
    if (!idx.isValid() || row < 0 || column < 0 || row >= rowCount() || column >= columnCount())
        return {};
    return index(row, column);
}

Qt::ItemFlags DeviceStatusModel::flags(const QModelIndex &index) const
{
    // The root is no cell: views and testers expect no flags of their own there.
    if (!index.isValid())
        return QIdentityProxyModel::flags(index);
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

QVariant DeviceStatusModel::data(const QModelIndex &index, int role) const
{
    if (index.column() != StatusColumn)
        return QIdentityProxyModel::data(index, role);
    // Custom roles are answered from column 0, so a selected status cell still leads to its device
    // object.
    if (role >= Qt::UserRole)
        return data(this->index(index.row(), 0), role);
    if (role != Qt::DecorationRole || !mSource)
        return {};

    auto *device = qobject_cast<DeviceObject *>(objectAtRow(mSource, index.row()));
    if (!device)
        return {};
    int worst = 0;
    bool any = false;
    for (const DeviceDiagnostic &diagnostic : device->diagnostics()) {
        // The first entry is taken whatever its level, later ones only when higher: levels 0, 2, 1
        // give 2, the "ban" icon.
        if (!any || diagnostic.level > worst)
            worst = diagnostic.level;
        any = true;
    }
    // No diagnostics and a worst level of 0 both leave the cell empty, so "check" is not shown
    // here.
    if (!any || worst == 0)
        return {};
    return statusIcon(worst);
}

QModelIndex DeviceStatusModel::mapToSource(const QModelIndex &proxyIndex) const
{
    if (!mSource || proxyIndex.row() < 0 || proxyIndex.column() < 0 || proxyIndex.model() != this)
        return {};
    // Stops the status column from reaching the source as an out-of-range column.
    if (proxyIndex.column() >= mSource->columnCount())
        return {};
    return mSource->index(proxyIndex.row(), proxyIndex.column());
}

QIcon DeviceStatusModel::statusIcon(int level)
{
    static const char *const names[] = {"check", "warning", "ban"};
    // The optional tells an icon not yet requested from one that was made but came out empty, so
    // each is loaded once.
    static std::array<std::optional<QIcon>, 3> icons;
    if (level < 0 || level > 2)
        return {};
    std::optional<QIcon> &icon = icons[std::size_t(level)];
    if (!icon)
        icon = scenarioIcon(QString::fromLatin1(names[level]), 1);
    return *icon;
}

} // namespace Tebil
