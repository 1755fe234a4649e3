/*
 * Gives the database tests temporary SQLite files and a small set of devices whose loads, writes
 * and hooks are logged. TempDb owns the folder, the file and the connections to it. DeviceWorld
 * builds on one TempDb: it creates the schema, then a context on the same connection, then a model
 * that fills itself with Device objects. The devices read and write their rows through that
 * connection and log to the one Journal kept in their model. SQL errors in the helpers are
 * non-fatal test failures, so a test runs on after them.
 */
#include "dbtestsupport.h"

#include "tebil/db/dberrors.h"
#include "tebil/db/dbfilefunctions.h"
#include "tebil/db/rowfunctions.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QIcon>
#include <QPixmap>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>

#include <algorithm>

namespace DbTest {

// Qt registers connections by name for the whole process, and adding a name twice replaces the
// earlier connection. The counter is raised before use, so the first name is dbtest-1.
QString uniqueConnectionName()
{
    static int counter = 0;
    return QStringLiteral("dbtest-%1").arg(++counter);
}

// A query that returns no row is a failure too, though its error text may be empty. A NULL column
// is not: it comes back as a null variant.
QVariant scalarOn(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery query(db);
    if (!query.exec(sql) || !query.next()) {
        ADD_FAILURE() << sql.toStdString() << ": " << query.lastError().text().toStdString();
        return QVariant();
    }
    return query.value(0);
}

TempDb::TempDb(const QString &fileName)
    : mPath(mDir.filePath(fileName))
    , mConnection(uniqueConnectionName())
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), mConnection);
    db.setDatabaseName(mPath);
    if (!db.open())
        ADD_FAILURE() << "cannot open " << mPath.toStdString();
}

// The folder member is destroyed after this body, so the connections are closed before the file is
// deleted. Passing false fetches a connection without reopening it.
TempDb::~TempDb()
{
    for (const QString &name : std::as_const(mOthers)) {
        QSqlDatabase::database(name, false).close();
        QSqlDatabase::removeDatabase(name);
    }
    QSqlDatabase::database(mConnection, false).close();
    QSqlDatabase::removeDatabase(mConnection);
}

void TempDb::exec(const QString &sql) const
{
    // The SQLite driver runs one statement per exec, hence the split. A semicolon not followed by
    // a newline does not separate.
    const QStringList statements = sql.split(QStringLiteral(";\n"), Qt::SkipEmptyParts);
    for (const QString &statement : statements) {
        if (statement.trimmed().isEmpty())
            continue;
        QSqlQuery query(db());
        if (!query.exec(statement))
            ADD_FAILURE() << statement.toStdString() << ": " << query.lastError().text().toStdString();
    }
}

QVariant TempDb::scalar(const QString &sql) const
{
    return scalarOn(db(), sql);
}

QSqlDatabase TempDb::openAnother(bool readOnly)
{
    const QString name = uniqueConnectionName();
    // Noted before opening, so the destructor also removes a connection that failed to open.
    mOthers << name;
    QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    other.setDatabaseName(mPath);
    if (readOnly)
        other.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    if (!other.open())
        ADD_FAILURE() << "cannot open second connection";
    return other;
}

TestContext::TestContext(const QSqlDatabase &db, int delayMs)
    : mDb(db)
    , mScheduler(new Tebil::ChangeScheduler(db, this, delayMs))
{
}

namespace {

// True when the connection is inside a transaction: BEGIN is refused there.
bool probeTransaction(const QSqlDatabase &db)
{
    // SQLite does not nest transactions. A plain BEGIN is deferred and takes no file lock, and the
    // ROLLBACK leaves the connection as it was.
    QSqlQuery probe(db);
    if (probe.exec(QStringLiteral("BEGIN"))) {
        probe.exec(QStringLiteral("ROLLBACK"));
        return false;
    }
    return true;
}

} // namespace

