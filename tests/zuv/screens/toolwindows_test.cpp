// Tool windows of the array designer that the user opens, closes and opens
// again while working: each opens again where it opened the first time. A
// dialog left to the platform was placed anew, by a window manager where it
// found room (at the screen's corner, away from the window it belongs to),
// without one at the screen's corner with its title bar above the screen.
// And the Designer's signal flow, whose size its diagrams fix: the window
// manager offers no maximising and no resizing that would do nothing; nor
// does it maximise a device's settings, as large as their form. And a
// controller window minimised by the user comes back on the first click of
// its button in the main window's tables. And a line controller opens after
// a restart at the size and place the user left it at.
#include "demowindows.h"
#include "screenshots.h"
#include "waituntil.h"
#include "windowactions.h"

#include "zuv/app/devicedialogs/deviceinfodialog.h"
#include "zuv/app/mainwindow/systemmanagerwindow.h"
#include "zuv/dadui/audience/listenerobjecteditor.h"
#include "zuv/dadui/beamsteering/optimizersettingsgroup.h"
#include "zuv/dadui/deviceeditor/deviceeditor.h"
#include "zuv/dadui/mainwindow/dadmainwindow.h"
#include "zuv/designer/window/hmxdeveloperwindow.h"
#include "zuv/devicetable/abstractcontrollerwindow.h"
#include "zuv/devicetable/abstractconwindowfactory.h"
#include "zuv/devicetable/deviceoverviewmodel.h"
#include "zuv/devicetable/managerdeviceentry.h"
#include "zuv/tools/signalflow/signalflowwindow.h"

#include "tebik/widgets/windowgeometry.h"
#include "tebil/devices/devicemanager.h"
#include "tebil/devices/synccategory.h"
#include "tebil/devices/syncmanagerbase.h"
#include "tebil/cusui/overviewmodel.h"
#include "tebil/devconfig/devicetexts.h"

#include <QAbstractButton>
#include <QAction>
#include <QDialog>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTest>
#include <QWindow>

#include <cstdlib>
#include <functional>

#include <gtest/gtest.h>

namespace {

using ScreenTest::geometryText;

//! The beam steering of the demo hall's side column, with its advanced settings shown; null where it does not open.
QWidget *beamSteeringOf(Zuv::Dad::DadMainWindow *dad)
{
    Tebil::DeviceObject *column = ScreenTest::hallDevice(QStringLiteral("Side Column"));
    if (!column)
        return nullptr;
    dad->showDeviceObject(column);
    if (!ZuvTest::waitUntil([dad, column] { return dad->deviceEditor()->currentObject() == column; }, 10000))
        return nullptr;
    const auto [steer, advanced] = ScreenTest::beamSteeringButtons(dad);
    if (!steer || !advanced)
        return nullptr;
    QWidget *dialog = ScreenTest::windowOpenedBy([steer = steer] { steer->click(); });
    if (!dialog)
        return nullptr;
    // The dialog takes no clicks while it builds its array, which a loaded machine makes long.
    QPointer<QAbstractButton> shown = advanced;
    ZuvTest::waitUntil([shown] { return !shown || shown->isEnabled(); }, 60000);
    if (shown && !shown->isChecked())
        shown->click();
    return dialog;
}

//! The action of the array designer's Add menu of this text; null where there is none.
QAction *addAction(Zuv::Dad::DadMainWindow *dad, const QString &text)
{
    for (QAction *action : dad->deviceAddActions())
        if (action->text() == text)
            return action;
    return nullptr;
}

//! The action of \a window's menus of this text; null where there is none.
QAction *menuAction(QWidget *window, const QString &text)
{
    for (QAction *action : window->findChildren<QAction *>())
        if (action->text() == text)
            return action;
    return nullptr;
}

//! Closed as its Cancel or the title bar's close button closes it, and let go by the window manager, which takes
//! its frame away: a window shown again before that answer the manager may leave unframed or never map.
void closeWindow(QWidget *window)
{
    if (auto *dialog = qobject_cast<QDialog *>(window))
        dialog->reject();
    else
        window->close();
    ZuvTest::waitUntil(
        [window] {
            const QWindow *handle = window->windowHandle();
            return !handle || handle->frameMargins().isNull();
        },
        5000);
}

//! The frame around \a window as the window system has it now: the widget's own copy is brought up to date by
//! a move only, and keeps the one of a frame the manager was still making (1 x 1), or none.
QRect frameOf(const QWidget *window)
{
    return window->windowHandle()->frameGeometry();
}

//! The frame around \a window once the window manager, where one runs, has framed it: until then the frame is
//! none, or the manager's frame as it made it, before it grew around the window.
QRect frameOnceFramed(const QWidget *window)
{
    if (qEnvironmentVariableIsSet("ZUV_SCREENS_WINDOW_MANAGER"))
        ZuvTest::waitUntil([window] { return ScreenTest::framedByWindowManager(window); }, 5000);
    return frameOf(window);
}

//! The frame around \a window once the window manager has answered the place it opened at, or after a while the
//! one it has.
QRect settledFrame(const QWidget *window, const QRect &expected)
{
    ZuvTest::waitUntil([&] { return frameOf(window) == expected; }, 5000);
    return frameOf(window);
}

} // namespace

