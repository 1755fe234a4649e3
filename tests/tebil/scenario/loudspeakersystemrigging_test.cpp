// The geometry and the rigging checks of loudspeaker systems on real scenario
// files and a real speaker archive whose parts carry weights, pin points,
// count limits, load limits and rear anchors.

#include "loudspeakerworld.h"
#include "logcapture.h"

#include "tebik/dsp/geometry/placement.h"

#include <QJsonArray>
#include <QLocale>

#include <gtest/gtest.h>

#include <cmath>

using namespace Tebil;
using LoudspeakerWorld::Parts;

namespace {

QJsonArray vec(double x, double y, double z)
{
    return QJsonArray{x, y, z};
}

/*!
 * The loudspeaker world with rigging data: boxes whose centre of gravity
 * lies on their axis, a box-to-box joint with a load limit of 40 and a rear
 * anchor, a joint below the fixed box with a load limit but no anchor, a
 * flown frame named with markup that carries at most 4 parts and 1 fixed box
 * from three pin points, a ground-stack frame without pin points, and a
 * fixed box that is turned on the ground.
 */
void riggingData(QJsonObject &descriptor)
{
    QJsonArray components = descriptor.value("speaker_components").toArray();
    for (int i = 0; i < components.size(); ++i) {
        QJsonObject c = components.at(i).toObject();
        c["gravity_centre"] = vec(0.0, 0.0, -0.25);
        QJsonArray connections = c.value("connections").toArray();
        for (int k = 0; k < connections.size(); ++k) {
            QJsonObject connection = connections.at(k).toObject();
            if (c.value("component_id") == "~.box" && connection.value("to") == "~.box") {
                connection["load_limit"] = 40.0;
                connection["rear_anchor"] = vec(0.3, 0.0, 0.0);
            }
            if (c.value("component_id") == "~.fixed")
                connection["load_limit"] = 10.0;
            connections[k] = connection;
        }
        c["connections"] = connections;
        if (c.value("component_id") == "~.fixed") {
            c["name"] = "Fixed<1>";
            c["is_turned_on_ground"] = true;
        }
        components[i] = c;
    }
    descriptor["speaker_components"] = components;

    QJsonArray frames = descriptor.value("frames").toArray();
    for (int i = 0; i < frames.size(); ++i) {
        QJsonObject frame = frames.at(i).toObject();
        if (frame.value("component_id") == "~.fly") {
            frame["name"] = "Fly & Co";
            frame["pin_points"] = QJsonArray{vec(-0.1, 0.0, 0.1), vec(0.1, 0.0, 0.1), vec(0.0, 0.3, 0.1)};
            frame["limit"] = QJsonObject{{"number", QJsonObject{{"total", 4}, {"sd.fixed", 1}}}};
        } else {
            frame["pin_points"] = QJsonArray{};
        }
        frames[i] = frame;
    }
    descriptor["frames"] = frames;
}

class Rigging : public LoudspeakerWorld::World
{
protected:
    Rigging()
        : LoudspeakerWorld::World(riggingData)
    {
    }

    //! Fixes the pin point straight above the array's axis, so that it stays straight.
    static void hangFromCentre(LoudspeakerSystemObject *system)
    {
        system->setValue(QStringLiteral("ls.pinpoint"), 2);
        system->setValue(QStringLiteral("ls.is_manual_pinpoint"), true);
    }

    static QStringList texts(const QList<DeviceDiagnostic> &diagnostics)
    {
        QStringList list;
        for (const DeviceDiagnostic &diagnostic : diagnostics)
            list << QStringLiteral("%1 %2").arg(diagnostic.level).arg(diagnostic.text);
        return list;
    }
};

void expectNear(const QVector3D &actual, const QVector3D &expected, const std::string &what)
{
    EXPECT_NEAR(actual.x(), expected.x(), 1e-5) << what;
    EXPECT_NEAR(actual.y(), expected.y(), 1e-5) << what;
    EXPECT_NEAR(actual.z(), expected.z(), 1e-5) << what;
}

const QString totalExceeded = QStringLiteral("2 Total number of components allowed for <b>Fly &amp; Co</b> exceeded");
const QString fixedExceeded = QStringLiteral("2 Number of <b>Fixed&lt;1&gt;</b>s allowed for <b>Fly &amp; Co</b> exceeded");
const QString gravityWarning =
    QStringLiteral("1 Gravity centre out of pinpoint range<br/>Additional flying hardware required");

QString overload(const QString &components)
{
    return QStringLiteral("1 Working load per pin exceeded at component %1.<br/>Additional rigging hardware required")
        .arg(components);
}

} // namespace

