// A window's actions lent to the windows opened from it: which windows take
// them, and that the window's own menus, which are windows too, keep theirs.
#include "waituntil.h"

#include "tebik/widgets/toolwindowshortcuts.h"

#include <QAction>
#include <QDialog>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

namespace {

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
    tool.show();
    EXPECT_TRUE(holdsBoth(&tool, open, save));
    tool.hide();

    // The same dialog, shown modal, is in the middle of something of its own.
    tool.setWindowModality(Qt::ApplicationModal);
    tool.show();
    EXPECT_FALSE(tool.actions().contains(open));
    EXPECT_FALSE(tool.actions().contains(save));
    tool.hide();

    QDialog stranger;
    stranger.show();
    EXPECT_TRUE(stranger.actions().isEmpty());
}

} // namespace
