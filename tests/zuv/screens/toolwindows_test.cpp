// Tool windows of the array designer that the user opens, closes and opens
// again while working: each opens again where it opened the first time. A
// dialog left to the platform was placed anew, by a window manager where it
// found room (at the screen's corner, away from the window it belongs to),
// without one at the screen's corner with its title bar above the screen.
#include "demowindows.h"
#include "screenshots.h"
#include "waituntil.h"

#include "zuv/app/mainwindow/systemmanagerwindow.h"
#include "zuv/dadui/beamsteering/optimizersettingsgroup.h"
#include "zuv/dadui/deviceeditor/deviceeditor.h"
#include "zuv/dadui/mainwindow/dadmainwindow.h"

#include <QAbstractButton>
#include <QPointer>
#include <QPushButton>
#include <QTest>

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
