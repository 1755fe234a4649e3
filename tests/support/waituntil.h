#pragma once
// Waiting for asynchronous outcomes while the event loop runs.

#include <QDeadlineTimer>
#include <QTest>

#include <functional>

namespace ZuvTest {

//! Processes events until pred holds or ms have passed; returns pred().
inline bool waitUntil(const std::function<bool()> &pred, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!pred() && !deadline.hasExpired())
        QTest::qWait(2);
    return pred();
}

} // namespace ZuvTest
