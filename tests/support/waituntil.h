#pragma once
// Waiting for asynchronous outcomes while the event loop runs.

#include <QDeadlineTimer>
#include <QTest>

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

} // namespace ZuvTest
