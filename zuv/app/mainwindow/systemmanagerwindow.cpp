#include "zuv/app/mainwindow/systemmanagerwindow.h"
#include "zuv/app/startuptiming.h"
#include "zuv/designer/window/hmxdeveloperwindow.h"

#include "tebik/config/firmwarerepositoryuniversal.h"
#include "tebik/device/device.h"
#include "tebik/preset/util/appdatadir.h"
#include "tebik/device/requests/simplecommandrequest.h"
#include "tebik/protocol/abstractdevicecommandfactory.h"
#include "tebik/widgets/style/globalstyleparams.h"
#include "tebik/widgets/guihelpers.h"
#include "tebik/widgets/tables/partiallysortableheaderview.h"
#include "tebil/cus/cusconfile.h"
#include "tebil/cus/manager.h"
#include "tebil/cusui/overviewmodel.h"
#include "zuv/cuscon/cusconcreatorwindow.h"
#include "zuv/cuscon/cusconmainwindow.h"
#include "tebik/widgets/prompt.h"
#include "tebik/widgets/style/uiscale.h"
#include "tebik/widgets/windowgeometry.h"
#include "tebil/db/dbmanager.h"
#include "tebil/designer/presetmanager.h"
#include "tebil/designer/vx4firexporter.h"
#include "tebik/preset/util/exception.h"
#include "tebil/devices/devicemanager.h"
#include "tebil/devices/projectdeviceuploader.h"
#include "tebil/devices/syncmanageramp2.h"
#include "tebil/devices/syncmanagerbase.h"
#include "tebil/devices/uploadprompt.h"
#include "tebil/devicesui/deviceuserpresetmodel.h"
#include "tebil/devicesui/messageboxuploadprompt.h"
#include "tebil/devpresets/lists/xoverpresetmimedata.h"
#include "tebil/scenario/file/systemprojectmanager.h"
#include "tebil/scenario/mapping/systemconnecteddevicesmodel.h"
#include "tebil/scenario/scenarioconfiguration.h"
#include "tebil/speakerdefs/systems/devicetypeexpert.h"
#include "tebil/speakerdefs/libraries/properspeakerlibrary.h"
#include "tebil/speakerdefs/libraries/speakerlibpresetfinder.h"
#include "tebik/config/dcruniversal.h"
#include "zuv/app/application.h"
#include "zuv/app/appstyle.h"
#include "zuv/app/demo/demodevicecontroller.h"
#include "tebil/mock/mockdevice.h"
#include "zuv/app/logfileview.h"
#include "zuv/app/productname.h"
#include "zuv/app/updates/softwareupdatenotificationdialog.h"
#include "zuv/app/startupguard.h"
#include "zuv/devicetable/abstractconwindowfactory.h"
#include "zuv/devicetable/deviceoverviewmodel.h"
#include "zuv/devicetable/devicesortfiltermodel.h"
#include "zuv/devicetable/hmxdeviceoverviewdelegate.h"
#include "zuv/devicetable/managerdeviceentry.h"
#include "tebik/protocol/transport/slipdataexchanger.h"
#include "zuv/tools/designerpresetmodel.h"
#include "zuv/tools/deviceloggingwindow.h"
#include "zuv/tools/devtools.h"
#include "zuv/tools/firmware/firmwareupdateuihelper.h"
#include "zuv/tools/definitions/dddmanagerwindow.h"
#include "zuv/tools/definitions/dsdmanagerwindow.h"
#include "zuv/tools/simplemonitoringwindow.h"
#include "zuv/zlinecon/yxconwindowfactory.h"

#include "ui_systemmanagerwindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPicture>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QSettings>
#include <QStatusBar>
#include <QSvgRenderer>
#include <QUrl>

#include <memory>

