#pragma once

#include <functional>

#include "tebil/scenario/audience/listenerobject.h"

#include <QIcon>
#include <QList>
#include <QMap>
#include <QPainterPath>
#include <QPointF>
#include <QPolygonF>
#include <QSet>
#include <QSize>
#include <QVector3D>

QT_BEGIN_NAMESPACE
class QPainter;
QT_END_NAMESPACE

namespace Tebil {

/*!
 * An audience area: a listener object that covers a surface, flat or rising
 * towards the back. Its dimensions are held in one or two rows of
 * "listener_object_geometry" (vertex 0, and for trapezia and annular sectors
 * vertex 1), addressed as "rect.*" (rectangle), "geom.*" and "geom2.*".
 *
 * A shape implements the plan geometry below, fills the dependencies of its
 * computed keys and calls repaintShapeIcon from its constructor. Angles are
 * degrees counter-clockwise from +x; d = (cos phi, sin phi) runs from the
 * front to the back, n = (sin phi, -cos phi) is its clockwise normal.
 */
class ListenerAreaObject : public ListenerObject
{
    Q_OBJECT

public:
    ListenerAreaObject(ListenerObjectsModel *model, const QSqlRecord &record);

    //! The shape icon, whatever the variant.
    QIcon icon(int variant) const override;

    //! The mapping grid at the resolution, each point with weight 1/N.
    WeightedPoints weightedPoints(double resolution = 1.0) override;
    //! The shape's geometry rows, row 0 first; a missing row is an empty record.
    QList<QSqlRecord> geometryRecords() override;
    //! The column-group prefixes of the geometry rows ("rect", "geom", "geom2"), row 0 first.
    QStringList geometryPrefixes();
    //! The bounding rectangle of the outline.
    QRectF boundingRect() override;

    //! Closed outline in plan: the last point equals the first.
    virtual QPolygonF outline() = 0;
    //! Height of the audience surface above a plan point, also outside the outline.
    virtual double heightAt(const QPointF &point) = 0;
    /*!
     * The same height as a function that has read the shape once, for the
     * many points of a grid: each heightAt() reads the shape's values again.
     * Used in the GUI thread while the area lives.
     */
    virtual std::function<double(const QPointF &)> heightField()
    {
        return [this](const QPointF &point) { return heightAt(point); };
    }
    //! The plan point halfway along the shape's axis.
    virtual QPointF centre() = 0;
    //! False for curved shapes, whose profile the side view draws with splines.
    virtual bool isPolygonal() const = 0;
    //! Points on the surface where levels are computed; resolution in points per metre.
    virtual QList<QVector3D> mappingGrid(double resolution) = 0;
    //! Size of the surface in square metres.
    virtual double surfaceArea() = 0;
    //! Perpendicular to the surface, as long as the surface is large; its sign means nothing.
    virtual QVector3D normal() = 0;
    //! Drag handles of the plan view in index order; index 0 turns the area.
    virtual QList<QPointF> handles() = 0;
    //! The outline as a path; curved shapes give their arcs.
    virtual QPainterPath painterPath();
    /*!
     * Moves a handle to a plan point and writes the columns as computed
     * (clamped by the shape, not by the column limits). Returns the changed
     * keys with their dependents; index 0 is aimAt.
     */
    virtual QSet<QString> moveHandle(int index, const QPointF &point) = 0;

    //! Whether a change of the key changes the level distribution.
    static bool affectsDistribution(const QString &key);
    QVector3D centre3D();
    //! The point the shape is placed by (pos_x, pos_y): its front centre, or the centre of its circle.
    QPointF referencePoint();
    //! The fields pos_x, pos_y, pos_z of each geometry record; a missing field gives 0.
    QList<QVector3D> geometryVertices();
    //! moveHandle, then somethingChanged for every changed key.
    void moveHandleAndNotify(int index, const QPointF &point);
    //! Turns the area about its reference point to face the point.
    QSet<QString> aimAt(const QPointF &point);
    //! False when a geometry row is missing.
    bool hasCompleteGeometry();
    //! The painter path flattened finely, as outline of curved shapes.
    QPolygonF outlineFromPath();
    //! Position in the drawing order: areas sorted stably by height; -1 when not in the model.
    int stackingIndex();

Q_SIGNALS:
    void distributionExportRequested();

protected:
    //! The pixmap size of the shape icon.
    virtual QSize shapeIconSize() const = 0;
    //! Draws the shape into its icon pixmap with the pen and brush set.
    virtual void drawShapeIcon(QPainter &painter) const = 0;
    void repaintShapeIcon(const QColor &colour);

    //! Stored key -> the computed keys that change with it; filled by the shape's constructor.
    QMap<QString, QStringList> dependencies;
    QIcon shapeIcon;

    void deleteFromDb() override;
    void writeToDb() override;
    QSqlRecord loadRecord(const QString &prefix) override;
    QStringList dependentColumns(const QString &column) override;
    void aboutToSetValue(const QString &column, const QVariant &value) override;

    //! Reference point, height and direction from the main row, with d and n of the direction.
    struct Placement
    {
        QPointF p0;
        double z0 = 0.0;
        double phi = 0.0;
        QPointF d;
        QPointF n;
    };
    Placement placement();

    //! A length as the shapes keep it: at most 5000, at least 0.01 (also for a NaN).
    static double clampedLength(double value);
    //! A rise as the shapes keep it: at most 1000, at least 0 (also for a NaN).
    static double clampedRise(double value);
    //! A coordinate of the reference point, within [-10000, 10000].
    static double clampedCoordinate(double value);
    static double dot(const QPointF &a, const QPointF &b) { return QPointF::dotProduct(a, b); }
    //! The unit vector of a direction in degrees.
    static QPointF unitVector(double degrees);
    /*!
     * Distance of a point from the line through a and b, on either side; in
     * single precision, as the plan's vector maths measures it. The distance
     * from a when a and b coincide.
     */
    static double distanceToLine(const QPointF &a, const QPointF &b, const QPointF &point);
    //! Writes the reference point clamped into the plan; the changed keys.
    QSet<QString> storeReferencePoint(const QPointF &p0);
    /*!
     * Writes the length of a surface that rises by the rise along it from a
     * total sloped length: the column becomes start + sqrt(q), q = total^2 -
     * rise^2 limited to [1e-4, maxSquare]. The value is the sloped length
     * that results.
     */
    WriteResult writeSlopedLength(const QString &column, double total, double rise, double start, double maxSquare);

private:
    QString geometryColumns(int row);
};

} // namespace Tebil
