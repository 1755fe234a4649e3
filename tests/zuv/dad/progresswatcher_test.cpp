// Progress sources over real future watchers: jobs whose progress the test
// reports through their future interface, and a series of mapped jobs on the
// global thread pool.

#include "zuv/dad/progresswatcher.h"

#include "waituntil.h"

#include <gtest/gtest.h>

#include <QFutureInterface>
#include <QFutureWatcher>
#include <QSignalSpy>
#include <QtConcurrent>

#include <QSemaphore>

#include <cmath>
#include <functional>
#include <memory>

using Zuv::Dad::geometricStageWeights;
using Zuv::Dad::ProgressWatcherQFuture;
using Zuv::Dad::ProgressWatcherScheduled;

namespace {

//! A job that has started and reports the progress the test gives it.
struct ReportingJob
{
    // The job counts as started as soon as it is built, before any watcher is attached. A range of
    // 0 leaves the progress range unset.
    explicit ReportingJob(int range)
    {
        job.reportStarted();
        if (range > 0)
            job.setProgressRange(0, range);
    }
    ~ReportingJob()
    {
        // A test that leaves early through a failed assertion would otherwise abandon a job that
        // never finishes. The check avoids reporting the end a second time after finish().
        if (!job.isFinished())
            job.reportFinished();
    }
    void finish() { job.reportFinished(); }

    QFutureInterface<double> job;
};

//! Lets the watcher deliver what the job reported so far.
void deliver(const QFutureWatcher<double> &watcher, const std::function<bool()> &until)
{
    // Watchers pass on progress through the event loop, so a condition can only become true while
    // waiting. The assertion returns from this helper alone; the calling test goes on and its
    // later checks run all the same.
    ASSERT_TRUE(ZuvTest::waitUntil(until, 5000)) << "watcher running " << watcher.isRunning();
}

TEST(GeometricStageWeights, GrowByTheRatioAndSumToOne)
{
    // The raw weights are 1, 7.5 and 56.25, and dividing by their sum of 64.75 makes them add up
    // to one.
    const std::vector<double> weights = geometricStageWeights(3, 7.5);
    ASSERT_EQ(weights.size(), 3u);
    EXPECT_DOUBLE_EQ(weights[0], 1.0 / 64.75);
    EXPECT_DOUBLE_EQ(weights[1], 7.5 / 64.75);
    EXPECT_DOUBLE_EQ(weights[2], 56.25 / 64.75);

    // A single stage takes the full weight whatever the ratio is; a count of zero or less gives an
    // empty list.
    EXPECT_EQ(geometricStageWeights(1, 7.5), std::vector<double>{1.0});
    EXPECT_TRUE(geometricStageWeights(0, 7.5).empty());
    EXPECT_TRUE(geometricStageWeights(-2, 7.5).empty());
}

TEST(ProgressWatcherQFuture, FollowsItsWatcherAndReportsItsEnd)
{
    // On the heap, because the test deletes the watcher further down while the source that follows
    // it is still in use.
    auto *watcher = new QFutureWatcher<double>;
    ProgressWatcherQFuture source(watcher);
    QSignalSpy started(&source, &Zuv::Dad::ProgressWatcher::started);
    QSignalSpy finished(&source, &Zuv::Dad::ProgressWatcher::finished);
    QSignalSpy outOfUse(&source, &Zuv::Dad::ProgressWatcher::outOfUse);
    EXPECT_FALSE(source.isRunning());
    EXPECT_EQ(source.progress(), 0.0);

    ReportingJob job(8);
    watcher->setFuture(job.job.future());
    job.job.setProgressValue(2);
    // 2 of 8 steps give 0.25. Both conditions are awaited together, since the start and the
    // progress arrive as separate signals.
    deliver(*watcher, [&] { return started.count() == 1 && source.progress() == 0.25; });
    EXPECT_TRUE(source.isRunning());

    job.finish();
    // No events are processed between finish() and this wait, so the signal cannot slip by before
    // the spy listens for it.
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_FALSE(source.isRunning());
    EXPECT_EQ(source.progress(), 0.0) << "a job that is not running counts as nothing done";

    // The source has to notice the deletion at once, as the count is checked without running the
    // event loop. From then on its queries must answer without the watcher.
    delete watcher;
    EXPECT_EQ(outOfUse.count(), 1);
    EXPECT_FALSE(source.isRunning());
    EXPECT_EQ(source.progress(), 0.0);
}

TEST(ProgressWatcherScheduled, WeighsTheStagesOfASeries)
{
    QFutureWatcher<double> watcher;
    ProgressWatcherScheduled source(&watcher);
    QSignalSpy started(&source, &Zuv::Dad::ProgressWatcher::started);
    QSignalSpy finished(&source, &Zuv::Dad::ProgressWatcher::finished);
    EXPECT_FALSE(source.isRunning());
    EXPECT_EQ(source.stageIndex(), -1);

    // A series counts as running from the moment it is scheduled, before the watcher has any
    // future: started is emitted right away and stage 0 is current.
    source.schedule(geometricStageWeights(3, 7.5));
    EXPECT_EQ(started.count(), 1);
    EXPECT_TRUE(source.isRunning());
    EXPECT_EQ(source.stageIndex(), 0);

    auto first = std::make_unique<ReportingJob>(4);
    watcher.setFuture(first->job.future());
    first->finish();
    // The first job ended without reporting any progress. The end of the job alone moves the
    // series on to the next stage.
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return source.stageIndex() == 1; }, 5000));
    EXPECT_TRUE(finished.isEmpty()) << "the watcher's finished of one stage is not the series'";

    ReportingJob second(10);
    watcher.setFuture(second.job.future());
    second.job.setProgressValue(5);
    // The finished first stage counts in full and the second by half: (1 + 7.5 * 0.5) / 64.75 =
    // 4.75 / 64.75 = 0.0734.
    const double expected = 1.0 / 64.75 + 7.5 / 64.75 * 0.5;
    deliver(watcher, [&] { return std::abs(source.progress() - expected) < 1e-12; });
    EXPECT_NEAR(source.progress(), 0.0734, 1e-4);
    second.finish();
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return source.stageIndex() == 2; }, 5000));

    ReportingJob third(1);
    watcher.setFuture(third.job.future());
    third.finish();
    // Only the end of the third and last stage ends the series. After it the stage index returns
    // to -1 and the progress to 0 rather than staying at 1.
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_EQ(finished.count(), 1);
    EXPECT_FALSE(source.isRunning());
    EXPECT_EQ(source.stageIndex(), -1);
    EXPECT_EQ(source.progress(), 0.0);
}

