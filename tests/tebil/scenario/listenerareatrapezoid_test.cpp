// Trapezoidal audience areas on real scenario databases: the symmetric and
// the right trapezium. Expected corners, sizes and handle moves are worked
// out by hand from the closed forms; the grids are checked against counts and
// a point-in-polygon test of their own.

#include "listenerobjectsfixture.h"

#include "tebil/scenario/audience/listenerarearighttrapezium.h"
#include "tebil/scenario/audience/listenerareatrapezium.h"

#include <QSqlQuery>

#include <cmath>
#include <random>

using Tebil::ListenerObject;

namespace {

//! Crossing-number test; points on the outline count as outside.
bool insidePolygon(const QPolygonF &polygon, const QPointF &point)
{
    // A ray runs from the point towards larger x, and each edge it crosses flips the result. For
    // the new trapezium and (5, 0), the front edge at x = 0 lies behind the point, both slanted
    // sides stay on one side of y = 0, and the back edge at x = 10 is crossed once, which gives
    // inside.
    bool inside = false;
    // j trails i by one and starts at the last point. The outlines passed here repeat their first
    // point at the end, so the first pair is an edge of no length, which the height test below
    // rejects.
    for (int i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const QPointF &a = polygon.at(i);
        const QPointF &b = polygon.at(j);
        // The two heights must lie on different sides of the point, so a.y() and b.y() differ
        // whenever the division runs. Horizontal edges drop out at this first condition, which
        // therefore has to stay in front.
        if ((a.y() > point.y()) != (b.y() > point.y())
            && point.x() < (b.x() - a.x()) * (point.y() - a.y()) / (b.y() - a.y()) + a.x())
            inside = !inside;
    }
    return inside;
}

// Both checks are non-fatal, so a wrong corner reports x and y together and the loop over the
// cases goes on; the text in what tells which case failed.
void expectNear(const QPointF &actual, const QPointF &expected, const std::string &what)
{
    EXPECT_NEAR(actual.x(), expected.x(), 1e-9) << what;
    EXPECT_NEAR(actual.y(), expected.y(), 1e-9) << what;
}

class Trapezia : public ScenarioDbTest::ListenerObjectsTest
{
protected:
    double number(Tebil::ListenerAreaObject *area, const char *key)
    {
        return area->value(QLatin1String(key)).toDouble();
    }
    QPointF reference(Tebil::ListenerAreaObject *area)
    {
        return QPointF(number(area, "pos_x"), number(area, "pos_y"));
    }
    //! Back to the new area's values, turned by phi and with the rise.
    void reset(Tebil::ListenerAreaObject *area, double phi = 0.0, double rise = 0.0)
    {
        // The height pos_z and the sign in geom2.pos_z are left alone. A right trapezium therefore
        // keeps its last orientation across a reset, and a test that depends on it has to set it
        // afterwards.
        area->setValue(QStringLiteral("pos_x"), 0.0);
        area->setValue(QStringLiteral("pos_y"), 0.0);
        area->setValue(QStringLiteral("dir_phi"), phi);
        area->setValue(QStringLiteral("geom.pos_x"), 10.0);
        area->setValue(QStringLiteral("geom.pos_y"), 7.0);
        area->setValue(QStringLiteral("geom.pos_z"), rise);
        area->setValue(QStringLiteral("geom2.pos_y"), 11.0);
    }
};

// All expected numbers follow from depth 10, front width 7 and back width 11, with the front edge
// centred on the reference point at the origin and the axis along +x.
TEST_F(Trapezia, TheNewTrapeziumHasItsCornersHandlesAndSize)
{
    auto *area = added<Tebil::ListenerAreaTrapezium>(ListenerObject::TrapeziumArea);
    ASSERT_NE(area, nullptr);
    // The corners run front left, front right, back right, back left and close on the first. Left
    // is negative y at angle 0, and the half widths 3.5 and 5.5 give the y values.
    EXPECT_EQ(area->outline(), QPolygonF({{0, -3.5}, {0, 3.5}, {10, 5.5}, {10, -5.5}, {0, -3.5}}));
    // Index 0 is the aiming handle, 1 to 4 are the corners in outline order, and 5 to 8 are the
    // middles of the front, right, back and left sides. A side's middle lies at (3.5 + 5.5) / 2 =
    // 4.5 from the axis. Handles 0 and 7 share a place, so the index tells them apart, not the
    // position.
    EXPECT_EQ(area->handles(), (QList<QPointF>{{10, 0}, {0, -3.5}, {0, 3.5}, {10, 5.5}, {10, -5.5}, {0, 0}, {5, 4.5},
                                               {10, 0}, {5, -4.5}}));
    EXPECT_EQ(area->centre(), QPointF(5, 0));
    // The mean width times the depth: (7 + 11) / 2 * 10 = 90.
    EXPECT_DOUBLE_EQ(area->surfaceArea(), 90.0);
    EXPECT_DOUBLE_EQ(number(area, "calc.l_total"), 10.0);
    // Checked for validity because a plain number would read 0, which is also a real orientation
    // of the right trapezium.
    EXPECT_FALSE(area->value(QStringLiteral("calc.orientation")).isValid());
    EXPECT_EQ(area->boundingRect(), QRectF(0, -5.5, 10, 11));
    EXPECT_EQ(area->painterPath().toFillPolygon(), area->outline());
    EXPECT_TRUE(area->isPolygonal());
    // The first geometry row holds depth, front width and rise; the second holds the back width in
    // its y.
    EXPECT_EQ(area->geometryVertices(), (QList<QVector3D>{{10, 7, 0}, {0, 11, 0}}));
    EXPECT_EQ(area->icon(0).availableSizes().value(0), QSize(32, 20));

    // A rising surface: the plane through the front edge, sloped over the depth.
    area->setValue(QStringLiteral("geom.pos_z"), 2.0);
    // Half of the depth gives half of the rise on top of the area's height: 1.6 + 2 * 5 / 10 =
    // 2.6.
    EXPECT_NEAR(area->heightAt(QPointF(5, 0)), 2.6, 1e-6);
    // The distance from the line of the front edge counts without its sign, and the sideways
    // offset of 9 does not count, so this point reads the same height as the one before.
    EXPECT_NEAR(area->heightAt(QPointF(-5, 9)), 2.6, 1e-6);
    // The components are mean width times rise, 9 * 2 = 18, and minus mean width times depth, -9 *
    // 10 = -90. The vector's length is then the sloped surface, 9 * sqrt(104), as the next check
    // has it.
    EXPECT_EQ(area->normal(), QVector3D(18, 0, -90));
    EXPECT_NEAR(area->surfaceArea(), 9 * std::sqrt(104.0), 1e-9);
    area->setValue(QStringLiteral("dir_phi"), 90.0);
    // Turned by 90 degrees the axis points along +y, so (0, 10) lies at the full depth and gets
    // the whole rise: 1.6 + 2 = 3.6. The tolerance is wider here because the turn and the float
    // vectors round.
    EXPECT_NEAR(area->heightAt(QPointF(0, 10)), 3.6, 1e-5);
    EXPECT_NEAR(area->normal().y(), 18.0, 1e-5);
    EXPECT_NEAR(area->normal().length(), 9 * std::sqrt(104.0), 1e-3);
}

TEST_F(Trapezia, TheNewRightTrapeziumHasItsStraightSideOnTheRight)
{
    auto *area = added<Tebil::ListenerAreaRightTrapezium>(ListenerObject::RightTrapeziumArea);
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->orientation(), 1);
    // The straight side lies at a quarter of the summed widths, (7 + 11) / 4 = 4.5. The left
    // corners follow by subtracting each width: 4.5 - 7 = -2.5 in front and 4.5 - 11 = -6.5 at the
    // back.
    EXPECT_EQ(area->outline(), QPolygonF({{0, -2.5}, {0, 4.5}, {10, 4.5}, {10, -6.5}, {0, -2.5}}));
    // The side handles lie at u = 4.5 from the axis, half-way along it.
    EXPECT_EQ(area->handles(), (QList<QPointF>{{10, 0}, {0, -2.5}, {0, 4.5}, {10, 4.5}, {10, -6.5}, {0, 0}, {5, 4.5},
                                               {10, 0}, {5, -4.5}}));
    EXPECT_DOUBLE_EQ(area->surfaceArea(), 90.0);
    // At half the depth the width is 9 and reaches from -4.5 to 4.5, so the axis passes through
    // the middle there and the centre agrees with that of the symmetric shape.
    EXPECT_EQ(area->centre(), QPointF(5, 0));
    EXPECT_EQ(area->icon(0).availableSizes().value(0), QSize(32, 20));
}

