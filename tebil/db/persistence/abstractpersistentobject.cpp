#include "tebil/db/persistence/abstractpersistentobject.h"

#include "tebil/db/persistence/abstractpersistentobjectsmodel.h"
#include "tebil/db/persistence/changescheduler.h"
#include "tebil/db/dberrors.h"
#include "tebil/db/persistence/scenariodbcontext.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlField>

namespace Tebil {

namespace {

const QString kAux = QStringLiteral("aux");
const QString kCalc = QStringLiteral("calc");

QList<int> toIntList(const QVariant &value)
{
    if (value.userType() == qMetaTypeId<QList<int>>())
        return value.value<QList<int>>();
    QList<int> result;
    const QVariantList list = value.toList();
    for (const QVariant &v : list)
        result << v.toInt();
    return result;
}

// An "aux.name" column holds a list of ids, which QVariant cannot compare
// alike in every Qt version.
bool isAuxList(const QStringList &parts)
{
    return parts.size() == 2 && parts.first() == kAux;
}

} // namespace

QStringList AbstractPersistentObject::AuxTable::selectedColumns() const
{
    QStringList selected;
    if (reference)
        selected << reference->referenceColumn;
    return selected + columns;
}

AbstractPersistentObject::AbstractPersistentObject(AbstractPersistentObjectsModel *model,
                                                   const QSqlRecord &record)
    : QObject(model)
    , mModel(model)
{
    mRecordCache.insert(QString(), CachedRecord{record, false});
}

AbstractPersistentObject::~AbstractPersistentObject() = default;

bool AbstractPersistentObject::isReadOnly() const
{
    return false;
}

bool AbstractPersistentObject::isRemovable() const
{
    return !isReadOnly();
}

QIcon AbstractPersistentObject::icon(int) const
{
    return QIcon();
}

void AbstractPersistentObject::prepareWrite() {}

void AbstractPersistentObject::adjustValue(const QString &, QVariant &) {}

void AbstractPersistentObject::aboutToSetValue(const QString &, const QVariant &) {}

void AbstractPersistentObject::valueSet(const QString &, const QVariant &) {}

QVariant AbstractPersistentObject::calculatedValue(const QString &)
{
    return QVariant();
}

QSet<QString> AbstractPersistentObject::setCalculatedValue(const QString &, const QVariant &)
{
    return {};
}

ScenarioDbContext *AbstractPersistentObject::dbContext() const
{
    return mModel ? mModel->context() : nullptr;
}

ChangeScheduler *AbstractPersistentObject::changeScheduler() const
{
    ScenarioDbContext *context = dbContext();
    return context ? context->changeScheduler() : nullptr;
}

QSqlDatabase AbstractPersistentObject::database() const
{
    return mModel ? mModel->database() : QSqlDatabase();
}

bool AbstractPersistentObject::isAlive(const AbstractPersistentObject *object)
{
    return object && !object->mRemoved;
}

void AbstractPersistentObject::loadGroup(const QString &prefix)
{
    // loadRecord may itself read other groups, so the map is looked up afresh.
    const QSqlRecord loaded = loadRecord(prefix);
    CachedRecord &entry = mRecordCache[prefix];
    entry.record = loaded;
    entry.loaded = true;
}

AbstractPersistentObject::CachedRecord &AbstractPersistentObject::loadedEntry(const QString &prefix,
                                                                             const QString &field)
{
    const CachedRecord &entry = mRecordCache[prefix];
    if (!entry.loaded && !entry.record.contains(field))
        loadGroup(prefix);
    return mRecordCache[prefix];
}

int AbstractPersistentObject::id()
{
    const CachedRecord &entry = mRecordCache[QString()];
    if (!entry.loaded && entry.record.isEmpty())
        loadGroup(QString());
    return mRecordCache[QString()].record.value(0).toInt();
}

QVariant AbstractPersistentObject::value(const QString &column)
{
    const QStringList parts = column.split(QLatin1Char('.'));
    if (parts.first() == kCalc)
        return calculatedValue(column.mid(5));
    if (parts.first() == kAux)
        return QVariant::fromValue(auxValues(parts.value(1)));

    const QString prefix = parts.size() >= 2 ? parts.at(0) : QString();
    const QString field = parts.size() >= 2 ? parts.at(1) : column;
    const CachedRecord &entry = loadedEntry(prefix, field);
    return entry.record.contains(field) ? entry.record.value(field) : QVariant();
}

QVariant AbstractPersistentObject::valueAt(int index)
{
    const CachedRecord &entry = mRecordCache[QString()];
    if (!entry.loaded && index >= entry.record.count())
        loadGroup(QString());
    const QSqlRecord &main = mRecordCache[QString()].record;
    return index >= 0 && index < main.count() ? main.value(index) : QVariant();
}

QSqlRecord &AbstractPersistentObject::record(const QString &prefix)
{
    if (!mRecordCache.contains(prefix))
        loadGroup(prefix);
    return mRecordCache[prefix].record;
}

QList<QSqlRecord> &AbstractPersistentObject::auxRecords(const QString &name)
{
    if (!mAuxRows.contains(name)) {
        QSqlQuery query = selectAuxRows(name);
        QList<QSqlRecord> rows;
        while (query.isActive() && query.next())
            rows << query.record();
        mAuxRows.insert(name, rows);
    }
    return mAuxRows[name];
}

QList<int> AbstractPersistentObject::auxValues(const QString &name)
{
    QList<int> ids;
    for (const QSqlRecord &row : auxRecords(name))
        ids << row.value(0).toInt();
    return ids;
}

QSqlQuery AbstractPersistentObject::selectAuxRows(const QString &name)
{
    const AuxTable table = mAuxTables.value(name);
    const int ownId = id();
    QSqlQuery query(database());
    // The rows come in the order they were written, which is the order the object keeps them in.
    const QString statement = QStringLiteral("SELECT %1 FROM %2 WHERE %3=? ORDER BY rowid;")
                                  .arg(table.selectedColumns().join(QStringLiteral(", ")),
                                       table.table, table.keyColumn);
    bool ok = query.prepare(statement);
    if (ok) {
        query.addBindValue(ownId);
        ok = query.exec();
    }
    if (!ok) {
        qCritical() << "SELECT aux failed for table" << name << "id" << ownId
                    << query.lastError().text();
        return QSqlQuery(database());
    }
    return query;
}

QVariant AbstractPersistentObject::setValue(const QString &column, const QVariant &value)
{
    aboutToSetValue(column, value);
    const WriteResult result = writeValue(column, value);
    for (const QString &changed : result.changedColumns)
        Q_EMIT somethingChanged(changed);
    valueSet(column, result.value);
    return result.value;
}

AbstractPersistentObject::WriteResult AbstractPersistentObject::writeValue(const QString &column,
                                                                          QVariant value)
{
    if (column.startsWith(QLatin1String("calc.")))
        return writeCalculatedValue(column.mid(5), value);
    adjustValue(column, value);
    WriteResult result;
    result.changedColumns = updateValue(column, value);
    result.value = value;
    return result;
}

bool AbstractPersistentObject::holdsColumn(const QString &column)
{
    const QStringList parts = column.split(QLatin1Char('.'));
    if (parts.first() == kCalc)
        return true;
    if (parts.first() == kAux)
        return mAuxTables.contains(parts.value(1));
    const QString prefix = parts.size() >= 2 ? parts.at(0) : QString();
    const QString field = parts.size() >= 2 ? parts.at(1) : column;
    return loadedEntry(prefix, field).record.contains(field);
}

QSet<QString> AbstractPersistentObject::updateValue(const QString &column, const QVariant &value)
{
    // A value no record holds could never be written: scheduling a write
    // for it would report a change that is lost.
    if (!holdsColumn(column)) {
        qWarning().noquote() << "No column" << column << "to set in" << metaObject()->className();
        return {};
    }
    const QVariant current = this->value(column);
    const bool equal = isAuxList(column.split(QLatin1Char('.')))
        ? toIntList(current) == toIntList(value)
        : current == value;
    if (equal)
        return {};
    storeValue(column, value);
    scheduleWrite();
    QSet<QString> changed;
    const QStringList dependents = dependentColumns(column);
    for (const QString &dependent : dependents)
        changed.insert(dependent);
    changed.insert(column);
    return changed;
}

AbstractPersistentObject::WriteResult
AbstractPersistentObject::writeCalculatedValue(const QString &name, const QVariant &value)
{
    WriteResult result;
    result.value = value;
    if (value == calculatedValue(name))
        return result;
    result.changedColumns = setCalculatedValue(name, value);
    result.changedColumns.insert(QStringLiteral("calc.") + name);
    return result;
}

void AbstractPersistentObject::storeValue(const QString &column, const QVariant &value)
{
    const QStringList parts = column.split(QLatin1Char('.'));
    if (parts.first() == kCalc)
        return;
    if (parts.first() != kAux) {
        const QString prefix = parts.size() >= 2 ? parts.at(0) : QString();
        const QString field = parts.size() >= 2 ? parts.at(1) : column;
        CachedRecord &entry = loadedEntry(prefix, field);
        if (entry.record.contains(field))
            entry.record.setValue(field, value);
        return;
    }

    const QString name = parts.value(1);
    if (parts.size() == 2) {
        const auto table = mAuxTables.constFind(name);
        if (table == mAuxTables.constEnd())
            return;
        const QString fieldName = table->selectedColumns().value(0);
        QList<QSqlRecord> rows;
        const QList<int> ids = toIntList(value);
        for (int id : ids) {
            QSqlField field(fieldName);
            field.setValue(id);
            QSqlRecord row;
            row.append(field);
            rows << row;
        }
        mAuxRows.insert(name, rows);
    } else if (parts.size() == 4) {
        bool ok = false;
        const int row = parts.at(2).toInt(&ok);
        QList<QSqlRecord> &rows = auxRecords(name);
        if (ok && row >= 0 && row < rows.size())
            rows[row].setValue(parts.at(3), value);
    }
}

void AbstractPersistentObject::scheduleWrite()
{
    if (ChangeScheduler *scheduler = changeScheduler())
        scheduler->schedule(this);
}

void AbstractPersistentObject::appendAuxRecord(const QString &name, const QSqlRecord &row)
{
    auxRecords(name).append(row);
    scheduleWrite();
    Q_EMIT somethingChanged(QStringLiteral("aux.") + name);
}

void AbstractPersistentObject::removeAuxRecord(const QString &name, int index)
{
    QList<QSqlRecord> &rows = auxRecords(name);
    if (index < 0 || index >= rows.size())
        return;
    rows.removeAt(index);
    scheduleWrite();
    Q_EMIT somethingChanged(QStringLiteral("aux.") + name);
}

void AbstractPersistentObject::clearAuxRecords(const QString &name)
{
    auxRecords(name).clear();
    scheduleWrite();
    Q_EMIT somethingChanged(QStringLiteral("aux.") + name);
}

void AbstractPersistentObject::registerAuxTable(const AuxTable &table)
{
    mAuxTables.insert(table.name, table);
    const auto previous = mAuxConnections.constFind(table.name);
    if (previous != mAuxConnections.constEnd()) {
        disconnect(previous.value());
        mAuxConnections.remove(table.name);
    }
    if (!table.reference || !table.reference->referencedModel)
        return;
    const QPointer<AbstractPersistentObjectsModel> referenced = table.reference->referencedModel;
    mAuxConnections.insert(
        table.name,
        connect(referenced.data(), &AbstractPersistentObjectsModel::objectAboutToBeRemoved, this,
                [this, referenced](AbstractPersistentObject *object) {
                    if (referenced && object)
                        dropAuxRowsReferencing(referenced->tableName(), object->id());
                }));
}

void AbstractPersistentObject::dropAuxRowsReferencing(const QString &table, int id)
{
    for (auto it = mAuxTables.cbegin(); it != mAuxTables.cend(); ++it) {
        const AuxTable &aux = it.value();
        if (!aux.reference || aux.reference->referencedTable != table)
            continue;
        const auto rows = mAuxRows.find(it.key());
        if (rows == mAuxRows.end())
            continue;
        const QString column = aux.reference->referenceColumn;
        QList<QSqlRecord> &list = rows.value();
        for (int i = list.size() - 1; i >= 0; --i) {
            if (list.at(i).value(column).toInt() == id)
                list.removeAt(i);
        }
    }
}

void AbstractPersistentObject::refreshFromRecord(const QSqlRecord &record)
{
    const int count = qMin(record.count(), mRecordCache[QString()].record.count());
    for (int i = 1; i < count; ++i) {
        QSqlRecord &main = mRecordCache[QString()].record;
        const QVariant fresh = record.value(i);
        if (i >= main.count() || fresh == main.value(i))
            continue;
        const QString name = main.fieldName(i);
        main.setValue(i, fresh);
        Q_EMIT somethingChanged(name);
        const QStringList dependents = dependentColumns(name);
        for (const QString &dependent : dependents)
            Q_EMIT somethingChanged(dependent);
        valueSet(name, fresh);
    }
}

namespace {

//! Begins a transaction; true when the connection was inside one already (an open
//! connection refuses BEGIN only there), which the new one then joins.
bool beginOrJoin(QSqlDatabase &db)
{
    return !db.transaction() && db.isOpen();
}

} // namespace

void AbstractPersistentObject::remove()
{
    const int ownId = id();
    qDebug() << "Removing #" << ownId << "from" << (mModel ? mModel->tableName() : QString())
             << "...";
    ScenarioDbContext::TransitionGuard transition(dbContext());
    QSqlDatabase db = database();
    ChangeScheduler *scheduler = changeScheduler();
    const ChangeScheduler::Batch pending = scheduler ? scheduler->pending() : ChangeScheduler::Batch();
    // Inside a transaction of the caller this one joins it: the caller's
    // transaction commits or rolls back the whole, so a failure goes to it.
    const bool joined = beginOrJoin(db);
    try {
        // The reload below refreshes the surviving objects from their rows, which
        // would undo edits still waiting to be written. This object's own edits
        // stay queued: they die with it.
        if (scheduler)
            scheduler->flushAllBut(this);
        deleteFromDb();
    } catch (const Tebik::DbTransactionFailed &e) {
        if (joined)
            throw;
        qCritical() << e.what();
        db.rollback();
        if (scheduler)
            scheduler->requeue(pending);
        return;
    } catch (...) {
        // Never leave the connection inside a transaction.
        if (!joined)
            db.rollback();
        if (scheduler && !joined)
            scheduler->requeue(pending);
        throw;
    }
    if (joined || db.commit()) {
        mRemoved = true;
        if (mModel)
            Q_EMIT mModel->objectAboutToBeRemoved(this);
        Q_EMIT objectRemoved();
    } else {
        qCritical() << "Failed removing" << ownId << "from db!" << db.lastError().text();
        db.rollback();
        if (scheduler)
            scheduler->requeue(pending);
    }
    if (mModel)
        mModel->reload();
}

bool AbstractPersistentObject::runTransaction(const std::function<void()> &function)
{
    QSqlDatabase db = database();
    ChangeScheduler *scheduler = changeScheduler();
    const ChangeScheduler::Batch pending = scheduler ? scheduler->pending() : ChangeScheduler::Batch();
    // A transaction begun inside another joins it; only the outermost ends it.
    const bool joined = beginOrJoin(db);
    try {
        if (scheduler)
            scheduler->flush();
        if (function)
            function();
    } catch (const Tebik::DbTransactionFailed &e) {
        // The owner of the transaction rolls back the whole of it.
        if (joined)
            throw;
        qCritical() << e.what();
        db.rollback();
        if (scheduler)
            scheduler->requeue(pending);
        return false;
    } catch (...) {
        if (!joined) {
            db.rollback();
            if (scheduler)
                scheduler->requeue(pending);
        }
        throw;
    }
    if (joined)
        return true;
    if (!db.commit()) {
        qCritical() << "Failed carrying out sql on" << metaObject()->className() << ":" << id()
                    << db.lastError().text();
        // Rolled-back writes must be written again later.
        db.rollback();
        if (scheduler)
            scheduler->requeue(pending);
        return false;
    }
    return true;
}

} // namespace Tebil
