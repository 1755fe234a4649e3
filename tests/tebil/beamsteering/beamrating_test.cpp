// Per-frequency scores and multi-frequency ratings on piston arrays, checked
// against direct sums over the points computed here from the array's
// transfer matrices, and the closed forms of the weights and references.

#include "tebil/beamsteering/beamrating.h"
#include "tebil/simulation/beamsteeringarray_p.h"

#include "logcapture.h"
#include "pistonarray.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <limits>
#include <map>
#include <set>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include <omp.h>

using namespace Tebil::Mom;
using BeamTest::gains;
using BeamTest::pistonSetup;

namespace {

constexpr double kPi = 3.14159265358979323846;

// Level of a power-like value. The tiny addend keeps the logarithm finite: zero gives about
// -3076.5 dB instead of minus infinity.
double db(double x)
{
    return 10.0 * std::log10(x + 2.2250738585072014e-308);
}

//! |sum_k T(i,k) * stack_k * b_k|^2 at every point, straight from the matrices.
std::vector<double> directPressures(const Tebil::BeamsteeringArray &array,
                                    const std::vector<std::complex<double>> &drive)
{
    const auto &m = array.matrices();
    std::vector<double> p(m.transfer.n_rows);
    for (arma::uword i = 0; i < m.transfer.n_rows; ++i) {
        std::complex<double> sum = 0.0;
        for (std::size_t k = 0; k < drive.size(); ++k) {
            // The drive is numbered by beam channel but the matrix columns by slot, so each
            // channel is looked up through beamSlots. The drive must not have more entries than
            // there are beam slots.
            const arma::uword slot = m.beamSlots(k);
            sum += m.transfer(i, slot) * m.stackResponse(slot) * drive[k];
        }
        // std::norm is the squared magnitude, so these are powers and db() may use the factor 10.
        p[i] = std::norm(sum);
    }
    return p;
}

// Four values to fit the arrays of four pistons; the tests with three pistons bring their own
// drives. The differing phases make a wrong order or a dropped imaginary part show in the sums.
const std::vector<std::complex<double>> kDrive = {{1.0, 0.0}, {0.8, 0.3}, {0.5, -0.4}, {0.2, 0.1}};

//! Pistons sampled densely enough for a rating team of four.
OptimizerSetup teamSetup()
{
    OptimizerSetup setup = pistonSetup(4);
    setup.params.spacing = 0.05;
    return setup;
}

//! Filters of count candidates, each apart from the others.
std::vector<Tebil::BeamsteeringArray::FilterList> candidateFilters(std::size_t count, double step)
{
    // Only the imaginary part of the second filter changes: with a step of 0.02 it is 0 for
    // candidate 0 and 0.14 for candidate 7. Ratings handed to the wrong candidate can then be
    // noticed.
    std::vector<Tebil::BeamsteeringArray::FilterList> filters;
    for (std::size_t c = 0; c < count; ++c)
        filters.push_back(gains({{1.0, 0.0}, {0.8, step * double(c)}, {0.5, -0.4}, {0.2, 0.1}}));
    return filters;
}

} // namespace

TEST(BeamRatingFormulas, WeightsAndReferences)
{
    EXPECT_NEAR(aWeighting(1000.0), 0.794, 5e-4);
    EXPECT_NEAR(20.0 * std::log10(aWeighting(1000.0)), -2.0, 0.01);
    // The weight is f / (f + 100): 100 / 200 = 0.5 and 900 / 1000 = 0.9, so low frequencies count
    // less for uniformity. Switched off, it is 1 at 100 Hz too.
    EXPECT_DOUBLE_EQ(uniformityWeightAt(100.0, true), 0.5);
    EXPECT_DOUBLE_EQ(uniformityWeightAt(900.0, true), 0.9);
    EXPECT_EQ(uniformityWeightAt(100.0, false), 1.0);
    // f * 0.0068 * extent of 1 and 50 clamp to 2 and 20.
    EXPECT_DOUBLE_EQ(silenceReferenceFor(90.0, 1000.0, 1.0 / 6.8), 90.0 - 30.0 * std::log10(2.0));
    // The raw value of 50 is limited to 20, and 30 * log10(20) is 39.03. The 5 in the next check
    // lies between the limits and is used as it is.
    EXPECT_NEAR(silenceReferenceFor(90.0, 1000.0, 50.0 / 6.8), 90.0 - 39.03, 0.005);
    EXPECT_DOUBLE_EQ(silenceReferenceFor(90.0, 1000.0, 5.0 / 6.8), 90.0 - 30.0 * std::log10(5.0));
}

