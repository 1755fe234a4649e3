/*
 * Drives a persistent objects model over a small device database and checks how it follows the
 * file. The reload tests change rows with plain SQL, call reload() and compare signals, ids and
 * object pointers with the earlier state. The add tests hand addObject() an insert function and
 * check the row, the callbacks and the transaction, on success and on failure. Each test builds
 * its own DeviceWorld, whose model starts with ids 1, 2 and 3 in rows 0 to 2.
 */
#include "dbtestsupport.h"
#include "testutil.h"

#include "tebil/db/dberrors.h"

#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>

#include <map>

using DbTest::Device;
using DbTest::DeviceWorld;
using DbTest::LogCapture;

namespace {

// Structural signals of a model, in the order they came.
class StructureRecorder : public QObject
{
public:
    // The recorder is its own connection context, so the connections end with it. Declare it after
    // the world, as the tests do, so that it is destroyed before the model.
    explicit StructureRecorder(QAbstractItemModel *model)
    {
        connect(model, &QAbstractItemModel::rowsRemoved, this,
                [this](const QModelIndex &, int first, int last) {
                    events << QStringLiteral("remove %1-%2").arg(first).arg(last);
                });
        connect(model, &QAbstractItemModel::rowsInserted, this,
                [this](const QModelIndex &, int first, int last) {
                    events << QStringLiteral("insert %1-%2").arg(first).arg(last);
                });
        connect(model, &QAbstractItemModel::modelReset, this, [this] { events << QStringLiteral("reset"); });
    }
    QStringList events;
};

QList<int> idsOf(const Tebil::AbstractPersistentObjectsModel &model)
{
    QList<int> ids;
    for (int row = 0; row < model.rowCount(); ++row)
        ids << model.idAt(row);
    return ids;
}

// Throws on a failed insert, which addObject() turns into its -1 result. Each call prepares the
// query anew, so one query can serve several inserts. A null QString is bound as SQL NULL, which
// one test uses to make the insert fail.
int insertDevice(QSqlQuery &query, const QString &name, int dspId)
{
    query.prepare(QStringLiteral("INSERT INTO device(name, dsp_id) VALUES(?, ?);"));
    query.addBindValue(name);
    query.addBindValue(dspId);
    if (!query.exec())
        throw Tebik::DbTransactionFailed(Tebik::failedQueryDetail(query));
    return query.lastInsertId().toInt();
}

} // namespace

struct ReloadCase
{
    const char *name;
    QString sql;
    QStringList structure;
    QList<int> ids;
    // Rows as numbered after removals and insertions. In deleted_and_changed, id 3 starts in row
    // 2, but the removal of row 0 makes its change show up as row 1.
    QList<int> changedRows;
};

class ObjectsModelReload : public ::testing::TestWithParam<ReloadCase>
{
};

TEST_P(ObjectsModelReload, ReportsOnlyWhatChangedAndKeepsSurvivingObjects)
{
    DeviceWorld world;
    // Fetched before the SQL runs, so that the pointers can show whether reload() kept each
    // surviving object or built a new one.
    std::map<int, Device *> before;
    for (int id : {1, 2, 3})
        before[id] = world.device(id);
    StructureRecorder recorder(world.model);
    QSignalSpy changed(world.model, &Tebil::AbstractPersistentObjectsModel::objectChanged);
    QSignalSpy dataChanged(world.model, &QAbstractItemModel::dataChanged);

    world.file.exec(GetParam().sql);
    world.model->reload();

    EXPECT_EQ(recorder.events, GetParam().structure);
    EXPECT_EQ(idsOf(*world.model), GetParam().ids);
    for (int id : GetParam().ids) {
        // Ids added by the SQL, such as 7 and 8, have no earlier pointer to compare.
        if (before.count(id)) {
            EXPECT_EQ(world.device(id), before[id]) << "object of #" << id << " was replaced";
        }
    }
    QList<int> changedRows;
    for (const auto &args : changed)
        changedRows << args.at(0).toInt();
    EXPECT_EQ(changedRows, GetParam().changedRows);
    // Stops here on a mismatch, because the loop below reads both lists with the same index.
    ASSERT_EQ(dataChanged.count(), changedRows.size());
    for (int i = 0; i < dataChanged.count(); ++i) {
        const auto topLeft = dataChanged.at(i).at(0).value<QModelIndex>();
        const auto bottomRight = dataChanged.at(i).at(1).value<QModelIndex>();
        EXPECT_EQ(topLeft.row(), changedRows.at(i));
        EXPECT_EQ(topLeft.column(), 0);
        EXPECT_EQ(bottomRight.column(), 2);
    }
}

