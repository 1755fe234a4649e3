#pragma once

#include <QtGlobal>

#include <functional>
#include <map>

namespace Tebik {

/*!
 * A timer that per-device objects keep by the hundred: all of a thread's
 * shared timers wait in one ordered queue behind a single Qt timer.
 *
 * Qt keeps a thread's timers in one sorted list, and every start of a timer
 * walks it: with a thousand devices, each with a command, an online and a
 * pulse timer, starting one costs thousands of steps, and a device starts one
 * with every command. Here a start costs a step per doubling of the queue.
 *
 * Used on the thread it was created on, like a QTimer. The callback runs
 * from that thread's event loop once the time has come, never earlier;
 * timers due at the same time run in the order they were started. A callback
 * may start, stop or destroy any shared timer, its own included.
 */
class SharedTimer
{
public:
    explicit SharedTimer(std::function<void()> onTimeout);
    ~SharedTimer();
    SharedTimer(const SharedTimer &) = delete;
    SharedTimer &operator=(const SharedTimer &) = delete;

    //! Fires once after ms (0 for the next pass of the event loop), replacing a start not yet due.
    void start(int ms);
    /*!
     * Fires every ms until stopped, the first time after ms; each time the
     * next one is due ms after the callback was called.
     */
    void startRepeating(int ms);
    void stop();
    bool isActive() const { return mActive; }
    //! The last interval started.
    int interval() const { return mInterval; }
    //! Milliseconds until it fires; -1 when inactive.
    qint64 remainingTime() const;

private:
    friend class SharedTimerQueue;
    using Queue = std::multimap<qint64, SharedTimer *>;

    void arm(int ms, bool repeating);

    std::function<void()> mOnTimeout;
    class SharedTimerQueue *mQueue;
    Queue::iterator mPosition;
    int mInterval = 0;
    bool mActive = false;
    bool mRepeating = false;
};

} // namespace Tebik
