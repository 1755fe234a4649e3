// The main window: what it builds and shows, its menus, the device table it
// wires, the UI-lock and identify requests it starts, closing, drops and the
// About box. Demo devices and test devices on the scripted communicator
// stand for hardware; the device manager binds 127.0.0.184 and finds nothing.
#include "zuv/app/mainwindow/systemmanagerwindow.h"

#include "apptestsupport.h"
#include "logcapture.h"
#include "postedevents.h"
#include "waituntil.h"
#include "scriptedcommunicator.h"
#include "testdevice.h"

#include "tebik/binpreset/binpresetregistration.h"
#include "tebik/config/dcruniversal.h"
#include "tebik/device/device.h"
#include "tebik/device/presets/presetlistsynceramp2.h"
#include "tebik/device/presets/presetlistsynceruserbase.h"
#include "tebik/device/presets/renamepresetrequest.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/util/appdatadir.h"
#include "tebik/protocol/v2/basicheader.h"
#include "tebik/widgets/style/uiscale.h"
#include "tebik/widgets/style/uiscale_p.h"
#include "tebik/widgets/tables/partiallysortableheaderview.h"
#include "tebil/cus/manager.h"
#include "tebil/cusui/overviewmodel.h"
#include "tebil/devconfig/devicetexts.h"
#include "tebil/devices/devicemanager.h"
#include "tebil/devices/devicesregistration.h"
#include "tebil/devices/syncmanagerbase.h"
#include "tebil/mock/mockcommunicator.h"
#include "tebil/mock/mockdevice.h"
#include "tebil/scenario/mapping/systemconnecteddevicesmodel.h"
#include "zuv/app/appstyle.h"
#include "zuv/app/demo/demodevicecontroller.h"
#include "zuv/app/devicedialogs/vendoriddialog.h"
#include "zuv/app/logfileview.h"
#include "zuv/app/logging.h"
#include "zuv/app/startupguard.h"
#include "zuv/designer/window/hmxdeveloperwindow.h"
#include "tebil/designer/presetmanager.h"
#include "zuv/tools/designerpresetmodel.h"
#include "zuv/devicetable/deviceoverviewmodel.h"
#include "zuv/devicetable/devicesortfiltermodel.h"
#include "zuv/devicetable/devicetableregistration.h"
#include "zuv/devicetable/managerdeviceentry.h"
#include "zuv/tools/deviceloggingwindow.h"
#include "zuv/tools/devtools.h"
#include "zuv/zlinecon/mockdevicedialog.h"
#include "zuv/zlinecon/yxconwindowfactory.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <QMenuBar>
#include <QMimeData>
#include <QSettings>
#include <QSignalSpy>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QtEndian>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>

using Zuv::Man::SystemManagerWindow;

namespace {

const Tebil::DCRUniversal &repository()
{
    static const Tebil::DCRUniversal repo;
    return repo;
}

//! A test device with the real preset-list syncer of its family, as its sync manager expects.
class UnitDevice : public ZuvTest::TestDevice
{
public:
    using ZuvTest::TestDevice::TestDevice;
    using Tebik::Device::setPresetListSyncer;
};

void pumpEvents()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

class MainWindow : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        Tebik::registerBinpresetLibrary();
        Tebil::registerDevicesLibrary();
        Zuv::registerDevicetableLibrary();
        Zuv::applyApplicationStyle(QString());
    }

    void TearDown() override
    {
        if (mScaleBefore)
            Tebik::UiScalePrivate::factor = *mScaleBefore;
    }

    /*!
     * The design scale for the rest of the test, the factor before it back
     * afterwards. Windows made earlier in the program leave the factor as they
     * please, and the offscreen screen's 800 pixels hold the window's fixed
     * width only at this scale.
     */
    void useDesignScale()
    {
        if (!mScaleBefore)
            mScaleBefore = Tebik::UiScale::factor();
        Tebik::UiScalePrivate::factor = 1.0;
    }

    std::unique_ptr<SystemManagerWindow> makeWindow(bool developer, bool demo)
    {
        SystemManagerWindow::Options options;
        options.developerMode = developer;
        options.demoDevices = demo;
        options.interfaceAddress = QHostAddress(QStringLiteral("127.0.0.184"));
        options.demoFolder = demoFolder.path();
        auto window = std::make_unique<SystemManagerWindow>(&repository(), options);
        pumpEvents();
        return window;
    }

    //! Every action of the menu bar, submenus included, by text.
    static QAction *findAction(QWidget *window, const QString &text)
    {
        QList<QAction *> pending = static_cast<QMainWindow *>(window)->menuBar()->actions();
        while (!pending.isEmpty()) {
            QAction *action = pending.takeFirst();
            if (action->text() == text)
                return action;
            if (action->menu())
                pending << action->menu()->actions();
        }
        return nullptr;
    }

    //! A test device of the type with the option flags, on the scripted communicator.
    ZuvTest::TestDevice *addTestDevice(SystemManagerWindow &window, quint16 type, quint16 optionFlags)
    {
        testDevices.push_back(std::make_unique<UnitDevice>(
            &communicator, Tebik::ConnectionInfo(QHostAddress(QStringLiteral("127.0.0.185"))), 1));
        UnitDevice *device = testDevices.back().get();
        Tebik::DeviceData::Block &block = device->data.first();
        qToLittleEndian<quint16>(type, block.data());
        qToLittleEndian<quint32>(0x01000000, block.data() + 4);
        qToLittleEndian<quint16>(optionFlags, block.data() + 10);
        std::memcpy(block.data() + 33, "Unit", 4);
        if (type == 176)
            device->setPresetListSyncer(new Tebik::PresetListSyncerAmp2(device, false));
        else
            device->setPresetListSyncer(new Tebik::PresetListSyncerUserBase(device));
        window.deviceManager()->addDevice(device);
        pumpEvents();
        return device;
    }

    QTemporaryDir demoFolder;
    AppTest::RecordingPrompt prompt;
    ZuvTest::ScriptedCommunicator communicator;
    std::vector<std::unique_ptr<UnitDevice>> testDevices;

