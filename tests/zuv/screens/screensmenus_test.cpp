// The menus a newcomer goes through first, as they are opened: each demo
// device's row menu (with the Designer's project open, so that the upload
// of a project is offered where it fits), the main window's menus and the
// Designer's, with the menu of its New preset button; each custom
// controller's row menu; and a device's menu
// with every entry it can offer shown, as no demo device shows them all
// (its firmware's update, the developer's entries, a repair); then the menus
// of every other window the newcomer opens, on its menu bar and on its
// buttons: the array designer's, and a line controller's and the custom
// controller creator's where they have them. Each must give
// its jobs pictures of their own, or give none, and a window's menus must not
// show one picture for two jobs; each is photographed open.
// Named to sort after screens_test.cpp: a suite runs where its first test
// registers, and the Screens suite stays where that file puts it.
#include "demowindows.h"
#include "menuicons.h"
#include "screenshots.h"
#include "waituntil.h"

#include "zuv/app/mainwindow/systemmanagerwindow.h"
#include "zuv/dadui/mainwindow/dadmainwindow.h"
#include "zuv/designer/window/hmxdeveloperwindow.h"
#include "zuv/devicetable/managerdeviceentry.h"

#include "tebil/cusui/overviewmodel.h"

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <utility>

namespace {

//! \a menu's problems, once it has been opened over \a over as a user opens it and photographed as \a name.
QStringList openedMenuProblems(QMenu *menu, const QString &name, QWidget *over)
{
    QStringList problems;
    menu->popup(over->mapToGlobal(over->rect().center()));
    if (!QTest::qWaitForWindowExposed(menu))
        problems << QStringLiteral("menu \"%1\": never shown").arg(name);
    if (const QString folder = qEnvironmentVariable("ZUV_SCREENSHOT_DIR"); !folder.isEmpty()) {
        const QString file = QStringLiteral("menu-") + QString(name).replace(QLatin1Char(' '), QLatin1Char('_'));
        menu->grab().save(QDir(folder).filePath(file + QStringLiteral(".png")));
    }
    problems << ScreenTest::menuIconProblems(menu, name);
    menu->hide();
    return problems;
}

//! The menus of \a bar that are shown, named by \a window and their title.
QList<std::pair<QMenu *, QString>> barMenus(QMenuBar *bar, const QString &window)
{
    QList<std::pair<QMenu *, QString>> menus;
    for (QAction *action : bar->actions())
        if (action->isVisible() && action->menu())
            menus.append({action->menu(), window + QLatin1Char(' ') + action->text().remove(QLatin1Char('&'))});
    return menus;
}

//! The menu \a button opens, if it opens one.
QMenu *buttonMenu(QAbstractButton *button)
{
    if (auto *push = qobject_cast<QPushButton *>(button))
        return push->menu();
    if (auto *tool = qobject_cast<QToolButton *>(button))
        return tool->menu();
    return nullptr;
}

} // namespace

