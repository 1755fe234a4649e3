#include "firmwareupdateuihelper.h"
#include "tebik/preset/util/filenames.h"

#include "batchfwdialogs.h"
#include "firmwareplatform.h"
#include "firmwareupdatedialog.h"
#include "serialdrivefwudialog.h"

#include "tebik/config/devicefamily.h"
#include "tebik/config/firmwarerepositoryuniversal.h"
#include "tebik/device/directlyconnecteddevice.h"
#include "tebik/device/firmware/firmwareuploader.h"
#include "tebik/widgets/prompt.h"
#include "tebil/devices/devicemanager.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace Zuv::Sui {

const char *const FirmwareUpdateUIHelper::lastFileKey = "sfwuFnam";

namespace {

QString identification(const Tebik::DeviceData &data)
{
    QString text;
    QDebug(&text).nospace().noquote() << int(data.vendorId()) << " dti 0x" << QString::number(data.deviceTypeId(), 16)
                                      << " variant " << data.firmwareVariant();
    return text;
}

} // namespace

FirmwareUpdateUIHelper::FirmwareUpdateUIHelper(Tebil::FirmwareRepositoryUniversal *repository,
                                               Tebil::DeviceManager *deviceManager,
                                               Man::DeviceOverviewModel *overviewModel, QWidget *parentWindow)
    : QObject(parentWindow)
    , mParentWindow(parentWindow)
    , mRepository(repository)
    , mDeviceManager(deviceManager)
    , mOverviewModel(overviewModel)
{
}

std::unique_ptr<Tebik::FirmwareUploader> FirmwareUpdateUIHelper::createUploader(const QString &filePath)
{
    auto uploader = std::make_unique<Tebik::FirmwareUploader>(QStringLiteral("tftp_tmp"), mRepository);
    uploader->setTimeout(mDeviceWaitMs);
    uploader->setFile(filePath);
    switch (uploader->platform()) {
    case Tebik::FirmwareUploader::YuxPlatform:
    case Tebik::FirmwareUploader::HmxPlatform:
    case Tebik::FirmwareUploader::ZiqPlatform:
    case Tebik::FirmwareUploader::JhwPlatform:
    case Tebik::FirmwareUploader::JhyPlatform:
        return uploader;
    default:
        Tebik::Prompt::instance().critical(mParentWindow, tr("Not a %1 Firmware").arg(qApp->applicationName()),
                                           tr("The selected file could not be identified as a firmware update."));
        return nullptr;
    }
}

void FirmwareUpdateUIHelper::updateFirmwareOnMultipleDevices()
{
    BatchFwUpdateDialog dialog(mOverviewModel, mRepository, mParentWindow);
    dialog.overviewModel()->setDeviceWaitMs(mDeviceWaitMs);
    Tebik::Prompt::instance().execDialog(dialog);
}

void FirmwareUpdateUIHelper::uploadCustomFirmwareOnMultipleDevices()
{
    QSettings settings;
    const QString start =
        settings.value(QLatin1String(lastFileKey), Tebik::existingUserFolder(QStandardPaths::DesktopLocation))
            .toString();
    const QString path = Tebik::Prompt::instance().getOpenFileName(
        mParentWindow, tr("Choose Firmware..."), start, tr("Secure Firmware Update") + QStringLiteral(" (*.sfwu)"));
    if (path.isEmpty())
        return;
    std::unique_ptr<Tebik::FirmwareUploader> uploader = createUploader(path);
    if (!uploader)
        return;
    settings.setValue(QLatin1String(lastFileKey), path);
    BatchFwUploadDialog dialog(mOverviewModel, mRepository, uploader.release(), mParentWindow);
    dialog.overviewModel()->setDeviceWaitMs(mDeviceWaitMs);
    Tebik::Prompt::instance().execDialog(dialog);
}

bool FirmwareUpdateUIHelper::uploadFirmwareFile(Tebik::Device *device, const QString &filePath,
                                                const Tebik::FirmwareVersionNumber &deliveredVersion)
{
    Tebik::Prompt &prompt = Tebik::Prompt::instance();
    if (!qobject_cast<Tebik::DirectlyConnectedDevice *>(device)) {
        prompt.critical(mParentWindow, tr("Firmware Update Unsupported"),
                        tr("This software is not able to update the firmware on this device."));
        return false;
    }
    std::unique_ptr<Tebik::FirmwareUploader> uploader = createUploader(filePath);
    if (!uploader)
        return false;
    if (!firmwareFits(uploader->platform(), expectedFirmwarePlatform(device))) {
        prompt.critical(mParentWindow, tr("Firmware Incompatible with Device"),
                        tr("The selected firmware is not compatible with the device."));
        return false;
    }

    FirmwareUpdateDialog dialog(uploader.get(), device, mParentWindow);
    if (deliveredVersion.isValid()) {
        const Tebik::FirmwareVersionNumber current = Tebik::firmwareVersionOf(device);
        if (deliveredVersion <= current) {
            const bool same = deliveredVersion == current;
            const QString word = same ? tr("Reinstall") : tr("Downgrade");
            QMessageBox box(QMessageBox::Warning, tr("Firmware %1").arg(word),
                            tr("<p>The firmware version %1 delivered with this software seems to be %2 the one "
                               "installed on the device.</p><p>Are you sure you want to upload it?</p>")
                                .arg(deliveredVersion.toString(), same ? tr("the same as") : tr("older than")),
                            QMessageBox::Yes | QMessageBox::No, mParentWindow);
            box.setDefaultButton(QMessageBox::No);
            box.button(QMessageBox::No)->setText(tr("No, Cancel"));
            box.button(QMessageBox::Yes)->setText(tr("Yes, %1").arg(word));
            if (prompt.exec(box) != box.button(QMessageBox::Yes))
                return false;
        }
        dialog.setNewFirmwareVersion(deliveredVersion);
    }
    prompt.execDialog(dialog);
    return uploader->status() == Tebik::FirmwareUploader::Done && dialog.result() == FirmwareUpdateDialog::Succeeded;
}

