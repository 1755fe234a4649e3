// What the main window builds beyond the device table: the scenario working
// database under its start-up marker, the definition managers behind the
// File menu, the project and definition files that reach them, the batch
// firmware dialogs of the Devices menu, device types named by the installed
// definitions, and the custom controllers of the demo devices.
#include "zuv/app/mainwindow/systemmanagerwindow.h"

#include "archivefixture.h"
#include "flowprompt.h"
#include "logcapture.h"
#include "scriptedcommunicator.h"
#include "testdevice.h"
#include "testutil.h"
#include "waituntil.h"

#include "tebik/binpreset/binpresetregistration.h"
#include "tebik/config/dcruniversal.h"
#include "tebik/config/sharedpresetfunctions.h"
#include "tebik/device/cuscon/cuscondefinition.h"
#include "tebik/device/presets/presetlistsynceruserbase.h"
#include "tebik/preset/device/modelidententry.h"
#include "tebik/preset/util/appdatadir.h"
#include "tebil/cus/cusconfile.h"
#include "tebil/devices/devicemanager.h"
#include "tebil/devices/devicesregistration.h"
#include "tebil/designer/presetmanager.h"
#include "tebil/devices/syncmanageramp2.h"
#include "zuv/devicetable/managerdeviceentry.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/treeitem.h"
#include "tebil/scenario/devices/devicesmodel.h"
#include "tebil/db/persistence/changescheduler.h"
#include "tebil/scenario/file/scenariodbmanager.h"
#include "tebil/scenario/mapping/systemconnecteddevicesmodel.h"
#include <QTest>
#include "tebil/scenario/devices/amplifier2object.h"
#include "tebil/scenario/mapping/devicemapper.h"
#include "tebil/scenario/mapping/mappedamplifier2.h"
#include "tebil/mock/mockdevice.h"
#include "tebil/mock/virtualdevicespec.h"
#include "tebil/scenario/file/scenario.h"
#include "tebil/scenario/file/systemprojectmanager.h"
#include "tebil/scenario/scenarioconfiguration.h"
#include "tebil/speakerdefs/libraries/properspeakerlibrary.h"
#include "tebil/speakerdefs/libraries/speakerlibrarymodel.h"
#include "tebil/speakerdefs/libraries/dsdfilesmodel.h"
#include "zuv/app/appstyle.h"
#include "zuv/app/demo/demodevicecontroller.h"
#include "zuv/app/productname.h"
#include "zuv/app/startupguard.h"
#include "zuv/devicetable/deviceoverviewmodel.h"
#include "zuv/devicetable/devicetableregistration.h"
#include "zuv/tools/definitions/dsdmanagerwindow.h"
#include "zuv/tools/rescuepointsmodel.h"

#include <QAction>
#include <QHeaderView>
#include <QImage>
#include <QPixmap>
#include <QTableView>
#include <QWidget>
#include <QLabel>
#include <QMenuBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

using Zuv::Man::SystemManagerWindow;

