// The main window's firmware actions of a device row: a firmware file of the
// user's choice, and the switch of a device on a serial line into the update
// mode in which it shows up as a drive.
#include "zuv/app/mainwindow/systemmanagerwindow.h"
#include "tebik/preset/util/filenames.h"

#include "tebik/config/devicefamily.h"
#include "tebik/device/device.h"
#include "tebik/device/directlyconnecteddevice.h"
#include "tebik/preset/device/firmwareversionnumber.h"
#include "tebik/protocol/transport/slipdataexchanger.h"
#include "tebik/protocol/v2/v2devicecommandfactory.h"
#include "tebik/widgets/guihelpers.h"
#include "tebik/widgets/prompt.h"
#include "tebil/devices/devicemanager.h"
#include "tebil/devices/syncmanagerbase.h"
#include "zuv/devicetable/abstractconwindowfactory.h"
#include "zuv/devicetable/abstractcontrollerwindow.h"
#include "zuv/devicetable/deviceoverviewmodel.h"
#include "zuv/devicetable/managerdeviceentry.h"
#include "zuv/tools/firmware/firmwareupdateuihelper.h"

#include <QAction>
#include <QDebug>
#include <QDialog>
#include <QPointer>
#include <QSettings>
#include <QSignalBlocker>
#include <QStandardPaths>

