// The controller window factory and the controller window over the real
// device manager, sync manager and custom-control manager with a simulated
// amplifier on loopback UDP, and the virtual device manager building
// simulated line controllers for that device manager: which devices get a
// window and when their firmware is too old, the dialogs the factory opens,
// the channel tabs following the live preset, the held input levels and the
// sync categories the window holds while shown.
#include "zlineconfixture.h"
#include "postedevents.h"
#include "requestspy.h"

#include "zuv/zlinecon/channel/actionmanager.h"
#include "zuv/zlinecon/wizard/addchannelwizard.h"
#include "zuv/zlinecon/controllerwindow.h"
#include "zuv/zlinecon/xoverpresets/dddbrowser.h"
#include "zuv/zlinecon/routing/inputsettingsdialog.h"
#include "zuv/zlinecon/mockdevicedialog.h"
#include "zuv/zlinecon/routing/outputsettingsdialog.h"
#include "zuv/zlinecon/channel/tablogicalchannel.h"
#include "zuv/zlinecon/dashboard/tabmain.h"
#include "zuv/zlinecon/eq/amp2eqtablemodel.h"
#include "tebik/preset/tree/treeitem.h"
#include "tebik/preset/tree/treeitemdescription.h"
#include "zuv/zlinecon/dashboard/logicalchannelcontrol.h"
#include "zuv/zlinecon/statuswidget.h"
#include "zuv/zlinecon/toolbar.h"
#include "zuv/zlinecon/yxconwindowfactory.h"

#include "tebik/binpreset/da/channelrouting.h"
#include "tebik/device/presets/presetlistsyncer.h"
#include "tebik/preset/device/devicetypeconstants.h"
#include "tebil/devconfig/devicetexts.h"
#include "tebil/devices/presetprovidersma2.h"
#include "tebil/devices/synccategory.h"
#include "tebil/devices/syncmanageramp2.h"
#include "tebil/mock/amp2monitoring.h"
#include "tebil/mock/mockcommunicator.h"
#include "tebil/mock/mockdevicelistmodel.h"
#include "tebil/mock/virtualdevicespec.h"
#include "tebil/scenario/scenarioconfiguration.h"
#include "tebik/widgets/guihelpers.h"
#include "tebik/widgets/style/uiscale.h"

#include <QScreen>
#include <QAction>
#include <QItemSelectionModel>
#include <QLayout>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QComboBox>
#include <QLabel>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>

using namespace LineConTest;
using Tebik::deviceOutputAddr;
using Tebil::SyncCategory;
using ZlineCon::ChannelPage;
using ZlineCon::ControllerWindow;
using ZlineCon::MockDeviceDialog;
using ZuvTest::LogCapture;

namespace {

QString tag(const char *t)
{
    return QString::fromLatin1(t);
}

//! A line controller that is not registered anywhere, with the firmware given.
std::unique_ptr<Tebik::MockDevice> looseController(const Tebik::FirmwareVersionNumber &firmware,
                                                   int deviceType = 176)
{
    Tebil::VirtualDeviceSpec spec = Tebil::defaultMockDeviceData(&repository());
    spec.setTypeId(Tebik::DeviceSpecMini(4, Tebik::DeviceTypeId(deviceType), {}));
    spec.setName(QStringLiteral("Loose"));
    spec.setFirmwareVersion(firmware);
    return spec.createDevice(false);
}

class Factory : public LineConFixture
{
protected:
    Factory()
    {
        configuration = std::make_unique<Tebil::ScenarioConfiguration>(&repository(), QDir(appData.path()),
                                                                       QDir(installation.path()));
        mainWindow = std::make_unique<QWidget>();
        factory = new YxConWindowFactory(configuration.get(), cus.get(), &deviceManager, nullptr, mainWindow.get());
    }
    ~Factory() override
    {
        // The windows go before the sync manager they work on.
        windows.clear();
        mainWindow.reset();
    }

    void SetUp() override
    {
        LineConFixture::SetUp();
        sync = qobject_cast<Tebil::SyncManagerAmp2 *>(deviceManager.syncManagerFor(device(0)));
        ASSERT_TRUE(sync);
    }

    //! Opens a window and waits until its live preset is the device's.
    ControllerWindow *openWindow()
    {
        auto *window = qobject_cast<ControllerWindow *>(factory->openControllerWindow(sync, nullptr));
        if (window)
            windows.emplace_back(window);
        return window;
    }

    bool awaitPresetInSync()
    {
        return waitUntil(
            [&] { return sync->linkState(SyncCategory::Preset) == Tebil::AbstractSyncManager::InSync; }, 8000);
    }

    //! The live preset takes over a copy changed by edit, as the window's dialogs do.
    void rewrite(const std::function<void(Tebik::DPreset &)> &edit)
    {
        const std::unique_ptr<Tebik::DPreset> work(sync->preset()->clone());
        edit(*work);
        sync->preset()->assign(*work, true);
    }

    static void route(Tebik::DPreset &p, const QList<int> &refs)
    {
        for (int k = 0; k < refs.size(); ++k)
            p.setValue(deviceOutputAddr(k).child(tag("input-ref")), refs.at(k));
    }

