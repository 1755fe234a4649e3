/*
 * Drives the shared main window and the shared screenshot recorder to bring demo windows into a
 * state that tests can inspect. Most steps start an action and then poll with a time limit until
 * its result shows, because devices, models and simulations fill in after the call returns. Some
 * helpers record a test failure themselves when a wait runs out, while others only return null and
 * leave the verdict to the caller. The hall and subsystem look-ups read the main window's scenario
 * database, so the array designer has to have opened the hall first. Answers preset for questions
 * are cleared again, since the recorder outlives each helper.
 */
#include "demowindows.h"

#include "screenshots.h"
#include "waituntil.h"

#include "tebil/devices/devicemanager.h"
#include "tebil/devices/syncmanagerbase.h"
#include "tebil/mock/mockdevice.h"
#include "tebil/scenario/audience/listenerobject.h"
#include "tebil/scenario/autoeq/autoeqsmodel.h"
#include "tebil/scenario/devices/deviceobject.h"
#include "tebil/scenario/devices/devicesmodel.h"
#include "tebil/scenario/file/scenariodbmanager.h"
#include "tebil/scenario/mapping/abstractmappeddevice.h"
#include "tebil/scenario/mapping/devicemapper.h"
#include "tebil/scenario/mapping/systemconnecteddevicesmodel.h"
#include "tebil/simulation/simulation.h"
#include "zuv/app/demo/demodevicecontroller.h"
#include "zuv/app/mainwindow/systemmanagerwindow.h"
#include "zuv/dadui/autoeq/autoeqdialog.h"
#include "zuv/dadui/autoeq/autoeqeditor.h"
#include "zuv/dadui/deviceeditor/deviceeditor.h"
#include "zuv/dadui/listenercurve.h"
#include "zuv/dadui/mainwindow/dadmainwindow.h"
#include "zuv/dadui/spectrum.h"
#include "zuv/designer/project/projectmanagementui.h"
#include "zuv/designer/window/hmxdeveloperwindow.h"
#include "zuv/devicetable/deviceoverviewmodel.h"
#include "zuv/devicetable/managerdeviceentry.h"
#include "zuv/zlinecon/controllerwindow.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTest>
#include <QToolBox>

#include <algorithm>

#include <gtest/gtest.h>