namespace {

// Built on the first call and kept until the program ends. The windows get a pointer to it, so it
// has to outlive each of them.
const Tebil::DCRUniversal &repository()
{
    static const Tebil::DCRUniversal repo;
    return repo;
}

// Handling an event can post further ones that only a later pass delivers, hence several passes.
// Their number is fixed, so this does not wait for timers or background work; the tests use
// waitUntil for those.
void pumpEvents()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// Makes setPresetListSyncer callable from the fixture, which gives each device its syncer before
// the device manager sees it.
class UnitDevice : public ZuvTest::TestDevice
{
public:
    using ZuvTest::TestDevice::TestDevice;
    using Tebik::Device::setPresetListSyncer;
};

//! Stands in for the array designer's window: remembers the project files it is asked to open.
class StandInDadWindow : public QWidget
{
    Q_OBJECT

public:
    QStringList opened;

public Q_SLOTS:
    // This class exists only in this test, so the main window can reach the slot only through the
    // meta-object system, by its name and argument types. A changed signature would still compile
    // and fail at run time. Temporary files are not recorded, so a path in the list also shows
    // that it was passed as a lasting one.
    void openProjectFile(const QString &path, bool isTemporary)
    {
        if (!isTemporary)
            opened << path;
    }
};

// Opens real main windows on the application data folder of the test program. Each test starts and
// ends with that folder cleared, and can close the window and open it again in between to play a
// restart on the files left behind.
class ScenarioSide : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        Tebik::registerBinpresetLibrary();
        Tebil::registerDevicesLibrary();
        Zuv::registerDevicetableLibrary();
        Zuv::applyApplicationStyle(QString());
    }

    void SetUp() override
    {
        clearAppData();
        // An empty key makes QSettings remove all keys, so no remembered project from an earlier
        // test is opened.
        QSettings().remove(QString());
    }
    void TearDown() override
    {
        // The window has the scenario database open, so it goes before the files are deleted.
        window.reset();
        clearAppData();
    }

    static QDir appData() { return QDir(AppTest::appDataPath); }

    static void clearAppData()
    {
        QDir dir = appData();
        // A marker left here would make the next start ask about a start-up problem.
        for (const QString &name : {QStringLiteral("STARTUPdev"), QStringLiteral("STARTUPsce")})
            dir.remove(name);
        for (const QString &database : {QStringLiteral("project"), QStringLiteral("scenario")}) {
            dir.remove(database);
            // The files SQLite keeps beside a database go with it; a stale journal could otherwise
            // be taken for that of the next database of the same name.
            for (const QString &suffix : Zuv::Sui::databaseSideFileSuffixes())
                dir.remove(database + suffix);
        }
        QDir(dir.filePath(QStringLiteral("rescue"))).removeRecursively();
        QDir(dir.filePath(QStringLiteral("speaker_library"))).removeRecursively();
    }

    //! The rescue points, without the files SQLite keeps beside them (which move with them).
    static QStringList rescueFiles()
    {
        QStringList points;
        for (const QString &name : QDir(appData().filePath(QStringLiteral("rescue"))).entryList(QDir::Files, QDir::Name)) {
            const QStringList &sides = Zuv::Sui::databaseSideFileSuffixes();
            // A rescue point is a file that ends in none of the side file suffixes, so a database
            // moved together with its side files still counts once.
            if (std::none_of(sides.begin(), sides.end(), [&](const QString &side) { return name.endsWith(side); }))
                points << name;
        }
        return points;
    }

    void openWindow(bool demoDevices = false, const QString &firmwareDir = QString())
    {
        // The old window is destroyed before the new one is constructed. Assigning alone would
        // construct the new one first, and both would have the same database open for a while.
        window.reset();
        SystemManagerWindow::Options options;
        options.interfaceAddress = QHostAddress(QStringLiteral("127.0.0.124"));
        // The folder is created anew for each test, so the demo devices find only what the test
        // put there.
        options.demoFolder = demoFolder.path();
        options.demoDevices = demoDevices;
        options.firmwareDir = firmwareDir;
        window = std::make_unique<SystemManagerWindow>(&repository(), options);
        // Lets work queued by the constructor run before the caller looks at the window.
        pumpEvents();
    }

    QAction *findAction(const QString &text) const
    {
        // Searches level by level: the menu bar's own actions come first, and the actions of each
        // menu are appended behind them. The first exact match wins, with its dots included.
        // Hidden actions are found too, so the callers check visibility themselves; the result is
        // null when no action matches.
        QList<QAction *> pending = window->menuBar()->actions();
        while (!pending.isEmpty()) {
            QAction *action = pending.takeFirst();
            if (action->text() == text)
                return action;
            if (action->menu())
                pending << action->menu()->actions();
        }
        return nullptr;
    }

    //! A device of the type that names itself by its model entry (an empty name names nothing).
    UnitDevice *addDevice(quint16 type, quint8 vendor, quint16 modelId, const QString &modelName)
    {
        // The vector holds pointers, so a device returned earlier stays valid when the vector
        // grows.
        devices.push_back(std::make_unique<UnitDevice>(
            &communicator, Tebik::ConnectionInfo(QHostAddress(QStringLiteral("127.0.0.125"))), 1));
        UnitDevice *device = devices.back().get();
        // The count after insertion serves as the id, so the first device gets 1 and no two
        // devices of a test share one.
        device->uid = quint32(devices.size());
        Tebik::DeviceData::Block &block = device->data.first();
        // The device data is little-endian whatever the host's byte order is, hence the explicit
        // conversion.
        qToLittleEndian<quint16>(type, block.data());
        qToLittleEndian<quint32>(0x02000000, block.data() + 4);
        std::memcpy(block.data() + 33, "Unit", 4);
        // Types from 256 on count their components, one here, whose model entry follows.
        block[27] = type >= 256 ? 1 : 0;
        device->data.setVendorId(vendor);
        const Tebik::ModelIdentEntry entry = Tebik::ModelIdentEntry::forUpload(modelName, modelId);
        // This QByteArray constructor copies the bytes, so the local entry may go out of scope.
        device->descriptions = {QByteArray(reinterpret_cast<const char *>(entry.bytes.data()), int(entry.bytes.size()))};
        // Set before addDevice, so the manager never meets the device without a syncer.
        device->setPresetListSyncer(new Tebik::PresetListSyncerUserBase(device));
        window->deviceManager()->addDevice(device);
        pumpEvents();
        return device;
    }

    QString typeText(const Tebik::Device *device, int role = Qt::DisplayRole) const
    {
        const Zuv::Man::DeviceOverviewModel *model = window->overviewModel();
        // The row is looked up for each call, because it can change as devices are added.
        return model->index(model->rowOf(device), Zuv::Man::DeviceOverviewModel::TypeColumn).data(role).toString();
    }

    QTemporaryDir demoFolder;
    QTemporaryDir files;
    AppTest::FlowPrompt prompt;
    ZuvTest::LogCapture log;
    ZuvTest::ScriptedCommunicator communicator;
    // Declared after the communicator the devices point to, and therefore destroyed before it.
    std::vector<std::unique_ptr<UnitDevice>> devices;
    // Declared last and reset in TearDown, so the window goes before the devices, the communicator
    // and the prompt it works with.
    std::unique_ptr<SystemManagerWindow> window;
};

