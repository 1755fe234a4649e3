// The rating model of automatic splay over a flown line of the speaker
// fixture with two audience strips on its aim: band sets, weights, target
// profiles and sample counts computed independently here, the reference
// splay's own score, ties and the field's independence of the thread count.

#include "splayproject.h"

#include "zuv/dad/autosplay/autosplayalgorithm.h"
#include "zuv/dad/autosplay/splayrating.h"

#include "tebil/scenario/loudspeakers/speakersystemdata.h"
#include "tebil/scenario/loudspeakers/splaysearch.h"

#include "tebik/preset/util/exception.h"

#include <QThreadPool>

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

using Zuv::Dad::SplayingOption;
using Zuv::Dad::SplayRatingContext;

namespace {

constexpr double twoPi = 6.283185307179586;

// Amplitude of the C weighting at f hertz, without the constant that would bring it to 1 at 1 kHz;
// there it gives about 0.993. It falls to about one half at 20.6 Hz and at 12194 Hz.
double cWeight(double f)
{
    return f * f * 12194.0 * 12194.0 / ((f * f + 20.6 * 20.6) * (f * f + 12194.0 * 12194.0));
}

class SplayRatingTest : public SplayProject::World
{
protected:
    void SetUp() override
    {
        // The speaker library goes in first, since the line refers to its types by name.
        installSpeakers();
        line = addLine(3);
        ASSERT_TRUE(line);
        // The frame counts as a component: one frame and three boxes.
        ASSERT_EQ(line->componentCount(), 4);
        // The strips cover x = 5 to 15 m and 20 to 35 m, with a gap between them that belongs to
        // no area.
        nearStrip = addStrip(5.0, 10.0);
        farStrip = addStrip(20.0, 15.0);
        ASSERT_TRUE(nearStrip && farStrip);
    }

    QList<Tebil::ListenerAreaObject *> areas() const { return {nearStrip, farStrip}; }

