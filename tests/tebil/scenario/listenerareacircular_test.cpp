// Circular audience areas on real scenario databases: the sector and the
// annular sector. Expected handles, areas, ring radii and counts are worked
// out from the closed forms; outlines are measured with a shoelace sum.

#include "listenerobjectsfixture.h"

#include "tebil/scenario/audience/listenerareaannularsector.h"
#include "tebil/scenario/audience/listenerarearighttrapezium.h"
#include "tebil/scenario/audience/listenerareasector.h"
#include "tebil/scenario/audience/listenerareatrapezium.h"

#include <QImage>

#include <cmath>

using Tebil::ListenerObject;

namespace {

// Cosine and sine of 45 degrees. A new area opens 90 degrees about phi = 0, so the ends of its
// edges at radius r lie at (r k, r k) and (r k, -r k).
const double kDiagonal = std::sqrt(0.5);

// Needs a closed polygon, whose last point repeats the first, because no closing term is added.
// The unit square given as five points sums to 2 and yields 1; the sign is dropped, so the
// direction round the outline does not matter.
double shoelaceArea(const QPolygonF &polygon)
{
    double twice = 0.0;
    for (int i = 0; i + 1 < polygon.size(); ++i)
        twice += polygon.at(i).x() * polygon.at(i + 1).y() - polygon.at(i + 1).x() * polygon.at(i).y();
    return std::abs(twice) / 2;
}

void expectNear(const QList<QPointF> &actual, const QList<QPointF> &expected, const std::string &what)
{
    // Stops here on unequal lengths so that the loop cannot index past the shorter list. It leaves
    // only this helper; the calling test goes on.
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (int i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual.at(i).x(), expected.at(i).x(), 1e-9) << what << " point " << i;
        EXPECT_NEAR(actual.at(i).y(), expected.at(i).y(), 1e-9) << what << " point " << i;
    }
}

// Reads values by key and puts an area back to its starting values, so that one area can serve a
// whole table of cases without one case leaking into the next.
class CircularAreas : public ScenarioDbTest::ListenerObjectsTest
{
protected:
    double number(Tebil::ListenerAreaObject *area, const char *key)
    {
        return area->value(QLatin1String(key)).toDouble();
    }
    //! Back to the new area's values: P0 = (0, 0), phi = 0, opening 90, no rise.
    void reset(Tebil::ListenerAreaObject *area)
    {
        area->setValue(QStringLiteral("pos_x"), 0.0);
        area->setValue(QStringLiteral("pos_y"), 0.0);
        area->setValue(QStringLiteral("dir_phi"), 0.0);
        area->setValue(QStringLiteral("geom.pos_y"), 90.0);
        area->setValue(QStringLiteral("geom.pos_z"), 0.0);
        if (area->objectType() == ListenerObject::SectorArea) {
            area->setValue(QStringLiteral("geom.pos_x"), 7.0);
        } else {
            // The outer radius goes first, because the inner one is kept at least 0.01 below it
            // and an outer radius under 5.01 would cut the 5. The opposite limit does not bite:
            // the cases leave no inner radius above 9.99.
            area->setValue(QStringLiteral("geom2.pos_x"), 10.0);
            area->setValue(QStringLiteral("geom.pos_x"), 5.0);
        }
    }
};