TEST_F(ScenarioSide, TheScenarioOpensUnderItsMarkerAndTheSpeakerDefinitionsAreOffered)
{
    openWindow();
    // The marker exists only while the start is under way; after a successful start it has to be
    // gone.
    EXPECT_FALSE(Zuv::startupMarkerExists(Zuv::dadMarker));
    ASSERT_NE(window->scenarioDatabase(), nullptr);
    EXPECT_EQ(window->scenarioDatabase()->database().databaseName(), appData().filePath(QStringLiteral("scenario")));
    EXPECT_NE(window->projectManager(), nullptr);
    EXPECT_NE(window->connectedDevicesModel(), nullptr);
    auto *summary = window->findChild<QLabel *>(QStringLiteral("hmxSystemDescLabel"));
    ASSERT_NE(summary, nullptr);
    EXPECT_EQ(summary->text(), window->scenarioDatabase()->summaryHtml());
    // The label shows HTML, so a name with angle brackets has to arrive escaped, or "<B>" would be
    // taken for a tag.
    window->scenarioDatabase()->scenario()->setName(QStringLiteral("Hall <B>"));
    // Sent by hand, so the check covers the label's connection to the signal and does not depend
    // on when a rename announces itself.
    Q_EMIT window->scenarioDatabase()->summaryChanged();
    EXPECT_TRUE(summary->text().contains(QStringLiteral("Hall &lt;B&gt;")));
    EXPECT_TRUE(prompt.questions.isEmpty());
    EXPECT_TRUE(prompt.boxes.isEmpty());

    // The built-in definitions are listed as the application's own.
    Tebil::DsdFilesModel *files = window->dsdManagerWindow()->tableModel();
    // The exact number keeps the loop below from passing on an empty table.
    ASSERT_EQ(files->rowCount(), 4);
    for (int row = 0; row < files->rowCount(); ++row)
        EXPECT_EQ(files->index(row, 4).data().toString(), QStringLiteral("App")) << row;

    // With definitions built in, the manager shows where each comes from.
    auto *table = window->dsdManagerWindow()->findChild<QTableView *>(QStringLiteral("dsdTable"));
    ASSERT_NE(table, nullptr);
    EXPECT_FALSE(table->horizontalHeader()->isSectionHidden(4));

    QAction *manage = findAction(QStringLiteral("Manage Speaker Definitions..."));
    ASSERT_NE(manage, nullptr);
    manage->trigger();
    EXPECT_TRUE(window->dsdManagerWindow()->isVisible());
    QAction *install = findAction(QStringLiteral("Install Speaker Definition..."));
    ASSERT_NE(install, nullptr);
    install->trigger();
    // The action must get as far as the file dialog. No answer is set on the prompt, so nothing is
    // installed.
    ASSERT_EQ(prompt.opens.size(), 1);
    EXPECT_FALSE(log.contains(QtCriticalMsg, QStringLiteral("DSD manager not initialized")));
}