private:
    std::optional<double> mScaleBefore;
};

TEST_F(MainWindow, ConstructionCompletesTheDesignerStartAndHidesWhatIsMissing)
{
    const auto window = makeWindow(false, false);
    EXPECT_FALSE(Zuv::startupMarkerExists(Zuv::designerMarker));
    EXPECT_FALSE(Zuv::startupMarkerExists(Zuv::dadMarker));
    ASSERT_NE(window->scenarioDatabase(), nullptr);
    EXPECT_EQ(window->scenarioDatabase()->fileState(), Tebil::ScenarioDbManager::Okay);
    EXPECT_NE(window->dsdManagerWindow(), nullptr);
    EXPECT_NE(window->dddManagerWindow(), nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Brenholt Tarvos"));
    EXPECT_EQ(window->objectName(), QStringLiteral("Zuv__Man__SystemManagerWindow"));
    EXPECT_NE(window->designerDatabase(), nullptr);
    // The Designer's model is made over the working database and offered to the tools.
    ASSERT_NE(window->designerModel(), nullptr);
    ASSERT_NE(window->presetManager(), nullptr);
    EXPECT_EQ(window->designerModel()->database(), window->designerDatabase().get());
    EXPECT_EQ(window->presetManager()->workingPreset(), window->designerModel()->workingPreset());
    EXPECT_EQ(window->designerModel()->flashSizeMbit(), 16);
    EXPECT_EQ(window->designerModel()->presetCount(), 1);

    QMenuBar *bar = window->menuBar();
    QStringList visibleMenus;
    for (QAction *a : bar->actions()) {
        if (a->isVisible())
            visibleMenus << a->text();
    }
    // The File menu offers the speaker definitions and browsing; the DSP definitions stay hidden.
    EXPECT_EQ(visibleMenus, (QStringList{QStringLiteral("&File"), QStringLiteral("&Devices"), QStringLiteral("&View"),
                                         QStringLiteral("&Help")}));
    for (const char *shown : {"Install Speaker Definition...", "Manage Speaker Definitions...",
                              "Upload Custom Firmware on Multiple Devices..."}) {
        QAction *action = findAction(window.get(), QLatin1String(shown));
        ASSERT_NE(action, nullptr) << shown;
        EXPECT_TRUE(action->isVisible()) << shown;
    }
    for (const char *hidden : {"Install DSP Definition...", "Manage DSP Definitions..."}) {
        QAction *action = findAction(window.get(), QLatin1String(hidden));
        ASSERT_NE(action, nullptr) << hidden;
        EXPECT_FALSE(action->isVisible()) << hidden;
    }
    EXPECT_NE(findAction(window.get(), QStringLiteral("... from File")), nullptr);
    EXPECT_NE(findAction(window.get(), QStringLiteral("... from Local Library")), nullptr);
    EXPECT_EQ(findAction(window.get(), QStringLiteral("&Developer")), nullptr);
    EXPECT_EQ(findAction(window.get(), QStringLiteral("View application log")), nullptr);
    ASSERT_NE(findAction(window.get(), QStringLiteral("Export application logs...")), nullptr);
    QAction *showOffline = findAction(window.get(), QStringLiteral("Show Offline Devices"));
    ASSERT_NE(showOffline, nullptr);
    EXPECT_TRUE(showOffline->isChecked());
    QAction *demo = findAction(window.get(), QStringLiteral("Demo Devices"));
    ASSERT_NE(demo, nullptr);
    EXPECT_FALSE(demo->isChecked());

    auto *table = window->findChild<QTableView *>(QStringLiteral("deviceTableView"));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->model(), window->deviceFilterModel());
    auto *header = qobject_cast<Tebik::PartiallySortableHeaderView *>(table->horizontalHeader());
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->sortableColumns(), (QList<int>{0, 1, 2}));
    EXPECT_EQ(header->sortIndicatorSection(), 0);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
    EXPECT_EQ(window->overviewModel()->rowCount(), 0);
    EXPECT_FALSE(window->anyModuleWindowVisible());
}


