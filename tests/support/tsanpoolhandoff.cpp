// Linked into the test programs of a ThreadSanitizer build only.
//
// Qt is not instrumented, and QThreadPool hands a task to its threads through
// a queue under a QMutex of its own, a futex word ThreadSanitizer does not
// see: everything the starting thread wrote for the task (the problem a
// QtConcurrent::run or a pool lambda works on) would look unordered with the
// task's reads on the pool thread. These definitions take the place of
// QThreadPool's start functions for calls from the program and from
// QtConcurrent, tell ThreadSanitizer of the hand-off (and of the tasks' ends
// to waitForDone()), and call Qt's own.
// The same for QMutex: a QMutexLocker in code of ours locks through
// QMutex::lock() and QMutex::unlock(), Qt's futex words again (a future's
// results are reported and read under its QMutex), and for the count of a
// future's holders, whose last one frees the results; and for the end of a
// QtConcurrent map or map-reduce, whose threads meet at a barrier inside Qt:
// each thread releases as it leaves the engine (threadExit,
// threadThrottleExit, calls inside Qt that are diverted, see tsandivert.h),
// and the last one acquires before it finishes the reduction and deletes the
// engine, its kernel and the functors it holds.
// Nothing else is made to look ordered: what the task and the starting
// thread do afterwards is checked as it is.
#include "tsandivert.h"

#include <QFutureInterfaceBase>
#include <QMutex>
#include <QRunnable>
#include <QThreadPool>
#include <QtConcurrent/qtconcurrentthreadengine.h>

#include <dlfcn.h>
#include <sanitizer/tsan_interface.h>

#include <cstring>
#include <functional>
#include <memory>
#include <utility>

namespace {

template <typename Function>
Function qtCore(const char *mangled)
{
    // The next definition after the program's own: Qt Core's.
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, mangled));
}

using MutexLock = void (*)(QMutex *);
using MutexTryLock = bool (*)(QMutex *, int);
using MutexUnlock = void (*)(QMutex *);
using EngineIsCanceled = bool (*)(QtConcurrent::ThreadEngineBase *);
using EngineStartBlocking = void (*)(QtConcurrent::ThreadEngineBase *);
using FutureIsPaused = bool (*)(const QFutureInterfaceBase *);
using FutureCall = void (*)(QFutureInterfaceBase *);
using FutureWaitForResult = void (*)(QFutureInterfaceBase *, int);
using DerefT = bool (*)(const QFutureInterfaceBase *);
using WaitForDone = bool (*)(QThreadPool *, int);
using StartRunnable = void (*)(QThreadPool *, QRunnable *, int);
using TryStartRunnable = bool (*)(QThreadPool *, QRunnable *);
using StartFunction = void (*)(QThreadPool *, std::function<void()>, int);
using TryStartFunction = bool (*)(QThreadPool *, std::function<void()>);

//! Runs a task after acquiring what its starter released, deletes a task that deletes itself, and
//! releases what it did to the pool's waitForDone().
class HandedOver final : public QRunnable
{
public:
    HandedOver(QThreadPool *pool, QRunnable *task)
        : mPool(pool)
        , mTask(task)
    {
        setAutoDelete(true);
        __tsan_release(this);
    }
    void run() override
    {
        __tsan_acquire(this);
        const bool deleteTask = mTask->autoDelete();
        mTask->run();
        if (deleteTask)
            delete mTask;
        __tsan_release(mPool);
    }

private:
    QThreadPool *mPool;
    QRunnable *mTask;
};

//! A pool function that acquires, on its thread, what the starter released at its own address.
struct HandedOverFunction
{
    QThreadPool *pool;
    std::function<void()> task;
    void operator()() const
    {
        __tsan_acquire(const_cast<HandedOverFunction *>(this));
        task();
        __tsan_release(pool);
    }
};

std::function<void()> handedOver(QThreadPool *pool, std::function<void()> task)
{
    // Too large for std::function's inline buffer: the wrapper stays where it is made while the
    // std::function moves into Qt's runnable, so its address is the one the pool thread sees.
    std::function<void()> wrapped = HandedOverFunction{pool, std::move(task)};
    __tsan_release(wrapped.target<HandedOverFunction>());
    return wrapped;
}