TEST(BeamRatingFormulas, ScoreOfOneFrequency)
{
    ScoreWeights w;
    w.loudness_weighting = 0.7;
    w.uniformity_weight = 0.5;
    w.silence_weighting = 0.4;
    w.flow_weighting = 2.0;
    w.reference_level = 80.0;
    w.silence_reference = 0.0;

    const std::vector<double> p{1.0, 10.0, 100.0};
    const std::vector<double> offsets{1.0, 0.0, -1.0};
    // Level t above the silence reference: 1 dB and -1 dB.
    for (const auto &[t, silence] : {std::pair{1.0, 0.875}, std::pair{-1.0, -0.625}}) {
        // Turns the level t back into a power. As both silence points have it and weigh 1, their
        // mean is t dB above the silence reference of 0.
        const double s = std::pow(10.0, t / 10.0);
        const Tebik::BeamScore score = scoreFrom(p, {s, s}, 0.25, w, offsets, {1.0, 1.0});
        // The term is (0.25 * t / (|t| + 1) + 0.75) * t. For t = 1 that is (0.125 + 0.75) * 1 =
        // 0.875, for t = -1 it is (-0.125 + 0.75) * -1 = -0.625: being too loud costs more than
        // being equally quiet gains.
        EXPECT_NEAR(score.silence, silence, 1e-12) << t;
        // Levels 0, 10, 20 dB, mean 10: deviations -10-1, 0, 10+1.
        EXPECT_NEAR(score.uniformity, (121.0 + 0.0 + 121.0) / 3.0, 1e-9);
        // Loudness takes the level of the mean power, 111 / 3 = 37 or 15.68 dB, whereas uniformity
        // above uses the mean of the levels, 10 dB. Swapping the two means would change both
        // terms.
        EXPECT_NEAR(score.loudness, 80.0 - db(37.0), 1e-12);
        // The flow loss is given as a fraction and scaled by 20: 0.25 becomes 5.
        EXPECT_DOUBLE_EQ(score.flow, 5.0);
        // For t = 1 the weighted terms are 40.33 + 45.02 + 0.35 + 10 = 95.71. Smaller totals are
        // better, as each term grows with a deviation, a lack of level or a loss.
        EXPECT_NEAR(score.total, 0.5 * score.uniformity + 0.7 * score.loudness + 0.4 * silence + 2.0 * 5.0, 1e-9);
    }

    // Sound points that receive nothing give a huge but finite loudness term. Their equal levels
    // leave no deviation, and empty silence lists are accepted.
    const Tebik::BeamScore silent = scoreFrom({0.0, 0.0}, {}, 0.0, w, {0.0, 0.0}, {});
    EXPECT_NEAR(silent.loudness, 80.0 + 3076.5, 0.1);
    EXPECT_TRUE(std::isfinite(silent.loudness));
    EXPECT_EQ(silent.uniformity, 0.0);

    // Without sound points the whole score is zero, even though silence power and a full flow loss
    // are passed in.
    const Tebik::BeamScore none = scoreFrom({}, {1.0}, 1.0, w, {}, {1.0});
    EXPECT_EQ(none.total, 0.0);
    EXPECT_EQ(none.flow, 0.0);

    // One silence power against two silence weights: the lists are paired by index, so unequal
    // lengths are refused.
    EXPECT_THROW(scoreFrom(p, {1.0}, 0.0, w, offsets, {1.0, 1.0}), std::invalid_argument);

    // Three halves of the largest double overflow to infinity when summed, although their mean is
    // representable.
    const double big = std::numeric_limits<double>::max() / 2.0;
    EXPECT_DOUBLE_EQ(robustMean({big, big, big}), big) << "overflowing sums fall back to a running mean";
}