bool FirmwareUpdateUIHelper::updateToDeliveredFirmware(Tebik::Device *device)
{
    Tebik::Prompt &prompt = Tebik::Prompt::instance();
    if (!qobject_cast<Tebik::DirectlyConnectedDevice *>(device)) {
        prompt.critical(mParentWindow, tr("Firmware Update Unsupported"),
                        tr("This software is not able to update the firmware on this device."));
        return false;
    }
    const Tebik::DeviceData data = device->deviceData();
    if (expectedFirmwarePlatform(device) == Tebik::FirmwareUploader::HmxPlatform
        && data.firmwareVersion() < Tebik::FirmwareVersionNumber(1, 0, 2, 0)) {
        prompt.critical(mParentWindow, tr("Automatic Update Not Supported"),
                        tr("The current firmware on \"%1\" does not support automatic updating. Please contact "
                           "your technical support on what to do.")
                            .arg(device->name()));
        return false;
    }
    const QString path = mRepository ? mRepository->firmwarePath(data) : QString();
    qDebug().noquote() << "Got FW file for:" << identification(data) << "  -->  " << path;
    if (path.isEmpty()) {
        qDebug().noquote() << "Can't find firmware for:" << identification(data);
        prompt.critical(mParentWindow, tr("Failed Initializing Automatic Update"),
                        tr("The proper firmware file for this device could not be identified."));
        return false;
    }
    const Tebik::ConnectionInfo connection = device->connectionInfo();
    if (!Tebil::supportsNetworkFirmwareUpdate(data) && connection.isSerial())
        return updateViaSerialDrive(connection.serialPort, path);
    return uploadFirmwareFile(device, path, mRepository->latestFirmwareVersion(data));
}

bool FirmwareUpdateUIHelper::updateViaSerialDrive(const QString &serialPort, const QString &filePath)
{
    Tebik::Prompt &prompt = Tebik::Prompt::instance();
    QString firmware = filePath;
    std::unique_ptr<QTemporaryDir> tempDir;
    if (filePath.endsWith(QLatin1String(".sfwu"), Qt::CaseSensitive)) {
        if (Tebik::FirmwareUploader::fileKindOf(filePath) != Tebik::FirmwareUploader::Fwu) {
            prompt.critical(mParentWindow, tr("Failed Identifying SFWU"),
                            tr("The file \"%1\" could not be identified as a Secure Firmware Update.").arg(filePath));
            return false;
        }
        const QString failedTitle = tr("Failed Preparing Firmware Update");
        const QString failedText = tr("Ouch! The firmware update could not be prepared. Details: %1");
        tempDir = std::make_unique<QTemporaryDir>();
        if (!tempDir->isValid()) {
            prompt.critical(mParentWindow, failedTitle,
                            failedText.arg(tr("A temporary directory could not be created")));
            return false;
        }
        firmware = QDir(tempDir->path()).filePath(QStringLiteral("firmware.bin"));
        qDebug().noquote() << "dropping FW to" << firmware;
        if (!Tebik::FirmwareUploader::copyWithoutHeader(filePath, firmware)) {
            prompt.critical(mParentWindow, failedTitle,
                            failedText.arg(tr("The firmware couldn't be extracted from \"%1\"").arg(filePath)));
            return false;
        }
    }
    SerialDriveFwuDialog dialog(mParentWindow);
    return dialog.runUpdate(firmware, serialPort, mDeviceManager);
}

bool FirmwareUpdateUIHelper::promptFirmwareUpdateNeeded(Tebik::Device *device, const FirmwarePredicate &isFirmwareGood,
                                                        const QString &text, bool offerIgnore)
{
    if (!isFirmwareGood(device)) {
        QMessageBox box(QMessageBox::Information, tr("Firmware Update Needed"), text,
                        QMessageBox::Ok | QMessageBox::Cancel, mParentWindow);
        // The text names the device as the device calls itself.
        box.setTextFormat(Qt::PlainText);
        box.button(QMessageBox::Ok)->setText(tr("Update Firmware Now"));
        QPushButton *ignore = nullptr;
        if (offerIgnore) {
            ignore = box.addButton(QMessageBox::Ignore);
            ignore->setText(tr("Ignore (FOR TESTING ONLY)"));
        }
        QAbstractButton *answer = Tebik::Prompt::instance().exec(box);
        if (ignore && answer == ignore) {
            qWarning().noquote() << "Purposely ignoring FW update on" << device->identityString();
            return true;
        }
        if (answer != box.button(QMessageBox::Ok))
            return false;
        if (!updateToDeliveredFirmware(device))
            return false;
    }
    if (!isFirmwareGood(device))
        qCritical().noquote() << "FW not good despite update on" << device->identityString();
    return true;
}

} // namespace Zuv::Sui
