#pragma once

#include <QList>
#include <QPolygonF>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QVector>
#include <QVector3D>

#include <functional>

namespace Zuv {
namespace Dad {

//! Columns (width) and rows (height) of a map over the rectangle: the sides over the resolution, within 5 to 500.
QSize mappingGridSize(const QRectF &rect, double resolution);

/*!
 * The grid of a map over the rectangle, row-major: cell centres, row 0 at
 * the rectangle's top (its least y), each at the height the function gives.
 */
QVector<QVector3D> mappingGrid(const QRectF &rect, const QSize &size,
                              const std::function<double(const QPointF &)> &height);

//! Refinement levels of a grid: ceil(ln(min(rows, columns) / 4.9) / ln 3), at least 1 from 5 points a side.
int mappingLevelCount(int rows, int columns);

//! Whether the rectangle and the area inside the closed outline share any point.
bool rectTouchesOutline(const QRectF &rect, const QPolygonF &outline);

/*!
 * Which points of a level to send: those whose rectangle of twice the cell
 * size, centred on them, touches the area (as rectTouchesOutline tells).
 * Fills sent with them, in order. The points come in rows of equal y with
 * growing x, as grids and their levels hold them; each row is tested
 * against the outline once.
 */
QVector<bool> levelMask(const QVector<QVector3D> &points, const QSizeF &cell, const QPolygonF &outline,
                        QVector<QVector3D> &sent);

} // namespace Dad
} // namespace Zuv