TEST(FrequencyContext, ScoreMatchesDirectSumsOverThePoints)
{
    OptimizerSetup setup = pistonSetup(4);
    // Selects the reference taken from the array's power at its reference point, as opposed to the
    // element probes of the legacy setting tested further down.
    setup.params.legacy_ref = false;
    const double f = 800.0;
    const FrequencyContext context(setup, f);
    ASSERT_FALSE(context.soundPoints().empty());
    ASSERT_FALSE(context.silencePoints().empty());
    EXPECT_FALSE(context.flowActive());
    EXPECT_TRUE(context.silenceActive());
    // At 800 Hz this is 1 / 1.125 = 0.889, the same law as f / (f + 100).
    EXPECT_DOUBLE_EQ(context.weights().uniformity_weight, 1.0 / (100.0 / f + 1.0));

    // powerAt() takes the angular frequency, hence 2 * pi * f, while the contexts and the silence
    // formula take plain hertz.
    const double reference =
        db(setup.array->powerAt(2 * kPi * f, setup.array->referencePoint({80.0, 0.0, 0.0}))) + 18.0;
    EXPECT_DOUBLE_EQ(context.weights().reference_level, reference);
    // The silence reference sinks as frequency and array length grow, but by no less than 30 *
    // log10(2) = 9.03 dB and no more than 39.03 dB.
    const double m = std::clamp(f * 0.0068 * setup.array->beamExtent(), 2.0, 20.0);
    EXPECT_DOUBLE_EQ(context.weights().silence_reference, reference - 30.0 * std::log10(m));

    // Sound and silence points have separate arrays with their own transfer matrices, so the same
    // drive is summed once over each.
    const std::vector<double> p = directPressures(context.soundArray(), kDrive);
    const std::vector<double> s = directPressures(context.silenceArray(), kDrive);
    double meanP = 0.0;
    for (double v : p)
        meanP += v / double(p.size());
    std::vector<double> levels;
    // A mean of decibels, kept apart from the mean of powers above: uniformity needs this one and
    // loudness the other.
    double meanL = 0.0;
    for (double v : p) {
        levels.push_back(db(v));
        meanL += db(v) / double(p.size());
    }
    double uniformity = 0.0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        // The offset is the deviation wanted at this point, so a field that follows the target
        // levels exactly costs nothing.
        const double d = levels[i] - meanL - context.targetOffsets()[i];
        uniformity += d * d / double(p.size());
    }
    double silenceMean = 0.0;
    // The weighted powers are divided by the number of points, not by the sum of the weights, so
    // doubling the weights raises the silence level by 3 dB.
    for (std::size_t i = 0; i < s.size(); ++i)
        silenceMean += s[i] * context.silenceWeights()[i] / double(s.size());
    const double t = db(silenceMean) - context.weights().silence_reference;
    const double silence = (t / (std::abs(t) + 1.0) * 0.25 + 0.75) * t;

    const Tebik::BeamScore score = context.scoreAt(gains(kDrive));
    EXPECT_NEAR(score.loudness, reference - db(meanP), 1e-9);
    EXPECT_NEAR(score.uniformity, uniformity, 1e-9);
    EXPECT_NEAR(score.silence, silence, 1e-9);
    EXPECT_EQ(score.flow, 0.0);
    EXPECT_NEAR(score.total,
                context.weights().uniformity_weight * uniformity + 0.7 * score.loudness + 0.4 * silence, 1e-9);

    const FrequencyContext copy = context.clone();
    // The clone owns another array, yet must give exactly the same total. Independent arrays let
    // copies be used side by side.
    EXPECT_NE(&copy.soundArray(), &context.soundArray());
    EXPECT_EQ(copy.scoreAt(gains(kDrive)).total, score.total);
}

TEST(FrequencyContext, LegacyReferencesComeFromTheElementProbes)
{
    OptimizerSetup setup = pistonSetup(3);
    setup.params.legacy_ref = true;
    const FrequencyContext context(setup, 500.0);
    EXPECT_DOUBLE_EQ(context.weights().reference_level, meanElementLevel(*setup.array, 500.0));
    EXPECT_DOUBLE_EQ(context.weights().silence_reference, legacyReferenceLevel(*setup.array));
    // The legacy silence reference is probed at a fixed 1000 Hz, although the context here works
    // at 500 Hz.
    EXPECT_DOUBLE_EQ(legacyReferenceLevel(*setup.array),
                     db(setup.array->powerAt(2 * kPi * 1000.0, setup.array->topElementPoint({0.0, 0.0, 5.0}))));
    const std::vector<Tebik::Point3d> points{{3.0, 0.0, 0.0}, {6.0, 1.0, 0.0}};
    // levelsAt() returns linear powers and levelsAtDb() their levels for the same points in the
    // same order.
    const std::vector<double> squared = levelsAt(*setup.array, 500.0, points);
    const std::vector<double> levels = levelsAtDb(*setup.array, 500.0, points);
    ASSERT_EQ(levels.size(), 2u);
    EXPECT_DOUBLE_EQ(levels[1], db(squared[1]));
}

