// Linked into the test programs of a ThreadSanitizer build only, beside
// tsanpoolhandoff.cpp.
//
// A queued signal, a queued call, deleteLater and a future watcher's report
// reach another thread as a posted event: QCoreApplication::postEvent puts it
// on the receiving thread's list under a QMutex of Qt's, a futex word the
// sanitizer does not see, and the receiving thread takes it off under the same
// lock and delivers it through QCoreApplication::notifyInternal2. What the
// posting thread did before the post (the arguments it copied into the event,
// the state the slot goes on to read) is ordered before the delivery, and
// nothing the posting thread does afterwards is: the post releases on the
// event, the delivery acquires it. Events of a receiver that is destroyed
// before they were delivered are deleted by
// QCoreApplication::removePostedEvents under the same lock, so each post also
// releases on its receiver, acquired there.
//
// A blocking queued call then waits on a QSemaphore that the receiving thread
// releases once the slot has run: each release of a QSemaphore releases on
// it, each acquire that got it acquires it.
//
// Qt Core makes most of these calls itself (a queued signal's activation,
// invokeMethod, deleteLater, the blocking call's wait) and binds them inside
// the library: a definition of ours cannot take the place of Qt's functions
// there, as it does for the thread pool's, so they are diverted to ours
// (tsandivert.h). The delivery needs none of this: notifyInternal2 runs the
// callbacks registered for QInternal::EventNotifyCallback before the receiver
// sees the event.
#include "tsandivert.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QSemaphore>

#include <sanitizer/tsan_interface.h>

namespace {

constexpr const char *QtCore = "libQt5Core.so.5";

using PostEvent = void (*)(QObject *, QEvent *, int);
using RemovePostedEvents = void (*)(QObject *, int);
using SemaphoreAcquire = void (*)(QSemaphore *, int);
using SemaphoreTryAcquire = bool (*)(QSemaphore *, int);
using SemaphoreTryAcquireFor = bool (*)(QSemaphore *, int, int);
using SemaphoreRelease = void (*)(QSemaphore *, int);

PostEvent qtPostEvent = nullptr;
RemovePostedEvents qtRemovePostedEvents = nullptr;
SemaphoreAcquire qtAcquire = nullptr;
SemaphoreTryAcquire qtTryAcquire = nullptr;
SemaphoreTryAcquireFor qtTryAcquireFor = nullptr;
SemaphoreRelease qtRelease = nullptr;

void postEvent(QObject *receiver, QEvent *event, int priority)
{
    if (event)
        __tsan_release(event);
    if (receiver)
        __tsan_release(receiver);
    qtPostEvent(receiver, event, priority);
}

void removePostedEvents(QObject *receiver, int eventType)
{
    if (receiver)
        __tsan_acquire(receiver);
    qtRemovePostedEvents(receiver, eventType);
}

bool delivering(void **data)
{
    // { receiver, event, result }: false lets the delivery go on.
    __tsan_acquire(data[1]);
    return false;
}

void acquire(QSemaphore *semaphore, int n)
{
    qtAcquire(semaphore, n);
    __tsan_acquire(semaphore);
}

bool tryAcquire(QSemaphore *semaphore, int n)
{
    const bool got = qtTryAcquire(semaphore, n);
    if (got)
        __tsan_acquire(semaphore);
    return got;
}

bool tryAcquireFor(QSemaphore *semaphore, int n, int timeout)
{
    const bool got = qtTryAcquireFor(semaphore, n, timeout);
    if (got)
        __tsan_acquire(semaphore);
    return got;
}

void release(QSemaphore *semaphore, int n)
{
    __tsan_release(semaphore);
    qtRelease(semaphore, n);
}

template<typename Signature>
Signature divert(const char *mangled, Signature hook)
{
    return TsanDivert::divert(TsanDivert::function(QtCore, mangled), mangled, hook);
}

struct EventHandOff
{
    EventHandOff()
    {
        qtPostEvent = divert("_ZN16QCoreApplication9postEventEP7QObjectP6QEventi", &postEvent);
        qtRemovePostedEvents = divert("_ZN16QCoreApplication18removePostedEventsEP7QObjecti", &removePostedEvents);
        qtAcquire = divert("_ZN10QSemaphore7acquireEi", &acquire);
        qtTryAcquire = divert("_ZN10QSemaphore10tryAcquireEi", &tryAcquire);
        qtTryAcquireFor = divert("_ZN10QSemaphore10tryAcquireEii", &tryAcquireFor);
        qtRelease = divert("_ZN10QSemaphore7releaseEi", &release);
        QInternal::registerCallback(QInternal::EventNotifyCallback, &delivering);
    }
};

// Before main, while the program has no other thread.
const EventHandOff installed;

} // namespace
