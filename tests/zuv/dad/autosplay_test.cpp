// Automatic splay over a flown line of the speaker fixture (frame with two
// pin points, joints with allowed angles) and audience strips on its aim:
// the aiming geometry with angles worked out here, the prefilters over
// constructed scores, a small brute force against an exhaustive loop, the
// statistics, the availability signal and the failed runs.

#include "splayproject.h"

#include "zuv/dad/autosplay/autosplayalgorithm.h"
#include "zuv/dad/autosplay/splaygeometry.h"

#include "tebil/scenario/loudspeakers/loudspeakercomponentobject.h"
#include "tebil/scenario/loudspeakers/speakersystemdata.h"
#include "tebil/scenario/loudspeakers/splaysearch.h"

#include "tebik/preset/util/exception.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>

using Zuv::Dad::AutoSplayParams;
using Zuv::Dad::SplayingOption;

namespace {

constexpr double degPerRad = 57.29577951308232;

//! The angle below the horizontal at which from sees to, in degrees.
double angleBelow(const QPointF &from, const QPointF &to)
{
    // Heights grow upwards, so the difference is negated to make downward angles positive: from
    // (0, 0) to (10, -10) gives 45 degrees.
    return std::atan2(-(to.y() - from.y()), to.x() - from.x()) * degPerRad;
}

//! The failure text a finished run holds; empty for a run with a result.
QString failureOf(QFuture<Zuv::Dad::AutoSplayResult> run)
{
    // The future has to be finished already when it arrives here, so nothing in these tests waits
    // for a run.
    EXPECT_TRUE(run.isFinished());
    try {
        // Rethrows an exception stored in the future. This is how the failure text gets out, and
        // such a future also reports itself as cancelled.
        run.waitForFinished();
    } catch (const Tebik::Exception &e) {
        EXPECT_TRUE(run.isCanceled());
        return e.message();
    }
    EXPECT_EQ(run.resultCount(), 1);
    return QString();
}

class AutoSplayTest : public SplayProject::World
{
protected:
    // The speakers are installed first because the tests build their lines from them. The strips
    // cover 5 to 15 m and 20 to 35 m in front of the system. A failed assertion here keeps the
    // test body from running.
    void SetUp() override
    {
        installSpeakers();
        nearStrip = addStrip(5.0, 10.0);
        farStrip = addStrip(20.0, 15.0);
        ASSERT_TRUE(nearStrip && farStrip);
    }

    QList<Tebil::ListenerAreaObject *> areas() const { return {nearStrip, farStrip}; }

    //! Quick settings: a few tilts, one octave, coarse sampling, no prefilter.
    static AutoSplayParams quickParams()
    {
        AutoSplayParams p;
        // With this selection the range is taken as it stands: -1, 0 and 1 degree. The option
        // counts of 60 and the check of the tilt limit rely on these three tilts.
        p.thetaSelection = 0;
        p.thetaMin = -1.0;
        p.thetaMax = 1.0;
        p.thetaStep = 1.0;
        p.bandType = 2;
        p.bandIndex = 6;
        p.spacingDist = 0.5;
        p.spacingAngle = 30.0;
        p.prefilterRated = 0;
        return p;
    }