TEST(Screens, MenusGiveEachJobAnIconOfItsOwnOrNone)
{
    using ScreenTest::mainWindow;
    HmxDeveloperWindow *designer = ScreenTest::designerWithTheSpeakerModule();
    ASSERT_TRUE(designer);
    QStringList problems;
    const auto designerMenus = barMenus(designer->menuBar(), QStringLiteral("Designer"));
    for (const auto &[menu, name] : designerMenus)
        problems << openedMenuProblems(menu, name, designer);
    problems << ScreenTest::menuBarIconProblems(designerMenus);
    auto *newPreset = designer->findChild<QPushButton *>(QStringLiteral("newButton"));
    ASSERT_TRUE(newPreset && newPreset->menu());
    problems << openedMenuProblems(newPreset->menu(), QStringLiteral("Designer + New"), designer);
    designer->hide();

    for (const char *device : {"DEMO Amp", "DEMO Amp2", "DEMO Column", "DEMO Module"}) {
        const Zuv::Man::ManagerDeviceEntry *entry = ScreenTest::entryOf(QString::fromLatin1(device));
        ASSERT_TRUE(entry) << device;
        // As the device table's Menu cell makes it.
        QMenu menu(mainWindow);
        menu.setToolTipsVisible(true);
        menu.addActions(entry->menuActions());
        problems << openedMenuProblems(&menu, QString::fromLatin1(device) + QStringLiteral(" Menu"), mainWindow);
    }
    // Each custom controller's row menu, as the table's Menu cell makes it.
    Tebil::Cus::OverviewModel *controllers = mainWindow->cusOverviewModel();
    ASSERT_TRUE(ZuvTest::waitUntil([controllers] { return controllers->rowCount() > 0; }, 10000))
        << "no custom controller arrived";
    for (int row = 0; row < controllers->rowCount(); ++row) {
        const QModelIndex cell = controllers->index(row, Tebil::Cus::OverviewModel::MenuColumn);
        QMenu menu(mainWindow);
        menu.addActions(cell.data(Tebil::Cus::OverviewModel::ActionsRole).value<QList<QAction *>>());
        problems << openedMenuProblems(
            &menu, controllers->index(row, Tebil::Cus::OverviewModel::NameColumn).data().toString() + QStringLiteral(" Menu"),
            mainWindow);
    }
    // Copies of the entries, all shown: the rows' own stay as their devices have them.
    const Zuv::Man::ManagerDeviceEntry *amp = ScreenTest::entryOf(QStringLiteral("DEMO Amp"));
    ASSERT_TRUE(amp);
    QMenu everything(mainWindow);
    for (const QAction *action : amp->menuActions()) {
        if (action->isSeparator()) {
            everything.addSeparator();
            continue;
        }
        QAction *copy = everything.addAction(action->icon(), action->text());
        copy->setMenu(action->menu());
    }
    problems << openedMenuProblems(&everything, QStringLiteral("Every entry of a device's Menu"), mainWindow);
    const auto mainMenus = barMenus(mainWindow->menuBar(), QStringLiteral("Main"));
    for (const auto &[menu, name] : mainMenus)
        problems << openedMenuProblems(menu, name, mainWindow);
    problems << ScreenTest::menuBarIconProblems(mainMenus);

    // Every other window with a menu bar of those a newcomer opens next: the array designer with the demo hall,
    // a line controller, the custom controller creator.
    Zuv::Dad::DadMainWindow *dad = ScreenTest::arrayDesignerWithTheDemoHall();
    ASSERT_TRUE(dad);
    ASSERT_TRUE(ScreenTest::lineControllerOf(QStringLiteral("DEMO Amp")));
    mainWindow->newCusCon();
    bool arrayDesignerJudged = false;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window == mainWindow || window == designer)
            continue;
        const QString name = window == dad ? QStringLiteral("Array designer")
                                           : QString::fromLatin1(window->metaObject()->className());
        // A window without a menu bar keeps its menus on buttons, as the line controller's device preset menu.
        for (QAbstractButton *button : window->findChildren<QAbstractButton *>())
            if (QMenu *menu = buttonMenu(button); menu && button->isVisible())
                problems << openedMenuProblems(menu, name + QLatin1Char(' ') + button->objectName(), window);
        auto *bar = window->findChild<QMenuBar *>(QString(), Qt::FindDirectChildrenOnly);
        if (!bar)
            continue;
        arrayDesignerJudged = arrayDesignerJudged || window == dad;
        const auto menus = barMenus(bar, name);
        for (const auto &[menu, title] : menus)
            problems << openedMenuProblems(menu, title, window);
        problems << ScreenTest::menuBarIconProblems(menus);
    }
    EXPECT_TRUE(arrayDesignerJudged) << "the array designer's menus were not judged";
    ScreenTest::expectNoProblems(problems);
    if (!ScreenTest::judged)
        GTEST_SKIP() << "no screen of the size asked for: problems printed, not judged";
}
