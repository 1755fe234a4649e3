#pragma once

#include "tebil/scenario/devices/deviceobject.h"

#include <QDialog>
#include <QPointer>

class QDialogButtonBox;
class QLabel;

namespace Tebik {
class Device;
class RowWiseHoverTableView;
} // namespace Tebik

namespace Tebil {
class SystemConnectedDevicesModel;
} // namespace Tebil

namespace Zuv::Dad {

class FilterFmiProxyModel;

/*!
 * Links a scenario device to a physical device the user picks among the
 * connected ones of its kind. Accepting writes the link into the scenario
 * device; the device mapper follows that column, so the caller need not look
 * at the result.
 */
class IdentifyDeviceDialog : public QDialog
{
    Q_OBJECT

public:
    IdentifyDeviceDialog(Tebil::SystemConnectedDevicesModel *connectedDevices, Tebil::DeviceObject *dbDevice,
                         QWidget *parent = nullptr);
    ~IdentifyDeviceDialog() override;

    void accept() override;
    //! The device of the first selected row; null without a selection.
    Tebik::Device *selectedDevice() const;

private:
    void buildForm();
    void preselect();
    void updateDeviceInfo();
    void updateOkButton();

    Tebil::SystemConnectedDevicesModel *mConnectedDevices;
    QPointer<Tebil::DeviceObject> mDbDevice;
    FilterFmiProxyModel *mProxy;
    Tebik::RowWiseHoverTableView *mTable = nullptr;
    QLabel *mProjectNameLabel = nullptr;
    QLabel *mProjectPresetLabel = nullptr;
    QLabel *mDevNameLabel = nullptr;
    QLabel *mDevPresetLabel = nullptr;
    QDialogButtonBox *mButtons = nullptr;
};

} // namespace Zuv::Dad
