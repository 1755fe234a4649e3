/*
 * Hands out a promise per job at once and runs the real computation later, when a slot is free.
 * Jobs go from mWaiting to mRunning in startWaiting, where a watcher on the computation passes its
 * progress on and calls onStartedFinished. That copies the results into the promise, frees the
 * slot and starts the next job. The watcher's signals come through the event loop, so the queue's
 * thread must keep running it for waiting jobs to advance.
 */
#include "zuv/dad/mapjobqueue.h"

#include "tebil/scenario/scenariosimulation.h"

#include <QCoreApplication>
#include <QFutureInterface>
#include <QFutureWatcher>
#include <QPointer>
#include <QVector>

#include <algorithm>

namespace Zuv {
namespace Dad {

struct MapJobQueue::Job
{
    //! The future handed out; finished by this queue alone.
    QFutureInterface<double> promise;
    Start start;
    QFuture<double> computation;
    QFutureWatcher<double> *watcher = nullptr;

    bool is(const QFuture<double> &future) { return Tebil::isSameComputation(promise.future(), future); }

    void finishCancelled()
    {
        // Callers need not check first: a promise that is already finished is left as it is.
        if (promise.isFinished())
            return;
        promise.reportCanceled();
        promise.reportFinished();
    }
};

MapJobQueue::MapJobQueue(int limit, QObject *parent)
    : QObject(parent)
    , mLimit(std::max(1, limit))
{
}

MapJobQueue::~MapJobQueue()
{
    for (const std::shared_ptr<Job> &job : qAsConst(mWaiting))
        job->finishCancelled();
    for (const std::shared_ptr<Job> &job : qAsConst(mRunning)) {
        // The signals must be cut first, or a finish could call back into a queue being destroyed.
        if (job->watcher)
            job->watcher->disconnect(this);
        job->computation.cancel();
        job->finishCancelled();
    }
}

MapJobQueue *MapJobQueue::shared()
{
    // The application owns the queue and deletes it; the QPointer then reads null instead of
    // dangling.
    static QPointer<MapJobQueue> queue;
    // Two started jobs keep every pool thread busy while one of them ends,
    // and bound what a cancelled map still has to wait for.
    if (!queue)
        queue = new MapJobQueue(2, QCoreApplication::instance());
    return queue;
}

QFuture<double> MapJobQueue::enqueue(Start start)
{
    auto job = std::make_shared<Job>();
    job->start = std::move(start);
    job->promise.reportStarted();
    const QFuture<double> future = job->promise.future();
    mWaiting.append(job);
    // May start the job right here, before the caller has its future.
    startWaiting();
    return future;
}

void MapJobQueue::cancel(const QFuture<double> &future)
{
    for (int i = 0; i < mWaiting.size(); ++i) {
        if (mWaiting.at(i)->is(future)) {
            mWaiting.takeAt(i)->finishCancelled();
            return;
        }
    }
    for (const std::shared_ptr<Job> &job : qAsConst(mRunning)) {
        if (job->is(future)) {
            // The job stays in mRunning until its computation has stopped, so it still takes up a
            // slot.
            job->promise.cancel();
            job->computation.cancel();
            return;
        }
    }
}

void MapJobQueue::startWaiting()
{
    // A future may also have been cancelled by its holder alone.
    for (int i = mWaiting.size() - 1; i >= 0; --i) {
        // Going backwards keeps the indexes still to be visited valid after takeAt.
        if (mWaiting.at(i)->promise.isCanceled())
            mWaiting.takeAt(i)->finishCancelled();
    }
    for (const std::shared_ptr<Job> &job : qAsConst(mRunning)) {
        if (job->promise.isCanceled())
            job->computation.cancel();
    }
    while (mRunning.size() < mLimit && !mWaiting.isEmpty()) {
        std::shared_ptr<Job> job = mWaiting.takeFirst();
        Start start = std::move(job->start);
        try {
            job->computation = start();
        } catch (...) {
            // A start that throws takes no slot; the loop goes on with the next job.
            job->finishCancelled();
            continue;
        }
        mRunning.append(job);
        auto *watcher = new QFutureWatcher<double>(this);
        job->watcher = watcher;
        connect(watcher, &QFutureWatcherBase::progressRangeChanged, this,
                [job](int minimum, int maximum) { job->promise.setProgressRange(minimum, maximum); });
        connect(watcher, &QFutureWatcherBase::progressValueChanged, this,
                [job](int value) { job->promise.setProgressValue(value); });
        connect(watcher, &QFutureWatcherBase::finished, this, [this, job] { onStartedFinished(job); });
        // Set after the connections, so that no signal of a computation already done is missed.
        watcher->setFuture(job->computation);
    }
}

void MapJobQueue::onStartedFinished(const std::shared_ptr<Job> &job)
{
    mRunning.removeOne(job);
    job->watcher->disconnect(this);
    job->watcher->deleteLater();
    job->watcher = nullptr;
    QFuture<double> done = job->computation;
    job->computation = QFuture<double>();
    // Either side may have been cancelled; partial results are not handed on.
    bool failed = done.isCanceled() || job->promise.isCanceled();
    if (!failed) {
        // A future that stores an exception must be waited for before its results are read.
        try {
            done.waitForFinished();
        } catch (...) {
            failed = true;
        }
    }
    if (failed) {
        job->finishCancelled();
    } else if (!job->promise.isFinished()) {
        const QList<double> results = done.results();
        job->promise.reportResults(QVector<double>(results.cbegin(), results.cend()));
        job->promise.reportFinished();
    }
    // The slot is free now, also after a failure.
    startWaiting();
}

} // namespace Dad
} // namespace Zuv
