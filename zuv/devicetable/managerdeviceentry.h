#pragma once

#include <QList>
#include <QMetaMethod>
#include <QMetaType>
#include <QPointer>
#include <QSerialPortInfo>

class QAction;
class QMenu;

namespace Tebik {
class Device;
class PresetListSyncer;
} // namespace Tebik

namespace Tebil {
class SyncManagerBase;
} // namespace Tebil

namespace Zuv::Man {

class DeviceOverviewModel;

/*!
 * One row of the device table: the device and the actions it offers. Each
 * action only emits the model's request signal with this entry; what the
 * request does is the main window's business.
 */
class ManagerDeviceEntry
{
public:
    //! The indexes of actions; callers address actions by them.
    enum DeviceAction {
        Separator1 = 0,
        Separator2 = 1,
        Reset = 2,
        DeviceNetworkSettings = 3,
        UpdateFirmware = 4,
        UploadCustomFirmware = 5,
        SwitchToFirmwareUpdateMode = 6,
        UpdatePresetLibrary = 7,
        UploadCustomPresetLib = 8,
        InstallSpeakerPresets = 9,
        UploadDdd = 10,
        UploadDesignerProject = 11,
        ForceResync = 12,
        ChangeVendorId = 13,
        SendVendorData = 14,
        EditModelInfo = 15,
        ToggleController = 16,
        EraseFlash = 17,
        ResetFlash = 18,
        ResetAudioState = 19,
        EraseAllCustomControllers = 20,
        ResetDeviceToGeneric = 21,
        RebootDevice = 22,
        ManageUserPresets = 23,
        IdentifyDevice = 24,
        MonitorDevice = 25,
        ReturnToEncoderSetting = 26,
        EncoderSettingDemo = 27,
        ConfigureInput = 28,
        RestoreDeviceConsistency = 29,
        SetDevicePin = 30,
        RemovePinProtection = 31,
        LockDeviceScreen = 32,
        ActionCount = 33,
    };

    //! Builds the actions; their state is set by the model's first updateDeviceActions.
    ManagerDeviceEntry(Tebik::Device *device, DeviceOverviewModel *model);
    ~ManagerDeviceEntry();
    ManagerDeviceEntry(const ManagerDeviceEntry &) = delete;
    ManagerDeviceEntry &operator=(const ManagerDeviceEntry &) = delete;

    DeviceOverviewModel *model() const { return mModel; }
    Tebik::Device *device() const { return mDevice; }
    QAction *action(int index) const { return mActions.value(index); }
    const QList<QAction *> &actions() const { return mActions; }
    //! The submenu of the Reset action.
    QMenu *resetMenu() const;
    //! The device menu's entries, in menu order.
    QList<QAction *> menuActions() const;

    //! The model signal the action emits; invalid for the separators and the Reset submenu.
    static QMetaMethod requestSignal(int index);

    //! A null port for network devices.
    QSerialPortInfo serialPort() const;
    Tebik::PresetListSyncer *presetListSyncer() const;
    //! Null when the device has none.
    Tebil::SyncManagerBase *syncManager() const;

private:
    DeviceOverviewModel *mModel;
    Tebik::Device *mDevice;
    QList<QAction *> mActions;
    QPointer<QMenu> mResetMenu;
};

} // namespace Zuv::Man

Q_DECLARE_METATYPE(const Zuv::Man::ManagerDeviceEntry *)