TEST_F(MainWindow, TheEntriesAConnectedDeviceRowSendsTheUserToAreInItsMenus)
{
    // A row that cannot be added names the menu entry that helps it ("...", in quotes): the user must find it
    // there, shown, not an entry this window keeps hidden.
    const auto window = makeWindow(false, false);
    using Model = Tebil::SystemConnectedDevicesModel;
    const QRegularExpression entry(QStringLiteral("\"([^\"]+\\.\\.\\.)\""));
    for (Model::IdentificationStatus status :
         {Model::ReadyToAdd, Model::NoDefinition, Model::ConfigurableSystem, Model::FirmwareTooOld, Model::Installed}) {
        const QString tip = Model::statusToolTip(status);
        EXPECT_FALSE(tip.isEmpty()) << status;
        for (auto it = entry.globalMatch(tip); it.hasNext();) {
            const QString named = it.next().captured(1);
            QAction *action = findAction(window.get(), named);
            ASSERT_NE(action, nullptr) << named.toStdString();
            EXPECT_TRUE(action->isVisible()) << named.toStdString() << " named by: " << tip.toStdString();
        }
    }
}
TEST_F(MainWindow, DeveloperModeOffersTheLogViewAndSurvivesAnUnreadableLog)
{
    // A log file that cannot be read, as when the application logs to the console.
    Tebik::LogSink &sink = Tebik::logSink();
    const bool wasOpen = sink.file.isOpen();
    const QString previous = sink.file.fileName();
    sink.file.close();
    sink.file.setFileName(demoFolder.filePath(QStringLiteral("missing/day.log")));
    const auto window = makeWindow(true, false);
    QAction *viewLog = findAction(window.get(), QStringLiteral("View application log"));
    ASSERT_NE(viewLog, nullptr);
    viewLog->trigger();
    sink.file.setFileName(previous);
    if (wasOpen)
        (void)sink.file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text);
    ASSERT_EQ(prompt.boxes.size(), 1);
    EXPECT_EQ(prompt.boxes.at(0).text, QStringLiteral("Failed to read logfile."));
    EXPECT_FALSE(window->logView()->isVisible());
}

TEST_F(MainWindow, DeveloperToolsLoggerAndMonitoringWindowsOpenFromTheWindow)
{
    const auto window = makeWindow(true, true);
    QAction *devTools = findAction(window.get(), QStringLiteral("Show devtools"));
    ASSERT_NE(devTools, nullptr);
    EXPECT_TRUE(devTools->isVisible());
    ASSERT_NE(window->devTools(), nullptr);
    EXPECT_FALSE(window->devTools()->isVisible());
    devTools->trigger();
    EXPECT_TRUE(window->devTools()->isVisible());
    EXPECT_EQ(window->devTools()->windowTitle(), QStringLiteral("Devtools"));

    QAction *logger = findAction(window.get(), QStringLiteral("Open Device Logger"));
    ASSERT_NE(logger, nullptr);
    logger->trigger();
    ASSERT_NE(window->deviceLogger(), nullptr);
    EXPECT_TRUE(window->deviceLogger()->isVisible());

    Tebik::Device *monitored = nullptr;
    for (Tebik::Device *d : window->deviceManager()->devices()) {
        if (window->deviceManager()->syncManagerFor(d))
            monitored = d;
    }
    ASSERT_NE(monitored, nullptr) << "the demo devices have sync managers";
    QWidget *first = window->openMonitoringWindow(monitored);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    first->close();
    EXPECT_EQ(window->openMonitoringWindow(monitored), first) << "one window per device, raised again";
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(window->anyModuleWindowVisible());
    first->close();
}

TEST_F(MainWindow, DemoStartListsTheDemoDevicesAndCountsHiddenRows)
{
    const auto window = makeWindow(false, true);
    QAction *demo = findAction(window.get(), QStringLiteral("Demo Devices"));
    ASSERT_NE(demo, nullptr);
    EXPECT_TRUE(demo->isChecked());
    const int n = int(window->demoController()->devices().size());
    ASSERT_GT(n, 0);
    EXPECT_EQ(window->overviewModel()->rowCount(), n);
    auto *label = window->statusBar()->findChild<QLabel *>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("%1 devices (%1 online)").arg(n));

    // Offline demo devices leave the table when offline devices are not shown, and still count.
    demo->setChecked(false);
    pumpEvents();
    EXPECT_EQ(window->deviceFilterModel()->rowCount(), n);
    findAction(window.get(), QStringLiteral("Show Offline Devices"))->setChecked(false);
    EXPECT_EQ(window->deviceFilterModel()->rowCount(), 0);
    EXPECT_EQ(label->text(), QStringLiteral("%1 devices (0 online)").arg(n));
    demo->setChecked(true);
    pumpEvents();
    EXPECT_EQ(window->deviceFilterModel()->rowCount(), n);
}

TEST_F(MainWindow, TheStatusLineNamesOneDeviceInTheSingular)
{
    const auto window = makeWindow(false, false);
    const Tebik::Device *device = addTestDevice(*window, 273, 0);
    auto *label = window->statusBar()->findChild<QLabel *>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("1 device (%1 online)").arg(device->allComponentsOnline() ? 1 : 0));
}

TEST_F(MainWindow, TheDemoAmplifiersVendorIsOfferedOnlyWhileTheDemoDevicesAreOnAndNamesNoDevice)
{
    auto window = makeWindow(false, true);
    const Tebil::VendorInformation &vendors = window->vendorInformation();
    const Tebik::Device *amplifier = nullptr;
    for (const Tebik::MockDevice *device : window->demoController()->devices()) {
        if (device->name() == QStringLiteral("DEMO Amp"))
            amplifier = device;
    }
    ASSERT_NE(amplifier, nullptr);
    const uchar vendor = amplifier->deviceData().vendorId();
    // Real devices of the maker carry the demo amplifier's vendor id: the views name it as they name any of them.
    EXPECT_EQ(vendors.vendorName(vendor), QStringLiteral("0x4"));
    EXPECT_TRUE(Zuv::Man::VendorIdDialog::offeredVendorIds(vendors).contains(int(vendor)));
    for (const int id : Zuv::Man::VendorIdDialog::offeredVendorIds(vendors))
        EXPECT_FALSE(vendors.vendorName(uchar(id)).contains(QStringLiteral("Demo"), Qt::CaseInsensitive)) << id;

    QAction *demo = findAction(window.get(), QStringLiteral("Demo Devices"));
    ASSERT_NE(demo, nullptr);
    demo->setChecked(false);
    EXPECT_FALSE(vendors.knownVendorIds().contains(int(vendor))) << "offered only for the demo devices' sake";
    demo->setChecked(true);
    EXPECT_TRUE(vendors.knownVendorIds().contains(int(vendor)));

    // Without the demo devices the id is not offered at all.
    window.reset();
    const auto plain = makeWindow(false, false);
    EXPECT_EQ(plain->vendorInformation().knownVendorIds(), (QList<int>{1}));
}

