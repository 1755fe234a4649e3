/*
 * Follows persistent database objects from the first read of a field through edits and removal to
 * nested transactions, using Device objects on a small SQLite database that DeviceWorld sets up
 * anew for each test. A value that is set goes into the object's cache and queues the object with
 * the context's change scheduler; it reaches the database at flushChanges(), at a removal or in
 * runTransaction(). So the tests compare the object, the queue and the stored row. The model's
 * journal tells which loads, hooks and writes took place. SQL run straight through world.file goes
 * round the objects, to read what is really stored or to plant rows the caches do not know.
 */
#include "dbtestsupport.h"
#include "testutil.h"

#include "tebil/db/dberrors.h"
#include "tebil/db/rowfunctions.h"

#include <QSignalSpy>
#include <QSqlField>
#include <QSqlQuery>
#include <QTest>

using DbTest::Device;
using DbTest::DeviceWorld;
using DbTest::LogCapture;

namespace {

// Gathers the column names announced by somethingChanged. A set drops order and repeats, so tests
// that care about double signals check the spy's count as well.
QSet<QString> columnsOf(const QSignalSpy &spy)
{
    QSet<QString> columns;
    for (const auto &args : spy)
        columns.insert(args.at(0).toString());
    return columns;
}

class PersistentObjectTest : public ::testing::Test
{
protected:
    // A new world for each test, so the journal, the queue and the rows start out the same and no
    // test depends on another.
    DeviceWorld world;
    DbTest::Journal &journal() { return world.model->journal; }
};

} // namespace

TEST_F(PersistentObjectTest, FieldsOutsideTheSelectionLoadTheMainGroupOnce)
{
    Device *device = world.device(2);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->value(QStringLiteral("name")).toString(), QStringLiteral("two"));
    // The name came with the model's own selection, so reading it costs no further load.
    EXPECT_TRUE(journal().loads.isEmpty());

    EXPECT_EQ(device->value(QStringLiteral("note")).toString(), QStringLiteral("n2"));
    EXPECT_FALSE(device->value(QStringLiteral("no_such_field")).isValid());
    EXPECT_FALSE(device->valueAt(17).isValid());
    // The entry reads id, colon, group; the main group has an empty name. One entry for all the
    // reads above means that the first field outside the selection loaded the record, and neither
    // the unknown name nor the index past the end loaded it again.
    EXPECT_EQ(journal().loads, QStringList{QStringLiteral("2:")});
}

TEST_F(PersistentObjectTest, GroupsAndAuxRowsAreSelectedOnce)
{
    Device *device = world.device(3);
    EXPECT_EQ(device->value(QStringLiteral("dsp.user_preset")).toInt(), 30);
    EXPECT_DOUBLE_EQ(device->value(QStringLiteral("dsp.gain")).toDouble(), -2.0);
    EXPECT_FALSE(device->value(QStringLiteral("dsp.missing")).isValid());
    // Three reads from the group, one of them for a column it lacks, and a single load.
    EXPECT_EQ(journal().loads, QStringList{QStringLiteral("3:dsp")});

    Device *group = world.device(1);
    // This row belongs to group 9 and is there before the first read, so it shows that the
    // selection keeps to the object's own id. The row inserted further down does belong to group
    // 1, but comes after the read and stays unseen because the rows are cached.
    world.file.exec(QStringLiteral("INSERT INTO device_group_devices VALUES(9, 1);\n"));
    EXPECT_EQ(group->value(QStringLiteral("aux.members")).value<QList<int>>(), (QList<int>{2, 3}));
    world.file.exec(QStringLiteral("INSERT INTO device_group_devices VALUES(1, 1);\n"));
    EXPECT_EQ(group->auxValues(QStringLiteral("members")), (QList<int>{2, 3}));
    // A device without members still gets its (empty) selection cached.
    EXPECT_TRUE(world.device(2)->auxValues(QStringLiteral("members")).isEmpty());
}

