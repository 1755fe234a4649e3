#pragma once
// Real SQLite files in temporary folders, a log recorder and a small
// persistent-object world (devices with a "dsp" group and member lists)
// shared by the database tests.

#include "tebil/db/persistence/abstractpersistentobject.h"
#include "tebil/db/persistence/abstractpersistentobjectsmodel.h"
#include "tebil/db/persistence/changescheduler.h"
#include "tebil/db/persistence/scenariodbcontext.h"

#include "logcapture.h"

#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include <functional>
#include <memory>

namespace DbTest {

using LogCapture = ZuvTest::LogCapture;

//! A database file in its own temporary folder, with its own connection name.
class TempDb
{
public:
    explicit TempDb(const QString &fileName = QStringLiteral("test.db"));
    ~TempDb();
    TempDb(const TempDb &) = delete;
    TempDb &operator=(const TempDb &) = delete;

    QSqlDatabase db() const { return QSqlDatabase::database(mConnection); }
    QString path() const { return mPath; }
    QString dirPath() const { return mDir.path(); }
    //! Runs statements separated by ";\n"; any failure is a test failure.
    void exec(const QString &sql) const;
    QVariant scalar(const QString &sql) const;
    //! A second connection on the same file.
    QSqlDatabase openAnother(bool readOnly);

private:
    QTemporaryDir mDir;
    QString mPath;
    QString mConnection;
    QStringList mOthers;
};

QString uniqueConnectionName();
QVariant scalarOn(const QSqlDatabase &db, const QString &sql);

//! The database context of the tests; the real one is the scenario database manager.
class TestContext : public Tebil::ScenarioDbContext
{
    Q_OBJECT

public:
    explicit TestContext(const QSqlDatabase &db, int delayMs = Tebil::ChangeScheduler::DefaultDelayMs);
    QSqlDatabase database() const override { return mDb; }
    Tebil::ChangeScheduler *changeScheduler() const override { return mScheduler; }
    int fileVersion() const override { return mFileVersion; }

    int mFileVersion = 7;

private:
    QSqlDatabase mDb;
    Tebil::ChangeScheduler *mScheduler;
};

class DeviceModel;

//! Shared record of what the test objects did, in order.
struct Journal
{
    QStringList loads;      // "id:prefix"
    QList<int> writes;      // ids in write order
    QList<bool> writesInTx; // whether each write ran inside a transaction
    QList<qint64> writeTimes; // wall-clock milliseconds of each write
    QStringList hooks;      // "about:column", "set:column"
};

/*!
 * A device row: main table "device" (id, name, dsp_id; "note" is loaded on
 * demand), group "dsp" (id, user_preset, gain), members in
 * device_group_devices (group_id, member_id -> device).
 */
class Device : public Tebil::AbstractPersistentObject
{
    Q_OBJECT

public:
    Device(DeviceModel *model, const QSqlRecord &record);

    //! An icon of id x (variant + 1) pixels, so tests can tell whose it is.
    QIcon icon(int variant) const override;

    bool mFailWrite = false;
    bool mKeepMemberships = false;
    bool mKeyOnlyWrite = false;
    double mScale = 1.0;
    std::function<void()> mOnPrepareWrite;

protected:
    void prepareWrite() override;
    void deleteFromDb() override;
    void writeToDb() override;
    QSqlRecord loadRecord(const QString &prefix) override;
    QStringList dependentColumns(const QString &column) override;
    void adjustValue(const QString &column, QVariant &value) override;
    void aboutToSetValue(const QString &column, const QVariant &value) override;
    void valueSet(const QString &column, const QVariant &value) override;
    QVariant calculatedValue(const QString &name) override;
    QSet<QString> setCalculatedValue(const QString &name, const QVariant &value) override;

private:
    Journal &journal() const;
};

class DeviceModel : public Tebil::AbstractPersistentObjectsModel
{
    Q_OBJECT

public:
    explicit DeviceModel(Tebil::ScenarioDbContext *context);
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QString tableName() const override { return QStringLiteral("device"); }
    QStringList columnList() const override;
    QModelIndex rawIndex(int row, int column) const { return createIndex(row, column); }

    Journal journal;

protected:
    ObjectHandle createObjectFromRecord(const QSqlRecord &row) override;
};

//! Schema and rows: dsp 1..3, devices 1..3 (device i uses dsp i), device 1 groups 2 and 3.
void createDeviceSchema(const TempDb &db);

//! A file database, its context and a loaded device model.
struct DeviceWorld
{
    explicit DeviceWorld(int delayMs = Tebil::ChangeScheduler::DefaultDelayMs);
    ~DeviceWorld();

    Device *device(int id) const;
    bool inTransaction() const;

    TempDb file;
    std::unique_ptr<TestContext> context;
    DeviceModel *model = nullptr;
};

} // namespace DbTest
