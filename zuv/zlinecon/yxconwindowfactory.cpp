/*
 * Opens the line controller's windows and dialogs for callers that know only the abstract factory
 * interface. Methods that need a live device first narrow its sync manager to the Amp2 kind, and
 * when that fails they log a critical line and open nothing. Settings dialogs and the wizard work
 * on a preset provider instead, so they need no device. Modal dialogs go through one helper and
 * delete themselves on closing, while the controller window outlives its closing. Requests meant
 * for the main window are forwarded to the callbacks given at construction.
 */
#include "zuv/zlinecon/yxconwindowfactory.h"
#include "tebik/widgets/guihelpers.h"
#include "tebik/widgets/windowgeometry.h"

#include "tebik/config/dcruniversal.h"
#include "tebik/device/device.h"
#include "tebil/devices/devicemanager.h"
#include "tebil/devices/presetprovidersma2.h"
#include "tebil/devices/syncmanageramp2.h"
#include "tebil/scenario/scenarioconfiguration.h"
#include "tebil/speakerdefs/libraries/dsddddfacade.h"
#include "tebil/speakerdefs/libraries/properspeakerlibrary.h"
#include "tebil/speakerdefs/systems/devicetypeexpert.h"
#include "tebil/zlinecon/controllerwindowlogic.h"
#include "zuv/tools/presetlib/amp2presetlibuploaddialog.h"
#include "zuv/zlinecon/wizard/addchannelwizard.h"
#include "zuv/zlinecon/controllerwindow.h"
#include "zuv/zlinecon/xoverpresets/dddbrowser.h"
#include "zuv/zlinecon/routing/inputsettingsdialog.h"
#include "zuv/zlinecon/mockdevicedialog.h"
#include "zuv/zlinecon/routing/outputsettingsdialog.h"

#include <QDebug>

namespace {

constexpr int LineControllerDeviceType = 176;

//! The opener keeps no reference: the dialog is modal to its window and goes when closed.
template <typename Dialog>
Dialog *openWindowModal(Dialog *dialog)
{
    // open() returns at once, so the attribute has to be in place before the user can close the
    // dialog. The returned pointer dangles after closing; a caller that keeps it needs a QPointer.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return dialog;
}

//! A sync manager of any other family cannot drive the line controller's windows.
Tebil::SyncManagerAmp2 *amp2SyncManager(Tebil::SyncManagerBase *syncManager, const char *operation)
{
    // qobject_cast gives null for a null pointer as well as for another class, so a missing sync
    // manager ends in the same log line and null result.
    auto *amp2 = qobject_cast<Tebil::SyncManagerAmp2 *>(syncManager);
    if (!amp2)
        qCritical().noquote() << QStringLiteral("%1: not the sync manager of a line controller device")
                                     .arg(QLatin1String(operation));
    return amp2;
}

} // namespace

// The configuration is dereferenced here and again by later calls, so it must not be null and must
// outlive the factory. The repository and firmware members are declared before the virtual device
// manager and are therefore set by the time its constructor receives them.
YxConWindowFactory::YxConWindowFactory(Tebil::ScenarioConfiguration *configuration, Tebil::Cus::Manager *cusManager,
                                       Tebil::DeviceManager *deviceManager,
                                       Zuv::Sui::FirmwareUpdateUIHelper *firmwareHelper, QWidget *mainWindow,
                                       MainWindowServices services)
    : QObject(mainWindow)
    , mConfiguration(configuration)
    , mRepository(configuration->deviceConfigRepo())
    , mFirmware(configuration->firmwareRepository())
    , mCusManager(cusManager)
    , mDeviceManager(deviceManager)
    , mFirmwareHelper(firmwareHelper)
    , mServices(std::move(services))
    , mVirtualDeviceManager(new ZlineCon::MockDeviceDialog(mRepository, deviceManager, mFirmware, mainWindow))
    , mTypeExpert(std::make_unique<Tebil::Dad::DeviceTypeExpert>(configuration->speakerLibrary()))
{
}