TEST_F(Rigging, DirectionLineAndWorldTransform)
{
    LoudspeakerSystemObject *system = place("line", {{"fly", 0}, {"box", 0}});
    system->setValue(QStringLiteral("ls.dir_phi"), 90.0);
    const QLineF line = system->directionLine(10.0);
    EXPECT_EQ(line.p1(), QPointF(0.0, 0.0));
    EXPECT_NEAR(line.p2().x(), 0.0, 1e-9);
    EXPECT_NEAR(line.p2().y(), -10.0, 1e-9);

    system->setValue(QStringLiteral("ls.pos_x"), 1.0);
    system->setValue(QStringLiteral("ls.pos_y"), 2.0);
    system->setValue(QStringLiteral("ls.pos_z"), 3.0);
    system->setValue(QStringLiteral("ls.dir_phi"), 30.0);
    const QPointF end = system->directionLine(2.0).p2();
    EXPECT_NEAR(end.x(), 1.0 + 2.0 * std::cos(M_PI / 6), 1e-6);
    EXPECT_NEAR(end.y(), 2.0 - 2.0 * std::sin(M_PI / 6), 1e-6);
    // Translated first, then turned about the vertical through the position
    // the way the aim line turns: a point 1 m ahead lies on the aim line.
    const QVector3D ahead = system->worldTransform().map(QVector3D(1.0f, 0.0f, 0.0f));
    expectNear(ahead, QVector3D(1.0f + float(std::cos(M_PI / 6)), 2.0f - float(std::sin(M_PI / 6)), 3.0f),
               "transform");
    const QLineF aim = system->directionLine(5.0);
    const QPointF onAim = aim.pointAt(1.0 / 5.0);
    EXPECT_NEAR(ahead.x(), onAim.x(), 1e-5);
    EXPECT_NEAR(ahead.y(), onAim.y(), 1e-5);
    // A point off to the side stays off the aim line, on the side the aim turns away from.
    const QVector3D left = system->worldTransform().map(QVector3D(0.0f, 1.0f, 0.0f));
    expectNear(left, QVector3D(1.0f + float(std::sin(M_PI / 6)), 2.0f + float(std::cos(M_PI / 6)), 3.0f), "left");
}

TEST(LoudspeakerGeometry, MirroredPlacementNegatesTheLocalHeight)
{
    const Tebik::Placement mirrored(0.0, 0.0, 0.0, {1.0, 2.0, 3.0}, true);
    const Tebik::Point3d p = mirrored.map({0.0, 0.0, 1.0});
    EXPECT_DOUBLE_EQ(p.x, 1.0);
    EXPECT_DOUBLE_EQ(p.y, 2.0);
    EXPECT_DOUBLE_EQ(p.z, 2.0);
}

TEST_F(Rigging, CentreOfGravityAndWeightFromAComponentOn)
{
    // Frame at the origin (centre 0.05 up, 10 kg), boxes hang 0.1 and 0.6 below
    // it with their centres 0.25 further down (20 kg each).
    LoudspeakerSystemObject *line = place("line", {{"fly", 0}, {"box", 0}, {"box", 0}});
    struct Case
    {
        int first;
        QVector3D centre;
        double weight;
    };
    const QList<Case> cases{{0, {0.0f, 0.0f, -0.47f}, 50.0},
                            {1, {0.0f, 0.0f, -0.6f}, 40.0},
                            {2, {0.0f, 0.0f, -0.85f}, 20.0},
                            {3, {0.0f, 0.0f, 0.0f}, 0.0},
                            {7, {0.0f, 0.0f, 0.0f}, 0.0}};
    for (const Case &c : cases) {
        expectNear(line->centreOfGravity(c.first), c.centre, "from " + std::to_string(c.first));
        EXPECT_DOUBLE_EQ(line->weight(c.first), c.weight) << c.first;
    }
    EXPECT_EQ(line->value(QStringLiteral("calc.weight")), 50.0);

    // Parts the library does not know weigh nothing: no centre, and no NaN.
    ZuvTest::LogCapture log;
    LoudspeakerSystemObject *unknown = place("line", {{"fly", 0}, {"ghost", 0}});
    EXPECT_EQ(unknown->centreOfGravity(1), QVector3D(0.0f, 0.0f, 0.0f));
}