TEST_F(MainWindow, ARescanEndsAndSaysWhichDeviceGaveNoListWhenOneGoesOffline)
{
    const auto window = makeWindow(false, true);
    Tebik::MockDevice *second = nullptr;
    for (Tebik::MockDevice *device : window->demoController()->devices()) {
        if (device->name() == QStringLiteral("DEMO Amp2"))
            second = device;
    }
    ASSERT_NE(second, nullptr);
    QStringList shown;
    QObject::connect(window->statusBar(), &QStatusBar::messageChanged, window.get(), [&shown](const QString &message) {
        if (!message.isEmpty())
            shown << message;
    });

    // Both demo amplifiers are asked; "DEMO Amp" answers, "DEMO Amp2" goes offline before it can.
    window->rescanCustomControllers();
    ASSERT_EQ(shown, (QStringList{"Asking 2 device(s) for their custom controllers..."}));
    second->setOnline(false);
    EXPECT_TRUE(ZuvTest::waitUntil([&] { return shown.size() == 2; }, 5000)) << shown.join(" | ").toStdString();
    EXPECT_EQ(shown.value(1), QStringLiteral("Rescan incomplete: no list from \"DEMO Amp2\"; %1 custom controller(s) found.")
                                  .arg(window->cusOverviewModel()->rowCount()));

    // Back online the device is asked again by itself; that answer belongs to no rescan. A line for it would
    // come from the same announcement of the merged list, so once that is through there is nothing to wait for.
    QSignalSpy merged(window->cusManager(), &Tebil::Cus::Manager::receivedListFromDevice);
    second->setOnline(true);
    ASSERT_TRUE(ZuvTest::waitUntil(
        [&] {
            return std::any_of(merged.cbegin(), merged.cend(),
                               [&](const QList<QVariant> &args) { return args.at(0).value<Tebik::Device *>() == second; });
        },
        5000));
    EXPECT_EQ(shown.size(), 2) << shown.join(" | ").toStdString();
}

// The way from "Force Rescan for Custom Controllers" to "Demo Devices" leads over the Help menu, whose items'
// status tips take the status bar while they are hovered: the rescan's line is what it shows afterwards,
// whether the lists came before the demo devices went away or the devices went first.
TEST_F(MainWindow, ARescanEndsWithItsLineWhenTheDemoDevicesAreSwitchedOffThroughTheHelpMenu)
{
    struct Case
    {
        const char *what;
        bool listsFirst;
        const char *line; //!< the line's start
    };
    useDesignScale();
    for (const Case &c : {Case{"lists first", true, "Rescan done: "},
                          Case{"devices first", false, "Rescan incomplete: no list from \"DEMO Amp\", \"DEMO Amp2\"; "}}) {
        SCOPED_TRACE(c.what);
        const auto window = makeWindow(false, true);
        window->show();
        // A menu opens only over a window the window system shows.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        QStringList shown;
        QObject::connect(window->statusBar(), &QStatusBar::messageChanged, window.get(),
                         [&shown](const QString &message) {
                             if (message.startsWith(QStringLiteral("Rescan ")))
                                 shown << message;
                         });
        QAction *demo = findAction(window.get(), QStringLiteral("Demo Devices"));
        ASSERT_NE(demo, nullptr);
        QMenu *help = qobject_cast<QMenu *>(demo->parent());
        ASSERT_NE(help, nullptr);

        QAction *rescan = findAction(window.get(), QStringLiteral("Force Rescan for Custom Controllers"));
        ASSERT_NE(rescan, nullptr);
        // Opening the menu and hovering its item turn the event loop, and the demo devices answer within
        // milliseconds, so no timing can put the click before their lists. For the devices to go first their
        // answers are held, behind a response interval no test outlives, until the click has switched them
        // off; then they are let go, and time out as commands to an offline device do.
        QList<QPair<Tebik::MockDevice *, int>> held;
        if (!c.listsFirst) {
            for (Tebik::MockDevice *device : window->demoController()->devices()) {
                held.append({device, static_cast<Tebik::MockCommunicator *>(device->communicator())->interval()});
                device->setResponseInterval(std::numeric_limits<int>::max());
            }
            // Answers the devices gave before, to the window's own first requests on a slow machine, still travel
            // to their requests: they arrive now, before the rescan, so that none of them can end it.
            ZuvTest::deliverPostedEvents();
        }
        rescan->trigger();
        if (c.listsFirst) {
            ASSERT_TRUE(ZuvTest::waitUntil([&] { return !shown.isEmpty(); }, 5000));
        }
        // The menu's title clicked in the menu bar, then the item hovered and clicked.
        QMenuBar *bar = window->menuBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(help->menuAction()).center());
        ASSERT_TRUE(help->isVisible());
        const QPoint item = help->actionGeometry(demo).center();
        QTest::mouseMove(help, item);
        if (!c.listsFirst) {
            ASSERT_TRUE(shown.isEmpty()) << "a list came though the answers were held: "
                                         << shown.join(QStringLiteral(" | ")).toStdString();
        }
        QTest::mouseClick(help, Qt::LeftButton, {}, item);
        ASSERT_FALSE(demo->isChecked());
        ASSERT_FALSE(help->isVisible());
        for (const auto &[device, interval] : held)
            device->setResponseInterval(interval);

        EXPECT_TRUE(ZuvTest::waitUntil(
            [&] { return !shown.isEmpty() && window->statusBar()->currentMessage() == shown.first(); }, 5000))
            << "shown: " << window->statusBar()->currentMessage().toStdString();
        ASSERT_FALSE(shown.isEmpty());
        EXPECT_TRUE(shown.first().startsWith(QLatin1String(c.line))) << shown.first().toStdString();
    }
}