// Defined here because the header only forward-declares DeviceTypeExpert, and unique_ptr needs the
// complete type to delete it.
YxConWindowFactory::~YxConWindowFactory() = default;

void YxConWindowFactory::raiseMainWindow()
{
    if (auto *window = qobject_cast<QWidget *>(parent()))
        Tebik::showAndActivate(window);
}

Zuv::Sui::AbstractControllerWindow *YxConWindowFactory::openControllerWindow(Tebil::SyncManagerBase *syncManager,
                                                                             QAction *userPresetsAction)
{
    Tebil::SyncManagerAmp2 *amp2 = amp2SyncManager(syncManager, "openControllerWindow");
    if (!amp2)
        return nullptr;
    // Without a parent this is a top-level window, so the main window does not delete it through
    // Qt ownership.
    auto *window = new ZlineCon::ControllerWindow(mRepository, amp2, userPresetsAction, this, mCusManager,
                                                  mConfiguration->speakerLibraryModel(), nullptr);
    // The style sheet is read once, so a later setWindowStyleSheet() reaches only windows opened
    // after it. The geometry key below pads the device id to eight hex digits: id 0x1a2b gives
    // "lineControllerWindowGeometry/00001a2b".
    window->setStyleSheet(mStyleSheet);
    // Closing only hides the window; its owner decides when it goes.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    // Each device's window opens where the user left it, and always on the screen.
    Tebik::keepWindowOnScreen(window, QStringLiteral("lineControllerWindowGeometry/%1")
                                          .arg(amp2->device()->uniqueId(), 8, 16, QLatin1Char('0')));
    window->show();
    return window;
}

QString YxConWindowFactory::deviceDescription(const Tebik::Device *device) const
{
    return ZlineCon::controllerWindowTitle(device);
}

bool YxConWindowFactory::needsFirmwareUpdate(const Tebik::Device *device) const
{
    return device->deviceData().firmwareVersion() < Tebik::FirmwareVersionNumber(0, 104, 3, 10);
}

bool YxConWindowFactory::isPresetLibUpdateAvailable(const Tebik::Device *device) const
{
    return Tebil::isPresetLibUpdateAvailable(device, mConfiguration->dsdPresetLibFacade().get(), nullptr);
}

bool YxConWindowFactory::isSupportedDevice(const Tebik::DeviceData &data, const QByteArrayList &) const
{
    return data.deviceTypeId() == LineControllerDeviceType;
}

void YxConWindowFactory::showVirtualDeviceManager()
{
    mVirtualDeviceManager->showNormal();
}

void YxConWindowFactory::openInputConfiguration(Tebil::SyncManagerBase *syncManager, QWidget *parent)
{
    // Wrapping the live sync manager in a provider lets a device use the same dialog as any other
    // preset.
    if (Tebil::SyncManagerAmp2 *amp2 = amp2SyncManager(syncManager, "openInputSettingsForDevice"))
        openInputSettings(std::make_unique<Tebil::PresetProviderSma2>(amp2), parent);
}

QWidget *YxConWindowFactory::openInputSettings(std::unique_ptr<Tebil::PresetProvider> provider, QWidget *parent)
{
    // The dialog takes a raw pointer, so release() ends this method's ownership and nothing here
    // deletes the provider afterwards.
    return openWindowModal(new ZlineCon::InputSettingsDialog(provider.release(), parent));
}

QWidget *YxConWindowFactory::openOutputSettings(std::unique_ptr<Tebil::PresetProvider> provider,
                                                const Tebik::XoverPresetInfoProvider &infos, QWidget *parent)
{
    return openWindowModal(new ZlineCon::OutputSettingsDialog(provider.release(), infos, Tebik::TIAddr(), parent));
}