TEST_F(Rigging, AcousticCentreCountsLibraryComponentsOnly)
{
    // The subwoofer counts, the frame does not.
    expectNear(place("line", {{"fly", 0}, {"box", 0}, {"sub", 0}})->acousticCentre(), {0.3f, 0.0f, -0.6f}, "sub");
    EXPECT_EQ(place("line", {{"fly", 0}})->acousticCentre(), QVector3D(0.0f, 0.0f, 0.0f));
    // A setup that cannot be evaluated has no placements: nothing is indexed.
    ZuvTest::LogCapture log;
    LoudspeakerSystemObject *ghost = place("cluster", {{"box", 0}}, "ghost");
    EXPECT_EQ(ghost->acousticCentre(), QVector3D(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(ghost->centreOfGravity(0), QVector3D(0.0f, 0.0f, 0.0f));
}

TEST_F(Rigging, ReferencePointOffsetChainsThePivotsWithoutAngles)
{
    // The fixed box is turned on the ground: standing, its reference height is negated.
    const Parts flown{{"fly", 0}, {"box", 5}, {"fixed", 3}};
    const Parts standing{{"stack", 0}, {"box", 5}, {"fixed", 3}};
    expectNear(place("line", flown)->referencePointOffset(2), {0.3f, 0.0f, -0.85f}, "flown");
    expectNear(place("line", standing)->referencePointOffset(2), {0.3f, 0.0f, 0.65f}, "standing");
    expectNear(place("line", standing)->referencePointOffset(1), {0.3f, 0.0f, -0.35f}, "standing box");
}

TEST_F(Rigging, PinpointDeltaSignFollowsTheCentreOfGravity)
{
    // The centre of gravity lies at x = 0, 0.57 below the pin points' height.
    LoudspeakerSystemObject *line = place("line", {{"fly", 0}, {"box", 0}, {"box", 0}});
    const double towards = std::atan2(0.1, 0.57) * 180.0 / M_PI;
    const QList<QPair<int, double>> cases{{2, 0.0}, {0, towards}, {1, -towards}, {7, 0.0}, {-1, 0.0}};
    for (const auto &c : cases) {
        line->setValue(QStringLiteral("ls.pinpoint"), c.first);
        EXPECT_NEAR(line->value(QStringLiteral("calc.delta")).toDouble(), c.second, 1e-4) << c.first;
    }
    // Without pin points the delta is 0 whatever is stored.
    LoudspeakerSystemObject *standing = place("line", {{"stack", 0}, {"box", 0}});
    standing->setValue(QStringLiteral("ls.pinpoint"), 1);
    EXPECT_EQ(standing->value(QStringLiteral("calc.delta")), 0.0);
}

TEST_F(Rigging, AFixedPinpointTurnsTheArrayUntilItHangsBalanced)
{
    LoudspeakerSystemObject *line = place("line", {{"fly", 0}, {"box", 2}, {"box", 4}});
    line->setValue(QStringLiteral("ls.is_manual_pinpoint"), true);
    line->setValue(QStringLiteral("ls.pinpoint"), 0);
    const double top = line->component(0)->mountAngle();
    EXPECT_GT(std::abs(top), 1.0);
    EXPECT_NEAR(line->value(QStringLiteral("calc.delta")).toDouble(), 0.0, 1e-3);
    // Another pin point turns it again; the splay below stays.
    line->setValue(QStringLiteral("ls.pinpoint"), 1);
    EXPECT_NE(line->component(0)->mountAngle(), top);
    EXPECT_NEAR(line->value(QStringLiteral("calc.delta")).toDouble(), 0.0, 1e-3);
    EXPECT_EQ(line->component(2)->mountAngle(), 4.0);
}

TEST_F(Rigging, AutomaticPinpointIsTheNearestAndTheLowerOfEqualOnes)
{
    // Pin points 0 and 1 lie 0.1 either side of the centre of gravity.
    LoudspeakerSystemObject *line = place("line", {{"fly", 0}, {"box", 0}, {"box", 0}});
    line->setValue(QStringLiteral("ls.pinpoint"), 2);
    const std::pair<int, float> best = line->bestPinpoint();
    EXPECT_EQ(best.first, 0);
    EXPECT_FLOAT_EQ(best.second, 0.1f);
    line->updatePinpoint();
    EXPECT_EQ(line->pinpoint(), 0);
    EXPECT_FLOAT_EQ(line->pinpointDistance(), 0.1f);
    // Exactly 0.1 is still in range.
    EXPECT_TRUE(line->diagnostics().isEmpty());

    // A changed splay angle chooses again: now the array hangs off to one side.
    line->component(0)->setValue(QStringLiteral("mount_angle"), 20.0);
    EXPECT_GT(line->pinpointDistance(), 0.1f);
    EXPECT_EQ(texts(line->diagnostics()), QStringList{gravityWarning});
    {
        // The same system read again, as a reopened project reads it: the warning stands before any change.
        flush();
        auto *again = new DeviceWorld::DevicesModel(manager.get());
        again->loadAll();
        auto *read = qobject_cast<LoudspeakerSystemObject *>(again->device(line->id()));
        ASSERT_TRUE(read);
        EXPECT_EQ(texts(read->diagnostics()), QStringList{gravityWarning}) << "read again";
        EXPECT_GT(read->pinpointDistance(), 0.1f) << "read again";
    }
    // A pin point the user fixed is never out of range.
    line->setValue(QStringLiteral("ls.is_manual_pinpoint"), true);
    EXPECT_TRUE(line->diagnostics().isEmpty());

    // A frame without pin points has no best one to choose and no warning.
    LoudspeakerSystemObject *standing = place("line", {{"stack", 20}, {"box", 0}});
    standing->updatePinpoint();
    EXPECT_EQ(standing->pinpoint(), 0);
    EXPECT_TRUE(standing->diagnostics().isEmpty());
    EXPECT_EQ(place("line", {})->bestPinpoint(), std::make_pair(-1, 0.0f));
}

TEST_F(Rigging, CountLimitsOfTheFrame)
{
    // The frame carries at most 4 parts and 1 fixed box.
    const QList<QPair<Parts, QStringList>> cases{
        {{{"fly", 0}, {"box", 0}, {"fixed", 3}, {"box", 0}, {"sub", 0}}, {}},
        {{{"fly", 0}, {"box", 0}, {"fixed", 3}, {"box", 0}, {"sub", 0}, {"sub", 0}}, {totalExceeded}},
        {{{"fly", 0}, {"box", 0}, {"fixed", 3}, {"fixed", 0}}, {fixedExceeded}},
    };
    ZuvTest::LogCapture log;
    for (const auto &c : cases) {
        LoudspeakerSystemObject *line = place("line", c.first);
        line->setValue(QStringLiteral("ls.is_manual_pinpoint"), true);
        EXPECT_EQ(texts(line->diagnostics()), c.second) << c.first.size();
    }
}

TEST_F(Rigging, WorkingLoadPerPin)
{
    // Straight arrays hang each joint's load on its front pin alone: the
    // weight below it. The limit of 40 passes two boxes below a joint; five
    // boxes also pass the frame's limit of 4.
    struct Case
    {
        int boxes;
        QStringList expected;
    };
    const QList<Case> cases{{1, {}}, {2, {}}, {3, {}}, {4, {overload("2")}}, {5, {totalExceeded, overload(QStringLiteral("2, 3"))}}};
    for (const Case &c : cases) {
        Parts parts{{"fly", 0}};
        for (int i = 0; i < c.boxes; ++i)
            parts.append({"box", 0});
        LoudspeakerSystemObject *line = place("line", parts);
        hangFromCentre(line);
        EXPECT_EQ(line->component(0)->mountAngle(), 0.0);
        EXPECT_EQ(texts(line->diagnostics()), c.expected) << c.boxes;
    }
    // A lone box has no joint to check.
    LoudspeakerSystemObject *lone = place("line", {{"box", 0}});
    EXPECT_TRUE(lone->diagnostics().isEmpty());

    // A joint with a load limit but no rear anchor is skipped with a log line.
    ZuvTest::LogCapture log;
    LoudspeakerSystemObject *anchorless = place("line", {{"fly", 0}, {"fixed", 0}, {"box", 0}});
    hangFromCentre(anchorless);
    EXPECT_TRUE(anchorless->diagnostics().isEmpty());
    EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("WLL calculation fail: rear_anchor undefined (or 0) for "
                                                          "\"Fixed<1>\" -> \"Box\"")));
}

