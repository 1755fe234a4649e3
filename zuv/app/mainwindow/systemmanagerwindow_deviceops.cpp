// The main window's handlers of the device table's maintenance requests:
// confirmations, the requests themselves, their failure messages and the
// per-device service dialogs.
#include "zuv/app/mainwindow/systemmanagerwindow.h"

#include "tebik/device/device.h"
#include "tebik/device/requests/devicerequest.h"
#include "tebik/device/presets/presetlistsyncer.h"
#include "tebik/device/presets/presetlistsynceruserbase.h"
#include "tebik/device/requests/simplecommandrequest.h"
#include "tebik/protocol/abstractdevicecommandfactory.h"
#include "tebik/protocol/v2/deviceerrorcode.h"
#include "tebik/widgets/guihelpers.h"
#include "tebik/widgets/prompt.h"
#include "tebik/config/sharedpresetfunctions.h"
#include "tebil/cus/devicesyncer.h"
#include "tebil/devices/devicemanager.h"
#include "tebil/devices/syncmanagerbase.h"
#include "tebil/devices/projectdeviceuploader.h"
#include "tebil/mock/bsamockdevice.h"
#include "zuv/app/devicedialogs/deviceinfodialog.h"
#include "zuv/app/devicedialogs/encodersimulationdialog.h"
#include "zuv/app/devicedialogs/modelinfodialog.h"
#include "zuv/app/devicedialogs/setpassworddialog.h"
#include "zuv/app/devicedialogs/userpresetmanagerwindow.h"
#include "zuv/app/devicedialogs/vendordatadialog.h"
#include "zuv/app/devicedialogs/vendoriddialog.h"
#include "zuv/devicetable/abstractconwindowfactory.h"
#include "zuv/devicetable/deviceoverviewmodel.h"
#include "zuv/devicetable/devicetoolprompts.h"
#include "zuv/devicetable/managerdeviceentry.h"
#include "zuv/tools/devicedoctor/devicedoctordialog.h"
#include "zuv/tools/firmware/firmwareupdateuihelper.h"

#include "ui_systemmanagerwindow.h"

#include <QDebug>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>