TEST_F(Trapezia, TheOrientationMirrorsTheRightTrapezium)
{
    auto *area = added<Tebil::ListenerAreaRightTrapezium>(ListenerObject::RightTrapeziumArea);
    QSignalSpy changes(area, &Tebil::AbstractPersistentObject::somethingChanged);
    EXPECT_EQ(area->setValue(QStringLiteral("calc.orientation"), 0), QVariant(0));
    // Orientation 0 is kept as a negative sign in the z of the second geometry row, a column that
    // holds no height for this shape.
    EXPECT_DOUBLE_EQ(number(area, "geom2.pos_z"), -1.0);
    // The exact list also fixes the order: the calculated key is announced before the stored one
    // that carries it.
    EXPECT_EQ(keysOf(changes), (QStringList{"calc.orientation", "geom2.pos_z"}));
    // The straight side is now the left one at -4.5, and the right corners lie at -4.5 + 7 = 2.5
    // and -4.5 + 11 = 6.5.
    EXPECT_EQ(area->outline(), QPolygonF({{0, -4.5}, {0, 2.5}, {10, 6.5}, {10, -4.5}, {0, -4.5}}));
    // Mirroring leaves the side handles where they were, since the width at half depth is centred
    // on the axis in both orientations.
    EXPECT_EQ(area->handles().at(6), QPointF(5, 4.5));
    EXPECT_EQ(area->handles().at(8), QPointF(5, -4.5));
    manager->flushChanges();
    // The back width of 11 shares the row with the sign and has to survive the change of
    // orientation.
    EXPECT_EQ(stored(QStringLiteral("SELECT pos_y || ',' || pos_z FROM listener_object_geometry WHERE vertex_no = 1"))
                  .toString(),
              QStringLiteral("11.0,-1.0"));

    EXPECT_EQ(area->setValue(QStringLiteral("calc.orientation"), 1), QVariant(1));
    // Orientation 1 is written back as 0 rather than +1, the value a new area starts with.
    EXPECT_DOUBLE_EQ(number(area, "geom2.pos_z"), 0.0);
    // Any other name but "l_total" is the orientation too.
    area->setValue(QStringLiteral("calc.mirror"), 0);
    EXPECT_EQ(area->orientation(), 0);

    // The sign is stored as set, never clamped; only its sign counts.
    const struct
    {
        double sign;
        int orientation;
    } signs[] = {{-0.5, 0}, {0.0, 1}, {3.0, 1}, {-1e6, 0}};
    // Zero belongs to orientation 1 together with the positive values. The stored number is
    // compared exactly, so even -1e6 has to come back unchanged.
    for (const auto &c : signs) {
        area->setValue(QStringLiteral("geom2.pos_z"), c.sign);
        EXPECT_EQ(number(area, "geom2.pos_z"), c.sign);
        EXPECT_EQ(area->value(QStringLiteral("calc.orientation")), QVariant(c.orientation)) << c.sign;
    }
}