namespace Zuv::Man {

namespace {

//! The version of the device definition data this build reads and writes.
constexpr int dddVersion = 10;
//! How long the status bar shows that a simulated device identifies itself.
constexpr int simulatedIdentifySignMs = 6000;

//! The demo devices register with the device manager like discovered ones.
class DeviceManagerDemoRegistry : public DemoDeviceRegistry
{
public:
    explicit DeviceManagerDemoRegistry(Tebil::DeviceManager *manager)
        : mManager(manager)
    {
    }
    void addDevice(Tebik::Device *device) override { mManager->addDevice(device); }

private:
    Tebil::DeviceManager *mManager;
};

QIcon menuIcon(const char *name)
{
    Tebik::GlobalStyleParams *style = Tebik::GlobalStyleParams::instance();
    return style && style->iconProvider() ? style->icon(QString::fromLatin1(name), 1) : QIcon();
}

QIcon buttonIcon(const char *name)
{
    Tebik::GlobalStyleParams *style = Tebik::GlobalStyleParams::instance();
    return style && style->iconProvider() ? style->icon(QString::fromLatin1(name), 0) : QIcon();
}

int px(int n)
{
    return Tebik::UiScale::px(n);
}

//! The tools name a device's model as the device table does: by the installed definitions.
class ExpertModelNamer : public Zuv::Mui::DeviceModelNamer
{
public:
    explicit ExpertModelNamer(const Tebil::DeviceTypeExpert *expert)
        : mExpert(expert)
    {
    }
    QString modelName(const Tebik::Device *device, bool detailed) const override
    {
        return mExpert->deviceTypeName(device, detailed);
    }

private:
    const Tebil::DeviceTypeExpert *mExpert;
};

//! The demo devices ask the custom-control manager for the controllers they carry.
class CusConManagerLists : public DemoCusConLists
{
public:
    explicit CusConManagerLists(Tebil::Cus::Manager *manager)
        : mManager(manager)
    {
    }
    void requestLists(const QList<Tebik::Device *> &devices) override
    {
        mManager->requestLists(QSet<Tebik::Device *>(devices.cbegin(), devices.cend()));
    }

private:
    Tebil::Cus::Manager *mManager;
};

std::shared_ptr<Tebik::CusConDefinition> readDemoCusCon(const QString &path)
{
    Tebil::Cus::CusConFile file = Tebil::Cus::readCusConFile(path);
    return std::shared_ptr<Tebik::CusConDefinition>(std::move(file.definition));
}

//! The device table learns of preset libraries from the installed speaker definitions.
class ScenarioPresetLibSource : public PresetLibSource
{
public:
    ScenarioPresetLibSource(const Tebil::ScenarioConfiguration *configuration,
                            const Tebil::FirmwareRepositoryUniversal *firmware)
        : mConfiguration(configuration)
        , mFirmware(firmware)
    {
    }
    bool hasPresetLib() const override { return mConfiguration->hasGenericPresetLib(); }
    bool isPresetLibUpdateAvailable(const Tebik::Device *device) const override
    {
        return mFirmware
            && Tebil::isPresetLibUpdateAvailable(device, mConfiguration->dsdPresetLibFacade().get(), mFirmware);
    }

private:
    const Tebil::ScenarioConfiguration *mConfiguration;
    const Tebil::FirmwareRepositoryUniversal *mFirmware;
};

//! A menu is offered only when it has something to offer.
void showMenuIfNotEmpty(QMenu *menu)
{
    menu->menuAction()->setVisible(!menu->isEmpty());
}

const char MainWindowGeometryKey[] = "mainWindowGeometry";

/*!
 * The relative column widths moved towards every column being as wide as the
 * widest of its texts plus padding, out of width pixels: the columns that
 * need less than their share give up the difference, never more, and the
 * columns that need more share it in proportion to what they lack. The
 * window's width is fixed, so at a large font the given shares would clip
 * the short columns' headers and buttons.
 */
QList<double> sharesFittingTexts(const QList<double> &shares, const QList<QStringList> &texts,
                                 const QFontMetrics &metrics, int padding, int width)
{
    if (width <= 0)
        return shares;
    QList<double> needed;
    double lacking = 0.0;
    double spare = 0.0;
    for (int i = 0; i < shares.size(); ++i) {
        int widest = 0;
        for (const QString &text : texts.value(i))
            widest = qMax(widest, metrics.horizontalAdvance(text));
        needed.append(widest > 0 ? double(widest + padding) / width : 0.0);
        if (needed.last() > shares.at(i))
            lacking += needed.last() - shares.at(i);
        else
            spare += shares.at(i) - needed.last();
    }
    const double moved = qMin(lacking, spare);
    if (moved <= 0.0)
        return shares;
    QList<double> result = shares;
    for (int i = 0; i < result.size(); ++i) {
        if (needed.at(i) > shares.at(i))
            result[i] += (needed.at(i) - shares.at(i)) * moved / lacking;
        else
            result[i] -= (shares.at(i) - needed.at(i)) * moved / spare;
    }
    return result;
}

} // namespace

SystemManagerWindow::SystemManagerWindow(const Tebil::DCRUniversal *configRepo, const Options &options,
                                         QWidget *parent)
    : QMainWindow(parent)
    , ui(std::make_unique<Ui::SystemManagerWindow>())
    , mConfigRepo(configRepo)
    , mOptions(options)
{
    // A first start that logs to the console has made no logs folder, so the application-data
    // directory may not exist yet; the markers and working databases live there.
    if (!Tebik::appDataDir().mkpath(QStringLiteral(".")))
        qWarning() << "Cannot create the application-data directory" << Tebik::appDataDir().absolutePath();
    // The Designer side: its working database opens under the start-up guard, which leaves
    // the "dev" marker until this window is complete.
    mDesignerDb = openDesignerDatabase(this, mConfigRepo, nullptr);
    StartupTiming::mark("Designer database");
    if (mDesignerDb) {
        try {
            mDesignerModel = new PresetManager(mConfigRepo, mDesignerDb.get(), mOptions.flashSizeMbit, this);
            mDesignerModelView = std::make_unique<Zuv::Mui::PresetManagerModel>(mDesignerModel);
            setPresetManager(mDesignerModelView.get());
        } catch (const Tebik::Exception &e) {
            // Without its default presets the Designer cannot start; the rest of the program can.
            qCritical() << "The Designer's model cannot be built:" << e.message();
        }
    }

    StartupTiming::mark("Designer presets");
    mScenarioConfig = new Tebil::ScenarioConfiguration(mConfigRepo, Tebik::appDataDir(),
                                                       QDir(QCoreApplication::applicationDirPath()), this,
                                                       mOptions.builtInSpeakerLibPath);
    // The configuration's firmware repository indexes what the installation delivers; tests
    // that move the firmware folders get a repository of their own.
    if (mOptions.firmwareDir.isEmpty() && mOptions.presetLibDir.isEmpty()) {
        mFirmwareRepo = mScenarioConfig->firmwareRepository();
    } else {
        const QString firmwareDir =
            mOptions.firmwareDir.isEmpty() ? QStringLiteral(":/vendor/firmware") : mOptions.firmwareDir;
        const QString presetLibDir = mOptions.presetLibDir.isEmpty()
            ? QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("presetlib"))
            : mOptions.presetLibDir;
        mFirmwareRepo = new Tebil::FirmwareRepositoryUniversal(firmwareDir, presetLibDir, this);
    }