TEST_F(ScenarioSide, AMarkerLeftByAKilledStartAsksAndOnlyTheResetMovesTheScenarioAside)
{
    const QString dad = Zuv::dadDisplayName();
    // The first start only creates the scenario file, so that there is a state the reset can move
    // aside.
    openWindow();
    window.reset();
    ASSERT_TRUE(QFile::exists(appData().filePath(QStringLiteral("scenario"))));

    // A marker found at the start stands for an earlier start that never reached its end.
    Zuv::createStartupMarker(Zuv::dadMarker);
    prompt.answer = QStringLiteral("Retry Starting without Reset");
    openWindow();
    ASSERT_EQ(prompt.questions.size(), 1);
    EXPECT_EQ(prompt.questions[0].title, QStringLiteral("%1 Startup Problem").arg(dad));
    EXPECT_EQ(prompt.questions[0].buttons, (QStringList{QStringLiteral("Reset %1 State").arg(dad),
                                                        QStringLiteral("Retry Starting without Reset")}));
    // The retry leaves the scenario in place, so no rescue point may appear.
    EXPECT_TRUE(rescueFiles().isEmpty());
    EXPECT_FALSE(Zuv::startupMarkerExists(Zuv::dadMarker));
    window.reset();

    Zuv::createStartupMarker(Zuv::dadMarker);
    // The remembered project belongs to the state being reset, so the reset has to forget it as
    // well.
    QSettings().setValue(QStringLiteral("system/projectFnam"), QStringLiteral("/work/hall.tvp"));
    // The prompt keeps collecting, so the first question is dropped to let the count below cover
    // this start alone.
    prompt.questions.clear();
    prompt.answer = QStringLiteral("Reset %1 State").arg(dad);
    openWindow();
    ASSERT_EQ(prompt.questions.size(), 1);
    const QStringList rescued = rescueFiles();
    ASSERT_EQ(rescued.size(), 1) << rescued.join(' ').toStdString();
    EXPECT_TRUE(rescued.first().startsWith(QStringLiteral("dad-")));
    EXPECT_FALSE(QSettings().contains(QStringLiteral("system/projectFnam")));
    // A fresh, readable scenario has taken the place of the one moved aside.
    EXPECT_EQ(window->scenarioDatabase()->fileState(), Tebil::ScenarioDbManager::Okay);
    EXPECT_FALSE(Zuv::startupMarkerExists(Zuv::dadMarker));
}

TEST_F(ScenarioSide, AScenarioThisVersionCannotReadIsResetWithItsMessage)
{
    const QString dad = Zuv::dadDisplayName();
    QFile garbage(appData().filePath(QStringLiteral("scenario")));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    // An SQLite file starts with a fixed header text, so this content cannot be opened as a
    // database.
    garbage.write(QByteArray(8192, 'x'));
    garbage.close();

    openWindow();
    EXPECT_TRUE(log.contains(QtDebugMsg, QStringLiteral("Scenario DB couldn't be read: fileState")));
    // Without a marker there is no question to answer: the reset happens by itself and is only
    // reported.
    ASSERT_EQ(prompt.boxes.size(), 1);
    EXPECT_EQ(prompt.boxes[0].kind, QStringLiteral("critical"));
    EXPECT_EQ(prompt.boxes[0].title, QStringLiteral("%1 State Unreadable").arg(dad));
    EXPECT_EQ(prompt.boxes[0].text,
              QStringLiteral("The current state of %1 cannot be read by this version. It is now reset. A rescue "
                             "point is created that may allow restoring the old state with the proper application "
                             "version.")
                  .arg(dad));
    ASSERT_EQ(rescueFiles().size(), 1);
    QFile rescued(appData().filePath(QStringLiteral("rescue/") + rescueFiles().first()));
    ASSERT_TRUE(rescued.open(QIODevice::ReadOnly));
    // The unreadable file must be kept byte for byte, since the message tells the user that the
    // old state may be restored from it.
    EXPECT_EQ(rescued.readAll(), QByteArray(8192, 'x'));
    EXPECT_EQ(window->scenarioDatabase()->fileState(), Tebil::ScenarioDbManager::Okay);
}

TEST_F(ScenarioSide, ProjectAndSpeakerDefinitionFilesReachTheScenarioSide)
{
    openWindow();
    Tebil::SystemProjectManager *projects = window->projectManager();
    window->scenarioDatabase()->scenario()->setName(QStringLiteral("Stored Hall"));
    const QString project = files.filePath(QStringLiteral("hall.TVP"));
    ASSERT_TRUE(projects->saveProjectAs(project));
    projects->newProject();
    // Makes sure the stored name is gone; otherwise finding it after the project is opened would
    // prove nothing.
    ASSERT_NE(window->scenarioDatabase()->scenario()->name(), QStringLiteral("Stored Hall"));

    // Capitals in the suffix make no difference.
    window->handleApplicationMessage("open:" + project.toUtf8());
    EXPECT_EQ(projects->projectFnam(), project);
    EXPECT_EQ(window->scenarioDatabase()->scenario()->name(), QStringLiteral("Stored Hall"));
    EXPECT_TRUE(window->findChild<QLabel *>(QStringLiteral("hmxSystemDescLabel"))->text().contains("Stored Hall"));
    EXPECT_TRUE(prompt.boxes.isEmpty());

    // An archive is verified and installed into the user's folder.
    const QString archive = files.filePath(QStringLiteral("plain.tvsd"));
    ArchiveFixture::writeArchive(archive, ArchiveFixture::minimalDescriptor(QStringLiteral("plain")));
    EXPECT_TRUE(window->canOpenFileType(archive));
    window->openFileByType(archive);
    Tebil::ProperSpeakerLibrary *library = window->scenarioConfig()->speakerLibrary();
    // The call returns before the installation has finished, so the library is polled for up to
    // ten seconds.
    EXPECT_TRUE(ZuvTest::waitUntil([&] { return library->dsdIds().contains(QStringLiteral("plain")); }, 10000));
    // The installed definition must count as the user's, unlike those that come with the
    // application.
    EXPECT_FALSE(library->isBuiltIn(QStringLiteral("plain")));
    EXPECT_FALSE(log.contains(QtCriticalMsg, QStringLiteral("DSD manager not initialized")));
}

