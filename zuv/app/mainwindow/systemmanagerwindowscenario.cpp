// The array-designer side of the main window: the scenario working database
// opened under the start-up guard, what works on it (project manager,
// connected devices, the definition managers), the scenario summary and the
// array designer's window.
#include "zuv/app/mainwindow/systemmanagerwindow.h"
#include "zuv/app/demo/demodevicecontroller.h"

#include "tebik/widgets/guihelpers.h"
#include "tebil/scenario/file/systemprojectmanager.h"
#include "tebil/scenario/mapping/systemconnecteddevicesmodel.h"
#include "tebil/scenario/scenarioconfiguration.h"
#include "zuv/app/startupguard.h"
#include "zuv/tools/definitions/dddmanagerwindow.h"
#include "zuv/tools/definitions/dsdmanagerwindow.h"

#include "ui_systemmanagerwindow.h"

#include <QApplication>
#include <QDebug>
#include <QLabel>

namespace Zuv::Man {

namespace {

SystemManagerWindow::DadWindowMaker &dadWindowMaker()
{
    static SystemManagerWindow::DadWindowMaker maker;
    return maker;
}

//! The wait cursor shows while a module window is built, and the events that draw it are processed first.
class WaitCursor
{
public:
    WaitCursor()
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

} // namespace

void SystemManagerWindow::setDadWindowMaker(DadWindowMaker maker)
{
    dadWindowMaker() = std::move(maker);
}

bool SystemManagerWindow::hasDadWindowMaker()
{
    return bool(dadWindowMaker());
}

void SystemManagerWindow::initScenarioDb()
{
    if (mScenarioDb)
        return;
    // A marker left behind means the last start died while the array designer started.
    if (startupMarkerExists(dadMarker))
        askDadStartupReset(this);
    createStartupMarker(dadMarker);
    mScenarioDb = openScenarioDatabase(this, *mScenarioConfig);
    // The demo scenario lies in the demo folder: the first "Load Project" starts there.
    const QDir demoFolder(mOptions.demoFolder.isEmpty() ? DemoDeviceController::defaultDemoFolder() : mOptions.demoFolder);
    mProjectManager = new Tebil::SystemProjectManager(mScenarioDb.get(), demoFolder, this);
    mConnectedDevicesModel = new Tebil::SystemConnectedDevicesModel(mDeviceManager, mCusManager, mScenarioDb.get(),
                                                                    mScenarioConfig, this);
    mDsdManagerWindow = new Zuv::Dad::DsdManagerWindow(mScenarioConfig->speakerLibraryModel(), mScenarioDb.get(), this);
    mDddManagerWindow = new Zuv::Dad::DddManagerWindow(mScenarioConfig->dspLibrary(), mScenarioDb.get(), this);
    connect(mScenarioDb.get(), &Tebil::ScenarioDbManager::summaryChanged, this,
            &SystemManagerWindow::updateScenarioSummary);
    removeStartupMarker(dadMarker);
}

void SystemManagerWindow::updateScenarioSummary()
{
    if (!mScenarioDb) {
        qCritical() << "updateScenarioSummary called without initialized scenario DB";
        return;
    }
    ui->hmxSystemDescLabel->setText(mScenarioDb->summaryHtml());
}

QWidget *SystemManagerWindow::openHmxSystem()
{
    if (!mScenarioDb) {
        qCritical() << "openHmxSystem called without initialized scenario DB";
        return nullptr;
    }
    if (!mDadWindow) {
        const DadWindowMaker &maker = dadWindowMaker();
        if (!maker) {
            qWarning() << "The array designer's window is not part of this build";
            return nullptr;
        }
        qDebug() << "Start Module::System";
        const WaitCursor wait;
        createStartupMarker(dadMarker);
        DadWindowContext context;
        context.scenarioDb = mScenarioDb.get();
        context.dsdManagerWindow = mDsdManagerWindow;
        context.dddManagerWindow = mDddManagerWindow;
        context.conWindowFactory = mConWindowFactory;
        context.scenarioConfig = mScenarioConfig;
        context.projectManager = mProjectManager;
        context.connectedDevicesModel = mConnectedDevicesModel;
        context.parent = this;
        context.openUserPresetManager = [this](Tebik::Device *device) { openUserPresetManager(device); };
        context.openDeviceDoctor = [this](Tebik::Device *device) { openDeviceDoctor(device); };
        mDadWindow = maker(context);
        if (mDadWindow)
            mDadWindow->setStyleSheet(mStyleSheet);
        removeStartupMarker(dadMarker);
    }
    if (mDadWindow)
        Tebik::showAndActivate(mDadWindow);
    return mDadWindow;
}

} // namespace Zuv::Man
