#pragma once

#include <QAbstractTableModel>

namespace Tebik {
class Device;
} // namespace Tebik

namespace Tebil {

class SyncManagerBase;

/*!
 * The device table as the tools below the main window see it: one row per
 * device, with the row's device and sync manager. Rows never move, so a row
 * number stays valid for the life of the model.
 */
class AbstractDeviceOverviewModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    using QAbstractTableModel::QAbstractTableModel;

    virtual Tebik::Device *deviceAt(int row) const = 0;
    //! Null when the row's device has no sync manager.
    virtual SyncManagerBase *syncManagerAt(int row) const = 0;
    //! -1 when no row holds the device.
    virtual int rowOf(const Tebik::Device *device) const = 0;
    virtual SyncManagerBase *syncManagerFor(Tebik::Device *device) const = 0;

Q_SIGNALS:
    void deviceSpecMiniChangedForRow(Tebik::Device *dev);
    void deviceOnlineStateChanged(Tebik::Device *dev);
};

} // namespace Tebil
