// The Designer window over a real working project, the real simulation and
// the real tabs; boxes and dialogs are answered by the scripted prompt.
#include "designerprojecttestsupport.h"

#include "zuv/designer/exports/exportvx4groupbox.h"
#include "zuv/designer/plots/plotgroup.h"
#include "zuv/designer/project/projectmanagementui.h"
#include "zuv/designer/window/hmxdeveloperwindow.h"
#include "zuv/devicetable/abstractconwindowfactory.h"
#include "zuv/tools/signalflow/signalflowwindow.h"

#include "tebil/db/projectsettings.h"
#include "tebil/devconfig/devicetexts.h"
#include "tebil/devpresets/outputlayout.h"

#include "tebik/preset/tree/dpreset.h"
#include "tebik/widgets/style/globalstyleparams.h"
#include "tebik/widgets/style/uiscale.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QGroupBox>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QSettings>
#include <QTabWidget>
#include <QUrl>

#include "../../tebik/widgets/countingiconprovider.h"
#include "waituntil.h"

#include <gtest/gtest.h>

namespace DesignerTest {
namespace {

class DeveloperWindow : public ProjectManagementFixture
{
protected:
    void TearDown() override
    {
        mDevWindow.reset();
        ProjectManagementFixture::TearDown();
    }
    HmxDeveloperWindow &makeWindow(int deviceType = 141, bool developerView = false)
    {
        // The application installs the icon factory at start; the preset list's warning rows need it.
        static WidgetsTest::ProviderLog iconLog;
        Tebik::GlobalStyleParams *style = Tebik::GlobalStyleParams::instance();
        if (!style->iconProvider())
            style->applyStyle(QString(), QString(), std::make_unique<WidgetsTest::CountingIconProvider>(&iconLog));
        open(deviceType);
        mFirsComplete = true;
        HmxDeveloperWindow::Options options;
        options.vendors = &mVendors;
        options.developerView = developerView;
        options.startupComplete = [this] { ++mStartups; };
        mDevWindow = std::make_unique<HmxDeveloperWindow>(sRepo, mDb.get(), mManager.get(), mFactory, options);
        return *mDevWindow;
    }
    QStringList menuTitles() const
    {
        QStringList titles;
        for (QAction *a : mDevWindow->menuBar()->actions())
            titles << a->text();
        return titles;
    }
    bool acceptsDrag(const QList<QUrl> &urls)
    {
        QMimeData data;
        data.setUrls(urls);
        QDragEnterEvent event(QPoint(1, 1), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        event.setAccepted(false);
        QCoreApplication::sendEvent(mDevWindow.get(), &event);
        return event.isAccepted();
    }

    //! The only part of a controller-window factory the Designer uses: the main window's name and raising it.
    struct RaisingFactory : Zuv::Sui::AbstractConWindowFactory
    {
        bool isSupportedDevice(const Tebik::DeviceData &, const QByteArrayList &) const override { return false; }
        QString applicationName() const override { return QStringLiteral("Main"); }
        void raiseMainWindow() override { ++raised; }
        int raised = 0;
    };

    Tebil::VendorInformation mVendors;
    Zuv::Sui::AbstractConWindowFactory *mFactory = nullptr;
    std::unique_ptr<HmxDeveloperWindow> mDevWindow;
    int mStartups = 0;
};

TEST_F(DeveloperWindow, MenusComeInOrderAndTheDeveloperMenuOnlyInTheDeveloperView)
{
    makeWindow(141, false);
    EXPECT_EQ(menuTitles(), QStringList({"&File", "&Device", "&View", "&Preset"}));
    mDevWindow.reset();
    makeWindow(141, true);
    EXPECT_EQ(menuTitles(), QStringList({"&File", "&Device", "&View", "&Preset", "&Developer"}));
}

TEST_F(DeveloperWindow, DeviceTypeShapesTabsBoxesAndActions)
{
    struct Case
    {
        int type;
        bool inputs, eq, vx4, routing;
    };
    const Case cases[] = {{134, false, false, true, false},
                          {176, false, true, false, false},
                          {65, true, true, false, true},
                          {141, true, true, false, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        HmxDeveloperWindow &w = makeWindow(c.type);
        ASSERT_EQ(manager().deviceTypeId(), c.type);
        EXPECT_EQ(w.configurationTabs()->isTabEnabled(0), c.inputs);
        EXPECT_TRUE(w.configurationTabs()->isTabEnabled(1));
        EXPECT_TRUE(w.configurationTabs()->isTabEnabled(2));
        EXPECT_EQ(w.configurationTabs()->isTabEnabled(3), c.eq);
        EXPECT_EQ(w.vx4Box()->isVisibleTo(&w), c.vx4);
        EXPECT_EQ(w.outputRoutingBox()->isVisibleTo(&w), c.routing);
        // The test build has no flash tools beside it.
        EXPECT_FALSE(w.flashAction()->isVisible());
        EXPECT_FALSE(w.binaryExportAction()->isVisible());
        mDevWindow.reset();
        settle();
    }
}

TEST_F(DeveloperWindow, TheUnnamedProjectHasTheBareTitleAndNoSave)
{
    HmxDeveloperWindow &w = makeWindow();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Divode Ridareri"));
    EXPECT_FALSE(w.saveAction()->isEnabled());
}

TEST_F(DeveloperWindow, TheTitleNamesTheOpenProjectAndMarksChanges)
{
    HmxDeveloperWindow &w = makeWindow();
    // A generic project: no vendor model to be checked against.
    const QString file = projectFile("MyProj.hmxp", {"UPDATE project_settings SET vendor_id = 1, model_id = 65535"});
    w.openProject(file);
    ASSERT_TRUE(w.saveAction()->isEnabled()) << prompt.titles().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("MyProj - Divode Ridareri"));
    w.projectManagement()->markDirty();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("MyProj* - Divode Ridareri"));
}

TEST_F(DeveloperWindow, ShowMainRaisesTheMainWindowThroughTheFactory)
{
    RaisingFactory factory;
    mFactory = &factory;
    HmxDeveloperWindow &w = makeWindow();
    QAction *show = nullptr;
    for (QAction *a : w.menuBar()->actions().at(2)->menu()->actions()) {
        if (a->text() == QStringLiteral("Show Main"))
            show = a;
    }
    ASSERT_NE(show, nullptr);
    show->trigger();
    EXPECT_EQ(factory.raised, 1);
    mDevWindow.reset();
}

TEST_F(DeveloperWindow, OnlyOneLocalProjectFileIsAcceptedAsADrop)
{
    makeWindow();
    const QUrl project = QUrl::fromLocalFile(path("a.hmxp"));
    EXPECT_TRUE(acceptsDrag({project}));
    EXPECT_TRUE(acceptsDrag({QUrl::fromLocalFile(path("B.HMXP"))}));
    EXPECT_FALSE(acceptsDrag({project, QUrl::fromLocalFile(path("b.hmxp"))}));
    EXPECT_FALSE(acceptsDrag({QUrl(QStringLiteral("https://example.invalid/a.hmxp"))}));
    EXPECT_FALSE(acceptsDrag({QUrl::fromLocalFile(path("a.tvp"))}));
}

TEST_F(DeveloperWindow, HidingThePlotsFixesTheWidth)
{
    HmxDeveloperWindow &w = makeWindow();
    const QList<QAction *> view = w.viewActions();
    view[2]->trigger();
    EXPECT_EQ(w.minimumWidth(), Tebik::UiScale::px(640));
    EXPECT_EQ(w.maximumWidth(), Tebik::UiScale::px(640));
    EXPECT_EQ(w.minimumHeight(), Tebik::UiScale::px(690));
    view[1]->trigger();
    EXPECT_EQ(w.maximumWidth(), Tebik::UiScale::px(220));
    EXPECT_EQ(w.minimumHeight(), Tebik::UiScale::px(400));
    view[1]->trigger();
    view[2]->trigger();
    EXPECT_EQ(w.maximumWidth(), 16777215);
    EXPECT_EQ(w.minimumSize(), QSize(Tebik::UiScale::px(1024), Tebik::UiScale::px(690)));
}

TEST_F(DeveloperWindow, StartupIsFinishedExactlyOnce)
{
    HmxDeveloperWindow &w = makeWindow();
    const int atConstruction = mStartups;
    EXPECT_EQ(atConstruction, w.plotGroup()->allCurvesComplete() ? 1 : 0);
    ASSERT_TRUE(ZuvTest::waitUntil([this] { return mStartups > 0; }, 20000));
    EXPECT_EQ(mStartups, 1);
    Q_EMIT w.plotGroup()->curveComputationCompleted();
    EXPECT_EQ(mStartups, 1);
}

TEST_F(DeveloperWindow, SignalFlowAndTabsFollowEachOther)
{
    HmxDeveloperWindow &w = makeWindow();
    w.configurationTabs()->setCurrentIndex(0);
    EXPECT_EQ(w.currentlySelectedInput(), -1);
    EXPECT_EQ(w.signalFlowWindow()->activeComponent(), SignalFlow::ComponentId(SignalFlow::Input, 0));
    const struct
    {
        SignalFlow::ComponentType type;
        int tab;
    } cases[] = {{SignalFlow::Output, 1}, {SignalFlow::ChannelEq, 1}, {SignalFlow::Crossover, 2},
                 {SignalFlow::InputEq, 3}, {SignalFlow::Limiter, 4}};
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.type));
        w.selectSignalFlowComponent({c.type, 0});
        EXPECT_EQ(w.configurationTabs()->currentIndex(), c.tab);
    }
    w.configurationTabs()->setCurrentIndex(2);
    EXPECT_EQ(w.signalFlowWindow()->activeComponent().first, SignalFlow::Crossover);
    EXPECT_EQ(w.currentlySelectedInput(), 0);
    w.configurationTabs()->setCurrentIndex(1);
    EXPECT_EQ(w.signalFlowWindow()->activeComponent().first, SignalFlow::Output);
    EXPECT_EQ(w.currentlySelectedInput(), -1);
}

