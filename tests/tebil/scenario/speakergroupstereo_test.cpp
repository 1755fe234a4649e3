// A speaker group of two systems as a stereo pair: midpoint, spacing,
// direction and splay read from the members' rows, and edits that move or
// turn both so that the other values stay.

#include "speakergroupworld.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

using SpeakerGroupWorld::Placement;
using Tebil::LoudspeakerSystemObject;
using Tebil::SpeakerGroupObject;

namespace {

// Radians per degree. The rows and the stereo values are in degrees, while std::sin and std::cos
// take radians.
const double kDegree = 0.017453292519943295;

// Each call of pair inserts new systems and a new group, so a test can run a whole table of cases
// without the edits of one case reaching the next.
class StereoPairs : public SpeakerGroupWorld::World
{
protected:
    //! A group of plain systems at these places, loaded.
    SpeakerGroupObject *pair(const QList<Placement> &places)
    {
        QList<int> ids;
        // The name takes the count before the append, so the systems are S0, S1 and so on in the
        // order of the places. The tests rely on that order when they take members.at(0) as the
        // first place.
        for (const Placement &at : places)
            ids << insertSystem(QStringLiteral("S%1").arg(ids.size()), 1, false, at);
        const int id = insertGroup(ids);
        reload();
        return group(id);
    }

    // A missing value reads as 0.0 here, which is also a real spacing, splay or direction. Use
    // valid to tell the two apart.
    static double read(SpeakerGroupObject *group, const char *key)
    {
        return group->value(QStringLiteral("calc.stereo.") + QString::fromLatin1(key)).toDouble();
    }

    static bool valid(SpeakerGroupObject *group, const char *key)
    {
        return group->value(QStringLiteral("calc.stereo.") + QString::fromLatin1(key)).isValid();
    }
};

// Compares with small tolerances because moved positions are computed. The trace adds the system's
// name, so a failure tells which member is wrong.
void expectAt(LoudspeakerSystemObject *system, double x, double y, double phi)
{
    SCOPED_TRACE(system->name().toStdString());
    const double px = system->value(QStringLiteral("ls.pos_x")).toDouble();
    const double py = system->value(QStringLiteral("ls.pos_y")).toDouble();
    EXPECT_NEAR(px, x, 1e-5);
    EXPECT_NEAR(py, y, 1e-5);
    EXPECT_NEAR(system->value(QStringLiteral("ls.dir_phi")).toDouble(), phi, 1e-9);
}

} // namespace