/*!
 * The optimiser's analyser, which the beam steering's advanced settings show:
 * closed and shown again, it stands where it stood.
 */
TEST(ToolWindows, TheOptimisersAnalyserOpensAgainWhereItFirstOpened)
{
    Zuv::Dad::DadMainWindow *dad = ScreenTest::arrayDesignerWithTheDemoHall();
    ASSERT_TRUE(dad);
    dad->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dad));
    QWidget *steering = beamSteeringOf(dad);
    ASSERT_TRUE(steering) << "the beam steering did not open";
    auto *settings = steering->findChild<Zuv::Dad::OptimizerSettingsGroup *>();
    ASSERT_TRUE(settings);
    ASSERT_TRUE(ZuvTest::waitUntil([settings] { return settings->analyserButton->isVisible(); }, 10000))
        << "the advanced settings did not show";
    QPushButton *analyse = settings->analyserButton;

    QWidget *first = ScreenTest::windowOpenedBy([analyse] { analyse->click(); });
    ASSERT_TRUE(first) << "the analyser did not open";
    const QRect opened = first->geometry();
    first->hide();
    QWidget *again = ScreenTest::windowOpenedBy([analyse] { analyse->click(); });
    ASSERT_EQ(again, first) << "another analyser opened";
    // The window manager answers the place asked for late: waited for, and where it never comes, the place it has.
    ZuvTest::waitUntil([&] { return again->geometry() == opened; }, 5000);
    EXPECT_EQ(geometryText(again->geometry()).toStdString(), geometryText(opened).toStdString())
        << "the analyser opened again elsewhere";
    ScreenTest::expectNoProblems(ScreenTest::offScreenProblems(QStringLiteral("analyser opened again"), again));
    again->hide();
    steering->hide();
    dad->hide();
    if (!ScreenTest::judged)
        GTEST_SKIP() << "no screen of the size asked for: problems printed, not judged";
}

/*!
 * The dialogs that stay made while their window lives and are opened from
 * the menus of the array designer and the main window again and again: each
 * opens again where it first opened, frame and all. A dialog the platform
 * centred over its window anew on each show went by the frame the window
 * manager had drawn around it before, and came a title bar lower each time.
 */
