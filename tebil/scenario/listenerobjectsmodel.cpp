/*
 * Feeds the listener_object table to the persistent-objects base class by naming the table and its
 * columns and by turning each record into an object whose class follows the record's type number.
 * The query methods then pick objects out by class with qobject_cast. They walk the rows on each
 * call and cache nothing, so their lists reflect the rows as they are at that moment.
 */
#include "tebil/scenario/listenerobjectsmodel.h"

#include "tebil/scenario/scenariodatainconsistency.h"
#include "tebil/scenario/scenariodbmanager.h"

namespace Tebil {

ListenerObjectsModel::ListenerObjectsModel(ScenarioDbManager *manager)
    : AbstractPersistentObjectsModel(manager)
{
}

int ListenerObjectsModel::columnCount(const QModelIndex &parent) const
{
    // A table's cells have no children, so a valid parent gets 0 columns.
    return parent.isValid() ? 0 : 8;
}

QVariant ListenerObjectsModel::data(const QModelIndex &index, int role) const
{
    // Handled before the base class sees the role; the column of the index plays no part.
    if (role == ListenerObjectRole)
        return QVariant::fromValue(listenerObjectAt(index.row()));
    return AbstractPersistentObjectsModel::data(index, role);
}

QString ListenerObjectsModel::tableName() const
{
    return QStringLiteral("listener_object");
}

QStringList ListenerObjectsModel::columnList() const
{
    return ListenerObject::columnsForFileVersion(0);
}

AbstractPersistentObjectsModel::ObjectHandle ListenerObjectsModel::createObjectFromRecord(const QSqlRecord &row)
{
    // Read by position, so the type must stay the second column of the record. A null or
    // non-numeric value becomes 0 and is then judged like a stored 0.
    const int type = row.value(1).toInt();
    switch (type) {
    case ListenerObject::Position:
        return makeHandle(new ListenerPosition(this, row));
    case ListenerObject::RectangleArea:
    case ListenerObject::TrapeziumArea:
    case ListenerObject::RightTrapeziumArea:
    case ListenerObject::SectorArea:
    case ListenerObject::AnnularSectorArea:
        // The five area shapes share one class, which is what lets listenerAreas() find them with
        // a single cast.
        return makeHandle(new ListenerAreaObject(this, row));
    case ListenerObject::Average:
        return makeHandle(new ListenerObject(this, row));
    default:
        throw ScenarioDataInconsistency(QStringLiteral("Unknown ListenerObject type %1").arg(type));
    }
}

ListenerObject *ListenerObjectsModel::listenerObjectAt(int row) const
{
    // Gives null when the object at the row is not a ListenerObject.
    return qobject_cast<ListenerObject *>(objectAt(row));
}

QList<ListenerAreaObject *> ListenerObjectsModel::listenerAreas() const
{
    QList<ListenerAreaObject *> areas;
    for (int row = 0; row < rowCount(); ++row) {
        if (auto *area = qobject_cast<ListenerAreaObject *>(objectAt(row)))
            areas << area;
    }
    return areas;
}

QList<ListenerPosition *> ListenerObjectsModel::listenerPositions() const
{
    QList<ListenerPosition *> positions;
    for (int row = 0; row < rowCount(); ++row) {
        if (auto *position = qobject_cast<ListenerPosition *>(objectAt(row)))
            positions << position;
    }
    return positions;
}

bool ListenerObjectsModel::hasListenerAreas() const
{
    // Builds the whole area list to count it, so keep the result when asking repeatedly in a loop.
    return listenerAreaCount() > 0;
}

int ListenerObjectsModel::listenerAreaCount() const
{
    return listenerAreas().size();
}

bool ListenerObjectsModel::allAreasComplete() const
{
    for (ListenerAreaObject *area : listenerAreas()) {
        if (!area->hasCompleteGeometry())
            return false;
    }
    return true;
}

} // namespace Tebil
