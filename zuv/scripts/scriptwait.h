#pragma once
// Waiting in a scripted run for a computation on the thread pool.

#include "tebik/preset/util/exception.h"

#include <QEventLoop>
#include <QFuture>
#include <QFutureWatcher>
#include <QString>

namespace Zuv {

/*!
 * The result of a computation on the pool, waited for with the event loop
 * running, so that work the computation queues to this thread goes on.
 * Passes on a stored failure; throws naming what when it ends without one.
 */
template<typename T>
T awaitScriptFuture(QFuture<T> future, const QString &what)
{
    if (!future.isFinished()) {
        QEventLoop loop;
        QFutureWatcher<T> watcher;
        QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
        watcher.setFuture(future);
        if (!future.isFinished())
            loop.exec();
    }
    future.waitForFinished();
    if (future.isCanceled() || future.resultCount() == 0)
        throw Tebik::Exception(QStringLiteral("%1 did not finish").arg(what));
    return future.result();
}

} // namespace Zuv