    StartupTiming::mark("speaker library, firmware index");
    mDeviceManager = new Tebil::DeviceManager(mConfigRepo, mOptions.interfaceAddress,
                                              std::make_unique<Tebil::SpeakerLibPresetFinderFactory>(mScenarioConfig),
                                              this);
    mOverviewModel = new DeviceOverviewModel(mDeviceManager, mConfigRepo, mFirmwareRepo, mOptions.developerMode, this);
    // The type column names a device from the first row on, so the expert comes before any device.
    mTypeExpert = std::make_unique<Tebil::Dad::DeviceTypeExpert>(mScenarioConfig->speakerLibrary());
    mOverviewModel->setDeviceTypeExpert(mTypeExpert.get());
    mDeviceFilterModel = new DeviceSortFilterModel(this);
    mDeviceFilterModel->setSourceModel(mOverviewModel);
    StartupTiming::mark("device manager, overview model");
    mDemoRegistry = std::make_unique<DeviceManagerDemoRegistry>(mDeviceManager);
    mDemoController = new DemoDeviceController(mConfigRepo, mDemoRegistry.get(), mFirmwareRepo,
                                               DemoStartOptions{mOptions.demoDevices, mOptions.demoFolder,
                                                                mScenarioConfig->dsdPresetLibFacade().get()},
                                               readDemoCusCon, this);
    StartupTiming::mark("demo devices");
    mFirmwareHelper = new Sui::FirmwareUpdateUIHelper(mFirmwareRepo, mDeviceManager, mOverviewModel, this);
    // Without a working database there is no Designer: the console then offers no "Snd Pre".
    mDevTools = new DevTools(mDeviceManager->slipExchanger(), mPresetManager, mOverviewModel, this,
                             &Vx4FirExporter::exportToFile);
    mUpdateChecker = new SystemUpdateChecker(QCoreApplication::applicationVersion(), mOptions.updateServiceAddress, this);
    mLogView = new LogFileView(this);
    mUpdateDialog = new SoftwareUpdateNotificationDialog(mOptions.updateServiceAddress, this);
    mStatusLabel = new QLabel(this);
    mDeviceLogger = new Zuv::Mui::DeviceLoggingWindow(mDeviceManager, this);
    mModelNamer = std::make_unique<ExpertModelNamer>(mTypeExpert.get());
    mCusManager = new Tebil::Cus::Manager(mDeviceManager, mConfigRepo, this);
    mCusOverviewModel = new Tebil::Cus::OverviewModel(mCusManager, this);
    installUploadServices();
    mPresetLibSource = std::make_unique<ScenarioPresetLibSource>(mScenarioConfig, mFirmwareRepo);
    mOverviewModel->setPresetLibSource(mPresetLibSource.get());
    mOverviewModel->setProjectDeviceType(0);
    // The controller-window factory comes last: it works over everything made above.
    YxConWindowFactory::MainWindowServices services;
    services.promptFirmwareUpdate = [this](Tebil::SyncManagerBase *sync) {
        if (sync)
            openControllerChecked(sync);
    };
    services.openUserPresetManager = [this](Tebik::Device *device) { openUserPresetManager(device); };
    services.showDeviceInDad = [this](QObject *device) { showScenarioDevice("showDevice", device); };
    services.syncDeviceInDad = [this](QObject *device) { showScenarioDevice("syncDevice", device); };
    setConWindowFactory(new YxConWindowFactory(mScenarioConfig, mCusManager, mDeviceManager, mFirmwareHelper, this,
                                               std::move(services)));

    StartupTiming::mark("device tools, controllers");
    // Application font in pixels, so that layouts scale with the UI factor alone.
    QFont font = QApplication::font();
    const int oldPixelSize = font.pixelSize();
    font.setPixelSize(px(12));
    font.setHintingPreference(QFont::PreferNoHinting);
    QApplication::setFont(font);
    const QScreen *screen = QGuiApplication::primaryScreen();
    qDebug() << "UI layout dimensions:"
             << "font size (px):" << oldPixelSize << font.pixelSize() << ", logical dpi:"
             << (screen ? screen->logicalDotsPerInchX() : 0.0) << (screen ? screen->logicalDotsPerInchY() : 0.0)
             << ", physical dpi:" << (screen ? screen->physicalDotsPerInchX() : 0.0)
             << (screen ? screen->physicalDotsPerInchY() : 0.0) << ", scale factor:" << Tebik::UiScale::factor();

    ui->setupUi(this);
    ui->rightStack->setFixedHeight(px(120));
    ui->leftStack->setFixedHeight(px(120));

    mStyleSheet = reloadApplicationStyle();
    setStyleSheet(mStyleSheet);
    if (mConWindowFactory)
        mConWindowFactory->setWindowStyleSheet(mStyleSheet);
    setWindowTitle(productDisplayName());

    renderLogo();
    ui->subtitle1->hide();
    ui->subtitle2->hide();
    ui->openDeveloperButton->setText(tr("Divode Ridareri"));

    StartupTiming::mark("window layout and style");
    mDeviceManager->initIpPolling();
    StartupTiming::mark("network polling");

    initScenarioDb();
    updateScenarioSummary();
    StartupTiming::mark("scenario database");
    connect(ui->hmxSystemButton, &QPushButton::clicked, this, [this] { openHmxSystem(); });

    setFixedWidth(px(700));
    setMinimumHeight(px(400));
    // Where the user left the window, and its height; the width stays fixed.
    Tebik::keepWindowOnScreen(this, QLatin1String(MainWindowGeometryKey));

    ui->cusconTableView->setRelativeColumnWidths(cusConColumnWidths);
    ui->cusconTableView->horizontalHeader()->setSectionsClickable(false);
    ui->cusconTableView->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    mCusConCreator = new CusConCreatorWindow(mDeviceManager, mCusManager, mTypeExpert.get(), this);
    ui->cusconTableView->setModel(mCusOverviewModel);
    {
        // As in the device table: the short columns' headers whole at the window's fixed width.
        QList<QStringList> headers;
        for (int column = 0; column < cusConColumnWidths.size(); ++column)
            headers.append({mCusOverviewModel->headerData(column, Qt::Horizontal).toString()});
        ui->cusconTableView->setRelativeColumnWidths(sharesFittingTexts(
            cusConColumnWidths, headers, ui->cusconTableView->fontMetrics(), px(24), px(700) - px(40)));
    }
    mDemoCusConLists = std::make_unique<CusConManagerLists>(mCusManager);
    mDemoController->setCusConManager(mDemoCusConLists.get());
    ui->cusConCreateButton->setIcon(buttonIcon("circle-add"));

