// The erase of a custom controller from the custom-controller table: which
// confirmation its devices call for, the device lists in it, and what each
// answer does on simulated amplifiers found over loopback UDP (their device
// manager on 127.0.0.100, the amplifiers on .102 and .103; the window's own
// device manager binds .101 and finds nothing). Also the controller window
// and the status display that the table's rows open.
#include "zuv/app/mainwindow/systemmanagerwindow.h"

#include "apptestsupport.h"
#include "hostedampfixture.h"
#include "roundtrip.h"

#include "tebik/binpreset/binpresetregistration.h"
#include "tebil/cus/submissionmodel.h"
#include "tebil/cusui/overviewmodel.h"
#include "tebil/devices/devicesregistration.h"
#include "zuv/app/appstyle.h"
#include "zuv/cuscon/cuscondetailedstatusdisplay.h"
#include "zuv/cuscon/cusconmainwindow.h"
#include "zuv/devicetable/devicetableregistration.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTemporaryDir>

using namespace HostedCus;
using Tebil::Cus::DefinitionState;
using Tebil::Cus::DeviceSyncer;
using Tebil::Cus::OverviewModel;
using Zuv::Man::SystemManagerWindow;
using ZuvTest::waitUntil;

namespace {

// Positions in the address list {102, 103} that the fixture's constructor passes on, so A is the
// amplifier on .102 and B the one on .103. They index amp(), host() and device() alike, and
// install() takes them as its list of amplifiers.
enum Amp { A = 0, B = 1 };

// Installs controllers through the fixture's own device manager and model, then hands the
// resulting entries to a separate SystemManagerWindow, whose erase and display slots are under
// test. Outcomes are read in three places: the questions the prompt recorded, the tables of the
// simulated amplifiers, and the syncer pointer, which turns null when the controller object is
// deleted.
class CusConErase : public HostedAmpFixture
{
protected:
    CusConErase()
        : HostedAmpFixture(100, {102, 103})
    {
    }

    // CusConWindows further down is an alias of this class but a test suite of its own to
    // GoogleTest, so a full run comes through here once per suite name. Whatever is called here
    // has to bear being called twice in one process.
    static void SetUpTestSuite()
    {
        Tebik::registerBinpresetLibrary();
        Tebil::registerDevicesLibrary();
        Zuv::registerDevicetableLibrary();
        Zuv::applyApplicationStyle(QString());
    }

    // A fatal failure in findAll() keeps the test body from running, so the tests can take both
    // amplifiers as found.
    void SetUp() override
    {
        SystemManagerWindow::Options options;
        options.interfaceAddress = QHostAddress(QStringLiteral("127.0.0.101"));
        options.demoFolder = demoFolder.path();
        window = std::make_unique<SystemManagerWindow>(&repository(), options);
        ASSERT_TRUE(findAll());
    }

    //! Installs a controller on the amplifiers; extra unique ids are named by the definition but never found.
    const OverviewModel::Entry *install(const QByteArray &id, const QString &name, const QList<int> &amps,
                                        const QList<quint32> &missing = {})
    {
        std::shared_ptr<Tebik::CusConDefinition> definition = definitionOn(id, name, amps);
        // The additional gain control "Far" connects to input 0 of each missing id. That alone
        // makes the definition name devices which no simulated amplifier answers for.
        if (!missing.isEmpty()) {
            Tebik::CusConCtlDefinition control;
            control.name = "Far";
            control.type = Tebik::CusConCtlType::Gain;
            for (quint32 uid : missing)
                control.connections.push_back({uid, inputAddr(0)});
            definition->addControl(std::move(control));
        }
        // The spy exists before the submission starts, so a finish signalled from within
        // submitDefinition() is counted too.
        QSignalSpy finished(&submission, &Tebil::Cus::SubmissionModel::submissionFinished);
        submission.submitDefinition(devicesOf(amps), definition);
        // With a missing device the definition is not expected to reach Complete; CtlsComplete is
        // then the state to wait for. Waiting for Complete in that case would run into the timeout
        // and give back null.
        const DefinitionState settled = missing.isEmpty() ? DefinitionState::Complete : DefinitionState::CtlsComplete;
        if (!waitUntil([&] { return finished.count() == 1; }, 5000) || !awaitSyncer(id, settled, amps.size()))
            return nullptr;
        // Kept in a QPointer, so that a test can see the deletion of the controller without
        // touching a dead object.
        syncer = cus->syncer(id);
        // The entry is what the row's erase action passes on.
        const OverviewModel::Entry *entry = nullptr;
        // The lambda writes to a local variable by reference. The connection therefore has to be
        // gone before install() returns, or a later erase request would write into a dead stack
        // frame.
        const QMetaObject::Connection c = QObject::connect(&model, &OverviewModel::eraseRequested, &model,
                                                           [&](const OverviewModel::Entry *e) { entry = e; });
        model.actionFor(syncer, OverviewModel::EraseAction)->trigger();
        QObject::disconnect(c);
        return entry;
    }