// Depth and widths keep to 0.01 to 5000 and the rise to 0 to 1000, and NaN ends at the lower bound
// instead of spreading into the geometry. The angle is stored as typed, without wrapping 725 to 5.
TEST_F(Trapezia, DimensionsAreClampedWhenSet)
{
    const struct
    {
        const char *key;
        double value;
        double expected;
    } cases[] = {
        {"geom.pos_x", 0, 0.01},      {"geom.pos_x", 6000, 5000},         {"geom.pos_y", -3, 0.01},
        {"geom.pos_y", 7.5, 7.5},     {"geom2.pos_y", 9000, 5000},        {"geom2.pos_y", std::nan(""), 0.01},
        {"geom.pos_z", -1, 0},        {"geom.pos_z", 2000, 1000},         {"geom.pos_z", std::nan(""), 0},
        {"pos_x", 20000, 10000},      {"pos_z", -5000, -1000},            {"dir_phi", 725, 725},
    };
    // Both shapes run through the base class and the same keys, so a limit that held for one of
    // them alone would show up with its type number in the message.
    for (int type : {int(ListenerObject::TrapeziumArea), int(ListenerObject::RightTrapeziumArea)}) {
        auto *area = added<Tebil::ListenerAreaObject>(type);
        for (const auto &c : cases) {
            area->setValue(QLatin1String(c.key), c.value);
            EXPECT_EQ(number(area, c.key), c.expected) << type << " " << c.key << " " << c.value;
        }
    }
    manager->flushChanges();
    // The cases are not undone in between, so the rows hold the last value written to each key:
    // depth 5000 after 6000, front width 7.5, rise 0 after NaN, and back width 0.01 after NaN.
    EXPECT_EQ(stored(QStringLiteral("SELECT group_concat(pos_x || ',' || pos_y || ',' || pos_z, ' ') FROM "
                                    "listener_object_geometry ORDER BY listener_object_id, vertex_no"))
                  .toString(),
              QStringLiteral("5000.0,7.5,0.0 0.0,0.01,0.0 5000.0,7.5,0.0 0.0,0.01,0.0"));
}