TEST_F(PersistentObjectTest, EqualValueStoresQueuesAndEmitsNothingButRunsHooks)
{
    Device *device = world.device(2);
    QSignalSpy spy(device, &Device::somethingChanged);
    const QVariant written = device->setValue(QStringLiteral("name"), QStringLiteral("two"));
    EXPECT_EQ(written.toString(), QStringLiteral("two"));
    EXPECT_EQ(spy.count(), 0);
    EXPECT_FALSE(world.context->changeScheduler()->isQueued(device));
    // Both hooks run even when the value stays the same, so code in a hook must not take the call
    // as a sign of a change.
    EXPECT_EQ(journal().hooks, (QStringList{QStringLiteral("about:name"), QStringLiteral("set:name")}));
}

TEST_F(PersistentObjectTest, AColumnNoRecordHoldsIsWarnedAboutAndNeverQueued)
{
    Device *device = world.device(2);
    QSignalSpy spy(device, &Device::somethingChanged);
    // One unknown column for each kind of storage: the main record, a group and the aux lists.
    for (const char *column : {"no_such_field", "dsp.missing", "aux.nothing"}) {
        SCOPED_TRACE(column);
        // A new capture for every column, so a warning left from an earlier round cannot satisfy
        // the check.
        LogCapture log;
        device->setValue(QString::fromLatin1(column), 5);
        EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("No column %1 to set").arg(QLatin1String(column))))
            << log.lines().join('\n').toStdString();
        EXPECT_EQ(spy.count(), 0);
        EXPECT_FALSE(world.context->changeScheduler()->isQueued(device));
    }
    // A real column beside them is written as ever.
    device->setValue(QStringLiteral("dsp.user_preset"), 6);
    EXPECT_TRUE(world.context->changeScheduler()->isQueued(device));
}

TEST_F(PersistentObjectTest, ChangedGroupValueIsCachedQueuedAndAnnouncedWithDependents)
{
    Device *device = world.device(2);
    QSignalSpy spy(device, &Device::somethingChanged);
    // Gives the connection a context object. It is declared before the flag but after the device
    // and world are in use, and the connection ends with it.
    QObject receiver;
    bool queuedWhenAnnounced = false;
    QObject::connect(device, &Device::somethingChanged, &receiver, [&] {
        // Read inside the slot on purpose: a listener must find the new value in the cache and the
        // object in the queue already, so the signal has to come after both steps.
        queuedWhenAnnounced = world.context->changeScheduler()->isQueued(device)
            && device->value(QStringLiteral("dsp.user_preset")).toInt() == 5;
    });

    device->setValue(QStringLiteral("dsp.user_preset"), 5);
    EXPECT_EQ(columnsOf(spy),
              (QSet<QString>{QStringLiteral("dsp.user_preset"), QStringLiteral("calc.summary")}));
    // Two signals for two names, so neither the column nor the calculated one that depends on it
    // is announced twice.
    EXPECT_EQ(spy.count(), 2);
    EXPECT_TRUE(queuedWhenAnnounced);
    EXPECT_EQ(journal().hooks.constLast(), QStringLiteral("set:dsp.user_preset"));
    // Nothing is written before the scheduler runs.
    EXPECT_EQ(world.file.scalar(QStringLiteral("SELECT user_preset FROM dsp WHERE id = 2;")).toInt(), 20);

    // Writes at once instead of waiting for the scheduler's timer. The stored preset goes from 20
    // to 5 here and not before.
    world.context->flushChanges();
    EXPECT_EQ(world.file.scalar(QStringLiteral("SELECT user_preset FROM dsp WHERE id = 2;")).toInt(), 5);
}

TEST_F(PersistentObjectTest, AdjustedValueIsWhatGetsStored)
{
    Device *device = world.device(1);
    // The device limits the gain, so 50 becomes 10. setValue() returns the adjusted value, which
    // is what a caller has to go on with.
    EXPECT_DOUBLE_EQ(device->setValue(QStringLiteral("dsp.gain"), 50.0).toDouble(), 10.0);
    EXPECT_DOUBLE_EQ(device->value(QStringLiteral("dsp.gain")).toDouble(), 10.0);
    QSignalSpy spy(device, &Device::somethingChanged);
    device->setValue(QStringLiteral("dsp.gain"), 99.0); // adjusts to the stored 10
    // The comparison with the old value comes after the adjustment: 99 becomes 10, equals what is
    // stored, and nothing is announced.
    EXPECT_EQ(spy.count(), 0);
}

