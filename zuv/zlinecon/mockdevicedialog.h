#pragma once

#include "tebil/mock/virtualdevicespec.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QListView;
class QPushButton;

namespace Tebik {
class DeviceConfigRepo;
}

namespace Tebil {
class DeviceManager;
class FirmwareRepositoryUniversal;
class MockDeviceListModel;
} // namespace Tebil

namespace ZlineCon {

/*!
 * "Virtual Device Manager": builds simulated devices of the line controller's
 * type, registers them with the device manager as if they had been found,
 * and takes them off line and back. The devices live as long as the dialog.
 */
class MockDeviceDialog : public QDialog
{
    Q_OBJECT

public:
    //! Nothing is owned; the device manager and the repositories must outlive the dialog.
    MockDeviceDialog(const Tebik::DeviceConfigRepo *repository, Tebil::DeviceManager *deviceManager,
                     const Tebil::FirmwareRepositoryUniversal *firmware, QWidget *parent = nullptr);
    ~MockDeviceDialog() override;

    QListView *deviceListView() const { return mListView; }
    QLineEdit *nameEdit() const { return mNameEdit; }
    QPushButton *buildButton() const { return mBuildButton; }
    QPushButton *toggleOnlineButton() const { return mToggleButton; }
    Tebil::MockDeviceListModel *deviceList() const { return mDevices; }
    const Tebil::VirtualDeviceSpec &spec() const { return mSpec; }

public Q_SLOTS:
    void buildDevice();
    void toggleOnlineState();
    void updateSpec();

private:
    void updateToggle();

    Tebil::VirtualDeviceSpec mSpec;
    Tebil::DeviceManager *mDeviceManager;
    const Tebil::FirmwareRepositoryUniversal *mFirmware;
    Tebil::MockDeviceListModel *mDevices;
    QListView *mListView;
    QLineEdit *mNameEdit;
    QPushButton *mBuildButton;
    QPushButton *mToggleButton;
};

} // namespace ZlineCon
