#pragma once

#include "tebil/scenario/devices/deviceobject.h"

#include <QPointer>
#include <QSortFilterProxyModel>

namespace Tebik {
class Device;
} // namespace Tebik

namespace Tebil {
class SystemConnectedDevicesModel;
} // namespace Tebil

namespace Zuv::Dad {

/*!
 * The connected devices that fit one scenario device, with their status
 * worded for linking by hand instead of for adding: devices that are ready
 * and those the speaker definitions cannot place on their own may be picked,
 * the others stay listed, greyed out, with why. Once the scenario device is
 * gone no row passes any more.
 */
class FilterFmiProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    FilterFmiProxyModel(Tebil::SystemConnectedDevicesModel *source, Tebil::DeviceObject *dbDevice,
                        QObject *parent = nullptr);

    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    Tebik::Device *deviceAt(const QModelIndex &index) const;
    Tebil::DeviceObject *databaseDevice() const { return mDbDevice.data(); }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    Tebil::SystemConnectedDevicesModel *mSource;
    QPointer<Tebil::DeviceObject> mDbDevice;
};

} // namespace Zuv::Dad