    Tebil::ListenerAreaObject *nearStrip = nullptr;
    Tebil::ListenerAreaObject *farStrip = nullptr;
};

TEST_F(AutoSplayTest, AreaProfilesRunBetweenTheCrossingsOrFromBelowTheSystem)
{
    Tebil::LoudspeakerSystemObject *line = addLine(3);
    // Rising by 2 m to the back: the two crossings differ in height.
    Tebil::ListenerAreaObject *rising = addStrip(40.0, 10.0, 10.0, 1.0);
    rising->setValue(QStringLiteral("rect.pos_z"), 2.0);
    const QLineF profile = Zuv::Dad::areaProfileOnDirectionLine(rising, line);
    // Heights in this plane are counted from 8 m above the floor, so the front edge at 1 m lies at
    // -7 and the back edge, 2 m higher, at -5.
    const QPointF front(40.0, 1.0 - 8.0);
    const QPointF back(50.0, 3.0 - 8.0);
    // The walk ends at the second crossing in outline order, whichever is nearer.
    const QPolygonF outline = rising->outline();
    const QLineF aim = line->directionLine(5000.0);
    QPointF firstCrossing;
    // Finds which edge of the outline the aim crosses first. The break matters: intersects() also
    // sets the point for crossings outside the two segments, so going on would overwrite the one
    // wanted.
    for (int i = 0; i + 1 < outline.size(); ++i) {
        if (aim.intersects(QLineF(outline[i], outline[i + 1]), &firstCrossing) == QLineF::BoundedIntersection)
            break;
    }
    // The front edge lies at x = 40 and the back edge at 50, so x alone tells which one was met
    // first.
    const bool frontFirst = std::abs(firstCrossing.x() - 40.0) < 1e-6;
    const QPointF expectedStart = frontFirst ? front : back;
    const QPointF expectedEnd = frontFirst ? back : front;
    EXPECT_NEAR(profile.x1(), expectedStart.x(), 1e-4);
    EXPECT_NEAR(profile.y1(), expectedStart.y(), 1e-4);
    EXPECT_NEAR(profile.x2(), expectedEnd.x(), 1e-4);
    EXPECT_NEAR(profile.y2(), expectedEnd.y(), 1e-4);

    // Standing inside the near strip: from the point below the system to where the aim leaves it.
    line->setValue(QStringLiteral("ls.pos_x"), 10.0);
    // Distances are counted from the system. Standing at 10 m, it leaves the strip that ends at 15
    // m after 5 m, and the profile starts straight below it at x = 0.
    const QLineF inside = Zuv::Dad::areaProfileOnDirectionLine(nearStrip, line);
    EXPECT_EQ(inside.p1(), QPointF(0.0, -8.0));
    EXPECT_NEAR(inside.x2(), 5.0, 1e-4);
    EXPECT_NEAR(inside.y2(), -8.0, 1e-6);
}

TEST_F(AutoSplayTest, TheAudienceLineRunsFromThePointSeenHighestToThePointSeenLowest)
{
    Tebil::LoudspeakerSystemObject *line = addLine(3);
    EXPECT_TRUE(Zuv::Dad::audienceLine(line, {}).isNull());
    // Both orders of the areas must give the same line. From 8 m above the strips the far end at
    // 35 m is seen highest and the near end at 5 m lowest.
    for (const auto &list : {areas(), QList<Tebil::ListenerAreaObject *>{farStrip, nearStrip}}) {
        const QLineF audience = Zuv::Dad::audienceLine(line, list);
        EXPECT_NEAR(audience.x1(), 35.0, 1e-4);
        EXPECT_NEAR(audience.x2(), 5.0, 1e-4);
        EXPECT_NEAR(audience.y1(), -8.0, 1e-6);
        EXPECT_NEAR(audience.y2(), -8.0, 1e-6);
    }
    EXPECT_EQ(Zuv::Dad::acousticComponentCount(line), 3);
    // Angles above 180 lose a full turn, so 359 becomes -1, while 180 itself stays as it is.
    EXPECT_EQ(Zuv::Dad::foldSplayAngle(359.0), -1.0);
    EXPECT_EQ(Zuv::Dad::foldSplayAngle(180.0), 180.0);
}

TEST_F(AutoSplayTest, TheSimpleHeuristicAimsEachCabinetAtItsShareOfTheAudience)
{
    Tebil::LoudspeakerSystemObject *line = addLine(3);
    // Set beforehand so that the false expected below has to come from the heuristic and is not
    // merely copied from the line.
    line->setValue(QStringLiteral("ls.is_manual_pinpoint"), true);
    const Tebil::RiggingSummary result = Zuv::Dad::simpleHeuristicAutoSplay(line, areas(), false);
    EXPECT_FALSE(result.manualPinpoint);
    // The frame is component 0 and the three cabinets follow, hence four entries. The same
    // numbering applies to the element positions below.
    ASSERT_EQ(result.components.size(), 4);
    // Three pieces of 35 .. 5: the middles at 30, 20 and 10 m.
    const double a0 = angleBelow(Zuv::Dad::elementPlanePosition(line, 1), QPointF(30.0, -8.0));
    const double a1 = angleBelow(Zuv::Dad::elementPlanePosition(line, 2), QPointF(20.0, -8.0));
    const double a2 = angleBelow(Zuv::Dad::elementPlanePosition(line, 3), QPointF(10.0, -8.0));
    // The first cabinet's joint snaps to 0 .. 4 under the frame; the tilt makes up the rest exactly.
    const double first = result.components[1].mountAngle;
    // If the aim needs 15 degrees, the joint takes its maximum of 4 and the frame is tilted by the
    // remaining 11.
    EXPECT_EQ(first, std::clamp(std::round(a0), 0.0, 4.0));
    EXPECT_NEAR(result.components[0].mountAngle + first, a0, 1e-9);
    // Picks the allowed angle closest to the wanted one. The strict comparison keeps the smaller
    // angle on a tie, so 3 gives 2, and anything beyond the range gives its nearest end, so 9
    // gives 6.
    const auto snapBox = [](double wanted) {
        double best = 0.0;
        for (double allowed : {0.0, 2.0, 4.0, 6.0}) {
            if (std::abs(allowed - wanted) < std::abs(best - wanted))
                best = allowed;
        }
        return best;
    };
    EXPECT_EQ(result.components[2].mountAngle, snapBox(a1 - a0));
    // Joint angles add up along the line, so this one gets what is still missing after the angle
    // the previous joint really took. If 7 and then 10 degrees are wanted in total, the first
    // joint snaps to 6 and this one to 4, reaching 10. Snapping the difference of 3 on its own
    // would give 2 and end at 8.
    EXPECT_EQ(result.components[3].mountAngle, snapBox(a2 - a0 - result.components[2].mountAngle));
    EXPECT_GT(a2, a1);
    EXPECT_GT(a1, a0);

    // The run of "Simple Heuristic" is the same, with zero statistics.
    Zuv::Dad::AutoSplayAlgorithm algorithm(manager.get());
    // Mode 0 selects the heuristic; the tests of the brute force pass 1.
    QFuture<Zuv::Dad::AutoSplayResult> run = algorithm.run(line, areas(), 0);
    ASSERT_TRUE(failureOf(run).isEmpty());
    const Zuv::Dad::AutoSplayResult pair = run.result();
    EXPECT_EQ(pair.first.componentAngles(), result.componentAngles());
    EXPECT_FALSE(pair.first.manualPinpoint);
    // A default-constructed info stands for a run that searched nothing.
    const Zuv::Dad::AutoSplayOptimInfo zero;
    EXPECT_EQ(pair.second.options, zero.options);
    EXPECT_EQ(pair.second.durationMs, 0);
    EXPECT_EQ(pair.second.scoreT, 0.0);
    EXPECT_EQ(pair.second.geomScoreWorst, 0.0);
    EXPECT_FALSE(pair.second.thetaHitsLimit);
    EXPECT_EQ(run.progressMaximum(), 1);
}

TEST_F(AutoSplayTest, TiltCandidatesFollowTheThetaSelection)
{
    Tebil::LoudspeakerSystemObject *line = addLine(3);
    struct Case
    {
        int selection;
        double min;
        double max;
        double step;
        int count;
        double first;
        double last;
    };
    // Whether the upper bound is reached depends on rounding. Thirty additions of 0.2 to -4 end
    // slightly above 2.0, leaving 30 values up to 1.8, whereas steps of 1.0 are exact and include
    // 3.0.
    const Case cases[] = {
        {0, -4.0, 2.0, 0.2, 30, -4.0, 1.8}, // repeated addition misses the bound 2.0
        {0, 2.0, -4.0, 0.2, 1, 2.0, 2.0},  // the first is always taken
        {0, 0.0, 3.0, 1.0, 4, 0.0, 3.0},
        {0, 1.0, 5.0, 0.0, 1, 1.0, 1.0},   // a step that does not advance gives the first only
        {2, -4.0, 2.0, 0.2, 0, 0.0, 0.0},  // pin points instead of tilts
    };
    for (const Case &c : cases) {
        AutoSplayParams p;
        p.thetaSelection = c.selection;
        p.thetaMin = c.min;
        p.thetaMax = c.max;
        p.thetaStep = c.step;
        const QList<double> thetas = Zuv::Dad::thetaOptions(line, areas(), p);
        ASSERT_EQ(thetas.size(), c.count) << c.min << ".." << c.max;
        // An empty list has no first or last element to read.
        if (c.count > 0) {
            EXPECT_NEAR(thetas.first(), c.first, 1e-9);
            EXPECT_NEAR(thetas.last(), c.last, 1e-9);
        }
    }

    // Relative to the audience: the range placed around the tilt that aims the first cabinet at the far end.
    AutoSplayParams relative;
    const double a = angleBelow(Zuv::Dad::elementPlanePosition(line, 1), QPointF(35.0, -8.0));
    // The aim is rounded to whole steps of 0.2 before the range is laid around it. An angle of
    // 12.87 gives 64 steps, hence 12.8, and candidates from 8.8 up to at most 14.8.
    const double e = std::round(a / 0.2);
    const QList<double> thetas = Zuv::Dad::thetaOptions(line, areas(), relative);
    ASSERT_EQ(thetas, Zuv::Dad::thetaOptionsRelativeToAudience(line, areas(), relative));
    // Repeated addition may gain or lose a value at the upper bound, depending on where the range
    // starts, so the count is only held to within one of 30.
    ASSERT_GE(thetas.size(), 29);
    ASSERT_LE(thetas.size(), 31);
    EXPECT_NEAR(thetas.first(), e * 0.2 - 4.0, 1e-9);
    EXPECT_LE(thetas.last(), e * 0.2 + 2.0);
    EXPECT_GT(thetas.last(), e * 0.2 + 1.7);
    EXPECT_GT(a, 5.0) << "the far end lies well below the horizontal";
}

TEST_F(AutoSplayTest, TheGuessAimsFromTheFarToTheNearEndWithTheDefaultCoefficients)
{
    Tebil::LoudspeakerSystemObject *line = addLine(3);
    const std::array<double, 7> plain{0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0};
    EXPECT_EQ(Zuv::Dad::angleGuessCoefficients(line), plain);
    const std::vector<double> guess = Zuv::Dad::guessAngles(line, areas());
    ASSERT_EQ(guess.size(), 3u);
    // start = near = 5, end = far = 35, step 10; the boxes' pivots are 0.5 m apart.
    const double z0 = Zuv::Dad::elementPlanePosition(line, 1).y();
    // The targets lie at 35, 25 and 15 m: the step is a third of the 30 m of audience, so the last
    // cabinet stays one step short of the near end. The height adds 8 because the floor lies at
    // -8, and each pivot hangs 0.5 m below the one before.
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(guess[std::size_t(i)], std::atan2(-0.5 * i + z0 + 8.0, 35.0 - 10.0 * i) * degPerRad, 1e-9) << i;

    struct Case
    {
        std::vector<double> values;
        std::vector<double> guess;
        int components;
        int cabinets;
        double score;
    };
    // The score is the sum of squared differences between the running sums of the joint angles and
    // the guess. With more components than cabinets the first sum takes in the surplus: for four
    // components and two cabinets it is 1 + 2 + 3 = 6, and (6 - 3)² + (10 - 10)² = 9. Without
    // cabinets the score is 0.
    const Case cases[] = {
        {{1, 2, 3, 4}, {3, 10}, 4, 2, 9.0},    // running sums 6 and 10 against 3 and 10
        {{1, 2, 3, 4}, {1, 3, 6, 10}, 4, 4, 0.0},
        {{-2, 2, 1}, {0.5, 1.5}, 3, 2, 0.25 + 0.25},
        {{1, 2}, {}, 2, 0, 0.0},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(Zuv::Dad::geometricScore(c.values, c.guess, c.components, c.cabinets), c.score);
}

TEST(AutoSplayPrefilters, TheGeometricPrefilterKeepsTheBestFewThenThoseBelowTheThresholdUpToTheCap)
{
    struct Case
    {
        const char *what;
        std::vector<double> scores;
        int min;
        int max;
        double threshold;
        std::vector<bool> passes;
        double best;
        double worst;
    };
    // Scores are taken one after another, so their order matters. A 3 is refused while only the
    // minimum of two is kept, although it lies below the threshold. In the longer case it is
    // accepted, because 0.5 had entered before it and 2 had stayed, leaving three kept.
    const Case cases[] = {
        {"a minimum above the count removes nothing", {5, 1, 9, 3}, 10, 20, 0.0, {true, true, true, true}, 1, 9},
        {"the best min always pass", {50, 40, 30, 20}, 2, 10, 1.0, {false, false, true, true}, 20, 30},
        // Past min once a better one entered and the worst, below the threshold, stayed.
        {"beyond min only below the threshold", {1, 2, 25, 0.5, 3, 30}, 2, 10, 20.0,
         {true, true, false, true, true, false}, 0.5, 3},
        {"while at min a new one must beat the worst", {1, 2, 3}, 2, 10, 20.0, {true, true, false}, 1, 2},
        // At min a better one enters; the worst kept leaves only when above the threshold.
        {"at min the worst above the threshold leaves", {1, 30, 2}, 2, 10, 20.0, {true, false, true}, 1, 2},
        {"at min the worst below the threshold stays", {1, 10, 2}, 2, 10, 20.0, {true, true, true}, 1, 10},
        {"at the cap a better one pushes out the worst", {2, 1, 0.8, 3, 0.5}, 1, 3, 20.0,
         {false, true, true, false, true}, 0.5, 1},
        {"no minimum: the threshold decides", {3, 30}, 0, 5, 20.0, {true, false}, 3, 3},
        {"nothing kept", {}, 2, 5, 20.0, {}, 0, 0},
    };
    for (const Case &c : cases) {
        // The flags run parallel to the scores. Best and worst cover only the scores kept, so 50,
        // 40, 30 and 20 with a minimum of two give 20 and 30, and both are 0 when nothing is kept.
        const Zuv::Dad::GeometricPrefilterResult r = Zuv::Dad::geometricPrefilter(c.scores, c.min, c.max, c.threshold);
        EXPECT_EQ(r.passes, c.passes) << c.what;
        EXPECT_EQ(r.best, c.best) << c.what;
        EXPECT_EQ(r.worst, c.worst) << c.what;
    }
}

TEST(AutoSplayPrefilters, TheRatedPrefilterKeepsTotalsUpToBestPlusThresholdAtItsFrequencies)
{
    Zuv::Dad::SplayOptionResult rated;
    // With the best at 1.0 and a threshold of 0.5 the limit is 1.5 and inclusive: the first total
    // passes, and 1.5000001 just misses.
    const double totals[] = {1.5, 1.0, 1.5000001, 3.0, 1.25};
    std::vector<SplayingOption> options;
    for (int i = 0; i < 5; ++i) {
        SplayingOption o;
        // A different first byte makes each option a key of its own; equal options would overwrite
        // each other's score.
        o.bytes[0] = quint8(i);
        options.push_back(o);
        Zuv::Dad::SplayScore s;
        s.scoreT = totals[i];
        rated.scores.insert(o, s);
    }
    rated.bestScore = rated.scores.value(options[1]);
    rated.bestOption = options[1];
    // The survivors keep the order of the options and are not sorted by score.
    EXPECT_EQ(Zuv::Dad::ratedPrefilter(rated, options, 0.5),
              (std::vector<SplayingOption>{options[0], options[1], options[4]}));
    // Even a threshold of zero leaves the best option, so there is something to rate afterwards.
    EXPECT_EQ(Zuv::Dad::ratedPrefilter(rated, options, 0.0), std::vector<SplayingOption>{options[1]});

    constexpr double twoPi = 6.283185307179586;
    const Tebik::OctaveBandSet near4k = Zuv::Dad::ratedPrefilterBandSet(1);
    ASSERT_EQ(near4k.omegas.size(), 2u);
    // The band set holds angular frequencies, hence the division by 2 pi to get Hz.
    EXPECT_NEAR(near4k.omegas[0] / twoPi, 3981.07, 0.01);
    EXPECT_NEAR(near4k.omegas[1] / twoPi, 4097.32, 0.01);
    const Tebik::OctaveBandSet octaves = Zuv::Dad::ratedPrefilterBandSet(2);
    const double expected[] = {89.1, 177.8, 354.8, 707.9, 1412.5, 2818.4, 5623.4, 11220.2};
    ASSERT_EQ(octaves.omegas.size(), 8u);
    for (std::size_t i = 0; i < 8; ++i)
        EXPECT_NEAR(octaves.omegas[i] / twoPi, expected[i], 0.06) << i;
}

TEST_F(AutoSplayTest, TheBruteForceFindsTheBestOfAnExhaustiveLoop)
{
    Tebil::LoudspeakerSystemObject *line = addLine(2);
    const AutoSplayParams params = quickParams();
    Zuv::Dad::AutoSplayAlgorithm algorithm(manager.get());
    algorithm.setParams(params);
    QFuture<Zuv::Dad::AutoSplayResult> run = algorithm.run(line, areas(), 1);
    ASSERT_TRUE(failureOf(run).isEmpty());
    const Zuv::Dad::AutoSplayResult result = run.result();
    // Three tilts, five angles under the frame, four between the boxes; nothing prefiltered.
    EXPECT_EQ(result.second.options, 60);
    EXPECT_EQ(result.second.optionsPrefiltered, 60);
    EXPECT_EQ(result.second.topSolPreFiltDev, 0.0);
    EXPECT_EQ(result.second.geomScoreBest, 0.0);

    // Every option rated here against the heuristic's reference splay.
    Tebil::Dad::SpeakerSystemData data = line->systemData();
    // The tilts have to be set before the keys are made, because a key holds the index of a tilt
    // and not its angle.
    data.setTopAngleCandidates({-1.0, 0.0, 1.0});
    const std::vector<quint64> keys = data.splayOptions();
    ASSERT_EQ(keys.size(), 60u);
    // The reference is built from the heuristic's splay, so these angles must be in the data
    // before the audio system is made, and the reference must be set before the first rating. The
    // loop below then overwrites the angles.
    data.setComponentValues(Zuv::Dad::simpleHeuristicAutoSplay(line, areas(), true).componentAngles());
    Zuv::Dad::SplayRatingContext context =
        Zuv::Dad::SplayRatingContext::fromParams(Zuv::Dad::audienceTargetSegments(line, areas(), 0), params);
    context.setReference(Zuv::Dad::buildSingleSpeakerAudioSystem(data));
    Tebil::Dad::SplayCandidates decoder = Tebil::Dad::splayCandidates(data);
    double best = std::numeric_limits<double>::max();
    std::vector<double> bestAngles;
    quint64 bestKey = 0;
    for (quint64 key : keys) {
        // One data object serves all options: each key's angles replace those of the option
        // before.
        data.setComponentValues(decoder.optionAngles(key));
        const double total = context.rate(Zuv::Dad::buildSingleSpeakerAudioSystem(data)).scoreT;
        // The strict comparison keeps the first of several equal options. The expected angles
        // therefore also depend on going through the keys in the same order as the search.
        if (total < best) {
            best = total;
            bestAngles = data.componentAngles();
            bestKey = key;
        }
    }
    EXPECT_EQ(result.first.componentAngles(), bestAngles);
    EXPECT_DOUBLE_EQ(result.second.scoreT, best);
    // The total weighs the first part ten times as much as the second.
    EXPECT_NEAR(result.second.scoreT, 10.0 * result.second.scoreL + result.second.scoreD, 1e-9);
    // The lowest byte of the key is the index of the tilt. 0 stands for -1 degree and 2 for 1
    // degree, the two ends of the range, while 1 is the middle.
    const int tilt = int(bestKey & 0xFF);
    EXPECT_EQ(result.second.thetaHitsLimit, tilt == 0 || tilt == 2);
    EXPECT_GE(result.second.durationMs, result.second.durationPrefilterMs);
    // The scenario is not touched: the caller applies the summary.
    EXPECT_EQ(line->component(2)->mountAngle(), 0.0);
}

TEST_F(AutoSplayTest, PrefiltersThinTheOptionsAndPinPointsNeverHitTheTiltLimit)
{
    Tebil::LoudspeakerSystemObject *line = addLine(2);
    Zuv::Dad::AutoSplayAlgorithm algorithm(manager.get());
    AutoSplayParams params = quickParams();
    params.prefilterGeomHack = true;
    params.prefilterGeomMin = 100;
    algorithm.setParams(params);
    Zuv::Dad::AutoSplayResult geom = algorithm.run(line, areas(), 1).result();
    // The minimum of 100 exceeds the 60 options, so each of them is scored but none is dropped.
    EXPECT_EQ(geom.second.optionsPrefiltered, 60) << "a minimum above the option count removes nothing";
    EXPECT_LE(geom.second.geomScoreBest, geom.second.geomScoreWorst);
    EXPECT_GT(geom.second.geomScoreWorst, 0.0);

    params.prefilterGeomMin = 5;
    params.prefilterGeomMax = 8;
    // The threshold lies so far above the scores that they all qualify and only the cap of 8
    // limits the result.
    params.prefilterGeomThreshold = 1e9;
    algorithm.setParams(params);
    geom = algorithm.run(line, areas(), 1).result();
    EXPECT_EQ(geom.second.optionsPrefiltered, 8);

    // Switched off again so that the counts below come from the rated prefilter alone.
    params.prefilterGeomHack = false;
    params.prefilterRated = 1;
    params.prefilterRatedThreshold = 0.05;
    algorithm.setParams(params);
    const Zuv::Dad::AutoSplayResult rated = algorithm.run(line, areas(), 1).result();
    EXPECT_LT(rated.second.optionsPrefiltered, 60);
    EXPECT_GE(rated.second.optionsPrefiltered, 1);
    EXPECT_GE(rated.second.topSolPreFiltDev, 0.0);
    // An option survives only within the threshold of the prefilter's best, so the final winner
    // cannot deviate from it by more than 0.05.
    EXPECT_LE(rated.second.topSolPreFiltDev, 0.05);

    params.prefilterRated = 0;
    params.thetaSelection = 2;
    algorithm.setParams(params);
    const Zuv::Dad::AutoSplayResult pinned = algorithm.run(line, areas(), 1).result();
    // Two pin points instead of three tilts.
    EXPECT_EQ(pinned.second.options, 40);
    EXPECT_FALSE(pinned.second.thetaHitsLimit);
}

TEST_F(AutoSplayTest, FailedRunsCarryTheirTextAndChangeNothing)
{
    Tebil::LoudspeakerSystemObject *line = addLine(2);
    Zuv::Dad::AutoSplayAlgorithm algorithm(manager.get());
    algorithm.setParams(quickParams());
    // Mode 1 without any area fails inside the run. The error reaches the caller through the
    // future, whereas testCurrentSplay() throws directly.
    EXPECT_EQ(failureOf(algorithm.run(line, {}, 1)), QStringLiteral("mean(): object has no elements"));
    EXPECT_THROW(algorithm.testCurrentSplay(line, {}), Tebik::Exception);

    // A filter setting the box lacks: no speaker is built, and the run says so instead of rating nothing.
    line->component(1)->setValue(QStringLiteral("filter_setting"), 9);
    const QString noSpeaker = failureOf(algorithm.run(line, areas(), 1));
    EXPECT_EQ(noSpeaker, QStringLiteral("SpeakerPromise not running"));
    EXPECT_THROW(algorithm.testCurrentSplay(line, areas()), Tebik::Exception);

    // Nine joints with a choice need nine bytes: the decoder refuses the first option.
    Tebil::LoudspeakerSystemObject *longLine = addLine(9);
    AutoSplayParams fixed = quickParams();
    // Leaves a single tilt, so the tilt is no choice and the nine joints alone exceed the eight
    // bytes of a 64-bit key.
    fixed.thetaMax = fixed.thetaMin;
    algorithm.setParams(fixed);
    const QString failure = failureOf(algorithm.run(longLine, areas(), 1));
    EXPECT_TRUE(failure.contains(QStringLiteral("eight"))) << failure.toStdString();
    // The run failed before it had a result, and no joint may have been moved on the way.
    for (int i = 0; i < longLine->componentCount(); ++i)
        EXPECT_EQ(longLine->component(i)->mountAngle(), 0.0);
}

TEST_F(AutoSplayTest, TheTestRatesTheCurrentSplayAgainstTheReference)
{
    Tebil::LoudspeakerSystemObject *line = addLine(2);
    Zuv::Dad::AutoSplayAlgorithm algorithm(manager.get());
    algorithm.setParams(quickParams());
    // The angle comes first and the component index second; index 0 would be the frame.
    line->setMountAngle(2.0, 1);
    line->setMountAngle(4.0, 2);
    const Zuv::Dad::SplayTestResult tested = algorithm.testCurrentSplay(line, areas());
    const std::vector<double> guess = Zuv::Dad::guessAngles(line, areas());
    // The frame is at 0 and the joints at 2 and 4, so the running sums compared with the guess are
    // 2 and 6.
    EXPECT_DOUBLE_EQ(tested.geomScore, Zuv::Dad::geometricScore({0.0, 2.0, 4.0}, guess, 3, 2));
    EXPECT_NEAR(tested.scoreT, tested.scoreD + 10.0 * tested.scoreL, 1e-9);
    EXPECT_GT(tested.scoreL, 0.0);
    // Rating must leave the line's own angles as they were set.
    EXPECT_EQ(line->component(1)->mountAngle(), 2.0);
    EXPECT_EQ(line->component(2)->mountAngle(), 4.0);
}

TEST_F(AutoSplayTest, AvailabilityFollowsTheAreasOnTheAimAndResetZeroesTheSplay)
{
    Tebil::LoudspeakerSystemObject *line = addLine(2);
    Zuv::Dad::AutoSplayAlgorithm algorithm(manager.get());
    QSignalSpy spy(&algorithm, &Zuv::Dad::AutoSplayAlgorithm::availabilityMayHaveChanged);
    EXPECT_TRUE(algorithm.isAvailable(line));

    nearStrip->setValue(QStringLiteral("name"), QStringLiteral("Stalls"));
    nearStrip->setValue(QStringLiteral("colour"), QStringLiteral("#ff0000"));
    // Name and colour have no influence on whether an area lies on the aim, so they must not raise
    // the signal.
    EXPECT_EQ(spy.count(), 0);
    // Moves the strip sideways off the aim. Each of the three geometric changes here must raise
    // the signal exactly once.
    nearStrip->setValue(QStringLiteral("pos_y"), 40.0);
    EXPECT_EQ(spy.count(), 1);
    farStrip->setValue(QStringLiteral("dir_phi"), 90.0);
    EXPECT_EQ(spy.count(), 2);
    // Puts the far strip behind the system. With the near strip already off to the side, no area
    // is left on the aim and the splay becomes unavailable.
    farStrip->setValue(QStringLiteral("pos_x"), -50.0);
    EXPECT_EQ(spy.count(), 3);
    EXPECT_FALSE(algorithm.isAvailable(line));
    addStrip(3.0, 2.0);
    // Adding an area may raise the signal more than once, so only a lower bound is checked.
    EXPECT_GE(spy.count(), 4);
    EXPECT_TRUE(algorithm.isAvailable(line));

    line->setValue(QStringLiteral("ls.is_manual_pinpoint"), true);
    line->setMountAngle(3.0, 0);
    line->setMountAngle(2.0, 1);
    line->setMountAngle(6.0, 2);
    // Makes sure the angles were really taken; otherwise the zeros after the reset would prove
    // nothing.
    ASSERT_EQ(line->component(2)->mountAngle(), 6.0);
    algorithm.resetSplay(line);
    EXPECT_FALSE(line->value(QStringLiteral("ls.is_manual_pinpoint")).toBool());
    // Covers the frame and both cabinets, so the reset has to clear the tilt as well as the
    // joints.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(line->component(i)->mountAngle(), 0.0) << i;
}

} // namespace
