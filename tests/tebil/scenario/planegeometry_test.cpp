// Plane geometry of audience areas on real listener objects: a rectangle of
// the model, rising towards its back, and a small area of the test whose
// outline is any polygon and whose audience height is its x coordinate.

#include "listenerobjectsfixture.h"
#include "dbtestsupport.h"
#include "loudspeakerworld.h"

#include "tebil/scenario/devices/devicesmodel.h"
#include "tebil/scenario/audience/listenerarearect.h"
#include "tebil/scenario/audience/planegeometry.h"

#include "tebik/dsp/geometry/placement.h"

#include <QPainter>
#include <QSqlQuery>

#include <cmath>
#include <limits>
#include <memory>

using Tebil::ListenerAreaObject;
using Tebil::ListenerObject;
using namespace Tebil::Dad;

namespace {

//! An audience area with a given outline; its height is the plan x plus an offset.
class PolygonArea : public ListenerAreaObject
{
public:
    PolygonArea(Tebil::ListenerObjectsModel *model, const QSqlRecord &record, const QPolygonF &outline,
                double heightOffset = 0.0)
        : ListenerAreaObject(model, record)
        , mOutline(outline)
        , mHeightOffset(heightOffset)
    {
    }

    QPolygonF outline() override { return mOutline; }
    // Expected heights can be read off the x coordinate: with offset 0 a crossing at (7, 5) has
    // height 7, and with offset -100 one at x = 4 has height -96.
    double heightAt(const QPointF &point) override { return point.x() + mHeightOffset; }
    QPointF centre() override { return mOutline.boundingRect().center(); }
    bool isPolygonal() const override { return true; }
    QList<QVector3D> mappingGrid(double) override { return {}; }
    double surfaceArea() override { return 0.0; }
    QVector3D normal() override { return QVector3D(0, 0, 1); }
    QList<QPointF> handles() override { return {}; }
    QSet<QString> moveHandle(int, const QPointF &) override { return {}; }

protected:
    QSize shapeIconSize() const override { return QSize(8, 8); }
    void drawShapeIcon(QPainter &) const override {}

private:
    QPolygonF mOutline;
    double mHeightOffset;
};

// The points are taken as given and nothing is closed here, so callers that want a closed outline
// repeat the first point at the end.
QPolygonF polygon(std::initializer_list<QPointF> points)
{
    QPolygonF result;
    for (const QPointF &point : points)
        result << point;
    return result;
}

class PlaneGeometry : public ScenarioDbTest::ListenerObjectsTest
{
protected:
    PlaneGeometry()
    {
        // Outline (0, -5) (0, 5) (10, 5) (10, -5); the surface rises by 2 m over its 10 m depth.
        rect = added<Tebil::ListenerAreaRect>(ListenerObject::RectangleArea);
        rect->setValue(QStringLiteral("rect.pos_z"), 2.0);
    }

    //! An area of the test over the rectangle's row.
    PolygonArea *shaped(const QPolygonF &outline, double heightOffset = 0.0)
    {
        // The fixture owns the area. Each one sits behind its own pointer, so a returned address
        // stays valid when a later call makes the vector grow; the clipping cases shape three
        // areas in a row and rely on this.
        areas.push_back(std::make_unique<PolygonArea>(model, rect->record(QString()), outline, heightOffset));
        return areas.back().get();
    }