// In first_gone_two_added, removing row 0 leaves ids 2 and 3 in rows 0 and 1, so the two new
// devices arrive as rows 2 to 3. A run of neighbouring rows is expected as one signal, as in
// all_gone with "remove 0-2".
INSTANTIATE_TEST_SUITE_P(
    ObjectsModelReloadCases, ObjectsModelReload,
    ::testing::Values(
        ReloadCase{"unchanged", QString(), {}, {1, 2, 3}, {}},
        ReloadCase{"deleted_middle",
                   QStringLiteral("DELETE FROM device_group_devices;\nDELETE FROM device WHERE id = 2;\n"),
                   {QStringLiteral("remove 1-1")}, {1, 3}, {}},
        ReloadCase{"inserted_at_end", QStringLiteral("INSERT INTO device VALUES(4, 'four', 1, NULL);\n"),
                   {QStringLiteral("insert 3-3")}, {1, 2, 3, 4}, {}},
        ReloadCase{"value_changed", QStringLiteral("UPDATE device SET name = 'TWO' WHERE id = 2;\n"), {},
                   {1, 2, 3}, {1}},
        ReloadCase{"first_gone_two_added",
                   QStringLiteral("DELETE FROM device_group_devices;\nDELETE FROM device WHERE id = 1;\n"
                                  "INSERT INTO device VALUES(7, 'seven', 1, NULL), (8, 'eight', 1, NULL);\n"),
                   {QStringLiteral("remove 0-0"), QStringLiteral("insert 2-3")}, {2, 3, 7, 8}, {}},
        ReloadCase{"all_gone", QStringLiteral("DELETE FROM device_group_devices;\nDELETE FROM device;\n"),
                   {QStringLiteral("remove 0-2")}, {}, {}},
        ReloadCase{"deleted_and_changed",
                   QStringLiteral("DELETE FROM device_group_devices;\nDELETE FROM device WHERE id = 1;\n"
                                  "UPDATE device SET dsp_id = 1 WHERE id = 3;\n"),
                   {QStringLiteral("remove 0-0")}, {2, 3}, {1}}),
    [](const ::testing::TestParamInfo<ReloadCase> &info) { return std::string(info.param.name); });

// A value read back from the file must not look like an edit: the object emits its signal once and
// runs its set hook, yet stays out of the change scheduler, which holds edits still to be written.
TEST(ObjectsModelReloads, ValueChangeReachesTheObjectAndLeavesItUnqueued)
{
    DeviceWorld world;
    Device *device = world.device(2);
    QSignalSpy spy(device, &Device::somethingChanged);
    world.file.exec(QStringLiteral("UPDATE device SET name = 'TWO' WHERE id = 2;\n"));
    world.model->reload();
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toString(), QStringLiteral("name"));
    EXPECT_EQ(device->value(QStringLiteral("name")).toString(), QStringLiteral("TWO"));
    EXPECT_EQ(world.model->journal.hooks, QStringList{QStringLiteral("set:name")});
    EXPECT_FALSE(world.context->changeScheduler()->isQueued(device));
}