namespace Zuv::Man {

namespace {

// Serves the firmware and controller actions of a device row. A firmware file goes either over the
// network or through the drive a serial device shows up as, and lastFile gives each of the two
// dialogs its own remembered path. The controller toggle leads through openControllerChecked,
// which tests firmware and preset library before openControllerWindow creates the window or shows
// the existing one. mControllerWindows holds the windows by device, and each refusal on the way
// releases the row's toggle so that it does not stay down without a window.
QString lastFile(const char *key)
{
    return QSettings()
        .value(QLatin1String(key), Tebik::existingUserFolder(QStandardPaths::DesktopLocation))
        .toString();
}

} // namespace

// Chooses the way by connection and device data, not by the file: the network way offers only
// *.sfwu files, the serial way *.bin files as well.
void SystemManagerWindow::uploadCustomFirmware(const ManagerDeviceEntry *entry)
{
    Tebik::Device *device = entry->device();
    // A pseudo-terminal has a null QSerialPortInfo, so the port is the connection's location.
    const Tebik::ConnectionInfo connection = device->connectionInfo();
    auto *direct = qobject_cast<Tebik::DirectlyConnectedDevice *>(device);
    // A device on a serial line still takes the network way if its data says it supports that kind
    // of update.
    const bool network =
        !connection.isSerial() || (direct && Tebil::supportsNetworkFirmwareUpdate(direct->deviceData()));
    Tebik::Prompt &prompt = Tebik::Prompt::instance();
    if (network) {
        const char *key = "sfwuFnam";
        const QString path = prompt.getOpenFileName(this, tr("Choose Firmware..."), lastFile(key),
                                                    tr("Secure Firmware Update (*.sfwu)"));
        if (path.isEmpty())
            return;
        // The path is remembered only after the helper reports success, so a cancelled or failed
        // update leaves the dialog's starting point unchanged.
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
    // The command is sent to a serial location, so a device reached in another way is left alone
    // with a log entry.
    if (!connection.isSerial()) {
        qWarning() << "switch to fwu: Device is offline.";
        return;
    }
    qDebug() << "Triggering FWU on" << connection.serialPortName();
    const Tebik::V2DeviceCommandFactory factory(Tebik::ConnectionInfo::fromSerialLocation(connection.serialPort), 1);
    // No request and no reply: the device reboots into the update mode and leaves the table.
    mDeviceManager->slipExchanger()->sendCommand(factory.switchToFirmwareUpdateCmd(false));
}

// Follows the state of the row's toggle. Hiding keeps the window in mControllerWindows, so the
// next press shows the same window again instead of building a new one.
void SystemManagerWindow::toggleController(const ManagerDeviceEntry *entry, bool isToBeShown)
{
    // Tested before the hiding below: a click that releases the toggle while the window is
    // minimised restores the window, and hiding it would do the opposite.
    if (!isToBeShown && bringBackMinimised(mControllerWindows.value(entry->device()).get(),
                                           mOverviewModel->entryAction(entry->device(),
                                                                       ManagerDeviceEntry::ToggleController)))
        return;
    if (isToBeShown) {
        if (Tebil::SyncManagerBase *sync = entry->syncManager())
            openControllerChecked(sync);
        else
            uncheckControllerToggle(entry->device());
        return;
    }
    if (const std::shared_ptr<QWidget> window = mControllerWindows.value(entry->device()))
        window->hide();
}

// Passes three gates in order: a window factory, good enough firmware, and a current preset
// library. A library update runs in a dialog, so in that case the window opens later, from the
// finished handler.
void SystemManagerWindow::openControllerChecked(Tebil::SyncManagerBase *syncManager)
{
    Tebik::Device *device = syncManager->device();
    Sui::AbstractConWindowFactory *factory = mConWindowFactory;
    if (!factory) {
        qWarning().noquote() << "No controller window for" << device->identityString();
        uncheckControllerToggle(device);
        return;
    }
    const QString text = tr("In order to work with this version of %1, the firmware on \"%2\" needs an update.")
                             .arg(factory->deviceDescription(device), device->name());
    // Turned round because the helper asks whether the firmware is good, while the factory answers
    // whether an update is needed.
    const auto isFirmwareGood = [factory](const Tebik::Device *d) { return !factory->needsFirmwareUpdate(d); };
    if (!mFirmwareHelper->promptFirmwareUpdateNeeded(device, isFirmwareGood, text, true)) {
        uncheckControllerToggle(device);
        return;
    }
    if (!factory->isPresetLibUpdateAvailable(device)) {
        openControllerWindow(syncManager);
        return;
    }
    QDialog *update = factory->openPresetLibSingleDeviceUpdate(device, this);
    if (!update) {
        uncheckControllerToggle(device);
        return;
    }
    // The device may disappear while the dialog is open. The guarded pointer is then null and the
    // handler returns without using it.
    const QPointer<Tebil::SyncManagerBase> guarded(syncManager);
    connect(update, &QDialog::finished, this, [this, guarded](int result) {
        if (!guarded || !mConWindowFactory)
            return;
        // Result 2 opens the window even when the update did not run.
        if (result == 2 || !mConWindowFactory->isPresetLibUpdateAvailable(guarded->device()))
            openControllerWindow(guarded);
        else
            uncheckControllerToggle(guarded->device());
    });
}

// Keeps one window per device: a second request brings the existing window to the front, also when
// it was only hidden. Returns null, with the toggle released, if the factory makes no window.
QWidget *SystemManagerWindow::openControllerWindow(Tebil::SyncManagerBase *syncManager)
{
    Tebik::Device *device = syncManager->device();
    if (const std::shared_ptr<QWidget> existing = mControllerWindows.value(device)) {
        Tebik::showAndActivate(existing.get());
        return existing.get();
    }
    if (!mConWindowFactory)
        return nullptr;
    qDebug().noquote() << "Start Module::Controller"
                       << QStringLiteral("0x%1").arg(Tebik::rawDeviceTypeId(device), 0, 16);
    Sui::AbstractControllerWindow *window = mConWindowFactory->openControllerWindow(
        syncManager, mOverviewModel->entryAction(device, ManagerDeviceEntry::ManageUserPresets));
    if (!window) {
        uncheckControllerToggle(device);
        return nullptr;
    }
    // Closing the window by its own means releases the toggle as well, so the row does not go on
    // showing it as open.
    connect(window, &Sui::AbstractControllerWindow::windowClosed, this,
            [this, device] { uncheckControllerToggle(device); });
    // toggleController finds the window through this entry when it has to hide it; a window not
    // entered here could not be reached from the row.
    mControllerWindows.insert(device, std::shared_ptr<QWidget>(window));
    return window;
}

// Returns true if it has dealt with the click, and the caller then stops. A missing, hidden or
// unminimised window gives false and the caller goes on as usual.
bool SystemManagerWindow::bringBackMinimised(QWidget *window, QAction *toggle)
{
    // The button stays down while its window is open, minimised too: the click that puts it up is the user
    // asking for the window, which a minimised window closed out of sight would not give.
    if (!window || !window->isVisible() || !window->isMinimized())
        return false;
    if (toggle) {
        // The click has already unchecked the action. Without the blocker, checking it again would
        // emit toggled(true), like a fresh request to open the window.
        const QSignalBlocker blocker(toggle);
        toggle->setChecked(true);
    }
    Tebik::showAndActivate(window);
    return true;
}

void SystemManagerWindow::uncheckControllerToggle(const Tebik::Device *device)
{
    // Signals are not blocked here, so a toggle that was down reports its change. One that is
    // already up stays silent, as setChecked does nothing when the state is the same.
    if (QAction *toggle = mOverviewModel->entryAction(device, ManagerDeviceEntry::ToggleController))
        toggle->setChecked(false);
}

} // namespace Zuv::Man