TEST_F(ScenarioSide, TheArrayDesignersWindowIsMadeOnceUnderItsMarkerAndOpensTheProjects)
{
    int made = 0;
    bool markerWhileMade = false;
    StandInDadWindow *dad = nullptr;
    // The maker is static and would outlive the test, while its lambda refers to local variables.
    // The guard clears it on every way out, including the early return of a failed ASSERT.
    struct MakerGuard
    {
        ~MakerGuard() { SystemManagerWindow::setDadWindowMaker({}); }
    } guard;
    // The lambda reads the window when the maker is called, not when it is set, so it may be
    // installed before openWindow has created one.
    SystemManagerWindow::setDadWindowMaker([&](const SystemManagerWindow::DadWindowContext &context) {
        ++made;
        // Noted inside the maker, because the marker has to cover the making of the window and is
        // gone again once the action returns.
        markerWhileMade = Zuv::startupMarkerExists(Zuv::dadMarker);
        EXPECT_EQ(context.scenarioDb, window->scenarioDatabase());
        EXPECT_EQ(context.projectManager, window->projectManager());
        EXPECT_EQ(context.dsdManagerWindow, window->dsdManagerWindow());
        dad = new StandInDadWindow;
        // Qt::Window keeps it a window of its own although it has a parent, and the parent deletes
        // it.
        dad->setParent(context.parent, Qt::Window);
        return dad;
    });
    openWindow();
    QAction *open = findAction(QStringLiteral("Open %1").arg(Zuv::dadDisplayName()));
    ASSERT_NE(open, nullptr);
    EXPECT_TRUE(open->isVisible());
    open->trigger();
    ASSERT_EQ(made, 1);
    EXPECT_TRUE(markerWhileMade);
    EXPECT_FALSE(Zuv::startupMarkerExists(Zuv::dadMarker));
    EXPECT_TRUE(dad->isVisible());
    EXPECT_TRUE(window->anyModuleWindowVisible());

    window->openFileByType(QStringLiteral("/work/hall.tvp"));
    EXPECT_EQ(made, 1) << "a second request brings the same window";
    EXPECT_EQ(dad->opened, QStringList{"/work/hall.tvp"});
    EXPECT_TRUE(prompt.boxes.isEmpty());
}

TEST_F(ScenarioSide, TheDevicesMenuOpensTheBatchFirmwareDialogs)
{
    openWindow();
    // Both actions are in the menu even when they are hidden, so visibility is checked separately.
    QAction *update = findAction(QStringLiteral("Update Firmware on Multiple Devices..."));
    QAction *upload = findAction(QStringLiteral("Upload Custom Firmware on Multiple Devices..."));
    ASSERT_NE(update, nullptr);
    ASSERT_NE(upload, nullptr);
    // Nothing delivered: nothing to update to.
    EXPECT_FALSE(update->isVisible());
    EXPECT_TRUE(upload->isVisible());
    // The prompt has no file to answer with, which acts as a cancelled choice.
    upload->trigger();
    ASSERT_EQ(prompt.opens.size(), 1);
    EXPECT_EQ(prompt.opens[0].caption, QStringLiteral("Choose Firmware..."));
    EXPECT_TRUE(prompt.dialogs.isEmpty()) << "a cancelled file choice opens no dialog";

    QTemporaryDir firmware;
    // One firmware file in the delivered folder is enough for the update to be offered.
    ZuvTest::writeFile(firmware, QStringLiteral("amp-1d-100-v1.3.0.0.sfwu"), ")JHY)FWU" + QByteArray(200, 'n'));
    openWindow(false, firmware.path());
    // openWindow destroyed the first window with its menus, so the earlier action pointers are no
    // longer valid and the action is looked up again.
    update = findAction(QStringLiteral("Update Firmware on Multiple Devices..."));
    ASSERT_NE(update, nullptr);
    EXPECT_TRUE(update->isVisible());
    update->trigger();
    // Only the update adds a dialog, since the cancelled upload before it opened none.
    EXPECT_EQ(prompt.dialogs.size(), 1);
}