    static QStringList tabTexts(const ControllerWindow &window)
    {
        QStringList texts;
        for (int i = 0; i < window.tabWidget()->count(); ++i)
            texts << window.tabWidget()->tabText(i);
        return texts;
    }
    static QList<QWidget *> tabPages(const ControllerWindow &window)
    {
        QList<QWidget *> pages;
        for (int i = 0; i < window.tabWidget()->count(); ++i)
            pages << window.tabWidget()->widget(i);
        return pages;
    }

    QTemporaryDir appData;
    QTemporaryDir installation;
    std::unique_ptr<Tebil::ScenarioConfiguration> configuration;
    std::unique_ptr<QWidget> mainWindow;
    YxConWindowFactory *factory = nullptr;
    Tebil::SyncManagerAmp2 *sync = nullptr;
    std::vector<std::unique_ptr<QWidget>> windows;
};

} // namespace

TEST_F(Factory, FirmwareAgeAndSupportedDevices)
{
    const struct
    {
        Tebik::FirmwareVersionNumber firmware;
        bool tooOld;
    } cases[] = {{{0, 104, 3, 9}, true},
                 {{0, 103, 255, 255}, true},
                 {{0, 104, 3, 10}, false},
                 {{0, 104, 4, 0}, false},
                 {{1, 0, 0, 0}, false}};
    for (const auto &c : cases) {
        const std::unique_ptr<Tebik::MockDevice> device = looseController(c.firmware);
        EXPECT_EQ(factory->needsFirmwareUpdate(device.get()), c.tooOld) << c.firmware.toString().toStdString();
    }
    EXPECT_TRUE(factory->isSupportedDevice(looseController({1, 0, 0, 0}, 176)->deviceData(), {}));
    EXPECT_FALSE(factory->isSupportedDevice(looseController({1, 0, 0, 0}, 177)->deviceData(), {}));
    EXPECT_TRUE(factory->hasVirtualDeviceManager());
    EXPECT_TRUE(factory->offersInputConfiguration());
    EXPECT_TRUE(factory->offersDddBrowser());
    ASSERT_TRUE(factory->deviceTypeExpert());
}

TEST_F(Factory, DescriptionIsTheTitleOfTheWindow)
{
    // Without an active preset the description is the name alone.
    const std::unique_ptr<Tebik::MockDevice> loose = looseController({1, 0, 0, 0});
    EXPECT_EQ(factory->deviceDescription(loose.get()), "Loose");

    ControllerWindow *window = openWindow();
    ASSERT_TRUE(window);
    const QString preset = Tebil::presetLibraryStateText(device(0)->presetListSyncer(), QString());
    const QString expected = preset.isEmpty() ? QStringLiteral("Amp A") : QStringLiteral("Amp A / ") + preset;
    EXPECT_EQ(factory->deviceDescription(device(0)), expected);
    EXPECT_EQ(window->windowTitle(), expected);
}

TEST_F(Factory, EveryOpenGivesANewTopLevelWindowThatHidesOnClose)
{
    factory->setWindowStyleSheet(QStringLiteral("QTabWidget { margin: 1px; }"));
    ControllerWindow *first = openWindow();
    ControllerWindow *second = openWindow();
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    for (ControllerWindow *window : {first, second}) {
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(window->isWindow());
        EXPECT_FALSE(window->parent());
        EXPECT_FALSE(window->testAttribute(Qt::WA_DeleteOnClose));
        EXPECT_EQ(window->styleSheet(), "QTabWidget { margin: 1px; }");
    }
    QSignalSpy closed(first, &Zuv::Sui::AbstractControllerWindow::windowClosed);
    const QPointer<ControllerWindow> guard(first);
    first->close();
    QCoreApplication::processEvents();
    EXPECT_EQ(closed.count(), 1);
    EXPECT_TRUE(guard);
    EXPECT_FALSE(first->isVisible());
}

TEST_F(Factory, AnythingButAnAmp2SyncManagerGetsNoWindow)
{
    LogCapture log;
    EXPECT_EQ(factory->openControllerWindow(nullptr, nullptr), nullptr);
    EXPECT_TRUE(log.contains(QtCriticalMsg, "openControllerWindow"));
    factory->openInputConfiguration(nullptr, mainWindow.get());
    EXPECT_TRUE(log.contains(QtCriticalMsg, "openInputSettingsForDevice"));
    EXPECT_TRUE(mainWindow->findChildren<QDialog *>(QString(), Qt::FindDirectChildrenOnly).size() == 1)
        << "only the virtual device manager";
}

TEST_F(Factory, PresetLibraryWindowsNeedADeviceOfTheManager)
{
    LogCapture log;
    const std::unique_ptr<Tebik::MockDevice> unknown = looseController({1, 0, 0, 0});
    EXPECT_EQ(factory->openPresetLibSingleDeviceUpdate(unknown.get(), mainWindow.get()), nullptr);
    EXPECT_TRUE(log.contains(QtCriticalMsg, "openPresetLibSingleDeviceUpdate: No SMA2 available for "
                                                + unknown->identityString()));
    factory->openPresetLibSingleDeviceUpload(unknown.get(), mainWindow.get());
    EXPECT_TRUE(log.contains(QtCriticalMsg, "openPresetLibSingleDeviceUpload: No SMA2 available for "
                                                + unknown->identityString()));
    EXPECT_TRUE(mainWindow->findChildren<Zuv::Sui::AbstractControllerWindow *>().isEmpty());
}