// Direction 90 points along +x and 0 along +y. The direction lies on the line through both
// positions, on the side the aims point to: the same places read 90 with aims of 90, but 270 with
// aims of 270. Two systems at one point have no such line, so there the middle of the aims counts.
TEST_F(StereoPairs, TheGeometryComesFromPositionsAndAims)
{
    struct Case
    {
        const char *what;
        Placement a;
        Placement b;
        double x;
        double y;
        double d;
        double phi;
        std::optional<double> alpha;
    };
    // Splay is the angle of each aim from the direction: 80 and 100 around 90 give 10. With 80 and
    // 110 the offsets are 10 and 20, so there is no splay, yet the direction stays 90 and not the
    // mean of 95. Aims of 350 and 10 must average across zero to 0, not to 180.
    const std::vector<Case> cases{
        {"parallel", {0, 0, 0, 90}, {4, 0, 0, 90}, 2, 0, 4, 90, 0.0},
        {"splayed", {0, 0, 0, 80}, {4, 0, 0, 100}, 2, 0, 4, 90, 10.0},
        {"not symmetric", {0, 0, 0, 80}, {4, 0, 0, 110}, 2, 0, 4, 90, std::nullopt},
        {"facing the other way", {0, 0, 0, 270}, {4, 0, 0, 270}, 2, 0, 4, 270, 0.0},
        {"one point, aims across zero", {1, 1, 0, 350}, {1, 1, 0, 10}, 1, 1, 0, 0, 10.0},
        {"one point", {3, -2, 0, 20}, {3, -2, 0, 40}, 3, -2, 0, 30, 10.0},
        {"along the y axis", {0, 0, 0, 0}, {0, -6, 0, 0}, 0, -3, 6, 0, 0.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SpeakerGroupObject *group = pair({c.a, c.b});
        EXPECT_NEAR(read(group, "x"), c.x, 1e-6);
        EXPECT_NEAR(read(group, "y"), c.y, 1e-6);
        EXPECT_NEAR(read(group, "d"), c.d, 1e-6);
        EXPECT_NEAR(read(group, "phi"), c.phi, 1e-5);
        ASSERT_EQ(valid(group, "alpha"), c.alpha.has_value());
        if (c.alpha) {
            EXPECT_NEAR(read(group, "alpha"), *c.alpha, 1e-5);
        }
        EXPECT_FALSE(valid(group, "z"));
    }
}

// Spacing 6 around midpoint 2 puts the systems at -1 and 5. For midpoint y the old value is 0.5,
// so -2 shifts both by -2.5 and keeps their offset of 1. A direction of 540 is taken as 180.
TEST_F(StereoPairs, EditsMoveOrTurnBothSystems)
{
    struct Case
    {
        const char *what;
        Placement a;
        Placement b;
        const char *key;
        double value;
        Placement aAfter;
        Placement bAfter;
    };
    const std::vector<Case> cases{
        {"splay", {0, 0, 0, 80}, {4, 0, 0, 100}, "alpha", 15, {0, 0, 0, 75}, {4, 0, 0, 105}},
        {"spacing", {0, 0, 0, 90}, {4, 0, 0, 90}, "d", 6, {-1, 0, 0, 90}, {5, 0, 0, 90}},
        {"spacing from one point", {0, 0, 0, 0}, {0, 0, 0, 0}, "d", 2, {0, -1, 0, 0}, {0, 1, 0, 0}},
        {"midpoint x", {0, 0, 0, 90}, {4, 1, 0, 90}, "x", 10, {8, 0, 0, 90}, {12, 1, 0, 90}},
        {"midpoint y", {0, 0, 0, 90}, {4, 1, 0, 90}, "y", -2, {0, -2.5, 0, 90}, {4, -1.5, 0, 90}},
        {"direction", {0, 0, 0, 80}, {4, 0, 0, 100}, "phi", 180, {2, 2, 0, 170}, {2, -2, 0, 190}},
        {"direction beyond a turn", {0, 0, 0, 90}, {4, 0, 0, 90}, "phi", 540, {2, 2, 0, 180}, {2, -2, 0, 180}},
        {"another key", {0, 0, 0, 90}, {4, 0, 0, 90}, "z", 3, {0, 0, 0, 90}, {4, 0, 0, 90}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SpeakerGroupObject *group = pair({c.a, c.b});
        const QList<LoudspeakerSystemObject *> members = group->memberSystems();
        // The spies start after loading, so they record just the signals of the edit below.
        QSignalSpy changes(group, &SpeakerGroupObject::somethingChanged);
        QSignalSpy forwarded(group, &SpeakerGroupObject::memberChanged);
        group->setValue(QStringLiteral("calc.stereo.") + QString::fromLatin1(c.key), c.value);
        expectAt(members.at(0), c.aAfter.x, c.aAfter.y, c.aAfter.phi);
        expectAt(members.at(1), c.bAfter.x, c.bAfter.y, c.bAfter.phi);
        // The members report their rows, the group forwards them but tells no "calc.mbrs." of its own.
        for (const QList<QVariant> &signal : changes)
            EXPECT_FALSE(signal.at(0).toString().startsWith(QStringLiteral("calc.mbrs."))) << signal.at(0).toString().toStdString();
        // Checks both ways: a stereo key must forward member changes, and the unknown key "z" must
        // forward none.
        EXPECT_EQ(forwarded.isEmpty(), QString::fromLatin1(c.key) == QLatin1String("z"));
    }
}

TEST_F(StereoPairs, TurningAPairWithoutSymmetricSplayKeepsTheAimsRelation)
{
    SpeakerGroupObject *group = pair({{0, 0, 0, 80}, {4, 0, 0, 110}});
    ASSERT_FALSE(valid(group, "alpha"));
    group->setStereoValue(QStringLiteral("phi"), 120);
    const QList<LoudspeakerSystemObject *> members = group->memberSystems();
    // Placed across the new direction as with a splay, both aims turned by 30 degrees.
    const double ex = 4 * std::sin(120 * kDegree);
    const double ey = 4 * std::cos(120 * kDegree);
    expectAt(members.at(0), 2 - ex / 2, -ey / 2, 110);
    expectAt(members.at(1), 2 + ex / 2, ey / 2, 140);
    EXPECT_NEAR(read(group, "phi"), 120, 1e-4);
    EXPECT_NEAR(read(group, "d"), 4, 1e-5);
}

TEST_F(StereoPairs, AGroupOfThreeIsNoPairButMovesItsOuterMembers)
{
    SpeakerGroupObject *group = pair({{0, 0, 0, 90}, {2, 0, 0, 90}, {4, 0, 0, 90}});
    for (const char *key : {"x", "y", "d", "phi", "alpha"}) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(valid(group, key));
    }
    // The outer members have their midpoint at 2, so 10 shifts both by 8, to 8 and 12. The middle
    // one stays at 2, even though the group reports no stereo values.
    group->setStereoValue(QStringLiteral("x"), 10);
    const QList<LoudspeakerSystemObject *> members = group->memberSystems();
    expectAt(members.at(0), 8, 0, 90);
    expectAt(members.at(1), 2, 0, 90);
    expectAt(members.at(2), 12, 0, 90);

    // One member is no pair either.
    SpeakerGroupObject *single = pair({{1, 1, 0, 45}});
    EXPECT_FALSE(valid(single, "x"));
}
