// The main window's firmware actions of a device row: a firmware file of the
// user's choice, and the switch of a device on a serial line into the update
// mode in which it shows up as a drive.
#include "zuv/app/systemmanagerwindow.h"

#include "tebik/config/devicefamily.h"
#include "tebik/device/device.h"
#include "tebik/device/directlyconnecteddevice.h"
#include "tebik/preset/firmwareversionnumber.h"
#include "tebik/protocol/slipdataexchanger.h"
#include "tebik/protocol/v2devicecommandfactory.h"
#include "tebik/widgets/prompt.h"
#include "tebil/devices/devicemanager.h"
#include "zuv/devicetable/managerdeviceentry.h"
#include "zuv/tools/firmware/firmwareupdateuihelper.h"

#include <QDebug>
#include <QSettings>
#include <QStandardPaths>

namespace Zuv::Man {

namespace {

QString lastFile(const char *key)
{
    return QSettings()
        .value(QLatin1String(key), QStandardPaths::writableLocation(QStandardPaths::DesktopLocation))
        .toString();
}

} // namespace

void SystemManagerWindow::uploadCustomFirmware(const ManagerDeviceEntry *entry)
{
    Tebik::Device *device = entry->device();
    // A pseudo-terminal has a null QSerialPortInfo, so the port is the connection's location.
    const Tebik::ConnectionInfo connection = device->connectionInfo();
    auto *direct = qobject_cast<Tebik::DirectlyConnectedDevice *>(device);
    const bool network =
        !connection.isSerial() || (direct && Tebil::supportsNetworkFirmwareUpdate(direct->deviceData()));
    Tebik::Prompt &prompt = Tebik::Prompt::instance();
    if (network) {
        const char *key = "sfwuFnam";
        const QString path = prompt.getOpenFileName(this, tr("Choose Firmware..."), lastFile(key),
                                                    tr("Secure Firmware Update (*.sfwu)"));
        if (path.isEmpty())
            return;
        if (mFirmwareHelper->uploadFirmwareFile(direct, path, Tebik::FirmwareVersionNumber(-1, -1, -1, -1)))
            QSettings().setValue(QLatin1String(key), path);
        return;
    }
    const char *key = "firmwareFnam";
    const QString path = prompt.getOpenFileName(this, tr("USB Firmware Update"), lastFile(key),
                                                tr("Firmware (*.bin);;Secure Firmware Update (*.sfwu)"));
    if (path.isEmpty())
        return;
    if (mFirmwareHelper->updateViaSerialDrive(connection.serialPort, path))
        QSettings().setValue(QLatin1String(key), path);
}

void SystemManagerWindow::switchToFirmwareUpdateMode(const ManagerDeviceEntry *entry)
{
    const Tebik::ConnectionInfo connection = entry->device()->connectionInfo();
    if (!connection.isSerial()) {
        qWarning() << "switch to fwu: Device is offline.";
        return;
    }
    qDebug() << "Triggering FWU on" << connection.serialPortName();
    const Tebik::V2DeviceCommandFactory factory(Tebik::ConnectionInfo::fromSerialLocation(connection.serialPort), 1);
    // No request and no reply: the device reboots into the update mode and leaves the table.
    mDeviceManager->slipExchanger()->sendCommand(factory.switchToFirmwareUpdateCmd(false));
}

} // namespace Zuv::Man
