/*
 * Saves changed Device objects through a queue and checks what reaches the database, when, and in
 * which transaction. Setting a value queues the object and starts a timer; when that fires, or
 * when flushChanges is called, the queue is written as one batch. The tests compare three views of
 * the same change: the scheduler's queue, the journal of attempted writes, and the rows in the
 * file. These differ on purpose after a failure, when the journal has entries, the file has the
 * old rows and the queue is still full. A fresh DeviceWorld for each test and each table case
 * keeps journal, queue and rows from leaking into the next.
 */
#include "dbtestsupport.h"
#include "testutil.h"

#include "tebik/preset/util/exception.h"

#include <QDateTime>
#include <QTest>
#include <QTimer>

#include <functional>
#include <stdexcept>

using DbTest::Device;
using DbTest::DeviceWorld;
using DbTest::LogCapture;

namespace {

// Short delay for the tests that are not about timing.
constexpr int kShortDelayMs = 10;

// Reads the stored name, not the one held by the Device object. The two differ while a change is
// queued or after a rollback, so comparing them shows whether a write was committed.
QString nameOf(const DeviceWorld &world, int id)
{
    return world.file.scalar(QStringLiteral("SELECT name FROM device WHERE id = %1;").arg(id)).toString();
}

} // namespace

// Tells a timer that restarts on each change from one that runs from the first. With the last
// change at 1000 ms, a write is accepted from 1095 ms on; a timer left running since the first
// change, at least 10 ms earlier, would be due near 1090 ms and fail.
TEST(ChangeSchedulerTiming, ChangesTenMillisecondsApartGiveOneWriteAfterTheLast)
{
    // The time between the two changes: the test's input, not a wait for anything.
    constexpr int gapMs = 10;
    DeviceWorld world; // the real 100 ms delay
    Tebil::ChangeScheduler *scheduler = world.context->changeScheduler();
    // The lower bound of 95 ms further down is this delay less 5 %, so the two numbers must be
    // changed together.
    ASSERT_EQ(scheduler->delay(), 100);
    Device *device = world.device(2);
    // The two changes go to different tables, device and dsp, yet belong to one object, so they
    // must end up in a single journalled write.
    device->setValue(QStringLiteral("name"), QStringLiteral("a"));
    QTest::qWait(gapMs);
    // Read the clock before the change: the scheduler's timer starts inside setValue.
    const qint64 lastChange = QDateTime::currentMSecsSinceEpoch();
    device->setValue(QStringLiteral("dsp.user_preset"), 7);
    // A change is only queued; when the write comes, the check below shows it counted from the last.
    EXPECT_TRUE(scheduler->isQueued(device));
    EXPECT_TRUE(world.model->journal.writes.isEmpty());
    EXPECT_EQ(nameOf(world, 2), QStringLiteral("two"));

    // The macro keeps the event loop running while it checks, without which the timer could not
    // fire. The 2000 ms are a ceiling for slow machines, not a fixed wait.
    QTRY_COMPARE_WITH_TIMEOUT(world.model->journal.writes.size(), 1, 2000);
    // Coarse timers may fire up to 5 % early.
    EXPECT_GE(world.model->journal.writeTimes.constFirst() - lastChange, 95);
    // One flag per journalled write, true when a transaction was open at that moment.
    EXPECT_EQ(world.model->journal.writesInTx, QList<bool>{true});
    EXPECT_EQ(nameOf(world, 2), QStringLiteral("a"));
    EXPECT_EQ(world.file.scalar(QStringLiteral("SELECT user_preset FROM dsp WHERE id = 2;")).toInt(), 7);
    // Nothing is left queued: no second write can follow.
    EXPECT_TRUE(scheduler->pending().isEmpty());
    EXPECT_EQ(world.model->journal.writes.size(), 1);
}

// The queue holds an object once, at the place of its first change. Changes to 3, 1 and 3 again
// give the writes 3, 1, and the row of device 3 gets "cc" because the values are taken when the
// write runs, not when the object is queued.
TEST(ChangeSchedulerBatches, ObjectsAreWrittenInOneTransactionInOrderOfFirstQueueing)
{
    DeviceWorld world(kShortDelayMs);
    world.device(3)->setValue(QStringLiteral("name"), QStringLiteral("c"));
    world.device(1)->setValue(QStringLiteral("name"), QStringLiteral("a"));
    world.device(3)->setValue(QStringLiteral("name"), QStringLiteral("cc"));
    QTRY_COMPARE_WITH_TIMEOUT(world.model->journal.writes.size(), 2, 2000);
    EXPECT_EQ(world.model->journal.writes, (QList<int>{3, 1}));
    EXPECT_EQ(world.model->journal.writesInTx, (QList<bool>{true, true}));
    EXPECT_EQ(nameOf(world, 3), QStringLiteral("cc"));
    EXPECT_EQ(nameOf(world, 1), QStringLiteral("a"));
}

