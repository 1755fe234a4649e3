#pragma once
// Holding the global thread pool, so that work started meanwhile waits in its queue.

#include <QSemaphore>
#include <QThreadPool>

#include <memory>

namespace ZuvTest {

/*!
 * Occupies every thread of the global pool until released (at the latest when
 * destroyed). The blocking tasks share the gate, so one that only starts after
 * the hold is gone still finds it open and returns.
 */
class PoolHold
{
public:
    PoolHold()
        : mWidth(QThreadPool::globalInstance()->maxThreadCount())
        , mGate(std::make_shared<QSemaphore>())
    {
        for (int i = 0; i < mWidth; ++i)
            QThreadPool::globalInstance()->start([gate = mGate] { gate->acquire(); });
    }
    ~PoolHold() { release(); }
    PoolHold(const PoolHold &) = delete;
    PoolHold &operator=(const PoolHold &) = delete;

    void release()
    {
        if (!mReleased) {
            mReleased = true;
            mGate->release(mWidth);
        }
    }

private:
    const int mWidth;
    std::shared_ptr<QSemaphore> mGate;
    bool mReleased = false;
};

} // namespace ZuvTest