TEST_F(CircularAreas, TheNewSectorHasItsHandlesCentreAndSize)
{
    auto *area = added<Tebil::ListenerAreaSector>(ListenerObject::SectorArea);
    ASSERT_NE(area, nullptr);
    // The edges of the new sector, radius 7, end at about (4.95, 4.95) and (4.95, -4.95).
    const double e = 7 * kDiagonal;
    // The position in this list is the handle number that moveHandle takes: 1 and 2 are the arc
    // ends of the plus and minus edges, 3 the middle of the arc, 4 and 5 the middles of the edges.
    expectNear(area->handles(), {{7, 0}, {e, e}, {e, -e}, {7, 0}, {e / 2, e / 2}, {e / 2, -e / 2}}, "handles");
    // Halfway out along the middle direction, which is not the centre of gravity of the sector.
    EXPECT_EQ(area->centre(), QPointF(3.5, 0));
    // A quarter of the full circle of radius 7, about 38.5.
    EXPECT_DOUBLE_EQ(area->surfaceArea(), 49 * M_PI / 4);
    EXPECT_DOUBLE_EQ(number(area, "calc.l_total"), 7.0);
    EXPECT_FALSE(area->isPolygonal());
    // One vertex carries all dimensions: the radius as x, the opening in degrees as y and the rise
    // as z.
    EXPECT_EQ(area->geometryVertices(), QList<QVector3D>{QVector3D(7, 90, 0)});

    // The outline is the path flattened finely: from the apex out along the plus edge and round the arc.
    const QPolygonF outline = area->outline();
    ASSERT_GT(outline.size(), area->painterPath().toFillPolygon().size());
    EXPECT_EQ(outline.first(), outline.last());
    EXPECT_NEAR(QLineF(outline.first(), QPointF(0, 0)).length(), 0.0, 1e-9);
    // Arcs are drawn as cubic curves, which stray outwards by up to 2.7e-4 of the radius.
    for (const QPointF &point : outline)
        EXPECT_LE(QLineF(QPointF(0, 0), point).length(), 7 * (1 + 3e-4));
    EXPECT_NEAR(shoelaceArea(outline), 49 * M_PI / 4, 1e-4 * 49 * M_PI / 4);
    const QRectF bounds = area->boundingRect();
    EXPECT_NEAR(bounds.left(), 0.0, 1e-9);
    EXPECT_NEAR(bounds.right(), 7.0, 3e-3);
    // QRectF calls the smaller y its top, so the minus edge is found at the top. The wider
    // tolerance leaves room for the arc drawn slightly too far out.
    EXPECT_NEAR(bounds.top(), -e, 3e-3);
    EXPECT_NEAR(bounds.bottom(), e, 3e-3);
    EXPECT_TRUE(outline.containsPoint(QPointF(3.5, 0), Qt::OddEvenFill));
    // This point is about 5.3 from the apex, within the radius, but lies at almost 49 degrees, so
    // only the 45 degree edge shuts it out.
    EXPECT_FALSE(outline.containsPoint(QPointF(3.5, 4), Qt::OddEvenFill));
}

TEST_F(CircularAreas, TheNewAnnularSectorHasItsHandlesCentreAndSize)
{
    auto *area = added<Tebil::ListenerAreaAnnularSector>(ListenerObject::AnnularSectorArea);
    ASSERT_NE(area, nullptr);
    const double o = 10 * kDiagonal;
    const double i = 5 * kDiagonal;
    const double m = 7.5 * kDiagonal;
    // Handles 1 and 2 are the ends of the outer arc, 3 and 4 those of the inner one, 5 and 6 the
    // middles of the inner and outer arcs, 7 and 8 the middles of the edges at radius 7.5.
    expectNear(area->handles(), {{10, 0}, {o, o}, {o, -o}, {i, i}, {i, -i}, {5, 0}, {10, 0}, {m, m}, {m, -m}},
               "handles");
    EXPECT_EQ(area->centre(), QPointF(7.5, 0));
    // The quarter ring between the radii 5 and 10: (100 - 25) times pi / 4, about 58.9.
    EXPECT_DOUBLE_EQ(area->surfaceArea(), 75 * M_PI / 4);
    EXPECT_DOUBLE_EQ(number(area, "calc.l_total"), 5.0);
    EXPECT_FALSE(area->isPolygonal());

    const QPolygonF outline = area->outline();
    EXPECT_EQ(outline.first(), outline.last());
    for (const QPointF &point : outline) {
        const double radius = QLineF(QPointF(0, 0), point).length();
        // The curves stray outwards only, so the lower limit at the inner arc can be tight, while
        // the upper one needs the same slack as for the sector.
        EXPECT_TRUE(radius > 5 - 1e-6 && radius < 10 * (1 + 3e-4)) << radius;
    }
    // The flattened arcs leave an error of a few parts in ten thousand.
    EXPECT_NEAR(shoelaceArea(outline), 75 * M_PI / 4, 5e-4 * 75 * M_PI / 4);
    EXPECT_TRUE(outline.containsPoint(QPointF(7.5, 0), Qt::OddEvenFill));
    // Within the opening but nearer to the centre than the inner arc, so this checks that the hole
    // is left out.
    EXPECT_FALSE(outline.containsPoint(QPointF(2, 0), Qt::OddEvenFill));
}

