#pragma once

#include "tebik/binpreset/infolists/presetinfolist.h"
#include "tebik/device/requests/abstractrequest.h"
#include "tebil/devconfig/devicetexts.h"
#include "tebil/cusui/overviewmodel.h"
#include "tebil/devices/syncfail.h"
#include "tebil/scenario/file/scenariodbmanager.h"
#include "zuv/app/updates/systemupdatechecker.h"

#include <QHostAddress>
#include <QList>
#include <QMainWindow>
#include <QModelIndex>
#include <QMap>
#include <QPointer>

#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class CusConCreatorWindow;
class PresetManager;
class CusConMainWindow;

class HmxDeveloperWindow;
namespace Tebik {
class CusConDefinition;
struct CusConValues;
class Device;
class DeviceConfigRepo;
class DeviceRequest;
} // namespace Tebik

namespace Tebil {
class DbManager;
class DCRUniversal;
class DsdDddFacade;
class ScenarioConfiguration;
class SystemConnectedDevicesModel;
class SystemProjectManager;
class XoverPresetMimeData;
class DeviceManager;
class FirmwareRepositoryUniversal;
class SyncManagerBase;
namespace Cus {
class AbstractCusCon;
class Manager;
class OverviewModel;
} // namespace Cus
namespace Dad {
class DeviceTypeExpert;
} // namespace Dad
} // namespace Tebil

namespace Zuv::Dad {
class DddManagerWindow;
class DsdManagerWindow;
} // namespace Zuv::Dad

namespace Zuv::Sui {
class AbstractConWindowFactory;
class FirmwareUpdateUIHelper;
} // namespace Zuv::Sui

namespace Zuv::Mui {
class DesignerPresetModel;
class PresetManagerModel;
class DeviceLoggingWindow;
class DeviceModelNamer;
} // namespace Zuv::Mui

class DevTools;

namespace Zuv::Man {

namespace Ui {
class SystemManagerWindow;
} // namespace Ui

class DemoCusConLists;
class DemoDeviceController;
class DemoDeviceRegistry;
class DeviceOverviewModel;
class DeviceSortFilterModel;
class PresetLibSource;
class LogFileView;
class ManagerDeviceEntry;
class SoftwareUpdateNotificationDialog;

/*!
 * The application's main window and the owner of its long-lived objects: the
 * device manager, the device table with its model and filter, the demo
 * devices, the Designer working database and the log view. It makes them once,
 * in a fixed order, and passes them down by pointer. Modules that are not
 * part of the application yet stay null, and what would lead to them is
 * hidden.
 */
class SystemManagerWindow : public QMainWindow
{
    Q_OBJECT

public:
    //! The device table's proxy, which can hide devices that are not wholly online.
    using DeviceSortFilterModel = Zuv::Man::DeviceSortFilterModel;

    //! What the start of the application decided; tests may move the firmware folders.
    struct Options
    {
        bool developerMode = false;
        bool demoDevices = false;
        int flashSizeMbit = 16;
        //! Null: every network interface.
        QHostAddress interfaceAddress;
        //! Empty: ":/vendor/firmware" and the installation's "presetlib" folder.
        QString firmwareDir;
        QString presetLibDir;
        //! Empty: "demo-projects" beside the executable.
        QString demoFolder;
        //! Empty: the speaker definitions built into the application.
        QString builtInSpeakerLibPath;
        //! The maker's web service; empty switches the update check and "View Changelog" off.
        QString updateServiceAddress = QString::fromLatin1(Zuv::Man::updateServiceAddress);
    };

    //! What the array designer's window is made over; everything is owned by the main window.
    struct DadWindowContext
    {
        Tebil::ScenarioDbManager *scenarioDb = nullptr;
        Zuv::Dad::DsdManagerWindow *dsdManagerWindow = nullptr;
        Zuv::Dad::DddManagerWindow *dddManagerWindow = nullptr;
        Sui::AbstractConWindowFactory *conWindowFactory = nullptr;
        Tebil::ScenarioConfiguration *scenarioConfig = nullptr;
        Tebil::SystemProjectManager *projectManager = nullptr;
        Tebil::SystemConnectedDevicesModel *connectedDevicesModel = nullptr;
        //! The parent of the window; its user-preset and device-doctor requests go to these.
        QWidget *parent = nullptr;
        std::function<void(Tebik::Device *)> openUserPresetManager;
        std::function<void(Tebik::Device *)> openDeviceDoctor;
    };
    /*!
     * Makes the array designer's window. The array designer registers its
     * maker; the window it returns opens project files through its slot
     * openProjectFile(QString path, bool isTemporary).
     */
    using DadWindowMaker = std::function<QWidget *(const DadWindowContext &)>;
    //! Replaces the maker of every later window; an empty maker leaves the array designer closed.
    static void setDadWindowMaker(DadWindowMaker maker);
    static bool hasDadWindowMaker();

