#pragma once
// Waiting for asynchronous outcomes while the event loop runs.

#include <QDeadlineTimer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <functional>

namespace ZuvTest {

/*!
 * Processes events until pred holds or ms have passed; whether it held. The
 * predicate is judged once per turn and its last verdict is the answer: a
 * predicate that turns the event loop itself may say otherwise when asked
 * again, and a wait that ended on "yes" must not report "no".
 */
inline bool waitUntil(const std::function<bool()> &pred, int ms)
{
    QDeadlineTimer deadline(ms);
    for (;;) {
        if (pred())
            return true;
        if (deadline.hasExpired())
            return false;
        QTest::qWait(2);
    }
}

/*!
 * Processes events until a precise timer of twice ms, started now, has fired;
 * whether it did within a minute. One thread's timers fire in the order of
 * their deadlines (a coarse one at most 5% late), after the events posted
 * before them, however late a loaded machine lets the loop run them: once it
 * returns, every timer of at most ms started before the call has fired and
 * done what it does. A check that something does not happen waits for this,
 * with the delay of the timer that would make it happen, instead of waiting
 * out a time.
 */
inline bool passTimersOf(int ms)
{
    QTimer marker;
    marker.setSingleShot(true);
    marker.setTimerType(Qt::PreciseTimer);
    QSignalSpy fired(&marker, &QTimer::timeout);
    marker.start(2 * ms);
    return fired.wait(60000);
}

} // namespace ZuvTest