    ui->deviceTableView->setModel(mDeviceFilterModel);
    fitDeviceColumns();
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(mDeviceFilterModel, signal, this, &SystemManagerWindow::fitDeviceColumns);
    connect(mDeviceFilterModel, &QAbstractItemModel::modelReset, this, &SystemManagerWindow::fitDeviceColumns);
    connect(mDeviceFilterModel, &QAbstractItemModel::dataChanged, this, &SystemManagerWindow::fitDeviceColumns);
    ui->deviceTableView->verticalHeader()->hide();
    auto *header = new Tebik::PartiallySortableHeaderView({0, 1, 2}, ui->deviceTableView);
    ui->deviceTableView->setHorizontalHeader(header);
    header->setSectionResizeMode(QHeaderView::Fixed);
    ui->deviceTableView->sortByColumn(0, Qt::AscendingOrder);

    new HmxDeviceOverviewDelegate(ui->cusconTableView);
    new HmxDeviceOverviewDelegate(ui->deviceTableView);

    connect(mOverviewModel, &DeviceOverviewModel::sendIdentifyRequested, this, &SystemManagerWindow::sendIdentify);
    connect(mOverviewModel, &DeviceOverviewModel::toggleLockingStateRequested, this, &SystemManagerWindow::toggleUiLock);
    connect(mOverviewModel, &DeviceOverviewModel::monitorRequested, this,
            [this](const ManagerDeviceEntry *entry) { openMonitoringWindow(entry->device()); });
    connect(mOverviewModel, &DeviceOverviewModel::uploadDddRequested, this, &SystemManagerWindow::uploadDdd);
    connect(mOverviewModel, &DeviceOverviewModel::uploadSelectionRequested, this,
            &SystemManagerWindow::uploadPresetSelection);
    connect(mOverviewModel, &DeviceOverviewModel::updatePresetLibRequested, this, &SystemManagerWindow::updatePresetLib);
    connect(mOverviewModel, &DeviceOverviewModel::uploadPresetLibRequested, this, &SystemManagerWindow::uploadPresetLib);
    connect(mOverviewModel, &DeviceOverviewModel::installCrossBrandPresetsRequested, this,
            &SystemManagerWindow::installCrossBrandPresets);
    connect(mOverviewModel, &DeviceOverviewModel::uploadDeveloperProjectRequested, this,
            &SystemManagerWindow::uploadDeveloperProject);
    connect(mOverviewModel, &DeviceOverviewModel::guidedFirmwareUploadRequested, this,
            &SystemManagerWindow::uploadCustomFirmware);
    connect(mOverviewModel, &DeviceOverviewModel::switchToFirmwareUploadRequested, this,
            &SystemManagerWindow::switchToFirmwareUpdateMode);
    connect(mOverviewModel, &DeviceOverviewModel::toggleControllerRequested, this,
            &SystemManagerWindow::toggleController);
    connect(mOverviewModel, &Tebil::AbstractDeviceOverviewModel::deviceOnlineStateChanged, this,
            &SystemManagerWindow::updateDeviceCountLabel);
    connect(mCusOverviewModel, &Tebil::Cus::OverviewModel::eraseRequested, this, &SystemManagerWindow::eraseCusCon);
    connect(mCusOverviewModel, &Tebil::Cus::OverviewModel::toggleControllerRequested, this,
            &SystemManagerWindow::toggleCusConWindow);
    connect(mCusOverviewModel, &Tebil::Cus::OverviewModel::showDetailedStatusRequested, this,
            &SystemManagerWindow::showCusConStatus);
    connect(mCusOverviewModel, &Tebil::Cus::OverviewModel::editRequested, this,
            [this](const Tebil::Cus::OverviewModel::Entry *entry) { editInstalledCusCon(entry->cusCon()); });
    connect(mCusOverviewModel, &Tebil::Cus::OverviewModel::saveRequested, this,
            [this](const Tebil::Cus::OverviewModel::Entry *entry) { saveInstalledCusCon(entry->cusCon()); });
    wireDeviceOperations();
    // The rows of the devices announced so far learn of the handlers, and of the Designer
    // project's device type, which decides where its upload is offered.
    mOverviewModel->setProjectDeviceType(mDesignerModel ? int(mDesignerModel->deviceTypeId()) : 0);
    if (mDesignerModel) {
        connect(mDesignerModel, &PresetManager::deviceTypeChanged, mOverviewModel,
                [this](Tebik::DeviceTypeId id) { mOverviewModel->setProjectDeviceType(int(id)); });
    }

    ui->openDeveloperButton->setIcon(buttonIcon("laptop"));
    statusBar()->addWidget(mStatusLabel);

    createMenus();
    updateDeveloperSummary();
    updateActionVisibility();
    updateDeviceCountLabel();

    removeStartupMarker(designerMarker);
    StartupTiming::mark("device table, menus");

    if (auto *application = qobject_cast<Tebik::Application *>(QCoreApplication::instance())) {
        connect(application, &Tebik::Application::receivedMessage, this, &SystemManagerWindow::handleApplicationMessage);
        connect(application, &Tebik::Application::fileOpenRequested, this, &SystemManagerWindow::openFileByType);
    }
    connect(qApp, &QCoreApplication::aboutToQuit, mDeviceManager, &Tebil::DeviceManager::onAboutToQuit);
    if (!mOptions.updateServiceAddress.isEmpty()) {
        connect(mUpdateChecker, &SystemUpdateChecker::updateAvailable, mUpdateDialog,
                [this](const SystemUpdateChecker::History &changes) { mUpdateDialog->showUpdates(changes); });
        mUpdateChecker->checkForUpdates();
    }
}