QWidget *YxConWindowFactory::openAddChannelWizard(std::unique_ptr<Tebil::PresetProvider> provider,
                                                  const std::optional<Tebik::TIAddr> &channel, QWidget *parent)
{
    // Both branches are wrapped in AddChannelRequest to give the conditional one common type. An
    // empty optional asks for a new channel; a set one carries its address as the existing
    // channel.
    const ZlineCon::AddChannelRequest request =
        channel ? ZlineCon::AddChannelRequest(ZlineCon::ExistingChannel{*channel})
                : ZlineCon::AddChannelRequest(ZlineCon::NewChannel{});
    return openWindowModal(
        new ZlineCon::AddChannelWizardDad(std::move(provider), request, mConfiguration->dsdDddFacade(), parent));
}

Tebil::SyncManagerAmp2 *YxConWindowFactory::amp2SyncManagerOf(Tebik::Device *device, const char *operation) const
{
    auto *amp2 = qobject_cast<Tebil::SyncManagerAmp2 *>(mDeviceManager->syncManagerFor(device));
    // The log line copes with a null device by printing an empty identity.
    if (!amp2)
        qCritical().noquote() << QStringLiteral("%1: No SMA2 available for").arg(QLatin1String(operation))
                              << (device ? device->identityString() : QString());
    return amp2;
}

void YxConWindowFactory::openPresetLibSingleDeviceUpload(Tebik::Device *device, QWidget *parent)
{
    Tebil::SyncManagerAmp2 *amp2 = amp2SyncManagerOf(device, "openPresetLibSingleDeviceUpload");
    if (!amp2)
        return;
    // The dialog's maker may return null, in which case nothing opens.
    if (auto *dialog = Zuv::Sui::Amp2PresetLibUploadDialog::createForLibraryFile(amp2, mConfiguration, parent))
        openWindowModal(dialog);
}

QDialog *YxConWindowFactory::openPresetLibSingleDeviceUpdate(Tebik::Device *device, QWidget *parent)
{
    Tebil::SyncManagerAmp2 *amp2 = amp2SyncManagerOf(device, "openPresetLibSingleDeviceUpdate");
    if (!amp2)
        return nullptr;
    auto *dialog =
        Zuv::Sui::Amp2PresetLibUploadDialog::createForBuiltInLibrary(amp2, mConfiguration, mFirmwareHelper, parent);
    // Null therefore means either no Amp2 sync manager or no dialog; only the first is logged
    // here.
    return dialog ? openWindowModal(dialog) : nullptr;
}

void YxConWindowFactory::openDddBrowser(std::shared_ptr<Tebil::DsdDddFacade> facade, QWidget *parent)
{
    // Shown with show() rather than open(), so this method does not make the browser modal. Moving
    // the shared pointer in hands over this call's share of the facade.
    auto *browser = new ZlineCon::DddBrowser(std::move(facade), parent);
    browser->setAttribute(Qt::WA_DeleteOnClose);
    browser->show();
}

void YxConWindowFactory::showDeviceInDad(QObject *scenarioDevice)
{
    // Calling an empty std::function throws, so each forwarding method tests its service first.
    if (mServices.showDeviceInDad)
        mServices.showDeviceInDad(scenarioDevice);
}

void YxConWindowFactory::syncDeviceInDad(QObject *scenarioDevice)
{
    if (mServices.syncDeviceInDad)
        mServices.syncDeviceInDad(scenarioDevice);
}

void YxConWindowFactory::requestFirmwareUpdate(Tebil::SyncManagerBase *syncManager)
{
    // The sync manager is passed on unchecked, null included, so the service has to cope with
    // that.
    if (mServices.promptFirmwareUpdate)
        mServices.promptFirmwareUpdate(syncManager);
}

void YxConWindowFactory::openUserPresetManager(Tebil::SyncManagerBase *syncManager)
{
    // The service takes a device, so the sync manager is dereferenced here and must be tested as
    // well.
    if (mServices.openUserPresetManager && syncManager)
        mServices.openUserPresetManager(syncManager->device());
}