// The total length is the sloped one, so the depth is sqrt(total^2 - rise^2): a total of 5 over a
// rise of 3 gives 4. A total of 2 is shorter than the rise itself; the depth stops at 0.01 and the
// effective length becomes sqrt(0.0001 + 9).
TEST_F(Trapezia, TheTotalLengthSetsTheDepthUnderTheRise)
{
    const struct
    {
        const char *name;
        double rise;
        double written;
        double depth;
        double effective;
    } cases[] = {
        {"calc.l_total", 0, 20000, 5000, 5000},
        {"calc.l_total", 3, 5, 4, 5},
        {"calc.l_total", 3, 2, 0.01, std::sqrt(0.0001 + 9)},
        // The trapezium takes every written name as the total length.
        {"calc.depth", 0, 6, 6, 6},
    };
    auto *area = added<Tebil::ListenerAreaTrapezium>(ListenerObject::TrapeziumArea);
    for (const auto &c : cases) {
        reset(area, 0.0, c.rise);
        // Made after the reset, so the recorded keys come from the one write under test.
        QSignalSpy changes(area, &Tebil::AbstractPersistentObject::somethingChanged);
        // setValue() returns the value in effect after clamping, not the one written: 20000 comes
        // back as 5000.
        EXPECT_NEAR(area->setValue(QLatin1String(c.name), c.written).toDouble(), c.effective, 1e-9) << c.written;
        EXPECT_NEAR(number(area, "geom.pos_x"), c.depth, 1e-9) << c.written;
        EXPECT_TRUE(keysOf(changes).contains(QStringLiteral("geom.pos_x")));
        EXPECT_TRUE(keysOf(changes).contains(QStringLiteral("calc.l_total")));
    }
    auto *right = added<Tebil::ListenerAreaRightTrapezium>(ListenerObject::RightTrapeziumArea);
    right->setValue(QStringLiteral("geom.pos_z"), 3.0);
    // The right trapezium has to recognise this name before it falls back to reading names as the
    // orientation; the check two lines on shows that the orientation stayed 1.
    EXPECT_DOUBLE_EQ(right->setValue(QStringLiteral("calc.l_total"), 5.0).toDouble(), 5.0);
    EXPECT_DOUBLE_EQ(number(right, "geom.pos_x"), 4.0);
    EXPECT_EQ(right->orientation(), 1);
}