TEST(FrequencyContext, FlowLossUsesRadiatedPowerScaledByMode)
{
    for (int mode : {0, 1}) {
        OptimizerSetup setup = pistonSetup(4, mode, true);
        setup.params.flow_weighting = 0.5;
        // A weight of zero switches the silence term off altogether, which silenceActive() then
        // reports.
        setup.params.silence_weighting = 0.0;
        const FrequencyContext context(setup, 1000.0);
        ASSERT_TRUE(context.flowActive());
        ASSERT_FALSE(context.silenceActive());
        // Fatal, since the loop below reads one normal for each sound point.
        ASSERT_EQ(context.flowNormals().size(), context.soundPoints().size());

        const Tebil::BeamsteeringArray::AcousticField field = context.soundArray().acousticField(gains(kDrive));
        ASSERT_GT(field.radiatedPower, 0.0);
        // Mode 0 divides the radiated power by 2 * pi before comparing, mode 1 takes it as it is.
        // The same drive therefore gives different losses in the two modes.
        const double power = field.radiatedPower / (mode == 0 ? 2.0 * kPi : 1.0);
        // Sums the dot products of intensity and normal. The normals already carry the share of
        // each point, so no further area factor is applied here.
        double through = 0.0;
        for (std::size_t i = 0; i < context.soundPoints().size(); ++i)
            for (std::size_t a = 0; a < 3; ++a)
                through += field.intensityAt(i, a) * context.flowNormals()[i][a];
        // If all the power passes the sound areas the loss is 0, if none does it is 20. Energy
        // flowing against the normals lowers the sum and can push the loss above 20.
        const double expected = power > 0.0 ? 20.0 * (power - through) / power : 20.0;
        const Tebik::BeamScore score = context.scoreAt(gains(kDrive));
        EXPECT_NEAR(score.flow, expected, 1e-9 * std::abs(expected)) << mode;
    }
}

TEST(FrequencyRater, GridWeightsAndCombination)
{
    const OptimizerSetup setup = pistonSetup(4);
    // A grid of a single frequency consists of the upper limit, not of the lower one or a mean.
    const FrequencyRater single(100.0, 2000.0, 1, 0, setup);
    EXPECT_EQ(single.frequencies(), std::vector<double>{2000.0});

    FrequencyRater rater(100.0, 3000.0, 5, 0, setup);
    ASSERT_EQ(rater.frequencies().size(), 5u);
    EXPECT_FALSE(rater.parallel);
    EXPECT_EQ(rater.frequencies().back(), 3000.0);
    EXPECT_DOUBLE_EQ(rater.frequencies()[0], 100.0);
    // The grid is spaced evenly in the logarithm, so the middle of five lies at the geometric
    // mean, 547.7 Hz, and not at 1550 Hz. The upper end is hit exactly, without rounding from the
    // powers.
    EXPECT_NEAR(rater.frequencies()[2], std::sqrt(100.0 * 3000.0), 1e-9);
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_DOUBLE_EQ(rater.weights()[i], aWeighting(rater.frequencies()[i]));
        EXPECT_EQ(rater.contexts()[i].frequency(), rater.frequencies()[i]);
    }

    // Loud drive makes every loudness term strongly negative.
    for (double scale : {1.0, 1e4}) {
        // A drive scaled by 1e4 has 1e8 times the power, so the loudness term drops by 80 dB at
        // each frequency while the uniformity term stays as it was.
        std::vector<std::complex<double>> drive;
        for (const auto &d : kDrive)
            drive.push_back(d * scale);
        double sum0 = 0.0;
        double sum1 = 0.0;
        bool anyNegative = false;
        for (std::size_t i = 0; i < 5; ++i) {
            const double total = rater.contexts()[i].scoreAt(gains(drive)).total;
            anyNegative |= total < 0.0;
            // Mode 0 is a weighted root mean square in which negative totals count as zero. The
            // sum is divided by the number of frequencies, not by the sum of the weights.
            sum0 += rater.weights()[i] * std::pow(std::max(total, 0.0), 2);
            sum1 += rater.weights()[i] * total;
        }
        EXPECT_DOUBLE_EQ(rater.rate(gains(drive)), std::sqrt(sum0 / 5.0)) << scale;
        // Mode 1 takes the plain weighted mean and keeps negative totals, so unlike mode 0 it can
        // still tell two very loud drives apart. This constructor takes its frequencies and
        // weights as given instead of building a grid.
        FrequencyRater mean({100.0, 300.0, 900.0, 2000.0, 3000.0}, rater.weights(), 1, setup);
        // Same frequencies only where they coincide: rebuild the expectation on this rater.
        double meanExpected = 0.0;
        for (std::size_t i = 0; i < 5; ++i)
            meanExpected += mean.weights()[i] * mean.contexts()[i].scoreAt(gains(drive)).total;
        EXPECT_DOUBLE_EQ(mean.rate(gains(drive)), meanExpected / 5.0);
        if (scale > 1.0) {
            EXPECT_TRUE(anyNegative);
            EXPECT_LT(sum1, 0.0);
            EXPECT_EQ(rater.rate(gains(drive)), 0.0) << "mode 0 ignores negative totals";
        }
    }
}