TEST_F(PersistentObjectTest, CalculatedColumnsAreAnnouncedButNeverQueued)
{
    Device *device = world.device(1);
    QSignalSpy spy(device, &Device::somethingChanged);
    device->setValue(QStringLiteral("calc.scale"), 3.0);
    EXPECT_EQ(columnsOf(spy),
              (QSet<QString>{QStringLiteral("calc.scale"), QStringLiteral("calc.double_scale")}));
    EXPECT_DOUBLE_EQ(device->value(QStringLiteral("calc.double_scale")).toDouble(), 6.0);
    // A calculated value has no column in the database, so queuing the object would lead to a
    // write with nothing to save.
    EXPECT_FALSE(world.context->changeScheduler()->isQueued(device));

    device->setValue(QStringLiteral("calc.scale"), 3.0);
    // Still the two signals of the first call: setting 3.0 again changes nothing and so announces
    // neither the column nor its dependent.
    EXPECT_EQ(spy.count(), 2);
}

TEST_F(PersistentObjectTest, AuxListsAreReplacedAndWrittenByTheOwner)
{
    Device *group = world.device(1);
    // storeValue() fills the cache without queuing a write, unlike setValue() further down. The
    // repeated 2 is kept: the list is neither sorted nor freed of duplicates.
    group->storeValue(QStringLiteral("aux.members"), QVariant::fromValue(QList<int>{3, 2, 2}));
    const QList<QSqlRecord> &rows = group->auxRecords(QStringLiteral("members"));
    ASSERT_EQ(rows.size(), 3);
    for (const QSqlRecord &row : rows) {
        // A cached row holds the member alone. The group's id is not part of it; it comes from the
        // owner when the rows are written.
        EXPECT_EQ(row.count(), 1);
        EXPECT_EQ(row.fieldName(0), QStringLiteral("member_id"));
    }
    EXPECT_FALSE(world.context->changeScheduler()->isQueued(group));

    QSignalSpy spy(group, &Device::somethingChanged);
    // The same list in the same order counts as equal, so nothing is announced. The next call
    // passes a QVariantList, which is accepted as well as a QList<int>.
    group->setValue(QStringLiteral("aux.members"), QVariant::fromValue(QList<int>{3, 2, 2}));
    EXPECT_EQ(spy.count(), 0);
    group->setValue(QStringLiteral("aux.members"), QVariantList{2});
    EXPECT_EQ(columnsOf(spy), QSet<QString>{QStringLiteral("aux.members")});

    QSqlRecord extra;
    extra.append(QSqlField(QStringLiteral("member_id")));
    extra.setValue(0, 3);
    group->appendAuxRecord(QStringLiteral("members"), extra);
    // One signal for the replaced list and one for the appended row.
    EXPECT_EQ(spy.count(), 2);
    world.context->flushChanges();
    // Ordered by rowid, which shows the order of writing: 2 from the replaced list, then the
    // appended 3. The earlier rows of the group are gone, so the list is written as a whole.
    EXPECT_EQ(world.file.scalar(QStringLiteral("SELECT group_concat(member_id) FROM"
                                               " (SELECT member_id FROM device_group_devices"
                                               " WHERE group_id = 1 ORDER BY rowid);"))
                  .toString(),
              QStringLiteral("2,3"));
}

TEST_F(PersistentObjectTest, RemovingAReferencedObjectDropsCachedAuxRowsSilently)
{
    Device *group = world.device(1);
    // Read first to fill the cache. Without cached rows the removal would have nothing out of date
    // to drop, and the later check would prove nothing.
    EXPECT_EQ(group->auxValues(QStringLiteral("members")), (QList<int>{2, 3}));
    QSignalSpy groupSpy(group, &Device::somethingChanged);
    QSignalSpy transitions(world.context.get(), &Tebil::ScenarioDbContext::transitionFinished);

    Device *member = world.device(2);
    QSignalSpy removed(member, &Device::objectRemoved);
    member->remove();
    EXPECT_EQ(removed.count(), 1);
    // The object is still there after remove(), so holders of the pointer can ask it whether it
    // was removed.
    EXPECT_TRUE(member->isRemoved());
    EXPECT_EQ(world.model->rowOfId(2), -1);
    EXPECT_EQ(world.model->rowCount(), 2);
    EXPECT_EQ(transitions.count(), 1);

    // Read again from the database after the cache was dropped. The group was not edited itself,
    // so it must neither signal nor queue a write, as the next checks show.
    EXPECT_EQ(group->auxValues(QStringLiteral("members")), QList<int>{3});
    EXPECT_EQ(groupSpy.count(), 0);
    EXPECT_FALSE(world.context->changeScheduler()->isQueued(group));
}