// Dragging front corner 1 to (2, -5) moves the front edge to x = 2, leaves a depth of 10 - 2 = 8
// and doubles the distance from the axis to a front width of 10. Side handle 6 moved from 4.5 to 6
// adds 1.5 to both widths and shifts the reference point by half of that, 0.75. Handle 9 acts like
// handle 1.
TEST_F(Trapezia, DraggingAHandleOfTheTrapeziumKeepsItSymmetric)
{
    struct Case
    {
        int handle;
        QPointF target;
        QPointF p0;
        double length;
        double front;
        double back;
    };
    const Case cases[] = {
        {1, {2, -5}, {2, 0}, 8, 10, 11},         {2, {1, 6}, {1, 0}, 9, 12, 11},
        {3, {12, 7}, {0, 0}, 12, 7, 14},         {4, {8, -4}, {0, 0}, 8, 7, 8},
        {5, {3, 9}, {3, 0}, 7, 7, 11},           {6, {5, 6}, {0, 0.75}, 10, 8.5, 12.5},
        {7, {20, 3}, {0, 0}, 20, 7, 11},         {8, {5, -6}, {0, -0.75}, 10, 8.5, 12.5},
        {9, {2, -5}, {2, 0}, 8, 10, 11},
        // Beyond the front edge: the sizes clamp, the reference point stays as computed.
        {3, {-5, 0}, {0, 0}, 0.01, 7, 0.01},
    };
    auto *area = added<Tebil::ListenerAreaTrapezium>(ListenerObject::TrapeziumArea);
    for (const Case &c : cases) {
        // Each case starts from the same shape, so its expected numbers do not depend on the cases
        // before it.
        reset(area);
        const QPolygonF before = area->outline();
        const QSet<QString> changed = area->moveHandle(c.handle, c.target);
        const std::string what = "handle " + std::to_string(c.handle);
        expectNear(reference(area), c.p0, what);
        EXPECT_NEAR(number(area, "geom.pos_x"), c.length, 1e-9) << what;
        EXPECT_NEAR(number(area, "geom.pos_y"), c.front, 1e-9) << what;
        EXPECT_NEAR(number(area, "geom2.pos_y"), c.back, 1e-9) << what;
        EXPECT_FALSE(changed.isEmpty()) << what;
        // A side handle moves its side onto the point and leaves the other side.
        const QPolygonF after = area->outline();
        if (c.handle == 6) {
            expectNear(area->handles().at(6), c.target, what);
            // Indices 0 and 3 are the two left corners, which must stay when the right side moves;
            // for handle 8 the right corners 1 and 2 take their part.
            expectNear(after.at(0), before.at(0), what);
            expectNear(after.at(3), before.at(3), what);
        } else if (c.handle == 8) {
            expectNear(area->handles().at(8), c.target, what);
            expectNear(after.at(1), before.at(1), what);
            expectNear(after.at(2), before.at(2), what);
        } else if (c.handle == 1) {
            // The depth shrinks by as much as the front edge advances, so the back edge keeps its
            // place. The other front corner does move, because the shape stays symmetric.
            expectNear(after.at(2), before.at(2), what + " back edge");
            expectNear(after.at(3), before.at(3), what + " back edge");
        }
    }

    // A turned trapezium moves along its own axes; the keys of the depth carry their dependents.
    reset(area, 90.0);
    // At 90 degrees the axis is +y, so the 15 of the target becomes the depth and the 4 across it
    // has no effect on the back edge's handle.
    const QSet<QString> changed = area->moveHandle(7, QPointF(4, 15));
    EXPECT_NEAR(number(area, "geom.pos_x"), 15.0, 1e-9);
    EXPECT_TRUE(changed.contains(QStringLiteral("geom.pos_x")) && changed.contains(QStringLiteral("calc.l_total")));
    manager->flushChanges();
    EXPECT_NEAR(stored(QStringLiteral("SELECT pos_x FROM listener_object_geometry WHERE vertex_no = 0")).toDouble(),
                15.0, 1e-9);
}

// The reference point is recomputed with the widths. With the straight side at 4.5, dragging the
// front left corner to (2, -4) gives a front width of 8.5; the mean width is then 9.75, and the
// reference point lies half of that from the straight side, at 4.5 - 4.875 = -0.375.
TEST_F(Trapezia, DraggingAHandleOfTheRightTrapeziumKeepsTheOppositeCornerOrSide)
{
    struct Case
    {
        int orientation;
        int handle;
        QPointF target;
        QPointF p0;
        double length;
        double front;
        double back;
    };
    const Case cases[] = {
        {1, 1, {2, -4}, {2, -0.375}, 8, 8.5, 11},   {1, 2, {1, 6}, {1, 0.75}, 9, 8.5, 12.5},
        {1, 3, {12, 6}, {0, 0.75}, 12, 8.5, 12.5},  {1, 4, {8, -8}, {0, -0.375}, 8, 7, 12.5},
        {1, 5, {3, 9}, {3, 0}, 7, 7, 11},           {1, 6, {5, 6}, {0, 0.75}, 10, 8.5, 12.5},
        {1, 7, {20, 3}, {0, 0}, 20, 7, 11},         {1, 8, {5, -6.5}, {0, -1}, 10, 9, 13},
        {0, 1, {2, -6}, {2, -0.75}, 8, 8.5, 12.5},  {0, 2, {1, 4}, {1, 0.375}, 9, 8.5, 11},
        {0, 3, {12, 8}, {0, 0.375}, 12, 7, 12.5},   {0, 4, {8, -6}, {0, -0.75}, 8, 8.5, 12.5},
        {0, 5, {3, 9}, {3, 0}, 7, 7, 11},           {0, 6, {5, 6}, {0, 0.75}, 10, 10.5, 10.5},
        {0, 7, {20, 3}, {0, 0}, 20, 7, 11},
        // The left side two metres further left shifts the whole area and keeps both widths.
        {0, 8, {5, -6.5}, {0, -2}, 10, 7, 11},
    };
    // The corner diagonally opposite a dragged corner, in outline order fl, fr, br, bl.
    const int opposite[] = {-1, 2, 3, 0, 1};
    auto *area = added<Tebil::ListenerAreaRightTrapezium>(ListenerObject::RightTrapeziumArea);
    for (const Case &c : cases) {
        reset(area);
        // Set after the reset, which does not touch the sign, and before the outline is saved, so
        // that both outlines compared below have the same orientation.
        area->setValue(QStringLiteral("calc.orientation"), c.orientation);
        const QPolygonF before = area->outline();
        area->moveHandle(c.handle, c.target);
        const std::string what =
            "orientation " + std::to_string(c.orientation) + " handle " + std::to_string(c.handle);
        EXPECT_EQ(area->orientation(), c.orientation) << what;
        expectNear(reference(area), c.p0, what);
        EXPECT_NEAR(number(area, "geom.pos_x"), c.length, 1e-9) << what;
        EXPECT_NEAR(number(area, "geom.pos_y"), c.front, 1e-9) << what;
        EXPECT_NEAR(number(area, "geom2.pos_y"), c.back, 1e-9) << what;
        const QPolygonF after = area->outline();
        // Corner handle n belongs to outline index n - 1. The guard also keeps the side handles
        // away from the table of opposite corners, which ends at 4.
        if (c.handle >= 1 && c.handle <= 4) {
            expectNear(after.at(c.handle - 1), c.target, what + " dragged corner");
            expectNear(after.at(opposite[c.handle]), before.at(opposite[c.handle]), what + " opposite corner");
        }
        // One side stays at right angles to the edges.
        const int straight = c.orientation == 1 ? 1 : 0;
        // The straight side joins indices 1 and 2 in orientation 1 and indices 0 and 3 in
        // orientation 0, so 3 - straight names its other end. Equal y values suffice as a test
        // because the area is not turned.
        EXPECT_NEAR(after.at(straight).y(), after.at(3 - straight).y(), 1e-9) << what;
    }
}