TEST(ToolWindows, DialogsOpenedAgainFromTheMenusOpenWhereTheyFirstOpened)
{
    Zuv::Dad::DadMainWindow *dad = ScreenTest::arrayDesignerWithTheDemoHall();
    ASSERT_TRUE(dad);
    dad->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dad));
    const struct
    {
        const char *name;
        QAction *action;
    } dialogs[] = {
        {"Scenario Properties", dad->scenarioPropertiesAction()},
        {"Add Speaker System", addAction(dad, QStringLiteral("... Speaker System"))},
        {"Add Connected Devices", addAction(dad, QStringLiteral("... Connected Devices"))},
        {"Export Distribution over Audience Area", dad->listenerObjectEditor()->exportAction()},
        {"Manage Speaker Definitions", menuAction(dad, QStringLiteral("Manage Speaker Definitions..."))},
        {"Virtual Device Manager", menuAction(ScreenTest::mainWindow, QStringLiteral("Show Virtual Device Manager"))},
    };
    for (const auto &dialog : dialogs) {
        SCOPED_TRACE(dialog.name);
        ASSERT_TRUE(dialog.action && dialog.action->isEnabled()) << "no menu entry opens it";
        QAction *action = dialog.action;
        const auto open = [action] { return ScreenTest::windowOpenedBy([action] { action->trigger(); }); };
        QWidget *first = open();
        ASSERT_TRUE(first) << "it did not open";
        const QRect opened = frameOnceFramed(first);
        ScreenTest::expectNoProblems(ScreenTest::offScreenProblems(QString::fromLatin1(dialog.name), first));
        for (int time = 2; time <= 3; ++time) {
            closeWindow(first);
            QWidget *again = open();
            ASSERT_EQ(again, first) << "another window opened";
            EXPECT_EQ(geometryText(settledFrame(again, opened)).toStdString(), geometryText(opened).toStdString())
                << "opened elsewhere the " << time << ". time";
        }
        ScreenTest::expectNoProblems(
            ScreenTest::offScreenProblems(QString::fromLatin1(dialog.name) + QStringLiteral(" opened again"), first));
        closeWindow(first);
    }
    dad->hide();
    if (!ScreenTest::judged)
        GTEST_SKIP() << "no screen of the size asked for: problems printed, not judged";
}

/*!
 * View > Signal Flow of the Designer: the window is as large as its diagrams
 * and no other size. It tells the window system so, least and largest size
 * alike and no maximise button asked for, and a window manager offers
 * neither maximising nor resizing, which did nothing.
 */