TEST(FrequencyRater, ParallelRatingEqualsSerialBitForBit)
{
    OptimizerSetup setup = pistonSetup(4);
    setup.params.flow_weighting = 0.3;
    FrequencyRater rater(100.0, 8000.0, 12, 0, setup);
    // The serial value is taken before the switch to parallel. Floating-point sums depend on their
    // order, so exact equality requires the frequencies to be combined in the same order whichever
    // thread finishes first; the repeats give the scheduling a chance to vary.
    const double serial = rater.rate(gains(kDrive));
    rater.parallel = true;
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(rater.rate(gains(kDrive)), serial);
}

// A team builds the frequencies' arrays of a long grid; the rater is the one
// built in order, frequency for frequency and rating for rating.
TEST(FrequencyRater, ContextsBuiltOnATeamRateAsThoseBuiltInOrder)
{
    OptimizerSetup setup = pistonSetup(4);
    setup.params.flow_weighting = 0.3;
    // The thread count is a setting of the calling thread that outlives the test, so it is noted
    // here and put back before the first fatal check can leave the function.
    const int defaultThreads = omp_get_max_threads();
    omp_set_num_threads(1);
    const FrequencyRater inOrder(100.0, 8000.0, 17, 0, setup);
    omp_set_num_threads(4);
    const FrequencyRater onTeam(100.0, 8000.0, 17, 0, setup);
    omp_set_num_threads(defaultThreads);
    ASSERT_EQ(onTeam.contexts().size(), inOrder.contexts().size());
    for (std::size_t i = 0; i < inOrder.contexts().size(); ++i) {
        EXPECT_EQ(onTeam.contexts()[i].frequency(), inOrder.contexts()[i].frequency()) << i;
        EXPECT_EQ(onTeam.contexts()[i].scoreAt(gains(kDrive)).total, inOrder.contexts()[i].scoreAt(gains(kDrive)).total)
            << i;
    }
    EXPECT_EQ(onTeam.rate(gains(kDrive)), inOrder.rate(gains(kDrive)));
}