TEST(LoudspeakerRigging, PinLoadsBalanceTheWeight)
{
    // Solved by hand: the two forces along the lines from the centre of gravity
    // to the pins cancel horizontally and carry the weight vertically.
    struct Case
    {
        QVector3D gravity, front, rear;
        double weight;
    };
    const QList<Case> cases{
        {{0.0f, 0.0f, -1.0f}, {0.0f, 0.0f, 0.0f}, {0.5f, 0.0f, 0.0f}, 30.0},
        {{0.2f, 0.0f, -1.0f}, {0.0f, 0.0f, 0.0f}, {0.5f, 0.0f, 0.0f}, 30.0},
        {{0.1f, 0.3f, -0.8f}, {-0.2f, 0.0f, 0.1f}, {0.4f, 0.0f, -0.1f}, 75.0},
    };
    for (const Case &c : cases) {
        const double ax = c.front.x() - c.gravity.x(), az = c.front.z() - c.gravity.z();
        const double bx = c.rear.x() - c.gravity.x(), bz = c.rear.z() - c.gravity.z();
        const double la = std::hypot(ax, az), lb = std::hypot(bx, bz);
        // f * (ax, az) / la + r * (bx, bz) / lb = (0, weight)
        const double det = ax / la * bz / lb - bx / lb * az / la;
        const double f = -bx / lb * c.weight / det;
        const double r = ax / la * c.weight / det;
        const std::pair<double, double> loads = pinLoads(c.gravity, c.front, c.rear, c.weight);
        EXPECT_NEAR(loads.first, std::abs(f), 1e-4 * c.weight);
        EXPECT_NEAR(loads.second, std::abs(r), 1e-4 * c.weight);
    }
    // Hanging straight below the front pin puts the whole weight on it.
    const std::pair<double, double> straight = pinLoads({0.0f, 0.0f, -1.0f}, {}, {0.3f, 0.0f, 0.0f}, 40.0);
    EXPECT_EQ(straight.first, 40.0);
    EXPECT_EQ(straight.second, 0.0);
}

