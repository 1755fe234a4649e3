/*
 * Exercises promises, futures and their continuations: a Deferred hands out a future and ends it
 * by value, by cancellation or by exception, and then(), whenDone(), whenFinished() and combine()
 * react to that end. Continuations are delivered through the event loop of their context object's
 * thread, so a test has to let events run before it looks at their effect. Results that must be
 * there at once are checked without such a wait.
 */
#include "tebik/preset/util/asyncfuture.h"

#include "testutil.h"
#include "waituntil.h"

#include <QThread>
#include <QtConcurrent>

#include <memory>

namespace AF = Tebik::AsyncFuture;

namespace {

// Returns false when the future is still unfinished at the end of the wait. Callers assert on it
// before they call result(), which would otherwise block on an unfinished future and hang the
// test.
template<typename T>
bool settle(const QFuture<T> &future)
{
    return ZuvTest::waitUntil([&] { return future.isFinished(); }, 5000);
}

} // namespace

TEST(AsyncFuture, DeferredFinishesByValueOnceAndIgnoresLaterCompletions)
{
    AF::Deferred<int> deferred;
    const QFuture<int> future = deferred.future();
    EXPECT_FALSE(future.isFinished());
    // The first completion decides: the 8 and the cancel() after it change neither the value nor
    // the state, and neither raises an error.
    deferred.complete(7);
    deferred.complete(8);
    deferred.cancel();
    ASSERT_TRUE(future.isFinished());
    EXPECT_FALSE(future.isCanceled());
    EXPECT_EQ(future.result(), 7);
}

TEST(AsyncFuture, DeferredDroppedUnfinishedEndsCanceledAndWakesItsFollowers)
{
    QFuture<int> orphan;
    AF::Deferred<int> follower;
    {
        // Two handles share one state here, deferred and copy. Only when both are destroyed at the
        // closing brace does the unfinished future end as canceled, and the follower with it.
        AF::Deferred<int> deferred;
        orphan = deferred.future();
        follower.complete(orphan);
        const AF::Deferred<int> copy = deferred;
        EXPECT_FALSE(orphan.isFinished()) << "a copy still holds it";
    }
    ASSERT_TRUE(settle(follower.future()));
    EXPECT_TRUE(orphan.isCanceled());
    EXPECT_TRUE(follower.future().isCanceled());

    // The counterpart: a future completed before its last handle goes keeps its value and is not
    // canceled afterwards.
    QFuture<int> finished;
    {
        AF::Deferred<int> deferred;
        finished = deferred.future();
        deferred.complete(5);
    }
    EXPECT_FALSE(finished.isCanceled());
    EXPECT_EQ(finished.result(), 5);
}

TEST(AsyncFuture, DeferredFollowsAnotherFutureWithResultOrCancellation)
{
    AF::Deferred<int> source;
    AF::Deferred<int> follower;
    // The follower is attached while the source is still open, so the 3 has to reach it through a
    // notification and not by a direct copy.
    follower.complete(source.future());
    source.complete(3);
    ASSERT_TRUE(settle(follower.future()));
    EXPECT_EQ(follower.future().result(), 3);

    AF::Deferred<int> failing;
    AF::Deferred<int> follower2;
    follower2.complete(failing.future());
    failing.reportException(Tebik::ConfigurationError("x", "broken"));
    ASSERT_TRUE(settle(follower2.future()));
    EXPECT_TRUE(follower2.future().isCanceled());
    QFuture<int> passedOn = follower2.future();
    // The wait rethrows an exception kept in the future's own state, so the follower must take
    // over the exception itself and not just the canceled flag.
    EXPECT_THROW(passedOn.waitForFinished(), Tebik::Exception) << "the reason travels along";
}

TEST(AsyncFuture, ReportedExceptionCancelsAndIsKept)
{
    AF::Deferred<int> deferred;
    deferred.reportException(Tebik::ConfigurationError("subject", "reason"));
    QFuture<int> future = deferred.future();
    EXPECT_TRUE(future.isCanceled());
    // A future ended by an exception counts as finished but holds no value, so code must ask
    // hasResult() before it reads one.
    EXPECT_FALSE(AF::hasResult(future));
    try {
        future.waitForFinished();
        FAIL() << "the stored exception is rethrown";
    } catch (const Tebik::Exception &e) {
        EXPECT_EQ(e.message(), "ConfigurationError: Couldn't parse \"subject\": reason");
    }
}

TEST(AsyncFuture, CombineFinishesWhenAllHaveAndCancelsOnTheFirstCancel)
{
    AF::Deferred<int> a;
    AF::Deferred<int> b;
    const QFuture<void> all = AF::combine(QList<QFuture<int>>{a.future(), b.future()});
    a.complete(1);
    // Lets the notification of a's end arrive, so that the unfinished state below is due to b
    // being open and not to an event still in the queue.
    QCoreApplication::processEvents();
    EXPECT_FALSE(all.isFinished());
    b.complete(2);
    ASSERT_TRUE(settle(all));
    EXPECT_FALSE(all.isCanceled());

    AF::Deferred<int> c;
    AF::Deferred<int> never;
    const QFuture<void> broken = AF::combine(QList<QFuture<int>>{c.future(), never.future()});
    // The other deferred is left open on purpose: if combine() waited for each input, settle()
    // would run into its time limit.
    c.cancel();
    ASSERT_TRUE(settle(broken)) << "canceled without waiting for the rest";
    EXPECT_TRUE(broken.isCanceled());

    // With no inputs there is nothing to wait for, so the result is finished from the start.
    EXPECT_TRUE(AF::combine(QList<QFuture<int>>{}).isFinished());
}

