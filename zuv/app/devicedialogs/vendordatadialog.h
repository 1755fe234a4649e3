#pragma once

#include <QDialog>
#include <QList>

class QCheckBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QSpinBox;

namespace Tebik {
class Device;
} // namespace Tebik

namespace Tebil {
class VendorInformation;
} // namespace Tebil

namespace Zuv::Man {

/*!
 * Edits the identity a device keeps in its device data: device type id,
 * serial number, vendor id and hardware flags 0-17. Accepting writes them as
 * one vendor data record and waits, under the wait cursor, for the device.
 */
class VendorDataDialog : public QDialog
{
    Q_OBJECT

public:
    //! Neither the device nor the vendor information is owned; both outlive the dialog.
    VendorDataDialog(Tebik::Device *device, const Tebil::VendorInformation *vendorInfo, QWidget *parent = nullptr);
    ~VendorDataDialog() override;

    void accept() override;

private:
    void showDeviceType(int deviceTypeId);
    void showVendor(int vendorId);

    Tebik::Device *mDevice;
    const Tebil::VendorInformation *mVendorInfo;
    QLabel *mConnLabel;
    QSpinBox *mDeviceIdBox;
    QLineEdit *mDeviceIdDisplay;
    QSpinBox *mSerialNumberBox;
    QSpinBox *mVendorIdBox;
    QLineEdit *mVendorDisplay;
    QList<QLabel *> mFlagLabels;
    QList<QCheckBox *> mFlagBoxes;
    QDialogButtonBox *mButtonBox;
};

} // namespace Zuv::Man