TEST_F(MainWindow, OnlyActionsWithAHandlerAreOffered)
{
    const auto window = makeWindow(false, false);
    Tebik::Device *speaker = addTestDevice(*window, 273, 0);
    using E = Zuv::Man::ManagerDeviceEntry;
    const Zuv::Man::DeviceOverviewModel *model = window->overviewModel();
    for (int i : {E::IdentifyDevice, E::DeviceNetworkSettings, E::ForceResync, E::ChangeVendorId, E::Reset})
        EXPECT_TRUE(model->entryAction(speaker, i)->isVisible()) << i;
    // The line controller's factory, made with the window, opens input configurations.
    EXPECT_TRUE(model->entryAction(speaker, E::ConfigureInput)->isVisible());
    window->setConWindowFactory(nullptr);
    EXPECT_FALSE(model->entryAction(speaker, E::ConfigureInput)->isVisible());
}

TEST_F(MainWindow, TheLineControllerFactoryComesWithTheWindowAndItsVirtualDeviceManager)
{
    const auto window = makeWindow(false, false);
    Zuv::Sui::AbstractConWindowFactory *factory = window->conWindowFactory();
    ASSERT_TRUE(factory);
    EXPECT_TRUE(factory->hasVirtualDeviceManager());
    ASSERT_TRUE(factory->deviceTypeExpert());
    EXPECT_EQ(static_cast<YxConWindowFactory *>(factory)->windowStyleSheet(), window->styleSheet());

    QAction *show = findAction(window.get(), QStringLiteral("Show Virtual Device Manager"));
    ASSERT_TRUE(show);
    EXPECT_TRUE(show->isVisible());
    show->trigger();
    show->trigger();
    const QList<ZlineCon::MockDeviceDialog *> dialogs = window->findChildren<ZlineCon::MockDeviceDialog *>();
    ASSERT_EQ(dialogs.size(), 1);
    EXPECT_TRUE(dialogs.at(0)->isVisible());
    dialogs.at(0)->hide();

    window->setConWindowFactory(nullptr);
    EXPECT_FALSE(show->isVisible());
}

TEST_F(MainWindow, UiLockRecordFollowsTheLockFlag)
{
    const auto window = makeWindow(false, false);
    struct Case {
        quint16 optionFlags;
        QByteArray record;
    };
    const QList<Case> cases = {
        {0x0004, QByteArray::fromHex("0a0e02") + QByteArray(11, '\0')},
        {0x0000, QByteArray::fromHex("0a0e0a") + QByteArray(11, '\0')},
        {0x0002, QByteArray::fromHex("0a0e0a") + QByteArray(11, '\0')},
    };
    for (const Case &c : cases) {
        ZuvTest::TestDevice *device = addTestDevice(*window, 176, c.optionFlags);
        Q_EMIT window->overviewModel()->toggleLockingStateRequested(window->overviewModel()->entryFor(device));
        ASSERT_EQ(device->submittedDeviceData.size(), 1);
        EXPECT_EQ(device->submittedDeviceData.at(0).extraBytes, c.record) << c.optionFlags;
        EXPECT_TRUE(device->submittedDeviceData.at(0).bytesOnly);
        EXPECT_EQ(device->submittedDeviceData.at(0).flags, 255);
    }
}

TEST_F(MainWindow, IdentifyGoesToAllComponentsAndATimeOutIsReported)
{
    const auto window = makeWindow(false, false);
    ZuvTest::TestDevice *device = addTestDevice(*window, 273, 0);
    const int before = communicator.queued.size();
    window->overviewModel()->entryAction(device, Zuv::Man::ManagerDeviceEntry::IdentifyDevice)->trigger();
    pumpEvents();
    ASSERT_EQ(communicator.queued.size(), before + 1);
    const Tebik::DeviceCommand cmd = communicator.queued.last();
    EXPECT_EQ(static_cast<const Tebik::BasicHeader *>(cmd.header.data())->component(), 255);
    communicator.reportTimeout(cmd);
    pumpEvents();
    QMessageBox *box = window->findChild<QMessageBox *>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Identify Device Timeout"));
    EXPECT_EQ(box->text(), QStringLiteral("We couldn't get an answer from \"Unit\" to our request to identify itself."));
    EXPECT_TRUE(box->isVisible());
    box->close();
}