TEST(AsyncFuture, ContinuationRunsInTheContextThreadAndChains)
{
    QObject context;
    QThread *ranIn = nullptr;
    const QFuture<int> task = QtConcurrent::run([] { return 20; });
    // The callback returns a future itself, and then() unwraps it, so the chain has the type
    // QFuture<QString> and not a future of a future. The 20 from the pool thread becomes 20 + 1,
    // the text "21".
    const QFuture<QString> chained = AF::then(task, &context, [&](int v) {
        ranIn = QThread::currentThread();
        return AF::completed(QString::number(v + 1));
    });
    ASSERT_TRUE(settle(chained));
    EXPECT_EQ(ranIn, context.thread());
    EXPECT_EQ(chained.result(), "21");
}

TEST(AsyncFuture, ExceptionInContinuationCancelsInsteadOfReachingTheEventLoop)
{
    QObject context;
    bool called = false;
    // The return type is spelled out because a body that only throws would be deduced as void.
    const QFuture<int> thrown = AF::then(AF::completed(1), &context, [](int) -> int {
        throw Tebik::ConfigurationError("s", "r");
    });
    // A canceled input skips the callback and passes the cancellation on, so the callback need not
    // handle a missing value.
    const QFuture<int> skipped = AF::then(AF::canceled<int>(), &context, [&](int v) {
        called = true;
        return v;
    });
    ASSERT_TRUE(settle(thrown));
    ASSERT_TRUE(settle(skipped));
    EXPECT_TRUE(thrown.isCanceled());
    EXPECT_TRUE(skipped.isCanceled());
    EXPECT_FALSE(called);
}

TEST(AsyncFuture, WhenDoneSeesCanceledFutures)
{
    QObject context;
    // The callback receives the future and not its value, which is why it can run after a
    // cancellation as well. Its own result is then an ordinary one, here true.
    const QFuture<bool> seen = AF::whenDone(AF::canceled<int>(), &context,
                                            [](const QFuture<int> &done) { return done.isCanceled(); });
    ASSERT_TRUE(settle(seen));
    EXPECT_TRUE(seen.result());
}

TEST(AsyncFuture, ContinuationOfAWorkerThreadReturnsToTheMainThread)
{
    QThread *ranIn = nullptr;
    QFuture<QFuture<int>> outer = QtConcurrent::run([&ranIn] {
        // Set up on a worker thread, continued on the application's thread.
        return AF::then(AF::completed(5), AF::mainThreadContext(), [&ranIn](int v) {
            ranIn = QThread::currentThread();
            return v * 2;
        });
    });
    // Blocking the main thread here causes no deadlock: the worker only registers the continuation
    // and returns the inner future without waiting for it. The inner one finishes later, while
    // settle() waits.
    outer.waitForFinished();
    const QFuture<int> inner = outer.result();
    ASSERT_TRUE(settle(inner));
    EXPECT_EQ(inner.result(), 10);
    EXPECT_EQ(ranIn, QCoreApplication::instance()->thread());
}

TEST(AsyncFuture, AFinishedFutureIsFollowedLaterInTheContextsThreadAndNeverAfterTheContextIsGone)
{
    int calls = 0;
    QObject context;
    AF::whenFinished(AF::completed(3), &context, [&](const QFuture<int> &done) { calls += done.result(); });
    EXPECT_EQ(calls, 0) << "the callback never runs inside the call";
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 3);

    auto gone = std::make_unique<QObject>();
    AF::whenFinished(AF::completed(4), gone.get(), [&](const QFuture<int> &) { ++calls; });
    // The context dies while the call is still pending. Had the callback run all the same, calls
    // would be 4 below.
    gone.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 3);
}

TEST(AsyncFuture, CombineOfFinishedFuturesDecidesAtOnce)
{
    // No events are processed before the checks, so combine() has to look at the state of its
    // inputs during the call itself.
    const QFuture<void> all = AF::combine(QList<QFuture<int>>{AF::completed(1), AF::completed(2)});
    EXPECT_TRUE(all.isFinished());
    EXPECT_FALSE(all.isCanceled());

    AF::Deferred<int> failed;
    failed.reportException(Tebik::ConfigurationError("s", "r"));
    const QFuture<void> broken = AF::combine(QList<QFuture<int>>{AF::completed(1), failed.future()});
    EXPECT_TRUE(broken.isFinished());
    EXPECT_TRUE(broken.isCanceled());
    // The copy shares the state of the const future and is needed because waitForFinished() is not
    // a const method.
    EXPECT_THROW(QFuture<void>(broken).waitForFinished(), Tebik::Exception);
}
