// Where the components of placed loudspeaker systems sit, on a speaker
// library read from an archive the test writes. Every placement is checked
// against rotation matrices built here.

#include "tebil/scenario/loudspeakers/componentplacements.h"
#include "tebil/scenario/loudspeakers/speakersystemdata.h"

#include "logcapture.h"
#include "speakersystemfixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

using SpeakerSystemFixture::Library;
using Tebil::Dad::ArrayChain;
using Tebil::Dad::SpeakerSystemData;
using Tebik::Placement;
using Tebik::Point3d;

namespace {

// Component values are given to the library in degrees, while placements carry radians, so
// expected angles are written as a number times deg.
constexpr double deg = 0.017453292519943295;
constexpr double pi = 3.14159265358979323846;

using Matrix = std::array<std::array<double, 3>, 3>;

// The three matrices turn column vectors by the right-hand rule. The minus signs in front of the
// angles belong to expectPlacement, not here.
Matrix rx(double t)
{
    return {{{1, 0, 0}, {0, std::cos(t), -std::sin(t)}, {0, std::sin(t), std::cos(t)}}};
}
Matrix ry(double t)
{
    return {{{std::cos(t), 0, std::sin(t)}, {0, 1, 0}, {-std::sin(t), 0, std::cos(t)}}};
}
Matrix rz(double t)
{
    return {{{std::cos(t), -std::sin(t), 0}, {std::sin(t), std::cos(t), 0}, {0, 0, 1}}};
}
// The right-hand factor acts on a point first, so the order in which the matrices are written
// matters.
Matrix operator*(const Matrix &a, const Matrix &b)
{
    // The braces set all nine sums to zero, which the += below relies on.
    Matrix m{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                m[i][j] += a[i][k] * b[k][j];
    return m;
}

// Angles are in radians and stand in the order of the Placement constructor. The position is added
// after the rotation.
struct Expected
{
    double angle1;
    double angle2;
    double angle3;
    Point3d position;
};

//! The placement maps local points as Rz(-angle2)·Ry(-angle1)·Rx(-angle3), z negated first when inverted.
void expectPlacement(const Placement &placement, const Expected &e, bool inverted = false)
{
    // Only angle1 is compared as a number. angle2 and angle3 are checked through the mapped
    // points, so values that differ by a whole turn also pass.
    EXPECT_NEAR(placement.angle1, e.angle1, 1e-12);
    EXPECT_EQ(placement.zInverted, inverted);
    const Matrix m = rz(-e.angle2) * ry(-e.angle1) * rx(-e.angle3);
    // The origin maps to the position alone, each unit vector adds one column of the matrix, and
    // the last point mixes all three with different signs.
    for (const Point3d &p : {Point3d{0, 0, 0}, Point3d{1, 0, 0}, Point3d{0, 1, 0}, Point3d{0, 0, 1},
                             Point3d{0.3, -0.7, 1.1}}) {
        // The mirroring comes before the rotation. Negating z afterwards would give another point
        // as soon as the part is tilted.
        const double z = inverted ? -p.z : p.z;
        const Point3d mapped = placement.map(p);
        EXPECT_NEAR(mapped.x, m[0][0] * p.x + m[0][1] * p.y + m[0][2] * z + e.position.x, 1e-12);
        EXPECT_NEAR(mapped.y, m[1][0] * p.x + m[1][1] * p.y + m[1][2] * z + e.position.y, 1e-12);
        EXPECT_NEAR(mapped.z, m[2][0] * p.x + m[2][1] * p.y + m[2][2] * z + e.position.z, 1e-12);
    }
}

class Placements : public ::testing::Test
{
protected:
    // The library is built on the first call and then shared by the tests of this fixture, which
    // is why it is handed out const. Tests change their own copies of the system data.
    static const Library &lib()
    {
        static const Library library;
        return library;
    }
};

} // namespace

TEST(PlacementMap, IsTheInverseOfToLocalAndMirrorsWhenInverted)
{
    for (bool inverted : {false, true}) {
        // All three angles are non-zero and different, so a wrong order or sign of the rotations
        // shows up in the mapped points.
        const Placement placement(0.3, -1.2, 2.1, {1.0, -2.0, 0.5}, inverted);
        expectPlacement(placement, {0.3, -1.2, 2.1, {1.0, -2.0, 0.5}}, inverted);
        Point3d p = placement.map({0.4, 0.5, -0.6});
        // toLocal overwrites its argument, so the point must return to the coordinates it had
        // before map.
        placement.toLocal(p);
        EXPECT_NEAR(p.x, 0.4, 1e-12);
        EXPECT_NEAR(p.y, 0.5, 1e-12);
        EXPECT_NEAR(p.z, -0.6, 1e-12);
    }
}

TEST_F(Placements, SingleLoudspeakerTurnsAgainstItsGroundPosition)
{
    SpeakerSystemData data = lib().system("single", {{"box", 5.0}});
    QList<Placement> placements = Tebil::Dad::elementPlacements(data);
    ASSERT_EQ(placements.size(), 1);
    // The offset is the negated ground position (0, 0.1, 0.2) and stays untilted: a value of 5
    // changes angle1 but not the position.
    expectPlacement(placements[0], {-5 * deg, 0, 0, {0, -0.1, -0.2}});

    data.setPlacement(QVector3D(), 0.0, true);
    placements = Tebil::Dad::elementPlacements(data);
    ASSERT_EQ(placements.size(), 1);
    // Flipping reverses the sign of angle1 and rolls the box by half a turn. The position stays as
    // it was.
    expectPlacement(placements[0], {5 * deg, 0, pi, {0, -0.1, -0.2}});

    // Without components there is nothing to place, and the list is empty.
    EXPECT_TRUE(Tebil::Dad::elementPlacements(lib().system("single", {})).isEmpty());
}

TEST_F(Placements, FlownChainAccumulatesTheSplay)
{
    const SpeakerSystemData data = lib().system("line", {{"fly", 0}, {"box", 2}, {"box", 4}, {"box", 6}});
    const QList<Placement> placements = Tebil::Dad::elementPlacements(data);
    ASSERT_EQ(placements.size(), 4);
    // Frame pivot 0.1 below the frame, then 0.5 per box along the box's own tilt.
    const Point3d box2{-0.5 * std::sin(2 * deg), 0, -0.1 - 0.5 * std::cos(2 * deg)};
    expectPlacement(placements[0], {0, 0, 0, {0, 0, 0}});
    // Each value is the angle to the part before, so the tilts add up: 2, then 2 + 4 = 6, then 6 +
    // 6 = 12 degrees. A box's own splay does not move it; it moves the boxes after it.
    expectPlacement(placements[1], {-2 * deg, 0, 0, {0, 0, -0.1}});
    expectPlacement(placements[2], {-6 * deg, 0, 0, box2});
    // The step from the second box to the third follows the second box's tilt of 6 degrees, not
    // the 12 of the third. With 0.5 per step that gives x of about -0.0697 and z of about -1.0970.
    expectPlacement(placements[3], {-12 * deg, 0, 0,
                                    {box2.x - 0.5 * std::sin(6 * deg), 0, box2.z - 0.5 * std::cos(6 * deg)}});

    // Every box hangs at its predecessor's pivot: the mapped next_pivot of box 1 is box 2's position.
    const Point3d pivot = placements[2].map({0, 0, -0.5});
    EXPECT_NEAR(pivot.x, placements[3].position.x, 1e-12);
    EXPECT_NEAR(pivot.z, placements[3].position.z, 1e-12);
}

TEST_F(Placements, GroundStackUsesTheStackedFormulas)
{
    const SpeakerSystemData data = lib().system("line", {{"stack", 0}, {"box", 2}, {"box", 4}, {"box", 6}});
    const QList<Placement> placements = Tebil::Dad::elementPlacements(data);
    ASSERT_EQ(placements.size(), 4);
    // The stack frame stands turned on the ground: its roll gains half a turn; the boxes do not.
    expectPlacement(placements[0], {0, 0, pi, {0, 0, 0}});
    // Pivot of the ground-stack frame: next_pivot (0, 0, 0.1) mirrored in y and z.
    const double a = -2 * deg;
    // In a stack the tilt sums have the opposite sign to a flown chain. With a = -2 degrees the
    // first box sits at x of about 0.0070 and z of about -0.2999.
    expectPlacement(placements[1], {2 * deg, 0, 0,
                                    {-(0.2 * std::sin(a)), -0.1, -0.1 - 0.2 * std::cos(a)}});
    // For the remaining boxes only the summed tilt is compared: 2 + 4 = 6 and 6 + 6 = 12 degrees.
    EXPECT_NEAR(placements[2].angle1, 6 * deg, 1e-12);
    EXPECT_NEAR(placements[3].angle1, 12 * deg, 1e-12);
}

TEST_F(Placements, ClosedSetupPlacesItsElementsTiltedByComponentZero)
{
    const Tebil::ParameterValues values{{"h", 0.5}, {"t", 3.0}};
    // Four components are given but the setup holds three elements, so the last box must not turn
    // up in the result.
    const SpeakerSystemData data = lib().system("cluster", {{"box", 10}, {"box", 0}, {"fly", 0}, {"box", 2}},
                                                "closed", values);
    const QList<Placement> placements = Tebil::Dad::elementPlacements(data);
    ASSERT_EQ(placements.size(), 3) << "a closed setup appends no extra components";
    const double c = std::cos(10 * deg);
    const double s = std::sin(10 * deg);
    // Boxes: ground position (0, 0.1, 0.2) taken off before the tilt.
    expectPlacement(placements[0], {-10 * deg, 0, 0, {-0.2 * s, -0.1, -0.2 * c}});
    // The untilted place (1, -0.1, -0.7) is turned by the 10 degrees of component zero. The
    // element's own tilt differs from those by 6, hence 10 - 6 = 4.
    expectPlacement(placements[1], {-4 * deg, 0, 0, {-0.7 * s + c, -0.1, -0.7 * c - s}});
    expectPlacement(placements[2], {-10 * deg, 0, 0, {0.5 * s, 0, 0.5 * c}});

    SpeakerSystemData flipped = data;
    flipped.setPlacement(QVector3D(), 0, true);
    const QList<Placement> turned = Tebil::Dad::elementPlacements(flipped);
    ASSERT_EQ(turned.size(), 3);
    // The flip reverses the sign of the tilt of component zero but not the 6 degrees between the
    // elements, so the sum is 10 + 6 = 16. The position is the same as before the flip.
    expectPlacement(turned[1], {16 * deg, 0, pi, {-0.7 * s + c, -0.1, -0.7 * c - s}});
}

TEST_F(Placements, OpenSetupHangsItsExtraComponentsBelow)
{
    const SpeakerSystemData data =
        lib().system("cluster", {{"box", 0}, {"fly", 0}, {"box", 2}, {"box", 4}}, "open", {{"h", 0.5}});
    const QList<Placement> placements = Tebil::Dad::elementPlacements(data);
    ASSERT_EQ(placements.size(), 4);
    // The first two components fill the setup's own elements and keep their order at the front of
    // the list. The remaining boxes follow them.
    expectPlacement(placements[0], {0, 0, 0, {0, -0.1, -0.7}});
    expectPlacement(placements[1], {0, 0, 0, {0, 0, 0}});
    // The extras start at the frame's pivot and splay like a flown chain.
    expectPlacement(placements[2], {-2 * deg, 0, 0, {0, 0, -0.1}});
    // The splay of the extras starts from the frame and adds up as 2 + 4 = 6 degrees. The box on
    // the ground takes no part in the sum.
    expectPlacement(placements[3], {-6 * deg, 0, 0, {-0.5 * std::sin(2 * deg), 0, -0.1 - 0.5 * std::cos(2 * deg)}});

    // With no extras the list holds just the two elements of the setup.
    EXPECT_EQ(Tebil::Dad::elementPlacements(lib().system("cluster", {{"box", 0}, {"fly", 0}}, "open", {{"h", 0.5}}))
                  .size(),
              2);
}

TEST_F(Placements, SetupsThatCannotBeEvaluatedGiveNoPlacements)
{
    // The capture has to exist before the first failing call, since the messages are logged while
    // the placements are worked out.
    ZuvTest::LogCapture log;
    // The closed setup also needs t, and only h is given here.
    const SpeakerSystemData underdetermined =
        lib().system("cluster", {{"box", 0}, {"box", 0}, {"fly", 0}}, "closed", {{"h", 0.5}});
    EXPECT_TRUE(Tebil::Dad::elementPlacements(underdetermined).isEmpty());
    EXPECT_TRUE(log.contains(QtCriticalMsg,
                             "Underdetermined element in \"Closed\" , parameters given= QList(\"h\") , required ="));
    // The quoted name can only come from the list of required parameters, because the given ones
    // hold just h.
    EXPECT_TRUE(log.contains(QtCriticalMsg, "\"t\"")) << log.lines().join('\n').toStdString();
    EXPECT_EQ(Tebil::Dad::acousticReferencePoint(underdetermined).x, 0.0) << "the empty list is not indexed";

    // Clearing between the cases keeps a message of an earlier case from satisfying a later check.
    log.clear();
    EXPECT_TRUE(Tebil::Dad::elementPlacements(lib().system("cluster", {{"ghost", 0}}, "ghost")).isEmpty());
    EXPECT_TRUE(log.contains(QtCriticalMsg, "Unknown geometry in \"Ghost\" : component_id= DsdId(sd.ghost)"))
        << log.lines().join('\n').toStdString();

    log.clear();
    EXPECT_TRUE(Tebil::Dad::setupPlacements(SpeakerSystemData()).isEmpty());
    EXPECT_TRUE(log.contains(QtCriticalMsg, "ClusterSetup for \"-- unknown --\" couldn't be identified"))
        << log.lines().join('\n').toStdString();
}

TEST_F(Placements, CentreOfGravity)
{
    const SpeakerSystemData data = lib().system("line", {{"fly", 0}, {"box", 2}, {"box", 4}});
    // The second argument decides whether the frame is the first entry of the chain. With it,
    // entry numbers match the placement indices used below.
    const ArrayChain chain = Tebil::Dad::arrayChain(data, true);
    ASSERT_EQ(chain.entries.size(), 3u);
    Point3d origin;
    const QList<Placement> placements = Tebil::Dad::chainPlacements(chain, 0, origin);
    // chainPlacements moves the origin on from part to part. It stops at the position of the last
    // part, not at the pivot below it.
    EXPECT_NEAR(origin.z, placements[2].position.z, 1e-12) << "the origin ends at the last pivot reached";

    // The last argument is the first entry to count. At or beyond the end of the chain no part is
    // left, and the result is the zero vector.
    EXPECT_EQ(Tebil::Dad::centreOfGravity(chain, placements, 3), QVector3D(0, 0, 0));
    EXPECT_EQ(Tebil::Dad::centreOfGravity(chain, placements, 7), QVector3D(0, 0, 0));

    const Point3d last = placements[2].map({0.05, 0, -0.25});
    const QVector3D one = Tebil::Dad::centreOfGravity(chain, placements, 2);
    // QVector3D stores floats, so the tolerance is wider than the 1e-12 used for Point3d.
    EXPECT_NEAR(one.x(), last.x, 1e-6);
    EXPECT_NEAR(one.z(), last.z, 1e-6);

    // Frame (10 kg, centre 0.05 above it) and two boxes of 20 kg.
    const Point3d first = placements[1].map({0.05, 0, -0.25});
    const QVector3D all = Tebil::Dad::centreOfGravity(chain, placements, 0);
    // The weights add up to 10 + 20 + 20 = 50. The frame's centre has x = 0, so the frame adds
    // nothing to the sum but still counts in the divisor.
    EXPECT_NEAR(all.x(), (20 * first.x + 20 * last.x) / 50, 1e-6);
    EXPECT_NEAR(all.z(), (10 * 0.05 + 20 * first.z + 20 * last.z) / 50, 1e-6);

    EXPECT_EQ(Tebil::Dad::arrayChain(data, false).entries.size(), 2u) << "without the frame";
}

TEST_F(Placements, BalancedTopAngleHangsTheCentreBelowThePinPoint)
{
    for (int pin : {0, 1}) {
        SpeakerSystemData data = lib().system("line", {{"fly", 0}, {"box", 2}, {"box", 4}, {"box", 6}});
        const double top = Tebil::Dad::arrayChain(data, true).balancedTopAngle(pin);
        data.setComponentValues({top});
        // The chain is built again because its entries must carry the new top angle. The result is
        // an absolute angle, so asking again must return the same value instead of zero.
        ArrayChain chain = Tebil::Dad::arrayChain(data, true);
        EXPECT_NEAR(chain.balancedTopAngle(pin), top, 1e-4) << "balanced: no further correction";

        Point3d origin;
        const QList<Placement> placements = Tebil::Dad::chainPlacements(chain, 0, origin);
        const QVector3D g = Tebil::Dad::centreOfGravity(chain, placements, 0);
        const Point3d q = placements[0].map({pin == 0 ? -0.2 : 0.2, 0, 0.1});
        EXPECT_NEAR(g.x(), q.x, 1e-5);
        // Equal x alone would also hold with the centre straight above the pin point, so its
        // height is checked as well.
        EXPECT_LT(g.z(), q.z);
    }

    // One frame alone, its centre at its origin and the pin point 0.1 above: tilting it
    // by 7 degrees moves the pin point aside, and the correction, a line angle of 353
    // degrees, comes back as -7.
    Tebil::SpeakerComponentInfo frame;
    frame.weight = 10;
    ArrayChain chain;
    chain.frameHeader = Tebil::ComponentHeader(0, frame, {}, {{0.0, 0.0, 0.1}});
    chain.entries.push_back({frame, 7.0});
    // The entry's own 7 degrees and the correction of -7 add up to 0. Without bringing 353 back
    // into range the sum would be 360.
    EXPECT_NEAR(chain.balancedTopAngle(0), 0.0, 1e-5);
    chain.entries[0].angle = 0.0;
    EXPECT_EQ(chain.balancedTopAngle(0), 0.0);
    // The header has a single pin point, so index 1 must throw.
    EXPECT_THROW(chain.balancedTopAngle(1), std::out_of_range);
}

TEST_F(Placements, WeightlessPartsGiveThePlainCentreAndNoBalancing)
{
    // Definitions may leave the weight out: every part then weighs 0.
    Tebil::SpeakerComponentInfo frame;
    frame.gravity_centre = {0.0, 0.0, 0.0};
    Tebil::SpeakerComponentInfo box = frame;
    // The box is a copy of the frame, so its weight is left unset too.
    box.gravity_centre = {0.2, 0.0, -0.4};
    ArrayChain chain;
    chain.frameHeader = Tebil::ComponentHeader(0, frame, {}, {{0.0, 0.0, 0.1}});
    chain.entries.push_back({frame, 3.0});
    chain.entries.push_back({box, 2.0});
    // These placements are written by hand and ignore the chain's angles of 3 and 2: the centre is
    // taken from the placements, not from the angles.
    const QList<Placement> placements{Placement(0.0, 0.0, 0.0, {0.0, 0.0, 0.0}, false),
                                      Placement(0.0, 0.0, 0.0, {0.0, 0.0, -1.0}, false)};

    const QVector3D centre = Tebil::Dad::centreOfGravity(chain, placements, 0);
    // With a total weight of 0 a weighted mean would divide by zero, so the centres count equally:
    // x = (0 + 0.2) / 2 = 0.1 and z = (0 - 1.4) / 2 = -0.7.
    EXPECT_FLOAT_EQ(centre.x(), 0.1f);
    EXPECT_FLOAT_EQ(centre.y(), 0.0f);
    EXPECT_FLOAT_EQ(centre.z(), -0.7f);
    const QVector3D last = Tebil::Dad::centreOfGravity(chain, placements, 1);
    EXPECT_FLOAT_EQ(last.x(), 0.2f);
    EXPECT_FLOAT_EQ(last.z(), -1.4f);
    // Nothing pulls the array: the top keeps its own angle.
    EXPECT_EQ(chain.balancedTopAngle(0), 3.0);
}

TEST_F(Placements, AcousticReferencePointAveragesTheFullRangeComponents)
{
    const SpeakerSystemData data = lib().system("line", {{"fly", 0}, {"box", 2}, {"box", 4}, {"sub", 0}});
    const QList<Placement> placements = Tebil::Dad::elementPlacements(data);
    ASSERT_EQ(placements.size(), 4);
    // The reference point (0.3, 0, -0.25) is local to the box, so it has to go through each box's
    // placement before averaging.
    const Point3d a = placements[1].map({0.3, 0, -0.25});
    const Point3d b = placements[2].map({0.3, 0, -0.25});
    const Point3d mean = Tebil::Dad::acousticReferencePoint(data);
    // The frame and the sub have placements but do not count, so the divisor is 2 and not 4.
    EXPECT_NEAR(mean.x, (a.x + b.x) / 2, 1e-12);
    EXPECT_NEAR(mean.y, (a.y + b.y) / 2, 1e-12);
    EXPECT_NEAR(mean.z, (a.z + b.z) / 2, 1e-12);

    // With only a frame there is nothing to average, and the result is the origin instead of a
    // division by zero.
    const Point3d none = Tebil::Dad::acousticReferencePoint(lib().system("line", {{"fly", 0}}));
    EXPECT_EQ(none.x, 0.0);
    EXPECT_EQ(none.z, 0.0);
}