TEST_F(Factory, DialogsAreWindowModalAndGoWhenClosed)
{
    mainWindow->show();
    const Tebil::SyncCategoryHold hold({SyncCategory::Preset}, sync);
    ASSERT_TRUE(awaitPresetInSync());
    struct Opened
    {
        const char *name;
        QWidget *dialog;
        const char *className;
    };
    const Opened opened[] = {
        {"input settings",
         factory->openInputSettings(std::make_unique<Tebil::PresetProviderSma2>(sync), mainWindow.get()),
         "ZlineCon::InputSettingsDialog"},
        {"output settings",
         factory->openOutputSettings(std::make_unique<Tebil::PresetProviderSma2>(sync), sync->xoverPresetInfoList(),
                                     mainWindow.get()),
         "ZlineCon::OutputSettingsDialog"},
        {"add channel",
         factory->openAddChannelWizard(std::make_unique<Tebil::PresetProviderSma2>(sync), std::nullopt,
                                       mainWindow.get()),
         "ZlineCon::AddChannelWizardDad"},
        {"speaker preset",
         factory->openAddChannelWizard(std::make_unique<Tebil::PresetProviderSma2>(sync), inputAddr(0),
                                       mainWindow.get()),
         "ZlineCon::AddChannelWizardDad"},
    };
    for (const Opened &o : opened) {
        ASSERT_TRUE(o.dialog) << o.name;
        EXPECT_STREQ(o.dialog->metaObject()->className(), o.className) << o.name;
        EXPECT_TRUE(o.dialog->isVisible()) << o.name;
        EXPECT_EQ(o.dialog->windowModality(), Qt::WindowModal) << o.name;
        EXPECT_TRUE(o.dialog->testAttribute(Qt::WA_DeleteOnClose)) << o.name;
        const QPointer<QWidget> guard(o.dialog);
        o.dialog->close();
        EXPECT_TRUE(waitUntil([&] { return guard.isNull(); }, 2000)) << o.name;
    }

    factory->openDddBrowser(configuration->dsdDddFacade(), mainWindow.get());
    auto *browser = mainWindow->findChild<ZlineCon::DddBrowser *>();
    ASSERT_TRUE(browser);
    EXPECT_TRUE(browser->isVisible());
    EXPECT_EQ(browser->windowModality(), Qt::NonModal);
    EXPECT_TRUE(browser->testAttribute(Qt::WA_DeleteOnClose));
    const QPointer<QWidget> guard(browser);
    browser->close();
    EXPECT_TRUE(waitUntil([&] { return guard.isNull(); }, 2000));
}

TEST_F(Factory, OneVirtualDeviceManager)
{
    factory->showVirtualDeviceManager();
    MockDeviceDialog *dialog = factory->virtualDeviceManager();
    EXPECT_TRUE(dialog->isVisible());
    factory->showVirtualDeviceManager();
    EXPECT_EQ(factory->virtualDeviceManager(), dialog);
    EXPECT_EQ(mainWindow->findChildren<MockDeviceDialog *>().size(), 1);
    EXPECT_EQ(dialog->parentWidget(), mainWindow.get());
}

TEST_F(Factory, TheMainWindowsServicesAreForwarded)
{
    QList<Tebil::SyncManagerBase *> prompted;
    QList<Tebik::Device *> userPresets;
    QList<QObject *> shown, synced;
    YxConWindowFactory::MainWindowServices services;
    services.promptFirmwareUpdate = [&](Tebil::SyncManagerBase *s) { prompted << s; };
    services.openUserPresetManager = [&](Tebik::Device *d) { userPresets << d; };
    services.showDeviceInDad = [&](QObject *o) { shown << o; };
    services.syncDeviceInDad = [&](QObject *o) { synced << o; };
    YxConWindowFactory served(configuration.get(), cus.get(), &deviceManager, nullptr, mainWindow.get(), services);
    QObject scenarioDevice;
    served.requestFirmwareUpdate(sync);
    served.openUserPresetManager(sync);
    served.showDeviceInDad(&scenarioDevice);
    served.syncDeviceInDad(&scenarioDevice);
    EXPECT_EQ(prompted, QList<Tebil::SyncManagerBase *>{sync});
    EXPECT_EQ(userPresets, QList<Tebik::Device *>{device(0)});
    EXPECT_EQ(shown, QList<QObject *>{&scenarioDevice});
    EXPECT_EQ(synced, QList<QObject *>{&scenarioDevice});

    // Without services nothing happens.
    factory->requestFirmwareUpdate(sync);
    factory->openUserPresetManager(sync);
    factory->showDeviceInDad(&scenarioDevice);
}