    //! The repository is not owned and must outlive the window.
    SystemManagerWindow(const Tebil::DCRUniversal *configRepo, const Options &options, QWidget *parent = nullptr);
    ~SystemManagerWindow() override;

    Tebil::DeviceManager *deviceManager() const { return mDeviceManager; }
    DeviceOverviewModel *overviewModel() const { return mOverviewModel; }
    DeviceSortFilterModel *deviceFilterModel() const { return mDeviceFilterModel; }
    DemoDeviceController *demoController() const { return mDemoController; }
    const Tebil::FirmwareRepositoryUniversal *firmwareRepository() const { return mFirmwareRepo; }
    LogFileView *logView() const { return mLogView; }
    std::shared_ptr<Tebil::DbManager> designerDatabase() const { return mDesignerDb; }
    //! The names of the vendors the application knows.
    const Tebil::VendorInformation &vendorInformation() const { return mVendorInfo; }
    //! The definition libraries, their preset-library facades and the firmware repository of the whole application.
    Tebil::ScenarioConfiguration *scenarioConfig() const { return mScenarioConfig; }
    Zuv::Mui::DesignerPresetModel *presetManager() const { return mPresetManager; }
    //! The Designer's model made at start-up; null without a working database.
    PresetManager *designerModel() const { return mDesignerModel; }

    // The array-designer side (systemmanagerwindowscenario.cpp).
    //! Opens and checks the scenario working database under the "sce" marker and builds what works on it; once.
    void initScenarioDb();
    //! Null only while the scenario side could not start.
    Tebil::ScenarioDbManager *scenarioDatabase() const { return mScenarioDb.get(); }
    Tebil::SystemProjectManager *projectManager() const { return mProjectManager; }
    Tebil::SystemConnectedDevicesModel *connectedDevicesModel() const { return mConnectedDevicesModel; }
    Zuv::Dad::DsdManagerWindow *dsdManagerWindow() const { return mDsdManagerWindow; }
    Zuv::Dad::DddManagerWindow *dddManagerWindow() const { return mDddManagerWindow; }
    //! Creates the array designer's window or brings it to the front; null without scenario or maker.
    QWidget *openHmxSystem();
    //! Makes the Designer's window on first use, else brings it to the front; null without a Designer model.
    HmxDeveloperWindow *openDesigner();
    //! Names device types by the installed definitions; the device table and the tools share it.
    const Tebil::Dad::DeviceTypeExpert *deviceTypeExpert() const { return mTypeExpert.get(); }
    /*!
     * The Designer's model, not owned; null while there is no Designer. Its
     * pending preset changes reach the working database before that goes to
     * a device.
     */
    void setPresetManager(Zuv::Mui::DesignerPresetModel *presetManager);

    //! The files a drag may bring: speaker definitions, array-designer and Designer projects, device definitions.
    static bool isAcceptedDropFile(const QString &path);
    //! Some module window is visible; closing then asks first.
    bool anyModuleWindowVisible() const;

    DevTools *devTools() const { return mDevTools; }
    Zuv::Mui::DeviceLoggingWindow *deviceLogger() const { return mDeviceLogger; }
    //! Creates the monitoring window of a device, or brings its existing one to the front.
    QWidget *openMonitoringWindow(Tebik::Device *device);

