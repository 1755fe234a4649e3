// Listener areas of a real scenario projected for a placed loudspeaker system
// into the targets a real driver receives: line segments with their level
// law, the virtual silence segments, area samples with oriented normals, and
// the level ranges the views show.

#include "loudspeakerworld.h"
#include "logcapture.h"
#include "rectanglearea.h"

#include "tebil/beamsteering/beamprojection.h"
#include "tebil/beamsteering/beamsteeringrecords.h"
#include "tebil/scenario/audience/listenerareaobject.h"
#include "tebil/scenario/audience/listenerobjectsmodel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <variant>

using Tebil::ListenerAreaObject;
using Tebil::ListenerObject;
using Tebil::Mom::SilenceSegment;
using Tebil::Mom::SoundSegment;
using Tebik::Point3d;

namespace {

// Non-fatal checks, so one failing point reports its wrong coordinates together. The tolerance of
// a tenth of a millimetre leaves room for the scenario's single-precision vectors, whose steps at
// 50 m are about 4e-6.
void expectPoint(const Point3d &actual, const Point3d &expected, const std::string &what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4) << what;
}

// Each test starts with its own system, 8 m up and aimed along +x, and its own driver. The
// geometry is a snapshot from the constructor: a test that moves or turns the system afterwards
// must take a new one, and can no longer use onAim(), which places areas by the snapshot.
class Projection : public LoudspeakerWorld::World
{
protected:
    Projection()
        : listeners(manager->listenerObjectsModel())
    {
        system = place("line", {{"fly", 0}, {"box", 0}});
        system->setValue(QStringLiteral("ls.pos_z"), 8.0);
        // Taken only after the height is set, because the centre's z contains it; taken earlier,
        // the areas from onAim() would lie 8 m off the array's real height.
        geometry = Tebil::BeamGeometry::of(*system);
    }

    ListenerAreaObject *rectangle(double x, double y, double z, double depth, double width, double phi = 0.0,
                                  double rise = 0.0)
    {
        return ScenarioDbTest::addRectangle(listeners, x, y, z, depth, width, phi, rise);
    }
    //! A flat area on the aim (+x), from near to far metres in front of the centre and drop metres below it.
    ListenerAreaObject *onAim(double nearDistance, double farDistance, double drop = 0.0)
    {
        // The near edge goes to x and the depth is the difference of the distances: onAim(3, 12)
        // starts 3 m ahead of the centre and is 9 m deep. Distances count from the acoustic
        // centre, not from the system's position.
        return rectangle(geometry.centre.x() + nearDistance, 0.0, geometry.centre.z() - drop,
                         farDistance - nearDistance, 4.0);
    }
    std::vector<SoundSegment> soundTargets() const
    {
        // The setup holds its targets in a variant, and std::get throws std::bad_variant_access
        // when it holds area samples instead. This reader and the next therefore fit only after
        // projectListenerAreas().
        return std::get<std::vector<SoundSegment>>(driver.setup().soundTargets);
    }
    std::vector<SilenceSegment> silenceTargets() const
    {
        return std::get<std::vector<SilenceSegment>>(driver.setup().silenceTargets);
    }

    Tebil::ListenerObjectsModel *listeners;
    Tebil::LoudspeakerSystemObject *system = nullptr;
    Tebil::BeamGeometry geometry;
    // Receives the targets of each projection. A new call replaces what the last one left, which
    // lets the tests below project repeatedly into the same driver.
    Tebil::BeamsteeringAlgoMom driver;
};