TEST_F(Rigging, DiagnosticsComeInOrderAndOnlyForExtensibleSetups)
{
    ZuvTest::LogCapture log;
    LoudspeakerSystemObject *line =
        place("line", {{"fly", 20}, {"box", 0}, {"box", 0}, {"box", 0}, {"box", 0}, {"fixed", 3}, {"fixed", 0}});
    line->updatePinpoint();
    const QStringList found = texts(line->diagnostics());
    ASSERT_EQ(found.size(), 4) << found.join('\n').toStdString();
    EXPECT_EQ(found.at(0), totalExceeded);
    EXPECT_EQ(found.at(1), fixedExceeded);
    EXPECT_TRUE(found.at(2).startsWith(QStringLiteral("1 Working load per pin exceeded at component 2, 3")));
    EXPECT_EQ(found.at(3), gravityWarning);

    // The same parts in a closed setup are not checked; in an open one they are.
    const Parts parts{{"fixed", 0}, {"fixed", 0}, {"fly", 0}};
    EXPECT_TRUE(place("cluster", parts, "closed")->diagnostics().isEmpty());
    EXPECT_EQ(texts(place("cluster", {{"fixed", 0}, {"fly", 0}, {"fixed", 3}, {"fixed", 0}}, "open")->diagnostics()),
              QStringList{fixedExceeded});
}