//! Rows of the grid: consecutive points at the same distance along the axis.
QList<int> rowCounts(const QList<QVector3D> &grid, const QPointF &d)
{
    // Counts only rows that hold points; a row without any leaves no trace in the list, and an
    // empty grid gives an empty list. d has to be a unit vector for the threshold to be a
    // distance.
    QList<int> counts;
    double along = std::nan("");
    for (const QVector3D &point : grid) {
        const double here = point.x() * d.x() + point.y() * d.y();
        // The points are floats, so those of one row may differ slightly along the axis; 1e-3 lies
        // above that noise and far below the row spacing of 10 / 13 in the tests here.
        if (counts.isEmpty() || std::abs(here - along) > 1e-3)
            counts << 0;
        along = here;
        ++counts.last();
    }
    return counts;
}

TEST_F(Trapezia, TheTrapeziumGridHasRowsWideningTowardsTheBack)
{
    auto *area = added<Tebil::ListenerAreaTrapezium>(ListenerObject::TrapeziumArea);
    const QList<QVector3D> grid = area->mappingGrid(1.0);
    QList<int> expected;
    // A depth of 10 at resolution 1 gives 10 + 3 = 13 rows, each measured at its middle and
    // rounded up. Row 0 is 7.15 wide and holds 8 points, row 12 is 10.85 wide and holds 11.
    for (int i = 0; i < 13; ++i)
        expected << int(std::ceil(7 + 4 * (i + 0.5) / 13));
    EXPECT_EQ(rowCounts(grid, QPointF(1, 0)), expected);
    // Row 0 holds 8 points across the front width at this depth, from the left side.
    const double e = 0.5 / 13;
    const double width = 7 + 4 * e;
    EXPECT_NEAR(grid.at(0).x(), 10 * e, 1e-5);
    // The 8 points stand in the middles of 8 equal cells, so the first lies half a cell, width /
    // 16, from the left side and the next one width / 8 further.
    EXPECT_NEAR(grid.at(0).y(), -width / 2 + width / 16, 1e-5);
    EXPECT_NEAR(grid.at(1).y() - grid.at(0).y(), width / 8, 1e-5);
    EXPECT_FLOAT_EQ(grid.at(0).z(), 1.6f);
    for (const QVector3D &point : grid)
        EXPECT_TRUE(insidePolygon(area->outline(), point.toPointF()));

    const Tebil::WeightedPoints points = area->weightedPoints(1.0);
    ASSERT_EQ(points.size(), grid.size());
    double sum = 0.0;
    for (const auto &point : points)
        sum += point.second;
    // The rows differ in their number of points, yet the weights over the whole grid have to add
    // up to 1.
    EXPECT_NEAR(sum, 1.0, 1e-12);
}