class Window : public Factory
{
protected:
    void SetUp() override
    {
        Factory::SetUp();
        window = openWindow();
        ASSERT_TRUE(window);
        ASSERT_TRUE(awaitPresetInSync());
        // Three channels; 0 on outputs 0 and 1, 2 on output 2, output 3 free.
        rewrite([](Tebik::DPreset &p) {
            p.setChildCount(Tebik::TIAddr{tag("device")}, tag("input"), 3);
            p.setValue(inputAddr(0).child(tag("name")), QStringLiteral("Main"));
            p.setValue(inputAddr(2).child(tag("name")), QStringLiteral("Fill"));
            route(p, {0, 0, 2, 255});
        });
    }

    ChannelPage *tabOf(int channel) const { return window->channelTabs().at(channel); }

    ControllerWindow *window = nullptr;
};

TEST_F(Window, TabsFollowTheChannelsInUse)
{
    const Tebik::DPreset *live = sync->preset();
    ASSERT_GE(window->channelTabs().size(), 3);
    EXPECT_EQ(tabPages(*window), (QList<QWidget *>{window->dashboard(), tabOf(0), tabOf(2)}));
    EXPECT_EQ(tabTexts(*window), (QStringList{"Dashboard", Tebil::channelDisplayName(live, inputAddr(0), true),
                                              Tebil::channelDisplayName(live, inputAddr(2), true)}));
    EXPECT_TRUE(tabTexts(*window).at(2).contains("Fill"));
    // The dashboard has a strip per channel in use; the tabs are the channels' editors.
    ASSERT_EQ(window->dashboard()->strips().size(), 2);
    EXPECT_TRUE(qobject_cast<ZlineCon::TabLogicalChannel *>(tabOf(2)));
    EXPECT_TRUE(window->addChannelButton()->isEnabled());
    EXPECT_TRUE(window->loadFromFileButton()->isEnabled());

    // A renamed channel renames its tab.
    sync->preset()->setValue(inputAddr(2).child(tag("name")), QStringLiteral("Delay Line"));
    EXPECT_EQ(window->tabWidget()->tabText(2), Tebil::channelDisplayName(live, inputAddr(2), true));
    EXPECT_TRUE(window->tabWidget()->tabText(2).contains("Delay Line"));

    // The last free output taken: nothing more can be added.
    rewrite([](Tebik::DPreset &p) { route(p, {0, 0, 2, 2}); });
    for (QPushButton *button : {window->addChannelButton(), window->loadFromFileButton()}) {
        EXPECT_FALSE(button->isEnabled()) << button->text().toStdString();
        EXPECT_TRUE(button->toolTip().startsWith(QStringLiteral("Every output of the device is in use.")))
            << button->toolTip().toStdString();
    }
    rewrite([](Tebik::DPreset &p) { route(p, {0, 255, 2, 2}); });
    for (QPushButton *button : {window->addChannelButton(), window->loadFromFileButton()}) {
        EXPECT_TRUE(button->isEnabled()) << button->text().toStdString();
        EXPECT_TRUE(button->toolTip().isEmpty()) << button->toolTip().toStdString();
    }
}

TEST_F(Window, AtItsSmallestTheWindowStillGivesAChannelItsMinimumSize)
{
    // The application's windows carry a style sheet with its font size, larger than the design's:
    // the channel's editors then need more than the design's smallest window.
    window->setStyleSheet(QStringLiteral("QWidget { font-size: 13px; }"));
    window->show();
    window->tabWidget()->setCurrentWidget(tabOf(0));
    QCoreApplication::processEvents();
    window->resize(1, 1);
    QCoreApplication::processEvents();
    const QSize needed = window->layout()->minimumSize();
    // The window stays on the screen: on one smaller than it (the offscreen platform's), the screen's room bounds it.
    const QSize room = window->screen()->availableGeometry().size() - (window->frameGeometry().size() - window->size());
    EXPECT_GE(window->width(), std::min(std::max(Tebik::UiScale::px(870), needed.width()), room.width()));
    EXPECT_GE(window->height(), std::min(std::max(Tebik::UiScale::px(600), needed.height()), room.height()));

    // Without the larger font the design's size is the smallest, or the screen's room where the content needs
    // more than the screen has; the screen keeper gives way once the window's place has held.
    window->setStyleSheet(QString());
    QCoreApplication::processEvents();
    const auto smallest = [&] {
        return Tebik::UiScale::size(QSize(870, 600)).expandedTo(window->layout()->minimumSize()).boundedTo(room);
    };
    EXPECT_TRUE(ZuvTest::waitUntil(
        [&] {
            window->resize(1, 1);
            return window->size() == smallest();
        },
        5000))
        << "the window " << window->width() << "x" << window->height() << ", the smallest "
        << smallest().width() << "x" << smallest().height();
}

/*!
 * A channel with as many EQ bands as it takes, a custom controller's among
 * them: a window opened on it needs no more width than one opened on the
 * few bands before, it fits a 1366x768 screen with its frame, and every page
 * needs that width, so that the window keeps its width and its pages their
 * top row as the user goes through them.
 */
