#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSqlDatabase>

QT_BEGIN_NAMESPACE
class QTimer;
QT_END_NAMESPACE

namespace Tebil {

class AbstractPersistentObject;

/*!
 * Batches the writes of changed persistent objects: a queued object is
 * written, together with every other queued object and in one transaction,
 * a fixed delay after the last change. Callers that need the database up to
 * date flush the queue into their own transaction.
 */
class ChangeScheduler : public QObject
{
    Q_OBJECT

public:
    static constexpr int DefaultDelayMs = 100;
    using Batch = QList<QPointer<AbstractPersistentObject>>;

    ChangeScheduler(const QSqlDatabase &database, QObject *parent = nullptr,
                    int delayMs = DefaultDelayMs);
    ~ChangeScheduler() override;

    void schedule(AbstractPersistentObject *object);
    //! Writes every queued object inside the caller's transaction; DB errors propagate.
    void flush();
    //! Like flush, but held stays queued unwritten (an object that is about to be deleted).
    void flushAllBut(const AbstractPersistentObject *held);
    /*!
     * Opens a transaction, flushes and commits. Any failure rolls back, keeps
     * the queue and logs one critical line; nothing is thrown, since the
     * timer calls it with nobody above to catch.
     */
    void commitPending();

    //! The queue as it stands, so that a caller can put it back after a rollback.
    Batch pending() const { return mQueue; }
    /*!
     * Puts objects whose written state was rolled back in front of the queue
     * again. Like a failed write, this does not start the timer.
     */
    void requeue(const Batch &batch);
    bool isQueued(const AbstractPersistentObject *object) const;
    int delay() const;

private:
    QSqlDatabase mDatabase;
    QTimer *mTimer = nullptr;
    Batch mQueue;
    bool mFlushing = false;
};

} // namespace Tebil