// This shape rounds the points of a row to the nearest number where the symmetric one rounds up,
// so a narrow row can come out with 0 points.
TEST_F(Trapezia, ARowOfTheRightTrapeziumNarrowerThanHalfASpacingHoldsNoPoint)
{
    auto *area = added<Tebil::ListenerAreaRightTrapezium>(ListenerObject::RightTrapeziumArea);
    area->setValue(QStringLiteral("geom.pos_y"), 0.2);
    area->setValue(QStringLiteral("geom2.pos_y"), 3.0);
    // Widths 0.2 + 2.8 e at e = (i + 0.5)/13: the first row is 0.31 wide, the second 0.52.
    const QList<QVector3D> grid = area->mappingGrid(1.0);
    QList<int> expected;
    // Starts at 1 because row 0 rounds to 0 and does not appear among the counted rows. Row 1 is
    // 0.52 wide and gets one point.
    for (int i = 1; i < 13; ++i)
        expected << int(std::lround(0.2 + 2.8 * (i + 0.5) / 13));
    EXPECT_EQ(rowCounts(grid, QPointF(1, 0)), expected);
    // The first point stands at the depth of row 1, so the empty row keeps its place and the
    // others are not spread over the gap.
    EXPECT_NEAR(grid.first().x(), 10 * 1.5 / 13, 1e-5);
}

// Generated trapezia of both shapes and orientations, turned and raised: every
// grid point lies inside the outline, and the rows hold as many points as
// their widths give.
TEST_F(Trapezia, GeneratedTrapeziaGridInsideTheirOutlines)
{
    // The fixed seed repeats the same shapes from run to run, so the round number in a failure
    // message is enough to find the shape again.
    std::mt19937 random(20261214);
    std::uniform_real_distribution<double> coordinate(-50, 50);
    std::uniform_real_distribution<double> angle(0, 360);
    std::uniform_real_distribution<double> size(0.2, 30);
    std::uniform_real_distribution<double> rise(0, 4);
    const double resolutions[] = {0.5, 1.0, 2.0, 3.3};
    auto *trapezium = added<Tebil::ListenerAreaTrapezium>(ListenerObject::TrapeziumArea);
    auto *right = added<Tebil::ListenerAreaRightTrapezium>(ListenerObject::RightTrapeziumArea);
    for (int round = 0; round < 60; ++round) {
        // Rounds 0, 3, 6 and so on use the symmetric shape. The remaining rounds include odd and
        // even numbers, so round % 2 below gives the right trapezium both orientations.
        const bool symmetric = round % 3 == 0;
        Tebil::ListenerAreaObject *area = symmetric ? static_cast<Tebil::ListenerAreaObject *>(trapezium) : right;
        const double x0 = coordinate(random);
        const double y0 = coordinate(random);
        const double phi = angle(random);
        const double length = size(random);
        const double front = size(random);
        const double back = size(random);
        const double h = rise(random);
        const double resolution = resolutions[round % 4];
        area->setValue(QStringLiteral("pos_x"), x0);
        area->setValue(QStringLiteral("pos_y"), y0);
        area->setValue(QStringLiteral("dir_phi"), phi);
        area->setValue(QStringLiteral("geom.pos_x"), length);
        area->setValue(QStringLiteral("geom.pos_y"), front);
        area->setValue(QStringLiteral("geom.pos_z"), h);
        area->setValue(QStringLiteral("geom2.pos_y"), back);
        if (!symmetric)
            area->setValue(QStringLiteral("calc.orientation"), round % 2);
        const std::string what = "round " + std::to_string(round);

        const QPolygonF outline = area->outline();
        const QList<QVector3D> grid = area->mappingGrid(resolution);
        // Rows follow the sloped length, not the depth in the plan: depth 4 and rise 3 at
        // resolution 2 give 5 * 2 + 3 = 13 rows.
        const long rows = std::lround(std::sqrt(length * length + h * h) * resolution) + 3;
        long expected = 0;
        for (long i = 0; i < rows; ++i) {
            const double width = front + (back - front) * (i + 0.5) / rows;
            // At a width of 7.15 and resolution 1 the symmetric shape gets 8 points and the right
            // one 7.
            expected += symmetric ? long(std::ceil(width * resolution)) : std::lround(width * resolution);
        }
        EXPECT_EQ(grid.size(), expected) << what;
        for (const QVector3D &point : grid) {
            // Fatal, so a misplaced grid stops at its first point instead of reporting hundreds.
            ASSERT_TRUE(insidePolygon(outline, point.toPointF())) << what << " " << point.x() << " " << point.y();
            // Heights rise linearly with the distance behind the front edge.
            const QPointF d(std::cos(phi * M_PI / 180), std::sin(phi * M_PI / 180));
            // The projection onto the axis undoes the turn and the shift of the area, which leaves
            // the distance from the front edge in the plan.
            const double behind = (point.x() - x0) * d.x() + (point.y() - y0) * d.y();
            EXPECT_NEAR(point.z(), 1.6 + h / length * behind, 1e-3) << what;
        }
        // The orientation does not enter: both shapes have the mean width times the sloped length.
        EXPECT_NEAR(area->surfaceArea(), (front + back) / 2 * std::sqrt(length * length + h * h), 1e-6) << what;
    }
}