TEST_F(Window, AChannelFullOfEqBandsFitsA1366PxScreenAndEveryPageTheSameWidth)
{
    factory->setWindowStyleSheet(QStringLiteral("QWidget { font-size: 13px; }"));
    // What the window's content needs: the window's own minimum is also bound by the screen's room, which on the
    // offscreen platform's screen is less than the content needs.
    const auto leastWidths = [](ControllerWindow *opened) {
        QList<int> least;
        for (int i = 0; i < opened->tabWidget()->count(); ++i) {
            opened->tabWidget()->setCurrentIndex(i);
            QCoreApplication::processEvents();
            least << opened->layout()->minimumSize().width();
        }
        // Back on the first page, after every page has shown once.
        opened->tabWidget()->setCurrentIndex(0);
        QCoreApplication::processEvents();
        return least << opened->layout()->minimumSize().width();
    };
    install("bands", {control("Eq", CusConCtlType::EqParametric, 0, 4)});
    auto *page = qobject_cast<ZlineCon::TabLogicalChannel *>(tabOf(0));
    ASSERT_TRUE(page);
    ZlineCon::Amp2EqTableModel *eq = page->eqModel();
    ASSERT_TRUE(waitUntil([&] { return eq->externalBands().size() == 4; }, 5000));
    // Opened on a live preset already there, the window holds the room its pages ask for from the start.
    ControllerWindow *few = openWindow();
    ASSERT_TRUE(few && QTest::qWaitForWindowExposed(few));
    const int fewBands = leastWidths(few).first();

    // Every band the channel takes: its own fill what the controller's leave.
    const int most = eq->listItem()->description()->childSpec(tag("eq")).maxElements;
    ASSERT_GE(most, 20);
    rewrite([most](Tebik::DPreset &p) { p.setChildCount(inputAddr(0), tag("eq"), most - 4); });
    ASSERT_TRUE(waitUntil([&] { return eq->rowCount() == most; }, 5000));
    ASSERT_FALSE(eq->canAppendItem());

    ControllerWindow *many = openWindow();
    ASSERT_TRUE(many && QTest::qWaitForWindowExposed(many));
    const int frame = many->frameGeometry().width() - many->width();
    const QList<int> least = leastWidths(many);
    EXPECT_EQ(least.first(), fewBands) << "the bands widened the window";
    for (int i = 0; i < least.size(); ++i) {
        EXPECT_LE(least.at(i) + frame, 1366) << "page " << (i % many->tabWidget()->count());
        EXPECT_EQ(least.at(i), least.first()) << "page " << (i % many->tabWidget()->count());
    }
}

TEST_F(Window, AChannelLeavingAndComingBackGetsItsOwnTab)
{
    ChannelPage *fill = tabOf(2);
    rewrite([](Tebik::DPreset &p) { route(p, {0, 0, 255, 255}); });
    EXPECT_EQ(tabPages(*window), (QList<QWidget *>{window->dashboard(), tabOf(0)}));
    EXPECT_FALSE(fill->isVisibleTo(window));

    // Channel 1 comes into use before channel 2 returns: the tabs stay in channel order.
    rewrite([](Tebik::DPreset &p) {
        p.setValue(inputAddr(1).child(tag("name")), QStringLiteral("Sub"));
        route(p, {0, 0, 1, 255});
    });
    EXPECT_EQ(tabPages(*window), (QList<QWidget *>{window->dashboard(), tabOf(0), tabOf(1)}));
    rewrite([](Tebik::DPreset &p) {
        p.setValue(inputAddr(2).child(tag("name")), QStringLiteral("Back"));
        route(p, {0, 2, 1, 255});
    });
    EXPECT_EQ(tabPages(*window), (QList<QWidget *>{window->dashboard(), tabOf(0), tabOf(1), fill}));
    EXPECT_EQ(tabOf(2), fill);
    EXPECT_TRUE(window->tabWidget()->tabText(3).contains("Back"));

    // With the first channel gone the others move up.
    rewrite([](Tebik::DPreset &p) { route(p, {255, 2, 1, 255}); });
    EXPECT_EQ(tabPages(*window), (QList<QWidget *>{window->dashboard(), tabOf(1), fill}));

    window->openTab(inputAddr(2));
    EXPECT_EQ(window->tabWidget()->currentWidget(), fill);
    window->openTab(inputAddr(0));
    EXPECT_EQ(window->tabWidget()->currentWidget(), fill) << "a channel without tab changes nothing";
}

TEST_F(Window, ShowsThePresetToolbarAboveTheTabsAndTheLinkStateInTheStatusBar)
{
    window->resize(1000, 700);
    window->show();
    auto *toolbar = qobject_cast<ZlineCon::Toolbar *>(window->decorations().toolbar);
    auto *status = qobject_cast<ZlineCon::StatusWidget *>(window->decorations().statusWidget);
    ASSERT_TRUE(toolbar);
    ASSERT_TRUE(status);
    ASSERT_TRUE(window->decorations().showMonitoring);
    EXPECT_TRUE(toolbar->isVisibleTo(window));
    EXPECT_TRUE(status->isVisibleTo(window));
    EXPECT_EQ(status->parentWidget(), window->statusBar());
    EXPECT_LT(toolbar->mapTo(window, QPoint(0, 0)).y(), window->tabWidget()->mapTo(window, QPoint(0, 0)).y());

    // The toolbar names the amplifier and offers its presets; the status line follows its link.
    const auto *name = toolbar->findChild<QLineEdit *>(QStringLiteral("deviceNameEdit"));
    ASSERT_TRUE(name);
    EXPECT_EQ(name->text(), sync->device()->name());
    const auto *presets = toolbar->findChild<QComboBox *>(QStringLiteral("presetSelector"));
    ASSERT_TRUE(presets);
    EXPECT_TRUE(presets->isVisibleTo(window));
    const auto *link = status->findChild<QLabel *>(QStringLiteral("linkLabel"));
    ASSERT_TRUE(link);
    EXPECT_TRUE(waitUntil([&] { return link->text() == "Sync State: Connected"; }, 8000)) << link->text().toStdString();
}

