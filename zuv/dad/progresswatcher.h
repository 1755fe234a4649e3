#pragma once

#include <QFutureWatcherBase>
#include <QObject>
#include <QPointer>

#include <vector>

namespace Zuv {
namespace Dad {

/*!
 * How far a background job of a view has come, for a progress display that
 * shows several at once. outOfUse() says the watched job will never report
 * again: a display drops the source then.
 */
class ProgressWatcher : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual bool isRunning() const = 0;
    //! The fraction done, 0 to 1.
    virtual double progress() const = 0;

Q_SIGNALS:
    void started();
    void finished();
    void valueChanged();
    void outOfUse();
};

//! One job on a future watcher, which it never owns.
class ProgressWatcherQFuture : public ProgressWatcher
{
    Q_OBJECT

public:
    explicit ProgressWatcherQFuture(QFutureWatcherBase *watcher, QObject *parent = nullptr);

    bool isRunning() const override;
    double progress() const override;

private:
    QPointer<QFutureWatcherBase> mWatcher;
};

/*!
 * A planned series of jobs started one after another on one future watcher,
 * each stage weighted by its share of the whole. The owner calls schedule()
 * before the first job and starts the next job itself after each stage; the
 * series ends with finished() after its last stage or at the first
 * cancelled one.
 */
class ProgressWatcherScheduled : public ProgressWatcher
{
    Q_OBJECT

public:
    explicit ProgressWatcherScheduled(QFutureWatcherBase *watcher, QObject *parent = nullptr);

    //! Starts a series (replacing one under way) with one weight per stage.
    void schedule(const std::vector<double> &weights);

    bool isRunning() const override { return !mWeights.empty(); }
    double progress() const override;

    //! The stages finished so far; -1 while no series is under way.
    int stageIndex() const { return mStage; }
    const std::vector<double> &stageWeights() const { return mWeights; }

private:
    void advanceStage();

    QPointer<QFutureWatcherBase> mWatcher;
    std::vector<double> mWeights;
    int mStage = -1;
};

/*!
 * count weights, each ratio times the one before, scaled to sum to 1; empty
 * for a count of 0 or less. A refinement that does ratio times the work of
 * the step before gets its fair share of the progress bar this way.
 */
std::vector<double> geometricStageWeights(int count, double ratio);

} // namespace Dad
} // namespace Zuv