TEST_F(MainWindow, OpenManualWithoutTheManualNamesTheMissingFile)
{
    const QString manual = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("doc/index.htm"));
    ASSERT_FALSE(QFileInfo::exists(manual)) << "the test build installs no manual";
    const auto window = makeWindow(false, false);
    QAction *open = findAction(window.get(), QStringLiteral("Open Manual"));
    ASSERT_NE(open, nullptr);
    open->trigger();
    ASSERT_EQ(prompt.boxes.size(), 1);
    EXPECT_EQ(prompt.boxes.at(0).kind, QStringLiteral("warning"));
    EXPECT_EQ(prompt.boxes.at(0).title, QStringLiteral("Manual Not Found"));
    EXPECT_TRUE(prompt.boxes.at(0).text.contains(QDir::toNativeSeparators(manual))) << prompt.boxes.at(0).text.toStdString();
}

TEST_F(MainWindow, EveryHeaderAndButtonIsWholeAndTheHeightComesBackAtTheNextStart)
{
    QSettings().remove(QStringLiteral("mainWindowGeometry"));
    // The program's own style, whatever an earlier test left, at the scale whose fixed width the offscreen
    // screen holds.
    Zuv::applyApplicationStyle(QString());
    useDesignScale();
    auto window = makeWindow(false, true);
    window->show();
    const auto *table = window->findChild<QTableView *>(QStringLiteral("deviceTableView"));
    ASSERT_NE(table, nullptr);
    // Laid out: the table spans the window but for its margins.
    QTRY_VERIFY(table->viewport()->width() > window->width() / 2);
    const QHeaderView *header = table->horizontalHeader();
    QTRY_VERIFY2(header->sectionSize(0) > header->minimumSectionSize(),
                 qPrintable(QStringLiteral("viewport %1").arg(table->viewport()->width())));
    ASSERT_GE(window->width(), Tebik::UiScale::px(700)) << "scale " << Tebik::UiScale::factor();
    const QFontMetrics metrics = table->fontMetrics();
    for (int column = 0; column < header->count(); ++column) {
        const QString text = table->model()->headerData(column, Qt::Horizontal).toString();
        EXPECT_GE(header->sectionSize(column), metrics.horizontalAdvance(text) + 12) << text.toStdString();
    }
    EXPECT_GE(header->sectionSize(Zuv::Man::DeviceOverviewModel::InputColumn),
              metrics.horizontalAdvance(QStringLiteral("Configure")) + 12);
    int sum = 0;
    for (int column = 0; column < header->count(); ++column)
        sum += header->sectionSize(column);
    EXPECT_LE(sum, table->viewport()->width() + header->count()) << "the columns fit the table";

    const int height = window->height() + 77;
    window->resize(window->width(), height);
    QCloseEvent event;
    QCoreApplication::sendEvent(window.get(), &event);
    ASSERT_TRUE(event.isAccepted());
    window.reset();
    const auto again = makeWindow(false, false);
    again->show();
    // As high as it was left, as far as the screen holds it.
    const QRect available = again->screen()->availableGeometry();
    EXPECT_EQ(again->height(), std::min(height, available.height()));
    EXPECT_TRUE(available.contains(again->frameGeometry()));
}

// A click on a row's button acts at once, whatever the table's editors and the devices' updates do meanwhile.
TEST_F(MainWindow, EverySingleClickOnARowButtonActsWhileTheDemoDevicesUpdate)
{
    Zuv::applyApplicationStyle(QString());
    useDesignScale();
    auto window = makeWindow(false, true);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    auto *table = window->findChild<QTableView *>(QStringLiteral("deviceTableView"));
    ASSERT_NE(table, nullptr);
    const QAbstractItemModel *rows = table->model();
    const auto cellOf = [&](const char *name, int column) {
        for (int row = 0; row < rows->rowCount(); ++row)
            if (rows->index(row, 0).data().toString() == QLatin1String(name))
                return rows->index(row, column);
        return QModelIndex();
    };
    // Clicked where the pointer would be: through the window, to whatever lies under the point.
    const auto clickAt = [&](const QModelIndex &cell) {
        const QPoint at = table->viewport()->mapTo(window.get(), table->visualRect(cell).center());
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
    };
    const auto inputSettings = [] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowTitle().contains(QStringLiteral("Input Settings")))
                return w;
        return static_cast<QWidget *>(nullptr);
    };
    QWidget *input = nullptr;
    ASSERT_TRUE(ZuvTest::waitUntil([&] {
        const QModelIndex cell = cellOf("DEMO Amp", Zuv::Man::DeviceOverviewModel::InputColumn);
        input = cell.isValid() ? table->indexWidget(cell) : nullptr;
        return input && input->isEnabled();
    }, 15000));
    ASSERT_TRUE(ZuvTest::waitUntil([&] {
        return cellOf("DEMO Amp", Zuv::Man::DeviceOverviewModel::PresetColumn).flags().testFlag(Qt::ItemIsEnabled);
    }, 15000));
    Tebik::Device *amp = nullptr;
    for (Tebik::MockDevice *device : window->demoController()->devices())
        if (device->name() == QLatin1String("DEMO Amp"))
            amp = device;
    ASSERT_NE(amp, nullptr);
    QSignalSpy updates(window->overviewModel(), &QAbstractItemModel::dataChanged);
    // The preset list opened and closed again without a choice, as after choosing the active preset once more:
    // its box stays in the cell while the devices' updates come in.
    const auto leavePresetListInItsCell = [&] {
        clickAt(cellOf("DEMO Amp", Zuv::Man::DeviceOverviewModel::PresetColumn));
        ASSERT_TRUE(ZuvTest::waitUntil([] { return QApplication::activePopupWidget() != nullptr; }, 3000));
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
        ASSERT_TRUE(ZuvTest::waitUntil([] { return QApplication::activePopupWidget() == nullptr; }, 3000));
        // A resync of the device, as its menu starts one, refreshes the row as the devices' own updates do.
        updates.clear();
        window->overviewModel()->entryAction(amp, Zuv::Man::ManagerDeviceEntry::ForceResync)->trigger();
        ASSERT_TRUE(updates.wait(10000)) << "no update of the device came in";
        ASSERT_TRUE(ZuvTest::waitUntil([&] {
            return window->deviceManager()->syncManagerFor(amp)->overallLinkState() == Tebil::AbstractSyncManager::InSync
                && input->isEnabled();
        }, 15000));
    };
    leavePresetListInItsCell();
    for (int click = 0; click < 3; ++click) {
        clickAt(cellOf("DEMO Amp", Zuv::Man::DeviceOverviewModel::InputColumn));
        QWidget *dialog = nullptr;
        EXPECT_TRUE(ZuvTest::waitUntil([&] { return (dialog = inputSettings()) != nullptr; }, 3000))
            << "click " << click << " on Configure opened no Input Settings";
        if (dialog) {
            dialog->close();
            ASSERT_TRUE(ZuvTest::waitUntil([&] { return inputSettings() == nullptr; }, 3000));
        }
        // The next click after the next update of the devices.
        updates.clear();
        updates.wait(3000);
    }
    leavePresetListInItsCell();
    for (int click = 0; click < 3; ++click) {
        bool shown = false;
        // The menu runs its own loop within the click: it is closed from there.
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
                shown = true;
                menu->close();
            }
        });
        closer.start(20);
        clickAt(cellOf("DEMO Amp", Zuv::Man::DeviceOverviewModel::MenuColumn));
        EXPECT_TRUE(ZuvTest::waitUntil([&] { return shown; }, 3000)) << "click " << click << " on Menu showed no menu";
        closer.stop();
        updates.clear();
        updates.wait(3000);
    }
}

