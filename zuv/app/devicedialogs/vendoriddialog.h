#pragma once

#include <QDialog>
#include <QList>

class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;

namespace Tebik {
class Device;
} // namespace Tebik

namespace Tebil {
class VendorInformation;
} // namespace Tebil

namespace Zuv::Man {

/*!
 * Moves a device to another vendor: only the vendor id of its vendor data
 * record changes. Accepting waits, under the wait cursor, for the device.
 */
class VendorIdDialog : public QDialog
{
    Q_OBJECT

public:
    //! Neither the device nor the vendor information is owned; both outlive the dialog.
    VendorIdDialog(Tebik::Device *device, const Tebil::VendorInformation *vendorInfo, QWidget *parent = nullptr);
    ~VendorIdDialog() override;

    void accept() override;

    //! The vendors offered, ascending: every vendor with a registered name and the built-in one.
    static QList<int> offeredVendorIds(const Tebil::VendorInformation &vendorInfo);

private:
    void updateOkButton();
    quint8 selectedVendorId() const;

    Tebik::Device *mDevice;
    const Tebil::VendorInformation *mVendorInfo;
    QLabel *mHeaderLabel;
    QLineEdit *mCurrentVendorDisplay;
    QComboBox *mVendorSelector;
    QDialogButtonBox *mButtonBox;
};

} // namespace Zuv::Man