namespace Zuv::Man {

namespace {

//! A modal box of the main window; device names never turn into markup.
QAbstractButton *runBox(QMessageBox &box)
{
    box.setTextFormat(Qt::PlainText);
    return Tebik::Prompt::instance().exec(box);
}

//! The dirty-preset question of recalls; true when the user chose to go on.
bool confirmDiscardChanges(QWidget *parent, const QString &text, const QString &discardText)
{
    QMessageBox box(QMessageBox::Question, SystemManagerWindow::tr("Discard Changes to Current Preset?"), text,
                    QMessageBox::Discard | QMessageBox::Cancel, parent);
    box.button(QMessageBox::Discard)->setText(discardText);
    return runBox(box) == box.button(QMessageBox::Discard);
}

QString errorNumber(quint16 code)
{
    return QString::number(code);
}

} // namespace

void SystemManagerWindow::wireDeviceOperations()
{
    const DeviceOverviewModel *m = mOverviewModel;
    connect(m, &DeviceOverviewModel::showDeviceInfoRequested, this, &SystemManagerWindow::openDeviceInfo);
    connect(m, &DeviceOverviewModel::eraseFlashRequested, this, &SystemManagerWindow::eraseFlash);
    connect(m, &DeviceOverviewModel::eraseCusConsRequested, this, &SystemManagerWindow::eraseCusCons);
    connect(m, &DeviceOverviewModel::resetLivePresetRequested, this, &SystemManagerWindow::resetLivePreset);
    connect(m, &DeviceOverviewModel::resetDeviceRequested, this, &SystemManagerWindow::resetDevice);
    connect(m, &DeviceOverviewModel::rebootRequested, this, &SystemManagerWindow::rebootDevice);
    connect(m, &DeviceOverviewModel::refreshDeviceRequested, this, &SystemManagerWindow::refreshDevice);
    connect(m, &DeviceOverviewModel::openVendorIdDialogRequested, this, &SystemManagerWindow::openVendorId);
    connect(m, &DeviceOverviewModel::openVendorDataDialogRequested, this, &SystemManagerWindow::openVendorData);
    connect(m, &DeviceOverviewModel::openModelInfoDialogRequested, this, &SystemManagerWindow::openModelInfo);
    connect(m, &DeviceOverviewModel::showUserPresetManagerRequested, this,
            [this](const ManagerDeviceEntry *entry) { openUserPresetManager(entry->device()); });
    connect(m, &DeviceOverviewModel::presetRecallRequested, this, &SystemManagerWindow::recallPreset);
    connect(m, &DeviceOverviewModel::returnToEncoderSettingRequested, this,
            &SystemManagerWindow::returnToEncoderSetting);
    connect(m, &DeviceOverviewModel::setPasswordRequested, this, &SystemManagerWindow::openSetPassword);
    connect(m, &DeviceOverviewModel::removePasswordRequested, this, &SystemManagerWindow::removePin);
    connect(m, &DeviceOverviewModel::encoderSimulationRequested, this, &SystemManagerWindow::openEncoderSimulation);
    connect(m, &DeviceOverviewModel::setInputFailed, this, &SystemManagerWindow::showSetInputFailure);
    connect(m, &DeviceOverviewModel::deviceDoctorRequested, this,
            [this](const ManagerDeviceEntry *entry) { openDeviceDoctor(entry ? entry->device() : nullptr); });
    connect(ui->deviceTableView, &QAbstractItemView::clicked, this, &SystemManagerWindow::onDeviceTableClicked);
    connect(mDeviceManager, &Tebil::DeviceManager::syncFailed, this, &SystemManagerWindow::showSyncFailure);
}

void SystemManagerWindow::showOperationFailure(Operation operation, const QString &deviceName, int reason,
                                               quint16 errorCode)
{
    struct Texts
    {
        const char *rejectedTitle;
        const char *rejected;
        const char *timeoutTitle;
        const char *timeout;
        const char *otherTitle;
        const char *other;
        QMessageBox::Icon rejectedIcon;
    };
    static const Texts texts[] = {
        {QT_TR_NOOP("Error Erasing Flash"), QT_TR_NOOP("\"%1\" rejected our request to erase the flash memory. (Error %2)"),
         QT_TR_NOOP("Timeout Erasing Flash"),
         QT_TR_NOOP("We couldn't get an answer from \"%1\" to our request to erase the flash memory."),
         QT_TR_NOOP("Error Erasing Flash"),
         QT_TR_NOOP("Something went wrong while trying to erase flash on %1. (technical reason #%2). "),
         QMessageBox::Warning},
        {QT_TR_NOOP("Error Erasing Custom Controllers"),
         QT_TR_NOOP("\"%1\" rejected our request to erase the Custom Controllers. (Error %2)"),
         QT_TR_NOOP("Timeout Erasing Custom Controllers"),
         QT_TR_NOOP("We couldn't get an answer from \"%1\" to our request to erase all Custom Controllers."),
         QT_TR_NOOP("Error Erasing Custom Controllers"),
         QT_TR_NOOP("Something went wrong while trying to erase all Custom Controllers on %1. (technical reason #%2). "),
         QMessageBox::Warning},
        {QT_TR_NOOP("Error Resetting Audio State"),
         QT_TR_NOOP("\"%1\" rejected our request to reset the audio state. (Error %2)"),
         QT_TR_NOOP("Timeout Resetting Audio State"),
         QT_TR_NOOP("We couldn't get an answer from \"%1\" to our request to reset the audio state."),
         QT_TR_NOOP("Error Resetting Audio State"),
         QT_TR_NOOP("Something went wrong while trying to reset the audio state on %1. (technical reason #%2). "),
         QMessageBox::Warning},
        {QT_TR_NOOP("Error Resetting Device To Generic"),
         QT_TR_NOOP("\"%1\" rejected our request to erase the flash memory. (%2) Model information was left unchanged."),
         QT_TR_NOOP("Timeout Resetting Device To Generic"),
         QT_TR_NOOP("We couldn't get an answer from \"%1\" to our request to erase the flash memory. Model "
                    "information was left unchanged."),
         QT_TR_NOOP("Error Resetting Device To Generic"),
         QT_TR_NOOP("Something went wrong while trying to erase flash on %1. (technical reason #%2). Model "
                    "information was left unchanged."),
         QMessageBox::Warning},
        {QT_TR_NOOP("Failed Triggering Reboot"), QT_TR_NOOP("\"%1\" rejected our request to reboot. (Error %2)"),
         QT_TR_NOOP("Reboot Command Timed Out"), QT_TR_NOOP("Received no answer from \"%1\" to our request to reboot."),
         QT_TR_NOOP("Application Error while Triggering Reboot"),
         QT_TR_NOOP("An unexpected error occurred. Our request to reboot \"%1\" probably didn't have any effect "
                    "(technical reason #%2). "),
         QMessageBox::Critical},
        {QT_TR_NOOP("Input Switch Failed"), QT_TR_NOOP("\"%1\" rejected our request to switch the input. (Error %2)"),
         QT_TR_NOOP("Input Switch Failed"),
         QT_TR_NOOP("We couldn't get an answer from \"%1\" to our request to switch the input."),
         QT_TR_NOOP("Input Switch Failed"),
         QT_TR_NOOP("Ouch. Looks like there is a bug in this application. The preset recall on \"%1\" probably "
                    "didn't work (technical reason #%2). Please contact our support team."),
         QMessageBox::Warning},
    };
    const Texts &t = texts[int(operation)];
    QMessageBox::Icon icon = QMessageBox::Critical;
    QString title;
    QString text;
    if (reason == Tebik::AbstractRequest::Rejected) {
        icon = t.rejectedIcon;
        title = tr(t.rejectedTitle);
        // The reset to generic names the status; the others give its number.
        const QString status = operation == Operation::ResetToGeneric
            ? Tebik::deviceErrorCodeText(Tebik::DeviceErrorCode(errorCode))
            : errorNumber(errorCode);
        text = tr(t.rejected).arg(deviceName, status);
    } else if (reason == Tebik::AbstractRequest::TimedOut) {
        icon = QMessageBox::Warning;
        title = tr(t.timeoutTitle);
        text = tr(t.timeout).arg(deviceName);
    } else {
        title = tr(t.otherTitle);
        text = tr(t.other).arg(deviceName).arg(reason);
    }
    QMessageBox box(icon, title, text, QMessageBox::Ok, this);
    runBox(box);
}

void SystemManagerWindow::eraseFlash(const ManagerDeviceEntry *entry, bool keepVendorData)
{
    Tebik::Device *device = entry->device();
    const QString name = device->name();
    QMessageBox box(QMessageBox::Question, keepVendorData ? tr("Reset Flash") : tr("Erase Flash"),
                    keepVendorData ? tr("Erase all user settings on %1?").arg(name) : tr("Erase all data on %1?").arg(name),
                    QMessageBox::Yes | QMessageBox::No, this);
    if (runBox(box) != box.button(QMessageBox::Yes))
        return;
    Tebik::AbstractRequest *request = device->createEraseRequest(keepVendorData ? Tebik::Device::UserSettings : 0);
    connect(request, &Tebik::AbstractRequest::failed, this, [this, name, request](Tebik::AbstractRequest::FailureReason reason) {
        showOperationFailure(Operation::EraseFlash, name, reason, request->errorCode().code());
    });
}

void SystemManagerWindow::eraseCusCons(const ManagerDeviceEntry *entry)
{
    Tebik::Device *device = entry->device();
    const QString name = device->name();
    if (!Sui::askEraseCusCons(name, this))
        return;
    Tebik::AbstractRequest *request =
        device->createEraseRequest(Tebik::Device::CusCons | Tebik::Device::UserSettings);
    connect(request, &Tebik::AbstractRequest::failed, this, [this, name, request](Tebik::AbstractRequest::FailureReason reason) {
        showOperationFailure(Operation::EraseCusCons, name, reason, request->errorCode().code());
    });
}

void SystemManagerWindow::resetLivePreset(const ManagerDeviceEntry *entry)
{
    Tebik::Device *device = entry->device();
    const QString name = device->name();
    if (!Sui::confirmDestructive(this, tr("Reset Audio State"),
                                 tr("Resetting audio state on %1 will lose all changes not saved to a preset.").arg(name),
                                 tr("Perform Reset"), Qt::PlainText))
        return;
    Tebik::AbstractRequest *request =
        device->createEraseRequest(Tebik::Device::LivePreset | Tebik::Device::UserSettings);
    connect(request, &Tebik::AbstractRequest::failed, this, [this, name, request](Tebik::AbstractRequest::FailureReason reason) {
        showOperationFailure(Operation::ResetAudio, name, reason, request->errorCode().code());
    });
}

bool SystemManagerWindow::supportsGenericReset(const Tebik::Device *device)
{
    const Tebik::FirmwareVersionNumber firmware = Tebik::firmwareVersionOf(device);
    return firmware >= Tebik::FirmwareVersionNumber(1, 0, 4, 5)
        || (firmware >= Tebik::FirmwareVersionNumber(1, 0, 3, 12) && firmware < Tebik::FirmwareVersionNumber(1, 0, 4, 0));
}

void SystemManagerWindow::resetDevice(const ManagerDeviceEntry *entry)
{
    Tebik::Device *device = entry->device();
    const QString name = device->name();
    if (!mFirmwareHelper->promptFirmwareUpdateNeeded(
            device, &SystemManagerWindow::supportsGenericReset,
            tr("The firmware currently installed on \"%1\" does not support this feature.").arg(name), false))
        return;
    QMessageBox box(QMessageBox::Warning, tr("Reset Device to Generic"),
                    tr("Erase all data on \"%1\" and reset its type and model information to \"%2\"?")
                        .arg(name, Tebil::deviceTypeNameLookup(135)),
                    QMessageBox::Yes | QMessageBox::No, this);
    if (runBox(box) != box.button(QMessageBox::Yes))
        return;
    Tebik::AbstractRequest *request = device->createEraseRequest(0);
    connect(request, &Tebik::AbstractRequest::failed, this, [this, name, request](Tebik::AbstractRequest::FailureReason reason) {
        showOperationFailure(Operation::ResetToGeneric, name, reason, request->errorCode().code());
    });
    connect(request, &Tebik::AbstractRequest::finished, this,
            [this, device] { Tebil::resetDeviceToGeneric(device, this); });
}

void SystemManagerWindow::rebootDevice(const ManagerDeviceEntry *entry)
{
    auto *request = new Tebik::SimpleCommandRequest(entry->device(), [](const Tebik::AbstractDeviceCommandFactory *factory) {
        return QList<Tebik::DeviceCommand>{factory->reboot()};
    });
    connect(request, &Tebik::AbstractRequest::failed, this, [this, request](Tebik::AbstractRequest::FailureReason reason) {
        showOperationFailure(Operation::Reboot, request->device() ? request->device()->name() : QString(), reason,
                             request->errorCode().code());
    });
    request->start();
}

void SystemManagerWindow::showSetInputFailure(Tebik::DeviceRequest *request, Tebik::AbstractRequest::FailureReason reason)
{
    showOperationFailure(Operation::InputSwitch, request && request->device() ? request->device()->name() : QString(),
                         reason, request ? request->errorCode().code() : 0);
}

void SystemManagerWindow::removePin(const ManagerDeviceEntry *entry)
{
    Tebik::Device *device = entry->device();
    const QString name = device->name();
    QMessageBox box(QMessageBox::Question, tr("Remove PIN Protection on \"%1\"?").arg(name),
                    tr("Make the device touchscreen accessible without any PIN on \"%1\".").arg(name),
                    QMessageBox::Ok | QMessageBox::Cancel, this);
    box.button(QMessageBox::Ok)->setText(tr("Remove PIN"));
    if (runBox(box) != box.button(QMessageBox::Ok))
        return;
    QByteArray record(14, '\0');
    record[0] = char(0x0A);
    record[1] = char(0x0E);
    record[2] = char(0x03);
    Tebik::AbstractRequest *request = Tebik::createSubmitDeviceDataRequest(device, record, 255);
    connect(request, &Tebik::AbstractRequest::failed, this,
            [this, name](Tebik::AbstractRequest::FailureReason reason) { showPinRemovalFailure(name, reason); });
    connect(request, &Tebik::AbstractRequest::finished, this,
            [this, name] { Tebik::showStatusMessage(this, tr("The PIN protection of \"%1\" is removed.").arg(name)); });
}

void SystemManagerWindow::showPinRemovalFailure(const QString &deviceName, int reason)
{
    QMessageBox box(QMessageBox::Critical, tr("Remove PIN Protection failed on \"%1\"").arg(deviceName),
                    tr("Failed to unset the PIN on \"%1\":\n%2")
                        .arg(deviceName,
                             Tebik::AbstractRequest::failureReasonText(Tebik::AbstractRequest::FailureReason(reason))),
                    QMessageBox::Close, this);
    runBox(box);
}

void SystemManagerWindow::recallPreset(Tebik::Device *device, Tebik::PresetInfoList::Index index)
{
    Tebik::PresetListSyncer *syncer = device ? device->presetListSyncer() : nullptr;
    if (!syncer)
        return;
    qDebug() << "Recalling preset" << index << "on" << device->identityString() << "...";
    if (syncer->activeDirty()
        && !confirmDiscardChanges(
            this, tr("Switching Preset will irrevocably discard the unsaved changes made to the current preset."),
            tr("Switch Preset and Discard Changes")))
        return;
    Tebik::AbstractRequest *request = syncer->recallPreset(index, 0);
    connect(request, &Tebik::AbstractRequest::failed, this, [this, request](Tebik::AbstractRequest::FailureReason reason) {
        Sui::showPresetRecallError(this, request, reason);
    });
}

void SystemManagerWindow::returnToEncoderSetting(const ManagerDeviceEntry *entry)
{
    // Only the encoder devices offer this, and theirs is a user-preset syncer.
    auto *syncer = qobject_cast<Tebik::PresetListSyncerUserBase *>(entry->presetListSyncer());
    if (!syncer) {
        qWarning() << "returnToEncoderSetting: the device has no encoder setting to return to";
        return;
    }
    qDebug() << "Returning" << syncer->logPrefix() << "to encoder setting...";
    if (syncer->activeDirty()
        && !confirmDiscardChanges(this, tr("Returning to encoder setting discards all changes made to the current preset."),
                                  tr("Return to Encoder and Discard Changes")))
        return;
    Tebik::AbstractRequest *request = syncer->returnToEncoderSetting();
    connect(request, &Tebik::AbstractRequest::failed, this, [this, request](Tebik::AbstractRequest::FailureReason reason) {
        Sui::showPresetRecallError(this, request, reason);
    });
    const QString name = entry->device()->name();
    connect(request, &Tebik::AbstractRequest::finished, this, [this, name] {
        Tebik::showStatusMessage(this, tr("\"%1\" runs the preset of its encoder setting again.").arg(name));
    });
}

void SystemManagerWindow::refreshDevice(const ManagerDeviceEntry *entry)
{
    if (Tebil::SyncManagerBase *sync = entry->syncManager()) {
        sync->resyncCategories(true);
        return;
    }
    const QSerialPortInfo port = entry->serialPort();
    if (!port.isNull() || !port.systemLocation().isEmpty()) {
        mDeviceManager->initSerialDevice(port.systemLocation());
        return;
    }
    qWarning() << "refreshDevice is not implemented for this type";
}

void SystemManagerWindow::onDeviceTableClicked(const QModelIndex &index)
{
    const int available = index.data(DeviceOverviewModel::SyncAvailableRole).toInt();
    auto *sync = index.data(DeviceOverviewModel::SyncManagerRole).value<Tebil::SyncManagerBase *>();
    if (!sync)
        return;
    if (available == DeviceOverviewModel::MayRetry) {
        sync->resyncCategories(false);
    } else if (available == DeviceOverviewModel::MayTakeOver) {
        if (Sui::askTakeOverConnection(sync->device(), this))
            sync->takeOverAndResync();
    }
}

void SystemManagerWindow::openModelInfo(const ManagerDeviceEntry *entry)
{
    if (!entry->device()->allComponentsOnline()) {
        qWarning() << "open model info: Device is offline.";
        return;
    }
    ModelInfoDialog dialog(entry->device(), this);
    Tebik::Prompt::instance().execDialog(dialog);
}

void SystemManagerWindow::openVendorData(const ManagerDeviceEntry *entry)
{
    if (!entry->device()->allComponentsOnline()) {
        qWarning() << "open vendor data: Device is offline.";
        return;
    }
    VendorDataDialog dialog(entry->device(), &mVendorInfo, this);
    Tebik::Prompt::instance().execDialog(dialog);
}

void SystemManagerWindow::openVendorId(const ManagerDeviceEntry *entry)
{
    if (!entry->device()->allComponentsOnline()) {
        qWarning() << "change vendor id: Device is offline.";
        return;
    }
    VendorIdDialog dialog(entry->device(), &mVendorInfo, this);
    Tebik::Prompt::instance().execDialog(dialog);
}

void SystemManagerWindow::openEncoderSimulation(const ManagerDeviceEntry *entry)
{
    // Only simulated arrays have encoders to turn; the dialog works on one.
    auto *simulated = qobject_cast<Tebil::BsaMockDevice *>(entry->device());
    if (!simulated) {
        qWarning() << "encoder simulation: not a simulated array" << entry->device()->identityString();
        return;
    }
    EncoderSimulationDialog dialog(simulated, this);
    Tebik::Prompt::instance().execDialog(dialog);
}

void SystemManagerWindow::setConWindowFactory(Sui::AbstractConWindowFactory *factory)
{
    disconnect(mOverviewModel, &DeviceOverviewModel::openInputConfigurationRequested, this,
               &SystemManagerWindow::openInputConfiguration);
    mConWindowFactory = factory;
    // Connected first: the rows offer "Configure" only while someone handles it.
    if (factory && factory->offersInputConfiguration())
        connect(mOverviewModel, &DeviceOverviewModel::openInputConfigurationRequested, this,
                &SystemManagerWindow::openInputConfiguration);
    mOverviewModel->setControllerWindowFactory(factory);
    if (factory)
        factory->setWindowStyleSheet(mStyleSheet);
    if (mVirtualDeviceManagerAction)
        mVirtualDeviceManagerAction->setVisible(factory && factory->hasVirtualDeviceManager());
}

void SystemManagerWindow::showScenarioDevice(const char *method, QObject *scenarioDevice)
{
    QWidget *dad = openHmxSystem();
    // The array designer's window offers the slot once its device editor is part of it.
    if (dad && !QMetaObject::invokeMethod(dad, method, Q_ARG(QObject *, scenarioDevice)))
        qWarning() << "The array designer cannot show a scenario device:" << method;
}

void SystemManagerWindow::openInputConfiguration(const ManagerDeviceEntry *entry)
{
    Tebil::SyncManagerBase *sync = entry->syncManager();
    if (!mConWindowFactory || !sync) {
        qWarning() << "open input configuration: no input configuration for" << entry->device()->identityString();
        return;
    }
    mConWindowFactory->openInputConfiguration(sync, this);
}

void SystemManagerWindow::openDeviceDoctor(Tebik::Device *device)
{
    if (!device)
        return;
    Sui::DeviceDoctorDialog dialog(device, mFirmwareRepo, this);
    Tebik::Prompt::instance().execDialog(dialog);
}

void SystemManagerWindow::openDeviceInfo(const ManagerDeviceEntry *entry)
{
    DeviceInfoDialog dialog(entry->device(), &mVendorInfo, this);
    Tebik::Prompt::instance().execDialog(dialog);
}

void SystemManagerWindow::openSetPassword(const ManagerDeviceEntry *entry)
{
    SetPasswordDialog dialog(entry->device(), this);
    Tebik::Prompt::instance().execDialog(dialog);
}

QWidget *SystemManagerWindow::openUserPresetManager(Tebik::Device *device)
{
    Tebil::SyncManagerBase *sync = device ? mDeviceManager->syncManagerFor(device) : nullptr;
    if (!sync)
        return nullptr;
    if (QWidget *existing = mUserPresetWindows.value(device)) {
        Tebik::showAndActivate(existing);
        return existing;
    }
    auto *window = new UserPresetManagerWindow(sync, mDeviceManager->userPresetModel(device), this);
    connect(window, &UserPresetManagerWindow::deviceDoctorRequested, this, &SystemManagerWindow::openDeviceDoctor);
    window->setStyleSheet(mStyleSheet);
    window->show();
    mUserPresetWindows.insert(device, window);
    return window;
}

void SystemManagerWindow::showSyncFailure(Tebik::Device *device, Tebil::SyncFail errorCode,
                                          Tebik::AbstractRequest::FailureReason reason)
{
    const QString name = device ? device->name() : QString();
    const QString reasonText = Tebik::AbstractRequest::failureReasonText(reason);
    QString title;
    QString text;
    switch (errorCode) {
    case Tebil::SelectInput:
        title = tr("Failed Selecting Input");
        text = tr("An error occurred when trying to select input: %1").arg(reasonText);
        break;
    case Tebil::SetName:
        title = tr("Failed Setting Name");
        text = tr("An error occurred when trying to set name: %1").arg(reasonText);
        break;
    case Tebil::SendMasterGain:
        title = tr("Failed Sending Master Gain");
        text = tr("An error occurred when trying to send Master Gain: %1").arg(reasonText);
        break;
    case Tebil::UploadUserPreset:
        title = tr("Failed Uploading User Preset");
        text = tr("The preset could not be uploaded to %1.").arg(name);
        break;
    case Tebil::UploadImportedPreset:
        title = tr("Failed Uploading Imported Preset");
        text = tr("The preset could not be uploaded to %1.").arg(name);
        break;
    case Tebil::ObtainBasePreset:
        title = tr("Failed Uploading Imported Preset");
        text = tr("The base preset could not be obtained from \"%1\".").arg(name);
        break;
    case Tebil::RecallPreset:
        title = tr("Failed Recalling Preset");
        text = tr("An error occurred when trying to recall preset: %1").arg(reasonText);
        break;
    case Tebil::RecallNewPreset:
        title = tr("Failed Recalling New Preset");
        text = tr("An error occurred when trying to recall the new preset: %1").arg(reasonText);
        break;
    }
    QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok);
    runBox(box);
}