    // Device operations of the device table (systemmanagerwindow_deviceops.cpp).
    void eraseFlash(const ManagerDeviceEntry *entry, bool keepVendorData);
    void eraseCusCons(const ManagerDeviceEntry *entry);
    void resetLivePreset(const ManagerDeviceEntry *entry);
    void resetDevice(const ManagerDeviceEntry *entry);
    void rebootDevice(const ManagerDeviceEntry *entry);
    void removePin(const ManagerDeviceEntry *entry);
    void recallPreset(Tebik::Device *device, Tebik::PresetInfoList::Index index);
    void returnToEncoderSetting(const ManagerDeviceEntry *entry);
    void refreshDevice(const ManagerDeviceEntry *entry);
    void onDeviceTableClicked(const QModelIndex &index);
    void openModelInfo(const ManagerDeviceEntry *entry);
    void openVendorData(const ManagerDeviceEntry *entry);
    void openVendorId(const ManagerDeviceEntry *entry);
    void openEncoderSimulation(const ManagerDeviceEntry *entry);
    //! "Configure": the controller-window factory's input configuration of the device.
    void openInputConfiguration(const ManagerDeviceEntry *entry);
    //! The modal device doctor; nothing for a null device.
    void openDeviceDoctor(Tebik::Device *device);
    //! Erases a custom controller of the custom-controller table after the confirmation its devices call for.
    void eraseCusCon(const Tebil::Cus::OverviewModel::Entry *entry);
    void openDeviceInfo(const ManagerDeviceEntry *entry);
    void openSetPassword(const ManagerDeviceEntry *entry);
    //! Creates the user preset window of a device, or brings its existing one to the front.
    QWidget *openUserPresetManager(Tebik::Device *device);
    void showSetInputFailure(Tebik::DeviceRequest *request, Tebik::AbstractRequest::FailureReason reason);
    void showSyncFailure(Tebik::Device *device, Tebil::SyncFail errorCode, Tebik::AbstractRequest::FailureReason reason);
    //! The firmware that can reset its model information: 1.0.3.12 up to 1.0.4.0, and 1.0.4.5 on.
    static bool supportsGenericReset(const Tebik::Device *device);
    //! The HTML list of the custom-controller erase messages, names escaped.
    static QString cusConDeviceList(const QList<Tebik::Device *> &devices, int unknownCount);

    Sui::FirmwareUpdateUIHelper *firmwareHelper() const { return mFirmwareHelper; }
    Sui::AbstractConWindowFactory *conWindowFactory() const { return mConWindowFactory; }
    //! Not owned. The device table offers what the factory opens.
    void setConWindowFactory(Sui::AbstractConWindowFactory *factory);
    SystemUpdateChecker *updateChecker() const { return mUpdateChecker; }
    SoftwareUpdateNotificationDialog *updateDialog() const { return mUpdateDialog; }

    // Files that reach the running application, and the manual.
    //! "raise" brings the window to the front, "open:" and a UTF-8 path opens that file.
    void handleApplicationMessage(const QByteArray &message);
    //! Hands the file to the module its suffix names.
    void openFileByType(const QString &path);
    //! The module that opens files with this path's suffix is part of the application.
    bool canOpenFileType(const QString &path) const;
    //! A project of the array designer: its window opens it, or, without one, the scenario database.
    void openProjectFile(const QString &path);
    void openManual();

    // Device definition data.
    //! "Device Definition Data (*.ddd)".
    static QString dddFileFilter();
    //! The DDD opened read-only once it is readable, signed and assigned to a model; null after the message.
    std::unique_ptr<Tebil::DbManager> openDddForUpload(const QString &path);
    void uploadDdd(const ManagerDeviceEntry *entry);
    //! Crossover presets dropped on a device of the amplifier family.
    void uploadPresetSelection(const ManagerDeviceEntry *entry, const Tebil::XoverPresetMimeData *mimeData);
    //! The Designer's working project, after a firmware check, written first when the Designer has changes.
    void uploadDeveloperProject(const ManagerDeviceEntry *entry);

    // Speaker presets: browsing definition files and the installed library, preset libraries.
    //! The speaker presets of a DDD (of device type 176) or speaker definition archive; null after the message.
    std::unique_ptr<Tebil::DsdDddFacade> openDefinitionFacade(const QString &path);
    void browseDefinitionFile();
    void browseLocalLibrary();
    //! The controller-window factory's update of the device's preset library to the installed one.
    void updatePresetLib(const ManagerDeviceEntry *entry);
    //! The controller-window factory's upload of a preset library of the user's choice.
    void uploadPresetLib(const ManagerDeviceEntry *entry);
    //! Whether a window factory is set and its preset library windows serve the device.
    bool hasPresetLibWindows(const ManagerDeviceEntry *entry) const;
    //! The speaker presets of the installed preset library that a device of another brand lacks.
    void installCrossBrandPresets(const ManagerDeviceEntry *entry);