// A write for a removed object could fail or bring its row back, so the batch has to pass over it.
// No journal entry will ever come to wait for here, so the test waits for the debug line instead.
TEST(ChangeSchedulerBatches, ObjectRemovedWhileQueuedIsNotWritten)
{
    // A longer delay than the real one keeps a busy machine from writing before the removal.
    DeviceWorld world(300);
    Device *device = world.device(2);
    device->setValue(QStringLiteral("name"), QStringLiteral("gone"));
    ASSERT_TRUE(world.context->changeScheduler()->isQueued(device));
    LogCapture log;
    device->remove();
    QTRY_VERIFY_WITH_TIMEOUT(log.contains(QtDebugMsg, QStringLiteral("Stopping zombie object")), 2000);
    EXPECT_TRUE(world.model->journal.writes.isEmpty());
    // The removal itself did reach the file; only the queued name change was dropped.
    EXPECT_EQ(world.file.scalar(QStringLiteral("SELECT count(*) FROM device WHERE id = 2;")).toInt(), 0);
}

TEST(ChangeSchedulerFailures, FailedWriteRollsBackTheBatchAndKeepsItQueued)
{
    DeviceWorld world(kShortDelayMs);
    Tebil::ChangeScheduler *scheduler = world.context->changeScheduler();
    Device *first = world.device(1);
    Device *second = world.device(2);
    // Set before the first change, so that the very first batch meets the failure. Device 1 is
    // queued ahead of it and has been written by then, which gives the rollback something to undo.
    second->mFailWrite = true;
    LogCapture log;
    first->setValue(QStringLiteral("name"), QStringLiteral("first"));
    second->setValue(QStringLiteral("name"), QStringLiteral("second"));
    // The log line marks the end of the failed batch. The journal is no use for this, as it counts
    // attempts and fills up before the rollback.
    QTRY_VERIFY_WITH_TIMEOUT(log.contains(QtCriticalMsg, QStringLiteral("Failed to save dirty objects:")), 2000);
    // Device 1 was written without an error of its own; its old name proves that the failure of
    // device 2 undid the whole batch.
    EXPECT_EQ(nameOf(world, 1), QStringLiteral("one"));
    EXPECT_TRUE(scheduler->isQueued(first));
    EXPECT_TRUE(scheduler->isQueued(second));
    EXPECT_FALSE(world.inTransaction());

    // Nothing retries on its own, for the timer does not run again; the next change writes both.
    const auto *timer = scheduler->findChild<QTimer *>();
    // The timer is found as a QObject child of the scheduler. Stop here if there is none, since
    // the next check dereferences it.
    ASSERT_NE(timer, nullptr);
    EXPECT_FALSE(timer->isActive());
    // Failed attempts are journalled too, so device 2 is listed although its row did not change.
    EXPECT_EQ(world.model->journal.writes, (QList<int>{1, 2}));
    second->mFailWrite = false;
    world.device(3)->setValue(QStringLiteral("name"), QStringLiteral("third"));
    // Five is the two attempts of the failed batch plus three of the new one. The kept objects
    // stay ahead of the newly queued device 3, hence 1, 2, 1, 2, 3.
    QTRY_COMPARE_WITH_TIMEOUT(world.model->journal.writes.size(), 5, 2000);
    EXPECT_EQ(world.model->journal.writes, (QList<int>{1, 2, 1, 2, 3}));
    EXPECT_EQ(nameOf(world, 1), QStringLiteral("first"));
    EXPECT_EQ(nameOf(world, 2), QStringLiteral("second"));
    EXPECT_EQ(nameOf(world, 3), QStringLiteral("third"));
}

// Covers the later point of failure: the row update succeeds and the error appears only when the
// transaction is committed. The scheduler may therefore not empty its queue before the commit has
// succeeded.
TEST(ChangeSchedulerFailures, FailedCommitKeepsTheBatchQueued)
{
    DeviceWorld world(kShortDelayMs);
    Tebil::ChangeScheduler *scheduler = world.context->changeScheduler();
    Device *device = world.device(2);
    LogCapture log;
    device->setValue(QStringLiteral("name"), QStringLiteral("renamed"));
    device->setValue(QStringLiteral("dsp_id"), 99); // a deferred foreign key fails at commit
    QTRY_VERIFY_WITH_TIMEOUT(log.contains(QtCriticalMsg, QStringLiteral("Failed committing dirty objects to db!")),
                             2000);
    EXPECT_TRUE(scheduler->isQueued(device));
    EXPECT_FALSE(world.inTransaction());
    EXPECT_EQ(nameOf(world, 2), QStringLiteral("two"));

    // A valid key on the same object starts the next save. The name is not set again, so its
    // arrival in the file shows that the failed commit did not lose the earlier change.
    device->setValue(QStringLiteral("dsp_id"), 3);
    QTRY_COMPARE_WITH_TIMEOUT(nameOf(world, 2), QStringLiteral("renamed"), 2000);
    EXPECT_FALSE(scheduler->isQueued(device));
    EXPECT_EQ(world.file.scalar(QStringLiteral("SELECT dsp_id FROM device WHERE id = 2;")).toInt(), 3);
}