TEST_F(CircularAreas, ARisingConeHasItsHeightsAreaAndNormal)
{
    auto *ring = added<Tebil::ListenerAreaAnnularSector>(ListenerObject::AnnularSectorArea);
    ring->setValue(QStringLiteral("geom.pos_z"), 1.0);
    ring->setValue(QStringLiteral("dir_phi"), 30.0);
    // Inner arc at z0, outer arc at z0 + H, whichever way the point lies from the centre.
    EXPECT_NEAR(ring->heightAt(QPointF(0, 5)), 1.6, 1e-6);
    // This point is at radius 10 but far outside the opening, which covers -15 to 75 degrees here.
    // The height follows from the distance alone: 1.6 + 1 at the outer arc, and half the rise at
    // radius 7.5 below.
    EXPECT_NEAR(ring->heightAt(QPointF(-6, 8)), 2.6, 1e-6);
    EXPECT_NEAR(ring->heightAt(QPointF(7.5, 0)), 2.1, 1e-6);
    EXPECT_NEAR(ring->centre3D().z(), 2.1f, 1e-6);
    // The flat annular sector of the slope lengths from the cone's apex.
    const double outerSlope = std::hypot(10.0, 1.0 * 10 / 5);
    const double innerSlope = std::hypot(5.0, 1.0 * 5 / 5);
    EXPECT_NEAR(ring->surfaceArea(), M_PI / 4 * (outerSlope * outerSlope - innerSlope * innerSlope), 1e-9);
    EXPECT_NEAR(number(ring, "calc.l_total"), std::sqrt(26.0), 1e-12);
    // The mean radius 7.5 times the opening in radians, about 11.78. The normal's z is this times
    // the ring's width of 5, which equals the flat area; its horizontal part is this times the
    // rise, and it points back towards the centre, against phi = 30.
    const double k = 15 * (M_PI / 2) / 2;
    const QVector3D normal = ring->normal();
    EXPECT_NEAR(normal.x(), -k * std::cos(M_PI / 6), 1e-4);
    EXPECT_NEAR(normal.y(), -k * std::sin(M_PI / 6), 1e-4);
    EXPECT_NEAR(normal.z(), 5 * k, 1e-4);

    auto *sector = added<Tebil::ListenerAreaSector>(ListenerObject::SectorArea);
    sector->setValue(QStringLiteral("geom.pos_z"), 2.0);
    // For a sector the base height belongs to the apex, and the whole rise of 2 is reached at the
    // arc, here at a point outside the opening.
    EXPECT_NEAR(sector->heightAt(QPointF(0, 0)), 1.6, 1e-6);
    EXPECT_NEAR(sector->heightAt(QPointF(0, -7)), 3.6, 1e-6);
    EXPECT_NEAR(sector->surfaceArea(), M_PI * (49 + 4) * 90 / 360, 1e-9);
    // Same build as for the ring with an inner radius of 0: z is 7 times this, the flat area 49 pi
    // / 4, and x is minus the rise times this.
    const double sectorK = 7 * (M_PI / 2) / 2;
    EXPECT_NEAR(sector->normal().x(), -2 * sectorK, 1e-4);
    EXPECT_NEAR(sector->normal().y(), 0.0, 1e-4);
    EXPECT_NEAR(sector->normal().z(), 7 * sectorK, 1e-4);
}

