#pragma once

#include "tebik/preset/device/firmwareversionnumber.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace Tebik {
class Device;
class FirmwareUploader;
} // namespace Tebik

namespace Tebil {
class DeviceManager;
class FirmwareRepositoryUniversal;
} // namespace Tebil

namespace Zuv::Man {
class DeviceOverviewModel;
} // namespace Zuv::Man

namespace Zuv::Sui {

/*!
 * The one road to device firmware: picks the delivered file for a device,
 * checks that a file fits it, asks before a reinstall or downgrade, and runs
 * the update dialogs. Every operation is modal and cleans up before it
 * returns.
 */
class FirmwareUpdateUIHelper : public QObject
{
    Q_OBJECT

public:
    using FirmwarePredicate = std::function<bool(const Tebik::Device *)>;

    static constexpr qint64 DefaultDeviceWaitMs = 120000;
    //! Settings key of the last chosen firmware file.
    static const char *const lastFileKey;

    //! None of the pointers is owned; \a parentWindow also becomes the QObject parent.
    FirmwareUpdateUIHelper(Tebil::FirmwareRepositoryUniversal *repository, Tebil::DeviceManager *deviceManager,
                           Man::DeviceOverviewModel *overviewModel, QWidget *parentWindow);

    //! How long uploaders wait for a device to come back after the transfer.
    void setDeviceWaitMs(qint64 ms) { mDeviceWaitMs = ms; }
    qint64 deviceWaitMs() const { return mDeviceWaitMs; }

    //! An uploader for the file, or null after telling the user the file is not firmware.
    std::unique_ptr<Tebik::FirmwareUploader> createUploader(const QString &filePath);
    //! True only after the device reported a successful update.
    bool uploadFirmwareFile(Tebik::Device *device, const QString &filePath,
                            const Tebik::FirmwareVersionNumber &deliveredVersion);
    //! The update to the firmware delivered with the application; true on success.
    bool updateToDeliveredFirmware(Tebik::Device *device);
    //! The update through the device's drive; true when the firmware reached the drive.
    bool updateViaSerialDrive(const QString &serialPort, const QString &filePath);
    //! True when the caller may go on: the firmware is good, was updated, or the user chose to ignore it.
    bool promptFirmwareUpdateNeeded(Tebik::Device *device, const FirmwarePredicate &isFirmwareGood,
                                    const QString &text, bool offerIgnore);

public Q_SLOTS:
    void updateFirmwareOnMultipleDevices();
    void uploadCustomFirmwareOnMultipleDevices();

private:
    QPointer<QWidget> mParentWindow;
    Tebil::FirmwareRepositoryUniversal *mRepository;
    Tebil::DeviceManager *mDeviceManager;
    Man::DeviceOverviewModel *mOverviewModel;
    qint64 mDeviceWaitMs = DefaultDeviceWaitMs;
};

} // namespace Zuv::Sui