    // Firmware.
    void uploadCustomFirmware(const ManagerDeviceEntry *entry);
    void switchToFirmwareUpdateMode(const ManagerDeviceEntry *entry);
    //! Opens the device's controller window after the firmware checks, or hides it; a minimised one comes back.
    void toggleController(const ManagerDeviceEntry *entry, bool isToBeShown);
    //! The firmware and preset-library checks in front of the controller window.
    void openControllerChecked(Tebil::SyncManagerBase *syncManager);
    //! The device's controller window, made on first use; null without a factory.
    QWidget *openControllerWindow(Tebil::SyncManagerBase *syncManager);
    //! A controller window's button put up while the window is minimised: the window is shown normal and in
    //! front instead, the button kept down without a signal. False for a window that is not minimised.
    bool bringBackMinimised(QWidget *window, QAction *toggle);

    // Custom-controller files (systemmanagerwindowcuscon.cpp).
    Tebil::Cus::Manager *cusManager() const { return mCusManager; }
    Tebil::Cus::OverviewModel *cusOverviewModel() const { return mCusOverviewModel; }
    CusConCreatorWindow *cusConCreator() const;
    //! The texts of one flow for a controller loaded incompletely.
    struct CusConWarnings
    {
        QString definitionIncomplete, valuesNotInSync, bothIncomplete;
    };
    using CusConAction = std::function<void(const Tebik::CusConDefinition &, const Tebik::CusConValues *)>;
    /*!
     * Runs action with a copy of the controller's definition and its values
     * (null when they are not in sync) once both are loaded, after a warning
     * when either is incomplete. The wait cursor shows until then.
     */
    static void whenCusConLoaded(QWidget *window, Tebil::Cus::AbstractCusCon *cusCon, const CusConWarnings &warnings,
                                 CusConAction action);
    static void saveCusConToFile(QWidget *window, const Tebik::CusConDefinition &definition,
                                 const Tebik::CusConValues *values);
    void saveInstalledCusCon(Tebil::Cus::AbstractCusCon *cusCon);
    void editInstalledCusCon(Tebil::Cus::AbstractCusCon *cusCon);
    void loadCusConFromFile();
    void newCusCon();
    //! Shows the controller's window, made on first use, or hides it; a minimised one comes back.
    void toggleCusConWindow(const Tebil::Cus::OverviewModel::Entry *entry, bool isToBeShown);
    //! The controller's window, null before it was first shown or after the controller was erased.
    CusConMainWindow *cusConWindow(const Tebil::Cus::AbstractCusCon *cusCon) const;
    //! Opens the controller's status display, or raises the open one.
    void showCusConStatus(const Tebil::Cus::OverviewModel::Entry *entry);
    //! Asks the online devices for their custom controllers; the status bar follows until all have answered.
    void rescanCustomControllers();

public Q_SLOTS:
    void showAbout();
    void updateDeviceCountLabel();
    void updateDeveloperSummary();
    void updateScenarioSummary();

protected:
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    //! The upload prompt and the crossover installer, process-wide, for as long as this window lives.
    void installUploadServices();
    void uninstallUploadServices();
    void renderLogo();
    void createMenus();
    void updateActionVisibility();
    void refreshApplicationStyle();
    void showApplicationLog();
    void sendIdentify(const ManagerDeviceEntry *entry);
    //! The device table's relative column widths, widened where a header or a device's text needs it.
    void fitDeviceColumns();
    void toggleUiLock(const ManagerDeviceEntry *entry);
    void showIdentifyFailure(const QString &deviceName, int reason, quint16 errorCode);
    void showUiLockFailure(const QString &deviceName, bool wasLocked, int reason);
    void wireDeviceOperations();
    //! The result message of a request the window started, by operation.
    enum class Operation { EraseFlash, EraseCusCons, ResetAudio, ResetToGeneric, Reboot, InputSwitch };
    void showOperationFailure(Operation operation, const QString &deviceName, int reason, quint16 errorCode);
    void showPinRemovalFailure(const QString &deviceName, int reason);
    void uncheckControllerToggle(const Tebik::Device *device);
    //! Opens the array designer and runs its slot of that name on the scenario device.
    void showScenarioDevice(const char *method, QObject *scenarioDevice);