TEST_F(PersistentObjectTest, RemovalKeepsWhatOtherObjectsWaitToWrite)
{
    Device *edited = world.device(2);
    edited->setValue(QStringLiteral("name"), QStringLiteral("renamed"));
    QSignalSpy editedSpy(edited, &Device::somethingChanged);
    // The removal of another object runs in a transaction that first writes whatever is queued, so
    // the edit is stored before the model reloads.
    world.device(3)->remove();

    // The model's reload must not put the stored value back over the edit.
    EXPECT_EQ(editedSpy.count(), 0);
    EXPECT_EQ(edited->value(QStringLiteral("name")).toString(), QStringLiteral("renamed"));
    EXPECT_EQ(world.file.scalar(QStringLiteral("SELECT name FROM device WHERE id = 2;")).toString(),
              QStringLiteral("renamed"));
    EXPECT_FALSE(world.context->changeScheduler()->isQueued(edited));
    // One write, made inside the removal's transaction: the edit and the deletion stand or fall
    // together.
    EXPECT_EQ(journal().writesInTx, QList<bool>{true});
    EXPECT_FALSE(world.inTransaction());
}

TEST_F(PersistentObjectTest, RemovalWhosePendingWritesFailRemovesNothing)
{
    Device *edited = world.device(2);
    // Makes this object's write throw. The removal of object 3 has to write it first and so fails
    // through an object it does not concern.
    edited->mFailWrite = true;
    edited->setValue(QStringLiteral("name"), QStringLiteral("renamed"));
    Device *doomed = world.device(3);
    LogCapture log;
    doomed->remove();

    EXPECT_TRUE(log.contains(QtCriticalMsg, QStringLiteral("DB transaction failed: forced failure of #2")));
    EXPECT_FALSE(doomed->isRemoved());
    EXPECT_EQ(world.model->rowCount(), 3);
    EXPECT_EQ(world.file.scalar(QStringLiteral("SELECT count(*) FROM device;")).toInt(), 3);
    // The edit survives in the cache and in the queue, so it can be tried again later.
    EXPECT_TRUE(world.context->changeScheduler()->isQueued(edited));
    EXPECT_EQ(edited->value(QStringLiteral("name")).toString(), QStringLiteral("renamed"));
    EXPECT_FALSE(world.inTransaction());
}

TEST_F(PersistentObjectTest, EditsPutBackByAFailedCommitOutliveARemovalAndAreWrittenLater)
{
    Device *edited = world.device(2);
    LogCapture log;
    edited->setValue(QStringLiteral("name"), QStringLiteral("renamed"));
    // No dsp row has the id 99. A deferred key is not checked by the UPDATE but at COMMIT, so the
    // write itself goes through and the failure comes after the object was written. It therefore
    // has to be put back into the queue.
    edited->setValue(QStringLiteral("dsp_id"), 99); // a deferred foreign key fails at commit
    world.context->flushChanges();
    ASSERT_TRUE(log.contains(QtCriticalMsg, QStringLiteral("Failed committing dirty objects to db!")));
    ASSERT_TRUE(world.context->changeScheduler()->isQueued(edited));

    // The removal writes the waiting edit again, fails at commit the same way and reloads.
    world.device(3)->remove();
    EXPECT_EQ(world.model->rowCount(), 3);
    EXPECT_EQ(edited->value(QStringLiteral("name")).toString(), QStringLiteral("renamed"));
    EXPECT_TRUE(world.context->changeScheduler()->isQueued(edited));

    // Id 3 exists, so the next flush can commit. The name set before the two failures must go out
    // with it, which shows that no edited field was lost on the way.
    edited->setValue(QStringLiteral("dsp_id"), 3);
    world.context->flushChanges();
    EXPECT_EQ(world.file.scalar(QStringLiteral("SELECT name FROM device WHERE id = 2;")).toString(),
              QStringLiteral("renamed"));
    EXPECT_EQ(world.file.scalar(QStringLiteral("SELECT dsp_id FROM device WHERE id = 2;")).toInt(), 3);
    EXPECT_FALSE(world.inTransaction());
}

