// Sampling the optimiser's sound and silence targets into rated points.

#include "tebil/beamsteering/beamtargets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

namespace {

using namespace Tebil::Mom;
using Tebik::Point3d;

// Distribution 0 and the values outside 1 to 6 share the slope 3.0, so the two out-of-range inputs
// at the end of the table check the fallback rather than a named entry.
TEST(DistributionSlope, NamedDistributionsAndTheThreeDecibelDefault)
{
    const std::vector<std::pair<int, double>> cases = {{0, 3.0}, {1, 0.0}, {2, 1.0}, {3, 2.0}, {4, 4.0},
                                                       {5, 5.0}, {6, 6.0}, {7, 3.0}, {-1, 3.0}};
    for (const auto &[distribution, slope] : cases)
        EXPECT_EQ(Tebil::distributionSlope(distribution), slope) << distribution;
}

TEST(SoundSegmentSampling, CountFollowsLengthOrAngleWithinThreeAndFiveHundred)
{
    // The angle between the segment's ends is measured as seen from this point, so the same
    // segment can need a different count with another centre.
    const Point3d centre{0.0, 0.0, 0.0};
    struct Case
    {
        const char *name;
        SoundSegment segment;
        std::size_t samples;
    };
    // The larger of the two demands sets the count, which is then clamped: 0.1 m asks for one
    // sample and gets 3, while 1000 m asks for about 6667 and gets 500.
    const std::vector<Case> cases = {
        // 9 m at 0.15 m spacing; seen end-on, so the angle asks nothing.
        {"along the aim", {{3, 0, 0}, {12, 0, 0}, 0, 0}, 60},
        {"short", {{10, 0, 0}, {10.1, 0, 0}, 0, 0}, 3},
        // 90 degrees at 15 mrad: 104.7 -> 105, more than the 1.41 m length asks.
        {"wide angle", {{1, 0, 0}, {0, 1, 0}, 0, 0}, 105},
        {"very long", {{0, 0, 0}, {0, 0, 1000}, 0, 0}, 500},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const SampledSoundTargets t = sampleSoundSegments({c.segment}, centre, 0.15, 15.0, false);
        EXPECT_EQ(t.points.size(), c.samples);
        EXPECT_EQ(t.target_offsets.size(), c.samples);
        // With the last argument false the normals stay empty instead of being filled with zero
        // rows.
        EXPECT_TRUE(t.flowNormals.empty());
    }
}

TEST(SoundSegmentSampling, OffsetsFallLinearlyAlongEachSegmentAndAreCentredOverAll)
{
    // The last two numbers of a segment are the level at its first point and the fall towards its
    // second, so 2.0 and 6.0 end at -4.0. The counts are 60 and 3.
    const std::vector<SoundSegment> segments = {{{3, 0, 0}, {12, 0, 0}, 2.0, 6.0}, {{20, 0, 0}, {20.1, 0, 0}, -5.0, 0.0}};
    const SampledSoundTargets t = sampleSoundSegments(segments, {}, 0.15, 15.0, false);
    ASSERT_EQ(t.points.size(), 63u);
    const double mean = std::accumulate(t.target_offsets.begin(), t.target_offsets.end(), 0.0) / 63.0;
    EXPECT_NEAR(mean, 0.0, 1e-12);
    // The raw levels: 2.0 at p1 falling to -4.0 at p2, then -5.0 three times.
    const double shift = (60 * (2.0 - 3.0) + 3 * -5.0) / 63.0;
    // The shift is (-60 - 15) / 63, about -1.19, so the first offset becomes about 3.19. One
    // common shift for both segments keeps the level difference between them.
    EXPECT_NEAR(t.target_offsets.front(), 2.0 - shift, 1e-12);
    EXPECT_NEAR(t.target_offsets[59], -4.0 - shift, 1e-12);
    EXPECT_NEAR(t.target_offsets[60], -5.0 - shift, 1e-12);
    // Both ends are sampled, so 60 points make 59 steps: index 59 lies exactly on the second end
    // and index 30 at about 7.58 m.
    EXPECT_DOUBLE_EQ(t.points[59].x, 12.0);
    EXPECT_DOUBLE_EQ(t.points[30].x, 3.0 + 9.0 * 30.0 / 59.0);
}

TEST(SoundSegmentSampling, FlowNormalIsTheInPlaneNormalScaledToOneStep)
{
    // Array at the origin above a floor segment at z = -1 in the x-z plane.
    const SoundSegment floor{{5, 0, -1}, {10, 0, -1}, 0, 0};
    const SampledSoundTargets t = sampleSoundSegments({floor}, {}, 0.15, 15.0, true);
    // The step is the 5 m length divided by the number of points, not by the number of gaps, so
    // the expected z value follows whatever count the sampler chose.
    const double n = double(t.points.size());
    ASSERT_EQ(t.flowNormals.size(), t.points.size());
    for (const Vector3 &row : t.flowNormals) {
        EXPECT_NEAR(row[0], 0.0, 1e-12);
        EXPECT_NEAR(row[1], 0.0, 1e-12);
        EXPECT_NEAR(row[2], -5.0 / n, 1e-6);
    }
    // A segment pointing at the centre spans no plane: its normal is zero, not NaN.
    const SampledSoundTargets radial = sampleSoundSegments({{{3, 0, 0}, {12, 0, 0}, 0, 0}}, {}, 0.15, 15.0, true);
    for (const Vector3 &row : radial.flowNormals)
        EXPECT_EQ(row, (Vector3{0.0, 0.0, 0.0}));
}

TEST(SoundSegmentSampling, DegenerateSegmentsStillGiveThreeFinitePoints)
{
    // Length and viewing angle are both zero here, so only the lower limit of three gives any
    // points, and normalising a zero vector must not produce NaN.
    const SoundSegment atCentre{{0, 0, 0}, {0, 0, 0}, 1.0, 0.0};
    const SampledSoundTargets t = sampleSoundSegments({atCentre}, {}, 0.15, 15.0, true);
    ASSERT_EQ(t.points.size(), 3u);
    for (const Vector3 &row : t.flowNormals)
        EXPECT_TRUE(std::isfinite(row[0]) && std::isfinite(row[1]) && std::isfinite(row[2]));
}

TEST(SilenceSampling, TwoSamplesPerMetreWithinThreeAndFiveHundredKeepingWeights)
{
    // The raw counts are 600, 2 and 20, so the first segment meets the upper limit, the second the
    // lower one and the third neither.
    const std::vector<SilenceSegment> segments = {
        {{0, 0, 0}, {300, 0, 0}, 1.0}, {{0, 0, 0}, {1, 0, 0}, 0.5}, {{0, 0, 0}, {0, 10, 0}, 1.0}};
    const SampledSilenceTargets t = sampleSilenceSegments(segments);
    ASSERT_EQ(t.points.size(), 500u + 3u + 20u);
    // Index 500 is the first sample of the second segment; index 501 is the middle one of its
    // three, at 0.5 m.
    EXPECT_EQ(t.silence_weights[500], 0.5);
    EXPECT_DOUBLE_EQ(t.points[501].x, 0.5);
    EXPECT_DOUBLE_EQ(t.points.back().y, 10.0);

    const SampledSilenceTargets areas = sampleSilenceAreas({{{1, 2, 3, 1.0}}, {{4, 5, 6, 0.25}, {7, 8, 9, 1.0}}});
    ASSERT_EQ(areas.points.size(), 3u);
    EXPECT_EQ(areas.points[1].x, 4.0);
    EXPECT_EQ(areas.silence_weights[1], 0.25);
}

TEST(SoundAreaSampling, PointsInOrderOffsetsCentredNormalsPerArea)
{
    // The raw levels -1, -3 and -5 have the mean -3, which gives the offsets 2, 0 and -2 across
    // both areas.
    SoundArea a;
    a.samples = {{0, 0, 0, -1.0}, {1, 0, 0, -3.0}};
    a.normal = {0.0, 0.0, 0.5};
    SoundArea b;
    b.samples = {{2, 2, 0, -5.0}};
    b.normal = {1.0, 0.0, 0.0};
    const SampledSoundTargets t = sampleSoundAreas({a, b}, true);
    ASSERT_EQ(t.points.size(), 3u);
    EXPECT_EQ(t.points[2].y, 2.0);
    EXPECT_DOUBLE_EQ(t.target_offsets[0], 2.0);
    EXPECT_DOUBLE_EQ(t.target_offsets[2], -2.0);
    // The area's normal is repeated for each of its samples and keeps its length: 0.5 is not
    // scaled to 1.
    EXPECT_EQ(t.flowNormals[1], a.normal);
    EXPECT_EQ(t.flowNormals[2], b.normal);
    EXPECT_TRUE(sampleSoundAreas({a}, false).flowNormals.empty());
}

} // namespace