//! Where a QtConcurrent engine's threads meet at its end: its future's, or the engine of a blocking call.
struct EngineAccess : QtConcurrent::ThreadEngineBase
{
    static void *meeting(QtConcurrent::ThreadEngineBase *engine)
    {
        QFutureInterfaceBase *future = static_cast<EngineAccess *>(engine)->futureInterface;
        return future ? static_cast<void *>(future->mutex()) : static_cast<void *>(engine);
    }
};


using BarrierRelease = int (*)(void *);
using ThrottleExit = bool (*)(QtConcurrent::ThreadEngineBase *);

BarrierRelease qtBarrierRelease = nullptr;
ThrottleExit qtThrottleExit = nullptr;

constexpr const char *QtConcurrentLibrary = "libQt5Concurrent.so.5";
//! Where threadExit finds its engine's barrier, and the call of the barrier's release that follows.
constexpr std::ptrdiff_t BarrierOffset = 0x20;
constexpr unsigned char ThreadExitStart[] = {0x55, 0x53, 0x48, 0x89, 0xfb, 0x48, 0x83, 0xec, 0x08, 0x48, 0x83, 0x7f,
                                             0x10, 0x00, 0x40, 0x0f, 0x95, 0xc5, 0x48, 0x83, 0xc7, 0x20, 0xe8};

//! A thread leaves an engine through its barrier in threadExit; the last one goes on to finish it.
int leaving(void *barrier)
{
    auto *engine = reinterpret_cast<QtConcurrent::ThreadEngineBase *>(static_cast<char *>(barrier) - BarrierOffset);
    void *meeting = EngineAccess::meeting(engine);
    __tsan_release(meeting);
    const int left = qtBarrierRelease(barrier);
    if (left == 0)
        __tsan_acquire(meeting);
    return left;
}

//! A thread the reduction throttles leaves the engine unless it is the last.
bool throttled(QtConcurrent::ThreadEngineBase *engine)
{
    __tsan_release(EngineAccess::meeting(engine));
    return qtThrottleExit(engine);
}

struct EngineExits
{
    EngineExits()
    {
        if (!TsanDivert::loaded(QtConcurrentLibrary))
            return;
        const TsanDivert::Function exit =
            TsanDivert::function(QtConcurrentLibrary, "_ZN12QtConcurrent16ThreadEngineBase10threadExitEv");
        if (exit.size < sizeof ThreadExitStart + 4 || std::memcmp(exit.code, ThreadExitStart, sizeof ThreadExitStart) != 0)
            TsanDivert::refuse("QtConcurrent::ThreadEngineBase::threadExit", "it is not the one this build knows");
        std::int32_t offset;
        std::memcpy(&offset, exit.code + sizeof ThreadExitStart, 4);
        unsigned char *release = exit.code + sizeof ThreadExitStart + 4 + offset;
        qtBarrierRelease = reinterpret_cast<BarrierRelease>(release);
        TsanDivert::divertCalls(exit, release, "the barrier's release in QtConcurrent::ThreadEngineBase::threadExit",
                                &leaving);

        const TsanDivert::Function throttle =
            TsanDivert::function(QtConcurrentLibrary, "_ZN12QtConcurrent16ThreadEngineBase18threadThrottleExitEv");
        qtThrottleExit = reinterpret_cast<ThrottleExit>(throttle.code);
        TsanDivert::divertCalls(TsanDivert::function(QtConcurrentLibrary, "_ZN12QtConcurrent16ThreadEngineBase3runEv"),
                                throttle.code, "threadThrottleExit in QtConcurrent::ThreadEngineBase::run", &throttled);
    }
};

// Before main, while the program has no other thread.
const EngineExits engineExits;

} // namespace

// A QtConcurrent engine's threads leave it through a barrier inside Qt, and the last one
// reports the future finished (or wakes the blocking caller) and deletes the engine. Each
// thread asks whether the engine is cancelled before a block of work and whether its future
// is paused after one (a thread that throttles leaves there): what it did until then is
// released there and acquired where the engine ends.
bool QtConcurrent::ThreadEngineBase::isCanceled()
{
    static const auto real = qtCore<EngineIsCanceled>("_ZN12QtConcurrent16ThreadEngineBase10isCanceledEv");
    __tsan_release(EngineAccess::meeting(this));
    return real(this);
}