TEST(ToolWindows, TheSignalFlowOffersNoMaximisingOrResizingItCannotDo)
{
    HmxDeveloperWindow *designer = ScreenTest::designerWithTheSpeakerModule();
    ASSERT_TRUE(designer) << "the Designer did not open";
    QAction *view = menuAction(designer, QStringLiteral("Signal Flow"));
    ASSERT_TRUE(view);
    QWidget *flow = ScreenTest::windowOpenedBy([view] { view->setChecked(true); });
    ASSERT_EQ(flow, designer->signalFlowWindow()) << "the signal flow did not open";
    frameOnceFramed(flow);
    const QWindow *handle = flow->windowHandle();
    // Its diagrams set their size once laid out, after it is shown.
    ASSERT_TRUE(ZuvTest::waitUntil(
        [flow, handle] {
            return handle->minimumSize() == handle->maximumSize() && handle->maximumSize() == flow->size();
        },
        5000))
        << geometryText(flow->geometry()).toStdString();
    EXPECT_FALSE(flow->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    if (qEnvironmentVariableIsSet("ZUV_SCREENS_WINDOW_MANAGER")) {
        QStringList actions;
        ASSERT_TRUE(ZuvTest::waitUntil(
            [&] {
                actions = ScreenTest::allowedWindowActions(flow);
                return actions.contains(QStringLiteral("_NET_WM_ACTION_CLOSE"));
            },
            5000))
            << "the window manager allows nothing: " << actions.join(QLatin1Char(' ')).toStdString();
        for (const char *action :
             {"_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT", "_NET_WM_ACTION_RESIZE"})
            EXPECT_FALSE(actions.contains(QLatin1String(action)))
                << action << " is offered: " << actions.join(QLatin1Char(' ')).toStdString();
    }
    view->setChecked(false);
    designer->hide();
    if (!ScreenTest::judged)
        GTEST_SKIP() << "no screen of the size asked for: problems printed, not judged";
}

/*!
 * A demo device's Device/Network Settings: the dialog is as large as its
 * form and no other size. It tells the window system so, least and largest
 * size alike and no maximise button asked for, and a window manager offers
 * no maximising (openbox still draws the button of its theme's title bar,
 * which then does nothing, as it does for every window that cannot grow).
 */
TEST(ToolWindows, TheDeviceSettingsOfferNoMaximisingTheyCannotDo)
{
    Tebik::Device *device = ScreenTest::demoDevice(QStringLiteral("DEMO Amp"));
    ASSERT_TRUE(device);
    const Tebil::VendorInformation vendors;
    // As the device row's menu opens it, over the main window.
    Zuv::Man::DeviceInfoDialog settings(device, &vendors, ScreenTest::mainWindow);
    QDialog *dialog = &settings;
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    frameOnceFramed(dialog);
    const QWindow *handle = dialog->windowHandle();
    ASSERT_TRUE(ZuvTest::waitUntil([handle] { return handle->minimumSize() == handle->maximumSize(); }, 5000))
        << "least " << geometryText(QRect(QPoint(), handle->minimumSize())).toStdString() << ", largest "
        << geometryText(QRect(QPoint(), handle->maximumSize())).toStdString();
    EXPECT_FALSE(dialog->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    if (qEnvironmentVariableIsSet("ZUV_SCREENS_WINDOW_MANAGER")) {
        QStringList actions;
        ASSERT_TRUE(ZuvTest::waitUntil(
            [&] {
                actions = ScreenTest::allowedWindowActions(dialog);
                return actions.contains(QStringLiteral("_NET_WM_ACTION_CLOSE"));
            },
            5000))
            << "the window manager allows nothing: " << actions.join(QLatin1Char(' ')).toStdString();
        for (const char *action : {"_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT"})
            EXPECT_FALSE(actions.contains(QLatin1String(action)))
                << action << " is offered: " << actions.join(QLatin1Char(' ')).toStdString();
    }
    dialog->reject();
    if (!ScreenTest::judged)
        GTEST_SKIP() << "no screen of the size asked for: problems printed, not judged";
}

/*!
 * The main window and a line controller maximised by the user through the
 * window manager and brought back: each stands where it stood before. The
 * manager gives a window the screen's size before it tells the window's new
 * state; fitted to that size at once, the window was sent to the screen's
 * corner, and brought back it stood there.
 */
TEST(ToolWindows, AWindowMaximisedAndBroughtBackStandsWhereItStood)
{
    if (!qEnvironmentVariableIsSet("ZUV_SCREENS_WINDOW_MANAGER"))
        GTEST_SKIP() << "only a window manager maximises a window";
    Tebik::Device *amp = ScreenTest::demoDevice(QStringLiteral("DEMO Amp"));
    ASSERT_TRUE(amp);
    QAction *controller =
        ScreenTest::mainWindow->overviewModel()->entryAction(amp, Zuv::Man::ManagerDeviceEntry::ToggleController);
    ASSERT_TRUE(controller && controller->isEnabled());
    if (controller->isChecked())
        controller->activate(QAction::Trigger);
    QWidget *lineController = ScreenTest::windowOpenedBy([controller] { controller->activate(QAction::Trigger); });
    ASSERT_TRUE(lineController) << "the line controller did not open";
    const struct
    {
        const char *name;
        QWidget *window;
    } cases[] = {{"main window", ScreenTest::mainWindow}, {"line controller", lineController}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QWidget *window = c.window;
        window->show();
        window->raise();
        const QRect stood = frameOnceFramed(window);
        // Asked again now and then: a manager still busy with the window's last change may let a request go.
        const auto ask = [window](bool maximise) {
            QElapsedTimer asked;
            return ZuvTest::waitUntil(
                [&] {
                    if (!asked.isValid() || asked.elapsed() > 1000) {
                        asked.start();
                        ScreenTest::askWindowManagerToMaximise(window, maximise);
                    }
                    return window->isMaximized() == maximise;
                },
                8000);
        };
        ASSERT_TRUE(ask(true)) << "not maximised";
        ZuvTest::passTimersOf(Tebik::windowPlaceSettlingMs);
        ASSERT_TRUE(ask(false)) << "still maximised";
        EXPECT_EQ(geometryText(settledFrame(window, stood)).toStdString(), geometryText(stood).toStdString())
            << "brought back elsewhere";
        ZuvTest::passTimersOf(Tebik::windowPlaceSettlingMs);
        EXPECT_EQ(geometryText(frameOf(window)).toStdString(), geometryText(stood).toStdString())
            << "moved once brought back";
    }
    controller->activate(QAction::Trigger);
    if (!ScreenTest::judged)
        GTEST_SKIP() << "no screen of the size asked for: problems printed, not judged";
}

/*!
 * The array designer, closed where the user left it, opens again there, as
 * large as it was, and the next run of the application takes that place and
 * size too: it came back at its first place and size each time.
 */
TEST(ToolWindows, TheArrayDesignerOpensAgainWhereItWasLeftAndSoAfterARestart)
{
    Zuv::Dad::DadMainWindow *dad = ScreenTest::arrayDesignerWithTheDemoHall();
    ASSERT_TRUE(dad);
    dad->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dad));
    const QRect opened = frameOnceFramed(dad);
    const QRect available = dad->screen()->availableGeometry();
    // Moved as far as the screen lets it go from where it opened, a window as wide as the screen up or down only.
    const QPoint room(available.right() - opened.right(), available.bottom() - opened.bottom());
    // Without a window manager a window as tall as the screen is restored a guessed title bar lower.
    if (room.y() <= 0 && !qEnvironmentVariableIsSet("ZUV_SCREENS_WINDOW_MANAGER"))
        GTEST_SKIP() << "a window as tall as the screen is placed back by a window manager only";
    const QPoint by(room.x() > 0 ? room.x() / 2 : opened.left() - available.left(),
                    room.y() > 0 ? room.y() / 2 : opened.top() - available.top());
    const QPoint movedTo = dad->pos() + QPoint(room.x() > 0 ? by.x() : -by.x(), room.y() > 0 ? by.y() : -by.y());
    dad->move(movedTo);
    const QRect left = settledFrame(dad, QRect(movedTo, opened.size()));
    closeWindow(dad);
    ASSERT_TRUE(ZuvTest::waitUntil([dad] { return !dad->isVisible(); }, 5000));

    // What the next run of the application opens it at.
    QMainWindow nextRun;
    const QByteArray saved = QSettings().value(QStringLiteral("arrayDesignerWindowGeometry")).toByteArray();
    ASSERT_TRUE(nextRun.restoreGeometry(saved)) << "its place was not kept for the next run";
    EXPECT_EQ(geometryText(nextRun.geometry()).toStdString(), geometryText(dad->geometry()).toStdString());

    QWidget *again = ScreenTest::windowOpenedBy([] { ScreenTest::mainWindow->openHmxSystem(); });
    ASSERT_EQ(again, dad);
    EXPECT_EQ(geometryText(settledFrame(again, left)).toStdString(), geometryText(left).toStdString())
        << "it opened again elsewhere";
    if (!ScreenTest::judged)
        GTEST_SKIP() << "no screen of the size asked for: problems printed, not judged";
}