TEST_F(ScenarioSide, DeviceTypesAreNamedByTheInstalledDefinitionsBeforeTheTypeTable)
{
    openWindow();
    // A beam device without a model name: the built-in definition of its type and model names it.
    const UnitDevice *beam = addDevice(273, 29, 1, QString());
    EXPECT_EQ(typeText(beam), QStringLiteral("Demo Beam Column 16"));
    // Its own model name comes first.
    const UnitDevice *named = addDevice(273, 29, 1, QStringLiteral("Column <A>"));
    EXPECT_EQ(typeText(named), QStringLiteral("Column <A>"));
    // No definition names this one: the type table does.
    const UnitDevice *module = addDevice(140, 4, 7, QString());
    EXPECT_EQ(typeText(module), Tebil::deviceTypeNameLookup(140));
    // Rules out that the comparison above passes on two empty texts.
    EXPECT_FALSE(typeText(module).isEmpty());
}

TEST_F(ScenarioSide, DemoDevicesReceiveTheCustomControllersOfTheDemoFolder)
{
    // The demo amplifier takes the next unique id of the simulated devices.
    const quint32 ampId = Tebil::takeVirtualDeviceUniqueId() + 1;
    Tebik::CusConDefinition definition(QStringLiteral("Stage"), QColor(1, 2, 3), "stage");
    Tebik::CusConCtlDefinition control;
    control.name = "Level";
    control.type = Tebik::CusConCtlType::Gain;
    // The control is bound to the amplifier by its unique id, which is why the id must be known
    // before the device exists.
    control.connections.push_back({ampId, Tebik::TIAddr{"device", "input", 0}});
    definition.addControl(std::move(control));
    // Written before the window opens, since the demo folder is read while the demo devices are
    // set up.
    Tebil::Cus::writeCusConFile(definition, nullptr, demoFolder.filePath(QStringLiteral("stage.tvcd")));

    openWindow(true);
    const std::vector<Tebik::MockDevice *> demo = window->demoController()->devices();
    const auto amp = std::find_if(demo.begin(), demo.end(), [](const Tebik::MockDevice *d) {
        return d->name() == QLatin1String("DEMO Amp");
    });
    ASSERT_NE(amp, demo.end());
    // Confirms the predicted id; with a wrong one the control would point to a device that does
    // not exist and the checks below would mislead.
    ASSERT_EQ((*amp)->uniqueId(), ampId);
    EXPECT_EQ(log.count(QtDebugMsg, QStringLiteral("Sending CusCon")), 1);
    // The controller comes back from the device through events, so its row appears some time after
    // the sending was logged.
    EXPECT_TRUE(ZuvTest::waitUntil([&] { return window->cusOverviewModel()->rowCount() == 1; }, 10000));
}


// The Designer project's upload is offered on the devices of the project's device type, and follows
// the Designer when its project changes type.
TEST_F(ScenarioSide, TheDesignerProjectUploadFollowsTheProjectsDeviceType)
{
    openWindow(true);
    PresetManager *designer = window->designerModel();
    ASSERT_NE(designer, nullptr);
    const std::vector<Tebik::MockDevice *> demo = window->demoController()->devices();
    const auto found = std::find_if(demo.begin(), demo.end(), [](const Tebik::MockDevice *d) {
        return d->name() == QLatin1String("DEMO Amp");
    });
    ASSERT_NE(found, demo.end());
    Zuv::Man::DeviceOverviewModel *overview = window->overviewModel();
    // Looks the entry and its action up on each call instead of keeping pointers, and gives null
    // while the device has no entry yet. The wait below therefore tests for null before it asks
    // for visibility.
    const auto upload = [&]() -> QAction * {
        const Zuv::Man::ManagerDeviceEntry *entry = overview->entryFor(*found);
        return entry ? entry->action(Zuv::Man::ManagerDeviceEntry::UploadDesignerProject) : nullptr;
    };
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return upload() && upload()->isVisible(); }, 15000));
    // Before the Designer is first opened its working project has no device type.
    ASSERT_EQ(int(designer->deviceTypeId()), 0);
    EXPECT_EQ(upload()->text(), QStringLiteral("Upload Project Blocked (no Designer project)"));
    EXPECT_FALSE(upload()->isEnabled());

    // A type other than the amplifier's: the reason changes from a missing project to an
    // incompatible one, and the action stays disabled.
    designer->switchDeviceType(273);
    EXPECT_EQ(upload()->text(), QStringLiteral("Upload Project Blocked (type incompatible)"));
    EXPECT_FALSE(upload()->isEnabled());

    // Now the project's type fits the amplifier. The text follows at once, while enabling the
    // action may take longer and is waited for.
    designer->switchDeviceType(176);
    EXPECT_EQ(upload()->text(), QStringLiteral("Upload Designer Project"));
    EXPECT_TRUE(ZuvTest::waitUntil([&] { return upload()->isEnabled(); }, 15000));
}