// A team shares out the frequencies of several candidates in chunks; each
// candidate's rating must still be rate()'s, bit for bit, whatever member
// rated which frequency.
TEST(FrequencyRater, RateEachGivesEachCandidateTheRatingOfRate)
{
    FrequencyRater rater(100.0, 8000.0, 100, 0, teamSetup());
    rater.parallel = true;
    const int candidates = 24;
    std::vector<Tebil::BeamsteeringArray::FilterList> filters;
    for (int c = 0; c < candidates; ++c)
        filters.push_back(gains({{1.0, 0.0}, {0.8, 0.01 * c}, {0.5, -0.4}, {0.2 + 0.03 * c, 0.1}}));
    const int defaultThreads = omp_get_max_threads();
    for (const int threads : {1, 4}) {
        SCOPED_TRACE(testing::Message() << threads << " threads");
        omp_set_num_threads(threads);
        // Written from several threads without a lock: each candidate has its own element, and the
        // count below confirms that each is prepared once.
        std::vector<int> calls(candidates, 0);
        std::vector<int> openMpThreads(candidates, 0);
        std::vector<std::thread::id> preparers(candidates);
        // Candidate 0's preparation waits for another member to prepare one: a team of several
        // members prepares in parallel, however the system schedules them.
        std::atomic<int> preparing{0};
        const std::vector<double> ratings =
            rater.rateEach(candidates, [&](std::size_t c) -> std::optional<Tebil::BeamsteeringArray::FilterList> {
                ++calls[c];
                openMpThreads[c] = omp_get_max_threads();
                preparers[c] = std::this_thread::get_id();
                ++preparing;
                if (c == 0 && threads > 1) {
                    // The deadline turns a team that prepares on one member only into a failed
                    // check further down instead of a test that hangs. With one thread there is
                    // nobody to wait for, so the wait is left out.
                    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
                    while (preparing.load() < 2 && std::chrono::steady_clock::now() < until)
                        std::this_thread::yield();
                }
                // Candidates 3, 10 and 17 return no filters. They must come back as NaN without
                // disturbing the ratings of their neighbours.
                if (c % 7 == 3)
                    return std::nullopt; // settled without a rating
                return filters[c];
            });
        // Checked before the default is restored: members run with a count of 1 while preparing,
        // and that must not leak to the caller.
        EXPECT_EQ(omp_get_max_threads(), threads) << "the caller's thread count is its own again";
        omp_set_num_threads(defaultThreads);
        ASSERT_EQ(ratings.size(), std::size_t(candidates));
        for (int c = 0; c < candidates; ++c) {
            EXPECT_EQ(calls[c], 1) << "candidate " << c;
            if (c % 7 == 3)
                EXPECT_TRUE(std::isnan(ratings[c])) << "candidate " << c;
            else
                EXPECT_EQ(ratings[c], rater.rate(filters[c])) << "candidate " << c;
        }
        const std::set<std::thread::id> members(preparers.begin(), preparers.end());
        if (threads == 1) {
            // With one thread no helper may be involved: the calling thread prepares the whole
            // list itself.
            EXPECT_EQ(members, std::set<std::thread::id>{std::this_thread::get_id()});
        } else {
            EXPECT_GT(members.size(), 1u) << "the candidates were prepared by one member";
            // Each member's own parallel regions stay on it.
            EXPECT_EQ(*std::max_element(openMpThreads.begin(), openMpThreads.end()), 1);
        }
    }
}

// A member the system holds up while it rates a chunk holds up no round: the
// others rate the chunk again and the round ends without it, with the ratings
// rate() gives, each told once; the member's late value changes nothing.
TEST(FrequencyRater, RateEachEndsWithoutAMemberHeldUpInAChunk)
{
    FrequencyRater rater(100.0, 8000.0, 100, 0, teamSetup());
    rater.parallel = true;
    const std::size_t candidates = 8;
    const auto filters = candidateFilters(candidates, 0.02);
    // Rated before the hook is installed, so that the blocking below affects only the round under
    // test.
    std::vector<double> expected;
    for (const auto &f : filters)
        expected.push_back(rater.rate(f));

    const std::thread::id caller = std::this_thread::get_id();
    std::mutex lock;
    std::condition_variable changed;
    bool held = false;
    bool released = false;
    bool callerWaited = false;
    // One deadline for both waits. A round that waits for the held-up member goes on after 30
    // seconds and then fails the checks instead of blocking for good.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    rater.beforeChunk = [&](std::size_t, std::size_t) {
        std::unique_lock<std::mutex> guard(lock);
        if (std::this_thread::get_id() != caller) {
            if (held)
                return;
            // The first helper to rate a chunk stops in it until the test lets it go.
            held = true;
            changed.notify_all();
            // Waiting releases the mutex, so the other members can pass through the hook and take
            // over the chunk while this one sleeps.
            changed.wait_until(guard, until, [&] { return released; });
        } else if (!callerWaited) {
            callerWaited = true;
            // Makes the caller pause in its first chunk until a helper is stuck. Otherwise it
            // might rate the chunks alone before a helper wakes up, and nothing would be tested.
            changed.wait_until(guard, until, [&] { return held; });
        }
    };
    std::map<std::size_t, int> told;
    const int defaultThreads = omp_get_max_threads();
    omp_set_num_threads(4);
    const std::vector<double> ratings = rater.rateEach(
        candidates, [&](std::size_t c) { return std::optional<Tebil::BeamsteeringArray::FilterList>(filters[c]); },
        [&](std::size_t c, double) {
            // Ratings may be reported from different members, so the map needs the lock. The
            // returned number says how many candidates are still wanted, here the full list.
            const std::lock_guard<std::mutex> guard(lock);
            ++told[c];
            return candidates;
        });
    {
        std::lock_guard<std::mutex> guard(lock);
        ASSERT_TRUE(held) << "no helper rated a chunk";
        EXPECT_FALSE(released) << "the round waited for the held-up member";
        EXPECT_LT(std::chrono::steady_clock::now(), until);
        // Set under the mutex so that the sleeping helper cannot miss it between testing the
        // condition and going back to sleep. The notification follows once the lock is free.
        released = true;
        rater.beforeChunk = nullptr;
    }
    changed.notify_all();
    EXPECT_EQ(ratings, expected);
    for (std::size_t c = 0; c < candidates; ++c)
        EXPECT_EQ(told[c], 1) << "candidate " << c;
    // The rater and its helpers serve the next round as before.
    const std::vector<double> again = rater.rateEach(
        candidates, [&](std::size_t c) { return std::optional<Tebil::BeamsteeringArray::FilterList>(filters[c]); });
    // Restored only after the second round, which thus runs on the same team of four, including
    // the member that was held up.
    omp_set_num_threads(defaultThreads);
    EXPECT_EQ(again, expected);
}

