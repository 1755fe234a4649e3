#include "tebil/db/persistence/changescheduler.h"

#include "tebil/db/persistence/abstractpersistentobject.h"
#include "tebil/db/dberrors.h"

#include <QDebug>
#include <QSqlError>
#include <QTimer>

#include <utility>

namespace Tebil {

ChangeScheduler::ChangeScheduler(const QSqlDatabase &database, QObject *parent, int delayMs)
    : QObject(parent)
    , mDatabase(database)
    , mTimer(new QTimer(this))
{
    mTimer->setSingleShot(true);
    mTimer->setInterval(delayMs);
    connect(mTimer, &QTimer::timeout, this, &ChangeScheduler::commitPending);
}

ChangeScheduler::~ChangeScheduler() = default;

int ChangeScheduler::delay() const
{
    return mTimer->interval();
}

bool ChangeScheduler::isQueued(const AbstractPersistentObject *object) const
{
    for (const auto &entry : mQueue) {
        if (entry.data() == object)
            return true;
    }
    return false;
}

void ChangeScheduler::schedule(AbstractPersistentObject *object)
{
    // A value stored while writing goes out with the object being written.
    if (mFlushing || !object)
        return;
    if (!isQueued(object))
        mQueue.append(QPointer<AbstractPersistentObject>(object));
    mTimer->start();
}

void ChangeScheduler::flush()
{
    flushAllBut(nullptr);
}

void ChangeScheduler::flushAllBut(const AbstractPersistentObject *held)
{
    mFlushing = true;
    // A copy: a hook that flushes again must not pull the list from under this loop.
    const Batch queue = mQueue;
    try {
        for (const auto &entry : queue) {
            AbstractPersistentObject *object = entry.data();
            if (held && object == held)
                continue;
            if (!AbstractPersistentObject::isAlive(object)) {
                qDebug() << "Stopping zombie object" << object << "from writing to DB";
                continue;
            }
            object->prepareWrite();
            object->writeToDb();
        }
    } catch (...) {
        mFlushing = false;
        throw;
    }
    Batch kept;
    if (held && isQueued(held))
        kept.append(QPointer<AbstractPersistentObject>(const_cast<AbstractPersistentObject *>(held)));
    mQueue = kept;
    mFlushing = false;
}

void ChangeScheduler::commitPending()
{
    if (mQueue.isEmpty())
        return;
    if (!mDatabase.transaction()) {
        qCritical() << "Failed starting ChangeScheduler transaction," << mQueue.size()
                    << "objects pending";
        return;
    }
    const Batch batch = mQueue;
    try {
        flush();
    } catch (const std::exception &e) {
        // Runs from the timer: nothing above it could handle the error, so
        // the batch stays queued for the next attempt and the error is logged.
        qCritical() << "Failed to save dirty objects:" << e.what();
        mDatabase.rollback();
        return;
    } catch (...) {
        qCritical() << "Failed to save dirty objects: unknown error";
        mDatabase.rollback();
        return;
    }
    if (!mDatabase.commit()) {
        qCritical() << "Failed committing dirty objects to db!" << mDatabase.lastError().text();
        // The writes are undone, so the edits must stay queued.
        mDatabase.rollback();
        requeue(batch);
    }
}

void ChangeScheduler::requeue(const Batch &batch)
{
    Batch queue;
    for (const auto &entry : batch) {
        if (AbstractPersistentObject::isAlive(entry.data()) && !queue.contains(entry))
            queue.append(entry);
    }
    for (const auto &entry : std::as_const(mQueue)) {
        if (!queue.contains(entry))
            queue.append(entry);
    }
    mQueue = queue;
}

} // namespace Tebil
