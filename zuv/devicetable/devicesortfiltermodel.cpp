#include "zuv/devicetable/devicesortfiltermodel.h"

#include "tebik/device/device.h"
#include "tebil/devices/abstractdeviceoverviewmodel.h"

namespace Zuv::Man {

DeviceSortFilterModel::DeviceSortFilterModel(QObject *parent)
    : QSortFilterProxyModel(parent)
{
}

void DeviceSortFilterModel::setSourceModel(QAbstractItemModel *sourceModel)
{
    mSource = qobject_cast<Tebil::AbstractDeviceOverviewModel *>(sourceModel);
    QSortFilterProxyModel::setSourceModel(sourceModel);
}

void DeviceSortFilterModel::setShowOffline(bool show)
{
    mShowOffline = show;
    invalidateFilter();
}

bool DeviceSortFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &) const
{
    if (mShowOffline)
        return true;
    const Tebik::Device *device = mSource ? mSource->deviceAt(sourceRow) : nullptr;
    return device && device->allComponentsOnline();
}

} // namespace Zuv::Man