// A search that learns from a rating that it needs only the first candidates
// stops the team from starting on the others; what it is told and what it
// keeps are the ratings rate() gives.
TEST(FrequencyRater, RateEachTellsEachRatingAndSkipsTheCandidatesNoLongerWanted)
{
    FrequencyRater rater(100.0, 8000.0, 100, 0, teamSetup());
    rater.parallel = true;
    const std::size_t candidates = 16;
    const auto filters = candidateFilters(candidates, 0.01);
    const int defaultThreads = omp_get_max_threads();
    for (const int threads : {1, 4}) {
        SCOPED_TRACE(testing::Message() << threads << " threads");
        omp_set_num_threads(threads);
        std::mutex lock;
        std::map<std::size_t, double> told;
        const std::vector<double> ratings = rater.rateEach(
            candidates,
            [&](std::size_t c) -> std::optional<Tebil::BeamsteeringArray::FilterList> {
                if (c == 1)
                    return std::nullopt;
                return filters[c];
            },
            [&](std::size_t c, double rating) {
                const std::lock_guard<std::mutex> guard(lock);
                EXPECT_EQ(told.count(c), 0u) << "candidate " << c << " told twice";
                told[c] = rating;
                // Once candidate 2 is rated, only the first three are wanted. The other answers
                // leave the full count in place.
                return c == 2 ? std::size_t(3) : candidates;
            });
        omp_set_num_threads(defaultThreads);
        ASSERT_EQ(ratings.size(), candidates);
        EXPECT_EQ(ratings[0], rater.rate(filters[0]));
        EXPECT_TRUE(std::isnan(ratings[1]));
        EXPECT_EQ(ratings[2], rater.rate(filters[2]));
        ASSERT_EQ(told.count(1), 1u);
        EXPECT_TRUE(std::isnan(told[1])) << "a candidate settled without a rating is told as NaN";
        for (const auto &[c, rating] : told) {
            // Candidate 1 is left out because NaN never equals NaN; it has its own check above.
            if (c != 1) {
                EXPECT_EQ(rating, ratings[c]) << "candidate " << c;
            }
        }
        // NaN beyond the cut marks a candidate that was not rated. Those already begun may still
        // finish, and must then have the exact rating.
        std::size_t skipped = 0;
        for (std::size_t c = 3; c < candidates; ++c) {
            if (std::isnan(ratings[c]))
                ++skipped;
            else
                EXPECT_EQ(ratings[c], rater.rate(filters[c])) << "candidate " << c << " rated before the cut";
        }
        // One member rates in candidate order: nothing after the cut is begun. With more, how many the others
        // began before the cut was known is theirs to schedule (on a loaded machine all of them): each is either
        // skipped or rated as rate() rates it, as checked above.
        if (threads == 1) {
            // Of 16 candidates the first 3 are kept, so a single member leaves 13 as NaN.
            EXPECT_EQ(skipped, candidates - 3);
        }
    }
}