/*!
 * A preset named as long as a device allows: the device table's width is
 * fixed, so something must give way. The type and the address, which the
 * program words and shows nowhere else in the table, stay whole; the
 * preset's name is cut, and its tool tip holds it whole.
 */
TEST_F(MainWindow, ALongPresetNameGivesWayToTheTypeAndTheAddress)
{
    Zuv::applyApplicationStyle(QString());
    auto window = makeWindow(false, true);
    window->show();
    const auto *table = window->findChild<QTableView *>(QStringLiteral("deviceTableView"));
    ASSERT_NE(table, nullptr);
    const QString longName = QStringLiteral("Wedding Reception Hall");
    ASSERT_LE(longName.size(), Tebik::DPreset::maxNameLength);
    int renamed = 0;
    for (Tebik::MockDevice *device : window->demoController()->devices()) {
        Tebik::PresetListSyncer *syncer = device->presetListSyncer();
        if (!syncer || !ZuvTest::waitUntil([syncer] { return syncer->activeIndex().has_value(); }, 10000))
            continue;
        auto *rename = new Tebik::RenamePresetRequest(device, longName, *syncer->activeIndex());
        QObject::connect(rename, &Tebik::AbstractRequest::finished, syncer, [syncer] { syncer->retrievePresetList(); });
        ++renamed;
    }
    ASSERT_GT(renamed, 0);
    const QAbstractItemModel *model = table->model();
    constexpr int Preset = Zuv::Man::DeviceOverviewModel::PresetColumn;
    ASSERT_TRUE(ZuvTest::waitUntil(
        [model] {
            int named = 0;
            for (int row = 0; row < model->rowCount(); ++row)
                named += model->index(row, Preset).data().toString().startsWith(QStringLiteral("Wedding")) ? 1 : 0;
            return named > 0;
        },
        20000));
    const QHeaderView *header = table->horizontalHeader();
    // Laid out: the table spans the window but for its margins.
    QTRY_VERIFY(table->viewport()->width() > window->width() / 2);
    QTRY_VERIFY(header->sectionSize(0) > header->minimumSectionSize());
    pumpEvents();

    const QFontMetrics metrics = table->fontMetrics();
    // The room a cell's text has: the cell less the item view's margins on either side.
    const int margins = 2 * (table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1);
    bool cut = false;
    for (int row = 0; row < model->rowCount(); ++row) {
        for (int column : {int(Zuv::Man::DeviceOverviewModel::TypeColumn),
                           int(Zuv::Man::DeviceOverviewModel::ConnectionColumn)}) {
            const QString text = model->index(row, column).data().toString();
            EXPECT_GE(header->sectionSize(column), metrics.horizontalAdvance(text) + margins)
                << "row " << row << ": " << text.toStdString();
        }
        const QModelIndex preset = model->index(row, Preset);
        if (!preset.data().toString().startsWith(longName))
            continue;
        EXPECT_TRUE(preset.data(Qt::ToolTipRole).toString().contains(longName)) << "row " << row;
        cut = cut || header->sectionSize(Preset) < metrics.horizontalAdvance(preset.data().toString()) + margins;
    }
    EXPECT_TRUE(cut) << "the name fits: the case is not shown";
    int sum = 0;
    for (int column = 0; column < header->count(); ++column)
        sum += header->sectionSize(column);
    EXPECT_LE(sum, table->viewport()->width() + header->count()) << "the columns fit the table";
}

