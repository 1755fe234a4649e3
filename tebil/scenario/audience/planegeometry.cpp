/*
 * Computes the geometry needed to draw a scenario: projections of placed elements, crossings of a
 * line with audience outlines, distances to lines, and the rectangle around the whole scene. The
 * functions keep no state of their own. Most line queries rest on lineOutlineIntersections, whose
 * sorted crossings are gathered over several areas, searched for the farthest point or greatest
 * height, or paired into stretches by clipLineToArea. The distance functions build on one another
 * in the same way, from point to segment to polyline.
 */
#include "tebil/scenario/audience/planegeometry.h"

#include "tebil/scenario/devices/devicesmodel.h"
#include "tebil/scenario/audience/listenerareaobject.h"
#include "tebil/scenario/audience/listenerobjectsmodel.h"
#include "tebil/scenario/loudspeakers/loudspeakercomponentobject.h"
#include "tebil/scenario/loudspeakers/loudspeakersystemobject.h"
#include "tebil/scenario/file/scenariodbmanager.h"

#include <QDebug>
#include <QVector2D>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Tebil::Dad {

namespace {

// Takes the axis into the element's own frame. unmapDirection works in place, hence the local copy
// in double precision.
QVector3D turned(const Tebik::Placement &element, const QVector3D &axis)
{
    Tebik::Point3d direction{axis.x(), axis.y(), axis.z()};
    element.unmapDirection(direction);
    return QVector3D(static_cast<float>(direction.x), static_cast<float>(direction.y),
                     static_cast<float>(direction.z));
}

float singleHypot(double dx, double dy)
{
    return std::hypot(static_cast<float>(dx), static_cast<float>(dy));
}

// The coordinates are subtracted in double and only the difference is narrowed to float, so points
// far from the origin lose no detail.
float distanceBetween(const QPointF &a, const QPointF &b)
{
    return singleHypot(a.x() - b.x(), a.y() - b.y());
}

} // namespace

Tebik::PlaneProjection localProjection(const Tebik::PlaneProjection &projection, const Tebik::Placement &element)
{
    return Tebik::PlaneProjection(turned(element, projection.u), turned(element, projection.v));
}

// Carries the position only; the element's rotation is already in the axes that localProjection
// returns.
QTransform projectedOrigin(const Tebik::PlaneProjection &projection, const Tebik::Placement &element)
{
    const Tebik::Point3d &p = element.position;
    const QPointF origin = projection.project(
        QVector3D(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)));
    return QTransform::fromTranslate(origin.x(), origin.y());
}

QList<QPointF> lineOutlineIntersections(const QLineF &line, const QPolygonF &outline)
{
    QList<QPointF> points;
    // Only neighbouring points form edges, so the outline has to repeat its first point at the end
    // for the closing edge to be tested. An edge parallel to the line yields no bounded
    // intersection and adds nothing.
    for (int i = 0; i + 1 < outline.size(); ++i) {
        QPointF crossing;
        if (line.intersects(QLineF(outline.at(i), outline.at(i + 1)), &crossing) != QLineF::BoundedIntersection)
            continue;
        // The edge that ends at a vertex has taken it already.
        if (qFuzzyCompare(QVector2D(crossing), QVector2D(outline.at(i))))
            continue;
        points.append(crossing);
    }
    const QPointF direction = line.p2() - line.p1();
    // The dot product grows with the distance along the line, so it sorts correctly without being
    // divided by the length: on a line from (0,0) to (10,0), crossings at x = 2 and x = 7 give 20
    // and 70.
    const auto along = [&line, &direction](const QPointF &point) {
        return QPointF::dotProduct(point - line.p1(), direction);
    };
    std::sort(points.begin(), points.end(),
              [&along](const QPointF &a, const QPointF &b) { return along(a) < along(b); });
    return points;
}

bool crossesOutline(const QLineF &line, const QPolygonF &outline)
{
    for (int i = 0; i + 1 < outline.size(); ++i) {
        if (line.intersects(QLineF(outline.at(i), outline.at(i + 1)), nullptr) == QLineF::BoundedIntersection)
            return true;
    }
    return false;
}

QList<QPointF> outlineIntersections(const QLineF &line, const QList<ListenerAreaObject *> &areas)
{
    QList<QPointF> points;
    for (ListenerAreaObject *area : areas)
        points += lineOutlineIntersections(line, area->outline());
    return points;
}

std::optional<QPointF> outerIntersectionSegment(const QLineF &line, const QList<ListenerAreaObject *> &areas)
{
    const QList<QPointF> points = outlineIntersections(line, areas);
    // max_element would return the end iterator for an empty list, which must not be dereferenced.
    if (points.isEmpty())
        return std::nullopt;
    // Squares keep the order of the distances and save the root.
    const auto squaredDistance = [&line](const QPointF &point) {
        const QPointF d = point - line.p1();
        return QPointF::dotProduct(d, d);
    };
    // max_element keeps the first of equally far points.
    return *std::max_element(points.begin(), points.end(), [&squaredDistance](const QPointF &a, const QPointF &b) {
        return squaredDistance(a) < squaredDistance(b);
    });
}