// Rings from the inside out at the horizontal radii r1 + (i + 0.5)(r2 - r1)/rings,
// each with ceil(arc length x resolution) points from the minus edge round.
TEST_F(CircularAreas, TheGridLiesInRingsAlongTheArcs)
{
    struct Case
    {
        int type;
        double inner;
        double outer;
        double opening;
        double rise;
        double phi;
        double resolution;
    };
    // The cases mix rises, turned directions and resolutions below and above 1. The last one opens
    // 400 degrees, so its rings run round more than once and the points beyond the full circle are
    // still expected.
    const Case cases[] = {
        {ListenerObject::SectorArea, 0, 7, 90, 0, 0, 1},
        {ListenerObject::AnnularSectorArea, 5, 10, 90, 0, 0, 1},
        {ListenerObject::SectorArea, 0, 12.5, 200, 3, 140, 0.7},
        {ListenerObject::AnnularSectorArea, 2, 20, 45, 6, 250, 2.5},
        {ListenerObject::AnnularSectorArea, 8, 9, 400, 0, 10, 1},
    };
    for (const Case &c : cases) {
        auto *area = added<Tebil::ListenerAreaObject>(c.type);
        area->setValue(QStringLiteral("pos_x"), 3.0);
        area->setValue(QStringLiteral("pos_y"), -2.0);
        area->setValue(QStringLiteral("dir_phi"), c.phi);
        area->setValue(QStringLiteral("geom.pos_y"), c.opening);
        area->setValue(QStringLiteral("geom.pos_z"), c.rise);
        if (c.type == ListenerObject::SectorArea) {
            area->setValue(QStringLiteral("geom.pos_x"), c.outer);
        } else {
            area->setValue(QStringLiteral("geom2.pos_x"), c.outer);
            area->setValue(QStringLiteral("geom.pos_x"), c.inner);
        }
        const std::string what = "type " + std::to_string(c.type) + " outer " + std::to_string(c.outer);
        // The number of rings follows the slope length, not the flat one. The first case gives 7 +
        // 3 = 10 rings; the third has a slope of about 12.86, times 0.7 is 9, plus 3 makes 12.
        const long rings = std::lround(std::hypot(c.outer - c.inner, c.rise) * c.resolution) + 3;
        const QList<QVector3D> grid = area->mappingGrid(c.resolution);
        // Runs on through all rings, so the order of the grid is checked as well as the positions,
        // and the final comparison finds surplus points.
        int next = 0;
        for (long i = 0; i < rings; ++i) {
            const double radius = c.inner + (i + 0.5) * (c.outer - c.inner) / rings;
            const long count = long(std::ceil(radius * c.opening * M_PI / 180 * c.resolution));
            for (long j = 0; j < count; ++j, ++next) {
                // Fatal, because the next line would otherwise read past the end of a grid that is
                // too short.
                ASSERT_LT(next, grid.size()) << what;
                const QVector3D point = grid.at(next);
                // Points sit in the middle of equal angular steps, never on an edge. A ring with a
                // single point has it exactly at phi.
                const double angle = c.phi - c.opening / 2 + (j + 0.5) / count * c.opening;
                // The grid holds floats, hence a tolerance far wider than that for the double
                // values elsewhere.
                EXPECT_NEAR(point.x(), 3 + radius * std::cos(angle * M_PI / 180), 1e-4) << what;
                EXPECT_NEAR(point.y(), -2 + radius * std::sin(angle * M_PI / 180), 1e-4) << what;
                EXPECT_NEAR(point.z(), 1.6 + c.rise * (radius - c.inner) / (c.outer - c.inner), 1e-4) << what;
            }
        }
        EXPECT_EQ(grid.size(), next) << what;
    }

    // The counts the new shapes are known by.
    auto *sector = added<Tebil::ListenerAreaSector>(ListenerObject::SectorArea);
    // Ten rings at radii 0.35, 1.05 and so on up to 6.65. The innermost arc is 0.55 long and gets
    // one point, the outermost is 10.45 long and gets 11.
    const QList<QVector3D> grid = sector->mappingGrid(1.0);
    ASSERT_EQ(grid.size(), 60);
    QList<int> perRing;
    double lastRadius = -1;
    for (const QVector3D &point : grid) {
        const double radius = std::hypot(point.x(), point.y());
        // Counts a new ring whenever the radius changes, which works because the grid lists ring
        // after ring. The start value of -1 makes the first point open the first ring, so last()
        // always has an entry.
        if (std::abs(radius - lastRadius) > 1e-4)
            perRing << 0;
        lastRadius = radius;
        ++perRing.last();
    }
    EXPECT_EQ(perRing, (QList<int>{1, 2, 3, 4, 5, 7, 8, 9, 10, 11}));
    const Tebil::WeightedPoints points = sector->weightedPoints(1.0);
    ASSERT_EQ(points.size(), 60);
    // The weight is an equal share of the 60 points.
    EXPECT_DOUBLE_EQ(points.first().second, 1.0 / 60);

    auto *ring = added<Tebil::ListenerAreaAnnularSector>(ListenerObject::AnnularSectorArea);
    const QList<QVector3D> ringGrid = ring->mappingGrid(1.0);
    // Eight rings, each 0.625 wide, put the first at 5 + 0.3125 and the last at 10 - 0.3125.
    EXPECT_NEAR(std::hypot(ringGrid.first().x(), ringGrid.first().y()), 5.3125, 1e-5);
    EXPECT_NEAR(std::hypot(ringGrid.last().x(), ringGrid.last().y()), 9.6875, 1e-5);
    // The first arc is about 8.34 long and so has 9 points, at indices 0 to 8; index 9 is already
    // on the ring at 5.9375. The last arc, about 15.2 long, has 16 points, so the 17th from the
    // end belongs to the ring before.
    EXPECT_NEAR(std::hypot(ringGrid.at(8).x(), ringGrid.at(8).y()), 5.3125, 1e-5);
    EXPECT_GT(std::hypot(ringGrid.at(9).x(), ringGrid.at(9).y()), 5.4);
    EXPECT_NEAR(std::hypot(ringGrid.at(ringGrid.size() - 16).x(), ringGrid.at(ringGrid.size() - 16).y()), 9.6875,
                1e-5);
    EXPECT_LT(std::hypot(ringGrid.at(ringGrid.size() - 17).x(), ringGrid.at(ringGrid.size() - 17).y()), 9.6);
}

