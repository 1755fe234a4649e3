// The tests' log recorder beside the global thread pool: builds log from
// pool threads (a headroom computation warns there) while the test's own
// thread logs, counts and clears the lines, and a build superseded at the end
// of a test may still warn while the test's recorder goes away.

#include "logcapture.h"

#include <QDebug>
#include <QFuture>
#include <QList>
#include <QSemaphore>
#include <QString>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <gtest/gtest.h>

#include <atomic>

namespace {

//! Lines that no recorder takes go nowhere, so that a test's noise stays out of the output.
class SilentLog
{
public:
    SilentLog() : mPrevious(qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {})) {}
    ~SilentLog() { qInstallMessageHandler(mPrevious); }

private:
    QtMessageHandler mPrevious;
};

//! One logging task per thread of the pool, so that every task runs at once (and they race each other too).
int loggingThreads()
{
    return QThreadPool::globalInstance()->maxThreadCount();
}

TEST(LogCaptureOnThePool, KeepsEveryLineThatPoolThreadsAndTheTestLogAtOnce)
{
    constexpr int linesPerThread = 5000;
    const int threads = loggingThreads();
    ZuvTest::LogCapture log;
    // Every task waits at the gate until all have started, so that their lines come at the same time.
    QSemaphore ready;
    QSemaphore gate;
    QList<QFuture<void>> tasks;
    for (int t = 0; t < threads; ++t) {
        tasks << QtConcurrent::run([&ready, &gate, t] {
            ready.release();
            gate.acquire();
            for (int i = 0; i < linesPerThread; ++i)
                qWarning().noquote() << QStringLiteral("pool %1 line %2").arg(t).arg(i);
        });
    }
    ready.acquire(threads);
    gate.release(threads);
    // Read while the lines come in, the count only grows.
    int seen = 0;
    for (int i = 0; i < linesPerThread; ++i) {
        qDebug().noquote() << QStringLiteral("test line %1").arg(i);
        if (i % 100 == 0) {
            const int now = log.count(QtWarningMsg, QStringLiteral("pool "));
            EXPECT_GE(now, seen);
            seen = now;
        }
    }
    for (QFuture<void> &task : tasks)
        task.waitForFinished();

    EXPECT_EQ(log.count(QtDebugMsg, QStringLiteral("test line ")), linesPerThread);
    EXPECT_EQ(log.count(QtWarningMsg, QStringLiteral("pool ")), threads * linesPerThread);
    for (int t = 0; t < threads; ++t)
        EXPECT_EQ(log.count(QtWarningMsg, QStringLiteral("pool %1 line ").arg(t)), linesPerThread) << "thread " << t;
    log.clear();
    EXPECT_EQ(log.count(QtWarningMsg), 0);
}

TEST(LogCaptureOnThePool, RecordersComeAndGoWhilePoolThreadsLogOn)
{
    constexpr int linesPerThread = 5000;
    const int threads = loggingThreads();
    SilentLog silent;
    std::atomic<int> logging{threads};
    QSemaphore ready;
    QList<QFuture<void>> tasks;
    for (int t = 0; t < threads; ++t) {
        tasks << QtConcurrent::run([&ready, &logging, t] {
            ready.release();
            for (int i = 0; i < linesPerThread; ++i)
                qWarning().noquote() << QStringLiteral("pool %1 line %2").arg(t).arg(i);
            --logging;
        });
    }
    ready.acquire(threads);
    int recorders = 0;
    // Each recorder ends while the pool's lines keep coming; one of its own must be all it is sure to hold.
    do {
        ZuvTest::LogCapture log;
        qDebug().noquote() << QStringLiteral("recorder %1").arg(recorders);
        EXPECT_EQ(log.count(QtDebugMsg, QStringLiteral("recorder ")), 1);
        if (recorders % 2 == 0)
            log.clear();
        ++recorders;
    } while (logging.load() > 0);
    for (QFuture<void> &task : tasks)
        task.waitForFinished();
}

/*!
 * A recorder made while another lives, as a test's own beside its fixture's,
 * takes the lines while it lives; the other records again once it is gone.
 */
TEST(LogCaptureOnThePool, AnInnerRecorderGivesTheLinesBackToTheOuterOneWhenItGoes)
{
    ZuvTest::LogCapture outer;
    qWarning("before the inner one");
    {
        ZuvTest::LogCapture inner;
        qWarning("while the inner one lives");
        EXPECT_EQ(inner.lines(), QStringList{QStringLiteral("while the inner one lives")});
    }
    qWarning("after the inner one");
    EXPECT_EQ(outer.lines(), (QStringList{QStringLiteral("before the inner one"), QStringLiteral("after the inner one")}));
}

} // namespace