// Returns whole areas, not stretches. A line that lies entirely inside an area meets no edge, so
// that area is not listed.
QList<ListenerAreaObject *> listenerAreaSegmentsOnLine(const QLineF &line, const ListenerObjectsModel *model)
{
    QList<ListenerAreaObject *> crossed;
    if (!model)
        return crossed;
    for (ListenerAreaObject *area : model->listenerAreas()) {
        if (crossesOutline(line, area->outline()))
            crossed.append(area);
    }
    return crossed;
}

double farthestAlongLine(const QLineF &line, const QList<ListenerAreaObject *> &areas)
{
    double highest = 0.0;
    for (ListenerAreaObject *area : areas) {
        for (const QPointF &point : lineOutlineIntersections(line, area->outline())) {
            // A NaN height is no height: it never replaces the highest.
            const double height = area->heightAt(point);
            if (height > highest)
                highest = height;
        }
    }
    return highest;
}

std::vector<AreaSegment> clipLineToArea(ListenerAreaObject *area, const QLineF &line)
{
    std::vector<AreaSegment> segments;
    if (!area)
        return segments;
    // For a line from (2,0) to (12,0) the extended one starts at (-8,0). An area from x = 0 to x =
    // 10 is then met at both 0 and 10 and gives one stretch starting behind the line's own start;
    // without the extension only the crossing at 10 would be found.
    const QLineF extended(line.pointAt(-1.0), line.p2());
    QList<QPointF> points = lineOutlineIntersections(extended, area->outline());
    if (points.size() < 2)
        return segments;
    // Touching a corner before crossing: the touch pairs with nothing.
    if (points.size() == 3)
        points.removeAt(1);
    if (points.size() % 2 != 0) {
        qWarning() << "listener area with odd number" << points.size() << "of intersections unsupported -> IGNORED";
        return segments;
    }
    // Sorted crossings alternate between entering and leaving, so a concave outline met four times
    // gives two stretches: crossings 0 to 1 and 2 to 3.
    for (int k = 0; k + 1 < points.size(); k += 2) {
        const QPointF &entry = points.at(k);
        const QPointF &exit = points.at(k + 1);
        segments.push_back({entry, area->heightAt(entry), exit, area->heightAt(exit)});
    }
    return segments;
}

float distanceToSegment(const QPointF &point, const QLineF &segment)
{
    const QVector2D a(segment.p1());
    const QVector2D d = QVector2D(segment.p2()) - a;
    // The position of the perpendicular foot as a fraction of the segment. For the point (3,4) and
    // a segment from (0,0) to (10,0), t is 30 / 100 = 0.3, the foot is (3,0) and the distance 4.
    // The point (-3,4) gives -0.3 and is measured to the start: 5.
    const float t = QVector2D::dotProduct(QVector2D(point) - a, d) / QVector2D::dotProduct(d, d);
    if (t < 0.0f)
        return distanceBetween(point, segment.p1());
    if (t < 1.0f)
        return distanceBetween(point, segment.pointAt(t));
    // Also a segment of length 0, whose t is not a number.
    return distanceBetween(point, segment.p2());
}

float distanceToPolyline(const QPointF &point, const QPolygonF &polyline)
{
    float nearest = std::numeric_limits<float>::infinity();
    for (int i = 0; i + 1 < polyline.size(); ++i) {
        const QPointF &a = polyline.at(i);
        const QPointF &b = polyline.at(i + 1);
        if (std::isnan(a.y()) || std::isnan(b.y()))
            continue;
        const float distance = distanceToSegment(point, QLineF(a, b));
        if (distance < nearest)
            nearest = distance;
    }
    return nearest;
}

QRectF sceneBoundingRect(ListenerObjectsModel *listeners, const QList<LoudspeakerSystemObject *> &systems)
{
    // united ignores a null rectangle, so starting with one does not pull the origin into the
    // result.
    QRectF bounds;
    if (listeners) {
        for (int row = 0; row < listeners->rowCount(); ++row) {
            if (ListenerObject *object = listeners->listenerObjectAt(row))
                bounds = bounds.united(object->boundingRect());
        }
    }
    for (LoudspeakerSystemObject *system : systems) {
        const QVector3D position = system->position();
        // A rectangle without any size would be null and dropped by united; the 0.1 sides make the
        // position count. The position is the square's corner, not its centre.
        bounds = bounds.united(QRectF(position.x(), position.y(), 0.1, 0.1));
    }
    return bounds.isNull() ? QRectF(-10, -10, 20, 20) : bounds;
}

QRectF sceneBoundingRect(const ScenarioDbManager *manager)
{
    const DevicesModel *devices = manager->devicesModel();
    return sceneBoundingRect(manager->listenerObjectsModel(),
                             devices ? devices->loudspeakerSystems() : QList<LoudspeakerSystemObject *>());
}

// For example, a stacked array at height 1.0 with three components of extent 0.3 ends at 1.9; one
// that is not stacked gives 1.0.
double arrayEndHeight(LoudspeakerSystemObject *system)
{
    double height = system->value(QStringLiteral("ls.pos_z")).toDouble();
    if (system->isStacked()) {
        // A stacked array grows upwards from where it stands.
        const int count = system->componentCount();
        for (int i = 0; i < count; ++i)
            height += system->component(i)->componentInfo().extent();
    }
    return height;
}

} // namespace Tebil::Dad