// The link state's widget stays in the bar under a message: the tabs above neither move nor change size.
TEST_F(Window, AStatusMessageLeavesTheTabsWhereTheyAre)
{
    window->resize(1000, 700);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    const auto tabs = [this] {
        ZuvTest::deliverPostedEvents();
        const QWidget *tabs = window->tabWidget();
        const QPoint at = tabs->mapTo(window, QPoint());
        return QStringLiteral("%1x%2 at %3,%4").arg(tabs->width()).arg(tabs->height()).arg(at.x()).arg(at.y()).toStdString();
    };
    const std::string before = tabs();
    ASSERT_TRUE(Tebik::showStatusMessage(window, QStringLiteral("Preset stored.")));
    EXPECT_EQ(tabs(), before) << "the message moved the tabs";
    window->statusBar()->clearMessage();
    EXPECT_EQ(tabs(), before) << "the message's end moved the tabs";
}

// The status widget spans the whole bar: a message the bar painted itself lay under it, unseen, as the
// preset menu's "overwritten" did. The window shows it where it can be read.
TEST_F(Window, AStatusMessageIsShownBesideTheStatusWidget)
{
    window->resize(1000, 700);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    const QString said = QStringLiteral("The user preset \"Mine\" is overwritten.");
    ASSERT_TRUE(Tebik::showStatusMessage(window, said, 60000));
    const auto *notice = window->findChild<QLabel *>(QStringLiteral("channelNotice"));
    ASSERT_TRUE(notice);
    QWidget *status = window->decorations().statusWidget;
    ASSERT_TRUE(status);
    EXPECT_TRUE(waitUntil([&] { return notice->isVisible() && notice->text() == said; }, 8000))
        << notice->text().toStdString();
    ZuvTest::deliverPostedEvents();
    EXPECT_GE(notice->width(), notice->fontMetrics().horizontalAdvance(said));
    EXPECT_FALSE(notice->geometry().intersects(status->geometry()))
        << "notice " << notice->geometry().x() << "+" << notice->width() << ", status at " << status->geometry().x();
    EXPECT_TRUE(window->statusBar()->currentMessage().isEmpty()) << "the bar painted it under the status widget";
}

// A channel made by a command starts muted, as a new channel must: the window says so, and the preset
// it changed reads as modified, so that choosing another preset asks before discarding it.
TEST_F(Window, ANewChannelIsAnnouncedAsMutedAndMarksThePresetModified)
{
    window->resize(1000, 700);
    window->show();
    Tebik::PresetListSyncer *syncer = sync->device()->presetListSyncer();
    ASSERT_TRUE(syncer);
    // The window's first sync reads the device's preset and its reference; a submission before it is
    // through races those reads and, on a slow machine, the link's time-outs.
    ASSERT_TRUE(awaitPresetInSync());
    ASSERT_FALSE(syncer->activeDirty());
    const auto *notice = window->findChild<QLabel *>(QStringLiteral("channelNotice"));
    ASSERT_TRUE(notice);
    EXPECT_FALSE(notice->isVisibleTo(window));

    // A command's new channel: on the free output, muted, in one submission; then the command's signal.
    rewrite([](Tebik::DPreset &p) {
        p.setValue(inputAddr(1).child(tag("name")), QStringLiteral("Echo"));
        route(p, {0, 0, 2, 1});
        p.setValue(deviceOutputAddr(3).child(tag("mute")), true);
    });
    ZuvTest::RequestSpy submitted(sync->presetSubmit(0));
    Q_EMIT window->actionManager()->channelStartsMuted(inputAddr(1));
    EXPECT_TRUE(notice->isVisibleTo(window));
    EXPECT_EQ(notice->parentWidget(), window->statusBar());
    EXPECT_TRUE(notice->text().contains(QStringLiteral("starts muted"))) << notice->text().toStdString();
    EXPECT_TRUE(notice->text().contains(QStringLiteral("Echo"))) << notice->text().toStdString();

    // A channel that plays is not announced.
    Q_EMIT window->actionManager()->channelStartsMuted(inputAddr(2));
    EXPECT_TRUE(notice->text().contains(QStringLiteral("Echo")));

    ASSERT_TRUE(waitUntil([&] { return submitted.endings() == 1; }, 8000));
    ASSERT_EQ(submitted.finished, 1) << "the device did not take the preset";
    EXPECT_TRUE(waitUntil([&] { return syncer->activeDirty(); }, 8000))
        << "a channel added by a whole-preset submission leaves the preset unmodified";
}

