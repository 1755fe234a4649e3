#include "tebik/protocol/sharedtimer.h"

#include <QBasicTimer>
#include <QElapsedTimer>
#include <QObject>
#include <QTimerEvent>

#include <algorithm>
#include <memory>

namespace Tebik {

//! The shared timers of one thread and the one Qt timer that wakes them.
class SharedTimerQueue : public QObject
{
public:
    static SharedTimerQueue *forCurrentThread()
    {
        thread_local std::unique_ptr<SharedTimerQueue> queue;
        if (!queue)
            queue.reset(new SharedTimerQueue);
        return queue.get();
    }

    SharedTimer::Queue::iterator insert(qint64 ms, SharedTimer *timer)
    {
        qint64 due = mClock.nsecsElapsed() + std::max<qint64>(0, ms) * 1000000;
        // Started while the due ones are called: due after them, or a callback that starts its
        // own timer again at 0 would keep the pass from ending.
        if (mPassTime >= 0)
            due = std::max(due, mPassTime + 1);
        const auto position = mQueue.emplace(due, timer);
        if (position == mQueue.begin() || !mTimer.isActive())
            wakeFor(mQueue.begin()->first);
        return position;
    }

    // A removed first timer leaves the Qt timer running: it finds nothing due and sleeps again.
    void remove(SharedTimer::Queue::iterator position) { mQueue.erase(position); }

    qint64 remainingTime(SharedTimer::Queue::iterator position) const
    {
        return std::max<qint64>(0, position->first - mClock.nsecsElapsed()) / 1000000;
    }

protected:
    void timerEvent(QTimerEvent *event) override
    {
        if (event->timerId() != mTimer.timerId()) {
            QObject::timerEvent(event);
            return;
        }
        mTimer.stop();
        // A callback may run an event loop of its own, and a pass within this one.
        const qint64 outerPassTime = mPassTime;
        mPassTime = mClock.nsecsElapsed();
        // One at a time: each callback may start, stop or destroy other timers.
        while (!mQueue.empty() && mQueue.begin()->first <= mPassTime) {
            SharedTimer *timer = mQueue.begin()->second;
            mQueue.erase(mQueue.begin());
            timer->mActive = false;
            if (timer->mRepeating)
                timer->arm(timer->mInterval, true);
            // The rest wake an event loop that the callback may run.
            if (!mQueue.empty() && !mTimer.isActive())
                wakeFor(mQueue.begin()->first);
            timer->mOnTimeout();
        }
        mPassTime = outerPassTime;
        if (!mQueue.empty() && (!mTimer.isActive() || mWakeAt != mQueue.begin()->first)) {
            mTimer.stop();
            wakeFor(mQueue.begin()->first);
        }
    }

private:
    SharedTimerQueue() { mClock.start(); }

    void wakeFor(qint64 due)
    {
        if (mTimer.isActive() && mWakeAt <= due)
            return;
        mWakeAt = due;
        // Rounded up: never before the time.
        const qint64 wait = std::max<qint64>(0, due - mClock.nsecsElapsed());
        mTimer.start(int((wait + 999999) / 1000000), Qt::PreciseTimer, this);
    }

    QElapsedTimer mClock;
    SharedTimer::Queue mQueue;
    QBasicTimer mTimer;
    //! The due time the Qt timer wakes the queue for, in ns of mClock.
    qint64 mWakeAt = -1;
    //! The time of the pass that calls the due timers (ns of mClock); -1 outside one.
    qint64 mPassTime = -1;
};

SharedTimer::SharedTimer(std::function<void()> onTimeout)
    : mOnTimeout(std::move(onTimeout))
    , mQueue(SharedTimerQueue::forCurrentThread())
{
}

SharedTimer::~SharedTimer()
{
    stop();
}

void SharedTimer::start(int ms)
{
    arm(ms, false);
}

void SharedTimer::startRepeating(int ms)
{
    arm(ms, true);
}

void SharedTimer::arm(int ms, bool repeating)
{
    stop();
    mInterval = ms;
    mRepeating = repeating;
    mPosition = mQueue->insert(ms, this);
    mActive = true;
}

void SharedTimer::stop()
{
    if (!mActive)
        return;
    mQueue->remove(mPosition);
    mActive = false;
}

qint64 SharedTimer::remainingTime() const
{
    return mActive ? mQueue->remainingTime(mPosition) : -1;
}

} // namespace Tebik