TEST_F(PersistentObjectTest, FailedRemovalCommitKeepsTheObjectAndReloads)
{
    Device *member = world.device(3);
    // The membership row is left in place, so the deletion passes and the deferred key fails at
    // commit. That is a later point than in the trigger test below.
    member->mKeepMemberships = true; // the membership row still points at it: the commit fails
    // A row added behind the model's back shows that the model was reloaded.
    world.file.exec(QStringLiteral("INSERT INTO device VALUES(4, 'four', 1, NULL);\n"));
    QSignalSpy removed(member, &Device::objectRemoved);
    // Counts removed rows. The reload has to find id 3 again and keep its row, so nothing may be
    // announced as removed.
    QSignalSpy resets(world.model, &QAbstractItemModel::rowsRemoved);
    LogCapture log;
    member->remove();

    EXPECT_TRUE(log.contains(QtCriticalMsg, QStringLiteral("Failed removing")));
    EXPECT_FALSE(member->isRemoved());
    EXPECT_EQ(removed.count(), 0);
    EXPECT_EQ(resets.count(), 0);
    // The same object as before the reload: pointers held elsewhere stay good after a failed
    // removal.
    EXPECT_EQ(world.model->objectAt(world.model->rowOfId(3)), member);
    // The three rows from the start plus the planted one; a model that had not been reloaded would
    // still show 3.
    EXPECT_EQ(world.model->rowCount(), 4);
    EXPECT_EQ(world.file.scalar(QStringLiteral("SELECT count(*) FROM device;")).toInt(), 4);
    EXPECT_FALSE(world.inTransaction());
}

TEST_F(PersistentObjectTest, FailedDeleteRollsBackWithoutReload)
{
    // The trigger stops the DELETE statement itself, for id 2 alone, so the failure comes before
    // any commit.
    world.file.exec(QStringLiteral(
        "CREATE TRIGGER no_delete BEFORE DELETE ON device WHEN old.id = 2"
        " BEGIN SELECT RAISE(ABORT, 'kept'); END;\n"));
    Device *device = world.device(2);
    QSignalSpy transitions(world.context.get(), &Tebil::ScenarioDbContext::transitionFinished);
    LogCapture log;
    device->remove();
    EXPECT_TRUE(log.contains(QtCriticalMsg, QStringLiteral("DB transaction failed:")));
    EXPECT_FALSE(device->isRemoved());
    // The signal is sent after a failed removal too, so listeners that wait for it are not left
    // hanging.
    EXPECT_EQ(transitions.count(), 1);
    // Its membership rows were deleted inside the rolled-back transaction.
    EXPECT_EQ(world.file.scalar(QStringLiteral("SELECT count(*) FROM device_group_devices;")).toInt(), 2);
    EXPECT_FALSE(world.inTransaction());
}

