#pragma once

#include "tebik/preset/util/exception.h"

#include <QCoreApplication>
#include <QFuture>
#include <QFutureInterface>
#include <QFutureWatcher>
#include <QList>
#include <QObject>
#include <QPointer>

#include <atomic>
#include <exception>
#include <memory>
#include <type_traits>
#include <utility>

/*!
 * A small futures kit over QFutureInterface and QFutureWatcher (Qt 5.15 has
 * neither QPromise nor QFuture::then).
 *
 * A future finishes either with a result or canceled; a canceled future may
 * carry an exception. Results are only read from futures that hold one, since
 * reading the result of a future that stores an exception is not safe on
 * every Qt version.
 */
namespace Tebik::AsyncFuture {

//! True when the future finished with at least one result and was not canceled.
template<typename T>
bool hasResult(const QFuture<T> &future)
{
    return future.isFinished() && !future.isCanceled() && future.resultCount() > 0;
}

/*!
 * Calls callback(future) in the thread of context once the future has
 * finished (also when it had finished already). Nothing is called when the
 * context is destroyed first.
 */
template<typename T, typename Callback>
void whenFinished(const QFuture<T> &future, QObject *context, Callback callback)
{
    auto *watcher = new QFutureWatcher<T>();
    if (watcher->thread() != context->thread())
        watcher->moveToThread(context->thread());
    QObject::connect(context, &QObject::destroyed, watcher, &QObject::deleteLater);
    QObject::connect(watcher, &QFutureWatcherBase::finished, context,
                     [watcher, callback = std::move(callback)]() mutable {
                         const QFuture<T> done = watcher->future();
                         watcher->disconnect();
                         watcher->deleteLater();
                         callback(done);
                     });
    watcher->setFuture(future);
}

//! The application object, the context of continuations that must run in the main thread.
inline QObject *mainThreadContext()
{
    return QCoreApplication::instance();
}

/*!
 * A future finished later by a value, by another future or by cancellation.
 * Copies share the same future; the first completion wins, later ones are
 * ignored.
 */
template<typename T>
class Deferred
{
public:
    Deferred() : mState(std::make_shared<State>()) { mState->promise.reportStarted(); }

    QFuture<T> future() const { return mState->promise.future(); }
    bool isFinished() const { return mState->done.load(); }

    //! Finishes with a value.
    template<typename U = T, typename = std::enable_if_t<!std::is_void_v<U>>>
    void complete(const U &value)
    {
        if (mState->done.exchange(true))
            return;
        mState->promise.reportResult(value);
        mState->promise.reportFinished();
    }

    //! Finishes a future without result type.
    template<typename U = T, typename = std::enable_if_t<std::is_void_v<U>>>
    void complete()
    {
        if (mState->done.exchange(true))
            return;
        mState->promise.reportFinished();
    }

    /*!
     * Finishes as the other future does: with its result, or canceled when it
     * is canceled or has no result. The hand-over happens in the context's thread.
     */
    void complete(const QFuture<T> &other, QObject *context = mainThreadContext())
    {
        Deferred self = *this;
        whenFinished(other, context, [self](const QFuture<T> &done) mutable {
            if constexpr (std::is_void_v<T>) {
                if (done.isCanceled())
                    self.failLike(done);
                else
                    self.complete();
            } else {
                if (hasResult(done))
                    self.complete(done.result());
                else
                    self.failLike(done);
            }
        });
    }

    //! Cancels, passing on the exception a finished, failed future stores.
    template<typename U>
    void failLike(const QFuture<U> &failed)
    {
        try {
            QFuture<U> copy = failed;
            copy.waitForFinished();
        } catch (const QException &e) {
            reportException(e);
            return;
        } catch (...) {
        }
        cancel();
    }

    void cancel()
    {
        if (mState->done.exchange(true))
            return;
        mState->promise.reportCanceled();
        mState->promise.reportFinished();
    }

    //! Stores the exception in the future, which is thereby canceled.
    void reportException(const QException &exception)
    {
        if (mState->done.exchange(true))
            return;
        mState->promise.reportException(exception);
        mState->promise.reportFinished();
    }

private:
    struct State
    {
        // With the last handle gone nothing can finish the future any more: end it
        // canceled so that waiters and continuations do not wait forever.
        ~State()
        {
            if (done.exchange(true))
                return;
            promise.reportCanceled();
            promise.reportFinished();
        }