    std::unique_ptr<Ui::SystemManagerWindow> ui;
    const QList<double> deviceColumnWidths{0.26, 0.16, 0.14, 0.2, 0.09, 0.09, 0.06};
    //! The widths in use: deviceColumnWidths, widened where texts need it.
    QList<double> mFittedDeviceColumnWidths;
    const QList<double> cusConColumnWidths{0.54, 0.31, 0.09, 0.06};
    const Tebil::DCRUniversal *mConfigRepo;
    Options mOptions;
    std::shared_ptr<Tebil::DbManager> mDesignerDb;
    Zuv::Mui::DesignerPresetModel *mPresetManager = nullptr;
    //! The Designer's model over the working database, and the tools' view of it.
    PresetManager *mDesignerModel = nullptr;
    std::unique_ptr<Zuv::Mui::PresetManagerModel> mDesignerModelView;
    Tebil::ScenarioConfiguration *mScenarioConfig = nullptr;
    std::unique_ptr<PresetLibSource> mPresetLibSource;
    Tebil::FirmwareRepositoryUniversal *mFirmwareRepo = nullptr;
    Tebil::DeviceManager *mDeviceManager = nullptr;
    DeviceOverviewModel *mOverviewModel = nullptr;
    Sui::FirmwareUpdateUIHelper *mFirmwareHelper = nullptr;
    SystemUpdateChecker *mUpdateChecker = nullptr;
    SoftwareUpdateNotificationDialog *mUpdateDialog = nullptr;
    DeviceSortFilterModel *mDeviceFilterModel = nullptr;
    std::unique_ptr<DemoDeviceRegistry> mDemoRegistry;
    DemoDeviceController *mDemoController = nullptr;
    //! Module windows per device; filled once their modules are part of the application.
    QMap<Tebik::Device *, std::shared_ptr<QWidget>> mControllerWindows;
    QMap<Tebik::Device *, QPointer<QWidget>> mUserPresetWindows;
    QMap<Tebik::Device *, QPointer<QWidget>> mMonitoringWindows;
    DevTools *mDevTools = nullptr;
    Zuv::Mui::DeviceLoggingWindow *mDeviceLogger = nullptr;
    std::unique_ptr<Tebil::Dad::DeviceTypeExpert> mTypeExpert;
    std::unique_ptr<Zuv::Mui::DeviceModelNamer> mModelNamer;
    std::unique_ptr<DemoCusConLists> mDemoCusConLists;
    //! Destroyed through its deleter after the array designer's window and what works on the database.
    Tebil::ScenarioDbManagerPtr mScenarioDb;
    Tebil::SystemProjectManager *mProjectManager = nullptr;
    Tebil::SystemConnectedDevicesModel *mConnectedDevicesModel = nullptr;
    Zuv::Dad::DsdManagerWindow *mDsdManagerWindow = nullptr;
    Zuv::Dad::DddManagerWindow *mDddManagerWindow = nullptr;
    QPointer<QWidget> mDesignerWindow;
    QPointer<QWidget> mDadWindow;
    Tebil::Cus::Manager *mCusManager = nullptr;
    Tebil::Cus::OverviewModel *mCusOverviewModel = nullptr;
    QPointer<QWidget> mCusConCreator;
    //! Without parent, one per controller shown once; deleted here or when their controller is erased.
    QMap<const Tebil::Cus::AbstractCusCon *, QPointer<CusConMainWindow>> mCusConWindows;
    QMap<const Tebil::Cus::AbstractCusCon *, QPointer<QWidget>> mCusConStatusDisplays;
    LogFileView *mLogView = nullptr;
    QLabel *mStatusLabel = nullptr;
    QMenu *mFileMenu = nullptr;
    QMenu *mDevicesMenu = nullptr;
    QAction *mBatchFirmwareUpdateAction = nullptr;
    QAction *mBatchFirmwareUploadAction = nullptr;
    QAction *mVirtualDeviceManagerAction = nullptr;
    QAction *mOpenDesignerAction = nullptr;
    QAction *mInstallDsdAction = nullptr;
    QAction *mManageDsdAction = nullptr;
    QAction *mInstallDddAction = nullptr;
    QAction *mManageDddAction = nullptr;
    QAction *mOpenDadAction = nullptr;
    QAction *mCreateCusConAction = nullptr;
    Tebil::VendorInformation mVendorInfo;
    Sui::AbstractConWindowFactory *mConWindowFactory = nullptr;
    QString mStyleSheet;
};

} // namespace Zuv::Man
