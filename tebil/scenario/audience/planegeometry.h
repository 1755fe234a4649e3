#pragma once

#include "tebik/dsp/geometry/placement.h"
#include "tebik/dsp/geometry/planeprojection.h"

#include <QLineF>
#include <QList>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QTransform>

#include <optional>
#include <vector>

namespace Tebil {

class ListenerAreaObject;
class ListenerObjectsModel;
class LoudspeakerSystemObject;
class ScenarioDbManager;

namespace Dad {

//! A stretch of a line inside an audience area, with the audience height at both ends.
struct AreaSegment
{
    QPointF start;
    double startHeight = 0.0;
    QPointF end;
    double endHeight = 0.0;
};

//! The view plane in the element's own frame, so that it can be drawn in the element's coordinates.
Tebik::PlaneProjection localProjection(const Tebik::PlaneProjection &projection, const Tebik::Placement &element);
//! Translates by the projection of the element's position.
QTransform projectedOrigin(const Tebik::PlaneProjection &projection, const Tebik::Placement &element);

/*!
 * Where the line meets the edges of a closed outline, sorted from the line's
 * first point towards its second. A vertex counts once, for the edge that
 * ends there.
 */
QList<QPointF> lineOutlineIntersections(const QLineF &line, const QPolygonF &outline);
//! Whether the line meets any edge of the outline, a vertex included.
bool crossesOutline(const QLineF &line, const QPolygonF &outline);
//! The intersections with each area's outline, area after area.
QList<QPointF> outlineIntersections(const QLineF &line, const QList<ListenerAreaObject *> &areas);
//! The intersection farthest from the line's first point; none without any.
std::optional<QPointF> outerIntersectionSegment(const QLineF &line, const QList<ListenerAreaObject *> &areas);
//! The model's audience areas whose outline the line crosses, in model order.
QList<ListenerAreaObject *> listenerAreaSegmentsOnLine(const QLineF &line, const ListenerObjectsModel *model);
//! The greatest audience height where the line meets the areas' outlines; never below 0.
double farthestAlongLine(const QLineF &line, const QList<ListenerAreaObject *> &areas);
/*!
 * The stretches of the line inside the area. The line is first extended
 * backwards by its own length, so the part of the area just behind its start
 * is found too. An odd number of crossings beyond 3 cannot be paired: it is
 * logged and gives nothing.
 */
std::vector<AreaSegment> clipLineToArea(ListenerAreaObject *area, const QLineF &line);

//! Distance from the point to the segment, in single precision; a point segment gives the distance to it.
float distanceToSegment(const QPointF &point, const QLineF &segment);
//! The least distance to a segment of the polyline; segments with a NaN y are gaps. +inf without any segment.
float distanceToPolyline(const QPointF &point, const QPolygonF &polyline);

/*!
 * The plan rectangle holding the listener objects and the loudspeaker
 * systems (each as a 0.1 m square at its position); (-10, -10, 20, 20)
 * when there is nothing.
 */
QRectF sceneBoundingRect(ListenerObjectsModel *listeners, const QList<LoudspeakerSystemObject *> &systems);
//! The same over the scenario's listener objects and loudspeaker systems.
QRectF sceneBoundingRect(const ScenarioDbManager *manager);

//! The height of the array's top: its position, plus the components' extents when it is stacked.
double arrayEndHeight(LoudspeakerSystemObject *system);

} // namespace Dad
} // namespace Tebil