Device::Device(DeviceModel *model, const QSqlRecord &record)
    : Tebil::AbstractPersistentObject(model, record)
{
    AuxTable members;
    members.name = QStringLiteral("members");
    members.table = QStringLiteral("device_group_devices");
    members.keyColumn = QStringLiteral("group_id");
    // Members are devices themselves, so the reference leads back to the same model.
    members.reference = AuxTable::Reference{QStringLiteral("member_id"), QStringLiteral("device"),
                                            model};
    registerAuxTable(members);
}

Journal &Device::journal() const
{
    // The cast holds because the constructor takes nothing but a DeviceModel.
    return static_cast<DeviceModel *>(model())->journal;
}

QIcon Device::icon(int variant) const
{
    // Width tells the device and height the variant: device 3 with variant 1 gives 3 by 2 pixels.
    QPixmap pixmap(const_cast<Device *>(this)->id(), variant + 1);
    pixmap.fill(Qt::black);
    return QIcon(pixmap);
}

void Device::deleteFromDb()
{
    // Clears the device both as a member and as a group. If memberships are kept and foreign keys
    // enforced, a leftover member_id breaks the deferred reference at commit, not at the DELETE
    // below.
    if (!mKeepMemberships) {
        QSqlQuery members(database());
        members.prepare(QStringLiteral("DELETE FROM device_group_devices WHERE member_id=? OR group_id=?;"));
        members.addBindValue(id());
        members.addBindValue(id());
        Tebil::execOrThrow(members);
    }
    QSqlQuery query(database());
    query.prepare(QStringLiteral("DELETE FROM device WHERE id=?;"));
    query.addBindValue(id());
    Tebil::execOrThrow(query);
}

void Device::prepareWrite()
{
    if (mOnPrepareWrite)
        mOnPrepareWrite();
}

void Device::writeToDb()
{
    // Logged ahead of the forced failure, so failed attempts count as well, and the three lists
    // stay aligned by index.
    journal().writes << id();
    journal().writesInTx << probeTransaction(database());
    journal().writeTimes << QDateTime::currentMSecsSinceEpoch();
    if (mFailWrite)
        throw Tebik::DbTransactionFailed(QStringLiteral("forced failure of #%1").arg(id()));
    if (mKeyOnlyWrite) {
        QSqlRecord keyOnly;
        // Field 0 is the id, so the update gets a key and no column to set.
        keyOnly.append(record(QString()).field(0));
        Tebil::updateRecord(database(), keyOnly, QStringLiteral("device"));
        return;
    }
    Tebil::updateRecord(database(), record(QString()), QStringLiteral("device"));
    Tebil::updateRecord(database(), record(QStringLiteral("dsp")), QStringLiteral("dsp"));

    // Old rows go first: the table has no unique constraint, so inserting alone would double the
    // memberships.
    QSqlQuery clear(database());
    clear.prepare(QStringLiteral("DELETE FROM device_group_devices WHERE group_id=?;"));
    clear.addBindValue(id());
    Tebil::execOrThrow(clear);
    for (const QSqlRecord &row : auxRecords(QStringLiteral("members"))) {
        QSqlQuery insert(database());
        insert.prepare(QStringLiteral("INSERT INTO device_group_devices(group_id, member_id) VALUES(?, ?);"));
        insert.addBindValue(id());
        insert.addBindValue(row.value(0));
        Tebil::execOrThrow(insert);
    }
}

QSqlRecord Device::loadRecord(const QString &prefix)
{
    // Device 2 logs "2:" for its main row and "2:dsp" for the group.
    journal().loads << QStringLiteral("%1:%2").arg(id()).arg(prefix);
    if (prefix.isEmpty())
        return Tebil::selectRecord(database(), QStringLiteral("device"),
                                   {QStringLiteral("id"), QStringLiteral("name"),
                                    QStringLiteral("dsp_id"), QStringLiteral("note")},
                                   id());
    // The group row is found by the device's dsp_id, not by the device's own id.
    if (prefix == QLatin1String("dsp"))
        return Tebil::selectRecord(database(), QStringLiteral("dsp"),
                                   {QStringLiteral("id"), QStringLiteral("user_preset"),
                                    QStringLiteral("gain")},
                                   value(QStringLiteral("dsp_id")).toInt());
    return QSqlRecord();
}