TEST(FrequencyRater, RateEachRethrowsTheLowestCandidatesFailureAfterRatingTheRest)
{
    FrequencyRater rater(100.0, 8000.0, 100, 0, teamSetup());
    rater.parallel = true;
    const int defaultThreads = omp_get_max_threads();
    omp_set_num_threads(4);
    // Atomic because the members of the team count their preparations at the same time.
    std::atomic<int> prepared{0};
    try {
        rater.rateEach(16, [&](std::size_t c) -> std::optional<Tebil::BeamsteeringArray::FilterList> {
            ++prepared;
            // Two failures in the preparation and, at candidate 8, one in the rating itself.
            // Whichever happens first in time, the one with the lowest index must reach the
            // caller.
            if (c == 5 || c == 11)
                throw std::runtime_error("candidate " + std::to_string(c));
            if (c == 8)
                return gains({{1.0, 0.0}}); // too few filters: the array refuses to rate it
            return gains(kDrive);
        });
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error &e) {
        EXPECT_STREQ(e.what(), "candidate 5");
    } catch (const std::exception &e) {
        ADD_FAILURE() << "the lowest failure is candidate 5's, not " << e.what();
    }
    omp_set_num_threads(defaultThreads);
    // The failures stop neither the team nor the remaining candidates: the exception leaves
    // rateEach() only after all 16 were prepared.
    EXPECT_EQ(prepared, 16);
}

TEST(FrequencyRater, DebugLineListsTheTerms)
{
    const OptimizerSetup setup = pistonSetup(3);
    FrequencyRater rater({500.0, 1000.0}, {1.0, 0.5}, 1, setup);
    // The capture must exist before the rating, which writes its line while it runs.
    ZuvTest::LogCapture log;
    const double r = rater.rate(gains({1.0, 0.5, 0.25}), true);
    ASSERT_TRUE(log.contains(QtDebugMsg, QStringLiteral("DBG Ratings:"))) << log.lines().join('\n').toStdString();
    const QString line = log.lines().filter(QStringLiteral("DBG Ratings:")).first();
    EXPECT_EQ(line.count(QStringLiteral("arma(")), 3) << line.toStdString();
    // A list of just two values fits the weights 1 and 0.5; the three gains would go on with 0.25
    // after the same beginning.
    EXPECT_TRUE(line.contains(QStringLiteral("arma(1,0.5,)"))) << line.toStdString();
    EXPECT_TRUE(line.contains(QStringLiteral("(refLoud0 =")));
    EXPECT_TRUE(line.contains(QStringLiteral(") =>"))) << line.toStdString();
    // The line closes with the rating as QString::number prints it by default, with six
    // significant digits.
    EXPECT_TRUE(line.endsWith(QString::number(r))) << line.toStdString();
    // Cleared so that the line of the first call cannot be mistaken for output of the second,
    // which has the debug argument off.
    log.clear();
    rater.rate(gains({1.0, 0.5, 0.25}), false);
    EXPECT_FALSE(log.contains(QtDebugMsg, QStringLiteral("DBG Ratings:")));
}

TEST(MultiFreqRater, StandardSettingsAndScoresPerFrequency)
{
    OptimizerSetup setup = pistonSetup(3);
    setup.params.spacing = 0.9;
    setup.params.mixed_phase_terms = false;
    Tebil::BeamsteeringArray::StackList stacks;
    // Copies the stack behind each channel, so the raters work on objects of their own and not on
    // those the setup's array uses.
    for (const auto &slot : setup.array->channels())
        stacks.push_back(std::make_shared<Tebil::ChannelFilterStack>(*slot.stack));
    const MultiFreqRater standard(setup, stacks, true);
    // The standard settings override the 0.9 and the false set above; the rater of the next part,
    // built with false, does not ask for them.
    EXPECT_EQ(standard.params().spacing, 0.06);
    EXPECT_EQ(standard.params().spacing_angle, 11.0);
    EXPECT_TRUE(standard.params().mixed_phase_terms);

    // The rater converts to the general callable type, through which a caller gets one score per
    // frequency in the order asked, with no combination into one number.
    const MultiFreqRating rating = MultiFreqRater(setup, stacks, false);
    const std::vector<Tebik::BeamScore> scores = rating({200.0, 1000.0});
    ASSERT_EQ(scores.size(), 2u);
    for (const Tebik::BeamScore &s : scores) {
        EXPECT_EQ(s.flow, 0.0);
        EXPECT_TRUE(std::isfinite(s.total));
    }
    EXPECT_NE(scores[0].total, scores[1].total);

    OptimizerSetup noSound = setup;
    noSound.sound = {};
    // With no sound targets the result is an empty list, not a zero score for 1000 Hz, so callers
    // must check the size before indexing.
    EXPECT_TRUE(MultiFreqRater(noSound, stacks, false)({1000.0}).empty());
}