// The type is the id minus 1, which makes object 3 the symmetric shape and object 4 the right one.
// Both get geometry row 0 and no row 1.
TEST_F(Trapezia, AnAreaWithoutItsBackRowComputesWithZeroWidth)
{
    const ScenarioDbTest::NewScenarioDb bareFile;
    for (int id : {3, 4}) {
        bareFile.exec(QStringLiteral("INSERT INTO listener_object(id, name, object_type, dir_phi, pos_x, pos_y, pos_z, "
                                     "colour) VALUES (%1, 'Bare', %1 - 1, 0, 0, 0, 1.6, '#00ff00')")
                          .arg(id));
        bareFile.exec(QStringLiteral("INSERT INTO listener_object_geometry(listener_object_id, vertex_no, pos_x, "
                                     "pos_y, pos_z) VALUES (%1, 0, 10, 7, 0)")
                          .arg(id));
    }
    manager.reset();
    // The capture has to exist before the file is opened, since the warning checked below is
    // logged while the areas load.
    DbTest::LogCapture log;
    manager = workingDbWith(bareFile);
    const QList<Tebil::ListenerAreaObject *> areas = manager->listenerObjectsModel()->listenerAreas();
    ASSERT_EQ(areas.size(), 2);
    auto *trapezium = qobject_cast<Tebil::ListenerAreaTrapezium *>(areas.at(0));
    auto *right = qobject_cast<Tebil::ListenerAreaRightTrapezium *>(areas.at(1));
    ASSERT_TRUE(trapezium && right);
    // The back edge collapses onto the axis; the right trapezium reads orientation 1.
    EXPECT_EQ(trapezium->outline(), QPolygonF({{0, -3.5}, {0, 3.5}, {10, 0}, {10, 0}, {0, -3.5}}));
    // Without its row the sign reads as 0, and 0 counts as orientation 1.
    EXPECT_EQ(right->value(QStringLiteral("calc.orientation")), QVariant(1));
    // With widths 7 and 0 the straight side lies at 7 / 4 = 1.75 and the front left corner at 1.75
    // - 7 = -5.25.
    EXPECT_EQ(right->outline(), QPolygonF({{0, -5.25}, {0, 1.75}, {10, 1.75}, {10, 1.75}, {0, -5.25}}));
    EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("not found in \"listener_object\"")));
    for (Tebil::ListenerAreaObject *area : areas) {
        EXPECT_FALSE(area->hasCompleteGeometry());
        EXPECT_EQ(area->value(QStringLiteral("geom2.pos_y")).toDouble(), 0.0);
        // The mean width is (7 + 0) / 2 = 3.5, times the depth of 10.
        EXPECT_DOUBLE_EQ(area->surfaceArea(), 35.0);
        EXPECT_FALSE(area->mappingGrid(1.0).isEmpty());
        // A back corner is dragged although the row for the back width does not exist; the depth,
        // kept in row 0, still has to follow.
        area->moveHandle(3, QPointF(12, 2));
        EXPECT_DOUBLE_EQ(number(area, "geom.pos_x"), 12.0);
    }
    // Writing skips the missing row and keeps the rest.
    right->setValue(QStringLiteral("name"), QStringLiteral("Still bare"));
    manager->flushChanges();
    EXPECT_EQ(stored(QStringLiteral("SELECT name FROM listener_object WHERE id = 4")).toString(),
              QStringLiteral("Still bare"));
}

} // namespace