SystemManagerWindow::~SystemManagerWindow()
{
    disconnect(mOverviewModel, nullptr, this, nullptr);
    disconnect(mDeviceFilterModel, nullptr, this, nullptr);
    mOverviewModel->setPresetLibSource(nullptr);
    uninstallUploadServices();
    // The array designer's side goes before the scenario database it works on, and before the
    // custom-control manager that the connected-devices model watches.
    delete mDadWindow.data();
    // The Designer's window works on the Designer model, which goes later.
    delete mDesignerWindow.data();
    mDesignerWindow = nullptr;
    delete mDsdManagerWindow;
    delete mDddManagerWindow;
    delete mConnectedDevicesModel;
    delete mProjectManager;
    mScenarioDb.reset();
    // The custom controllers go before the devices: a demo device torn down with its controller
    // fails its pending list request, which the custom-control manager must not hear of any more.
    delete mCusConCreator.data();
    // The controller windows have no parent; they end their viewing before their controllers go.
    for (const QPointer<CusConMainWindow> &window : qAsConst(mCusConWindows))
        delete window.data();
    mCusConWindows.clear();
    delete mCusOverviewModel;
    delete mCusManager;
    // Live connections end before the devices go, so each device is told to leave while it can
    // still be reached. When the application quits, the device manager has done this already.
    for (Tebik::Device *device : mDeviceManager->devices()) {
        if (Tebil::SyncManagerBase *sync = mDeviceManager->syncManagerFor(device))
            sync->stopPulsing();
    }
    ui.reset();
    mCusConCreator.clear();
    mControllerWindows.clear();
    mUserPresetWindows.clear();
    mMonitoringWindows.clear();
    // The Designer's model reads the working database, and the developer tools read the model.
    delete mDevTools;
    mDevTools = nullptr;
    mPresetManager = nullptr;
    mDesignerModelView.reset();
    delete mDesignerModel;
    mDesignerModel = nullptr;
    mDesignerDb.reset();
}

void SystemManagerWindow::setPresetManager(Zuv::Mui::DesignerPresetModel *presetManager)
{
    mPresetManager = presetManager;
}

namespace {

//! Identifies the upload services this window installed, so a later window's stay in place.
const SystemManagerWindow *&uploadServicesOwner()
{
    static const SystemManagerWindow *owner = nullptr;
    return owner;
}

} // namespace

void SystemManagerWindow::installUploadServices()
{
    // Uploads put their questions and failures to the user through the message boxes of the
    // prompt interface; without them every question would be declined unseen.
    Tebil::setUploadPrompt(std::make_shared<Tebil::MessageBoxUploadPrompt>());
    // A user preset copied onto an amplifier of the second family takes the crossover presets
    // it needs from the installed speaker definitions along.
    Tebil::ProperSpeakerLibrary *library = mScenarioConfig->speakerLibrary();
    const QPointer<QWidget> window(this);
    Tebil::DeviceUserPresetModel::setCrossoverInstaller(
        [library, window](const QList<Tebik::XoverPresetId> &needed, Tebil::PresetFinderFactory *finderFactory,
                          Tebil::SyncManagerAmp2 *manager) {
            if (!finderFactory || !manager)
                return;
            Tebil::ProjectDeviceUploader::uploadUserPresets(
                needed, Tebil::ProjectDeviceUploader::presetProvider(finderFactory->makeFinder()), manager,
                library->brandMap(), window.data());
        });
    uploadServicesOwner() = this;
}

void SystemManagerWindow::uninstallUploadServices()
{
    if (uploadServicesOwner() != this)
        return;
    Tebil::DeviceUserPresetModel::setCrossoverInstaller({});
    Tebil::setUploadPrompt(nullptr);
    uploadServicesOwner() = nullptr;
}

void SystemManagerWindow::renderLogo()
{
    QSvgRenderer renderer(QStringLiteral(":/vendor/logo.svg"));
    renderer.setAspectRatioMode(Qt::KeepAspectRatio);
    const QSize logoSize = Tebik::UiScale::size(QSize(130, 90));
    ui->logo1->setFixedSize(logoSize);
    ui->logo2->setFixedSize(logoSize);
    QPicture picture;
    const QRect bounds = ui->logo1->rect();
    picture.setBoundingRect(bounds);
    {
        QPainter painter(&picture);
        painter.setBackground(QBrush(Qt::transparent, Qt::SolidPattern));
        painter.fillRect(bounds, Qt::transparent);
        renderer.render(&painter, bounds);
    }
    ui->logo1->setPicture(picture);
    ui->logo2->setPicture(picture);
}