TEST_F(CircularAreas, DimensionsAreClampedWhenSet)
{
    struct Case
    {
        int type;
        const char *key;
        double value;
        double expected;
    };
    const int sector = ListenerObject::SectorArea;
    const int ring = ListenerObject::AnnularSectorArea;
    // Radii are held to 0.01 to 5000, the rise to 0 to 1000 and the position to within 10000
    // either way, and NaN becomes the lower limit. The opening is stored as given, even when
    // negative or beyond 360.
    const Case cases[] = {
        {sector, "geom.pos_x", 0, 0.01},        {sector, "geom.pos_x", 6000, 5000},
        {sector, "geom.pos_x", std::nan(""), 0.01}, {sector, "geom.pos_z", -1, 0},
        {sector, "geom.pos_z", 2000, 1000},     {sector, "geom.pos_y", 400, 400},
        {sector, "geom.pos_y", -30, -30},       {sector, "pos_y", -20000, -10000},
        // Each radius of the ring within what the other one leaves.
        {ring, "geom.pos_x", 12, 9.99},         {ring, "geom.pos_x", -2, 0},
        {ring, "geom.pos_x", std::nan(""), 0},  {ring, "geom.pos_x", 7, 7},
        {ring, "geom2.pos_x", 3, 5.01},         {ring, "geom2.pos_x", std::nan(""), 5.01},
        {ring, "geom2.pos_x", 7000, 5000},      {ring, "geom.pos_z", 2000, 1000},
        {ring, "geom.pos_y", 720, 720},
    };
    std::map<int, Tebil::ListenerAreaObject *> areas{{sector, added<Tebil::ListenerAreaObject>(sector)},
                                                     {ring, added<Tebil::ListenerAreaObject>(ring)}};
    for (const Case &c : cases) {
        Tebil::ListenerAreaObject *area = areas.at(c.type);
        // Each case needs the starting values, because the limits of the ring's radii depend on
        // each other: with 5 and 10, an inner radius of 12 becomes 9.99 and an outer one of 3
        // becomes 5.01.
        reset(area);
        area->setValue(QLatin1String(c.key), c.value);
        EXPECT_NEAR(number(area, c.key), c.expected, 1e-12) << c.type << " " << c.key << " " << c.value;
    }
    // The new outer radius narrows the room for the inner one, so 9 ends up as 7.99. The opening
    // of 720 is left over from the last case and is expected in the stored row too.
    areas.at(ring)->setValue(QStringLiteral("geom2.pos_x"), 8.0);
    areas.at(ring)->setValue(QStringLiteral("geom.pos_x"), 9.0);
    // Changes wait in the manager until flushed, and the query below reads the database.
    manager->flushChanges();
    // The sector has one vertex row; the ring has two, the second with only its outer radius.
    EXPECT_EQ(stored(QStringLiteral("SELECT group_concat(pos_x || ',' || pos_y || ',' || pos_z, ' ') FROM "
                                    "listener_object_geometry ORDER BY listener_object_id, vertex_no"))
                  .toString(),
              QStringLiteral("7.0,90.0,0.0 7.99,720.0,0.0 8.0,0.0,0.0"));
}