TEST_F(MainWindow, ClosingWithoutModuleWindowsQuitsWithoutAQuestion)
{
    const auto window = makeWindow(false, false);
    QCloseEvent event;
    QCoreApplication::sendEvent(window.get(), &event);
    EXPECT_TRUE(event.isAccepted());
    EXPECT_TRUE(prompt.questions.isEmpty());
}

TEST_F(MainWindow, AcceptsOneLocalProjectOrDefinitionFileAsADrag)
{
    const struct {
        QList<QUrl> urls;
        bool accepted;
    } cases[] = {
        {{QUrl::fromLocalFile(QStringLiteral("/tmp/a.tvsd"))}, true},
        {{QUrl::fromLocalFile(QStringLiteral("/tmp/a.TVP"))}, true},
        {{QUrl::fromLocalFile(QStringLiteral("/tmp/a.ddd"))}, true},
        {{QUrl::fromLocalFile(QStringLiteral("/tmp/a.hmxp"))}, true},
        {{QUrl::fromLocalFile(QStringLiteral("/tmp/a.txt"))}, false},
        {{QUrl(QStringLiteral("https://example.org/a.tvp"))}, false},
        {{QUrl::fromLocalFile(QStringLiteral("/tmp/a.tvp")), QUrl::fromLocalFile(QStringLiteral("/tmp/b.tvp"))}, false},
    };
    const auto window = makeWindow(false, false);
    for (const auto &c : cases) {
        QMimeData data;
        data.setUrls(c.urls);
        QDragEnterEvent event(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        event.setAccepted(false);
        QCoreApplication::sendEvent(window.get(), &event);
        // A known kind is taken only once the module that opens it is part of the application.
        const bool moduleThere = window->canOpenFileType(c.urls.first().toLocalFile());
        EXPECT_EQ(event.isAccepted(), c.accepted && moduleThere) << c.urls.first().toString().toStdString();
    }
    EXPECT_TRUE(SystemManagerWindow::isAcceptedDropFile(QStringLiteral("x.HmXp")));
    EXPECT_FALSE(SystemManagerWindow::isAcceptedDropFile(QStringLiteral("tvp")));
}

TEST_F(MainWindow, TheDesignerIsMadeOnFirstUseAndEndsItsGuardedStartOnce)
{
    const auto window = makeWindow(false, false);
    auto designers = [] {
        QList<HmxDeveloperWindow *> found;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *designer = qobject_cast<HmxDeveloperWindow *>(w))
                found << designer;
        }
        return found;
    };
    ASSERT_TRUE(designers().isEmpty());
    QAction *open = findAction(window.get(), QStringLiteral("Open Divode Ridareri"));
    ASSERT_NE(open, nullptr);
    ASSERT_TRUE(open->isVisible());

    ZuvTest::LogCapture log;
    open->trigger();
    ASSERT_EQ(designers().size(), 1);
    HmxDeveloperWindow *designer = designers().first();
    EXPECT_TRUE(designer->isVisible());
    // The marker written before the window was made goes once the curves are computed.
    ASSERT_TRUE(ZuvTest::waitUntil([] { return !Zuv::startupMarkerExists(Zuv::designerMarker); }, 30000));
    EXPECT_EQ(log.count(QtDebugMsg, QStringLiteral("Designer startup complete"))
                  + log.count(QtDebugMsg, QStringLiteral("Curves completed, marking Designer startup finished.")),
              1);

    // Closing only hides it; the next use shows the same window.
    designer->close();
    open->trigger();
    EXPECT_EQ(designers(), QList<HmxDeveloperWindow *>{designer});
    EXPECT_TRUE(designer->isVisible());
    EXPECT_TRUE(window->canOpenFileType(QStringLiteral("/tmp/a.HMXP")));
}

TEST_F(MainWindow, AboutNamesVersionsAndTheQtOfTheBuild)
{
    const auto window = makeWindow(false, false);
    QCoreApplication::setApplicationVersion(QStringLiteral("1.2.1"));
    window->showAbout();
    ASSERT_EQ(prompt.questions.size(), 1);
    EXPECT_EQ(prompt.questions.at(0).title, QStringLiteral("About Brenholt Tarvos"));
    const QString text = prompt.questions.at(0).text;
    EXPECT_TRUE(text.contains(QStringLiteral("<h1>Brenholt Tarvos</h1>")));
    EXPECT_TRUE(text.contains(QStringLiteral("Version: 1.2.1")));
    EXPECT_TRUE(text.contains(QStringLiteral("DDD Version: 10")));
    EXPECT_TRUE(text.contains(QStringLiteral("Qt</a> " QT_VERSION_STR)));
    EXPECT_FALSE(text.contains(QLatin1Char('%')));
    // Every library the program links, with its licence, the spaces that keep a credit's last words together read
    // as spaces.
    const QString credits = QString(text).replace(QLatin1String("&nbsp;"), QLatin1String(" "));
    for (const char *credit : {"Qwt</a>, under the Qwt License", "Boost</a>, under the Boost Software License",
                               "Armadillo</a>, under the Apache License", "SQLite</a>, in the public domain",
                               "FFTW</a>, under the GNU General Public License version 2 or later",
                               "OpenSSL</a>, under the Apache License", "QuaZip</a>, under the GNU Lesser General Public",
                               "cereal</a>, under the BSD 3-Clause License"})
        EXPECT_TRUE(credits.contains(QLatin1String(credit))) << credit;
}

} // namespace