/*!
 * View > Signal Flow again: it opens in the middle of the Designer's screen,
 * not at the screen's corner over the Designer's project pane, and hidden
 * and shown again it stands where the user had moved it.
 */
TEST(ToolWindows, TheSignalFlowOpensInTheMiddleAndAgainWhereItWasLeft)
{
    HmxDeveloperWindow *designer = ScreenTest::designerWithTheSpeakerModule();
    ASSERT_TRUE(designer) << "the Designer did not open";
    QAction *view = menuAction(designer, QStringLiteral("Signal Flow"));
    ASSERT_TRUE(view);
    view->setChecked(false);
    QWidget *flow = ScreenTest::windowOpenedBy([view] { view->setChecked(true); });
    ASSERT_EQ(flow, designer->signalFlowWindow()) << "the signal flow did not open";
    const QRect available = flow->screen()->availableGeometry();
    const QRect opened = frameOnceFramed(flow);
    // Its diagrams set its size after the show; the middle is judged by the frame's centre, with room for that.
    const QPoint off = opened.center() - available.center();
    EXPECT_LT(std::abs(off.x()), available.width() / 4) << geometryText(opened).toStdString();
    EXPECT_LT(std::abs(off.y()), available.height() / 4) << geometryText(opened).toStdString();
    ScreenTest::expectNoProblems(ScreenTest::offScreenProblems(QStringLiteral("signal flow"), flow));

    const QPoint movedTo = available.topLeft() + QPoint(available.width() / 3, available.height() / 3);
    flow->move(movedTo);
    const QRect moved = settledFrame(flow, QRect(movedTo, opened.size()));
    view->setChecked(false);
    ASSERT_TRUE(ZuvTest::waitUntil([flow] { return !flow->isVisible(); }, 5000));
    QWidget *again = ScreenTest::windowOpenedBy([view] { view->setChecked(true); });
    ASSERT_EQ(again, flow);
    EXPECT_EQ(geometryText(settledFrame(again, moved)).toStdString(), geometryText(moved).toStdString())
        << "it opened again elsewhere";
    view->setChecked(false);
    designer->hide();
    if (!ScreenTest::judged)
        GTEST_SKIP() << "no screen of the size asked for: problems printed, not judged";
}

