#pragma once
// Delivering what is already on its way through the event loop.

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

namespace ZuvTest {

/*!
 * Delivers the events posted to this thread's objects (queued calls and
 * signals, deferred reports, future watchers' news) and those their delivery
 * posts in turn, until a round delivers none. Timers, sockets and other
 * threads are not waited for: a test calls it once the work that posts has
 * ended, to know that a queued report has arrived or never will.
 */
inline void deliverPostedEvents()
{
    // Counts what each round delivers, and whatever that sends on at once.
    struct Counter : QObject {
        int delivered = 0;
        bool eventFilter(QObject *, QEvent *) override
        {
            ++delivered;
            return false;
        }
    } counter;
    QCoreApplication::instance()->installEventFilter(&counter);
    // A chain that posts for ever is the code's fault, not a reason to hang here.
    for (int round = 0; round < 1000; ++round) {
        counter.delivered = 0;
        QCoreApplication::sendPostedEvents();
        if (counter.delivered == 0)
            break;
    }
    QCoreApplication::instance()->removeEventFilter(&counter);
}

} // namespace ZuvTest
