/*
 * Runs the judging of pages through the shared screenshot taker and keeps the names it hands back,
 * to be compared with the expected list when the sweep is destroyed. Each round first drops names
 * left from earlier work, then inspects, then records the names and reports the problems. The
 * variants differ in what comes before that: waiting until the window is at rest, walking its
 * tabs, or opening it through a trigger.
 */
#include "pagesweep.h"

#include "screenshots.h"
#include "typedvalues.h"
#include "waituntil.h"

#include "tebik/widgets/overlays/extendedbusyanimation.h"
#include "zuv/dadui/mappingprogressindicator.h"

#include <QCoreApplication>
#include <QDebug>
#include <QWidget>

#include <gtest/gtest.h>

namespace ScreenTest {

PageSweep::PageSweep(QStringList expected)
    : mExpected(std::move(expected))
{
}

// Compares in both directions by name alone, so order does not matter. It also runs when a failed
// ASSERT leaves the test early, and then lists the pages the walk had not come to.
PageSweep::~PageSweep()
{
    for (const QString &page : qAsConst(mExpected))
        if (!mJudged.contains(page))
            ADD_FAILURE() << "not reached: " << page.toStdString();
    for (const QString &page : qAsConst(mJudged))
        if (!mExpected.contains(page))
            ADD_FAILURE() << "judged, but not in the sweep's list: " << page.toStdString();
}

// The page is inspected as it stands before the widest values are typed, since typing changes what
// it shows.
void PageSweep::judge(const QString &name, QWidget *window)
{
    forgetEarlier();
    record(shots->inspect(name, window, Shots::Pages::AsShown));
    judgeWidest(name, window);
}

void PageSweep::judgeAtRest(const QString &name, QWidget *window)
{
    awaitRest(name, window);
    judge(name, window);
}

void PageSweep::judgeEveryTabAtRest(const QString &name, QWidget *window)
{
    judgeAtRest(name, window);
    // Each other page of its tabs once what it computes when it is shown has come.
    forEachOtherTab(name, window, [&](const QString &pageName) { judgeAtRest(pageName, window); });
}

void PageSweep::judgeEveryTab(const QString &name, QWidget *window)
{
    if (mValues == Values::EachAtItsWidest) {
        // Each page as it is, then with its values: what a page's controls set is judged on that page.
        judge(name, window);
        forEachOtherTab(name, window, [&](const QString &pageName) { judge(pageName, window); });
        return;
    }
    forgetEarlier();
    record(shots->inspect(name, window));
}

// The setting for widest values has no effect on this path.
void PageSweep::judgeOpened(const QString &name, const std::function<void()> &trigger, bool mustOpen)
{
    forgetEarlier();
    record(shots->openAndInspect(name, trigger, mustOpen));
}

QWidget *PageSweep::judgeOpenedAtRest(const QString &name, const std::function<void()> &trigger, bool keepShown)
{
    // Taken before the trigger runs, because the new window is found as the one missing from this
    // list. A trigger that only raises a window already shown therefore counts as opening nothing,
    // and one that stays in a dialog's own event loop until it closes does not suit this method.
    const QList<QWidget *> before = shownWindows();
    trigger();
    QWidget *opened = nullptr;
    ZuvTest::waitUntil(
        [&] {
            for (QWidget *window : shownWindows())
                if (!before.contains(window))
                    opened = window;
            return opened != nullptr;
        },
        10000);
    if (!opened) {
        ADD_FAILURE() << name.toStdString() << ": no window opened";
        return nullptr;
    }
    judgeEveryTabAtRest(name, opened);
    if (!keepShown)
        opened->hide();
    return opened;
}

// Tabs are looked for inside the page, but the whole window is judged for each. The page as it
// already stands is left to the caller to judge.
void PageSweep::judgeInnerTabs(const QString &name, QWidget *window, QWidget *page)
{
    forEachOtherTab(name, page, [&](const QString &pageName) { judge(pageName, window); });
}

void PageSweep::awaitRest(const QString &name, QWidget *window)
{
    // A page shown for the first time may start what it shows only then.
    QCoreApplication::processEvents();
    // The indicators are searched for anew on each poll, so one created during the wait is noticed
    // too. Running out of time fails the test but does not stop it, and the page is still judged.
    const bool rested = ZuvTest::waitUntil(
        [window] {
            // Windows that load or build what they show take their controls away meanwhile.
            if (!window->isEnabled())
                return false;
            for (const Tebik::ExtendedBusyAnimation *busy : window->findChildren<Tebik::ExtendedBusyAnimation *>())
                if (busy->isBusy())
                    return false;
            for (const Zuv::Dad::MappingProgressIndicator *mapping :
                 window->findChildren<Zuv::Dad::MappingProgressIndicator *>())
                if (mapping->isVisible())
                    return false;
            return true;
        },
        60000);
    EXPECT_TRUE(rested) << name.toStdString() << ": still busy";
}

void PageSweep::forgetEarlier()
{
    shots->takeJudged();
}

// Takes the names from the screenshot taker and not from the caller, as they can differ: the test
// that opens "New Project" expects "New Project-box".
void PageSweep::record(const QStringList &problems)
{
    for (const QString &page : shots->takeJudged()) {
        qInfo().noquote() << "judged:" << page;
        mJudged << page;
    }
    expectNoProblems(problems);
}

void PageSweep::judgeWidest(const QString &name, QWidget *window)
{
    if (mValues != Values::EachAtItsWidest)
        return;
    QStringList set;
    // The set of walked controls lives as long as the sweep and is handed on from page to page,
    // while the list of lines to print starts empty each time.
    const QStringList problems = widestValueProblems(name, window, nullptr, set, mWalked);
    for (const QString &line : qAsConst(set))
        qInfo().noquote() << "typed:" << line;
    expectNoProblems(problems);
}

// For example, "steer-beams" with "Directivity" gives "steer-beams" and "steer-beams-Directivity".
// The base comes first, and alone if there are no pages.
QStringList withPages(const QString &base, std::initializer_list<const char *> pages)
{
    QStringList names{base};
    for (const char *page : pages)
        names << base + QLatin1Char('-') + QLatin1String(page);
    return names;
}

} // namespace ScreenTest