TEST_F(DeveloperWindow, HardwareVersionIsAskedOnlyWhereItMatters)
{
    int asked = 0;
    prompt.runDialog = [&asked](QDialog &) {
        ++asked;
        return int(QDialog::Rejected);
    };
    HmxDeveloperWindow &w = makeWindow(141);
    EXPECT_FALSE(w.chooseHardwareVersion().has_value());
    EXPECT_EQ(asked, 1);
    db().projectSettings()->setValue(QStringLiteral("required_hw_features"), 0x100);
    EXPECT_EQ(w.chooseHardwareVersion(), std::optional<int>(1));
    EXPECT_EQ(asked, 1);
    mDevWindow.reset();
    settle();
    HmxDeveloperWindow &other = makeWindow(65);
    EXPECT_EQ(other.chooseHardwareVersion(), std::optional<int>(0));
    EXPECT_EQ(asked, 1);
}

TEST_F(DeveloperWindow, CancelledExportsWriteNothingAndKeepTheirPaths)
{
    QSettings().setValue(QStringLiteral("spkExportPath"), path("spk"));
    QSettings().setValue(QStringLiteral("binaryPath"), path("x.flash"));
    HmxDeveloperWindow &w = makeWindow();
    prompt.runDialog = [](QDialog &) { return int(QDialog::Rejected); };
    w.exportCurvesAsSpks();
    w.exportProjectToBinary();
    w.exportPresetToXml();
    EXPECT_EQ(QSettings().value(QStringLiteral("spkExportPath")).toString(), path("spk"));
    EXPECT_EQ(QSettings().value(QStringLiteral("binaryPath")).toString(), path("x.flash"));
    EXPECT_TRUE(prompt.boxes.isEmpty());
}