void SystemManagerWindow::eraseCusCon(const Tebil::Cus::OverviewModel::Entry *entry)
{
    auto *syncer = qobject_cast<Tebil::Cus::DeviceSyncer *>(entry ? entry->cusCon() : nullptr);
    if (!syncer)
        return;
    const QString name = Tebil::Cus::definitionName(syncer).toHtmlEscaped();
    QList<Tebik::Device *> online;
    QList<Tebik::Device *> offline;
    const QSet<Tebik::Device *> devices = syncer->devices();
    for (Tebik::Device *device : devices)
        (device->allComponentsOnline() ? online : offline).append(device);
    const auto byUniqueId = [](const Tebik::Device *a, const Tebik::Device *b) { return a->uniqueId() < b->uniqueId(); };
    std::sort(online.begin(), online.end(), byUniqueId);
    std::sort(offline.begin(), offline.end(), byUniqueId);
    const Tebik::CusConDefinition &definition = syncer->definition();
    const int named = definition.nDevicesInvolved;

    const auto confirmed = [this](const QString &title, const QString &text, Qt::TextFormat format) {
        QMessageBox box(QMessageBox::Information, title, text, QMessageBox::Ok | QMessageBox::Cancel, this);
        box.setTextFormat(format);
        return Tebik::Prompt::instance().exec(box) == box.button(QMessageBox::Ok);
    };
    if (online.isEmpty()) {
        if (confirmed(tr("Remove Controller from View"),
                      tr("All Devices belonging to the Custom Controller \"%1\" are currently offline, so we cannot "
                         "erase it on any Device. The Custom Controller will just be removed from our view.")
                          .arg(Tebil::Cus::definitionName(syncer)),
                      Qt::PlainText))
            syncer->exterminate();
        return;
    }
    QString title;
    QString text;
    if (offline.isEmpty() && named == int(definition.dataSources.size())) {
        title = tr("Erasing Custom Controller");
        text = tr("<p>The Custom Controller \"%1\" will be erased on:</p>%2<p>Erasing CusCons may lead to sudden "
                  "changes of output levels, therefore remember to <b>turn off all input signals</b> on these "
                  "devices!</p>")
                   .arg(name, cusConDeviceList(online, 0));
    } else {
        title = tr("Erasing Partial Custom Controller");
        text = tr("<p>The Custom Controller \"%1\" will be erased on all online devices, these are currently:</p>%2"
                  "<p>The following devices cannot be reached at the moment:</p>%3<p>Don't forget that erasing "
                  "CusCons may lead to sudden changes of output levels, so please <b>turn off all input "
                  "signals</b> on these devices!</p>")
                   .arg(name, cusConDeviceList(online, 0), cusConDeviceList(offline, named - int(devices.size())));
    }
    if (confirmed(title, text, Qt::RichText))
        syncer->eraseFromDevices();
}

QString SystemManagerWindow::cusConDeviceList(const QList<Tebik::Device *> &devices, int unknownCount)
{
    QString html = QStringLiteral("<ul>");
    for (const Tebik::Device *device : devices)
        html += QStringLiteral("<li>") + device->name().toHtmlEscaped() + QStringLiteral("</li>");
    if (unknownCount > 0)
        html += QStringLiteral("<li><i>+ ") + QString::number(unknownCount) + tr(" unknown devices") + QStringLiteral("</i></li>");
    html += QStringLiteral("</ul>");
    return html;
}

} // namespace Zuv::Man