TEST_F(Window, OnlyChannelTabsHaveAContextMenu)
{
    QTabBar *bar = window->tabWidget()->tabBar();
    window->resize(1000, 700);
    QCoreApplication::processEvents();
    EXPECT_EQ(window->tabContextMenu(bar->tabRect(0).center()), nullptr);
    EXPECT_EQ(window->tabContextMenu(QPoint(bar->width() + 50, 2)), nullptr);
    LogCapture log;
    const std::unique_ptr<QMenu> menu = window->tabContextMenu(bar->tabRect(2).center());
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->actions(), window->actionManager()->actionsFor(inputAddr(2)));
    EXPECT_TRUE(log.contains(QtDebugMsg, "Tab ctx req @"));
    EXPECT_TRUE(log.contains(QtDebugMsg, inputAddr(2).toString()));
}

TEST_F(Window, ShownItHoldsMonitoringAndHoldsTheLevelsOfTwoSeconds)
{
    const QSet<int> held{SyncCategory::XoverPresetList, SyncCategory::Preset, SyncCategory::Monitoring};
    EXPECT_EQ(window->categoryHold().categories(), held);
    EXPECT_TRUE(sync->isHeld(SyncCategory::Monitoring));
    EXPECT_EQ(sync->monitoringInterval(), 10);

    // The amplifier sends its twelve input levels every 100 ms.
    ASSERT_TRUE(waitUntil([&] { return window->levelHistory().size() == 12
                                        && window->levelHistory().queue(0).size() >= 3; }, 5000));
    const QList<float> levels = window->heldLevels();
    ASSERT_EQ(levels.size(), 12);
    for (int i = 0; i < levels.size(); ++i)
        EXPECT_EQ(levels.at(i), *std::max_element(window->levelHistory().queue(i).begin(),
                                                  window->levelHistory().queue(i).end()));

    window->hide();
    EXPECT_TRUE(window->categoryHold().categories().isEmpty());
    EXPECT_FALSE(sync->isHeld(SyncCategory::Monitoring));
    EXPECT_EQ(sync->monitoringInterval(), 0);
    window->show();
    EXPECT_EQ(window->categoryHold().categories(), held);
    EXPECT_TRUE(sync->isHeld(SyncCategory::Monitoring));
}

TEST_F(Window, PacketsOfAnotherLevelCountAdaptTheHistoryOnce)
{
    window->hide();
    Tebil::MonitoringLevels levels{};
    levels[0] = 0.5f;
    QByteArray payload = Tebil::amp2MonitoringPayload(levels, {});
    const Tebik::MonitoringData twelve(payload);
    ASSERT_EQ(twelve.inputLevels().size(), 12);
    // The device's own packets may or may not have sized the history by now.
    window->onMonitoringData(twelve);

    payload[1] = char(8);
    const Tebik::MonitoringData eight(payload);
    ASSERT_EQ(eight.inputLevels().size(), 8);
    LogCapture log;
    window->onMonitoringData(eight);
    window->onMonitoringData(eight);
    EXPECT_EQ(log.count(QtDebugMsg, "Adapting size of inLevelHist:"), 1);
    ASSERT_EQ(window->heldLevels().size(), 8);
    EXPECT_EQ(window->heldLevels().at(0), 0.5f);
}

class VirtualDevices : public LineConFixture
{
protected:
    VirtualDevices()
        : dialogOwner(std::make_unique<MockDeviceDialog>(&repository(), &deviceManager, nullptr))
        , dialog(*dialogOwner)
    {
    }
    ~VirtualDevices() override
    {
        // As in the application, the custom controls go before the devices: a request
        // failing while a built device goes would reach them otherwise.
        cus.reset();
        dialogOwner.reset();
    }

    void select(const QList<int> &rows)
    {
        QItemSelectionModel *selection = dialog.deviceListView()->selectionModel();
        selection->clear();
        for (int row : rows)
            selection->select(dialog.deviceList()->index(row), QItemSelectionModel::Select);
    }

    Tebik::MockDevice *built(int row) const
    {
        return qobject_cast<Tebik::MockDevice *>(dialog.deviceList()->deviceAt(row));
    }

    void SetUp() override
    {
        LineConFixture::SetUp();
        // Only what the dialog builds counts.
        found.clear();
    }

    std::unique_ptr<MockDeviceDialog> dialogOwner;
    MockDeviceDialog &dialog;
    QSignalSpy found{&deviceManager, &Tebil::DeviceManager::deviceFound};
};