void SystemManagerWindow::createMenus()
{
    QMenuBar *bar = menuBar();

    mFileMenu = bar->addMenu(tr("&File"));
    // A definition installed is brought into the program, a custom controller created is one more: the Devices
    // menu's Create shows the plus. An install shows the package a device's speaker presets come in too, not a
    // down arrow, which the firmware's update shows.
    mInstallDsdAction = mFileMenu->addAction(menuIcon("package"), tr("Install Speaker Definition..."));
    mManageDsdAction = mFileMenu->addAction(menuIcon("tool"), tr("Manage Speaker Definitions..."));
    mInstallDddAction = mFileMenu->addAction(menuIcon("package"), tr("Install DSP Definition..."));
    mManageDddAction = mFileMenu->addAction(menuIcon("tool"), tr("Manage DSP Definitions..."));
    connect(mInstallDsdAction, &QAction::triggered, this, [this] {
        if (mDsdManagerWindow)
            Zuv::Dad::DsdManagerWindow::installDsd(mDsdManagerWindow, this);
        else
            qCritical() << "DSD manager not initialized";
    });
    connect(mManageDsdAction, &QAction::triggered, this, [this] {
        if (mDsdManagerWindow)
            mDsdManagerWindow->showNormal();
        else
            qCritical() << "DSD manager not initialized";
    });
    connect(mInstallDddAction, &QAction::triggered, this, [this] {
        if (mDddManagerWindow)
            mDddManagerWindow->installDdd(this);
        else
            qCritical() << "DDD manager not initialized";
    });
    connect(mManageDddAction, &QAction::triggered, this, [this] {
        if (mDddManagerWindow)
            mDddManagerWindow->showNormal();
        else
            qCritical() << "DDD manager not initialized";
    });
    mFileMenu->addSeparator();
    QMenu *browse = mFileMenu->addMenu(menuIcon("speaker-2"), tr("Browse Speaker Presets..."));
    connect(browse->addAction(tr("... from File")), &QAction::triggered, this,
            &SystemManagerWindow::browseDefinitionFile);
    connect(browse->addAction(tr("... from Local Library")), &QAction::triggered, this,
            &SystemManagerWindow::browseLocalLibrary);

    mDevicesMenu = bar->addMenu(tr("&Devices"));
    mBatchFirmwareUpdateAction =
        mDevicesMenu->addAction(menuIcon("download"), tr("Update Firmware on Multiple Devices..."));
    mBatchFirmwareUploadAction =
        mDevicesMenu->addAction(menuIcon("chip"), tr("Upload Custom Firmware on Multiple Devices..."));
    connect(mBatchFirmwareUpdateAction, &QAction::triggered, mFirmwareHelper,
            &Sui::FirmwareUpdateUIHelper::updateFirmwareOnMultipleDevices);
    connect(mBatchFirmwareUploadAction, &QAction::triggered, mFirmwareHelper,
            &Sui::FirmwareUpdateUIHelper::uploadCustomFirmwareOnMultipleDevices);
    mDevicesMenu->addSeparator();
    // A search of the network, apart from the circling arrow of a device's own resync.
    QAction *rescan = mDevicesMenu->addAction(menuIcon("scan"), tr("Force Rescan for Custom Controllers"));
    connect(rescan, &QAction::triggered, this, &SystemManagerWindow::rescanCustomControllers);
    auto *createCusCon = new QMenu(tr("Create Custom Controller..."), this);
    createCusCon->setIcon(menuIcon("circle-add"));
    connect(createCusCon->addAction(tr("New Controller")), &QAction::triggered, this, &SystemManagerWindow::newCusCon);
    connect(createCusCon->addAction(tr("Load from File")), &QAction::triggered, this,
            &SystemManagerWindow::loadCusConFromFile);
    mCreateCusConAction = mDevicesMenu->addMenu(createCusCon);
    ui->cusConCreateButton->setMenu(createCusCon);
    connect(mCreateCusConAction, &QAction::changed, this, [this] {
        ui->cusConCreateButton->setVisible(mCreateCusConAction->isVisible());
        ui->cusConCreateButton->setEnabled(mCreateCusConAction->isEnabled());
    });
    mDevicesMenu->addSeparator();
    QAction *logger = mDevicesMenu->addAction(menuIcon("chart-line"), tr("Open Device Logger"));
    connect(logger, &QAction::triggered, this, [this] { Tebik::showAndActivate(mDeviceLogger); });

    QMenu *viewMenu = bar->addMenu(tr("&View"));
    mOpenDadAction = viewMenu->addAction(tr("Open %1").arg(dadDisplayName()));
    connect(mOpenDadAction, &QAction::triggered, this, [this] { openHmxSystem(); });
    mOpenDesignerAction = viewMenu->addAction(tr("Open Divode Ridareri"));
    connect(mOpenDesignerAction, &QAction::triggered, this, [this] { openDesigner(); });
    QAction *showOffline = new QAction(tr("Show Offline Devices"), viewMenu);
    showOffline->setCheckable(true);
    showOffline->setChecked(true);
    connect(showOffline, &QAction::toggled, mDeviceFilterModel, &DeviceSortFilterModel::setShowOffline);
    viewMenu->addAction(showOffline);
    if (hasLiveStyleDirectory()) {
        viewMenu->addSeparator();
        QAction *refresh = viewMenu->addAction(QStringLiteral("Refresh Application Style (INCOMPLETE)"));
        connect(refresh, &QAction::triggered, this, &SystemManagerWindow::refreshApplicationStyle);
    }

    QMenu *helpMenu = bar->addMenu(tr("&Help"));
    QAction *demo = helpMenu->addAction(tr("Demo Devices"));
    demo->setCheckable(true);
    connect(demo, &QAction::toggled, this, [this](bool on) { DemoDeviceController::offerDemoVendor(mVendorInfo, on); });
    connect(demo, &QAction::toggled, mDemoController, &DemoDeviceController::setDemoDevicesOnline);
    demo->setChecked(mOptions.demoDevices);
    mVirtualDeviceManagerAction = helpMenu->addAction(tr("Show Virtual Device Manager"));
    connect(mVirtualDeviceManagerAction, &QAction::triggered, this, [this] {
        if (mConWindowFactory)
            mConWindowFactory->showVirtualDeviceManager();
    });
    mVirtualDeviceManagerAction->setVisible(mConWindowFactory && mConWindowFactory->hasVirtualDeviceManager());
    helpMenu->addSeparator();
    QAction *about = helpMenu->addAction(tr("About %1...").arg(productDisplayName()));
    connect(about, &QAction::triggered, this, &SystemManagerWindow::showAbout);
    if (!mOptions.updateServiceAddress.isEmpty()) {
        QAction *changelog = helpMenu->addAction(tr("View Changelog"));
        connect(changelog, &QAction::triggered, mUpdateDialog, &SoftwareUpdateNotificationDialog::openChangelog);
    }
    QAction *manual = helpMenu->addAction(tr("Open Manual"));
    connect(manual, &QAction::triggered, this, &SystemManagerWindow::openManual);
    helpMenu->addSeparator();
    QMenu *support = helpMenu->addMenu(tr("Technical Support"));
    if (mOptions.developerMode) {
        QAction *viewLog = support->addAction(QStringLiteral("View application log"));
        connect(viewLog, &QAction::triggered, this, &SystemManagerWindow::showApplicationLog);
    }
    QAction *exportLogs = support->addAction(menuIcon("book"), tr("Export application logs..."));
    connect(exportLogs, &QAction::triggered, mLogView, &LogFileView::exportLogArchive);

    if (mOptions.developerMode) {
        QMenu *developer = bar->addMenu(QStringLiteral("&Developer"));
        QAction *devTools = developer->addAction(QStringLiteral("Show devtools"));
        devTools->setShortcut(Qt::Key_F12);
        connect(devTools, &QAction::triggered, this, [this] { Tebik::showAndActivate(mDevTools); });
        showMenuIfNotEmpty(developer);
    }
}