TEST_F(DeveloperWindow, AnUnwritableBinaryPresetIsReported)
{
    HmxDeveloperWindow &w = makeWindow();
    prompt.saveNames << path("missing/dir/preset.bin");
    w.exportPresetToBinary();
    ASSERT_EQ(prompt.boxes.size(), 1);
    EXPECT_EQ(prompt.boxes.first().kind, QStringLiteral("critical"));
}

TEST_F(DeveloperWindow, VirtualOutputActionsFollowTheOutputLayout)
{
    HmxDeveloperWindow &w = makeWindow();
    const QList<QAction *> actions = w.presetActions();
    Tebik::DPreset &preset = *manager().workingPreset();
    if (preset.configTypeId() != 6500) {
        for (QAction *a : actions)
            EXPECT_FALSE(a->isEnabled());
        return;
    }
    Tebil::OutputLayout before(preset);
    EXPECT_EQ(actions[2]->isEnabled(), before.virtualAfter() > 0);
    EXPECT_EQ(actions[3]->isEnabled(), before.virtualBefore() > 0);
    while (actions[0]->isEnabled())
        actions[0]->trigger();
    const Tebil::OutputLayout full(preset);
    EXPECT_EQ(full.totalOutputs(), 6);
    EXPECT_GT(full.virtualAfter(), 0);
    EXPECT_FALSE(actions[1]->isEnabled());
    EXPECT_TRUE(actions[2]->isEnabled());
    actions[2]->trigger();
    EXPECT_EQ(Tebil::OutputLayout(preset).totalOutputs(), 5);
    EXPECT_TRUE(actions[0]->isEnabled());
}

} // namespace
} // namespace DesignerTest