void QtConcurrent::ThreadEngineBase::startBlocking()
{
    static const auto real = qtCore<EngineStartBlocking>("_ZN12QtConcurrent16ThreadEngineBase13startBlockingEv");
    real(this);
    __tsan_acquire(EngineAccess::meeting(this));
}

bool QFutureInterfaceBase::isPaused() const
{
    static const auto real = qtCore<FutureIsPaused>("_ZNK20QFutureInterfaceBase8isPausedEv");
    __tsan_release(mutex());
    return real(this);
}

void QFutureInterfaceBase::reportFinished()
{
    static const auto real = qtCore<FutureCall>("_ZN20QFutureInterfaceBase14reportFinishedEv");
    __tsan_acquire(mutex());
    __tsan_release(mutex());
    real(this);
}

void QFutureInterfaceBase::waitForFinished()
{
    static const auto real = qtCore<FutureCall>("_ZN20QFutureInterfaceBase15waitForFinishedEv");
    real(this);
    __tsan_acquire(mutex());
}

void QFutureInterfaceBase::waitForResult(int resultIndex)
{
    static const auto real = qtCore<FutureWaitForResult>("_ZN20QFutureInterfaceBase13waitForResultEi");
    real(this, resultIndex);
    __tsan_acquire(mutex());
}

void QThreadPool::start(QRunnable *runnable, int priority)
{
    static const auto real = qtCore<StartRunnable>("_ZN11QThreadPool5startEP9QRunnablei");
    real(this, runnable ? new HandedOver(this, runnable) : nullptr, priority);
}

bool QThreadPool::tryStart(QRunnable *runnable)
{
    static const auto real = qtCore<TryStartRunnable>("_ZN11QThreadPool8tryStartEP9QRunnable");
    if (!runnable)
        return real(this, nullptr);
    auto *wrapper = new HandedOver(this, runnable);
    if (real(this, wrapper))
        return true;
    delete wrapper;
    return false;
}

void QThreadPool::start(std::function<void()> functionToRun, int priority)
{
    static const auto real = qtCore<StartFunction>("_ZN11QThreadPool5startESt8functionIFvvEEi");
    real(this, handedOver(this, std::move(functionToRun)), priority);
}

bool QThreadPool::tryStart(std::function<void()> functionToRun)
{
    static const auto real = qtCore<TryStartFunction>("_ZN11QThreadPool8tryStartESt8functionIFvvEE");
    return real(this, handedOver(this, std::move(functionToRun)));
}

bool QThreadPool::waitForDone(int msecs)
{
    static const auto real = qtCore<WaitForDone>("_ZN11QThreadPool11waitForDoneEi");
    const bool done = real(this, msecs);
    if (done)
        __tsan_acquire(this);
    return done;
}

bool QFutureInterfaceBase::derefT() const
{
    // The last holder of a future's results frees them: after every other holder let go.
    static const auto real = qtCore<DerefT>("_ZNK20QFutureInterfaceBase6derefTEv");
    QMutex *shared = mutex();
    __tsan_release(shared);
    const bool held = real(this);
    if (!held)
        __tsan_acquire(shared);
    return held;
}

void QMutex::lock() QT_MUTEX_LOCK_NOEXCEPT
{
    static const auto real = qtCore<MutexLock>("_ZN6QMutex4lockEv");
    real(this);
    __tsan_acquire(this);
}

bool QMutex::tryLock(int timeout) QT_MUTEX_LOCK_NOEXCEPT
{
    static const auto real = qtCore<MutexTryLock>("_ZN6QMutex7tryLockEi");
    const bool locked = real(this, timeout);
    if (locked)
        __tsan_acquire(this);
    return locked;
}

void QMutex::unlock() noexcept
{
    static const auto real = qtCore<MutexUnlock>("_ZN6QMutex6unlockEv");
    __tsan_release(this);
    real(this);
}
