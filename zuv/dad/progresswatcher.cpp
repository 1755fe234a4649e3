/*
 * Translates the signals of a Qt future watcher into a common progress interface, either for one
 * job or for a weighted series of jobs run on the same watcher. The single-job variant passes
 * signals and state straight through. The series variant counts stages on each finish of the
 * watcher and adds the running job's fraction to the weights already completed; schedule() has to
 * come before the first job.
 */
#include "zuv/dad/progresswatcher.h"

#include <numeric>

namespace Zuv {
namespace Dad {

namespace {

//! The running job's share done; 0 when it is gone or not running. A job
//! without a progress range gives NaN, which displays must leave alone.
double jobFraction(const QFutureWatcherBase *watcher)
{
    if (!watcher || !watcher->isRunning())
        return 0.0;
    // Doubles keep the division from truncating: value 50 in a range of 0 to 200 gives 0.25.
    const double minimum = watcher->progressMinimum();
    const double maximum = watcher->progressMaximum();
    return (watcher->progressValue() - minimum) / (maximum - minimum);
}

} // namespace

ProgressWatcherQFuture::ProgressWatcherQFuture(QFutureWatcherBase *watcher, QObject *parent)
    : ProgressWatcher(parent)
    , mWatcher(watcher)
{
    connect(watcher, &QFutureWatcherBase::started, this, &ProgressWatcher::started);
    connect(watcher, &QFutureWatcherBase::finished, this, &ProgressWatcher::finished);
    connect(watcher, &QFutureWatcherBase::progressValueChanged, this, &ProgressWatcher::valueChanged);
    connect(watcher, &QFutureWatcherBase::progressRangeChanged, this, &ProgressWatcher::valueChanged);
    // Guarded pointers are cleared before destroyed() is emitted, so a slot on outOfUse() already
    // sees this source as not running.
    connect(watcher, &QObject::destroyed, this, &ProgressWatcher::outOfUse);
}

bool ProgressWatcherQFuture::isRunning() const
{
    return mWatcher && mWatcher->isRunning();
}

double ProgressWatcherQFuture::progress() const
{
    return jobFraction(mWatcher);
}

ProgressWatcherScheduled::ProgressWatcherScheduled(QFutureWatcherBase *watcher, QObject *parent)
    : ProgressWatcher(parent)
    , mWatcher(watcher)
{
    // The watcher's own started and finished belong to single stages, not to the series.
    connect(watcher, &QFutureWatcherBase::progressValueChanged, this, &ProgressWatcher::valueChanged);
    connect(watcher, &QFutureWatcherBase::progressRangeChanged, this, &ProgressWatcher::valueChanged);
    connect(watcher, &QFutureWatcherBase::started, this, &ProgressWatcher::valueChanged);
    // Slots run in the order they were connected: one attached to the watcher's finished signal
    // before this object was built still sees the old stage index.
    connect(watcher, &QFutureWatcherBase::finished, this, &ProgressWatcherScheduled::advanceStage);
    connect(watcher, &QObject::destroyed, this, &ProgressWatcher::outOfUse);
}

void ProgressWatcherScheduled::schedule(const std::vector<double> &weights)
{
    mWeights = weights;
    mStage = 0;
    Q_EMIT started();
}

double ProgressWatcherScheduled::progress() const
{
    if (mWeights.empty())
        return 0.0;
    const auto stages = static_cast<int>(mWeights.size());
    if (mStage >= stages)
        return 1.0;
    const double done = std::accumulate(mWeights.begin(), mWeights.begin() + mStage, 0.0);
    // With weights 1/7, 2/7 and 4/7, half of the second stage gives 1/7 + 2/7 * 0.5 = 2/7. Between
    // two jobs the fraction is 0, so the sum of the finished stages stands.
    return done + mWeights[static_cast<std::size_t>(mStage)] * jobFraction(mWatcher);
}

void ProgressWatcherScheduled::advanceStage()
{
    if (mWatcher && !mWatcher->isCanceled()) {
        ++mStage;
        if (mStage != static_cast<int>(mWeights.size())) {
            Q_EMIT valueChanged();
            return;
        }
    }
    // Cleared before the signal, so a slot on finished() sees no series under way and can schedule
    // a new one at once.
    mWeights.clear();
    mStage = -1;
    Q_EMIT finished();
}

std::vector<double> geometricStageWeights(int count, double ratio)
{
    std::vector<double> weights;
    if (count <= 0)
        return weights;
    weights.reserve(static_cast<std::size_t>(count));
    // For count 3 and ratio 2 the raw weights are 1, 2 and 4, which the sum of 7 scales to 1/7,
    // 2/7 and 4/7.
    double weight = 1.0;
    for (int i = 0; i < count; ++i) {
        weights.push_back(weight);
        weight *= ratio;
    }
    const double sum = std::accumulate(weights.begin(), weights.end(), 0.0);
    for (double &w : weights)
        w /= sum;
    return weights;
}

} // namespace Dad
} // namespace Zuv
