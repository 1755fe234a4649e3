#include "tebil/db/persistence/abstractpersistentobjectsmodel.h"

#include "tebil/db/persistence/abstractpersistentobject.h"
#include "tebil/db/persistence/changescheduler.h"
#include "tebil/db/dberrors.h"
#include "tebil/db/matchingblocks.h"
#include "tebil/db/rowfunctions.h"
#include "tebil/db/persistence/scenariodbcontext.h"

#include <QDebug>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>

#include <iterator>
#include <utility>

namespace Tebil {

AbstractPersistentObjectsModel::AbstractPersistentObjectsModel(ScenarioDbContext *context)
    : QAbstractTableModel(context)
    , mContext(context)
{
    qRegisterMetaType<Tebil::AbstractPersistentObject *>();
}

AbstractPersistentObjectsModel::~AbstractPersistentObjectsModel()
{
    // Release the handles before QObject deletes the children, so that each
    // object is marked removed and goes through its deleter exactly once.
    mRows.clear();
}

AbstractPersistentObjectsModel::ObjectDeleter AbstractPersistentObjectsModel::defaultDeleter()
{
    return [](AbstractPersistentObject *object) {
        if (!object)
            return;
        object->markRemoved();
        object->deleteLater();
    };
}

AbstractPersistentObjectsModel::ObjectHandle
AbstractPersistentObjectsModel::makeHandle(AbstractPersistentObject *object)
{
    return ObjectHandle(object, defaultDeleter());
}

QSqlDatabase AbstractPersistentObjectsModel::database() const
{
    return mContext ? mContext->database() : QSqlDatabase();
}

int AbstractPersistentObjectsModel::scenarioFileVersion() const
{
    return mContext ? mContext->fileVersion() : 0;
}

int AbstractPersistentObjectsModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: no cell has rows under it, or views and proxies would nest the table in itself.
    return parent.isValid() ? 0 : static_cast<int>(mRows.size());
}

QVariant AbstractPersistentObjectsModel::data(const QModelIndex &index, int role) const
{
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        if (AbstractPersistentObject *object = objectAt(index.row()); object && index.isValid())
            return object->valueAt(index.column());
        qWarning() << "Failed finding data for index" << index << ", role" << role;
        return QVariant();
    case Qt::UserRole: {
        AbstractPersistentObject *object = objectAt(index.row());
        return object ? object->id() : -1;
    }
    case Qt::UserRole + 1:
        return QVariant::fromValue(objectAt(index.row()));
    default:
        return QVariant();
    }
}

AbstractPersistentObject *AbstractPersistentObjectsModel::objectAt(int row) const
{
    if (row < 0 || row >= static_cast<int>(mRows.size()))
        return nullptr;
    return mRows[static_cast<size_t>(row)].get();
}

int AbstractPersistentObjectsModel::rowOfId(int id) const
{
    for (size_t row = 0; row < mRows.size(); ++row) {
        if (mRows[row] && mRows[row]->id() == id)
            return static_cast<int>(row);
    }
    return -1;
}

int AbstractPersistentObjectsModel::idAt(int row) const
{
    AbstractPersistentObject *object = objectAt(row);
    return object ? object->id() : -1;
}

void AbstractPersistentObjectsModel::objectsLoaded() {}

QStringList AbstractPersistentObjectsModel::objectColumns() const
{
    return columnList();
}

QSqlQuery AbstractPersistentObjectsModel::selectObjectRows() const
{
    const QStringList shown = columnList();
    const QStringList whole = objectColumns();
    if (whole != shown) {
        // A file lacking a later column still opens as before: its objects
        // then read what their own rows have, one by one.
        try {
            return selectAllRecords(database(), tableName(), whole);
        } catch (const Tebik::DbSelectFailed &) {
        }
    }
    return selectAllRecords(database(), tableName(), shown);
}

AbstractPersistentObjectsModel::ObjectHandle
AbstractPersistentObjectsModel::adoptObject(const QSqlRecord &row)
{
    ObjectHandle handle = createObjectFromRecord(row);
    if (!handle)
        return handle;
    const int id = handle->id();
    connect(handle.get(), &AbstractPersistentObject::somethingChanged, this,
            [this, id](const QString &field) {
                const int row = rowOfId(id);
                if (row < 0)
                    return;
                Q_EMIT objectChanged(row, field);
                const int lastColumn = columnCount() - 1;
                if (lastColumn >= 0)
                    Q_EMIT dataChanged(index(row, 0), index(row, lastColumn), {});
            });
    return handle;
}