void SystemManagerWindow::updateActionVisibility()
{
    ui->rightStack->hide();
    ui->leftStack->hide();
    mCreateCusConAction->setVisible(true);
    if (!mScenarioDb) {
        initScenarioDb();
        updateScenarioSummary();
    }
    mInstallDsdAction->setVisible(true);
    mManageDsdAction->setVisible(true);
    mInstallDddAction->setVisible(false);
    mManageDddAction->setVisible(false);
    // The array designer opens only once its window is part of the application.
    mOpenDadAction->setVisible(hasDadWindowMaker());
    mOpenDesignerAction->setVisible(mDesignerModel != nullptr);
    mBatchFirmwareUpdateAction->setVisible(!mFirmwareRepo->isEmpty());
    mBatchFirmwareUploadAction->setVisible(true);
    showMenuIfNotEmpty(mDevicesMenu);
    showMenuIfNotEmpty(mFileMenu);
}

void SystemManagerWindow::refreshApplicationStyle()
{
    mStyleSheet = reloadApplicationStyle();
    setStyleSheet(mStyleSheet);
    if (mConWindowFactory)
        mConWindowFactory->setWindowStyleSheet(mStyleSheet);
    Tebik::repolishRecursive(this);
    for (const std::shared_ptr<QWidget> &window : qAsConst(mControllerWindows)) {
        window->setStyleSheet(mStyleSheet);
        Tebik::repolishRecursive(window.get());
    }
    if (mDadWindow) {
        mDadWindow->setStyleSheet(mStyleSheet);
        Tebik::repolishRecursive(mDadWindow);
    }
}

void SystemManagerWindow::showApplicationLog()
{
    qDebug() << "Showing log...";
    // A log the view cannot read (the console log, say) is reported; the application goes on.
    if (mLogView->refreshOrReport())
        mLogView->show();
}

QWidget *SystemManagerWindow::openMonitoringWindow(Tebik::Device *device)
{
    Tebil::SyncManagerBase *sync = device ? mDeviceManager->syncManagerFor(device) : nullptr;
    if (!sync)
        return nullptr;
    if (QWidget *existing = mMonitoringWindows.value(device)) {
        Tebik::showAndActivate(existing);
        return existing;
    }
    auto *window = new Zuv::Mui::SimpleMonitoringWindow(sync, mConfigRepo, mModelNamer.get(), this);
    window->show();
    mMonitoringWindows.insert(device, window);
    return window;
}

bool SystemManagerWindow::anyModuleWindowVisible() const
{
    const auto visible = [](const QWidget *w) { return w && w->isVisible(); };
    if (visible(mDesignerWindow) || visible(mDadWindow) || visible(mCusConCreator))
        return true;
    for (const QPointer<QWidget> &w : mUserPresetWindows) {
        if (visible(w))
            return true;
    }
    for (const QPointer<QWidget> &w : mMonitoringWindows) {
        if (visible(w))
            return true;
    }
    for (const std::shared_ptr<QWidget> &w : mControllerWindows) {
        if (visible(w.get()))
            return true;
    }
    return false;
}

void SystemManagerWindow::fitDeviceColumns()
{
    // Every header, every device's texts and the input column's button whole at the window's fixed width.
    // The headers and the input column's button first; then the texts the program gives (type, address,
    // input mode), which have no other place to be read whole; then the devices' names, which tell the rows
    // apart; the preset names last, where room is left. A long name is cut, and its tool tip shows it whole.
    QList<QStringList> headers;
    QList<QStringList> cells;
    for (int column = 0; column < deviceColumnWidths.size(); ++column) {
        headers.append({mDeviceFilterModel->headerData(column, Qt::Horizontal).toString()});
        QStringList columnTexts;
        for (int row = 0; row < mDeviceFilterModel->rowCount(); ++row)
            columnTexts.append(mDeviceFilterModel->index(row, column).data().toString());
        cells.append(columnTexts);
    }
    if (DeviceOverviewModel::InputColumn < headers.size())
        headers[DeviceOverviewModel::InputColumn].append(
            QCoreApplication::translate("Zuv::Man::DeviceOverviewModel", "Configure"));
    // The name shares its cell with the warning sign.
    if (DeviceOverviewModel::NameColumn < cells.size()) {
        for (QString &name : cells[DeviceOverviewModel::NameColumn])
            name += QStringLiteral("MM");
    }
    for (int column = 0; column < cells.size(); ++column)
        cells[column] += headers.at(column);
    QList<QStringList> withNames = cells;
    if (DeviceOverviewModel::PresetColumn < withNames.size())
        withNames[DeviceOverviewModel::PresetColumn] = headers.at(DeviceOverviewModel::PresetColumn);
    QList<QStringList> programTexts = withNames;
    if (DeviceOverviewModel::NameColumn < programTexts.size())
        programTexts[DeviceOverviewModel::NameColumn] = headers.at(DeviceOverviewModel::NameColumn);
    // The window's fixed width less the margins of the window, the tab page and the table's frame.
    const int tableWidth = px(700) - px(40);
    const QFontMetrics metrics = ui->deviceTableView->fontMetrics();
    QList<double> shares = sharesFittingTexts(deviceColumnWidths, headers, metrics, px(24), tableWidth);
    for (const QList<QStringList> &texts : {programTexts, withNames, cells})
        shares = sharesFittingTexts(shares, texts, metrics, px(16), tableWidth);
    if (shares != mFittedDeviceColumnWidths) {
        mFittedDeviceColumnWidths = shares;
        ui->deviceTableView->setRelativeColumnWidths(shares);
    }
}

void SystemManagerWindow::closeEvent(QCloseEvent *event)
{
    if (CusConCreatorWindow *creator = cusConCreator(); creator && !creator->queryClose()) {
        event->ignore();
        return;
    }
    if (anyModuleWindowVisible()) {
        // The display name already carries the organisation's name.
        QMessageBox box(QMessageBox::Question,
                        tr("Close %1?").arg(productDisplayName()),
                        tr("Close %1 software? Any controlled devices stay in operation.").arg(productDisplayName()),
                        QMessageBox::NoButton, this);
        QPushButton *close = box.addButton(tr("Close Software"), QMessageBox::AcceptRole);
        close->setProperty("ziz4_style", QStringLiteral("accent"));
        box.addButton(tr("Cancel"), QMessageBox::RejectRole);
        box.setDefaultButton(close);
        if (Tebik::Prompt::instance().exec(box) != close) {
            event->ignore();
            return;
        }
    }
    QCoreApplication::quit();
    event->accept();
}

