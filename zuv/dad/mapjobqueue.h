#pragma once

#include <QFuture>
#include <QList>
#include <QObject>

#include <functional>
#include <memory>

namespace Zuv {
namespace Dad {

/*!
 * The sound-pressure maps' own queue in front of the global thread pool.
 * Every map level is a job that spreads over all pool threads, so a few
 * started jobs keep the pool busy; the rest wait here, where cancelling one
 * takes it out at once. On the pool a cancelled job would wait behind every
 * job queued before it, and whoever waits for it (an item being deleted, a
 * view being closed) with it.
 *
 * A job's future is handed out when it is queued and follows the started
 * computation: its results, progress and cancellation. GUI thread only.
 */
class MapJobQueue : public QObject
{
    Q_OBJECT

public:
    //! Starts the computation of a job; called when the job's turn comes.
    using Start = std::function<QFuture<double>()>;

    //! At most limit jobs started at a time (at least one).
    explicit MapJobQueue(int limit, QObject *parent = nullptr);
    //! Cancels every job, so that no waiter waits for this queue any more.
    ~MapJobQueue() override;

    //! The queue shared by the maps of every view, made on first use; started jobs at most two.
    static MapJobQueue *shared();

    //! A future of the job; the job starts once fewer than limit() jobs run.
    QFuture<double> enqueue(Start start);
    /*!
     * Cancels a job of this queue: a waiting job leaves and its future is
     * finished as cancelled before this returns; a started one is cancelled
     * and its future finishes once its computation has stopped.
     */
    void cancel(const QFuture<double> &job);

    int limit() const { return mLimit; }
    int waiting() const { return int(mWaiting.size()); }
    int running() const { return int(mRunning.size()); }

private:
    struct Job;

    void startWaiting();
    void onStartedFinished(const std::shared_ptr<Job> &job);

    const int mLimit;
    QList<std::shared_ptr<Job>> mWaiting;
    QList<std::shared_ptr<Job>> mRunning;
};

} // namespace Dad
} // namespace Zuv