TEST_F(VirtualDevices, TheFormAndItsNameRule)
{
    EXPECT_EQ(dialog.windowTitle(), "Virtual Device Manager");
    EXPECT_EQ(dialog.objectName(), "ZlineCon__MockDeviceDialog");
    EXPECT_EQ(dialog.nameEdit()->text(), "My XW315K");
    EXPECT_TRUE(dialog.buildButton()->isEnabled());
    EXPECT_TRUE(dialog.buildButton()->isDefault());
    EXPECT_EQ(dialog.toggleOnlineButton()->text(), "Toggle Online State");
    EXPECT_EQ(dialog.spec().deviceData.name(), "My XW315K");

    // A refused name says why on the field and on the greyed button, not by the red frame alone.
    const struct
    {
        QString name;
        bool accepted;
        const char *why;
    } cases[] = {{QString(), false, "A device name cannot be empty."},
                 {QStringLiteral(" Front"), false, "Use printable characters only, without a blank at either end."},
                 {QStringLiteral("Front "), false, "A name cannot end with a blank."},
                 {QString(32, QLatin1Char('x')), false, "A name has at most 31 characters."},
                 {QString(31, QLatin1Char('x')), true, ""},
                 {QStringLiteral("A"), true, ""},
                 {QStringLiteral("Front Left"), true, ""}};
    for (const auto &c : cases) {
        // setText bypasses the validator's refusal, so the rule is seen as the user would.
        dialog.nameEdit()->setText(c.name);
        EXPECT_EQ(dialog.buildButton()->isEnabled(), c.accepted) << c.name.toStdString();
        EXPECT_EQ(dialog.nameEdit()->toolTip(), QString::fromLatin1(c.why)) << c.name.toStdString();
        EXPECT_EQ(dialog.buildButton()->toolTip(), QString::fromLatin1(c.why)) << c.name.toStdString();
    }
    // A refused name leaves the virtual device description as it was.
    EXPECT_EQ(dialog.spec().deviceData.name(), "Front Left");
}

TEST_F(VirtualDevices, BuiltDevicesAreRegisteredAndListed)
{
    dialog.nameEdit()->setText(QStringLiteral("Stage"));
    QTest::mouseClick(dialog.buildButton(), Qt::LeftButton);
    ASSERT_EQ(dialog.deviceList()->rowCount(), 1);
    Tebik::MockDevice *first = built(0);
    ASSERT_TRUE(first);
    EXPECT_EQ(found.count(), 1);
    EXPECT_EQ(found.at(0).at(0).value<Tebik::Device *>(), first);
    EXPECT_TRUE(deviceManager.devices().contains(first));
    EXPECT_TRUE(qobject_cast<Tebil::SyncManagerAmp2 *>(deviceManager.syncManagerFor(first)));
    const Tebik::DeviceData data = first->deviceData();
    EXPECT_EQ(data.deviceTypeId(), 176);
    EXPECT_EQ(data.vendorId(), 4);
    EXPECT_EQ(data.name(), "Stage");
    EXPECT_EQ(static_cast<Tebik::MockCommunicator *>(first->communicator())->interval(), 50);
    EXPECT_TRUE(first->allComponentsOnline());

    QTest::mouseClick(dialog.buildButton(), Qt::LeftButton);
    ASSERT_EQ(dialog.deviceList()->rowCount(), 2);
    EXPECT_NE(built(1), first);
    EXPECT_EQ(found.count(), 2);
    EXPECT_EQ(dialog.deviceList()->data(dialog.deviceList()->index(0)).toString(), "Stage");
    EXPECT_EQ(dialog.deviceList()->data(dialog.deviceList()->index(1)).toString(), "Stage");
}

TEST_F(VirtualDevices, TheToggleIsGreyedAndSaysWhyWhileNoDeviceIsChosen)
{
    // The list holds only the devices built here: with none chosen the toggle would do nothing.
    EXPECT_FALSE(dialog.toggleOnlineButton()->isEnabled());
    EXPECT_EQ(dialog.toggleOnlineButton()->toolTip(),
              "Select a device in the list first: it lists the virtual devices built here.");
    dialog.buildDevice();
    select({0});
    EXPECT_TRUE(dialog.toggleOnlineButton()->isEnabled());
    EXPECT_EQ(dialog.toggleOnlineButton()->toolTip(), "");
    select({});
    EXPECT_FALSE(dialog.toggleOnlineButton()->isEnabled());
}

TEST_F(VirtualDevices, ToggleFollowsEachDevicesOwnState)
{
    dialog.buildDevice();
    dialog.buildDevice();
    found.clear();
    select({0});
    dialog.toggleOnlineState();
    EXPECT_FALSE(built(0)->allComponentsOnline());
    EXPECT_TRUE(built(1)->allComponentsOnline());
    EXPECT_EQ(found.count(), 0);

    dialog.toggleOnlineState();
    EXPECT_TRUE(built(0)->allComponentsOnline());
    ASSERT_EQ(found.count(), 1) << "coming back registers the device again";
    EXPECT_EQ(found.at(0).at(0).value<Tebik::Device *>(), built(0));

    // Device 0 online, device 1 offline: one toggle swaps them.
    select({1});
    dialog.toggleOnlineState();
    select({0, 1});
    dialog.toggleOnlineState();
    EXPECT_FALSE(built(0)->allComponentsOnline());
    EXPECT_TRUE(built(1)->allComponentsOnline());
    EXPECT_EQ(found.count(), 2);

    LogCapture log;
    select({});
    dialog.toggleOnlineState();
    EXPECT_TRUE(log.contains(QtWarningMsg, "What shall I toggle? No device selected."));
}