namespace ScreenTest {

Tebik::Device *demoDevice(const QString &name)
{
    for (Tebik::MockDevice *device : mainWindow->demoController()->devices())
        if (device->name() == name)
            return device;
    return nullptr;
}

bool inSync(Tebik::Device *device)
{
    // A null device gives a null manager here, so callers may pass an unchecked look-up result and
    // get false.
    const Tebil::SyncManagerBase *sync = device ? mainWindow->deviceManager()->syncManagerFor(device) : nullptr;
    return sync && sync->overallLinkState() == Tebil::AbstractSyncManager::InSync;
}

const Zuv::Man::ManagerDeviceEntry *entryOf(const QString &deviceName)
{
    Tebik::Device *device = demoDevice(deviceName);
    // EXPECT_TRUE only records the failure and runs on, so the null check below is what ends the
    // function.
    EXPECT_TRUE(device) << deviceName.toStdString();
    if (!device)
        return nullptr;
    // A timeout records a failure but does not stop the look-up, so a caller can still receive a
    // row for a device that is out of sync.
    EXPECT_TRUE(ZuvTest::waitUntil([device] { return inSync(device); }, 20000)) << deviceName.toStdString();
    return mainWindow->overviewModel()->entryFor(device);
}

ZlineCon::ControllerWindow *lineControllerOf(const QString &deviceName)
{
    const Zuv::Man::ManagerDeviceEntry *entry = entryOf(deviceName);
    if (!entry)
        return nullptr;
    mainWindow->toggleController(entry, true);
    ZlineCon::ControllerWindow *controller = nullptr;
    // The windows are searched anew at each poll, as the controller may appear late. One tab keeps
    // the wait going; a second one, the first sign of channel pages, ends it.
    const bool shown = ZuvTest::waitUntil(
        [&controller] {
            for (QWidget *window : shownWindows())
                if (auto *found = qobject_cast<ZlineCon::ControllerWindow *>(window))
                    controller = found;
            return controller && controller->tabWidget()->count() > 1;
        },
        20000);
    EXPECT_TRUE(shown) << deviceName.toStdString() << ": no line controller with its channel pages";
    // The window shows before the device's live preset has come, and the channel pages come with it: laid out
    // with them, the window stands as it opened.
    if (shown) {
        awaitLaidOut(controller);
        // Problems found here fail the test, yet the controller is still returned, so the caller's
        // own checks run as well.
        expectNoProblems(shots->unsteady(QStringLiteral("line-controller-%1 with its channel pages").arg(deviceName),
                                         controller));
    }
    return shown ? controller : nullptr;
}

bool chooseFirstSpeakerPreset(QWidget *wizard)
{
    // The order matters: choosing a row in one list is what fills the next, so a list taken out of
    // turn would wait in vain.
    for (const char *list : {"listProdLineOfficial", "listSpeaker", "listPreset"}) {
        auto *view = wizard->findChild<QAbstractItemView *>(QString::fromLatin1(list));
        EXPECT_TRUE(view) << list;
        if (!view)
            return false;
        // Each list fills once the one before it has a choice.
        const auto offered = [view] { return view->model() && view->model()->rowCount(view->rootIndex()) > 0; };
        const bool filled = ZuvTest::waitUntil(offered, 10000);
        EXPECT_TRUE(filled) << list << ": nothing to choose";
        if (!filled)
            return false;
        // Row 0 is known to exist under the root index, because the wait above ended on a row
        // count above zero.
        view->setCurrentIndex(view->model()->index(0, 0, view->rootIndex()));
    }
    return true;
}

bool clickOnceEnabled(QAbstractButton *button)
{
    // Qt ignores click() on a disabled button, so clicking without this wait could do nothing and
    // leave the wizard on its page.
    const bool ready = ZuvTest::waitUntil([button] { return button->isVisible() && button->isEnabled(); }, 10000);
    EXPECT_TRUE(ready) << button->text().toStdString() << " is never enabled";
    if (ready)
        button->click();
    return ready;
}

void walkChoices(const QString &name, QWidget *window, QWidget *page)
{
    QComboBox *mode = nullptr;
    // The loop has no break; the test on mode keeps the first visible combo box and passes over
    // the later ones.
    for (QComboBox *combo : page->findChildren<QComboBox *>())
        if (!mode && combo->isVisible())
            mode = combo;
    // A failed ASSERT leaves only this void function; the caller runs on unless it checks for the
    // failure.
    ASSERT_TRUE(mode) << name.toStdString();
    for (int choice = 0; choice < mode->count(); ++choice) {
        mode->setCurrentIndex(choice);
        // Qt emits activated only for a user's choice, not for setCurrentIndex, so it is sent by
        // hand for slots connected to it. It also comes for the choice that was already current,
        // where setCurrentIndex changes nothing.
        Q_EMIT mode->activated(choice);
        QStringList problems = shots->inspect(name + QLatin1Char('-') + mode->itemText(choice), window);
        problems.erase(std::remove_if(problems.begin(), problems.end(),
                                      [](const QString &problem) { return problem.contains(QStringLiteral("does not fit")); }),
                       problems.end());
        expectNoProblems(problems);
    }
}

Zuv::Dad::DadMainWindow *arrayDesignerWithTheDemoHall()
{
    auto *dad = qobject_cast<Zuv::Dad::DadMainWindow *>(mainWindow->openHmxSystem());
    if (!dad)
        return nullptr;
    dad->openProjectFile(demoFolder() + QStringLiteral("/demo-hall.tvp"), false);
    Tebil::ScenarioDbManager *scenario = mainWindow->scenarioDatabase();
    // A first row in the devices model counts as the hall being loaded. On a timeout the result is
    // null although the window itself is open.
    if (!scenario
        || !ZuvTest::waitUntil([scenario] { return scenario->devicesModel()->rowCount() > 0; }, 20000))
        return nullptr;
    return dad;
}

Zuv::Dad::DadMainWindow *arrayDesignerWithAFreshDemoHall()
{
    // Shown first, so that only the question what becomes of a changed hall is new, where it comes.
    if (!mainWindow->openHmxSystem())
        return nullptr;
    Zuv::Dad::DadMainWindow *dad = nullptr;
    // The answer has to be set before the hall is opened, because the question about a changed
    // hall comes up during that call.
    shots->setAnswer(QStringLiteral("Discard"));
    // The window comes back through the captured dad, which stays null when the hall could not be
    // loaded.
    expectNoProblems(shots->openAndInspect(QStringLiteral("array-designer-reopening-the-demo-hall"),
                                           [&dad] { dad = arrayDesignerWithTheDemoHall(); }, false));
    shots->setAnswer(QString());
    return dad;
}

Tebil::DeviceObject *hallDevice(const QString &name)
{
    // The scenario database is used without a null check, so call this only once the array
    // designer has the hall open. The first device of the name wins.
    for (Tebil::DeviceObject *device : mainWindow->scenarioDatabase()->devicesModel()->deviceObjects())
        if (device->name() == name)
            return device;
    return nullptr;
}

Tebil::AutoEqObject *hallSubsystem(const QString &name)
{
    Tebil::AutoEqsModel *subsystems = mainWindow->scenarioDatabase()->autoEqsModel();
    for (int row = 0; row < subsystems->rowCount(); ++row)
        if (subsystems->autoEqAt(row)->name() == name)
            return subsystems->autoEqAt(row);
    return nullptr;
}

bool awaitSimulatedLevels(Zuv::Dad::DadMainWindow *dad)
{
    const Zuv::Dad::Spectrum *spectrum = dad->spectrum();
    return ZuvTest::waitUntil(
        [spectrum] {
            // While the system is still building, the curves are not looked at. After that one
            // unfinished curve keeps the wait going, and a window with no such curves passes at
            // once.
            if (spectrum->simulation()->isBuilding())
                return false;
            for (Zuv::Dad::ListenerCurve *curve : spectrum->curvesOfKind(Tebil::ListenerObject::staticMetaObject))
                if (curve->curveState() != Zuv::Dad::ListenerCurve::Ready)
                    return false;
            return true;
        },
        60000);
}

BeamSteeringButtons beamSteeringButtons(Zuv::Dad::DadMainWindow *dad)
{
    BeamSteeringButtons buttons;
    // The two buttons are looked up independently, so either can be null while the other is set;
    // callers check the one they use.
    buttons.steer = dad->deviceEditor()->findChild<QPushButton *>(QStringLiteral("beamButtonSteer"));
    if (QWidget *steering = dad->deviceEditor()->pane(Zuv::Dad::DeviceEditorPane::BeamsteeringDialog))
        buttons.advanced = steering->findChild<QPushButton *>(QStringLiteral("advancedButton"));
    return buttons;
}

Zuv::Dad::AutoEqDialog *openedAutoEqDialog(Zuv::Dad::DadMainWindow *dad, Tebil::AutoEqObject *autoEq)
{
    auto *open = dad->autoEqEditor()->findChild<QPushButton *>(QStringLiteral("applyAsIirButton"));
    EXPECT_TRUE(open) << "the Subsystem tab offers no Auto EQ";
    if (!open)
        return nullptr;
    open->click();
    // The dialog is looked up once, right after the click, so it must be a descendant of the
    // window by then. Only its becoming visible is waited for.
    auto *dialog = dad->findChild<Zuv::Dad::AutoEqDialog *>();
    const bool shown = dialog && ZuvTest::waitUntil([dialog] { return dialog->isVisible(); }, 10000);
    EXPECT_TRUE(shown) << "the Auto EQ dialog did not open";
    // The wait watches the subsystem passed in, not the dialog, so autoEq must be the one the
    // Subsystem tab shows.
    const bool computed = shown && ZuvTest::waitUntil([autoEq] { return autoEq->isModelCurveReady(); }, 60000);
    // A dialog that never opened is reported once: with shown false this holds and stays silent,
    // and with shown true but computed false it fails.
    EXPECT_TRUE(computed || !shown) << "the subsystem's model curve was never computed";
    return computed ? dialog : nullptr;
}

HmxDeveloperWindow *designerWithTheSpeakerModule()
{
    shots->setAnswer(QStringLiteral("Discard"));
    mainWindow->openFileByType(demoFolder() + QStringLiteral("/speaker-module.hmxp"));
    shots->setAnswer(QString());
    HmxDeveloperWindow *designer = mainWindow->openDesigner();
    // The designer opens whether or not the file was loaded, so the project's name is compared to
    // tell that the right one is in it.
    if (!designer || designer->projectManagement()->projectName() != QLatin1String("speaker-module")
        || !QTest::qWaitForWindowExposed(designer))
        return nullptr;
    return designer;
}

QScrollArea *pageArea(QToolBox *box, int page)
{
    QWidget *widget = box->widget(page);
    // Two steps up from the page: its parent is the scroll area's viewport, and the viewport's
    // parent is the scroll area. A page number out of range gives a null widget and so a null
    // result.
    return widget && widget->parentWidget() ? qobject_cast<QScrollArea *>(widget->parentWidget()->parentWidget())
                                            : nullptr;
}

SideColumnLinkedToTheDemoColumn::SideColumnLinkedToTheDemoColumn()
{
    dad = arrayDesignerWithAFreshDemoHall();
    Tebik::Device *demo = demoDevice(QStringLiteral("DEMO Column"));
    column = hallDevice(QStringLiteral("Side Column"));
    mMapper = mainWindow->connectedDevicesModel()->deviceMapper();
    // The checks run left to right, so the waits start only with a device and a column that are
    // not null. An early return leaves linked false, which open() tests.
    if (!dad || !demo || !column || !ZuvTest::waitUntil([demo] { return inSync(demo); }, 20000)
        || !ZuvTest::waitUntil([this] { return mMapper->hasCompatibleDevice(column); }, 20000))
        return;
    mMapper->assignDevice(demo, column);
    // Assigning does not finish the link at once, so the mapping is polled; either of the two
    // states ends the wait.
    linked = ZuvTest::waitUntil(
        [this] {
            const Tebil::AbstractMappedDevice *mapped = mMapper->findMappedDevice(column);
            return mapped
                   && (mapped->syncState() == Tebil::Dad::ReadyToSync || mapped->syncState() == Tebil::Dad::InSync);
        },
        20000);
}

SideColumnLinkedToTheDemoColumn::~SideColumnLinkedToTheDemoColumn()
{
    // Without a window no device was assigned, so there is nothing to undo.
    if (!dad)
        return;
    // This runs even when linked is false, since the assignment may have been made before its wait
    // ran out. The window is hidden last, as reopening the hall shows it.
    arrayDesignerWithAFreshDemoHall();
    dad->hide();
}

QScrollArea *SideColumnLinkedToTheDemoColumn::open(const QString &pageTitle)
{
    if (!linked)
        return nullptr;
    dad->show();
    dad->showDeviceObject(column);
    QToolBox *box = dad->deviceEditor()->toolBox();
    // The column is shown before the pages are searched, because a page counts only if it is
    // enabled for that object. A page with the right title that is disabled gives null.
    for (int page = 0; page < box->count(); ++page)
        if (box->itemText(page) == pageTitle && box->isItemEnabled(page)) {
            box->setCurrentIndex(page);
            awaitLaidOut(dad);
            return pageArea(box, page);
        }
    return nullptr;
}

QWidget *windowOpenedBy(const std::function<void()> &trigger)
{
    // Taken before the trigger runs; a list taken afterwards would already hold the new window,
    // and it would never be told apart.
    const QList<QWidget *> before = ScreenTest::shownWindows();
    trigger();
    QWidget *opened = nullptr;
    const bool came = ZuvTest::waitUntil(
        [&] {
            for (QWidget *window : ScreenTest::shownWindows())
                if (!before.contains(window))
                    opened = window;
            return opened != nullptr;
        },
        10000);
    // The test on came goes first so that a null window is never waited for. No failure is
    // recorded here, so the caller must check for null.
    if (!came || !QTest::qWaitForWindowExposed(opened))
        return nullptr;
    ScreenTest::awaitLaidOut(opened);
    return opened;
}

} // namespace ScreenTest