TEST_F(Projection, TheGeometryIsTheSystemsAimAndItsAcousticCentreInTheScenario)
{
    system->setValue(QStringLiteral("ls.pos_x"), 2.0);
    system->setValue(QStringLiteral("ls.pos_y"), 1.0);
    // Relative to the system's own position. It is read before the turn below, so its x and y fit
    // the unturned system only.
    const QVector3D local = system->acousticCentre();
    // The box sits in front of the frame and below it.
    ASSERT_GT(local.x(), 0.1f);
    ASSERT_LT(local.z(), -0.1f);
    const Tebil::BeamGeometry straight = Tebil::BeamGeometry::of(*system);
    EXPECT_EQ(straight.position, QVector3D(2.0f, 1.0f, 8.0f));
    EXPECT_NEAR(straight.centre.x(), 2.0 + local.x(), 1e-5);
    EXPECT_NEAR(straight.centre.y(), 1.0 + local.y(), 1e-5);
    EXPECT_NEAR(straight.centre.z(), 8.0 + local.z(), 1e-5);
    // The array's end is at the height of the system's position, 8 m, although the acoustic centre
    // hangs lower.
    EXPECT_DOUBLE_EQ(straight.arrayEndHeight, 8.0);

    system->setValue(QStringLiteral("ls.dir_phi"), 90.0);
    const Tebil::BeamGeometry turned = Tebil::BeamGeometry::of(*system);
    // The aim starts at the system's position, not at the acoustic centre. It is a finite line of
    // 5000 m, and 90 degrees turn it from +x to -y, so from y = 1 it ends at y = -4999.
    EXPECT_EQ(turned.aim.p1(), QPointF(2.0, 1.0));
    EXPECT_NEAR(turned.aim.length(), 5000.0, 1e-6);
    EXPECT_NEAR(turned.aim.p2().x(), 2.0, 1e-6);
    EXPECT_NEAR(turned.aim.p2().y(), 1.0 - 5000.0, 1e-6);
    // Turning about the vertical keeps the height of the centre, while its horizontal offset turns
    // along with the system.
    EXPECT_NEAR(turned.centre.z(), 8.0 + local.z(), 1e-5);
}

