// The grids of sound-pressure maps: their size from a rectangle and a
// resolution, the number of refinement levels, the cell centres, and which
// points a level sends for an outline.

#include "zuv/dad/mappinggrid.h"

#include <gtest/gtest.h>

#include <QPainterPath>

#include <cmath>
#include <limits>

using namespace Zuv::Dad;

namespace {

//! A ring sector of 10 to 30 m opening 100 degrees about +x, flattened: concave, with a bay the grid crosses.
QPolygonF ringSector()
{
    QPainterPath path;
    // The outline starts on the inner circle at -50 degrees. An arcTo() with a sweep of 0 adds
    // just the straight line to the arc's first point, which gives the two radial edges; the inner
    // arc then runs backwards, from 50 to -50 degrees, to close the ring.
    path.arcMoveTo(QRectF(-10, -10, 20, 20), -50);
    path.arcTo(QRectF(-30, -30, 60, 60), -50, 0);
    path.arcTo(QRectF(-30, -30, 60, 60), -50, 100);
    path.arcTo(QRectF(-10, -10, 20, 20), 50, 0);
    path.arcTo(QRectF(-10, -10, 20, 20), 50, -100);
    path.closeSubpath();
    return path.toFillPolygon();
}

TEST(MappingGrid, SizeFollowsTheResolutionWithin5And500Points)
{
    struct Case
    {
        QRectF rect;
        double resolution;
        QSize expected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Each side is its length divided by the resolution, rounded and kept within 5 to 500: 10 /
    // 0.05 gives 200, 1200 / 1 is cut to 500 and 3 / 1 raised to 5. The side of 6.6 tells rounding
    // from truncation, as it must give 7. A resolution of zero, below zero or NaN gives the finest
    // grid.
    const Case cases[] = {
        {QRectF(0, 0, 10, 4), 0.05, QSize(200, 80)}, {QRectF(0, 0, 1, 1), 1.0, QSize(5, 5)},
        {QRectF(0, 0, 1200, 3), 1.0, QSize(500, 5)}, {QRectF(0, 0, 7.3, 6.6), 1.0, QSize(7, 7)},
        {QRectF(0, 0, 10, 10), 0.0, QSize(500, 500)}, {QRectF(0, 0, 10, 10), -1.0, QSize(500, 500)},
        {QRectF(0, 0, 10, 10), nan, QSize(500, 500)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(mappingGridSize(c.rect, c.resolution), c.expected) << c.rect.width() << " at " << c.resolution;
}

TEST(MappingGrid, LevelsGrowWithTheShorterSide)
{
    const std::pair<QSize, int> cases[] = {{QSize(200, 80), 3}, {QSize(5, 5), 1},    {QSize(9, 9), 1},
                                           {QSize(15, 15), 2},   {QSize(500, 5), 1}, {QSize(500, 500), 5}};
    // The height comes first here, while QSize takes the width first.
    for (const auto &[size, levels] : cases)
        EXPECT_EQ(mappingLevelCount(size.height(), size.width()), levels) << size.width() << " x " << size.height();
}

TEST(MappingGrid, PointsAreCellCentresRowByRowAtTheSurfaceHeight)
{
    const QVector<QVector3D> points =
        mappingGrid(QRectF(2, -1, 10, 4), QSize(5, 2), [](const QPointF &p) { return 0.5 * p.x(); });
    ASSERT_EQ(points.size(), 10);
    // The cells are 10 / 5 = 2 wide and 4 / 2 = 2 high, so the first centre is (2 + 1, -1 + 1) =
    // (3, 0), with the height 0.5 * 3 = 1.5. x runs fastest: point 4 ends the first row at x = 2 +
    // 4 * 2 + 1 = 11.
    EXPECT_EQ(points.at(0), QVector3D(3, 0, 1.5));
    EXPECT_EQ(points.at(4), QVector3D(11, 0, 5.5));
    EXPECT_EQ(points.at(5), QVector3D(3, 2, 1.5)) << "row 1 starts at the next cell up in y";
}

TEST(MappingGrid, ARectangleTouchesTheAreaWhereverTheyShareAPoint)
{
    const QPolygonF ring = ringSector();
    struct Case
    {
        QRectF rect;
        bool touches;
        const char *what;
    };
    // The rectangle around the whole area has no corner in it and crosses no edge, so testing
    // corners or edges alone would miss it.
    const Case cases[] = {
        {QRectF(19, -1, 2, 2), true, "deep inside"},
        {QRectF(1, -1, 2, 2), false, "in the bay of the ring"},
        {QRectF(8, -1, 4, 2), true, "across the inner arc"},
        {QRectF(-40, -40, 80, 80), true, "around the whole area"},
        {QRectF(40, 0, 1, 1), false, "beyond the outer arc"},
        {QRectF(-5, 20, 2, 2), false, "inside the bounding box, outside the area"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(rectTouchesOutline(c.rect, ring), c.touches) << c.what;
    EXPECT_FALSE(rectTouchesOutline(QRectF(0, 0, 1, 1), QPolygonF())) << "no outline, no area";
}

TEST(MappingGrid, ALevelSendsThePointsWhoseDoubledCellTouchesTheArea)
{
    const QPolygonF ring = ringSector();
    const QRectF bounds = ring.boundingRect();
    for (const int side : {9, 40, 123}) {
        const QVector<QVector3D> points = mappingGrid(bounds, QSize(side, side), [](const QPointF &) { return 1.0; });
        const QSizeF cell(bounds.width() / side, bounds.height() / side);
        QVector<QVector3D> sent;
        const QVector<bool> mask = levelMask(points, cell, ring, sent);
        ASSERT_EQ(mask.size(), points.size());
        QVector<QVector3D> expected;
        for (int i = 0; i < points.size(); ++i) {
            // Twice the cell size around the centre reaches half a cell beyond the point's own
            // cell on each side, so points just outside the outline are sent too.
            QRectF touching(QPointF(), 2.0 * cell);
            touching.moveCenter(QPointF(points.at(i).x(), points.at(i).y()));
            const bool touches = rectTouchesOutline(touching, ring);
            EXPECT_EQ(mask.at(i), touches) << side << ": point " << i;
            if (touches)
                expected.append(points.at(i));
        }
        // The mask has an entry for each grid point, while the sent list holds only the touching
        // ones, in grid order.
        EXPECT_EQ(sent, expected) << side;
        EXPECT_LT(sent.size(), points.size()) << side << ": the bay is left out";
    }
}

} // namespace
