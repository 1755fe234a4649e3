#pragma once

#include "tebil/devices/presetprovider.h"

#include <QByteArrayList>
#include <QString>

#include <memory>

class QAction;
class QDialog;
class QWidget;

namespace Tebik {
class Device;
class DeviceData;
} // namespace Tebik

namespace Tebik {
class TIAddr;
} // namespace Tebik

namespace Tebil {
class DsdDddFacade;
class PaddFacadeBuiltInLib;
class SyncManagerBase;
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

    // The channel dialogs of a scenario amplifier's preset. Each dialog takes
    // the provider over, deletes itself when closed and is returned; a factory
    // without them returns null.
    //! insertAt: where the new channel goes; null lets the wizard choose.
    virtual QWidget *openAddChannelWizard(std::unique_ptr<Tebil::PresetProvider> provider, const Tebik::TIAddr *insertAt,
                                          QWidget *parent)
    {
        Q_UNUSED(provider)
        Q_UNUSED(insertAt)
        Q_UNUSED(parent)
        return nullptr;
    }
    virtual QDialog *openInputSettings(std::unique_ptr<Tebil::PresetProvider> provider, QWidget *parent)
    {
        Q_UNUSED(provider)
        Q_UNUSED(parent)
        return nullptr;
    }
    virtual QDialog *openOutputSettings(std::unique_ptr<Tebil::PresetProvider> provider,
                                        std::shared_ptr<Tebil::DsdDddFacade> crossoverInfos,
                                        std::shared_ptr<Tebil::PaddFacadeBuiltInLib> powerAmpPresets, QWidget *parent)
    {
        Q_UNUSED(provider)
        Q_UNUSED(crossoverInfos)
        Q_UNUSED(powerAmpPresets)
        Q_UNUSED(parent)
        return nullptr;
    }

    //! A controller window exists for the device.
    virtual bool isSupportedDevice(const Tebik::DeviceData &data, const QByteArrayList &descriptionEntries) const = 0;
};

} // namespace Zuv::Sui