TEST_F(PersistentObjectTest, RunTransactionFlushesPendingWritesInsideItself)
{
    Device *device = world.device(2);
    device->setValue(QStringLiteral("name"), QStringLiteral("renamed"));
    QString seenInside;
    // Run on object 1 while the waiting edit belongs to object 2: a transaction writes the pending
    // changes of the whole context, not just those of its own object.
    const bool ok = world.device(1)->runTransaction([&] {
        // Reads the stored row from within the body, which shows that the pending writes come
        // before the body runs.
        seenInside = world.file.scalar(QStringLiteral("SELECT name FROM device WHERE id = 2;")).toString();
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(seenInside, QStringLiteral("renamed"));
    EXPECT_EQ(journal().writes, QList<int>{2});
    EXPECT_EQ(journal().writesInTx, QList<bool>{true});
    EXPECT_FALSE(world.context->changeScheduler()->isQueued(device));
    // Nothing is left queued: the scheduler's timer has nothing to write when it fires.
    EXPECT_TRUE(world.context->changeScheduler()->pending().isEmpty());
    EXPECT_EQ(journal().writes, QList<int>{2});
}

TEST_F(PersistentObjectTest, RunTransactionFailureRollsBackAndKeepsTheEditsQueued)
{
    Device *device = world.device(2);
    device->setValue(QStringLiteral("name"), QStringLiteral("renamed"));
    LogCapture log;
    // This exception type is the way for a body to call off its transaction: it is caught and
    // logged, the work is rolled back, and the caller gets false.
    const bool ok = device->runTransaction([] {
        throw Tebik::DbTransactionFailed(QStringLiteral("inner"));
    });
    EXPECT_FALSE(ok);
    EXPECT_TRUE(log.contains(QtCriticalMsg, QStringLiteral("DB transaction failed: inner")));
    // The edit had been written inside the transaction and was undone with it, so it has to be in
    // the queue again or it would be lost.
    EXPECT_EQ(world.file.scalar(QStringLiteral("SELECT name FROM device WHERE id = 2;")).toString(),
              QStringLiteral("two"));
    EXPECT_TRUE(world.context->changeScheduler()->isQueued(device));
    EXPECT_FALSE(world.inTransaction());

    // Other exceptions pass through, but not with the transaction left open.
    EXPECT_THROW(device->runTransaction([] { throw std::runtime_error("other"); }), std::runtime_error);
    EXPECT_FALSE(world.inTransaction());
    EXPECT_TRUE(world.context->changeScheduler()->isQueued(device));

    world.context->flushChanges();
    EXPECT_EQ(world.file.scalar(QStringLiteral("SELECT name FROM device WHERE id = 2;")).toString(),
              QStringLiteral("renamed"));
}

TEST_F(PersistentObjectTest, NestedTransactionsJoinTheOutermost)
{
    // Writes with plain SQL past the objects and the queue, so the names found afterwards depend
    // on the transaction alone and not on a cached edit.
    const auto rename = [this](int id, const QString &name) {
        QSqlQuery q(world.file.db());
        q.prepare(QStringLiteral("UPDATE device SET name=? WHERE id=?"));
        q.addBindValue(name);
        q.addBindValue(id);
        Tebil::execOrThrow(q);
    };
    const auto nameOf = [this](int id) {
        return world.file.scalar(QStringLiteral("SELECT name FROM device WHERE id = %1;").arg(id)).toString();
    };
    LogCapture log;
    struct Case
    {
        const char *name;
        bool innerFails;
        bool outerFails;
    } cases[] = {{"both succeed", false, false}, {"inner fails", true, false}, {"outer fails after the inner", false, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Sets both names back, since the case that succeeds leaves "outer" and "inner" behind.
        rename(1, QStringLiteral("one"));
        rename(2, QStringLiteral("two"));
        bool innerResult = false;
        bool openAfterInner = false;
        const bool ok = world.device(1)->runTransaction([&] {
            rename(1, QStringLiteral("outer"));
            innerResult = world.device(2)->runTransaction([&] {
                rename(2, QStringLiteral("inner"));
                if (c.innerFails)
                    throw Tebik::DbTransactionFailed(QStringLiteral("inner"));
            });
            // The inner one neither committed nor ended the outer one.
            openAfterInner = world.inTransaction();
            if (c.outerFails)
                throw Tebik::DbTransactionFailed(QStringLiteral("outer"));
        });
        // All or nothing: a failure at either level undoes both names, even when the inner call
        // had already reported success.
        const bool success = !c.innerFails && !c.outerFails;
        EXPECT_EQ(ok, success);
        if (!c.innerFails) {
            EXPECT_TRUE(innerResult);
            EXPECT_TRUE(openAfterInner);
        }
        EXPECT_FALSE(world.inTransaction());
        EXPECT_EQ(nameOf(1), success ? "outer" : "one");
        EXPECT_EQ(nameOf(2), success ? "inner" : "two");
    }

    // A removal inside a transaction that fails later is undone with it.
    const bool ok = world.device(1)->runTransaction([&] {
        world.device(3)->remove();
        throw Tebik::DbTransactionFailed(QStringLiteral("after removal"));
    });
    EXPECT_FALSE(ok);
    EXPECT_FALSE(world.inTransaction());
    // The inner removal had done its work when the outer body threw. Just the stored row is
    // checked here, and it must be back.
    EXPECT_EQ(world.file.scalar(QStringLiteral("SELECT COUNT(*) FROM device WHERE id = 3;")).toInt(), 1);
}

TEST_F(PersistentObjectTest, RunTransactionCommitFailureKeepsTheEditsQueued)
{
    Device *device = world.device(2);
    device->setValue(QStringLiteral("dsp_id"), 99); // a deferred foreign key fails at commit
    LogCapture log;
    // An empty function is allowed: the transaction then does no more than write the pending
    // changes and commit them.
    EXPECT_FALSE(device->runTransaction({}));
    // A failure at commit is logged with other words than one thrown in the body, so the check
    // also tells at which step it failed.
    EXPECT_TRUE(log.contains(QtCriticalMsg, QStringLiteral("Failed carrying out sql on")));
    EXPECT_TRUE(world.context->changeScheduler()->isQueued(device));
    EXPECT_FALSE(world.inTransaction());
    // The old key is still stored, while the edit waits in the queue.
    EXPECT_EQ(world.file.scalar(QStringLiteral("SELECT dsp_id FROM device WHERE id = 2;")).toInt(), 2);
}

TEST(PersistentObjectRows, SelectRecordOfAMissingIdHasNamesWithoutValues)
{
    DeviceWorld world;
    LogCapture log;
    // There is no row 77. The result still names the two columns asked for, with null values, and
    // the log gets just a debug line. A failed query, as with the unknown table below, gives an
    // empty record and a warning, so isEmpty() tells the two apart.
    const QSqlRecord record = Tebil::selectRecord(world.file.db(), QStringLiteral("dsp"),
                                                  {QStringLiteral("id"), QStringLiteral("gain")}, 77);
    ASSERT_EQ(record.count(), 2);
    EXPECT_EQ(record.fieldName(1), QStringLiteral("gain"));
    EXPECT_TRUE(record.value(1).isNull());
    EXPECT_TRUE(log.contains(QtDebugMsg, QStringLiteral("not found in")));

    const QSqlRecord failed = Tebil::selectRecord(world.file.db(), QStringLiteral("nope"),
                                                  {QStringLiteral("id")}, 1);
    EXPECT_TRUE(failed.isEmpty());
    EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("failed:")));
}

TEST(PersistentObjectRows, UpdateRecordWritesEveryFieldButTheKey)
{
    DeviceWorld world;
    QSqlRecord record = Tebil::selectRecord(world.file.db(), QStringLiteral("dsp"),
                                            {QStringLiteral("id"), QStringLiteral("user_preset"),
                                             QStringLiteral("gain")},
                                            3);
    // Fields 1 and 2 are the preset and the gain. Field 0 is the id, which picks the row and is
    // not itself written.
    record.setValue(1, 31);
    record.setValue(2, 4.5);
    Tebil::updateRecord(world.file.db(), record, QStringLiteral("dsp"));
    EXPECT_EQ(world.file.scalar(QStringLiteral("SELECT user_preset || '/' || gain FROM dsp WHERE id = 3;"))
                  .toString(),
              QStringLiteral("31/4.5"));
    // Row 2 keeps its 20, so the update is limited to the id in the record.
    EXPECT_EQ(world.file.scalar(QStringLiteral("SELECT user_preset FROM dsp WHERE id = 2;")).toInt(), 20);

    // With the key as the sole field there is no column left to set, and an UPDATE without
    // assignments is not valid SQL. The call must therefore come back quietly instead of failing.
    QSqlRecord keyOnly;
    keyOnly.append(record.field(0));
    EXPECT_NO_THROW(Tebil::updateRecord(world.file.db(), keyOnly, QStringLiteral("dsp")));

    record.setValue(1, QStringLiteral("x"));
    // Any update of the table now fails. The database error must come out as DbTransactionFailed,
    // the type that runTransaction() catches to roll back.
    world.file.exec(QStringLiteral("CREATE TRIGGER no_update BEFORE UPDATE ON dsp"
                                   " BEGIN SELECT RAISE(ABORT, 'frozen'); END;\n"));
    EXPECT_THROW(Tebil::updateRecord(world.file.db(), record, QStringLiteral("dsp")),
                 Tebik::DbTransactionFailed);
}