TEST_F(Projection, SoundSegmentsFollowTheDistributionFromFiveMetresAndNoNearerThanThree)
{
    struct Case
    {
        const char *name;
        int distribution;
        double adjust;
        double nearDistance;
        double farDistance;
        double drop;
        double startLevel;
        double levelSpan;
    };
    // The level law is adjust + slope * log2(5 / d), zero at 5 m. At 3 m log2(5/3) is 0.737, so a
    // slope of 3 dB per doubling starts at 2.21 dB.
    const double fromThree = std::log2(5.0 / 3.0);
    // The span is the fall from the near to the far end: 3 m to 12 m are two doublings, so 6 dB at
    // a slope of 3. In the case from 1 m the near distance counts as 3, leaving one doubling to 6
    // m. In the last case the ends are 5 m and sqrt(160) = 12.65 m away, which gives 4.02 dB.
    const Case cases[] = {
        {"3 dB from 3 m to 12 m", 0, 0.0, 3.0, 12.0, 0.0, 3.0 * fromThree, 6.0},
        {"no fall", 1, 0.0, 3.0, 12.0, 0.0, 0.0, 0.0},
        {"6 dB, lowered", 6, -2.0, 3.0, 12.0, 0.0, 6.0 * fromThree - 2.0, 12.0},
        {"unknown distribution falls by 3 dB", 42, 1.5, 5.0, 20.0, 0.0, 1.5, 6.0},
        {"1 m counts as 3 m", 0, 0.0, 1.0, 6.0, 0.0, 3.0 * fromThree, 3.0},
        // Distances are in space: 3 m ahead and 4 m down is 5 m away.
        {"below the array", 0, 0.0, 3.0, 12.0, 4.0, 0.0, 3.0 * std::log2(std::sqrt(160.0) / 5.0)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ListenerAreaObject *area = onAim(c.nearDistance, c.farDistance, c.drop);
        const std::vector<SilenceSegment> added =
            Tebil::projectListenerAreas(system, {{area, c.adjust}}, {}, {}, c.distribution, driver);
        // The return value holds only the virtual silence segments, and none are asked for here.
        EXPECT_TRUE(added.empty());
        const std::vector<SoundSegment> sound = soundTargets();
        ASSERT_EQ(sound.size(), 1u);
        EXPECT_NEAR(sound[0].startLevel, c.startLevel, 1e-5);
        EXPECT_NEAR(sound[0].levelSpan, c.levelSpan, 1e-5);
        const double z = geometry.centre.z() - c.drop;
        // The limit of 3 m acts on the level alone: in the case from 1 m the segment itself still
        // starts 1 m ahead of the centre.
        expectPoint(sound[0].p1, {geometry.centre.x() + c.nearDistance, 0.0, z}, "p1");
        expectPoint(sound[0].p2, {geometry.centre.x() + c.farDistance, 0.0, z}, "p2");
        EXPECT_TRUE(silenceTargets().empty());
        // Taken out again so that the areas of the cases do not pile up in the scenario.
        area->remove();
    }
}

TEST_F(Projection, EveryPieceOfEveryAreaBecomesATargetInOrder)
{
    ListenerAreaObject *far = onAim(20.0, 30.0);
    ListenerAreaObject *near = onAim(4.0, 8.0);
    ListenerAreaObject *quiet = onAim(10.0, 12.0);
    // 50 m to the side of the aim, so the vertical plane through the aim does not cut it. It
    // stands in both lists below to show that it yields neither a sound nor a silence target.
    ListenerAreaObject *missed = rectangle(0.0, 50.0, 0.0, 5.0, 5.0);
    Tebil::projectListenerAreas(system, {{far, 0.0}, {missed, 0.0}, {near, 3.0}}, {quiet, missed}, {}, 0, driver);

    const std::vector<SoundSegment> sound = soundTargets();
    // Three areas were given and two remain. They keep the order of the list, not of the distance:
    // the one at 20 m comes before the one at 4 m, with no gap for the one that was missed.
    ASSERT_EQ(sound.size(), 2u);
    EXPECT_NEAR(sound[0].p1.x - geometry.centre.x(), 20.0, 1e-4);
    EXPECT_NEAR(sound[1].p1.x - geometry.centre.x(), 4.0, 1e-4);
    // The adjustment is added to the law: 3 * log2(5/4) is 0.97 dB, plus 3 gives 3.97 dB at 4 m.
    EXPECT_NEAR(sound[1].startLevel, 3.0 * std::log2(5.0 / 4.0) + 3.0, 1e-5);

    const std::vector<SilenceSegment> silence = silenceTargets();
    ASSERT_EQ(silence.size(), 1u);
    expectPoint(silence[0].p1, {geometry.centre.x() + 10.0, 0.0, geometry.centre.z()}, "silence p1");
    expectPoint(silence[0].p2, {geometry.centre.x() + 12.0, 0.0, geometry.centre.z()}, "silence p2");
    EXPECT_EQ(silence[0].weight, 1.0);
}

TEST_F(Projection, VirtualSilenceFollowsTheRealSegmentsAsWallFloorAndCeiling)
{
    // Turned towards -y from (2, 1), hung 8 m up; the audience rises from 1 m to 3 m between 6 m and 16 m.
    system->setValue(QStringLiteral("ls.pos_x"), 2.0);
    system->setValue(QStringLiteral("ls.pos_y"), 1.0);
    system->setValue(QStringLiteral("ls.dir_phi"), 90.0);
    ListenerAreaObject *stalls = rectangle(2.0, -5.0, 1.0, 10.0, 6.0, -90.0, 2.0);
    // The system stands at y = 1 and looks towards -y, so this area at y = 3 lies 2 m behind it.
    ListenerAreaObject *stage = rectangle(2.0, 3.0, 0.0, 1.0, 4.0, -90.0);

    struct Case
    {
        const char *name;
        Tebil::Mom::VirtualAreas flags;
        std::vector<SilenceSegment> added;
    };
    // The wall stands 2 m beyond the farthest sound point (18 m from the system), up to 2 m above the highest of
    // array (8 m), audience and floor.
    const SilenceSegment wall{{2.0, 1.0 - 18.0, 3.0}, {2.0, 1.0 - 18.0, 10.0}, 1.0};
    // The floor runs at z = 0 from under the system to under the nearest sound point, 6 m ahead at
    // y = -5.
    const SilenceSegment floor{{2.0, 1.0, 0.0}, {2.0, -5.0, 0.0}, 1.0};
    // The ceiling lies at 10 m, 2 m above the highest of 8 m, 3 m and 0 m, and reaches from the
    // system to the wall at y = -17. The wall begins at 3 m, the height of the last row.
    const SilenceSegment ceiling{{2.0, 1.0, 10.0}, {2.0, 1.0 - 18.0, 10.0}, 1.0};
    // The flags stand for wall, floor and ceiling in this order, and the segments come out in the
    // same order whichever of them are set.
    const Case cases[] = {
        {"none", {false, false, false}, {}},
        {"all", {true, true, true}, {wall, floor, ceiling}},
        {"floor", {false, true, false}, {floor}},
        {"ceiling and wall", {true, false, true}, {wall, ceiling}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<SilenceSegment> added =
            Tebil::projectListenerAreas(system, {{stalls, 0.0}}, {stage}, c.flags, 0, driver);
        // Fatal, because the loop below indexes both lists by the expected count.
        ASSERT_EQ(added.size(), c.added.size());
        const std::vector<SilenceSegment> silence = silenceTargets();
        // The driver gets the projected silence areas first and the virtual segments after them,
        // hence the offset of one in the loop below.
        ASSERT_EQ(silence.size(), 1 + c.added.size());
        // The stage behind the system is found too.
        expectPoint(silence[0].p1, {2.0, 3.0, 0.0}, "stage p1");
        for (std::size_t i = 0; i < c.added.size(); ++i) {
            expectPoint(added[i].p1, c.added[i].p1, "p1 " + std::to_string(i));
            expectPoint(added[i].p2, c.added[i].p2, "p2 " + std::to_string(i));
            EXPECT_EQ(added[i].weight, 1.0);
            expectPoint(silence[1 + i].p1, c.added[i].p1, "handed p1 " + std::to_string(i));
            expectPoint(silence[1 + i].p2, c.added[i].p2, "handed p2 " + std::to_string(i));
        }
    }

    // Without sound segments the wall stands 2 m in front of the system, from the floor.
    const std::vector<SilenceSegment> bare =
        Tebil::projectListenerAreas(system, {}, {}, {true, true, true}, 0, driver);
    ASSERT_EQ(bare.size(), 3u);
    // 2 m ahead of y = 1 is y = -1. The top stays at 10 m, now from the array's 8 m alone, as
    // there is no audience to compare with.
    expectPoint(bare[0].p1, {2.0, -1.0, 0.0}, "bare wall p1");
    expectPoint(bare[0].p2, {2.0, -1.0, 10.0}, "bare wall p2");
    expectPoint(bare[1].p2, {0.0, 0.0, 0.0}, "bare floor p2");
    EXPECT_TRUE(soundTargets().empty());
    // Without sound targets the driver does not become ready, even though virtual silence was
    // requested.
    EXPECT_EQ(driver.state(), Tebil::AbstractBeamsteeringAlgo::NotReady);
}

TEST_F(Projection, PlanarSamplesCarryTheirLevelAndANormalAwayFromTheArray)
{
    // Below the array and well above it; all points of the small one lie within 2 m of the centre.
    ListenerAreaObject *floor = rectangle(5.0, 0.0, 0.0, 6.0, 4.0);
    ListenerAreaObject *gallery = rectangle(3.0, 2.0, 20.0, 4.0, 3.0);
    // Level with the centre, so it is neither above nor below the array. The table below expects
    // such an area to get the downward normal.
    ListenerAreaObject *close = rectangle(geometry.centre.x() - 0.5, 0.0, geometry.centre.z(), 1.0, 1.0);
    ListenerAreaObject *quiet = rectangle(-10.0, 0.0, 0.0, 3.0, 3.0);
    const double spacing = 0.5;
    Tebil::projectListenerAreasPlanar(system, {{floor, 0.0}, {gallery, -1.0}, {close, 2.0}}, {quiet, floor}, 4, driver,
                                      spacing);

    const auto &sound = std::get<std::vector<Tebil::Mom::SoundArea>>(driver.setup().soundTargets);
    ASSERT_EQ(sound.size(), 3u);
    const struct
    {
        ListenerAreaObject *area;
        double adjust;
        float normalZ;
    } expected[] = {{floor, 0.0, -1.0f}, {gallery, -1.0, 1.0f}, {close, 2.0, -1.0f}};
    for (int a = 0; a < 3; ++a) {
        SCOPED_TRACE(a);
        // The grid takes points per metre, so a spacing of 0.5 m asks for 2. The driver's samples
        // must follow this grid point for point.
        const QList<QVector3D> grid = expected[a].area->mappingGrid(1.0 / spacing);
        const Tebil::Mom::SoundArea &target = sound[std::size_t(a)];
        ASSERT_EQ(target.samples.size(), std::size_t(grid.size()));
        ASSERT_FALSE(grid.isEmpty());
        for (int i = 0; i < grid.size(); ++i) {
            const QVector3D p = grid.at(i);
            // Area samples follow another law than segments: adjust - slope * log2(d), without the
            // 5 m reference, and with d never below 2 m. For the close area that gives 2 - 4 * 1 =
            // -2 dB at each point.
            const double d = std::max(2.0, double((p - geometry.centre).length()));
            // Compared exactly, since widening a float to double loses nothing.
            EXPECT_EQ(target.samples[std::size_t(i)].x, double(p.x()));
            EXPECT_EQ(target.samples[std::size_t(i)].z, double(p.z()));
            EXPECT_NEAR(target.samples[std::size_t(i)].level, expected[a].adjust - 4.0 * std::log2(d), 1e-9);
        }
        EXPECT_NEAR(target.normal[0], 0.0, 1e-9);
        EXPECT_NEAR(target.normal[1], 0.0, 1e-9);
        // The normal is divided by the number of samples: an area of 100 points would carry a z of
        // 0.01 or -0.01. It points down for the floor below the array and up for the gallery above
        // it.
        EXPECT_NEAR(target.normal[2], expected[a].normalZ / double(grid.size()), 1e-7);
    }
    for (const Tebil::Mom::SoundSample &s : sound[2].samples)
        EXPECT_NEAR(s.level, 2.0 - 4.0, 1e-9);

    const auto &silence = std::get<std::vector<std::vector<Tebil::Mom::SilenceSample>>>(driver.setup().silenceTargets);
    ASSERT_EQ(silence.size(), 2u);
    const QList<QVector3D> quietGrid = quiet->mappingGrid(2.0);
    ASSERT_EQ(silence[0].size(), std::size_t(quietGrid.size()));
    EXPECT_EQ(silence[0].back().y, double(quietGrid.back().y()));
    EXPECT_EQ(silence[0].back().weight, 1.0);
    // The floor is listed as sound and as silence, and both uses sample the same grid.
    EXPECT_EQ(silence[1].size(), sound[0].samples.size());
}

TEST_F(Projection, APlanarSpacingThatIsNoPositiveNumberSamplesNothing)
{
    ListenerAreaObject *area = rectangle(5.0, 0.0, 0.0, 6.0, 4.0);
    ZuvTest::LogCapture log;
    // Zero would make the density 1 / spacing infinite. NaN fails every ordered comparison, so a
    // check written as "spacing <= 0" alone would let it through.
    for (double spacing : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN()}) {
        Tebil::projectListenerAreasPlanar(system, {{area, 0.0}}, {area}, 0, driver, spacing);
        const auto &sound = std::get<std::vector<Tebil::Mom::SoundArea>>(driver.setup().soundTargets);
        ASSERT_EQ(sound.size(), 1u);
        EXPECT_TRUE(sound[0].samples.empty()) << spacing;
        // The normal is scaled by the sample count, which is zero here, and must not turn into NaN
        // from that division.
        EXPECT_FALSE(std::isnan(sound[0].normal[2])) << spacing;
        const auto &silence =
            std::get<std::vector<std::vector<Tebil::Mom::SilenceSample>>>(driver.setup().silenceTargets);
        ASSERT_EQ(silence.size(), 1u);
        EXPECT_TRUE(silence[0].empty());
    }
    // One warning for each call, not for each area: three spacings, each with a sound and a
    // silence area, give three lines.
    EXPECT_EQ(log.count(QtWarningMsg, QStringLiteral("Listener areas not sampled at a spacing of")), 3);
}

TEST_F(Projection, WithoutASystemTheDriverGetsNoTargetsAndThereAreNoRanges)
{
    ListenerAreaObject *area = onAim(3.0, 12.0);
    Tebil::projectListenerAreas(system, {{area, 0.0}}, {}, {}, 0, driver);
    // Fills the driver first, so that the empty lists below prove that a call without a system
    // clears old targets.
    ASSERT_EQ(soundTargets().size(), 1u);
    EXPECT_TRUE(Tebil::projectListenerAreas(nullptr, {{area, 0.0}}, {area}, {true, true, true}, 0, driver).empty());
    EXPECT_TRUE(soundTargets().empty());
    EXPECT_TRUE(silenceTargets().empty());
    Tebil::projectListenerAreasPlanar(nullptr, {{area, 0.0}}, {area}, 0, driver, 0.5);
    // Also shows that the planar call switches the variant to area samples, as std::get would
    // throw otherwise.
    EXPECT_TRUE(std::get<std::vector<Tebil::Mom::SoundArea>>(driver.setup().soundTargets).empty());
    EXPECT_TRUE(Tebil::targetLevelRanges(nullptr, {{area, 0.0}}, 0).isEmpty());
}

TEST_F(Projection, LevelRangesAreRelativeToTheLoudestArea)
{
    ListenerAreaObject *front = onAim(3.0, 12.0);
    ListenerAreaObject *back = onAim(20.0, 40.0);
    ListenerAreaObject *aside = rectangle(0.0, 30.0, 0.0, 5.0, 5.0);
    constexpr double lowest = std::numeric_limits<double>::lowest();

    // The level at the near end of the front area, 2.21 dB, is the loudest here and becomes 0. The
    // back area has -6 + 3 = -3 dB at 20 m and -6 dB at 40 m, thus -5.21 and -8.21 relative to it.
    const double frontTop = 3.0 * std::log2(5.0 / 3.0);
    const QList<QPair<double, double>> ranges =
        Tebil::targetLevelRanges(system, {{front, 0.0}, {aside, 0.0}, {back, 3.0}}, 0);
    ASSERT_EQ(ranges.size(), 3);
    EXPECT_NEAR(ranges[0].first, -6.0, 1e-5);
    EXPECT_NEAR(ranges[0].second, 0.0, 1e-12);
    // An area off the aim keeps its place in the list with this marker, so the ranges can still be
    // matched to the areas by index. The reference is not subtracted from it.
    EXPECT_EQ(ranges[1], qMakePair(lowest, lowest));
    // 3 dB down at 20 m plus 3 dB, another 3 dB to 40 m.
    EXPECT_NEAR(ranges[2].first, -6.0 - frontTop, 1e-5);
    EXPECT_NEAR(ranges[2].second, -3.0 - frontTop, 1e-5);

    // Louder back: it becomes the reference.
    const QList<QPair<double, double>> louder = Tebil::targetLevelRanges(system, {{front, 0.0}, {back, 9.0}}, 0);
    // With 9 dB the back area tops out at -6 + 9 = 3 dB, above the front's 2.21, so the front now
    // peaks at -0.79.
    EXPECT_NEAR(louder[1].second, 0.0, 1e-12);
    EXPECT_NEAR(louder[0].second, frontTop - 3.0, 1e-5);

    // No area on the aim: none becomes the loudest.
    EXPECT_EQ(Tebil::targetLevelRanges(system, {{aside, 0.0}}, 0), (QList<QPair<double, double>>{{lowest, lowest}}));
    EXPECT_TRUE(Tebil::targetLevelRanges(system, {}, 0).isEmpty());
}

} // namespace