bool SystemManagerWindow::isAcceptedDropFile(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("tvsd") || suffix == QLatin1String("tvp") || suffix == QLatin1String("ddd")
        || HmxDeveloperWindow::isDesignerProjectFile(path);
}

void SystemManagerWindow::dragEnterEvent(QDragEnterEvent *event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.size() == 1 && urls.first().isLocalFile() && isAcceptedDropFile(urls.first().toLocalFile())
        && canOpenFileType(urls.first().toLocalFile()))
        event->acceptProposedAction();
}

void SystemManagerWindow::dropEvent(QDropEvent *event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty())
        return;
    qDebug() << "Dropped on Manager:" << urls.first().toLocalFile();
    openFileByType(urls.first().toLocalFile());
}

void SystemManagerWindow::showAbout()
{
    QFile file(QStringLiteral(":/about.html"));
    QString text;
    if (file.open(QIODevice::ReadOnly))
        text = QString::fromUtf8(file.readAll());
    text = text.arg(QCoreApplication::applicationVersion(), QString::number(dddVersion),
                    QStringLiteral(QT_VERSION_STR), productDisplayName());
    const QString title = tr("About %1").arg(productDisplayName());
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok, this);
    box.setTextFormat(Qt::RichText);
    Tebik::Prompt::instance().exec(box);
}

void SystemManagerWindow::updateDeveloperSummary()
{
    // Without the Designer's project model there is never an open project.
    ui->developerSummary->setHtml(
        tr("No %1 project is opened so far.").arg(QCoreApplication::translate("Config", "Divode Ridareri")));
}

void SystemManagerWindow::updateDeviceCountLabel()
{
    const int n = mOverviewModel->rowCount();
    int online = 0;
    for (int row = 0; row < n; ++row) {
        const Tebik::Device *device = mOverviewModel->deviceAt(row);
        if (device && device->allComponentsOnline())
            ++online;
    }
    // Without a translation "%n" fills in the number only: the singular needs a text of its own.
    mStatusLabel->setText((n == 1 ? tr("1 device (%1 online)") : tr("%n devices (%1 online)", nullptr, n)).arg(online));
}

void SystemManagerWindow::sendIdentify(const ManagerDeviceEntry *entry)
{
    Tebik::Device *device = entry->device();
    auto *request = new Tebik::SimpleCommandRequest(device, [](const Tebik::AbstractDeviceCommandFactory *factory) {
        return QList<Tebik::DeviceCommand>{factory->identify(255)};
    });
    const QString name = device->name();
    connect(request, &Tebik::AbstractRequest::failed, this, [this, name, request](Tebik::AbstractRequest::FailureReason reason) {
        showIdentifyFailure(name, reason, request->errorCode().code());
    });
    if (auto *simulated = qobject_cast<Tebik::MockDevice *>(device)) {
        // A simulated device has no lights to flash; the status bar shows the sign in their place.
        auto once = std::make_shared<QMetaObject::Connection>();
        *once = connect(simulated, &Tebik::MockDevice::identifying, this, [this, name, once] {
            disconnect(*once);
            statusBar()->showMessage(tr("\"%1\" flashes its lights to show where it is.").arg(name),
                                     simulatedIdentifySignMs);
        });
    }
    request->start();
}

void SystemManagerWindow::toggleUiLock(const ManagerDeviceEntry *entry)
{
    Tebik::Device *device = entry->device();
    const Tebik::DeviceData data = device->deviceData();
    const bool locked = data.isValid() && (data.optionFlags() & 0x4) != 0;
    QByteArray record(14, '\0');
    record[0] = char(0x0A);
    record[1] = char(0x0E);
    // Bit 1 always; bit 3 is the lock state wanted.
    record[2] = char(locked ? 0x02 : 0x0A);
    Tebik::AbstractRequest *request = Tebik::createSubmitDeviceDataRequest(device, record, 255);
    const QString name = device->name();
    connect(request, &Tebik::AbstractRequest::failed, this,
            [this, name, locked](Tebik::AbstractRequest::FailureReason reason) { showUiLockFailure(name, locked, reason); });
    connect(request, &Tebik::AbstractRequest::finished, this, [this, name, locked] {
        Tebik::showStatusMessage(this, locked ? tr("The UI of \"%1\" is unlocked.").arg(name)
                                              : tr("The UI of \"%1\" is locked.").arg(name));
    });
}

void SystemManagerWindow::showIdentifyFailure(const QString &deviceName, int reason, quint16 errorCode)
{
    auto *box = new QMessageBox(QMessageBox::Critical, tr("Identify Device Failed"),
                                tr("Something strange happened while trying to identify \"%1\". It probably didn't "
                                   "work (technical reason #%2). Please contact our support team.")
                                    .arg(deviceName)
                                    .arg(reason),
                                QMessageBox::Close, this);
    if (reason == Tebik::AbstractRequest::Rejected) {
        box->setIcon(QMessageBox::Warning);
        box->setText(tr("\"%1\" rejected our request to identify itself. (Error %2)").arg(deviceName).arg(errorCode));
    } else if (reason == Tebik::AbstractRequest::TimedOut) {
        box->setIcon(QMessageBox::Warning);
        box->setWindowTitle(tr("Identify Device Timeout"));
        box->setText(tr("We couldn't get an answer from \"%1\" to our request to identify itself.").arg(deviceName));
    }
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void SystemManagerWindow::showUiLockFailure(const QString &deviceName, bool wasLocked, int reason)
{
    QMessageBox box(QMessageBox::Critical, tr("Toggle UI Lock Failed on \"%1\"").arg(deviceName),
                    tr("Failed to %1 the device UI on \"%2\":\n%3")
                        .arg(wasLocked ? tr("unlock") : tr("lock"), deviceName,
                             Tebik::AbstractRequest::failureReasonText(Tebik::AbstractRequest::FailureReason(reason))),
                    QMessageBox::Close, this);
    box.setTextFormat(Qt::PlainText);
    Tebik::Prompt::instance().exec(box);
}

} // namespace Zuv::Man