TEST(ProgressWatcherScheduled, ACancelledStageEndsTheSeriesAtOnce)
{
    QFutureWatcher<double> watcher;
    ProgressWatcherScheduled source(&watcher);
    QSignalSpy finished(&source, &Zuv::Dad::ProgressWatcher::finished);
    source.schedule(geometricStageWeights(3, 7.5));

    // A mapped job on the pool that waits for the test before it gets far.
    QList<int> items;
    // Many items, so that plenty of work is still outstanding when the job is cancelled.
    for (int i = 0; i < 2000; ++i)
        items.append(i);
    QSemaphore gate;
    watcher.setFuture(QtConcurrent::mapped(items, std::function<double(int)>([&gate](int i) {
                                               // The first item blocks until the gate opens, so the
                                               // job cannot run to its end before the test has
                                               // cancelled it.
                                               if (i == 0)
                                                   gate.acquire();
                                               return double(i);
                                           })));
    watcher.cancel();
    // Opens the gate only after the cancel. Without this a worker that had taken item 0 would wait
    // forever.
    gate.release(1);
    ASSERT_TRUE(finished.wait(5000));
    // Two of the three stages had not begun, yet the series is over with one signal and does not
    // move on to stage 1.
    EXPECT_EQ(finished.count(), 1);
    EXPECT_FALSE(source.isRunning());
    EXPECT_EQ(source.progress(), 0.0);
    EXPECT_EQ(source.stageIndex(), -1);
}

TEST(ProgressWatcherScheduled, ARunOfMappedJobsEndsAfterItsLastStage)
{
    QFutureWatcher<double> watcher;
    ProgressWatcherScheduled source(&watcher);
    QSignalSpy finished(&source, &Zuv::Dad::ProgressWatcher::finished);
    const QList<int> items{1, 2, 3, 4, 5};
    // The explicit result type makes the mapped job a QFuture<double>, which is what the watcher
    // takes.
    const std::function<double(int)> square = [](int i) { return double(i * i); };
    int stages = 0;
    // The owner starts the next job whenever a stage ends and the series goes on.
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &source, [&] {
        // The queued connection lets the source deal with the end of a stage first, so isRunning()
        // already tells whether the series goes on. After jobs one and two the counter rises to 1
        // and 2 and a new job starts; after the third the series is over, the condition stops at
        // isRunning() and the counter stays at 2.
        if (source.isRunning() && ++stages < 3)
            watcher.setFuture(QtConcurrent::mapped(items, square));
    }, Qt::QueuedConnection);

    source.schedule(geometricStageWeights(3, 7.5));
    watcher.setFuture(QtConcurrent::mapped(items, square));
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_EQ(stages, 2) << "the series ended after its third job";
    EXPECT_FALSE(source.isRunning());

    // A job that ends while no series is under way also says so.
    watcher.setFuture(QtConcurrent::mapped(items, square));
    // The handler above runs for this job too but starts nothing, because no series is running.
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_EQ(finished.count(), 2);
}

} // namespace