void AbstractPersistentObjectsModel::loadAll()
{
    QSqlQuery query = selectObjectRows();
    beginResetModel();
    mRows.clear();
    try {
        while (query.next()) {
            if (ObjectHandle handle = adoptObject(query.record()))
                mRows.push_back(std::move(handle));
        }
    } catch (...) {
        // A row that cannot become an object leaves the model empty, not half
        // loaded, and the reset closed for the views.
        mRows.clear();
        endResetModel();
        throw;
    }
    objectsLoaded();
    endResetModel();
}

void AbstractPersistentObjectsModel::reload()
{
    QSqlQuery query = selectObjectRows();

    std::vector<QSqlRecord> records;
    QList<int> newIds;
    QHash<int, QSqlRecord> recordOfId;
    while (query.next()) {
        const QSqlRecord record = query.record();
        const int id = record.value(0).toInt();
        records.push_back(record);
        newIds << id;
        recordOfId.insert(id, record);
    }
    QList<int> oldIds;
    for (const ObjectHandle &handle : mRows)
        oldIds << handle->id();

    walkMatchingGaps(
        oldIds, newIds,
        [this](int row, int count) {
            beginRemoveRows(QModelIndex(), row, row + count - 1);
            mRows.erase(mRows.begin() + row, mRows.begin() + row + count);
            endRemoveRows();
        },
        [this, &records](int row, int first, int count) { return insertRowsFromRecords(records, row, first, count); });

    // An object still queued holds edits its row does not have yet (a failed
    // commit put them back); refreshing it would throw them away.
    const ChangeScheduler *scheduler = mContext ? mContext->changeScheduler() : nullptr;
    for (int id : std::as_const(oldIds)) {
        if (!recordOfId.contains(id))
            continue;
        AbstractPersistentObject *object = objectAt(rowOfId(id));
        if (object && !(scheduler && scheduler->isQueued(object)))
            object->refreshFromRecord(recordOfId.value(id));
    }
}

int AbstractPersistentObjectsModel::insertRowsFromRecords(const std::vector<QSqlRecord> &records,
                                                          int row, int first, int count)
{
    std::vector<ObjectHandle> handles;
    for (int i = 0; i < count; ++i) {
        if (ObjectHandle handle = adoptObject(records.at(static_cast<size_t>(first + i))))
            handles.push_back(std::move(handle));
    }
    if (handles.empty())
        return 0;
    beginInsertRows(QModelIndex(), row, row + static_cast<int>(handles.size()) - 1);
    mRows.insert(mRows.begin() + row, std::make_move_iterator(handles.begin()),
                 std::make_move_iterator(handles.end()));
    endInsertRows();
    return static_cast<int>(handles.size());
}

int AbstractPersistentObjectsModel::addObject(const InsertFunction &insert,
                                              const ObjectCallback &onObject, const IdCallback &onId)
{
    QSqlDatabase db = database();
    if (!db.transaction()) {
        qCritical() << "failed starting addObjectTransaction" << db.lastError().text();
        return -1;
    }
    ScenarioDbContext::TransitionGuard transition(mContext);
    ChangeScheduler *scheduler = mContext ? mContext->changeScheduler() : nullptr;
    const ChangeScheduler::Batch pending = scheduler ? scheduler->pending() : ChangeScheduler::Batch();

    int newId = -1;
    try {
        if (scheduler)
            scheduler->flush();
        QSqlQuery query(db);
        newId = insert ? insert(query) : -1;
    } catch (const Tebik::Exception &e) {
        qCritical() << "Add op failed:" << e.what();
        db.rollback();
        if (scheduler)
            scheduler->requeue(pending);
        return -1;
    } catch (...) {
        db.rollback();
        if (scheduler)
            scheduler->requeue(pending);
        throw;
    }
    if (!db.commit()) {
        qCritical() << "Add obj commit failed:" << db.lastError().text();
        db.rollback();
        if (scheduler)
            scheduler->requeue(pending);
        return -1;
    }

    if (onId)
        onId(newId);
    try {
        reload();
    } catch (const Tebik::Exception &e) {
        // The row is committed; only the model is behind.
        qCritical() << "Add op reload failed:" << e.what();
    }
    if (onObject)
        onObject(objectAt(rowOfId(newId)));
    return newId;
}

} // namespace Tebil