    Tebil::LoudspeakerSystemObject *line = nullptr;
    Tebil::ListenerAreaObject *nearStrip = nullptr;
    Tebil::ListenerAreaObject *farStrip = nullptr;
};

TEST(SplayRatingBands, BandSetsSpanTheirBandOnTheTwentyFourthOctaveGrid)
{
    struct Case
    {
        int type;
        int index;
        int count;
        double firstHz;
        double lastHz;
    };
    // Both ends belong to a set, so the count is 24 per octave plus one: ten octaves give 241, a
    // third gives 8 + 1 = 9.
    const Case cases[] = {
        {0, 0, 241, 22.387, 22387.2},  // broadband
        {2, 0, 25, 22.387, 44.668},    // the lowest octave
        {2, 5, 25, 707.95, 1412.5},    // octave 5 spans 1 kHz
        {3, 16, 9, 891.25, 1122.0},    // third 16
        {6, 131, 2, 1000.0, 1029.3},   // twenty-fourth octave at 1 kHz
        {1, 2, 73, 0.0, 0.0},          // three octaves: only the count and the grid
    };
    for (const Case &c : cases) {
        const Tebik::OctaveBandSet bands = Zuv::Dad::ratingBandSet(c.type, c.index);
        ASSERT_EQ(int(bands.omegas.size()), c.count) << c.type << "/" << c.index;
        EXPECT_EQ(bands.bandsPerOctave, 24);
        for (int n = 0; n < c.count; ++n) {
            // Band index 0 is 1 kHz and an octave is the factor 10^0.3. Octave 5 starts at index
            // -12: 1000 * 10^(-0.15) = 707.95 Hz.
            const double expected = 1000.0 * std::pow(10.0, 0.3 * (bands.firstBandIndex + n) / 24.0);
            EXPECT_NEAR(bands.omegas[std::size_t(n)] / twoPi, expected, expected * 1e-12);
        }
        // A last frequency of 0 marks a case whose ends are not compared.
        if (c.lastHz > 0.0) {
            EXPECT_NEAR(bands.omegas.front() / twoPi, c.firstHz, c.firstHz * 1e-3) << c.type << "/" << c.index;
            EXPECT_NEAR(bands.omegas.back() / twoPi, c.lastHz, c.lastHz * 1e-3) << c.type << "/" << c.index;
        }
    }
    // Index 36 is 1000 * 10^0.45 = 2818 Hz; 72 steps on, index 108 is the upper end of the
    // broadband set.
    EXPECT_EQ(Zuv::Dad::ratingBandSet(1, 2).firstBandIndex, 72 * 2 - 108);
    for (int outside : {-1, 7, 100})
        EXPECT_TRUE(Zuv::Dad::ratingBandSet(outside, 0).omegas.empty()) << outside;
}

TEST(SplayRatingTexts, ScoresPrintWithTwoDecimalsAndOptionsOrderByteByByte)
{
    Zuv::Dad::SplayScore score;
    score.scoreT = 12.345;
    score.scoreL = 0.5;
    score.scoreD = 11.8449;
    // The total is printed as stored, not summed from its parts, and scoreS still has its initial
    // 0.
    EXPECT_EQ(score.debugText(), QStringLiteral("BS 12.35(L=0.50, D=11.84, S=0.00)"));

    // Byte 0 is the least significant byte of the key, yet it decides the order first.
    const SplayingOption a = SplayingOption::fromKey(0xFFFFFFFFFFFF0201ull);
    const SplayingOption b = SplayingOption::fromKey(0xFFFFFFFFFFFF0102ull);
    EXPECT_EQ(a.bytes[0], 1);
    EXPECT_EQ(a.bytes[1], 2);
    // Compared as numbers the keys would give the opposite order, since 0x0201 is greater than
    // 0x0102.
    EXPECT_TRUE(a < b);
    EXPECT_FALSE(b < a);
    EXPECT_EQ(SplayingOption::fromKey(a.key()), a);
    EXPECT_TRUE(SplayingOption().isNone());
    EXPECT_FALSE(a.isNone());
    // Starting from the largest double lets any smaller score replace the initial best.
    EXPECT_EQ(Zuv::Dad::SplayOptionResult().bestScore.scoreT, std::numeric_limits<double>::max());
}

TEST_F(SplayRatingTest, TargetsFallByTheSlopePerDoublingFromFiveMetresAndNeverAboveThreeMetres)
{
    // Lowered to 1 m: the near end of the near strip lies within 3 m of the array.
    line->setValue(QStringLiteral("ls.pos_z"), 1.0);
    // Has to be computed after the line was moved, as the world transform contains its position.
    const QVector3D centre = line->worldTransform().map(line->acousticCentre());
    for (int code : {0, 1, 4}) {
        const std::vector<Zuv::Dad::TargetSegment> segments =
            Zuv::Dad::audienceTargetSegments(line, areas(), code);
        ASSERT_EQ(segments.size(), 2u) << code;
        // Decibels per doubling of distance for the codes used here: 0 gives 3, 1 gives a constant
        // level, 4 gives 4.
        const double slope = code == 1 ? 0.0 : code == 4 ? 4.0 : 3.0;
        for (const Zuv::Dad::TargetSegment &s : segments) {
            const double r1 = std::max(3.0, double(QVector3D(s.p1.x, s.p1.y, s.p1.z).distanceToPoint(centre)));
            const double r2 = std::max(3.0, double(QVector3D(s.p2.x, s.p2.y, s.p2.z).distanceToPoint(centre)));
            // At 5 m the target is 0 dB; at 10 m with slope 3 it is 3 * log2(5/10) = -3 dB. The
            // tolerance allows for the float coordinates of QVector3D.
            EXPECT_NEAR(s.startLevel, slope * std::log2(5.0 / r1), 1e-5) << code;
            // The span is the fall from start to end, positive when the far end is further away:
            // 10 m to 20 m gives 3 dB.
            EXPECT_NEAR(s.levelSpan, slope * std::log2(r2 / r1), 1e-5) << code;
        }
        EXPECT_NEAR(segments.front().p1.x, 5.0, 1e-5);
        EXPECT_NEAR(segments.back().p2.x, 35.0, 1e-5);
    }
    // Moved up to the strip, its near end lies within 3 m of the centre and gets the target of 3 m.
    line->setValue(QStringLiteral("ls.pos_x"), 3.5);
    const std::vector<Zuv::Dad::TargetSegment> close = Zuv::Dad::audienceTargetSegments(line, {nearStrip}, 0);
    ASSERT_EQ(close.size(), 1u);
    // Distances below 3 m count as 3 m, which limits the target to 3 * log2(5/3), about 2.21 dB.
    EXPECT_DOUBLE_EQ(close.front().startLevel, 3.0 * std::log2(5.0 / 3.0));
}

TEST_F(SplayRatingTest, TheReferenceSamplesFromTheFirstSpeakerAndCentresTheTargets)
{
    const Tebik::AudioSystem system = Zuv::Dad::buildSingleSpeakerAudioSystem(line->systemData());
    ASSERT_EQ(system.speakers.size(), 1u);
    // The speaker's own origin mapped by its placement. The segments are laid out relative to this
    // point, so distances and angles are known.
    const Tebik::Point3d source = system.speakers.front().internal->placement.map(Tebik::Point3d{});

    // A segment seen under a tiny angle and shorter than a sample still gets 3 points, a long one at most 500.
    const std::vector<Zuv::Dad::TargetSegment> segments{
        {{source.x + 100.0, source.y, source.z}, {source.x + 100.01, source.y, source.z}, 2.0, 1.0},
        {{source.x + 1.0, source.y, source.z - 3.0}, {source.x + 3000.0, source.y, source.z - 3.0}, 0.0, 6.0},
        {{source.x + 10.0, source.y, source.z - 8.0}, {source.x + 13.0, source.y, source.z - 8.0}, 0.0, 0.0}};
    SplayRatingContext context(segments, 10.0, 1.0, Zuv::Dad::ratingBandSet(3, 16), 0.15, 15.0);
    // The sample points are made here, so points(), targetProfile() and referenceMeans() are read
    // only afterwards.
    context.setReference(system);
    // The third: 3 m / 0.15 m = 20 by distance; its angle is smaller than 20 * 15 mrad.
    ASSERT_EQ(context.points().size(), 3u + 500u + 20u);
    // Targets run linearly with both ends included: the first segment gives 2.0, 1.5 and 1.0 for a
    // start of 2 and a span of 1.
    std::vector<double> targets;
    for (int i = 0; i < 3; ++i)
        targets.push_back(2.0 - i / 2.0 * 1.0);
    for (int i = 0; i < 500; ++i)
        targets.push_back(-i / 499.0 * 6.0);
    for (int i = 0; i < 20; ++i)
        targets.push_back(0.0);
    // One mean over all points of all segments, so long segments with many samples pull it towards
    // their own level.
    const double mean = std::accumulate(targets.begin(), targets.end(), 0.0) / double(targets.size());
    for (std::size_t i = 0; i < targets.size(); ++i)
        EXPECT_NEAR(context.targetProfile()[i], targets[i] - mean, 1e-9) << i;
    // Index 504 is the second point of the third segment, after 3 + 500 + 1 others. Twenty points
    // with both ends included leave 19 steps.
    EXPECT_NEAR(context.points()[504].x, source.x + 10.0 + 3.0 / 19.0, 1e-9);

    // The reference means are the plain means of the field over the points.
    ASSERT_EQ(context.referenceMeans().size(), 9u);
    for (std::size_t f = 0; f < 9; ++f) {
        // The means are taken of the band values themselves, before any conversion to decibels.
        double sum = 0.0;
        for (const Tebik::Point3d &p : context.points())
            sum += system.bandValuesAt(context.bands(), p)[f];
        EXPECT_NEAR(context.referenceMeans()[f], sum / double(context.points().size()),
                    1e-12 * context.referenceMeans()[f]);
    }
}

TEST_F(SplayRatingTest, TheReferenceSplayScoresTheSumOfTheWeightsAndAConstantTargetIsFlat)
{
    const Tebik::AudioSystem system = Zuv::Dad::buildSingleSpeakerAudioSystem(line->systemData());
    for (int code : {0, 1}) {
        SplayRatingContext context(Zuv::Dad::audienceTargetSegments(line, areas(), code), 10.0, 1.0,
                                   Zuv::Dad::ratingBandSet(0, 0), 0.15, 15.0);
        context.setReference(system);
        ASSERT_GT(context.points().size(), 10u);
        if (code == 1) {
            for (double t : context.targetProfile())
                EXPECT_EQ(t, 0.0);
        }
        // Rated against itself, the reference adds just the weight at each frequency; the factor
        // 1/241 spreads the weight over the frequencies of the set.
        double weights = 0.0;
        for (double omega : context.bands().omegas)
            weights += cWeight(omega / twoPi) / 241.0;
        const Zuv::Dad::SplayScore score = context.rate(system);
        EXPECT_NEAR(score.scoreL, weights, 1e-12) << code;
        EXPECT_EQ(score.scoreS, 0.0);
        // The factor 10 is the second constructor argument, the weight of scoreL in the total.
        // scoreS is 0 here and adds nothing.
        EXPECT_NEAR(score.scoreT, score.scoreD + 10.0 * score.scoreL, 1e-9);

        // scoreD by hand: the level spread about its mean against the target, weighted per frequency.
        std::vector<std::vector<double>> field;
        for (const Tebik::Point3d &p : context.points())
            field.push_back(system.bandValuesAt(context.bands(), p));
        double d = 0.0;
        const std::size_t nPoints = context.points().size();
        for (std::size_t f = 0; f < 241; ++f) {
            // The tiny number added below keeps the logarithm finite where a band value is 0.
            std::vector<double> levels;
            for (std::size_t p = 0; p < nPoints; ++p)
                levels.push_back(10.0 * std::log10(field[p][f] + 2.2250738585072014e-308));
            const double mean = std::accumulate(levels.begin(), levels.end(), 0.0) / double(nPoints);
            double squares = 0.0;
            for (std::size_t p = 0; p < nPoints; ++p) {
                // Taking the mean off makes the error independent of the absolute level; the
                // target profile has its mean removed as well.
                const double e = levels[p] - mean - context.targetProfile()[p];
                squares += e * e;
            }
            d += cWeight(context.bands().omegas[f] / twoPi) / 241.0 * squares / double(nPoints);
        }
        EXPECT_NEAR(score.scoreD, d, 1e-9 * std::max(1.0, d)) << code;
        EXPECT_GT(score.scoreD, 0.0) << "the level is not flat over 30 m";
    }
}

TEST_F(SplayRatingTest, TheFieldDoesNotDependOnTheNumberOfThreads)
{
    Tebil::Dad::SpeakerSystemData data = line->systemData();
    // One angle per component, the frame first, so that the candidate differs from the reference
    // line.
    data.setComponentValues({1.0, 2.0, 4.0, 6.0});
    const Tebik::AudioSystem reference = Zuv::Dad::buildSingleSpeakerAudioSystem(line->systemData());
    const Tebik::AudioSystem candidate = Zuv::Dad::buildSingleSpeakerAudioSystem(data);
    SplayRatingContext context(Zuv::Dad::audienceTargetSegments(line, areas(), 0), 10.0, 1.0,
                               Zuv::Dad::ratingBandSet(0, 0), 0.15, 15.0);
    context.setReference(reference);
    const Zuv::Dad::SplayScore parallel = context.rate(candidate);
    QThreadPool *pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    pool->setMaxThreadCount(1);
    const Zuv::Dad::SplayScore serial = context.rate(candidate);
    // The global pool is shared by the whole process, so its limit is restored before the
    // expectations.
    pool->setMaxThreadCount(threads);
    // Exact equality on purpose: the order in which floating-point values are summed must not
    // depend on how the points are shared among threads.
    EXPECT_EQ(serial.scoreT, parallel.scoreT);
    EXPECT_EQ(serial.scoreD, parallel.scoreD);
    EXPECT_EQ(serial.scoreL, parallel.scoreL);
    EXPECT_LT(parallel.scoreL, 1e6);
}

TEST_F(SplayRatingTest, RatingAListStoresEveryScoreAndKeepsTheFirstOfEqualTotals)
{
    Tebil::Dad::SpeakerSystemData data = line->systemData();
    data.setTopAngleCandidates({-1.0, 0.0, 1.0});
    const std::vector<SplayingOption> all = Zuv::Dad::splayingOptions(data.splayOptions());
    // Three tilts, five angles under the frame, four at each of two joints.
    ASSERT_EQ(all.size(), 3u * 5u * 4u * 4u);
    // all[3] occurs twice: four ratings, but three entries in the result, which is keyed by
    // option.
    const std::vector<SplayingOption> some{all[7], all[3], all[90], all[3]};
    const std::vector<double> reference{0.0, 2.0, 2.0, 2.0};

    // No frequencies: every score is 0 and the first option becomes and stays the best.
    SplayRatingContext silent(Zuv::Dad::audienceTargetSegments(line, areas(), 0), 10.0, 1.0,
                              Zuv::Dad::ratingBandSet(9, 0), 0.15, 15.0);
    const Zuv::Dad::SplayOptionResult none = Zuv::Dad::rateSplayingOptions(silent, some, data, reference);
    // With equal totals a later option must not replace an earlier one, so the comparison has to
    // be strict.
    EXPECT_EQ(none.bestOption, all[7]);
    EXPECT_EQ(none.bestScore.scoreT, 0.0);
    EXPECT_EQ(none.scores.size(), 3);

    SplayRatingContext context(Zuv::Dad::audienceTargetSegments(line, areas(), 0), 10.0, 1.0,
                               Zuv::Dad::ratingBandSet(2, 6), 0.5, 30.0);
    const Zuv::Dad::SplayOptionResult result = Zuv::Dad::rateSplayingOptions(context, some, data, reference);
    ASSERT_EQ(result.scores.size(), 3);
    // The system data keeps the last option's angles.
    EXPECT_EQ(data.componentAngles(), Tebil::Dad::splayCandidates(data).optionAngles(all[3].key()));
    double best = std::numeric_limits<double>::max();
    SplayingOption bestOption;
    // Goes through the options in the order given, as the result map need not keep it, and the
    // strict comparison keeps the first of equal totals.
    for (const SplayingOption &o : some) {
        if (result.scores.value(o).scoreT < best) {
            best = result.scores.value(o).scoreT;
            bestOption = o;
        }
    }
    EXPECT_EQ(result.bestOption, bestOption);
    EXPECT_EQ(result.bestScore.scoreT, best);
}

TEST_F(SplayRatingTest, NoRatingPointIsAnErrorWithTheLinearAlgebraText)
{
    // Constructing a context without segments is allowed; the error comes only from
    // setReference(), when the mean over no points is taken.
    SplayRatingContext context({}, 10.0, 1.0, Zuv::Dad::ratingBandSet(0, 0), 0.15, 15.0);
    try {
        context.setReference(Zuv::Dad::buildSingleSpeakerAudioSystem(line->systemData()));
        FAIL() << "no points, no reference";
    } catch (const Tebik::Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("mean(): object has no elements"));
    }
}

} // namespace