TEST(ObjectsModelReloads, DroppedRowsMarkTheirObjectsRemoved)
{
    DeviceWorld world;
    // QPointer turns null when the object is deleted, which makes both stages visible: marked as
    // removed but alive right after reload(), gone after the deferred delete.
    QPointer<Device> device = world.device(2);
    world.file.exec(QStringLiteral("DELETE FROM device_group_devices;\nDELETE FROM device WHERE id = 2;\n"));
    world.model->reload();
    ASSERT_FALSE(device.isNull());
    EXPECT_TRUE(device->isRemoved());
    // No event loop runs in the test, so the deferred deletion is delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(device.isNull());
}

TEST(ObjectsModelReloads, FailedSelectionThrowsBeforeAnythingChanges)
{
    DeviceWorld world;
    StructureRecorder recorder(world.model);
    // Renaming the table makes the model's selection fail. With no structural signal and three
    // rows left, the failure has to come before the model drops anything.
    world.file.exec(QStringLiteral("ALTER TABLE device RENAME TO device_old;\n"));
    EXPECT_THROW(world.model->reload(), Tebik::DbSelectFailed);
    EXPECT_THROW(world.model->loadAll(), Tebik::DbSelectFailed);
    EXPECT_TRUE(recorder.events.isEmpty());
    EXPECT_EQ(world.model->rowCount(), 3);
}

TEST(ObjectsModelData, RolesAndOutOfRangeRows)
{
    DeviceWorld world;
    Tebil::AbstractPersistentObjectsModel *model = world.model;
    EXPECT_EQ(model->scenarioFileVersion(), 7);
    EXPECT_EQ(model->data(model->index(1, 1)).toString(), QStringLiteral("two"));
    EXPECT_EQ(model->data(model->index(2, 2), Qt::EditRole).toInt(), 3);
    EXPECT_EQ(model->data(model->index(1, 0), Qt::UserRole).toInt(), 2);
    EXPECT_EQ(model->data(model->index(1, 0), Qt::UserRole + 1).value<Tebil::AbstractPersistentObject *>(),
              world.device(2));
    EXPECT_FALSE(model->data(model->index(1, 0), Qt::ToolTipRole).isValid());

    // A stale index of a row that no longer exists.
    const QModelIndex outside = world.model->rawIndex(5, 0);
    EXPECT_EQ(model->data(outside, Qt::UserRole).toInt(), -1);
    EXPECT_EQ(model->data(outside, Qt::UserRole + 1).value<Tebil::AbstractPersistentObject *>(), nullptr);
    // Capturing starts after the two role lookups above, so the warning must come from the lookup
    // with the default role.
    LogCapture log;
    EXPECT_FALSE(model->data(outside).isValid());
    EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("Failed finding data for index")));

    EXPECT_EQ(model->objectAt(-1), nullptr);
    EXPECT_EQ(model->objectAt(model->rowCount()), nullptr);
    EXPECT_EQ(model->idAt(3), -1);
    EXPECT_EQ(model->rowOfId(42), -1);
}

TEST(ObjectsModelAdd, InsertThatThrowsLeavesNoRowAndCallsNothing)
{
    DeviceWorld world;
    QSignalSpy transitions(world.context.get(), &Tebil::ScenarioDbContext::transitionFinished);
    bool called = false;
    LogCapture log;
    // An exception from the insert function must not escape addObject(): it is logged, the
    // transaction is undone and -1 comes back, with neither callback run.
    const int id = world.model->addObject(
        [](QSqlQuery &query) {
            insertDevice(query, QStringLiteral("half"), 1);
            // The operands of + may run in either order, but "half" is already in the table when
            // the null name throws. The count of 3 below therefore needs a rollback, not just a
            // failed statement.
            return insertDevice(query, QStringLiteral("broken"), 1) + insertDevice(query, QString(), 1);
        },
        [&](Tebil::AbstractPersistentObject *) { called = true; }, [&](int) { called = true; });
    EXPECT_EQ(id, -1);
    EXPECT_FALSE(called);
    EXPECT_TRUE(log.contains(QtCriticalMsg, QStringLiteral("Add op failed:")));
    EXPECT_EQ(world.file.scalar(QStringLiteral("SELECT count(*) FROM device;")).toInt(), 3);
    EXPECT_EQ(world.model->rowCount(), 3);
    EXPECT_EQ(transitions.count(), 1);
    EXPECT_FALSE(world.inTransaction());
}