// An object whose write has nothing to assign must count as done. If it were treated as an error,
// the batch would roll back and stay queued, and each later save would meet it again. It is queued
// before device 2, so the batch has to get past it first.
TEST(ChangeSchedulerFailures, WriteWithoutAssignmentsDoesNotBlockLaterSaves)
{
    DeviceWorld world(kShortDelayMs);
    Device *keyOnly = world.device(1);
    keyOnly->mKeyOnlyWrite = true;
    LogCapture log;
    keyOnly->setValue(QStringLiteral("name"), QStringLiteral("ignored"));
    world.device(2)->setValue(QStringLiteral("name"), QStringLiteral("saved"));
    QTRY_COMPARE_WITH_TIMEOUT(nameOf(world, 2), QStringLiteral("saved"), 2000);
    EXPECT_FALSE(world.context->changeScheduler()->isQueued(keyOnly));
    EXPECT_EQ(log.count(QtCriticalMsg, QString()), 0) << log.lines().join(QLatin1Char('|')).toStdString();
}

TEST(ChangeSchedulerBatches, ChangesMadeWhileWritingAreNotQueued)
{
    DeviceWorld world(kShortDelayMs);
    Tebil::ChangeScheduler *scheduler = world.context->changeScheduler();
    Device *device = world.device(2);
    Device *other = world.device(3);
    // The hook folds derived state into a column and touches another object.
    device->mOnPrepareWrite = [&] {
        // The hook runs before the columns are collected, so this value replaces "x" in the write
        // already under way and needs no second one.
        device->setValue(QStringLiteral("name"), QStringLiteral("folded"));
        // This object is not part of the running batch. Its change stays in memory, which is why
        // the file still has "three" while value() returns "late".
        other->setValue(QStringLiteral("name"), QStringLiteral("late"));
    };
    device->setValue(QStringLiteral("name"), QStringLiteral("x"));
    // Writes at once instead of waiting for the timer, so the checks can follow without an event
    // loop.
    world.context->flushChanges();

    EXPECT_EQ(nameOf(world, 2), QStringLiteral("folded"));
    EXPECT_FALSE(scheduler->isQueued(device));
    EXPECT_FALSE(scheduler->isQueued(other));
    EXPECT_EQ(nameOf(world, 3), QStringLiteral("three"));
    EXPECT_EQ(other->value(QStringLiteral("name")).toString(), QStringLiteral("late"));
    EXPECT_EQ(world.model->journal.writes, QList<int>{2});
}

// Each kind of exception yields a different log text: the what() of a standard one, the message of
// a Tebik::Exception, and a fixed "unknown error" for a thrown int, which carries no text.
// Everything after the log line must be the same for the three.
TEST(ChangeSchedulerFailures, AnyExceptionInTheTimersCommitRollsBackKeepsTheQueueAndStaysInside)
{
    struct Case
    {
        const char *kind;
        // Installed as the prepare hook of the second device, so it throws in the middle of a
        // batch.
        std::function<void()> raise;
        QString logged;
    };
    const Case cases[] = {
        {"standard", [] { throw std::runtime_error("hook broke"); },
         QStringLiteral("Failed to save dirty objects: hook broke")},
        {"preset library", [] { throw Tebik::Exception(QStringLiteral("no such child")); },
         QStringLiteral("Failed to save dirty objects: no such child")},
        {"anything else", [] { throw 42; }, QStringLiteral("Failed to save dirty objects: unknown error")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        DeviceWorld world(kShortDelayMs);
        Tebil::ChangeScheduler *scheduler = world.context->changeScheduler();
        Device *first = world.device(1);
        Device *second = world.device(2);
        second->mOnPrepareWrite = c.raise;
        LogCapture log;
        first->setValue(QStringLiteral("name"), QStringLiteral("first"));
        second->setValue(QStringLiteral("name"), QStringLiteral("second"));
        // Thrown through the event loop, the exception would end this program here.
        QTRY_VERIFY_WITH_TIMEOUT(log.contains(QtCriticalMsg, c.logged), 2000);

        EXPECT_EQ(log.count(QtCriticalMsg, QString()), 1) << log.lines().join(QLatin1Char('|')).toStdString();
        // Device 2 is missing here, unlike after mFailWrite, because its hook throws before the
        // write is journalled.
        EXPECT_EQ(world.model->journal.writes, QList<int>{1}); // the first write ran, then was rolled back
        EXPECT_EQ(nameOf(world, 1), QStringLiteral("one"));
        EXPECT_TRUE(scheduler->isQueued(first));
        EXPECT_TRUE(scheduler->isQueued(second));
        EXPECT_FALSE(world.inTransaction());

        // Remove the hook before flushing, or the kept batch would throw again.
        second->mOnPrepareWrite = nullptr;
        // No value is set in between: what the failure left in the queue is enough to write both
        // devices.
        world.context->flushChanges();
        EXPECT_EQ(nameOf(world, 1), QStringLiteral("first"));
        EXPECT_EQ(nameOf(world, 2), QStringLiteral("second"));
        EXPECT_FALSE(scheduler->isQueued(second));
    }
}
