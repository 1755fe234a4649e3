#pragma once

#include <QIcon>
#include <QList>
#include <QMap>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

namespace Tebil {

class AbstractPersistentObjectsModel;
class ChangeScheduler;
class ScenarioDbContext;

/*!
 * One row of a scenario table presented as an object. Column groups are
 * loaded lazily and cached; changes go to the cache at once and reach the
 * database later, through the change scheduler.
 *
 * Columns are named "field", "prefix.field", "calc.name" (computed, not
 * stored by the base), "aux.name" (the ids of an auxiliary table's rows) and,
 * for writing only, "aux.name.row.field".
 */
class AbstractPersistentObject : public QObject
{
    Q_OBJECT

public:
    struct CachedRecord
    {
        QSqlRecord record;
        bool loaded = false;
    };

    //! Rows of another table that belong to this object.
    struct AuxTable
    {
        struct Reference
        {
            QString referenceColumn;
            QString referencedTable;
            QPointer<AbstractPersistentObjectsModel> referencedModel;
        };

        QString name;
        QString table;
        QString keyColumn;
        QStringList columns;
        std::optional<Reference> reference;

        QStringList selectedColumns() const;
    };

    struct WriteResult
    {
        QSet<QString> changedColumns;
        QVariant value;
    };

    AbstractPersistentObject(AbstractPersistentObjectsModel *model, const QSqlRecord &record);
    ~AbstractPersistentObject() override;

    virtual bool isReadOnly() const;
    virtual bool isRemovable() const;
    //! Whether the object stands for no device of its own (a group, a virtual matrix).
    virtual bool isVirtual() const { return false; }
    //! The object's themed icon in the given variant; empty in the base.
    virtual QIcon icon(int variant) const;

    int id();
    QVariant value(const QString &column);
    QVariant valueAt(int index);
    QSqlRecord &record(const QString &prefix);
    QList<QSqlRecord> &auxRecords(const QString &name);
    QList<int> auxValues(const QString &name);

    AbstractPersistentObjectsModel *model() const { return mModel; }
    ScenarioDbContext *dbContext() const;
    ChangeScheduler *changeScheduler() const;
    QSqlDatabase database() const;

    static bool isAlive(const AbstractPersistentObject *object);
    bool isRemoved() const { return mRemoved; }
    //! Called when the model drops the row; a removed object is never written again.
    void markRemoved() { mRemoved = true; }

    QVariant setValue(const QString &column, const QVariant &value);
    void storeValue(const QString &column, const QVariant &value);
    void appendAuxRecord(const QString &name, const QSqlRecord &row);
    void removeAuxRecord(const QString &name, int index);
    void clearAuxRecords(const QString &name);
    void registerAuxTable(const AuxTable &table);
    void refreshFromRecord(const QSqlRecord &record);
    void dropAuxRowsReferencing(const QString &table, int id);

    Q_INVOKABLE void remove();
    bool runTransaction(const std::function<void()> &function);

Q_SIGNALS:
    void somethingChanged(const QString &column);
    void objectRemoved();

protected:
    virtual void prepareWrite();
    virtual void deleteFromDb() = 0;
    virtual void writeToDb() = 0;
    virtual QSqlRecord loadRecord(const QString &prefix) = 0;
    virtual QStringList dependentColumns(const QString &column) = 0;
    virtual void adjustValue(const QString &column, QVariant &value);
    virtual void aboutToSetValue(const QString &column, const QVariant &value);
    virtual void valueSet(const QString &column, const QVariant &value);
    virtual QVariant calculatedValue(const QString &name);
    virtual QSet<QString> setCalculatedValue(const QString &name, const QVariant &value);
    virtual WriteResult writeCalculatedValue(const QString &name, const QVariant &value);

    //! Queues this object with the change scheduler.
    void scheduleWrite();
    //! Drops a cached column group, so that its next read selects it again.
    void forgetRecord(const QString &prefix) { mRecordCache.remove(prefix); }
    //! The record this object was made with is its whole row: a field it
    //! lacks is not in the table, and reading one selects nothing again.
    void takeRecordAsWhole() { mRecordCache[QString()].loaded = true; }
    //! Stores a value as it stands and schedules the write; the changed keys with their dependents.
    QSet<QString> updateValue(const QString &column, const QVariant &value);

private:
    friend class ChangeScheduler;

    WriteResult writeValue(const QString &column, QVariant value);
    //! Whether a record of this object (or a calculation) holds the column.
    bool holdsColumn(const QString &column);
    CachedRecord &loadedEntry(const QString &prefix, const QString &field);
    void loadGroup(const QString &prefix);
    QSqlQuery selectAuxRows(const QString &name);

    AbstractPersistentObjectsModel *const mModel;
    QMap<QString, CachedRecord> mRecordCache;
    QMap<QString, QList<QSqlRecord>> mAuxRows;
    QMap<QString, AuxTable> mAuxTables;
    QMap<QString, QMetaObject::Connection> mAuxConnections;
    bool mRemoved = false;
};

} // namespace Tebil

