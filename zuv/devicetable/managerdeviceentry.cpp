/*
 * Builds a row's actions from one table indexed by the action enum and ties them, apart from the
 * separators and Reset, to request signals of the model. From then on an activation only emits a
 * signal that carries this entry. entrySignal is the lookup shared by the constructor and
 * requestSignal; the few actions with other signals are wired by hand in the one and answered by
 * hand in the other. The entry owns its actions and the Reset submenu and deletes both.
 */
#include "zuv/devicetable/managerdeviceentry.h"

#include "tebik/device/device.h"
#include "tebik/widgets/style/globalstyleparams.h"
#include "tebil/devices/syncmanagerbase.h"
#include "zuv/devicetable/deviceoverviewmodel.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QMetaMethod>

namespace Zuv::Man {

namespace {

// Rows are found by position, so a new action needs its row at the same place as its number in
// DeviceAction. The array size catches a row too many but not a missing one: the rows after it
// would shift and the last would be filled with nulls.
struct ActionSpec
{
    // Null for the separators, which actionText turns into an empty string.
    const char *text;
    const char *icon;
    // False for texts shown as written, without a lookup in the translations.
    bool translated;
};

// Index order; the texts of the upload, PIN and lock actions change with the device. Every entry of the device's
// menu shows a picture of its own job, or the bare ones look forgotten beside the others: a PIN is not the lock of
// the device's screen, and each upload shows what it brings. The Reset submenu's entries show none. An install
// shows a package, as the main window's installs do: the loudspeaker is the mute buttons' picture. The firmware
// update mode is a switch, not the array designer's Sync; restoring consistency is a repair, not a computation;
// the model info is the label the device carries, not the pencil of a rename.
constexpr ActionSpec actionSpecs[ManagerDeviceEntry::ActionCount] = {
    {nullptr, nullptr, false},
    {nullptr, nullptr, false},
    {QT_TRANSLATE_NOOP("Zuv::Man::DeviceOverviewModel", "Reset"), "reset", true},
    {QT_TRANSLATE_NOOP("Zuv::Man::DeviceOverviewModel", "Device/Network Settings..."), "settings", true},
    {QT_TRANSLATE_NOOP("Zuv::Man::DeviceOverviewModel", "Update Firmware..."), "download", true},
    {QT_TRANSLATE_NOOP("Zuv::Man::DeviceOverviewModel", "Upload Custom Firmware..."), "chip", true},
    {QT_TRANSLATE_NOOP("Zuv::Man::DeviceOverviewModel", "Switch to Firmware Update Mode"), "switch-mode", true},
    {QT_TRANSLATE_NOOP("Zuv::Man::DeviceOverviewModel", "Update Preset Library..."), "books", true},
    {QT_TRANSLATE_NOOP("Zuv::Man::DeviceOverviewModel", "Upload Custom Preset Lib..."), "files-up", true},
    {QT_TRANSLATE_NOOP("Zuv::Man::DeviceOverviewModel", "Install %1 Speaker Presets..."), "package", true},
    {QT_TRANSLATE_NOOP("Zuv::Man::DeviceOverviewModel", "Upload %1..."), "device-tablet-up", true},
    {QT_TRANSLATE_NOOP("Zuv::Man::DeviceOverviewModel", "Upload Designer Project"), "folder-up", true},
    {QT_TRANSLATE_NOOP("Zuv::Man::DeviceOverviewModel", "Force Resync"), "refresh", true},
    {QT_TRANSLATE_NOOP("Zuv::Man::DeviceOverviewModel", "Change Vendor Id..."), "id-badge", true},
    {"Send Vendor Data...", "send", false},
    {QT_TRANSLATE_NOOP("Zuv::Man::DeviceOverviewModel", "Edit Model Info..."), "tag", true},
    {"", "bar-chart", false},
    {QT_TRANSLATE_NOOP("Zuv::Man::DeviceOverviewModel", "Erase Flash"), nullptr, true},
    {QT_TRANSLATE_NOOP("Zuv::Man::DeviceOverviewModel", "Reset Flash"), nullptr, true},
    {QT_TRANSLATE_NOOP("Zuv::Man::DeviceOverviewModel", "Reset Audio State"), nullptr, true},
    {QT_TRANSLATE_NOOP("Zuv::Man::DeviceOverviewModel", "Erase All Custom Controllers"), nullptr, true},
    {QT_TRANSLATE_NOOP("Zuv::Man::DeviceOverviewModel", "Reset Device to Generic"), nullptr, true},
    {QT_TRANSLATE_NOOP("Zuv::Man::DeviceOverviewModel", "Reboot Device"), "power", true},
    {QT_TRANSLATE_NOOP("Zuv::Man::DeviceOverviewModel", "Manage User Presets..."), "user", true},
    {QT_TRANSLATE_NOOP("Zuv::Man::DeviceOverviewModel", "Identify Device"), "bulb", true},
    {QT_TRANSLATE_NOOP("Zuv::Man::DeviceOverviewModel", "Monitor Device..."), "computer", true},
    {QT_TRANSLATE_NOOP("Zuv::Man::DeviceOverviewModel", "Return to Encoder Setting"), "arrow-back-up", true},
    {"Encoder Setting (DEMO)", "adjustments", false},
    {QT_TRANSLATE_NOOP("Zuv::Man::DeviceOverviewModel", "Configure"), nullptr, true},
    {QT_TRANSLATE_NOOP("Zuv::Man::DeviceOverviewModel", "Restore Device Consistency..."), "heart-pulse", true},
    {QT_TRANSLATE_NOOP("Zuv::Man::DeviceOverviewModel", "Set Device PIN..."), "pin", true},
    {QT_TRANSLATE_NOOP("Zuv::Man::DeviceOverviewModel", "Remove PIN Protection"), "shield-off", true},
    {QT_TRANSLATE_NOOP("Zuv::Man::DeviceOverviewModel", "Lock Device Screen"), "lock", true},
};

//! The signal each plain action emits, by index; null for those handled apart.
using EntrySignal = void (DeviceOverviewModel::*)(const ManagerDeviceEntry *);

// Null for the separators, Reset, ToggleController, EraseFlash and ResetFlash. The signals of the
// last three carry one more argument, which does not fit EntrySignal, so the constructor and
// requestSignal treat them separately.
EntrySignal entrySignal(int index)
{
    using M = DeviceOverviewModel;
    using E = ManagerDeviceEntry;
    switch (index) {
    case E::DeviceNetworkSettings: return &M::showDeviceInfoRequested;
    case E::UpdateFirmware: return &M::guidedFirmwareUpdateRequested;
    case E::UploadCustomFirmware: return &M::guidedFirmwareUploadRequested;
    case E::SwitchToFirmwareUpdateMode: return &M::switchToFirmwareUploadRequested;
    case E::UpdatePresetLibrary: return &M::updatePresetLibRequested;
    case E::UploadCustomPresetLib: return &M::uploadPresetLibRequested;
    case E::InstallSpeakerPresets: return &M::installCrossBrandPresetsRequested;
    case E::UploadDdd: return &M::uploadDddRequested;
    case E::UploadDesignerProject: return &M::uploadDeveloperProjectRequested;
    case E::ForceResync: return &M::refreshDeviceRequested;
    case E::ChangeVendorId: return &M::openVendorIdDialogRequested;
    case E::SendVendorData: return &M::openVendorDataDialogRequested;
    case E::EditModelInfo: return &M::openModelInfoDialogRequested;
    case E::ResetAudioState: return &M::resetLivePresetRequested;
    case E::EraseAllCustomControllers: return &M::eraseCusConsRequested;
    case E::ResetDeviceToGeneric: return &M::resetDeviceRequested;
    case E::RebootDevice: return &M::rebootRequested;
    case E::ManageUserPresets: return &M::showUserPresetManagerRequested;
    case E::IdentifyDevice: return &M::sendIdentifyRequested;
    case E::MonitorDevice: return &M::monitorRequested;
    case E::ReturnToEncoderSetting: return &M::returnToEncoderSettingRequested;
    case E::EncoderSettingDemo: return &M::encoderSimulationRequested;
    case E::ConfigureInput: return &M::openInputConfigurationRequested;
    case E::RestoreDeviceConsistency: return &M::deviceDoctorRequested;
    case E::SetDevicePin: return &M::setPasswordRequested;
    case E::RemovePinProtection: return &M::removePasswordRequested;
    case E::LockDeviceScreen: return &M::toggleLockingStateRequested;
    default: return nullptr;
    }
}

// The %1 is filled in after the translation, so a translated text has to keep it. Only the two
// indexes tested below have one.
QString actionText(int index)
{
    const ActionSpec &spec = actionSpecs[index];
    if (!spec.text)
        return QString();
    // The context has to equal the one in the QT_TRANSLATE_NOOP marks, or the lookup fails and the
    // source text appears.
    QString text = spec.translated ? QCoreApplication::translate("Zuv::Man::DeviceOverviewModel", spec.text)
                                   : QString::fromLatin1(spec.text);
    if (index == ManagerDeviceEntry::InstallSpeakerPresets)
        text = text.arg(QStringLiteral("Brenholt"));
    else if (index == ManagerDeviceEntry::UploadDdd)
        text = text.arg(QStringLiteral("ddd").toUpper());
    return text;
}

} // namespace

// Order matters: the actions have to be in the list before the submenu and the connections pick
// them out by index. The lambdas capture this, which holds because the destructor deletes the
// actions and their connections go with them.
ManagerDeviceEntry::ManagerDeviceEntry(Tebik::Device *device, DeviceOverviewModel *model)
    : mModel(model)
    , mDevice(device)
{
    // Without style parameters the actions are built all the same, just with no icons.
    Tebik::GlobalStyleParams *style = Tebik::GlobalStyleParams::instance();
    for (int i = 0; i < ActionCount; ++i) {
        // Whatever the parent, the entry deletes every action with itself.
        QObject *parent = i == EncoderSettingDemo || i == ConfigureInput ? nullptr : model;
        auto *action = new QAction(actionText(i), parent);
        if (actionSpecs[i].icon && style)
            action->setIcon(style->icon(QString::fromLatin1(actionSpecs[i].icon), 1));
        if (i == Separator1 || i == Separator2)
            action->setSeparator(true);
        mActions << action;
    }

    // The parent widget may destroy the menu before the entry goes; the QPointer then turns null.
    mResetMenu = new QMenu(model->parentWidget());
    mResetMenu->setToolTipsVisible(true);
    for (int i : {ResetAudioState, EraseAllCustomControllers, ResetFlash, EraseFlash, ResetDeviceToGeneric})
        mResetMenu->addAction(mActions.at(i));
    mActions.at(Reset)->setMenu(mResetMenu);

    for (int i = 0; i < ActionCount; ++i) {
        if (const EntrySignal signal = entrySignal(i)) {
            QObject::connect(mActions.at(i), &QAction::triggered, model, [this, signal] { Q_EMIT(mModel->*signal)(this); });
        }
    }
    QAction *toggle = mActions.at(ToggleController);
    toggle->setCheckable(true);
    // toggled reports each change of the check state, also one made in code with setChecked,
    // whereas triggered reports an activation. Setting the state from code therefore sends the
    // request too, unless signals are blocked.
    QObject::connect(toggle, &QAction::toggled, model,
                     [this](bool isToBeShown) { Q_EMIT mModel->toggleControllerRequested(this, isToBeShown); });
    // Both flash actions share one signal; the flag tells them apart, false for EraseFlash and
    // true for ResetFlash.
    QObject::connect(mActions.at(EraseFlash), &QAction::triggered, model,
                     [this] { Q_EMIT mModel->eraseFlashRequested(this, false); });
    QObject::connect(mActions.at(ResetFlash), &QAction::triggered, model,
                     [this] { Q_EMIT mModel->eraseFlashRequested(this, true); });
}

ManagerDeviceEntry::~ManagerDeviceEntry()
{
    // The menu refers to the actions; it goes first. Its parent widget may outlive the entry.
    delete mResetMenu.data();
    // Deleting an action also takes it out of its parent's children, so those with the model as
    // parent are not deleted twice. This holds only while the entry goes before the model deletes
    // its own children.
    qDeleteAll(mActions);
}

// Has to mirror the connections made in the constructor: an action wired there to another signal
// needs the same change here. EraseFlash and ResetFlash give the same signal, so the result alone
// does not identify the action.
QMetaMethod ManagerDeviceEntry::requestSignal(int index)
{
    switch (index) {
    case ToggleController: return QMetaMethod::fromSignal(&DeviceOverviewModel::toggleControllerRequested);
    case EraseFlash:
    case ResetFlash: return QMetaMethod::fromSignal(&DeviceOverviewModel::eraseFlashRequested);
    default: break;
    }
    const EntrySignal signal = entrySignal(index);
    return signal ? QMetaMethod::fromSignal(signal) : QMetaMethod();
}

// Null once the parent widget has destroyed the menu.
QMenu *ManagerDeviceEntry::resetMenu() const
{
    return mResetMenu.data();
}

// The order is listed here, apart from the enum's numbers, which callers use as addresses. The
// five submenu entries are reached through Reset and are left out, and so are ToggleController and
// ConfigureInput; a new action appears in the menu only when it is added here.
QList<QAction *> ManagerDeviceEntry::menuActions() const
{
    static const int order[] = {DeviceNetworkSettings, IdentifyDevice, ManageUserPresets, MonitorDevice,
                                ForceResync, ReturnToEncoderSetting, EncoderSettingDemo, Separator1,
                                SetDevicePin, RemovePinProtection, LockDeviceScreen, UpdatePresetLibrary,
                                UploadCustomPresetLib, InstallSpeakerPresets, UploadDdd, UploadDesignerProject,
                                Separator2, UpdateFirmware, UploadCustomFirmware, SwitchToFirmwareUpdateMode,
                                RestoreDeviceConsistency, Reset, RebootDevice, ChangeVendorId, SendVendorData,
                                EditModelInfo};
    QList<QAction *> result;
    for (int i : order)
        result << mActions.at(i);
    return result;
}

QSerialPortInfo ManagerDeviceEntry::serialPort() const
{
    const Tebik::ConnectionInfo info = mDevice->connectionInfo();
    return info.isSerial() ? QSerialPortInfo(info.serialPort) : QSerialPortInfo();
}

Tebik::PresetListSyncer *ManagerDeviceEntry::presetListSyncer() const
{
    return mDevice->presetListSyncer();
}

// Asks the model at each call and keeps no pointer of its own, so there is none here to go stale.
Tebil::SyncManagerBase *ManagerDeviceEntry::syncManager() const
{
    return mModel->syncManagerFor(mDevice);
}

} // namespace Zuv::Man