TEST(ObjectsModelAdd, NewRowIsInsertedWithPendingChangesInOneTransaction)
{
    DeviceWorld world;
    // Leaves an edit waiting in the scheduler. The insert function then reads the name from the
    // table, which shows that pending edits are written before the new row.
    world.device(2)->setValue(QStringLiteral("name"), QStringLiteral("renamed"));
    QSignalSpy transitions(world.context.get(), &Tebil::ScenarioDbContext::transitionFinished);
    QString seenByInsert;
    QStringList order;
    Tebil::AbstractPersistentObject *created = nullptr;
    int depthInCallback = -1;

    const int id = world.model->addObject(
        [&](QSqlQuery &query) {
            seenByInsert = world.file.scalar(QStringLiteral("SELECT name FROM device WHERE id = 2;")).toString();
            return insertDevice(query, QStringLiteral("added"), 2);
        },
        [&](Tebil::AbstractPersistentObject *object) {
            order << QStringLiteral("object");
            created = object;
            depthInCallback = world.context->transitionDepth();
        },
        [&](int newId) { order << QStringLiteral("id %1").arg(newId); });

    EXPECT_EQ(id, 4);
    EXPECT_EQ(seenByInsert, QStringLiteral("renamed"));
    EXPECT_EQ(order, (QStringList{QStringLiteral("id 4"), QStringLiteral("object")}));
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->id(), 4);
    EXPECT_EQ(world.model->rowOfId(4), 3);
    EXPECT_EQ(depthInCallback, 1);
    EXPECT_EQ(transitions.count(), 1);
    // One write is recorded, made inside a transaction, so the edit and the new row are committed
    // together.
    EXPECT_EQ(world.model->journal.writesInTx, QList<bool>{true});
    EXPECT_FALSE(world.context->changeScheduler()->isQueued(world.device(2)));
}

TEST(ObjectsModelAdd, FailedCommitOrTransactionReturnsMinusOne)
{
    DeviceWorld world;
    Device *pending = world.device(1);
    pending->setValue(QStringLiteral("name"), QStringLiteral("pending"));
    LogCapture log;
    // The new row breaks a deferred foreign key: only the commit notices.
    const int id = world.model->addObject(
        [](QSqlQuery &query) { return insertDevice(query, QStringLiteral("orphan"), 99); });
    EXPECT_EQ(id, -1);
    EXPECT_TRUE(log.contains(QtCriticalMsg, QStringLiteral("Add obj commit failed:")));
    EXPECT_FALSE(world.inTransaction());
    EXPECT_EQ(world.file.scalar(QStringLiteral("SELECT count(*) FROM device;")).toInt(), 3);
    // The edit was written in the transaction that failed, so it has to stay queued or the
    // rollback would lose it.
    EXPECT_TRUE(world.context->changeScheduler()->isQueued(pending));

    QSqlDatabase db = world.file.db();
    // A transaction already open on this connection keeps addObject() from starting its own. The
    // QSqlDatabase copy shares the connection, so the rollback at the end closes this one.
    ASSERT_TRUE(db.transaction());
    EXPECT_EQ(world.model->addObject([](QSqlQuery &query) { return insertDevice(query, QStringLiteral("x"), 1); }),
              -1);
    EXPECT_TRUE(log.contains(QtCriticalMsg, QStringLiteral("failed starting addObjectTransaction")));
    db.rollback();
}