/*!
 * The button of a device's line controller and of a custom controller in the
 * main window's tables, as a user clicks it (the table triggers its action):
 * the window minimised by the user comes back, shown normal and in front, on
 * the first click, and the button stays down. It closed the minimised window
 * out of sight instead, and only a second click brought it back.
 */
TEST(ToolWindows, AMinimisedControllerComesBackOnTheFirstClickOfItsButton)
{
    Tebik::Device *amp = ScreenTest::demoDevice(QStringLiteral("DEMO Amp"));
    ASSERT_TRUE(amp);
    ASSERT_TRUE(ScreenTest::entryOf(QStringLiteral("DEMO Amp")));
    const Tebil::Cus::OverviewModel *controllers = ScreenTest::mainWindow->cusOverviewModel();
    ASSERT_TRUE(ZuvTest::waitUntil([controllers] { return controllers->rowCount() > 0; }, 10000));
    const QModelIndex cusButton = controllers->index(0, Tebil::Cus::OverviewModel::ControllerColumn);
    ASSERT_TRUE(ZuvTest::waitUntil([&cusButton] { return cusButton.flags().testFlag(Qt::ItemIsEnabled); }, 10000));
    const struct
    {
        const char *name;
        QAction *toggle;
    } cases[] = {
        {"line controller",
         ScreenTest::mainWindow->overviewModel()->entryAction(amp, Zuv::Man::ManagerDeviceEntry::ToggleController)},
        {"custom controller", cusButton.data(Tebil::Cus::OverviewModel::ActionsRole).value<QAction *>()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QAction *toggle = c.toggle;
        ASSERT_TRUE(toggle && toggle->isEnabled());
        const auto click = [toggle] { toggle->activate(QAction::Trigger); };
        // Opened by its button, as the user opens it; one opened otherwise before is closed by it first.
        if (toggle->isChecked())
            click();
        QWidget *window = ScreenTest::windowOpenedBy(click);
        ASSERT_TRUE(window) << "its window did not open";
        ASSERT_TRUE(toggle->isChecked());
        frameOnceFramed(window);

        window->showMinimized();
        ASSERT_TRUE(ZuvTest::waitUntil([window] { return window->isMinimized(); }, 5000));
        if (qEnvironmentVariableIsSet("ZUV_SCREENS_WINDOW_MANAGER")) {
            ASSERT_TRUE(ZuvTest::waitUntil([window] { return !window->windowHandle()->isExposed(); }, 5000))
                << "the window manager did not minimise it";
        }
        click();
        EXPECT_TRUE(toggle->isChecked()) << "the button came up";
        EXPECT_TRUE(ZuvTest::waitUntil(
            [window] { return window->isVisible() && !window->isMinimized() && window->windowHandle()->isExposed(); },
            5000))
            << "visible " << window->isVisible() << ", minimised " << window->isMinimized();
        click();
        EXPECT_TRUE(ZuvTest::waitUntil([window] { return !window->isVisible(); }, 5000))
            << "a shown window's button no longer closes it";
        EXPECT_FALSE(toggle->isChecked());
    }
    if (!ScreenTest::judged)
        GTEST_SKIP() << "no screen of the size asked for: problems printed, not judged";
}

/*!
 * A line controller made narrower by the user, moved near the screen's right
 * edge and closed: after a restart (a window made anew for the device) it
 * opens at that size and place. As it shows it holds the room of the channel
 * pages still to come, wider than the user had it: it kept that width once
 * they came, moved left by what the wider window needed on the screen.
 */
TEST(ToolWindows, ALineControllerOpensAfterARestartWhereTheUserLeftIt)
{
    Tebik::Device *amp = ScreenTest::demoDevice(QStringLiteral("DEMO Amp"));
    ASSERT_TRUE(amp);
    QAction *controller =
        ScreenTest::mainWindow->overviewModel()->entryAction(amp, Zuv::Man::ManagerDeviceEntry::ToggleController);
    ASSERT_TRUE(controller && controller->isEnabled());
    if (controller->isChecked())
        controller->activate(QAction::Trigger);
    QWidget *first = ScreenTest::windowOpenedBy([controller] { controller->activate(QAction::Trigger); });
    ASSERT_TRUE(first) << "the line controller did not open";
    const QMargins frame = Tebik::frameMargins(first);
    // Once the channel pages have come, the room held for them is let go and the user can make it narrower.
    ASSERT_TRUE(ZuvTest::waitUntil([first] { return first->minimumWidth() + 100 < first->width(); }, 10000))
        << "least width " << first->minimumWidth() << " px at a width of " << first->width() << " px";
    const QRect available = first->screen()->availableGeometry();
    const int width = first->minimumWidth() + 50;
    const QRect left(available.right() - frame.right() - width - 20, first->y(), width, first->height());
    first->setGeometry(left);
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return first->geometry() == left; }, 5000))
        << geometryText(first->geometry()).toStdString() << " instead of " << geometryText(left).toStdString();
    ZuvTest::passTimersOf(Tebik::windowPlaceSettlingMs);
    controller->activate(QAction::Trigger);
    ASSERT_TRUE(ZuvTest::waitUntil([first] { return !first->isVisible(); }, 5000));
    closeWindow(first);

    Tebil::SyncManagerBase *sync = ScreenTest::mainWindow->deviceManager()->syncManagerFor(amp);
    ASSERT_TRUE(sync);
    const std::unique_ptr<QWidget> restarted(
        ScreenTest::mainWindow->conWindowFactory()->openControllerWindow(sync, nullptr));
    ASSERT_TRUE(restarted);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(restarted.get()));
    // At a start the device's live preset comes after the window shows; here the device has it already, and the
    // window made its pages from it unshown, holding their room for good. Fetched anew, it comes as at a start.
    sync->resyncCategory(Tebil::SyncCategory::Preset);
    EXPECT_TRUE(ZuvTest::waitUntil([&] { return restarted->geometry() == left; }, 10000))
        << geometryText(restarted->geometry()).toStdString() << " instead of " << geometryText(left).toStdString();
    ZuvTest::passTimersOf(Tebik::windowPlaceSettlingMs);
    EXPECT_EQ(geometryText(restarted->geometry()).toStdString(), geometryText(left).toStdString())
        << "moved once it stood where it was left";
    closeWindow(restarted.get());
    // The next tests' controllers open where they open the first time.
    QSettings().remove(QStringLiteral("lineControllerWindowGeometry"));
    if (!ScreenTest::judged)
        GTEST_SKIP() << "no screen of the size asked for: problems printed, not judged";
}
