// Status lines a window shows after a user's action, read whole in the
// window at its first size: the line controller's word that a channel the
// Add Channel wizard made starts muted.
#include "demowindows.h"
#include "screenshots.h"
#include "textfit.h"
#include "waituntil.h"

#include "zuv/zlinecon/channel/actionmanager.h"
#include "zuv/zlinecon/controllerwindow.h"
#include "zuv/zlinecon/yurelglassoverlay.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QWizard>

#include <gtest/gtest.h>

namespace {

//! The shown top-level window of a kind, or null.
template<class Window>
Window *shown()
{
    for (QWidget *window : ScreenTest::shownWindows())
        if (auto *found = qobject_cast<Window *>(window))
            return found;
    return nullptr;
}

} // namespace

TEST(StatusLines, TheLineControllerSaysWhollyThatTheChannelItAddedStartsMuted)
{
    ZlineCon::ControllerWindow *controller = ScreenTest::lineControllerOf(QStringLiteral("DEMO Amp"));
    ASSERT_TRUE(controller);
    QTabWidget *tabs = controller->tabWidget();
    QList<QWidget *> pagesBefore;
    for (int i = 0; i < tabs->count(); ++i)
        pagesBefore << tabs->widget(i);

    // A new channel with the first speaker preset the wizard offers, routed as it proposes.
    controller->addChannelButton()->click();
    QWizard *wizard = nullptr;
    ASSERT_TRUE(ZuvTest::waitUntil([&wizard] { return (wizard = shown<QWizard>()) != nullptr; }, 10000));
    ASSERT_TRUE(ScreenTest::chooseFirstSpeakerPreset(wizard));
    for (QWizard::WizardButton which : {QWizard::NextButton, QWizard::FinishButton})
        ASSERT_TRUE(ScreenTest::clickOnceEnabled(wizard->button(which)));
    auto *notice = controller->findChild<QLabel *>(QStringLiteral("channelNotice"));
    ASSERT_TRUE(notice);
    ASSERT_TRUE(ZuvTest::waitUntil(
        [&] { return tabs->count() > pagesBefore.size() && notice->isVisible() && !notice->text().isEmpty(); },
        20000))
        << "no word of the new channel in the status bar";
    ZlineCon::ChannelPage *added = nullptr;
    for (int i = 0; i < tabs->count(); ++i)
        if (!pagesBefore.contains(tabs->widget(i)))
            added = qobject_cast<ZlineCon::ChannelPage *>(tabs->widget(i));
    ASSERT_TRUE(added);

    // Judged as the user reads it, once the window has sent the channel to the device, and while the word is
    // shown: it goes after a while.
    const QWidget *overlay = controller->glassOverlay();
    EXPECT_TRUE(ZuvTest::waitUntil([overlay] { return !overlay->isVisible(); }, 10000)) << "the window stayed busy";
    ScreenTest::awaitLaidOut(controller);
    ASSERT_TRUE(notice->isVisible()) << "the word went before it was judged";
    QStringList problems;
    for (const ScreenTest::Clipped &clipped : ScreenTest::clippedTexts(controller))
        problems << QStringLiteral("line-controller-DEMO Amp-channel-added: ") + clipped.describe();
    problems << ScreenTest::shots->inspect(QStringLiteral("line-controller-DEMO Amp-channel-added"), controller,
                                          ScreenTest::Shots::Pages::AsShown);
    ScreenTest::shots->takeJudged();

    // The demo amplifier as the other windows' tests know it: without the new channel.
    const ZlineCon::ChannelActions *actions = controller->actionManager()->channelActions(added->channelAddress());
    ASSERT_TRUE(actions);
    ScreenTest::shots->setAnswer(QStringLiteral("Delete"));
    problems << ScreenTest::shots->openAndInspect(QStringLiteral("line-controller-DEMO Amp-delete-channel"),
                                                 [actions] { actions->deleteChannelAction->trigger(); });
    ScreenTest::shots->setAnswer(QString());
    ScreenTest::shots->takeJudged();
    EXPECT_TRUE(ZuvTest::waitUntil([&] { return tabs->count() == pagesBefore.size(); }, 20000))
        << "the new channel stayed";
    problems.removeDuplicates();
    ScreenTest::expectNoProblems(problems);
    controller->hide();
    if (!ScreenTest::judged)
        GTEST_SKIP() << "no screen of the size asked for: problems printed, not judged";
}