TEST_F(CircularAreas, TheTotalLengthSetsTheOuterRadiusUnderTheRise)
{
    struct Case
    {
        int type;
        double inner;
        double rise;
        double written;
        double outer;
        double effective;
    };
    const int sector = ListenerObject::SectorArea;
    const int ring = ListenerObject::AnnularSectorArea;
    // The length runs along the slope, so the flat part is the root of length squared minus rise
    // squared: 5 with a rise of 3 gives 4, and 13 with a rise of 5 gives 12, plus the inner 5
    // makes 17. A length shorter than the rise falls back to the smallest outer radius, 5.01.
    const Case cases[] = {
        {sector, 0, 3, 5, 4, 5},
        {sector, 0, 0, 1e6, 5000, 5000},
        {sector, 0, 0, 0, 0.01, 0.01},
        {ring, 5, 5, 13, 17, 13},
        {ring, 5, 0, 1e6, 5000, 4995},
        {ring, 5, 5, 1, 5.01, std::sqrt(1e-4 + 25)},
    };
    for (const Case &c : cases) {
        auto *area = added<Tebil::ListenerAreaObject>(c.type);
        area->setValue(QStringLiteral("geom.pos_z"), c.rise);
        // Attached after the rise is set, so that only the signals of the length itself are
        // counted.
        QSignalSpy changes(area, &Tebil::AbstractPersistentObject::somethingChanged);
        // setValue returns the length that results after clamping, not the one written: 1000000 on
        // the ring gives 5000 - 5 = 4995.
        EXPECT_NEAR(area->setValue(QStringLiteral("calc.l_total"), c.written).toDouble(), c.effective, 1e-9)
            << c.type << " " << c.written;
        const char *outerKey = c.type == sector ? "geom.pos_x" : "geom2.pos_x";
        EXPECT_NEAR(number(area, outerKey), c.outer, 1e-9) << c.type << " " << c.written;
        if (c.type == ring) {
            EXPECT_NEAR(number(area, "geom.pos_x"), c.inner, 1e-12);
        }
        EXPECT_EQ(keysOf(changes), (QStringList{"calc.l_total", QLatin1String(outerKey)}));
    }
}

TEST_F(CircularAreas, DraggingAHandleOfTheSectorTurnsItsEdgesAndRadius)
{
    struct Case
    {
        int handle;
        double phi;
        QPointF target;
        double newPhi;
        double opening;
        double radius;
        QStringList changed;
    };
    const QStringList all{"calc.l_total", "dir_phi", "geom.pos_x", "geom.pos_y"};
    const QStringList edges{"dir_phi", "geom.pos_y"};
    const QStringList radius{"calc.l_total", "geom.pos_x"};
    // An edge handle turns its own edge and leaves the other in place. Handle 1 goes from 45 to 90
    // degrees while the minus edge stays at -45, so the opening becomes 135 and phi, midway
    // between them, 22.5. Handle 3 takes only the distance from the centre, handles 4 and 5 only
    // the angle, and number 9, beyond the last, does the same as 5.
    const Case cases[] = {
        {1, 0, {0, 10}, 22.5, 135, 10, all},
        // Past the minus edge the opening wraps once into [0, 360].
        {1, 0, {0, -7}, 112.5, 315, 7, edges},
        {2, 0, {0, -7}, 337.5, 135, 7, edges},
        {2, 300, {0, -7}, 307.5, 75, 7, edges},
        {3, 0, {3, 4}, 0, 90, 5, radius},
        {3, 0, {0, 0}, 0, 90, 0.01, radius},
        {3, 0, {6000, 1000}, 0, 90, 5000, radius},
        {4, 0, {0, 3}, 22.5, 135, 7, edges},
        {5, 0, {0, -3}, 337.5, 135, 7, edges},
        {9, 0, {0, -3}, 337.5, 135, 7, edges},
    };
    auto *area = added<Tebil::ListenerAreaSector>(ListenerObject::SectorArea);
    for (const Case &c : cases) {
        reset(area);
        area->setValue(QStringLiteral("dir_phi"), c.phi);
        const QSet<QString> changed = area->moveHandle(c.handle, c.target);
        const std::string what = "handle " + std::to_string(c.handle) + " phi " + std::to_string(c.phi);
        EXPECT_NEAR(number(area, "dir_phi"), c.newPhi, 1e-9) << what;
        EXPECT_NEAR(number(area, "geom.pos_y"), c.opening, 1e-9) << what;
        EXPECT_NEAR(number(area, "geom.pos_x"), c.radius, 1e-9) << what;
        // A QSet has no fixed order, so the keys are sorted to match the lists, which are written
        // alphabetically. Values that stay the same must be missing: a target at distance 7 does
        // not report the radius.
        QStringList keys = changed.values();
        keys.sort();
        EXPECT_EQ(keys, c.changed) << what;
    }

    // About a centre elsewhere; the centre itself never moves.
    reset(area);
    area->setValue(QStringLiteral("pos_x"), 2.0);
    area->setValue(QStringLiteral("pos_y"), -3.0);
    // Seen from the centre (2, -3) the target lies at (0, -7), so the result is that of the third
    // case.
    area->moveHandle(2, QPointF(2, -10));
    EXPECT_NEAR(number(area, "dir_phi"), 337.5, 1e-9);
    EXPECT_NEAR(number(area, "geom.pos_y"), 135, 1e-9);
    EXPECT_EQ(QPointF(number(area, "pos_x"), number(area, "pos_y")), QPointF(2, -3));
    // The geometry row holds the radius and the opening under pos_x and pos_y; the centre is not
    // among them.
    manager->flushChanges();
    EXPECT_EQ(stored(QStringLiteral("SELECT pos_x || ',' || pos_y FROM listener_object_geometry")).toString(),
              QStringLiteral("7.0,135.0"));
}

