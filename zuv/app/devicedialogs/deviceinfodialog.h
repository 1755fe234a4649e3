#pragma once

#include "tebik/preset/device/devicedata.h"

#include <QByteArrayList>
#include <QDialog>
#include <QList>

class QCheckBox;
class QDialogButtonBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QStackedWidget;

namespace Tebik {
class Device;
} // namespace Tebik

namespace Tebil {
class DeviceStringValidator;
class VendorInformation;
} // namespace Tebil

namespace Zuv::Man {

/*!
 * Shows the identity of one device and changes its name, network settings,
 * device type id, hardware flags 0-8 and the vendor serial of its first
 * component. "Upload Changes" writes them in up to three requests, one after
 * the other, and closes the dialog after the last or the first failure.
 */
class DeviceInfoDialog : public QDialog
{
    Q_OBJECT

public:
    //! Neither the device nor the vendor information is owned; both outlive the dialog.
    DeviceInfoDialog(Tebik::Device *device, const Tebil::VendorInformation *vendorInfo, QWidget *parent = nullptr);
    ~DeviceInfoDialog() override;

    //! Collects the changes and starts the upload; closing comes with its end.
    void accept() override;
    //! Before the upload, edits made in the dialog are dropped only when the user says so.
    void reject() override;
    void done(int result) override;

    //! The input configuration named by the hardware flags, " + "-joined.
    static QString inputConfigurationText(const Tebik::DeviceData &data);
    //! The prefix length of a dotted netmask; -1 when it does not parse or is not contiguous.
    static int netmaskPrefixLength(const QString &text);

private:
    //! What accept() collected, carried through the upload stages.
    struct DeviceInfoUpload
    {
        int vendorSerialChange = 0; //!< 0 none, 1 number, 2 text
        quint16 vendorSerialNumber = 0;
        QString vendorSerialText;
        QByteArrayList descriptions;
        Tebik::DeviceData deviceData;
        bool nameOrNetworkChanged = false;
    };

    void buildForm();
    void loadNetworkSettings();
    void onDeviceTypeIdChanged(int deviceTypeId);
    void showDeviceTypeName(int deviceTypeId);
    void showHardwareFlagRows(int deviceTypeId);
    bool networkSettingsChanged(const Tebik::DeviceData &data) const;
    void submitTypeAndFlags();
    void submitVendorSerial();
    void submitDeviceDataStage();
    void showSetDeviceInfoFailure(int reason);
    //! Something was edited: there is something to upload.
    void showUploadButton();
    void updateUploadButton();

    Tebik::Device *mDevice;
    const Tebil::VendorInformation *mVendorInfo;
    Tebil::DeviceStringValidator *mNameValidator;
    DeviceInfoUpload mUpload;
    bool mFinished = false;
    bool mEdited = false;

    QGroupBox *mNetworkGroup;
    QLineEdit *mDeviceNameEdit;
    QLineEdit *mVendorEdit;
    QLineEdit *mModelEdit;
    QLineEdit *mModelIdEdit;
    QSpinBox *mDeviceIdBox;
    QLineEdit *mDeviceTypeEdit;
    QLineEdit *mFirmwareEdit;
    QLabel *mSerialNoVendorLabel;
    QStackedWidget *mSerialNoVendorStack;
    QSpinBox *mSerialNoVendorNumBox;
    QLineEdit *mSerialNoVendorStringBox;
    QLineEdit *mSerialNoEdit;
    QLineEdit *mInputConfigurationEdit;
    QLabel *mPresetLibraryVersionLabel;
    QLineEdit *mPresetLibraryVersionEdit;
    QCheckBox *mIpBox;
    QLineEdit *mIpEdit;
    QLineEdit *mNetmaskEdit;
    QLineEdit *mGatewayEdit;
    QLabel *mValidationErrorLabel;
    QDialogButtonBox *mButtonBox;
    QList<QCheckBox *> mFlagBoxes;
    QList<QLabel *> mFlagLabels;
};

} // namespace Zuv::Man
