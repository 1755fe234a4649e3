// The progress bar of the scenario views over real future watchers: jobs
// whose progress the test reports through their future interface.

#include "zuv/dadui/mappingprogressindicator.h"

#include "waituntil.h"

#include <gtest/gtest.h>

#include <QFutureInterface>
#include <QFutureWatcher>
#include <QProgressBar>
#include <QVBoxLayout>

#include <memory>

namespace {

//! A job that has started, with the progress range the test gives it (none for 0).
QFutureInterface<double> startedJob(int range)
{
    // QFutureInterface copies share one job state, so the returned value, the copy kept by the
    // fixture and the one in the test all report on the same job.
    QFutureInterface<double> job;
    job.reportStarted();
    // For 0 the call is skipped and the job keeps its default range of 0 to 0, so a progress
    // fraction taken from it would be 0/0.
    if (range > 0)
        job.setProgressRange(0, range);
    return job;
}

class MappingProgressIndicatorTest : public ::testing::Test
{
protected:
    MappingProgressIndicatorTest()
    {
        canvas.resize(600, 400);
        canvas.show();
    }
    ~MappingProgressIndicatorTest() override
    {
        // The body runs before the members are destroyed, so a job that a test left running is
        // reported finished while the canvas and the watchers it owns still exist. Jobs already
        // finished by the test are skipped.
        for (QFutureInterface<double> &job : jobs)
            if (!job.isFinished())
                job.reportFinished();
    }

    // The job is taken by value, yet progress reported later through the caller's own copy still
    // reaches the watcher. The canvas owns the watcher, so a test deletes one only when its early
    // end is the point.
    QFutureWatcher<double> *watch(QFutureInterface<double> job)
    {
        jobs.append(job);
        auto *watcher = new QFutureWatcher<double>(&canvas);
        watcher->setFuture(job.future());
        return watcher;
    }
    // Asks whether the widget would show if its parent did, so the answer does not depend on the
    // window system having mapped the canvas.
    static bool shown(const QWidget &w) { return w.isVisibleTo(w.parentWidget()); }

    QWidget canvas;
    QList<QFutureInterface<double>> jobs;
};

TEST_F(MappingProgressIndicatorTest, ANewIndicatorIsHiddenInTheBottomRightCorner)
{
    Zuv::Dad::MappingProgressIndicator indicator(&canvas);
    EXPECT_FALSE(shown(indicator));
    EXPECT_EQ(indicator.objectName(), QStringLiteral("Zuv__Dad__MappingProgressIndicator"));
    EXPECT_EQ(indicator.corner(), Tebik::PlotControl::BottomRight);
    QProgressBar *bar = indicator.progressBar();
    EXPECT_EQ(bar->objectName(), QStringLiteral("progressBar"));
    EXPECT_EQ(bar->minimum(), 0);
    EXPECT_EQ(bar->maximum(), 100);
    EXPECT_EQ(bar->minimumSize(), QSize(150, 28));
    EXPECT_EQ(bar->maximumHeight(), 28);
}

TEST_F(MappingProgressIndicatorTest, ShowsTheMeanProgressWhileASourceRuns)
{
    Zuv::Dad::MappingProgressIndicator indicator(&canvas);
    QFutureWatcher<double> idle;
    indicator.addWatcher(&idle);
    EXPECT_FALSE(shown(indicator)) << "adding does not refresh";

    QFutureInterface<double> job = startedJob(10);
    job.setProgressValue(5);
    indicator.addWatcher(watch(job));
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return shown(indicator); }, 5000));
    // The idle watcher has no running job and counts as 0, the other stands at 5 of 10: (0 + 0.5)
    // / 2 gives 25 percent.
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return indicator.progressBar()->value() == 25; }, 5000))
        << indicator.progressBar()->value();

    job.reportFinished();
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return !shown(indicator); }, 5000));
    EXPECT_EQ(indicator.progressBar()->value(), 0);
}

TEST_F(MappingProgressIndicatorTest, AJobWithoutProgressRangeLeavesTheBarAlone)
{
    Zuv::Dad::MappingProgressIndicator indicator(&canvas);
    QFutureInterface<double> measured = startedJob(4);
    measured.setProgressValue(3);
    indicator.addWatcher(watch(measured));
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return indicator.progressBar()->value() == 75; }, 5000));

    // 0/0 is not a number: the bar keeps showing what it showed.
    indicator.addWatcher(watch(startedJob(0)));
    // Adding a watcher does not refresh the indicator, so the refresh is called directly to take
    // the new job into account before the bar is read.
    indicator.updateVisibility();
    EXPECT_EQ(indicator.progressBar()->value(), 75);
    EXPECT_TRUE(shown(indicator));
}

TEST_F(MappingProgressIndicatorTest, ADestroyedWatcherLeavesEveryIndicator)
{
    Zuv::Dad::MappingProgressIndicator first(&canvas);
    Zuv::Dad::MappingProgressIndicator second(&canvas);
    QFutureWatcher<double> *watcher = watch(startedJob(10));
    auto shared = std::make_shared<Zuv::Dad::ProgressWatcherQFuture>(watcher);
    std::weak_ptr<Zuv::Dad::ProgressWatcher> alive = shared;
    first.addWatcher(shared);
    second.addWatcher(shared);
    second.addWatcher(watch(startedJob(10)));
    // With the test's own reference gone, the two indicators are the remaining holders, which lets
    // the weak pointer show when both have released it.
    shared.reset();
    ASSERT_EQ(first.sourceCount(), 1);
    ASSERT_EQ(second.sourceCount(), 2);

    delete watcher;
    EXPECT_EQ(first.sourceCount(), 0);
    EXPECT_EQ(second.sourceCount(), 1);
    EXPECT_TRUE(ZuvTest::waitUntil([&] { return alive.expired(); }, 5000)) << "the last holder let it go";

    second.clearWatchers();
    EXPECT_EQ(second.sourceCount(), 0);
}

} // namespace
