/*
 * Supplies what audience areas share beside their own geometry: database access to the geometry
 * rows, limits for dimensions, the placement read from the main row, and the icon. The position of
 * a prefix in geometryPrefixes() is the vertex_no of its row, for loading and storing alike, so
 * that order is part of the stored data. A dragged handle goes through moveHandleAndNotify() to
 * the shape's moveHandle(), which writes the columns and returns the changed keys, and the signals
 * follow. The placement depends on the column order of the main record, which is read by index.
 */
#include "tebil/scenario/audience/listenerareaobject.h"

#include "tebil/db/rowfunctions.h"
#include "tebil/scenario/audience/listenerobjectsmodel.h"
#include "tebil/scenario/objectactions.h"
#include "tebil/scenario/scenariostyle.h"

#include <QDebug>
#include <QPainter>
#include <QPixmap>
#include <QSqlError>
#include <QSqlQuery>
#include <QTransform>
#include <QVector2D>

#include <algorithm>
#include <cmath>

namespace Tebil {

namespace {

const QString kTable = QStringLiteral("listener_object");

} // namespace

ListenerAreaObject::ListenerAreaObject(ListenerObjectsModel *model, const QSqlRecord &record)
    : ListenerObject(model, record)
{
    if (ObjectActions *actions = objectActions())
        actions->addTriggeredAction(tr("Export Distribution..."), [this] { Q_EMIT distributionExportRequested(); });
}

QIcon ListenerAreaObject::icon(int) const
{
    return shapeIcon;
}

WeightedPoints ListenerAreaObject::weightedPoints(double resolution)
{
    const QList<QVector3D> grid = mappingGrid(resolution);
    WeightedPoints points;
    points.reserve(grid.size());
    // The weights add up to 1. For an empty grid the quotient is infinite but unused, because the
    // loop does not run.
    const double weight = 1.0 / grid.size();
    for (const QVector3D &point : grid)
        points << qMakePair(Tebik::Point{point.x(), point.y(), point.z()}, weight);
    return points;
}

QRectF ListenerAreaObject::boundingRect()
{
    return outline().boundingRect();
}

QPainterPath ListenerAreaObject::painterPath()
{
    QPainterPath path;
    path.addPolygon(outline());
    return path;
}

bool ListenerAreaObject::affectsDistribution(const QString &key)
{
    // Works by exclusion: a key not named here counts as changing the levels, so a new purely
    // descriptive column has to be added to this list.
    return key != QLatin1String("name") && key != QLatin1String("colour") && key != QLatin1String("is_computed");
}

QVector3D ListenerAreaObject::centre3D()
{
    const QPointF middle = centre();
    return QVector3D(float(middle.x()), float(middle.y()), float(heightAt(middle)));
}

QList<QVector3D> ListenerAreaObject::geometryVertices()
{
    QList<QVector3D> vertices;
    for (const QSqlRecord &geometry : geometryRecords()) {
        const auto field = [&geometry](const char *name) {
            const QString column = QString::fromLatin1(name);
            // The second row is loaded with fewer columns than the first. A trapezium's has just
            // pos_y, so its vertex is (0, pos_y, 0).
            return geometry.contains(column) ? geometry.value(column).toFloat() : 0.0f;
        };
        vertices << QVector3D(field("pos_x"), field("pos_y"), field("pos_z"));
    }
    return vertices;
}

void ListenerAreaObject::moveHandleAndNotify(int index, const QPointF &point)
{
    // All columns are written before the first signal goes out, so a receiver that reads the area
    // back does not meet a half-moved shape. The order of the signals is that of a QSet, hence
    // unspecified.
    const QSet<QString> changed = moveHandle(index, point);
    for (const QString &key : changed)
        Q_EMIT somethingChanged(key);
}

QSet<QString> ListenerAreaObject::aimAt(const QPointF &point)
{
    // atan2 gives -180 to 180, and the negative half is shifted up by a turn: a point straight
    // below the reference point gives -90, stored as 270. A point on the reference point itself
    // gives 0.
    double phi = std::atan2(point.y() - valueAt(4).toDouble(), point.x() - valueAt(3).toDouble()) * 180.0 / M_PI;
    if (phi < 0.0)
        phi += 360.0;
    return updateValue(QStringLiteral("dir_phi"), phi);
}

bool ListenerAreaObject::hasCompleteGeometry()
{
    for (const QSqlRecord &geometry : geometryRecords()) {
        // loadRecord() returns an empty record both for a row that does not exist and for a failed
        // query, so either makes the geometry incomplete.
        if (geometry.isEmpty())
            return false;
    }
    return true;
}

QPolygonF ListenerAreaObject::outlineFromPath()
{
    // Flattened as if drawn a hundred times larger: a hundredth of the usual error.
    const QPolygonF fine = painterPath().toFillPolygon(QTransform::fromScale(100.0, 100.0));
    // Undoes the enlargement above; the two factors must stay reciprocal or the outline no longer
    // matches the plan.
    return QTransform::fromScale(0.01, 0.01).map(fine);
}

int ListenerAreaObject::stackingIndex()
{
    ListenerObjectsModel *owner = listenerModel();
    if (!owner)
        return -1;
    // A stable sort lets areas of equal height keep the order of the model: with heights 0, 2, 0
    // the third area gets index 1 and the second index 2.
    QList<ListenerAreaObject *> areas = owner->listenerAreas();
    std::stable_sort(areas.begin(), areas.end(), [](ListenerAreaObject *a, ListenerAreaObject *b) {
        return a->valueAt(5).toDouble() < b->valueAt(5).toDouble();
    });
    return areas.indexOf(this);
}

// Uses the pure virtual shapeIconSize() and drawShapeIcon(), so it cannot be called from this
// class's constructor, where the shape's versions do not exist yet.
void ListenerAreaObject::repaintShapeIcon(const QColor &colour)
{
    const auto paint = [this, &colour](const QColor &border) {
        QPixmap pixmap(shapeIconSize());
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(border, 2.0));
        painter.setBrush(colour);
        drawShapeIcon(painter);
        return pixmap;
    };
    // The same shape is painted twice, differing in the border colour, so that the active state
    // can stand out.
    QIcon fresh(paint(listenerObjectBorderColour()));
    fresh.addPixmap(paint(listenerObjectBorderActiveColour()), QIcon::Active, QIcon::Off);
    shapeIcon = fresh;
}