    void goOffline(int i)
    {
        host(i).setSilent(true);
        ASSERT_TRUE(waitUntil([&] { return !device(i)->allComponentsOnline(); }, 8000));
    }

    // Looks into the simulated amplifier itself and not into what the device manager believes, so
    // it also gives an answer for an amplifier that has gone silent.
    bool carries(int i, const QByteArray &id) { return amp(i).cusCons().contains(id); }
    //! An erase sent to the amplifiers by now would have reached them before a command sent to each now.
    bool everythingSentArrived() { return ZuvTest::roundTrip(device(A)) && ZuvTest::roundTrip(device(B)); }

    QTemporaryDir demoFolder;
    // Declared before the window, as is the demo folder, and so destroyed after it: the window
    // finds both in place for its whole life.
    AppTest::RecordingPrompt prompt;
    std::unique_ptr<SystemManagerWindow> window;
    // This and the model take cus from the base class in their initialisers, so the base
    // constructor must have set it by then; SetUp() would be too late.
    Tebil::Cus::SubmissionModel submission{cus.get(), nullptr};
    OverviewModel model{cus.get()};
    QPointer<DeviceSyncer> syncer;
};

TEST_F(CusConErase, WithEveryDeviceOnlineTheListedDevicesLoseTheControllerOnlyAfterOk)
{
    // Installed as B then A, while the expected text lists Amp A before Amp B: the list must not
    // follow the order of installation.
    const OverviewModel::Entry *entry = install("panel", QStringLiteral("Stage <1>"), {B, A});
    ASSERT_NE(entry, nullptr);
    for (const char *decline : {"Cancel", ""}) {
        prompt.answer = QString::fromLatin1(decline);
        window->eraseCusCon(entry);
        // That nothing was erased can't be waited for. A command sent to each amplifier after the
        // erase call and answered by it shows that an erase would have arrived by now.
        ASSERT_TRUE(everythingSentArrived());
        EXPECT_TRUE(carries(A, "panel") && carries(B, "panel")) << "declined with " << decline;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_FALSE(syncer.isNull());
    }
    ASSERT_EQ(prompt.questions.size(), 2);
    const AppTest::RecordingPrompt::Question &q = prompt.questions.at(0);
    EXPECT_EQ(q.title, QStringLiteral("Erasing Custom Controller"));
    EXPECT_EQ(q.icon, QMessageBox::Information);
    // The name "Stage <1>" appears as "Stage &lt;1&gt;" because this question is HTML; unescaped,
    // the <1> would be taken as part of the markup.
    EXPECT_EQ(q.text, QStringLiteral("<p>The Custom Controller \"Stage &lt;1&gt;\" will be erased on:</p>"
                                     "<ul><li>Amp A</li><li>Amp B</li></ul><p>Erasing CusCons may lead to sudden "
                                     "changes of output levels, therefore remember to <b>turn off all input "
                                     "signals</b> on these devices!</p>"));
    prompt.answer = QStringLiteral("OK");
    window->eraseCusCon(entry);
    // The syncer's end is awaited first and the amplifiers are looked at straight after, without
    // another wait: by the time the controller object goes, both tables must already be free of
    // it.
    ASSERT_TRUE(waitUntil([&] { return syncer.isNull(); }, 5000));
    EXPECT_FALSE(carries(A, "panel"));
    EXPECT_FALSE(carries(B, "panel"));
}

TEST_F(CusConErase, APartlyOfflineControllerIsErasedOnTheOnlineDevicesOnly)
{
    const OverviewModel::Entry *entry = install("panel", QStringLiteral("Stage"), {A, B});
    ASSERT_NE(entry, nullptr);
    goOffline(A);
    prompt.answer = QStringLiteral("OK");
    window->eraseCusCon(entry);
    ASSERT_EQ(prompt.questions.size(), 1);
    EXPECT_EQ(prompt.questions.at(0).title, QStringLiteral("Erasing Partial Custom Controller"));
    EXPECT_TRUE(prompt.questions.at(0).text.contains(
        QStringLiteral("these are currently:</p><ul><li>Amp B</li></ul><p>The following devices cannot be reached "
                       "at the moment:</p><ul><li>Amp A</li></ul><p>Don't forget")));
    ASSERT_TRUE(waitUntil([&] { return !carries(B, "panel"); }, 5000));
    // The silent amplifier keeps its copy, which is why the question names it as not reachable.
    EXPECT_TRUE(carries(A, "panel"));
}

TEST_F(CusConErase, ANamedDeviceNeverFoundIsListedAsUnknown)
{
    // Both amplifiers are online here. The id 0x0BADF00D, named by the definition alone, is enough
    // to turn the question into the partial one, and having no device name it is just counted: "+
    // 1 unknown devices".
    const OverviewModel::Entry *entry = install("panel", QStringLiteral("Stage"), {A, B}, {0x0BADF00Du});
    ASSERT_NE(entry, nullptr);
    // No answer is set before this call, so the prompt gives the one it starts with, and that must
    // not count as consent.
    window->eraseCusCon(entry);
    ASSERT_EQ(prompt.questions.size(), 1);
    EXPECT_EQ(prompt.questions.at(0).title, QStringLiteral("Erasing Partial Custom Controller"));
    EXPECT_TRUE(prompt.questions.at(0).text.contains(
        QStringLiteral("<ul><li>Amp A</li><li>Amp B</li></ul><p>The following devices cannot be reached at the "
                       "moment:</p><ul><li><i>+ 1 unknown devices</i></li></ul>")));
    ASSERT_TRUE(everythingSentArrived());
    EXPECT_TRUE(carries(A, "panel") && carries(B, "panel")) << "not answered: nothing erased";
}

TEST_F(CusConErase, AControllerWithoutOnlineDevicesCanOnlyBeRemovedFromView)
{
    const OverviewModel::Entry *entry = install("panel", QStringLiteral("Stage <1>"), {A, B});
    ASSERT_NE(entry, nullptr);
    goOffline(A);
    goOffline(B);
    prompt.answer = QStringLiteral("Cancel");
    window->eraseCusCon(entry);
    // A controller removed from view deletes itself later: every deletion asked for so far is carried out first.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(syncer.isNull());
    prompt.answer = QStringLiteral("OK");
    window->eraseCusCon(entry);
    ASSERT_EQ(prompt.questions.size(), 2);
    EXPECT_EQ(prompt.questions.at(1).title, QStringLiteral("Remove Controller from View"));
    // Here the name stands unescaped as "Stage <1>", unlike in the erase questions, whose text is
    // HTML.
    EXPECT_EQ(prompt.questions.at(1).text,
              QStringLiteral("All Devices belonging to the Custom Controller \"Stage <1>\" are currently offline, so "
                             "we cannot erase it on any Device. The Custom Controller will just be removed from our "
                             "view."));
    ASSERT_TRUE(waitUntil([&] { return syncer.isNull(); }, 2000));
    EXPECT_EQ(model.rowCount(), 0);
    // Removal from view is local: the row and the syncer are gone, yet both amplifiers still hold
    // the controller.
    EXPECT_TRUE(carries(A, "panel") && carries(B, "panel"));
}

using CusConWindows = CusConErase;

TEST_F(CusConWindows, ARowOpensTheControllerWindowOnceAndAnErasedControllerTakesItAlong)
{
    const OverviewModel::Entry *entry = install("panel", QStringLiteral("Stage"), {A, B});
    ASSERT_NE(entry, nullptr);
    // The signal is emitted on the window's own model while the entry comes from the fixture's
    // model. The window has to find the controller through the entry and not through a row of its
    // own.
    Q_EMIT window->cusOverviewModel()->toggleControllerRequested(entry, true);
    QPointer<CusConMainWindow> controller = window->cusConWindow(syncer);
    ASSERT_TRUE(controller);
    EXPECT_TRUE(controller->isVisible());
    EXPECT_EQ(controller->windowTitle(), QStringLiteral("Custom Controller: Stage"));
    // Toggling hides the window and shows the same one again, so closing must not delete it. The
    // status display below is the opposite case and does go when closed.
    EXPECT_FALSE(controller->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_EQ(controller->styleSheet(), window->styleSheet());

    Q_EMIT window->cusOverviewModel()->toggleControllerRequested(entry, false);
    EXPECT_FALSE(controller->isVisible());
    Q_EMIT window->cusOverviewModel()->toggleControllerRequested(entry, true);
    EXPECT_EQ(window->cusConWindow(syncer), controller.data()) << "one window per controller";
    EXPECT_TRUE(controller->isVisible());

    // Requested twice on purpose: the second request must not add a second display for the same
    // controller.
    Q_EMIT window->cusOverviewModel()->showDetailedStatusRequested(entry);
    Q_EMIT window->cusOverviewModel()->showDetailedStatusRequested(entry);
    const QList<CusConDetailedStatusDisplay *> displays = window->findChildren<CusConDetailedStatusDisplay *>();
    ASSERT_EQ(displays.size(), 1);
    EXPECT_TRUE(displays.at(0)->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_FALSE(displays.at(0)->isModal());

    prompt.answer = QStringLiteral("OK");
    window->eraseCusCon(entry);
    EXPECT_TRUE(waitUntil([&] { return controller.isNull(); }, 5000));
}

} // namespace
