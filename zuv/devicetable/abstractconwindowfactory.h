#pragma once

#include "tebik/preset/tree/tiaddr.h"
#include "tebil/devices/presetprovider.h"

#include <QByteArrayList>
#include <QCoreApplication>
#include <QString>

#include <memory>
#include <optional>

class QAction;
class QDialog;
class QObject;
class QWidget;

namespace Tebik {
class Device;
class DeviceData;
class XoverPresetInfoProvider;
} // namespace Tebik

namespace Tebil {
class DsdDddFacade;
class SyncManagerBase;
namespace Dad {
class DeviceTypeExpert;
} // namespace Dad
} // namespace Tebil

namespace Zuv::Sui {

class AbstractControllerWindow;

/*!
 * The maker of controller windows, as far as the device table and the main
 * window ask it: whether a device has a controller window, what a device
 * needs before its window may open, the windows themselves and the input
 * configuration of a device. The window factory of the line controller
 * implements it; what a factory does not override offers nothing.
 */
class AbstractConWindowFactory
{
public:
    virtual ~AbstractConWindowFactory() = default;

    //! The application's name as users see it, translated in "Config".
    virtual QString applicationName() const
    {
        return QCoreApplication::translate("Config", "Brenholt Tarvos");
    }
    //! Brings the application's main window to the front; nothing without one.
    virtual void raiseMainWindow() {}

    //! What the device is, as the firmware prompts name it.
    virtual QString deviceDescription(const Tebik::Device *device) const
    {
        Q_UNUSED(device)
        return QString();
    }
    //! The device's firmware is too old for its controller window.
    virtual bool needsFirmwareUpdate(const Tebik::Device *device) const
    {
        Q_UNUSED(device)
        return false;
    }
    //! The device's preset library is older than the one delivered.
    virtual bool isPresetLibUpdateAvailable(const Tebik::Device *device) const
    {
        Q_UNUSED(device)
        return false;
    }
    //! Opens the upload of a preset library of the user's choice to one device; by default nothing opens.
    virtual void openPresetLibSingleDeviceUpload(Tebik::Device *device, QWidget *parent)
    {
        Q_UNUSED(device)
        Q_UNUSED(parent)
    }
    //! The non-modal preset-library update of one device, which emits QDialog::finished when done; null: none.
    virtual QDialog *openPresetLibSingleDeviceUpdate(Tebik::Device *device, QWidget *parent)
    {
        Q_UNUSED(device)
        Q_UNUSED(parent)
        return nullptr;
    }
    //! The factory browses definition files; without it no definition file opens for browsing.
    virtual bool offersDddBrowser() const { return false; }
    //! Shows a preset browser window over the facade, which the window keeps; by default nothing shows.
    virtual void openDddBrowser(std::shared_ptr<Tebil::DsdDddFacade> facade, QWidget *parent)
    {
        Q_UNUSED(facade)
        Q_UNUSED(parent)
    }
    /*!
     * A new controller window for the sync manager's device, shown and not
     * deleted on close; userPresetsAction is the device's "Manage User
     * Presets..." action for the window to offer. The caller owns the window;
     * null when the factory has none.
     */
    virtual AbstractControllerWindow *openControllerWindow(Tebil::SyncManagerBase *syncManager,
                                                           QAction *userPresetsAction)
    {
        Q_UNUSED(syncManager)
        Q_UNUSED(userPresetsAction)
        return nullptr;
    }

    //! The factory opens input configurations; without it the device table offers none.
    virtual bool offersInputConfiguration() const { return false; }
    //! Opens the input configuration of the device behind the sync manager; by default nothing opens.
    virtual void openInputConfiguration(Tebil::SyncManagerBase *syncManager, QWidget *parent)
    {
        Q_UNUSED(syncManager)
        Q_UNUSED(parent)
    }

    //! A controller window exists for the device.
    virtual bool isSupportedDevice(const Tebik::DeviceData &data, const QByteArrayList &descriptionEntries) const = 0;

    //! The style sheet of the controller windows opened from now on.
    virtual void setWindowStyleSheet(const QString &styleSheet) { Q_UNUSED(styleSheet) }
    //! The factory builds virtual devices; the main window then offers "Show Virtual Device Manager".
    virtual bool hasVirtualDeviceManager() const { return false; }
    virtual void showVirtualDeviceManager() {}

    /*!
     * The input settings of the provider's preset, window-modal and deleted on
     * close; the dialog takes the provider over. Null: the factory has none.
     */
    virtual QWidget *openInputSettings(std::unique_ptr<Tebil::PresetProvider> provider, QWidget *parent)
    {
        Q_UNUSED(provider)
        Q_UNUSED(parent)
        return nullptr;
    }
    //! The output settings of the provider's preset with the crossover presets the infos know; as above.
    virtual QWidget *openOutputSettings(std::unique_ptr<Tebil::PresetProvider> provider,
                                        const Tebik::XoverPresetInfoProvider &infos, QWidget *parent)
    {
        Q_UNUSED(provider)
        Q_UNUSED(infos)
        Q_UNUSED(parent)
        return nullptr;
    }
    /*!
     * The add-channel wizard on the provider's preset: without a channel it
     * adds one, with one it changes that channel's speaker preset; as above.
     */
    virtual QWidget *openAddChannelWizard(std::unique_ptr<Tebil::PresetProvider> provider,
                                          const std::optional<Tebik::TIAddr> &channel, QWidget *parent)
    {
        Q_UNUSED(provider)
        Q_UNUSED(channel)
        Q_UNUSED(parent)
        return nullptr;
    }
    //! Names device types by the installed definitions; null when the factory has no expert.
    virtual const Tebil::Dad::DeviceTypeExpert *deviceTypeExpert() const { return nullptr; }

    //! The array designer shows the scenario device in its device editor.
    virtual void showDeviceInDad(QObject *scenarioDevice) { Q_UNUSED(scenarioDevice) }
    //! As showDeviceInDad, then the editor synchronises it with its physical device.
    virtual void syncDeviceInDad(QObject *scenarioDevice) { Q_UNUSED(scenarioDevice) }
    //! The main window's firmware prompt in front of the controller window of the device.
    virtual void requestFirmwareUpdate(Tebil::SyncManagerBase *syncManager) { Q_UNUSED(syncManager) }
    //! The main window's user preset manager of the sync manager's device.
    virtual void openUserPresetManager(Tebil::SyncManagerBase *syncManager) { Q_UNUSED(syncManager) }
};

} // namespace Zuv::Sui