QStringList ListenerAreaObject::geometryPrefixes()
{
    // The number of prefixes decides how many geometry rows are read and written for the type.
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
    // Row 1 holds only what the shape adds to row 0, for instance the outer radius of an annular
    // sector. writeToDb() takes its column names from the loaded record, so this choice also fixes
    // what is updated.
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

void ListenerAreaObject::deleteFromDb()
{
    QSqlQuery query(database());
    query.prepare(QStringLiteral("DELETE FROM listener_object_geometry WHERE listener_object_id=?;"));
    query.addBindValue(id());
    // The geometry rows go before the object they refer to. If this throws, the base class is not
    // reached and the object's own row stays.
    execOrThrow(query);
    ListenerObject::deleteFromDb();
}

void ListenerAreaObject::writeToDb()
{
    const QStringList prefixes = geometryPrefixes();
    for (int row = 0; row < prefixes.size(); ++row) {
        const QSqlRecord geometry = record(prefixes.at(row));
        // A row that was never stored has nothing to update, and an empty
        // assignment would fail every other write of the batch.
        if (geometry.isEmpty())
            continue;
        QStringList assignments;
        // Builds "pos_x = ?, pos_y = ?, pos_z = ?" for row 0. The values are bound below in the
        // same field order and the id last, matching the placeholder in the WHERE clause.
        for (int i = 0; i < geometry.count(); ++i)
            assignments << geometry.fieldName(i) + QStringLiteral(" = ?");
        QSqlQuery query(database());
        query.prepare(QStringLiteral("UPDATE listener_object_geometry SET %1 WHERE listener_object_id=? AND vertex_no=%2;")
                          .arg(assignments.join(QStringLiteral(", ")))
                          .arg(row));
        for (int i = 0; i < geometry.count(); ++i)
            query.addBindValue(geometry.value(i));
        query.addBindValue(id());
        execOrThrow(query);
    }
    ListenerObject::writeToDb();
}

QSqlRecord ListenerAreaObject::loadRecord(const QString &prefix)
{
    // A prefix that is no geometry row of this type gives -1 and is left to the base class;
    // otherwise the index is the vertex_no to select.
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

QStringList ListenerAreaObject::dependentColumns(const QString &column)
{
    // A key without an entry gives an empty list, so it has no computed keys to report.
    return dependencies.value(column);
}

void ListenerAreaObject::aboutToSetValue(const QString &column, const QVariant &value)
{
    // Takes the colour from the argument and not from the column, which need not hold the new
    // value yet.
    if (column == QLatin1String("colour"))
        repaintShapeIcon(QColor(value.toString()));
}

double ListenerAreaObject::clampedLength(double value)
{
    // The argument order matters for a NaN: std::min returns its first argument when the
    // comparison fails, so the NaN goes on to the test below, fails it and becomes 0.01. With the
    // arguments swapped it would become 5000.
    value = std::min(value, 5000.0);
    return value > 0.01 ? value : 0.01;
}

double ListenerAreaObject::clampedRise(double value)
{
    value = std::min(value, 1000.0);
    return value > 0.0 ? value : 0.0;
}

double ListenerAreaObject::clampedCoordinate(double value)
{
    return std::clamp(value, -10000.0, 10000.0);
}

QPointF ListenerAreaObject::unitVector(double degrees)
{
    const double radians = degrees * M_PI / 180.0;
    return QPointF(std::cos(radians), std::sin(radians));
}

QPointF ListenerAreaObject::referencePoint()
{
    return placement().p0;
}

ListenerAreaObject::Placement ListenerAreaObject::placement()
{
    Placement placed;
    // Columns 3 and 4 are the plan position, 5 the height and 6 the direction. aimAt() and
    // stackingIndex() use the same indices, so a change of the column order affects all three.
    placed.p0 = QPointF(valueAt(3).toDouble(), valueAt(4).toDouble());
    placed.z0 = valueAt(5).toDouble();
    placed.phi = valueAt(6).toDouble();
    placed.d = unitVector(placed.phi);
    // d turned clockwise by a quarter: for phi 0, d is (1, 0) and n is (0, -1).
    placed.n = QPointF(placed.d.y(), -placed.d.x());
    return placed;
}

double ListenerAreaObject::distanceToLine(const QPointF &a, const QPointF &b, const QPointF &point)
{
    const QVector2D start(a);
    const QVector2D p(point);
    const QVector2D u = (QVector2D(b) - start).normalized();
    return u.isNull() ? (p - start).length() : p.distanceToLine(start, u);
}

QSet<QString> ListenerAreaObject::storeReferencePoint(const QPointF &p0)
{
    QSet<QString> changed = updateValue(QStringLiteral("pos_x"), clampedCoordinate(p0.x()));
    changed += updateValue(QStringLiteral("pos_y"), clampedCoordinate(p0.y()));
    return changed;
}

AbstractPersistentObject::WriteResult ListenerAreaObject::writeSlopedLength(const QString &column, double total,
                                                                           double rise, double start,
                                                                           double maxSquare)
{
    // Keeps the length within its limits whatever the rise.
    double q = total * total - rise * rise;
    if (q > maxSquare)
        q = maxSquare;
    // Written as a negation so that a NaN is caught too. A total of 3 with a rise of 5 gives q =
    // -16, raised to 1e-4, so the length becomes 0.01.
    if (!(q > 1e-4))
        q = 1e-4;
    WriteResult result;
    result.changedColumns = updateValue(column, start + std::sqrt(q));
    // Recomputed from the limited q, so the caller gets the length that was reached, not the one
    // asked for.
    result.value = std::sqrt(q + rise * rise);
    return result;
}

} // namespace Tebil
