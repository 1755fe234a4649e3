#pragma once

#include <QByteArrayList>
#include <QString>

class QAction;
class QDialog;
class QWidget;

namespace Tebik {
class Device;
class DeviceData;
} // namespace Tebik

namespace Tebil {
class SyncManagerBase;
} // namespace Tebil

namespace Zuv::Sui {

class AbstractControllerWindow;

/*!
 * The maker of controller windows, as far as the device table and the main
 * window ask it: whether a device has a controller window, what a device
 * needs before its window may open, and the windows themselves. The window
 * factory of the line controller implements it.
 */
class AbstractConWindowFactory
{
public:
    virtual ~AbstractConWindowFactory() = default;

    //! What the device is, as the firmware prompts name it.
    virtual QString deviceDescription(const Tebik::Device *device) const = 0;
    //! The device's firmware is too old for its controller window.
    virtual bool needsFirmwareUpdate(const Tebik::Device *device) const = 0;
    //! The device's preset library is older than the one delivered.
    virtual bool isPresetLibUpdateAvailable(const Tebik::Device *device) const = 0;
    //! The non-modal preset-library update of one device; it emits QDialog::finished when done.
    virtual QDialog *openPresetLibSingleDeviceUpdate(Tebik::Device *device, QWidget *parent) = 0;
    /*!
     * A new controller window for the sync manager's device, shown and not
     * deleted on close; userPresetsAction is the device's "Manage User
     * Presets..." action for the window to offer. The caller owns the window.
     */
    virtual AbstractControllerWindow *openControllerWindow(Tebil::SyncManagerBase *syncManager,
                                                           QAction *userPresetsAction) = 0;

    //! A controller window exists for the device.
    virtual bool isSupportedDevice(const Tebik::DeviceData &data, const QByteArrayList &descriptionEntries) const = 0;
};

} // namespace Zuv::Sui
