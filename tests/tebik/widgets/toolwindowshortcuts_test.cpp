// A window's actions lent to the windows opened from it: which windows take
// them, and that the window's own menus, which are windows too, keep theirs.
#include "waituntil.h"

#include "tebik/widgets/toolwindowshortcuts.h"

#include <QAction>
#include <QDialog>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

// Keys reach only the focus window, so that is where a window is met. A dialog counts as active while the
// window it was opened from is, before it takes the keys: the wait is for the keys.
bool activate(QWidget *widget)
{
    widget->show();
    widget->activateWindow();
    return ZuvTest::waitUntil(
        [widget] { return widget->windowHandle() && QGuiApplication::focusWindow() == widget->windowHandle(); },
        5000);
}

class ToolWindowShortcutsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        file = window.menuBar()->addMenu(QStringLiteral("&File"));
        open = file->addAction(QStringLiteral("Open Project..."));
        open->setShortcut(QKeySequence::Open);
        save = file->addAction(QStringLiteral("Save Project"));
        save->setShortcut(QKeySequence::Save);
        new Tebik::ToolWindowShortcuts(&window, {open, save});
        window.show();
    }

    static bool holdsBoth(const QWidget *widget, const QAction *first, const QAction *second)
    {
        return widget->actions().contains(const_cast<QAction *>(first))
               && widget->actions().contains(const_cast<QAction *>(second));
    }

    QMainWindow window;
    QMenu *file = nullptr;
    QAction *open = nullptr;
    QAction *save = nullptr;
};

TEST_F(ToolWindowShortcutsTest, TheWindowsMenusKeepTheirEntriesWhenTheyOpen)
{
    for (QMenu *menu : {file, new QMenu(QStringLiteral("Context"), &window)}) {
        if (menu != file) {
            menu->addAction(open);
            menu->addAction(save);
        }
        SCOPED_TRACE(menu->title().toStdString());
        menu->popup(window.geometry().center());
        ASSERT_TRUE(ZuvTest::waitUntil([menu] { return menu->isVisible(); }, 5000));
        EXPECT_TRUE(holdsBoth(menu, open, save)) << "the menu lost its entries as it opened";
        menu->hide();
        EXPECT_TRUE(holdsBoth(menu, open, save));
    }
}

TEST_F(ToolWindowShortcutsTest, AToolWindowOpenedFromTheWindowTakesThemAModalDialogAndAStrangerDoNot)
{
    QDialog tool(&window);
    ASSERT_TRUE(activate(&tool));
    EXPECT_TRUE(holdsBoth(&tool, open, save));
    tool.hide();

    // The same dialog, shown modal, is in the middle of something of its own.
    tool.setWindowModality(Qt::ApplicationModal);
    ASSERT_TRUE(activate(&tool));
    EXPECT_FALSE(tool.actions().contains(open));
    EXPECT_FALSE(tool.actions().contains(save));
    tool.hide();

    // Made deep inside the window, as the editors make theirs.
    auto *editor = new QWidget(window.centralWidget() ? window.centralWidget() : &window);
    QDialog nested(editor);
    ASSERT_TRUE(activate(&nested));
    EXPECT_TRUE(holdsBoth(&nested, open, save));
    nested.hide();

    QDialog stranger;
    ASSERT_TRUE(activate(&stranger));
    EXPECT_TRUE(stranger.actions().isEmpty());
}

TEST(ToolWindowShortcuts, AWindowClosedWithItsToolWindowsActiveAndItsMenusGoneFirstLendsNothingThatIsGone)
{
    auto *window = new QMainWindow;
    auto *menu = new QMenu(QStringLiteral("&File"), window);
    QAction *save = menu->addAction(QStringLiteral("Save Project"));
    save->setShortcut(QKeySequence::Save);
    // Made before the lender, so deleted before it as the window goes.
    auto *first = new QDialog(window);
    new Tebik::ToolWindowShortcuts(window, {save});
    auto *second = new QDialog(window);
    window->show();
    for (QDialog *tool : {second, first}) {
        ASSERT_TRUE(activate(tool));
        ASSERT_TRUE(tool->actions().contains(save));
    }
    // The menu and its action go before the tool windows; activation then passes between them.
    delete menu;
    QPointer<QDialog> watched(second);
    delete window;
    EXPECT_TRUE(watched.isNull());
}

} // namespace
