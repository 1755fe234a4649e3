// Projections onto view planes and directions turned into a placement's own frame.

#include "tebik/dsp/geometry/placement.h"
#include "tebik/dsp/geometry/planeprojection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using Tebik::Placement;
using Tebik::PlaneProjection;
using Tebik::Point3d;

namespace {

constexpr double kPi = 3.14159265358979323846;

void expectNear(const Point3d &actual, const Point3d &expected, double tolerance = 1e-12)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

} // namespace

TEST(PlaneProjection, ProjectsPointsAndLinesOntoItsAxes)
{
    // A side view: x across, z up.
    const PlaneProjection side(QVector3D(1, 0, 0), QVector3D(0, 0, 1));
    EXPECT_EQ(side.project(QVector3D(2, 7, 3)), QPointF(2, 3));

    const PlaneProjection tilted(QVector3D(0.6f, 0.8f, 0), QVector3D(0, 0.5f, 0.5f));
    const QLineF line = tilted.project(Point3d{1, 2, 3}, Point3d{-4, 0, 2});
    EXPECT_FLOAT_EQ(line.p1().x(), 0.6f * 1 + 0.8f * 2);
    EXPECT_FLOAT_EQ(line.p1().y(), 0.5f * 2 + 0.5f * 3);
    EXPECT_FLOAT_EQ(line.p2().x(), 0.6f * -4);
    EXPECT_FLOAT_EQ(line.p2().y(), 0.5f * 2);
    // Coordinates are taken in single precision before projecting.
    const QLineF fine = side.project(Point3d{0.1, 0, 0}, Point3d{0, 0, 0});
    EXPECT_EQ(fine.p1().x(), static_cast<double>(0.1f));
}

TEST(PlacementDirection, TurnsAQuarterAboutTheVerticalAndMirrors)
{
    // Angle 2 alone turns about z: the parent's x axis is the local y axis.
    Placement turned(0.0, kPi / 2, 0.0, Point3d{5, 6, 7}, false);
    Point3d x{1, 0, 0};
    turned.unmapDirection(x);
    expectNear(x, Point3d{0, 1, 0});

    Placement mirrored(0.0, kPi / 2, 0.0, Point3d{5, 6, 7}, true);
    Point3d up{0, 0, 2};
    mirrored.unmapDirection(up);
    expectNear(up, Point3d{0, 0, -2});
}

TEST(PlacementDirection, UndoesThePlacementsRotationForRandomAngles)
{
    std::mt19937 generator(91);
    std::uniform_real_distribution<double> angle(-kPi, kPi);
    std::uniform_real_distribution<double> coordinate(-10.0, 10.0);
    for (int run = 0; run < 200; ++run) {
        const Point3d position{coordinate(generator), coordinate(generator), coordinate(generator)};
        const Placement placement(angle(generator), angle(generator), angle(generator), position, run % 2 == 1);
        const Point3d local{coordinate(generator), coordinate(generator), coordinate(generator)};
        // A direction does not move with the position: take it off the mapped point.
        const Point3d mapped = placement.map(local);
        Point3d direction = mapped - position;
        placement.unmapDirection(direction);
        expectNear(direction, local, 1e-9);
        // Applied to the point itself, the position is not subtracted.
        Point3d point = mapped;
        placement.unmapDirection(point);
        Point3d offset = position;
        placement.unmapDirection(offset);
        expectNear(point, Point3d{local.x + offset.x, local.y + offset.y, local.z + offset.z}, 1e-9);
    }
}