// A demo amplifier running its third preset, with a second channel loaded the way "Load channel from
// file..." does it, is added to the scenario; the working state written then opens at the next start.
TEST_F(ScenarioSide, AConnectedAmplifierShowsItsIconInTheArrayDesignersDeviceList)
{
    openWindow(true);
    Tebil::SystemConnectedDevicesModel *connected = window->connectedDevicesModel();
    int row = -1;
    // The condition stores the row it finds, so the search is done once the wait succeeds. Rows
    // without a device are skipped by the null check.
    ASSERT_TRUE(ZuvTest::waitUntil([&] {
        for (int r = 0; r < connected->rowCount(); ++r) {
            if (connected->deviceAt(r) && connected->deviceAt(r)->name() == QLatin1String("DEMO Amp"))
                row = r;
        }
        return row >= 0;
    }, 15000));
    connected->addToScenario(row);
    // Hides the fixture's member of the same name, which holds the test devices.
    Tebil::DevicesModel *devices = window->scenarioDatabase()->devicesModel();
    ASSERT_EQ(devices->amplifier2Objects().size(), 1);
    const int objectRow = devices->rowOfId(devices->amplifier2Objects().first()->id());
    ASSERT_GE(objectRow, 0);
    // The list shows the name column with the object's icon beside it.
    const QPixmap icon = devices->index(objectRow, 2).data(Qt::DecorationRole).value<QPixmap>();
    // Converted to a format with an alpha channel, so that each pixel's transparency can be read.
    const QImage drawn = icon.toImage().convertToFormat(QImage::Format_ARGB32);
    // Counts the pixels that are not fully transparent. A pixmap of the right size with nothing
    // drawn on it would pass a null check but gives 0 here.
    int painted = 0;
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x)
            painted += qAlpha(drawn.pixel(x, y)) > 0 ? 1 : 0;
    }
    EXPECT_GE(painted, 20) << "the amplifier's icon draws nothing";
}

