// Conversions between plan space and the coordinates of a vertical plane.

#include "testplot.h"

#include <gtest/gtest.h>

namespace {

TEST(AbstractProjectedPlot, ConvertsBetweenPlanAndPlane)
{
    // `line` is the plane seen from above. `plane` is the expected pair of distance along the line
    // from its first point and height; `foot` is the point of the plane nearest to `point`, back
    // in plan space.
    struct Case
    {
        QLineF line;
        QVector3D point;
        QPointF plane;
        QVector3D foot;
    };
    // In the second case the line starts at (1, 1) and runs along y, so the point (5, 3, 0) lies 3
    // - 1 = 2 along it and its foot is (1, 3, 0). The third gives -4 - 1 = -5: positions before
    // the start are negative, not clamped. The last runs along (0.6, 0.8), a slanted direction of
    // length 1.
    const Case cases[] = {
        {QLineF(0, 0, 1, 0), QVector3D(3, 4, 2), QPointF(3, 2), QVector3D(3, 0, 2)},
        {QLineF(1, 1, 1, 2), QVector3D(5, 3, 0), QPointF(2, 0), QVector3D(1, 3, 0)},
        {QLineF(1, 1, 1, 2), QVector3D(0, -4, 7), QPointF(-5, 7), QVector3D(1, -4, 7)},
        {QLineF(2, 2, 2.6, 2.8), QVector3D(2.6f, 2.8f, 1), QPointF(1, 1), QVector3D(2.6f, 2.8f, 1)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "point " << c.point.x() << ", " << c.point.y());
        DaduiTest::ProjectedPlot plot(c.line);
        const QPointF plane = plot.toPlane(c.point);
        EXPECT_NEAR(plane.x(), c.plane.x(), 1e-6);
        EXPECT_NEAR(plane.y(), c.plane.y(), 1e-6);
        EXPECT_TRUE(qFuzzyCompare(plot.toWorld(plane), c.foot))
            << plot.toWorld(plane).x() << ", " << plot.toWorld(plane).y() << ", " << plot.toWorld(plane).z();
        // Ties the two conversions to distanceFromPlane: going to the plane and back loses just
        // the offset across it, so the foot must be that far from the point.
        EXPECT_NEAR(plot.toWorld(plane).distanceToPoint(c.point), plot.distanceFromPlane(c.point), 1e-5);
    }
    DaduiTest::ProjectedPlot plot(QLineF(0, 0, 1, 0));
    EXPECT_TRUE(qFuzzyCompare(plot.toWorld(QPointF(3, 2)), QVector3D(3, 0, 2)));
}

// The projection uses directions alone and does not subtract the start of the line. For the line
// from (1, 1) along y, the point (4, 3, 2) projects to (3, 2), where toPlane measures from the
// start and would give 3 - 1 = 2 along the line.
TEST(AbstractProjectedPlot, PlaneProjectionSplitsAlongThePlaneAndUp)
{
    DaduiTest::ProjectedPlot plot(QLineF(1, 1, 1, 2));
    const Tebik::PlaneProjection projection = plot.planeProjection();
    EXPECT_EQ(projection.project(QVector3D(4, 3, 2)), QPointF(3, 2));
    EXPECT_EQ(projection.project(QVector3D(0, -1, 0)), QPointF(-1, 0));
}

TEST(AbstractProjectedPlot, DistanceFromThePlaneIsHorizontal)
{
    DaduiTest::ProjectedPlot plot(QLineF(0, 0, 1, 0));
    // The plane is endless in both directions and upwards: neither x = -40, before the start of
    // the line, nor the height of 100 adds to the distance of 3.
    EXPECT_FLOAT_EQ(plot.distanceFromPlane(QVector3D(-40, 3, 100)), 3.0f) << "behind the origin, high up";
    EXPECT_FLOAT_EQ(plot.distanceFromPlane(QVector3D(7, -15, 0)), 15.0f);
    // Both ends of the line coincide, so there is no direction to measure across. The horizontal
    // offset from (2, 2) to (5, 6) is (3, 4), which gives 5. The height of 1 is ignored here too.
    plot.line = QLineF(2, 2, 2, 2);
    EXPECT_FLOAT_EQ(plot.distanceFromPlane(QVector3D(5, 6, 1)), 5.0f) << "a degenerate plane measures from its origin";
}

} // namespace