QStringList Device::dependentColumns(const QString &column)
{
    if (column == QLatin1String("dsp.user_preset"))
        return {QStringLiteral("calc.summary")};
    return {};
}

void Device::adjustValue(const QString &column, QVariant &value)
{
    // A gain of 12.5 becomes 10.0, and text that is no number becomes 0.
    if (column == QLatin1String("dsp.gain"))
        value = qBound(-10.0, value.toDouble(), 10.0);
}

void Device::aboutToSetValue(const QString &column, const QVariant &)
{
    journal().hooks << QStringLiteral("about:") + column;
}

void Device::valueSet(const QString &column, const QVariant &)
{
    journal().hooks << QStringLiteral("set:") + column;
}

QVariant Device::calculatedValue(const QString &name)
{
    if (name == QLatin1String("scale"))
        return mScale;
    if (name == QLatin1String("double_scale"))
        return mScale * 2;
    return QVariant();
}

QSet<QString> Device::setCalculatedValue(const QString &name, const QVariant &value)
{
    if (name != QLatin1String("scale"))
        return {};
    mScale = value.toDouble();
    // Names the other column that changed with the scale: setting 1.5 turns double_scale into 3.
    return {QStringLiteral("calc.double_scale")};
}

DeviceModel::DeviceModel(Tebil::ScenarioDbContext *context)
    : Tebil::AbstractPersistentObjectsModel(context)
{
}

int DeviceModel::columnCount(const QModelIndex &) const
{
    // Must match the length of columnList().
    return 3;
}

QStringList DeviceModel::columnList() const
{
    return {QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("dsp_id")};
}

DeviceModel::ObjectHandle DeviceModel::createObjectFromRecord(const QSqlRecord &row)
{
    return makeHandle(new Device(this, row));
}

void createDeviceSchema(const TempDb &db)
{
    // Each statement ends in the separator TempDb::exec() splits on. Referenced rows are inserted
    // first, because outside a transaction every statement commits by itself and deferred checks
    // run then.
    db.exec(QStringLiteral(
        "CREATE TABLE dsp(id INTEGER PRIMARY KEY, user_preset INTEGER, gain REAL);\n"
        "CREATE TABLE device(id INTEGER PRIMARY KEY, name TEXT NOT NULL,"
        " dsp_id INTEGER REFERENCES dsp(id) DEFERRABLE INITIALLY DEFERRED, note TEXT);\n"
        "CREATE TABLE device_group_devices(group_id INTEGER NOT NULL,"
        " member_id INTEGER NOT NULL REFERENCES device(id) DEFERRABLE INITIALLY DEFERRED);\n"
        "INSERT INTO dsp VALUES(1, 10, 0.0), (2, 20, 1.5), (3, 30, -2.0);\n"
        "INSERT INTO device VALUES(1, 'one', 1, 'n1'), (2, 'two', 2, 'n2'), (3, 'three', 3, 'n3');\n"
        "INSERT INTO device_group_devices VALUES(1, 2), (1, 3);\n"));
}

DeviceWorld::DeviceWorld(int delayMs)
{
    createDeviceSchema(file);
    Tebil::setConnectionPragmas(file.db(), true, false);
    context = std::make_unique<TestContext>(file.db(), delayMs);
    model = new DeviceModel(context.get());
    model->loadAll();
}

DeviceWorld::~DeviceWorld()
{
    // The context holds a copy of the connection, which must be gone before TempDb removes it.
    context.reset();
}

Device *DeviceWorld::device(int id) const
{
    return static_cast<Device *>(model->objectAt(model->rowOfId(id)));
}

bool DeviceWorld::inTransaction() const
{
    // Transactions belong to a connection, so this asks the one the context was given.
    return probeTransaction(file.db());
}

} // namespace DbTest