TEST_F(CircularAreas, DraggingAHandleOfTheAnnularSectorKeepsItsRadiiApart)
{
    struct Case
    {
        int handle;
        QPointF target;
        double phi;
        double opening;
        double inner;
        double outer;
    };
    // Handles 1 and 2 set an edge and the outer radius, 3 and 4 an edge and the inner radius, 5
    // and 6 one radius, 7 and 8 an edge alone. The radii never meet: pulling the inner arc out to
    // 10 stops at 9.99, and pulling the outer one in to 5 stops at 5.01. Number 10 does the same
    // as 1.
    const Case cases[] = {
        {1, {0, 12}, 22.5, 135, 5, 12},     {2, {0, -12}, 337.5, 135, 5, 12},
        {3, {0, 6}, 22.5, 135, 6, 10},      {4, {0, -3}, 337.5, 135, 3, 10},
        {5, {6, 8}, 0, 90, 9.99, 10},       {5, {0, 0}, 0, 90, 0, 10},
        {6, {3, 4}, 0, 90, 5, 5.01},        {6, {8000, 0}, 0, 90, 5, 5000},
        {7, {0, 1}, 22.5, 135, 5, 10},      {8, {0, -1}, 337.5, 135, 5, 10},
        {10, {0, 12}, 22.5, 135, 5, 12},
    };
    auto *area = added<Tebil::ListenerAreaAnnularSector>(ListenerObject::AnnularSectorArea);
    for (const Case &c : cases) {
        reset(area);
        const QSet<QString> changed = area->moveHandle(c.handle, c.target);
        const std::string what = "handle " + std::to_string(c.handle);
        EXPECT_NEAR(number(area, "dir_phi"), c.phi, 1e-9) << what;
        EXPECT_NEAR(number(area, "geom.pos_y"), c.opening, 1e-9) << what;
        EXPECT_NEAR(number(area, "geom.pos_x"), c.inner, 1e-9) << what;
        EXPECT_NEAR(number(area, "geom2.pos_x"), c.outer, 1e-9) << what;
        EXPECT_EQ(QPointF(number(area, "pos_x"), number(area, "pos_y")), QPointF(0, 0)) << what;
        EXPECT_FALSE(changed.isEmpty()) << what;
    }
    // Needed because the last case left exactly the shape this drag produces, so without it
    // nothing would change and no key would be announced.
    reset(area);
    QSignalSpy changes(area, &Tebil::AbstractPersistentObject::somethingChanged);
    area->moveHandleAndNotify(1, QPointF(0, 12));
    // The inner radius keeps its 5 and is not announced, while the total length follows the outer
    // radius from 5 to 7.
    EXPECT_EQ(keysOf(changes), (QStringList{"calc.l_total", "dir_phi", "geom.pos_y", "geom2.pos_x"}));
}

