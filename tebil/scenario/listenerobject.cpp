#include "tebil/scenario/listenerobject.h"

#include "tebil/db/dberrors.h"
#include "tebil/db/rowfunctions.h"
#include "tebil/scenario/listenerobjectsmodel.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>

namespace Tebil {

namespace {

const QString kTable = QStringLiteral("listener_object");

void execOnId(const QSqlDatabase &db, const QString &statement, int id)
{
    QSqlQuery query(db);
    query.prepare(statement);
    query.addBindValue(id);
    if (!query.exec())
        throw Tebik::DbTransactionFailed(Tebik::failedQueryDetail(query));
}

} // namespace

ListenerObject::ListenerObject(ListenerObjectsModel *model, const QSqlRecord &record)
    : AbstractPersistentObject(model, record)
{
}

QStringList ListenerObject::columnsForFileVersion(int fileVersion)
{
    QStringList columns = QString::fromLatin1("id object_type name pos_x pos_y pos_z dir_phi colour")
                              .split(QLatin1Char(' '));
    if (fileVersion >= 8)
        columns << QStringLiteral("is_computed");
    if (fileVersion >= 24)
        columns << QStringLiteral("mapping_resolution");
    return columns;
}

int ListenerObject::objectType()
{
    return valueAt(1).toInt();
}

WeightedPoints ListenerObject::weightedPoints()
{
    return {};
}

QList<QSqlRecord> ListenerObject::geometryRecords()
{
    return {};
}

QRectF ListenerObject::boundingRect()
{
    return QRectF();
}

bool ListenerObject::isValid()
{
    return false;
}

void ListenerObject::deleteFromDb()
{
    execOnId(database(), QStringLiteral("DELETE FROM %1 WHERE id=?;").arg(kTable), id());
}

void ListenerObject::writeToDb()
{
    updateRecord(database(), record(QString()), kTable);
}

QSqlRecord ListenerObject::loadRecord(const QString &prefix)
{
    if (!prefix.isEmpty())
        return QSqlRecord();
    return selectRecord(database(), kTable, columnsForFileVersion(model() ? model()->scenarioFileVersion() : 0), id());
}

QStringList ListenerObject::dependentColumns(const QString &)
{
    return {};
}

ListenerPosition::ListenerPosition(ListenerObjectsModel *model, const QSqlRecord &record)
    : ListenerObject(model, record)
{
}

WeightedPoints ListenerPosition::weightedPoints()
{
    const Tebik::Point point{valueAt(3).toFloat(), valueAt(4).toFloat(), valueAt(5).toFloat()};
    return {qMakePair(point, 1.0)};
}

QList<QSqlRecord> ListenerPosition::geometryRecords()
{
    return {};
}

QRectF ListenerPosition::boundingRect()
{
    return QRectF(valueAt(3).toDouble(), valueAt(4).toDouble(), 0.1, 0.1);
}

bool ListenerPosition::isValid()
{
    return true;
}

ListenerAreaObject::ListenerAreaObject(ListenerObjectsModel *model, const QSqlRecord &record)
    : ListenerObject(model, record)
{
}

QStringList ListenerAreaObject::geometryPrefixes()
{
    switch (objectType()) {
    case RectangleArea:
        return {QStringLiteral("rect")};
    case SectorArea:
        return {QStringLiteral("geom")};
    default:
        return {QStringLiteral("geom"), QStringLiteral("geom2")};
    }
}

QString ListenerAreaObject::geometryColumns(int row)
{
    if (row == 0)
        return QStringLiteral("pos_x, pos_y, pos_z");
    switch (objectType()) {
    case AnnularSectorArea:
        return QStringLiteral("pos_x");
    case TrapeziumArea:
        return QStringLiteral("pos_y");
    default:
        return QStringLiteral("pos_y, pos_z");
    }
}

QList<QSqlRecord> ListenerAreaObject::geometryRecords()
{
    QList<QSqlRecord> records;
    for (const QString &prefix : geometryPrefixes())
        records << record(prefix);
    return records;
}

bool ListenerAreaObject::hasCompleteGeometry()
{
    for (const QSqlRecord &geometry : geometryRecords()) {
        if (geometry.isEmpty())
            return false;
    }
    return true;
}

void ListenerAreaObject::deleteFromDb()
{
    execOnId(database(), QStringLiteral("DELETE FROM listener_object_geometry WHERE listener_object_id=?;"), id());
    ListenerObject::deleteFromDb();
}

void ListenerAreaObject::writeToDb()
{
    const QStringList prefixes = geometryPrefixes();
    for (int row = 0; row < prefixes.size(); ++row) {
        const QSqlRecord geometry = record(prefixes.at(row));
        // A row that was never stored has nothing to update.
        if (geometry.isEmpty())
            continue;
        QStringList assignments;
        for (int i = 0; i < geometry.count(); ++i)
            assignments << geometry.fieldName(i) + QStringLiteral(" = ?");
        QSqlQuery query(database());
        query.prepare(QStringLiteral("UPDATE listener_object_geometry SET %1 WHERE listener_object_id=? AND vertex_no=%2;")
                          .arg(assignments.join(QStringLiteral(", ")))
                          .arg(row));
        for (int i = 0; i < geometry.count(); ++i)
            query.addBindValue(geometry.value(i));
        query.addBindValue(id());
        if (!query.exec())
            throw Tebik::DbTransactionFailed(Tebik::failedQueryDetail(query));
    }
    ListenerObject::writeToDb();
}

QSqlRecord ListenerAreaObject::loadRecord(const QString &prefix)
{
    const int row = geometryPrefixes().indexOf(prefix);
    if (row < 0)
        return ListenerObject::loadRecord(prefix);
    QSqlQuery query(database());
    query.prepare(QStringLiteral("SELECT %1 FROM listener_object_geometry WHERE listener_object_id=? AND vertex_no=%2;")
                      .arg(geometryColumns(row))
                      .arg(row));
    query.addBindValue(id());
    if (!query.exec()) {
        qCritical() << "SELECT geometry failed for id" << id() << query.lastError().text();
        return QSqlRecord();
    }
    if (!query.next()) {
        qWarning() << "id" << id() << "not found in" << kTable;
        return QSqlRecord();
    }
    return query.record();
}

} // namespace Tebil