TEST_F(ScenarioSide, AConnectedAmplifierWithALoadedChannelSurvivesTheRestart)
{
    openWindow(true);
    const std::vector<Tebik::MockDevice *> demo = window->demoController()->devices();
    const auto found = std::find_if(demo.begin(), demo.end(), [](const Tebik::MockDevice *d) {
        return d->name() == QLatin1String("DEMO Amp");
    });
    ASSERT_NE(found, demo.end());
    Tebik::MockDevice *amp = *found;
    // The cast gives null for a sync manager of another kind, and the rest of the test needs the
    // preset access of this one.
    auto *sync = qobject_cast<Tebil::SyncManagerAmp2 *>(window->deviceManager()->syncManagerFor(amp));
    ASSERT_NE(sync, nullptr);
    const auto inSync = [&] { return sync->overallLinkState() == Tebil::AbstractSyncManager::InSync; };
    ASSERT_TRUE(ZuvTest::waitUntil(inSync, 15000));
    Tebik::PresetListSyncer *syncer = amp->presetListSyncer();
    // The list arrives from the device bit by bit. Component 0 may be asked for its count only
    // once there is a component at all, so the order of the two conditions matters.
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return syncer->presetInfoList().componentCount() > 0
                                                && syncer->presetInfoList().count(0) == 3; }, 10000));
    // Positions start at 0, so 2 is the third preset.
    syncer->recallPresetAt(2, 0);
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return syncer->activePresetPosition() == 2; }, 10000));
    // The recall makes the device load other values. Cloning before they have been read back would
    // copy the preset that was active before.
    ASSERT_TRUE(ZuvTest::waitUntil(inSync, 15000));

    // The loaded channel: a copy of the first one on outputs 3 and 4, muted as a new channel starts.
    const std::unique_ptr<Tebik::DPreset> work = sync->preset()->clone();
    work->deviceItem()->setChildCount(QStringLiteral("input"), 2);
    // Only ever adds outputs; a device that already has four or more keeps them.
    if (work->deviceItem()->childCount(QStringLiteral("output")) < 4)
        work->deviceItem()->setChildCount(QStringLiteral("output"), 4);
    // The channel file names the speaker preset of the demo crossover list, as the demo channel does.
    const QStringList key{QStringLiteral("mock.sys1"), QStringLiteral("2way"), QStringLiteral("default")};
    const QStringList tags{QStringLiteral("product-line-id"), QStringLiteral("speaker-component-id"),
                           QStringLiteral("preset-id")};
    // The tags and keys match by index: product-line-id gets "mock.sys1", speaker-component-id
    // "2way" and preset-id "default", all on the second input.
    for (int k = 0; k < tags.size(); ++k)
        work->setValue(Tebik::TIAddr{"device", "input", 1, "speaker-preset-ref", 0, tags[k], 0}, key[k]);
    for (int way = 0; way < 2; ++way) {
        // Way 0 goes to index 2 and way 1 to index 3, which are outputs 3 and 4. Both refer to
        // input 1, the second one, and each takes its own way of the speaker.
        const Tebik::TIAddr output{"device", "output", 2 + way};
        work->setValue(output.child(QStringLiteral("input-ref"), 0), 1);
        work->setValue(output.child(QStringLiteral("speaker-component-channel-id"), 0), way);
    }
    sync->preset()->assign(*work);
    // The assign changes the local preset; the submit followed by the wait makes sure that the
    // device holds the channel before the scenario takes it over.
    sync->presetSubmit(0);
    ASSERT_TRUE(ZuvTest::waitUntil(inSync, 15000));

    Tebil::SystemConnectedDevicesModel *connected = window->connectedDevicesModel();
    // Found by the device pointer this time, and without waiting, because the amplifier is already
    // in sync.
    int row = -1;
    for (int r = 0; r < connected->rowCount(); ++r)
        if (connected->deviceAt(r) == amp)
            row = r;
    ASSERT_GE(row, 0);
    connected->addToScenario(row);
    Tebil::DevicesModel *devices = window->scenarioDatabase()->devicesModel();
    ASSERT_EQ(devices->amplifier2Objects().size(), 1);
    // The scenario takes the device's preset, as the synchronisation from the device does.
    auto *mapped = qobject_cast<Tebil::MappedAmplifier2 *>(
        connected->deviceMapper()->mappedDeviceFor(devices->amplifier2Objects().first()));
    ASSERT_NE(mapped, nullptr);
    mapped->syncItems(true, true);
    // The synchronisation ends once the device holds what the scenario refers to; the scenario's file,
    // which the restart reads, holds the device's preset once the change scheduler has written it.
    const Tebil::ChangeScheduler *scheduler = window->scenarioDatabase()->changeScheduler();
    // Both conditions are needed: being in sync says nothing about the file, and an empty list of
    // pending writes may only mean that the changes have not arrived yet.
    ASSERT_TRUE(ZuvTest::waitUntil(
        [&] { return mapped->syncState() == Tebil::Dad::InSync && scheduler->pending().isEmpty(); }, 15000))
        << "state " << mapped->syncState() << ", " << scheduler->pending().size() << " objects not written";
    // The loaded channel names a speaker preset of the device's own crossover list, which no installed
    // definition holds: the scenario lacks definitions, and says so.
    ASSERT_EQ(window->scenarioDatabase()->fileState(), Tebil::ScenarioDbManager::RequiresMissingDefinitions);
    // Closes the database, so the next start can rely only on what was written to the file.
    window.reset();

    // Boxes of the first run are dropped, so the count below covers the restart alone.
    prompt.boxes.clear();
    openWindow(true);
    // Missing definitions must not be treated like an unreadable file: a rescue point here would
    // mean the scenario was reset.
    EXPECT_TRUE(rescueFiles().isEmpty()) << rescueFiles().join(' ').toStdString();
    EXPECT_FALSE(log.contains(QtDebugMsg, QStringLiteral("Scenario DB couldn't be read")));
    ASSERT_EQ(prompt.boxes.size(), 1);
    // A warning, in contrast to the critical box of an unreadable state.
    EXPECT_EQ(prompt.boxes[0].kind, QStringLiteral("warning"));
    EXPECT_TRUE(prompt.boxes[0].text.startsWith(
        QStringLiteral("The project requires device definitions which are currently not installed.")))
        << prompt.boxes[0].text.toStdString();
    EXPECT_FALSE(prompt.boxes[0].text.contains(QStringLiteral("cannot be read by this version")));
    Tebil::DevicesModel *reopened = window->scenarioDatabase()->devicesModel();
    ASSERT_EQ(reopened->amplifier2Objects().size(), 1);
    const Tebik::DPreset *kept = reopened->amplifier2Objects().first()->dspPreset();
    ASSERT_NE(kept, nullptr);
    // The second input exists only through the loaded channel, so its product line shows that the
    // channel came back from the file.
    EXPECT_EQ(kept->value(Tebik::TIAddr{"device", "input", 1, "speaker-preset-ref", 0, "product-line-id", 0}),
              QVariant(QStringLiteral("mock.sys1")));
    EXPECT_EQ(window->scenarioDatabase()->fileState(), Tebil::ScenarioDbManager::RequiresMissingDefinitions);
}

} // namespace

#include "scenarioside_test.moc"
