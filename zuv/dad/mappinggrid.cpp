/*
 * Lays sample points over a rectangle and decides which of them matter for an outline.
 * mappingGridSize turns a resolution into counts, mappingGrid places the points row by row, and
 * levelMask walks points in such an order. For each row it reduces the outline to sorted x ranges
 * once, then sweeps points and ranges together instead of testing every point against every edge.
 */
#include "zuv/dad/mappinggrid.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace Zuv {
namespace Dad {

namespace {

constexpr int minimumPoints = 5;
constexpr int maximumPoints = 500;

int pointsAlong(double length, double resolution)
{
    // A length of 12.4 at a resolution of 0.5 gives 24.8, so 25 points; a length of 1 gives 2,
    // which is raised to 5.
    const double n = std::round(length / resolution);
    // A resolution of 0 or below, or none at all, gets the finest grid rather than an endless one.
    if (std::isnan(n) || resolution <= 0.0)
        return maximumPoints;
    return static_cast<int>(std::clamp(n, double(minimumPoints), double(maximumPoints)));
}

//! Whether the segment crosses the closed rectangle (Liang-Barsky clipping).
bool segmentTouchesRect(const QPointF &a, const QPointF &b, const QRectF &rect)
{
    // t0 and t1 bound the part of the segment still inside the borders checked so far. From (-5,
    // 5) to (5, 5) against a square from 0 to 10, the left border raises t0 to 0.5 and the right
    // one's 1.5 leaves t1 at 1, so it touches.
    double t0 = 0.0;
    double t1 = 1.0;
    const double dx = b.x() - a.x();
    const double dy = b.y() - a.y();
    const double p[] = {-dx, dx, -dy, dy};
    const double q[] = {a.x() - rect.left(), rect.right() - a.x(), a.y() - rect.top(), rect.bottom() - a.y()};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0) {
            if (q[i] < 0.0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0.0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return false;
    }
    return true;
}

/*!
 * The x ranges where the area inside the closed outline meets the band
 * lo <= y <= hi, sorted and merged: the edges' pieces within the band and
 * the area's spans along both border lines of the band.
 */
void outlineInBand(const QPolygonF &outline, double lo, double hi, std::vector<std::pair<double, double>> &ranges)
{
    // Both sources of ranges are needed: edges alone miss a band lying wholly inside the area, and
    // border lines alone miss a corner that ends within the band.
    ranges.clear();
    const int n = outline.size();
    std::vector<double> crossings;
    for (const double border : {lo, hi}) {
        crossings.clear();
        for (int i = 0; i < n; ++i) {
            const QPointF &a = outline.at(i);
            const QPointF &b = outline.at((i + 1) % n);
            // A corner on the border counts with the smaller y side, so a closed outline gives an
            // even number of crossings, which pair up after sorting. The test also rules out a
            // zero divisor.
            if ((a.y() <= border) != (b.y() <= border))
                crossings.push_back(a.x() + (border - a.y()) * (b.x() - a.x()) / (b.y() - a.y()));
        }
        std::sort(crossings.begin(), crossings.end());
        for (std::size_t i = 0; i + 1 < crossings.size(); i += 2)
            ranges.emplace_back(crossings[i], crossings[i + 1]);
    }
    for (int i = 0; i < n; ++i) {
        const QPointF &a = outline.at(i);
        const QPointF &b = outline.at((i + 1) % n);
        if (std::max(a.y(), b.y()) < lo || std::min(a.y(), b.y()) > hi)
            continue;
        double t0 = 0.0;
        double t1 = 1.0;
        const double dy = b.y() - a.y();
        if (dy != 0.0) {
            const double tLo = (lo - a.y()) / dy;
            const double tHi = (hi - a.y()) / dy;
            t0 = std::max(t0, std::min(tLo, tHi));
            t1 = std::min(t1, std::max(tLo, tHi));
        }
        const double x0 = a.x() + t0 * (b.x() - a.x());
        const double x1 = a.x() + t1 * (b.x() - a.x());
        ranges.emplace_back(std::min(x0, x1), std::max(x0, x1));
    }
    std::sort(ranges.begin(), ranges.end());
    // Merges in place: 0..2, 1..3, 5..6 becomes 0..3, 5..6. As the ranges are sorted by start,
    // comparing with the last merged one is enough.
    std::size_t merged = 0;
    for (std::size_t i = 1; i < ranges.size(); ++i) {
        if (ranges[i].first <= ranges[merged].second)
            ranges[merged].second = std::max(ranges[merged].second, ranges[i].second);
        else
            ranges[++merged] = ranges[i];
    }
    if (!ranges.empty())
        ranges.resize(merged + 1);
}

} // namespace

QSize mappingGridSize(const QRectF &rect, double resolution)
{
    return QSize(pointsAlong(rect.width(), resolution), pointsAlong(rect.height(), resolution));
}

QVector<QVector3D> mappingGrid(const QRectF &rect, const QSize &size,
                              const std::function<double(const QPointF &)> &height)
{
    const int columns = size.width();
    const int rows = size.height();
    QVector<QVector3D> points;
    points.reserve(rows * columns);
    for (int row = 0; row < rows; ++row) {
        // Points sit at cell centres: a height of 10 in 5 rows gives offsets 1, 3, 5, 7 and 9.
        const double y = rect.top() + (row + 0.5) * rect.height() / rows;
        for (int column = 0; column < columns; ++column) {
            const double x = rect.left() + (column + 0.5) * rect.width() / columns;
            points.append(QVector3D(float(x), float(y), float(height(QPointF(x, y)))));
        }
    }
    return points;
}

int mappingLevelCount(int rows, int columns)
{
    // Each level stands for a factor of 3 in the shorter side: 14 points give 1, 15 give 2 and 500
    // give 5.
    return static_cast<int>(std::ceil(std::log(std::min(rows, columns) / 4.9) / std::log(3.0)));
}

bool rectTouchesOutline(const QRectF &rect, const QPolygonF &outline)
{
    // The tiny margin gives a flat outline's bounding box an area, without which intersects()
    // finds nothing.
    if (outline.isEmpty() || !rect.intersects(outline.boundingRect().adjusted(-1e-9, -1e-9, 1e-9, 1e-9)))
        return false;
    // Inside the area altogether, or an edge of it runs through the rectangle.
    if (outline.containsPoint(rect.center(), Qt::OddEvenFill))
        return true;
    for (int i = 1; i < outline.size(); ++i)
        if (segmentTouchesRect(outline.at(i - 1), outline.at(i), rect))
            return true;
    // The closing edge, since the outline need not repeat its first point.
    return segmentTouchesRect(outline.last(), outline.first(), rect);
}

QVector<bool> levelMask(const QVector<QVector3D> &points, const QSizeF &cell, const QPolygonF &outline,
                        QVector<QVector3D> &sent)
{
    QVector<bool> mask(points.size(), false);
    sent.clear();
    if (outline.isEmpty())
        return mask;
    sent.reserve(points.size());
    const double halfWidth = cell.width();
    const double halfHeight = cell.height();
    std::vector<std::pair<double, double>> spans;
    for (int first = 0; first < points.size();) {
        const float y = points.at(first).y();
        int end = first;
        // Exact comparison works because mappingGrid gives all points of a row the same float y.
        while (end < points.size() && points.at(end).y() == y)
            ++end;
        outlineInBand(outline, y - halfHeight, y + halfHeight, spans);
        auto span = spans.cbegin();
        for (int i = first; i < end; ++i) {
            const QVector3D &p = points.at(i);
            const double left = p.x() - halfWidth;
            const double right = p.x() + halfWidth;
            // span only moves forward, so the points of a row must come in ascending x.
            while (span != spans.cend() && span->second < left)
                ++span;
            if (span != spans.cend() && span->first <= right) {
                mask[i] = true;
                // sent keeps the order of points, so its entries match the true flags of the mask
                // one by one.
                sent.append(p);
            }
        }
        first = end;
    }
    return mask;
}

} // namespace Dad
} // namespace Zuv