    Tebil::ListenerAreaRect *rect = nullptr;
    std::vector<std::unique_ptr<PolygonArea>> areas;
};

//! The segments with every number rounded to micrometres, as text.
std::string segmentsText(const std::vector<AreaSegment> &segments)
{
    // Rounding keeps floating-point noise out of the text comparison. Adding 0.0 turns a negative
    // zero into a plain one: -1e-9 rounds to -0.0, which the addition makes 0.0, so no stray sign
    // reaches the text.
    const auto r = [](double value) { return std::round(value * 1e6) / 1e6 + 0.0; };
    QStringList parts;
    for (const AreaSegment &s : segments) {
        parts << QStringLiteral("(%1,%2 h%3)-(%4,%5 h%6)")
                     .arg(r(s.start.x()))
                     .arg(r(s.start.y()))
                     .arg(r(s.startHeight))
                     .arg(r(s.end.x()))
                     .arg(r(s.end.y()))
                     .arg(r(s.endHeight));
    }
    return parts.join(QLatin1Char(' ')).toStdString();
}

TEST_F(PlaneGeometry, LinesMeetTheOutlineOnceAtAVertexAndInOrderAlongTheLine)
{
    ASSERT_NE(rect, nullptr);
    const QPolygonF outline = rect->outline();
    struct Case
    {
        const char *name;
        QLineF line;
        QList<QPointF> points;
    };
    // Points are compared in order, so the backwards line must give the same two points reversed.
    // The diagonal starts at (-5, -10) and climbs one metre per metre, so it meets the opposite
    // corners (0, -5) and (10, 5), each counted once.
    const Case cases[] = {
        // Through the corner (0, -5), where two edges meet, and ending inside.
        {"ThroughAVertex", QLineF(-5, -10, 5, 0), {QPointF(0, -5)}},
        {"Across", QLineF(-5, 0, 15, 0), {QPointF(0, 0), QPointF(10, 0)}},
        {"AcrossBackwards", QLineF(15, 0, -5, 0), {QPointF(10, 0), QPointF(0, 0)}},
        {"Diagonal", QLineF(-5, -10, 15, 10), {QPointF(0, -5), QPointF(10, 5)}},
        {"Beside", QLineF(-5, 6, 15, 6), {}},
        {"EndsBeforeIt", QLineF(-5, 0, -1, 0), {}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(lineOutlineIntersections(c.line, outline), c.points) << c.name;
        EXPECT_EQ(crossesOutline(c.line, outline), !c.points.isEmpty()) << c.name;
    }
}

// The line is also followed backwards from its start by its own length, so a stretch can begin
// before the line does: the one from x = 5 to 20 reaches back to -10 and finds both edges, at 0
// and 10.
TEST_F(PlaneGeometry, ClippingFindsTheStretchesInsideWithTheirHeights)
{
    // A U open at the top, a spike whose tip touches y = 5, and a comb of both.
    const QPolygonF u = polygon({{0, 0}, {10, 0}, {10, 10}, {7, 10}, {7, 3}, {3, 3}, {3, 10}, {0, 10}, {0, 0}});
    // At y = 5 this outline is met at x = 2 by the tip and at x = 10 and 20 by upright edges,
    // three points in all. The expected result is one stretch from the first to the last, with
    // heights 2 and 20.
    const QPolygonF spike = polygon({{1, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 3}, {2, 5}, {1, 0}});
    const QPolygonF comb =
        polygon({{1, 0}, {30, 0}, {30, 10}, {25, 10}, {25, 3}, {20, 3}, {20, 10}, {10, 10}, {10, 3}, {2, 5}, {1, 0}});
    struct Case
    {
        const char *name;
        ListenerAreaObject *area;
        QLineF line;
        std::string segments;
    };
    // The line at y = 5 cuts the U at x = 0, 3, 7 and 10. The points pair up as 0 to 3 and 7 to
    // 10, which leaves out the opening between the arms.
    const Case cases[] = {
        {"Null", nullptr, QLineF(-5, 0, 15, 0), ""},
        // The rectangle's heights: 1.6 at its front, 3.6 at its back.
        {"EnterAndLeave", rect, QLineF(-5, 0, 15, 0), "(0,0 h1.6)-(10,0 h3.6)"},
        {"StartInside", rect, QLineF(5, 0, 20, 0), "(0,0 h1.6)-(10,0 h3.6)"},
        // All of the area lies behind the start, within one line length.
        {"BehindTheStart", rect, QLineF(12, 0, 30, 0), "(0,0 h1.6)-(10,0 h3.6)"},
        // Extended back only to x = 1: one crossing is no stretch.
        {"TooFarBehind", rect, QLineF(13, 0, 25, 0), ""},
        {"Missing", rect, QLineF(-5, 8, 15, 8), ""},
        {"FourCrossings", shaped(u), QLineF(-1, 5, 11, 5), "(0,5 h0)-(3,5 h3) (7,5 h7)-(10,5 h10)"},
        {"CornerTouchThenCrossing", shaped(spike), QLineF(-5, 5, 25, 5), "(2,5 h2)-(20,5 h20)"},
        {"FiveCrossings", shaped(comb), QLineF(-5, 5, 35, 5), ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(segmentsText(clipLineToArea(c.area, c.line)), c.segments) << c.name;

    // The comb's empty result must come from the number of crossings, not from a line that misses
    // it: the five lie at x = 2, 10, 20, 25 and 30.
    EXPECT_EQ(lineOutlineIntersections(QLineF(-5, 5, 35, 5), comb).size(), 5);
}

TEST_F(PlaneGeometry, AnOddCountOfFiveOrMoreIsLoggedAndIgnored)
{
    PolygonArea *comb = shaped(
        polygon({{1, 0}, {30, 0}, {30, 10}, {25, 10}, {25, 3}, {20, 3}, {20, 10}, {10, 10}, {10, 3}, {2, 5}, {1, 0}}));
    // The capture has to exist before the call, because the warning is written during the
    // clipping.
    DbTest::LogCapture log;
    EXPECT_TRUE(clipLineToArea(comb, QLineF(-5, 5, 35, 5)).empty());
    EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("listener area with odd number 5 of intersections unsupported -> IGNORED")));
}

// The axis runs along y = 0. The near rectangle covers x from 0 to 10 and the far one 20 to 30,
// while the one moved aside covers y from 45 to 55 and is not met. The seat is a listener object
// but no area.
TEST_F(PlaneGeometry, SideViewQueriesOverSeveralAreas)
{
    ListenerObject *seat = added(ListenerObject::Position);
    auto *far = added<Tebil::ListenerAreaRect>(ListenerObject::RectangleArea);
    far->setValue(QStringLiteral("pos_x"), 20.0);
    auto *aside = added<Tebil::ListenerAreaRect>(ListenerObject::RectangleArea);
    aside->setValue(QStringLiteral("pos_y"), 50.0);
    ASSERT_TRUE(seat && far && aside);
    const QLineF axis(-5, 0, 40, 0);

    EXPECT_EQ(listenerAreaSegmentsOnLine(axis, model), (QList<ListenerAreaObject *>{rect, far}));
    EXPECT_TRUE(listenerAreaSegmentsOnLine(axis, nullptr).isEmpty());
    // With the far area first, list order can be told from order along the line: the points come
    // out grouped by area as listed, and sorted along the line only within each area.
    const QList<ListenerAreaObject *> areas{far, rect};
    EXPECT_EQ(outlineIntersections(axis, areas),
              (QList<QPointF>{QPointF(20, 0), QPointF(30, 0), QPointF(0, 0), QPointF(10, 0)}));

    EXPECT_EQ(outerIntersectionSegment(axis, areas), std::optional<QPointF>(QPointF(30, 0)));
    EXPECT_EQ(outerIntersectionSegment(QLineF(40, 0, -5, 0), areas), std::optional<QPointF>(QPointF(0, 0)));
    EXPECT_EQ(outerIntersectionSegment(QLineF(-5, 8, 40, 8), areas), std::nullopt);

    // The far rectangle stays flat at 1.6; the near one reaches 3.6 at its back.
    EXPECT_DOUBLE_EQ(farthestAlongLine(axis, areas), 3.6);
    EXPECT_EQ(farthestAlongLine(QLineF(-5, 8, 40, 8), areas), 0.0);
    // Its heights run from -100 at x = 0 to -96 at x = 4. The expected result is still 0, the same
    // as when no area is met, so heights below zero do not show.
    PolygonArea *sunken = shaped(polygon({{0, -1}, {4, -1}, {4, 1}, {0, 1}, {0, -1}}), -100.0);
    EXPECT_EQ(farthestAlongLine(QLineF(-1, 0, 5, 0), {sunken}), 0.0);
}

TEST_F(PlaneGeometry, TheScenesBoundsFallBackOrHoldItsOnlySystem)
{
    // Only the rectangle of the fixture: its outline.
    EXPECT_EQ(sceneBoundingRect(manager.get()), QRectF(0, -5, 10, 10));
    rect->remove();
    ASSERT_EQ(model->rowCount(), 0);
    EXPECT_EQ(sceneBoundingRect(manager.get()), QRectF(-10, -10, 20, 20));

    QSqlQuery query(manager->database());
    ASSERT_TRUE(query.exec(QStringLiteral("INSERT INTO device(category, name) VALUES (1, 'Sys')")));
    // The id has to be read before the same query object is prepared for the next statement, which
    // discards its result.
    const QVariant id = query.lastInsertId();
    query.prepare(QStringLiteral("INSERT INTO device_loudspeaker_system(device_id, system_type, pos_x, pos_y, pos_z, "
                                 "dir_phi, gain) VALUES (?, 'none', 3, 4, 0, 0, 0)"));
    query.addBindValue(id);
    ASSERT_TRUE(query.exec());
    // The rows were written past the model, which has to reload before it lists the system.
    manager->devicesModel()->reload();
    ASSERT_EQ(manager->devicesModel()->loudspeakerSystems().size(), 1);
    EXPECT_EQ(sceneBoundingRect(manager.get()), QRectF(3, 4, 0.1, 0.1));
}

TEST(PlaneDistances, ToSegmentsAndPolylines)
{
    struct Case
    {
        const char *name;
        QPointF point;
        QLineF segment;
        float distance;
    };
    // Beyond either end the distance is that to the end point: (13, 4) is 3 and 4 away from (10,
    // 0), which gives 5. A segment of zero length counts as a point, so (4, 5) is 5 away from (1,
    // 1).
    const Case cases[] = {
        {"BeforeTheStart", QPointF(-3, 4), QLineF(0, 0, 10, 0), 5.0f},
        {"BesideTheMiddle", QPointF(4, -2), QLineF(0, 0, 10, 0), 2.0f},
        {"BeyondTheEnd", QPointF(13, 4), QLineF(0, 0, 10, 0), 5.0f},
        {"AtTheEnd", QPointF(10, 3), QLineF(0, 0, 10, 0), 3.0f},
        {"ZeroLength", QPointF(4, 5), QLineF(1, 1, 1, 1), 5.0f},
    };
    for (const Case &c : cases)
        EXPECT_FLOAT_EQ(distanceToSegment(c.point, c.segment), c.distance) << c.name;

    const float inf = std::numeric_limits<float>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Fewer than two points make no segment, and infinity stands for that, so such a curve never
    // wins a search for the nearest.
    EXPECT_EQ(distanceToPolyline(QPointF(0, 0), polygon({{1, 1}})), inf);
    EXPECT_EQ(distanceToPolyline(QPointF(0, 0), QPolygonF()), inf);
    // Both segments have an end that is not a number, so neither can be measured, and the valid
    // point between them does not count on its own.
    EXPECT_EQ(distanceToPolyline(QPointF(0, 0), polygon({{0, nan}, {1, 1}, {2, nan}})), inf);
    // A gap in a curve is no segment, even where it would pass close by.
    const QPolygonF curve = polygon({{0, 10}, {10, 10}, {10, nan}, {20, 0}, {30, 0}});
    // The nearest real segment starts at (20, 0), 5 away. Bridging the gap from (10, 10) to (20,
    // 0) would give about 3.54 instead.
    EXPECT_FLOAT_EQ(distanceToPolyline(QPointF(15, 0), curve), 5.0f);
    EXPECT_FLOAT_EQ(distanceToPolyline(QPointF(5, 7), curve), 3.0f);
}

// The local projection carries the element's rotation and projectedOrigin its position, so drawing
// in the element's own coordinates needs both together.
TEST(PlaneProjectionOfElements, TheViewPlaneInAnElementsFrame)
{
    const double quarter = 3.14159265358979323846 / 2;
    const Tebik::Placement element(0.0, quarter, 0.0, Tebik::Point3d{2, 3, 4}, false);
    const Tebik::PlaneProjection plan(QVector3D(1, 0, 0), QVector3D(0, 1, 0));
    // After the quarter turn the plan's first axis is the element's y axis, and its second axis is
    // the element's negative x axis.
    const Tebik::PlaneProjection local = localProjection(plan, element);
    EXPECT_NEAR(local.u.x(), 0.0, 1e-6);
    EXPECT_NEAR(local.u.y(), 1.0, 1e-6);
    EXPECT_NEAR(local.v.x(), -1.0, 1e-6);
    EXPECT_NEAR(local.v.y(), 0.0, 1e-6);
    // A point of the element drawn in its own frame lands where the plan shows it.
    const Tebik::Point3d offset{0.5, -0.25, 1};
    // The offset (0.5, -0.25) turns into (-0.25, -0.5), and the position (2, 3) then moves it to
    // (1.75, 2.5), whichever way it is worked out.
    const Tebik::Point3d mapped = element.map(offset);
    const QPointF inPlan = plan.project(QVector3D(mapped.x, mapped.y, mapped.z));
    const QPointF drawn = projectedOrigin(plan, element)
                              .map(local.project(QVector3D(offset.x, offset.y, offset.z)));
    EXPECT_NEAR(drawn.x(), inPlan.x(), 1e-6);
    EXPECT_NEAR(drawn.y(), inPlan.y(), 1e-6);
    EXPECT_EQ(projectedOrigin(plan, element), QTransform::fromTranslate(2, 3));
}

// The scene and the arrays ----------------------------------------------------------

class SceneGeometry : public LoudspeakerWorld::World
{
};

TEST_F(SceneGeometry, BoundsHoldListenerObjectsAndSystemsOrFallBack)
{
    Tebil::ListenerObjectsModel *listeners = manager->listenerObjectsModel();
    EXPECT_EQ(sceneBoundingRect(listeners, {}), QRectF(-10, -10, 20, 20));

    Tebil::LoudspeakerSystemObject *system = place("line", {{"fly", 0}, {"box", 0}});
    system->setValue(QStringLiteral("ls.pos_x"), 3.0);
    system->setValue(QStringLiteral("ls.pos_y"), 4.0);
    EXPECT_EQ(sceneBoundingRect(listeners, {system}), QRectF(3, 4, 0.1, 0.1));

    // A new rectangle covers (0, -5) to (10, 5).
    ASSERT_GT(listeners->createObject(ListenerObject::RectangleArea), 0);
    const int seat = listeners->createObject(ListenerObject::Position);
    // createObject returns an id and not a row, hence the lookup. At x = -2 the seat lies outside
    // the rectangle and widens the bounds from 10 to 12; the system at (3, 4) lies inside and
    // changes nothing.
    listeners->listenerObjectAt(listeners->rowOfId(seat))->setValue(QStringLiteral("pos_x"), -2.0);
    // An empty averaging group has no rectangle and adds none.
    ASSERT_GT(listeners->createObject(ListenerObject::Average), 0);
    EXPECT_EQ(sceneBoundingRect(listeners, {system}), QRectF(-2, -5, 12, 10));
    EXPECT_EQ(sceneBoundingRect(listeners, {}), QRectF(-2, -5, 12, 10));
}

TEST_F(SceneGeometry, TheTopOfAnArrayAddsItsComponentsOnlyWhenStacked)
{
    // The fly frame hangs, the stack frame stands; the frames reach 0.1 m, each box 0.5 m.
    Tebil::LoudspeakerSystemObject *flown = place("line", {{"fly", 0}, {"box", 0}, {"box", 0}});
    Tebil::LoudspeakerSystemObject *stacked = place("line", {{"stack", 0}, {"box", 0}, {"box", 0}});
    for (Tebil::LoudspeakerSystemObject *system : {flown, stacked})
        system->setValue(QStringLiteral("ls.pos_z"), 7.5);
    ASSERT_FALSE(flown->isStacked());
    ASSERT_TRUE(stacked->isStacked());
    // The hanging array ends at its own position, 7.5. The standing one adds the frame and both
    // boxes: 7.5 + 0.1 + 0.5 + 0.5 = 8.6.
    EXPECT_DOUBLE_EQ(arrayEndHeight(flown), 7.5);
    EXPECT_NEAR(arrayEndHeight(stacked), 7.5 + 0.1 + 0.5 + 0.5, 1e-6);
}

} // namespace