TEST_F(CircularAreas, AnAreaWithoutItsGeometryComputesWithZeroAndDoesNotFail)
{
    const ScenarioDbTest::NewScenarioDb bareFile;
    // A sector without any geometry row, an annular sector without its outer radius.
    bareFile.exec(QStringLiteral("INSERT INTO listener_object(id, name, object_type, dir_phi, pos_x, pos_y, pos_z, "
                                 "colour) VALUES (3, 'Bare', 4, 0, 0, 0, 1.6, '#00ff00'), "
                                 "(4, 'Half', 5, 0, 0, 0, 1.6, '#00ff00')"));
    // Vertex 0 gives the ring its inner radius 5 and its opening; vertex 1, which would hold the
    // outer radius, is left out.
    bareFile.exec(QStringLiteral("INSERT INTO listener_object_geometry(listener_object_id, vertex_no, pos_x, pos_y, "
                                 "pos_z) VALUES (4, 0, 5, 90, 0)"));
    // Lets go of the first database before the log is captured and the second one is opened;
    // assigning alone would close the old manager only after the new one had been made.
    manager.reset();
    DbTest::LogCapture log;
    manager = workingDbWith(bareFile);
    const QList<Tebil::ListenerAreaObject *> areas = manager->listenerObjectsModel()->listenerAreas();
    ASSERT_EQ(areas.size(), 2);
    for (Tebil::ListenerAreaObject *area : areas) {
        EXPECT_FALSE(area->hasCompleteGeometry());
        // The results are dropped on purpose: these calls only have to return when dimensions are
        // absent, and the drag must cope with having nothing to change.
        area->outline();
        area->handles();
        area->normal();
        area->weightedPoints(1.0);
        area->moveHandle(1, QPointF(3, 3));
    }
    EXPECT_FALSE(manager->listenerObjectsModel()->allAreasComplete());
    EXPECT_TRUE(areas.at(0)->mappingGrid(1.0).isEmpty());
    EXPECT_TRUE(areas.at(0)->weightedPoints(1.0).isEmpty());
    EXPECT_DOUBLE_EQ(areas.at(0)->surfaceArea(), 0.0);
    // Without a radius there is no slope to follow, so the height is NaN and not the base height.
    EXPECT_TRUE(std::isnan(areas.at(0)->heightAt(QPointF(1, 1))));
    // The absent outer radius counts as 0, and the length is the distance between 0 and 5. It is
    // read after the drag, which therefore has not supplied an outer radius.
    EXPECT_DOUBLE_EQ(areas.at(1)->value(QStringLiteral("calc.l_total")).toDouble(), 5.0);
    // Writing back must also get through with the geometry rows still incomplete.
    manager->flushChanges();
}

TEST_F(CircularAreas, EachShapePaintsItsIconInTheAreaColour)
{
    // One pixel well inside the shape and one in a corner or at a border that the shape leaves
    // free are enough to tell the outlines apart. The ring's free pixel is at the bottom middle,
    // below its inner arc.
    const struct
    {
        int type;
        QSize size;
        QPoint inside;
        QPoint outside;
    } cases[] = {
        {ListenerObject::TrapeziumArea, {32, 20}, {16, 10}, {0, 0}},
        {ListenerObject::RightTrapeziumArea, {32, 20}, {6, 10}, {31, 0}},
        {ListenerObject::SectorArea, {32, 22}, {20, 11}, {0, 0}},
        {ListenerObject::AnnularSectorArea, {32, 22}, {16, 8}, {16, 21}},
    };
    for (const auto &c : cases) {
        auto *area = added<Tebil::ListenerAreaObject>(c.type);
        // Set before the icon is asked for. The colour is opaque, so the inner pixel can be
        // compared exactly.
        area->setColour(QColor(0, 0, 255));
        const QIcon icon = area->icon(1);
        EXPECT_EQ(icon.availableSizes().value(0), c.size) << c.type;
        EXPECT_EQ(icon.pixmap(c.size).toImage().pixelColor(c.inside), QColor(0, 0, 255)) << c.type;
        // Outside the shape the icon must be fully transparent, not filled with a background
        // colour.
        EXPECT_EQ(icon.pixmap(c.size).toImage().pixelColor(c.outside).alpha(), 0) << c.type;
    }
}

} // namespace
