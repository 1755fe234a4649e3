/*
 * Backs a listener object with its row in the table listener_object. The getters read fields by
 * number, and those numbers are positions in the list from columnsForFileVersion(), so the list
 * and the valueAt() calls must change together. Loading and deleting find the row by its id.
 * ListenerPosition is the plain case: one point, with no geometry records.
 */
#include "tebil/scenario/listenerobject.h"

#include "tebil/db/dberrors.h"
#include "tebil/db/rowfunctions.h"
#include "tebil/scenario/listenerobjectsmodel.h"
#include "tebil/scenario/objectactions.h"

#include <QCoreApplication>
#include <QSqlQuery>

#include <algorithm>

namespace Tebil {

namespace {

const QString kTable = QStringLiteral("listener_object");

// A value that is no number converts to 0 and so lands at the origin.
double clamped(const QVariant &value, double limit)
{
    return std::clamp(value.toDouble(), -limit, limit);
}

} // namespace

ListenerObject::ListenerObject(ListenerObjectsModel *model, const QSqlRecord &record)
    : AbstractPersistentObject(model, record)
    , mActions(createObjectActions(this))
{
    // Reading a later field loads the whole row now, so the object never
    // works on the model's shorter record.
    isComputed();
    if (mActions) {
        mActions->addCheckableAction(QStringLiteral("is_computed"),
                                     QCoreApplication::translate("Tebil::ListenerObjectsModel",
                                                                 "Compute Field in Simulation"));
    }
}

QStringList ListenerObject::columnsForFileVersion(int fileVersion)
{
    // The order fixes the field numbers: id is 0, pos_x 3, colour 7, is_computed 8. Version 7
    // gives eight columns, version 8 nine and version 24 ten; a new column belongs at the end, or
    // the numbers shift.
    QStringList columns = QString::fromLatin1("id object_type name pos_x pos_y pos_z dir_phi colour")
                              .split(QLatin1Char(' '));
    if (fileVersion >= 8)
        columns << QStringLiteral("is_computed");
    if (fileVersion >= 24)
        columns << QStringLiteral("mapping_resolution");
    return columns;
}

ListenerObjectsModel *ListenerObject::listenerModel() const
{
    return static_cast<ListenerObjectsModel *>(model());
}

int ListenerObject::objectType()
{
    return valueAt(1).toInt();
}

QVector3D ListenerObject::position()
{
    return QVector3D(valueAt(3).toFloat(), valueAt(4).toFloat(), valueAt(5).toFloat());
}

QColor ListenerObject::colour()
{
    return QColor(valueAt(7).toString());
}

void ListenerObject::setColour(const QColor &colour)
{
    // The name has the form #rrggbb, so an alpha value is not stored.
    setValue(QStringLiteral("colour"), colour.name());
}

bool ListenerObject::isComputed()
{
    return valueAt(8).toBool();
}

QList<QAction *> ListenerObject::actions() const
{
    return mActions ? mActions->actions() : QList<QAction *>();
}

bool ListenerObject::isValid()
{
    return true;
}

void ListenerObject::deleteFromDb()
{
    QSqlQuery query(database());
    query.prepare(QStringLiteral("DELETE FROM %1 WHERE id=?;").arg(kTable));
    query.addBindValue(id());
    execOrThrow(query);
}

void ListenerObject::writeToDb()
{
    updateRecord(database(), record(QString()), kTable);
}

QSqlRecord ListenerObject::loadRecord(const QString &prefix)
{
    if (!prefix.isEmpty())
        return QSqlRecord();
    // Without a model the version counts as 0, which asks for the eight basic columns.
    return selectRecord(database(), kTable, columnsForFileVersion(model() ? model()->scenarioFileVersion() : 0), id());
}

QStringList ListenerObject::dependentColumns(const QString &)
{
    return {};
}

void ListenerObject::adjustValue(const QString &column, QVariant &value)
{
    // For example, a pos_x of 12000 becomes 10000 and a pos_z of -1500 becomes -1000; other
    // columns pass unchanged.
    if (column == QLatin1String("pos_x") || column == QLatin1String("pos_y"))
        value = clamped(value, 10000.0);
    else if (column == QLatin1String("pos_z"))
        value = clamped(value, 1000.0);
}

ListenerPosition::ListenerPosition(ListenerObjectsModel *model, const QSqlRecord &record)
    : ListenerObject(model, record)
{
}

WeightedPoints ListenerPosition::weightedPoints(double)
{
    // The resolution plays no part, as a single point has no surface to sample.
    const Tebik::Point point{valueAt(3).toFloat(), valueAt(4).toFloat(), valueAt(5).toFloat()};
    return {qMakePair(point, 1.0)};
}

QList<QSqlRecord> ListenerPosition::geometryRecords()
{
    return {};
}

QRectF ListenerPosition::boundingRect()
{
    // The position is a corner of the square, not its centre. The size must not be zero: Qt treats
    // a rectangle without width and height as null and leaves it out when uniting rectangles.
    return QRectF(valueAt(3).toDouble(), valueAt(4).toDouble(), 0.1, 0.1);
}

} // namespace Tebil
