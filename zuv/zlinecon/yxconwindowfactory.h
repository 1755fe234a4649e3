#pragma once

#include "zuv/devicetable/abstractconwindowfactory.h"

#include <QObject>
#include <QPointer>

#include <functional>

namespace Tebik {
class DeviceConfigRepo;
}

namespace Tebil {
class DeviceManager;
class FirmwareRepositoryUniversal;
class ScenarioConfiguration;
class SyncManagerAmp2;
namespace Cus {
class Manager;
}
namespace Dad {
class DeviceTypeExpert;
}
} // namespace Tebil

namespace Zuv::Sui {
class FirmwareUpdateUIHelper;
}

namespace ZlineCon {
class MockDeviceDialog;
}

/*!
 * The line controller's maker of windows: the controller window of a
 * device of its line, the input, output and add-channel dialogs over any
 * preset of that line, the preset-library windows and the virtual device
 * manager. What belongs to the main window it reaches through the services
 * the main window hands in, so that it needs no link to the main window.
 */
class YxConWindowFactory : public QObject, public Zuv::Sui::AbstractConWindowFactory
{
    Q_OBJECT

public:
    //! The main window's own services; an empty one does nothing.
    struct MainWindowServices
    {
        std::function<void(Tebil::SyncManagerBase *)> promptFirmwareUpdate;
        std::function<void(Tebik::Device *)> openUserPresetManager;
        std::function<void(QObject *)> showDeviceInDad;
        std::function<void(QObject *)> syncDeviceInDad;
    };

    //! Nothing is owned; mainWindow is the Qt parent and parents the virtual device manager.
    YxConWindowFactory(Tebil::ScenarioConfiguration *configuration, Tebil::Cus::Manager *cusManager,
                       Tebil::DeviceManager *deviceManager, Zuv::Sui::FirmwareUpdateUIHelper *firmwareHelper,
                       QWidget *mainWindow, MainWindowServices services = {});
    ~YxConWindowFactory() override;

    //! The main window the factory was made for comes to the front.
    void raiseMainWindow() override;

    Zuv::Sui::AbstractControllerWindow *openControllerWindow(Tebil::SyncManagerBase *syncManager,
                                                             QAction *userPresetsAction) override;
    QString deviceDescription(const Tebik::Device *device) const override;
    //! Below firmware 0.104.3.10 the controller window cannot work with the device.
    bool needsFirmwareUpdate(const Tebik::Device *device) const override;
    bool isPresetLibUpdateAvailable(const Tebik::Device *device) const override;
    //! Device type 176; the component descriptions do not matter.
    bool isSupportedDevice(const Tebik::DeviceData &data, const QByteArrayList &descriptionEntries) const override;
    void setWindowStyleSheet(const QString &styleSheet) override { mStyleSheet = styleSheet; }
    const QString &windowStyleSheet() const { return mStyleSheet; }
    bool hasVirtualDeviceManager() const override { return true; }
    void showVirtualDeviceManager() override;
    ZlineCon::MockDeviceDialog *virtualDeviceManager() const { return mVirtualDeviceManager; }

    bool offersInputConfiguration() const override { return true; }
    void openInputConfiguration(Tebil::SyncManagerBase *syncManager, QWidget *parent) override;
    QWidget *openInputSettings(std::unique_ptr<Tebil::PresetProvider> provider, QWidget *parent) override;
    QWidget *openOutputSettings(std::unique_ptr<Tebil::PresetProvider> provider,
                                const Tebik::XoverPresetInfoProvider &infos, QWidget *parent) override;
    QWidget *openAddChannelWizard(std::unique_ptr<Tebil::PresetProvider> provider,
                                  const std::optional<Tebik::TIAddr> &channel, QWidget *parent) override;
    void openPresetLibSingleDeviceUpload(Tebik::Device *device, QWidget *parent) override;
    QDialog *openPresetLibSingleDeviceUpdate(Tebik::Device *device, QWidget *parent) override;
    bool offersDddBrowser() const override { return true; }
    void openDddBrowser(std::shared_ptr<Tebil::DsdDddFacade> facade, QWidget *parent) override;
    const Tebil::Dad::DeviceTypeExpert *deviceTypeExpert() const override { return mTypeExpert.get(); }

    void showDeviceInDad(QObject *scenarioDevice) override;
    void syncDeviceInDad(QObject *scenarioDevice) override;
    void requestFirmwareUpdate(Tebil::SyncManagerBase *syncManager) override;
    void openUserPresetManager(Tebil::SyncManagerBase *syncManager) override;

private:
    //! The device's Amp2 sync manager from the device manager; null after the critical line naming the operation.
    Tebil::SyncManagerAmp2 *amp2SyncManagerOf(Tebik::Device *device, const char *operation) const;

    Tebil::ScenarioConfiguration *mConfiguration;
    const Tebik::DeviceConfigRepo *mRepository;
    Tebil::FirmwareRepositoryUniversal *mFirmware;
    Tebil::Cus::Manager *mCusManager;
    Tebil::DeviceManager *mDeviceManager;
    Zuv::Sui::FirmwareUpdateUIHelper *mFirmwareHelper;
    MainWindowServices mServices;
    ZlineCon::MockDeviceDialog *mVirtualDeviceManager;
    std::unique_ptr<Tebil::Dad::DeviceTypeExpert> mTypeExpert;
    QString mStyleSheet;
};