        QFutureInterface<T> promise;
        std::atomic<bool> done{false};
    };
    std::shared_ptr<State> mState;
};

/*!
 * A future that finishes when every one of the futures has finished, and is
 * canceled as soon as one of them is canceled, with its exception. An empty
 * list finishes at once.
 */
template<typename T>
QFuture<void> combine(const QList<QFuture<T>> &futures, QObject *context = mainThreadContext())
{
    Deferred<void> all;
    if (futures.isEmpty()) {
        all.complete();
        return all.future();
    }
    // Futures that have all finished (as the radiators of pistons have) decide at once.
    bool finished = true;
    for (const QFuture<T> &future : futures)
        finished = finished && future.isFinished();
    if (finished) {
        for (const QFuture<T> &future : futures) {
            if (future.isCanceled()) {
                all.failLike(future);
                return all.future();
            }
        }
        all.complete();
        return all.future();
    }
    auto left = std::make_shared<int>(futures.size());
    for (const QFuture<T> &future : futures) {
        whenFinished(future, context, [all, left](const QFuture<T> &done) mutable {
            if (done.isCanceled())
                all.failLike(done);
            else if (--*left == 0)
                all.complete();
        });
    }
    return all.future();
}

namespace Detail {

template<typename R>
struct Unwrap
{
    using Type = R;
    static constexpr bool isFuture = false;
};

template<typename R>
struct Unwrap<QFuture<R>>
{
    using Type = R;
    static constexpr bool isFuture = true;
};

template<typename T, typename F>
struct ContinuationResult
{
    using Type = std::invoke_result_t<F &, const T &>;
};

template<typename F>
struct ContinuationResult<void, F>
{
    using Type = std::invoke_result_t<F &>;
};

//! Runs f and hands its outcome to the deferred; exceptions cancel it and stop here.
template<typename R, typename F, typename... Args>
void runInto(Deferred<R> &deferred, QObject *context, F &f, Args &&...args)
{
    using Returned = std::invoke_result_t<F &, Args...>;
    try {
        if constexpr (Unwrap<Returned>::isFuture) {
            deferred.complete(f(std::forward<Args>(args)...), context);
        } else if constexpr (std::is_void_v<Returned>) {
            f(std::forward<Args>(args)...);
            deferred.complete();
        } else {
            deferred.complete(f(std::forward<Args>(args)...));
        }
    } catch (const QException &e) {
        deferred.reportException(e);
    } catch (const std::exception &e) {
        deferred.reportException(Tebik::Exception(QString::fromUtf8(e.what())));
    } catch (...) {
        deferred.cancel();
    }
}

} // namespace Detail

/*!
 * Continuation: once the future has finished with a value, calls f(value)
 * (f() for a future without result type) in the thread of context. The
 * returned future finishes with what f returns; when f returns a future, with
 * that future's outcome. A canceled source cancels the result without calling
 * f but passes on the exception it stores; an exception from f is stored in
 * the result, which is then canceled.
 */
template<typename T, typename F>
auto then(const QFuture<T> &future, QObject *context, F f)
{
    using R = typename Detail::Unwrap<typename Detail::ContinuationResult<T, F>::Type>::Type;
    Deferred<R> deferred;
    whenFinished(future, context, [deferred, context, f = std::move(f)](const QFuture<T> &done) mutable {
        if constexpr (std::is_void_v<T>) {
            if (done.isCanceled())
                deferred.failLike(done);
            else
                Detail::runInto(deferred, context, f);
        } else {
            if (!hasResult(done))
                deferred.failLike(done);
            else
                Detail::runInto(deferred, context, f, done.result());
        }
    });
    return deferred.future();
}

/*!
 * Like then(), but f receives the finished future itself, canceled or not,
 * so it can tell a failure from a result.
 */
template<typename T, typename F>
auto whenDone(const QFuture<T> &future, QObject *context, F f)
{
    using R = typename Detail::Unwrap<std::invoke_result_t<F &, const QFuture<T> &>>::Type;
    Deferred<R> deferred;
    whenFinished(future, context, [deferred, context, f = std::move(f)](const QFuture<T> &done) mutable {
        Detail::runInto(deferred, context, f, done);
    });
    return deferred.future();
}

//! A future already finished with the value.
template<typename T>
QFuture<T> completed(const T &value)
{
    Deferred<T> deferred;
    deferred.complete(value);
    return deferred.future();
}

//! A future already canceled.
template<typename T>
QFuture<T> canceled()
{
    Deferred<T> deferred;
    deferred.cancel();
    return deferred.future();
}

} // namespace Tebik::AsyncFuture
