// The optimiser's objective functions and the steps between a candidate
// vector and its rating, on piston arrays: node splitting, block sorting,
// weighting, the amplitude profile, cancellation, counters, and calls from
// several threads against serial calls.

#include "tebil/beamsteering/objectives.h"

#include "tebik/dsp/filters/beamsteeringmultibeamfilter.h"

#include "pistonarray.h"

#include <gtest/gtest.h>

#include <cmath>
#include <mutex>
#include <set>
#include <thread>

using namespace Tebil::Mom;
using BeamTest::gains;
using BeamTest::pistonSetup;

namespace {

constexpr double kPi = 3.14159265358979323846;

// Base parameters for the tests: the options that would lengthen a node are off, so a node is just
// order values, and a test turns on only what it examines. With order 3 a candidate is a vector of
// three coefficients. An assignment of oneBeam() to setup.params replaces the whole parameter set,
// so extra settings have to follow it.
OptimizerParams oneBeam(int order)
{
    OptimizerParams p;
    p.n_beams = 1;
    p.order = order;
    p.order_y = 0;
    p.gauss_x = p.gauss_y = p.force_symmetry = p.fixed_gauss_width = false;
    p.allow_relative_phase = false;
    p.proper_interpolation = false;
    p.tighten_ulf = false;
    return p;
}

//! Values of obj at every x, from four threads at once, in input order.
template<typename F>
std::vector<double> concurrently(const F &obj, const std::vector<arma::vec> &xs)
{
    // Sized before the threads start, so that each result goes into an element of its own. No lock
    // is needed, since no two threads write the same element and the vector does not grow.
    std::vector<double> out(xs.size());
    std::vector<std::thread> threads;
    // Thread t takes the inputs t, t + 4, t + 8 and so on: of six inputs, threads 0 and 1 rate two
    // each and the others one. With fewer than four inputs some threads end at once. The index is
    // captured by value because the loop changes it while threads are starting.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (std::size_t i = std::size_t(t); i < xs.size(); i += 4)
                out[i] = obj(xs[i]);
        });
    // The threads hold references to out, obj and xs, so they must end before out is read or the
    // function returns.
    for (auto &t : threads)
        t.join();
    return out;
}

// Repeatable vectors without a random generator, each value within ±0.3. Value k of vector i
// depends on i and k alone, so a longer list starts with the same vectors as a shorter one. The
// first vector begins 0.3 * sin(1.7) = 0.297, then 0.3 * sin(3.4) = -0.077.
std::vector<arma::vec> candidates(arma::uword n, int count)
{
    std::vector<arma::vec> xs;
    for (int i = 0; i < count; ++i) {
        arma::vec x(n);
        for (arma::uword k = 0; k < n; ++k)
            x(k) = 0.3 * std::sin(1.7 * double(i + 1) * double(k + 1));
        xs.push_back(x);
    }
    return xs;
}

} // namespace

TEST(SplitNodes, ShiftedNodesTakeTheirFrequenciesFromTheRange)
{
    // With a shift allowed, a node of order 1 occupies two values, the coefficient and then its
    // shift.
    OptimizerParams p = oneBeam(1);
    p.allow_freq_shift = true;
    p.n_freq_nodes = 2;
    // Nodes of one value plus shift, and a trailing value that fills no node.
    const NodeSet set = splitNodes(arma::vec{0.25, 0.0, -0.5, -1.0, 9.0}, p, arma::vec{100.0, 20000.0});
    ASSERT_EQ(set.nodes.size(), 2u);
    EXPECT_TRUE(arma::approx_equal(set.nodes[0], arma::vec{0.25}, "absdiff", 0.0));
    EXPECT_TRUE(arma::approx_equal(set.nodes[1], arma::vec{-0.5}, "absdiff", 0.0));
    EXPECT_TRUE(arma::approx_equal(set.shifts, arma::vec{0.0, -1.0}, "absdiff", 0.0));
    // A shift of 0 is the geometric middle of the range, sqrt(100 * 20000) = 1414.2 Hz. The shift
    // is scaled by half the logarithmic range, so -1 gives 1414.2 * exp(-ln(200) / 2) = 100 Hz,
    // the lower end.
    EXPECT_NEAR(set.frequencies(0), 1414.2, 0.05);
    EXPECT_NEAR(set.frequencies(1), 100.0, 1e-9);
    EXPECT_DOUBLE_EQ(set.halfLogRange, std::log(200.0) / 2.0);

    // The range needs its second element, and reading it from a vector of one fails in Armadillo's
    // own bounds check. The test therefore depends on that check being compiled in and on its
    // wording.
    try {
        splitNodes(arma::vec{0.25, 0.0, -0.5, -1.0}, p, arma::vec{100.0});
        FAIL() << "a range of one frequency accepted";
    } catch (const std::logic_error &e) {
        EXPECT_STREQ(e.what(), "Mat::operator(): index out of bounds");
    }

    // Without shifts the given frequencies are the node frequencies themselves and a node takes a
    // single value, so two frequencies use up two of the three values.
    p.allow_freq_shift = false;
    const NodeSet fixed = splitNodes(arma::vec{1.0, 2.0, 3.0}, p, arma::vec{200.0, 800.0});
    ASSERT_EQ(fixed.nodes.size(), 2u);
    EXPECT_EQ(fixed.nodes[1](0), 2.0) << "the trailing 3 fills no node";
    EXPECT_TRUE(fixed.shifts.is_empty());
    EXPECT_TRUE(arma::approx_equal(fixed.frequencies, arma::vec{200.0, 800.0}, "absdiff", 0.0));
}

TEST(SortNodeBlocks, OrdersWholeBlocksByTheirShift)
{
    OptimizerParams p = oneBeam(2); // node of 2 values, blocks of 3
    p.allow_freq_shift = true;
    // The third value of a block is its sort key: 0.5, -0.2 and 0.1 put the second block first and
    // the first block last. The final 7 belongs to no whole block and keeps its place.
    arma::rowvec row{1, 2, 0.5, 3, 4, -0.2, 5, 6, 0.1, 7};
    sortNodeBlocks(row, p);
    EXPECT_TRUE(arma::approx_equal(row, arma::rowvec{3, 4, -0.2, 5, 6, 0.1, 1, 2, 0.5, 7}, "absdiff", 0.0));
    // Without shifts the last value of a block is no key, so the row must stay as it is even
    // though 0.5 precedes -0.2.
    p.allow_freq_shift = false;
    arma::rowvec unchanged{1, 2, 0.5, 3, 4, -0.2};
    sortNodeBlocks(unchanged, p);
    EXPECT_TRUE(arma::approx_equal(unchanged, arma::rowvec{1, 2, 0.5, 3, 4, -0.2}, "absdiff", 0.0));
}

TEST(Weighting, CWeightingGain)
{
    // The curve is not normalised to 1 at 1 kHz. Scaling it there would change the balance between
    // frequencies and the penalties added to a rating.
    EXPECT_NEAR(cWeighting(1000.0), 0.99294, 0.001 * 0.99294);
    // At either corner frequency one factor of the curve is one half and the other is almost 1,
    // which gives 0.5 within the tolerance.
    EXPECT_NEAR(cWeighting(20.6), 0.5, 0.0005);
    EXPECT_NEAR(cWeighting(12194.0), 0.5, 0.0005);
    // The vector form multiplies each value by the gain at the frequency of the same index and
    // keeps its sign.
    const arma::vec out = cWeighting(arma::vec{20.6, 1000.0}, arma::vec{2.0, -1.0});
    EXPECT_DOUBLE_EQ(out(0), 2.0 * cWeighting(20.6));
    EXPECT_DOUBLE_EQ(out(1), -cWeighting(1000.0));
}

TEST(WidenVector, ZerosGoToTheCapturedPositions)
{
    // The positions are indices into the widened vector, not the short one: three values and three
    // zeros give a length of 6, and position 5 is its last element although the input ends at 2.
    const arma::vec wide = widenVector(arma::vec{1.0, 2.0, 3.0}, arma::uvec{0, 2, 5});
    EXPECT_TRUE(arma::approx_equal(wide, arma::vec{0.0, 1.0, 0.0, 2.0, 3.0, 0.0}, "absdiff", 0.0));
}

TEST(InterpolatingAmplitudeProfile, LinearInLogOmegaAndNaNOutside)
{
    OptimizerParams p = oneBeam(1);
    p.gauss_x = true;
    AmplitudeProfileTables tables;
    // With gauss_x on and order 1, the node holds the coefficient, then the centre 0.2, then the
    // width parameter 0.
    tables.recordProfile(100.0, NodeParams(arma::vec{0.0, 0.2, 0.0}, p));
    const InterpolatingAmplitudeProfile single(tables);
    // Building the profile from one node succeeds; the error comes from the call, where interp1
    // finds a single point on its axis.
    try {
        single(100.0);
        FAIL() << "one node interpolated";
    } catch (const std::logic_error &e) {
        EXPECT_STREQ(e.what(), "interp1(): X must have at least two unique elements");
    }
    tables.recordProfile(400.0, NodeParams(arma::vec{0.0, 0.6, 0.0}, p));
    const InterpolatingAmplitudeProfile profile(tables);
    // 200 Hz lies halfway between 100 and 400 Hz in ln(omega).
    const AbstractAmplitudeProfile mid = profile(200.0);
    // (0.2 + 0.6) / 2 = 0.4. Interpolation linear in Hz would give 0.2 + 0.4 * 100 / 300 = 0.333
    // instead, so this value tells the two axes apart.
    EXPECT_NEAR(mid.xCentre, 0.4, 1e-12);
    EXPECT_NEAR(mid.xWidth, 1.0, 1e-12) << "width parameter 0: exp(0)";
    // Outside the recorded nodes the result is NaN and not the value of the nearest node, just 1
    // Hz beyond either end. A caller has to stay within the recorded range.
    EXPECT_TRUE(std::isnan(profile(99.0).xCentre));
    EXPECT_TRUE(std::isnan(profile(401.0).yWidth));

    // A profile built without tables does not interpolate: it returns fixed values at any
    // frequency, here one for which nothing was recorded.
    const AbstractAmplitudeProfile constant = InterpolatingAmplitudeProfile()(1234.0);
    EXPECT_EQ(constant.xWidth, 0.0);
    EXPECT_EQ(constant.xCentre, 0.0);
    EXPECT_EQ(constant.yWidth, -1.0);
    EXPECT_EQ(constant.yCentre, 0.0);
}

TEST(Objectives, SingleFrequencyObjectivesRateDecodedCandidates)
{
    OptimizerSetup setup = pistonSetup(4);
    setup.params = oneBeam(3);
    setup.params.spacing = 0.5;
    setup.params.spacing_angle = 100.0;
    const ElementCoords coords = ElementCoords::fromArray(*setup.array);
    const FrequencyContext context(setup, 1000.0);

    // A zero vector is the plain unit drive of every element.
    const SearchObjective search = singleFrequencySearchObjective(setup.params, coords, context);
    const arma::vec zero(3, arma::fill::zeros);
    // The search form takes two further pointer arguments, and both may be null here.
    EXPECT_DOUBLE_EQ(search(zero, nullptr, nullptr), context.scoreAt(gains({1.0, 1.0, 1.0, 1.0})).total);

    const std::vector<arma::vec> xs = candidates(3, 12);
    std::vector<double> serial;
    for (const arma::vec &x : xs)
        serial.push_back(search(x, nullptr, nullptr));
    // The comparison is exact, without a tolerance. Any scratch data shared between calls would
    // show up as a difference from the serial values.
    EXPECT_EQ(concurrently([&](const arma::vec &x) { return search(x, nullptr, nullptr); }, xs), serial);

    // Inertia over I with weight w and the phase term over Q with max(1, w).
    setup.params.inertia_weight = 3.0;
    // The objectives share ownership of one constant context, so it stays alive as long as any of
    // them does.
    auto shared = std::make_shared<const FrequencyContext>(context);
    const arma::vec x0{0.1, -0.2, 0.05};
    // Empty index sets leave the bare score. Subtracting it below cancels the acoustic part and
    // leaves only the two added terms.
    const PlainObjective plain = singleFrequencyObjective(setup.params, coords, shared, x0, {}, {});
    const PlainObjective withInertia =
        singleFrequencyObjective(setup.params, coords, shared, x0, arma::uvec{0, 2}, arma::uvec{1});
    const arma::vec x{0.3, 0.1, -0.15};
    // Values 0 and 2 each differ from the start by 0.2 and value 1 by 0.3, so the terms are 3 *
    // 0.08 = 0.24 and 3 * 0.09 = 0.27, together 0.51.
    const double expected = 3.0 * (0.2 * 0.2 + 0.2 * 0.2) + 3.0 * (0.3 * 0.3);
    EXPECT_NEAR(withInertia(x) - plain(x), expected, 1e-12);
    // The index set names values 0 and 1, but there is no start vector to compare them with. The
    // objective has to drop the term here and not index into the empty vector.
    const PlainObjective noStart = singleFrequencyObjective(setup.params, coords, shared, arma::vec(), {0, 1}, {});
    EXPECT_DOUBLE_EQ(noStart(x), plain(x)) << "no start vector: no inertia";
    EXPECT_EQ(concurrently(withInertia, xs), [&] {
        std::vector<double> v;
        for (const auto &c : xs)
            v.push_back(withInertia(c));
        return v;
    }());
}

TEST(Objectives, BroadbandObjectiveAddsPenaltiesToTheRating)
{
    OptimizerSetup setup = pistonSetup(4);
    setup.params = oneBeam(2);
    // Switches on the delay difference term of the expected sum; with the switch off the term is
    // absent.
    setup.params.delay_diff_penalty = true;
    const ElementCoords coords = ElementCoords::fromArray(*setup.array);
    auto rating = std::make_shared<FrequencyRater>(200.0, 4000.0, 6, 0, setup);
    // Set before the rater is handed to the objective, so that the concurrent calls below meet a
    // rater that is itself in parallel mode.
    rating->parallel = true;
    const SearchObjective broadband = broadbandObjective(setup.params, coords, rating);

    const arma::vec x{0.4, -0.3};
    const ElementBeams beams = decodeBeams(coords, NodeParams(x, setup.params));
    const TermFilters filters = termFilters(coords, beams);
    // The expected value is put together from the same public steps the objective goes through:
    // decode the vector, make filters, rate them, add penalties. The bounds penalty is called with
    // true here and with false for a per-frequency node.
    const double expected = rating->rate(asFilterList(filters)) + boundsPenalty(NodeParams(x, setup.params), true)
                            + delayLimitPenalty(filters) + delayDifferencePenalty(coords, beams, 1000.0);
    EXPECT_DOUBLE_EQ(broadband(x, nullptr, nullptr), expected);

    const std::vector<arma::vec> xs = candidates(2, 8);
    std::vector<double> serial;
    for (const arma::vec &c : xs)
        serial.push_back(broadband(c, nullptr, nullptr));
    EXPECT_EQ(concurrently([&](const arma::vec &c) { return broadband(c, nullptr, nullptr); }, xs), serial);
    {
        // The scope lasts for this block only. Equality is exact, so the rating must not depend on
        // the order in which parallel work finishes.
        SerialRatingScope scope;
        EXPECT_EQ(broadband(xs[3], nullptr, nullptr), serial[3]) << "a serial rating gives the same value";
    }
}

TEST(Objectives, PerFrequencyObjectiveWithOneBeamHasNoPhaseTerm)
{
    OptimizerSetup setup = pistonSetup(4);
    setup.params = oneBeam(2);
    setup.params.delay_diff_penalty = true;
    const ElementCoords coords = ElementCoords::fromArray(*setup.array);
    auto rating = std::make_shared<FrequencyRater>(std::vector<double>{500.0, 700.0, 1000.0},
                                                   std::vector<double>{1.0, 1.0, 1.0}, 0, setup);
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    const ObjectiveShared shared{cancel, std::make_shared<const OptimizerParams>(setup.params),
                                 std::make_shared<const ElementCoords>(coords)};
    const arma::vec xRef{0.1, 0.0};
    // The reference beams are decoded once and stay fixed; only the beams at the node's frequency
    // change with the candidate.
    const ElementBeams reference = decodeBeams(coords, NodeParams(xRef, setup.params));
    // The arguments are the node's frequency, then the reference frequency, and the filters are
    // built from the beams at both: the candidate's at 1000 Hz and the reference's at 500 Hz.
    const PlainObjective objective = perFrequencyObjective(shared, 1000.0, 500.0, reference, rating);

    const arma::vec x{0.2, -0.1};
    const ElementBeams beams = decodeBeams(coords, NodeParams(x, setup.params));
    const ElementFilters filters = buildNodeFilters(coords, setup.params, 1000.0, beams, 500.0, reference);
    // The sum contains no phase term, since a single beam has no other beam to be in phase with.
    // The delay penalty acts on the finished filters, the delay difference on the decoded beams.
    const double expected = rating->rate(asFilterList(filters)) + boundsPenalty(NodeParams(x, setup.params), false)
                            + delayDifferencePenalty(coords, beams, 1000.0) + patchDelayPenalty(filters);
    EXPECT_DOUBLE_EQ(objective(x), expected);
    // The objective holds the same flag and reads it on each call, so setting it takes effect on
    // an objective already built. A cancelled call returns exactly 0, which is not a rating.
    cancel->store(true);
    EXPECT_EQ(objective(x), 0.0);
}

// The candidates of a node share sets of filters whose knot at the node is set
// anew for each: a value never depends on the candidates rated before it or
// beside it, with plain or tapered filters, with the low anchor, and where the
// node's knot lies on the reference's (no single knot to set there).
TEST(Objectives, PerFrequencyValuesDoNotDependOnTheCandidatesRatedBefore)
{
    struct Case
    {
        const char *name;
        bool tapered;
        bool anchor;
        // Frequency of the reference beams. The node itself is at 1000 Hz, so 1000 here makes both
        // knots coincide.
        double fRef;
    };
    const Case cases[] = {{"plain", false, false, 500.0},
                          {"tapered, anchored", true, true, 500.0},
                          {"node on the reference", true, false, 1000.0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OptimizerSetup setup = pistonSetup(4);
        setup.params = oneBeam(2);
        setup.params.n_beams = 2;
        setup.params.allow_relative_phase = true;
        setup.params.proper_interpolation = c.tapered;
        setup.params.tighten_ulf = c.anchor;
        const ElementCoords coords = ElementCoords::fromArray(*setup.array);
        auto rating = std::make_shared<FrequencyRater>(std::vector<double>{700.0, 1000.0, 1400.0},
                                                       std::vector<double>{1.0, 1.0, 1.0}, 0, setup);
        // No cancel flag is given, so the objective has to work with a null pointer there.
        const ObjectiveShared shared{nullptr, std::make_shared<const OptimizerParams>(setup.params),
                                     std::make_shared<const ElementCoords>(coords)};
        // Asked of the parameters and not written out, because the second beam and its relative
        // phase add values to the node.
        const arma::uword n = arma::uword(nodeParamCount(setup.params));
        // The seventh vector serves as the reference. The rated list holds only the first six, so
        // no candidate equals the reference.
        const ElementBeams reference = decodeBeams(coords, NodeParams(candidates(n, 7).back(), setup.params));
        // Returns a new objective on each call, so a candidate rated through it finds no filter
        // sets left by another one.
        const auto objectiveOfNode = [&] { return perFrequencyObjective(shared, 1000.0, c.fRef, reference, rating); };
        const std::vector<arma::vec> xs = candidates(n, 6);

        std::vector<double> alone;
        for (const arma::vec &x : xs)
            alone.push_back(objectiveOfNode()(x));
        // Two knots at one frequency leave no interval to interpolate over: every value is infinite there.
        if (c.fRef != 1000.0) {
            // Guards the comparisons below: if every candidate had the same value, equal results
            // would prove nothing about leftovers from an earlier one.
            EXPECT_NE(alone[0], alone[1]);
        }
        // One objective now serves the whole list and may reuse its filter sets from one candidate
        // to the next.
        const PlainObjective objective = objectiveOfNode();
        std::vector<double> forwards;
        for (const arma::vec &x : xs)
            forwards.push_back(objective(x));
        EXPECT_EQ(forwards, alone);
        std::vector<double> backwards(xs.size());
        // In reverse order each candidate follows a different one than before. The index is
        // unsigned, so the loop tests it before decrementing: the last pass uses 0 and the body
        // never sees a wrapped value.
        for (std::size_t i = xs.size(); i-- > 0;)
            backwards[i] = objective(xs[i]);
        EXPECT_EQ(backwards, alone);
        // Six candidates on four threads cover both cases at once: calls side by side, and a
        // second call on the same thread.
        EXPECT_EQ(concurrently(objective, xs), alone);
    }
}

TEST(Objectives, PerFrequencyPhaseTermFollowsBeamOnesPhase)
{
    OptimizerSetup setup = pistonSetup(4);
    setup.params = oneBeam(1);
    setup.params.n_beams = 2;
    setup.params.allow_relative_phase = true;
    // Turned off so that the expected sum needs no delay difference term and the phase term is the
    // only thing left over.
    setup.params.delay_diff_penalty = false;
    const ElementCoords coords = ElementCoords::fromArray(*setup.array);
    auto rating = std::make_shared<FrequencyRater>(std::vector<double>{800.0}, std::vector<double>{1.0}, 1, setup);
    const ObjectiveShared shared{nullptr, std::make_shared<const OptimizerParams>(setup.params),
                                 std::make_shared<const ElementCoords>(coords)};
    // Node layout: coefficient of beam 0, of beam 1, then p_1 and q_1.
    const arma::vec xRef{0.0, 0.0, 0.0, 0.0};
    const ElementBeams reference = decodeBeams(coords, NodeParams(xRef, setup.params));
    const PlainObjective objective = perFrequencyObjective(shared, 800.0, 400.0, reference, rating);
    // Only q_1 differs from the reference, so the coefficients of both beams stay at zero and the
    // change lies in the phase of beam 1.
    const arma::vec x{0.0, 0.0, 0.0, 1.5};
    const ElementBeams beams = decodeBeams(coords, NodeParams(x, setup.params));
    const ElementFilters filters = buildNodeFilters(coords, setup.params, 800.0, beams, 400.0, reference);
    const double withoutPhase = rating->rate(asFilterList(filters)) + boundsPenalty(NodeParams(x, setup.params), false)
                                + patchDelayPenalty(filters);
    // q_1 counts in units of pi: 1.5 is a phase of 1.5 pi, or 0.75 of a full turn, and 0.01 *
    // 0.75^10 is about 0.00056. The tenth power keeps the term tiny inside one turn and makes it
    // steep beyond.
    EXPECT_NEAR(objective(x) - withoutPhase, 0.01 * std::pow(1.5 * kPi / (2 * kPi), 10), 1e-12);
}

TEST(Objectives, CompleteObjectiveRunsAnInnerWalkPerCandidate)
{
    auto setup = std::make_shared<OptimizerSetup>(pistonSetup(3));
    setup->params = oneBeam(2);
    auto counters = std::make_shared<EvaluationCounters>();
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    std::mutex mutex;
    std::vector<InnerRunRequest> requests;

    CompleteObjectiveSettings settings;
    settings.cancel = cancel;
    settings.setup = setup;
    // Index in the widened vector that the search leaves out. The walk still needs a value there,
    // so a candidate {1.0} starts it at {1.0, 0.0}.
    settings.widenPositions = {1};
    settings.threshold = 5.0;
    settings.scale = 2.0;
    settings.frequencies = {300.0, 3000.0};
    settings.counters = counters;
    settings.runSeed = 333;
    // Stands in for the "Classic" walk: rejects candidates whose first value is negative.
    settings.classic = [&](const InnerRunRequest &r) {
        {
            // The inner block releases the lock as soon as the request is stored, so only the
            // recording is serialised and the walks may overlap.
            std::lock_guard<std::mutex> lock(mutex);
            requests.push_back(r);
        }
        InnerRunResult result;
        // The flag decides the path in the objective: without nodes the secondary cost becomes the
        // value, with nodes the beam filters are scored.
        result.hasNodes = r.start(0) >= 0.0;
        result.secondaryCost = 7.5;
        result.beamFilters = gains({1.0, 0.5, 0.25});
        return result;
    };
    const SearchObjective objective = completeObjective(settings);

    // Generation 4, member 9; together with the run seed they determine the seed of the inner
    // walk.
    CandidateTag tag{4, 9};
    // A rejected candidate returns the walk's secondary cost unchanged, without any frequency
    // being scored.
    EXPECT_EQ(objective(arma::vec{-1.0}, nullptr, &tag), 7.5);
    EXPECT_EQ(counters->rejected.load(), 1);
    const double accepted = objective(arma::vec{1.0}, nullptr, &tag);
    EXPECT_EQ(counters->accepted.load(), 1);
    // The filters returned by the walk are scored at both frequencies, each score weighted by the
    // C curve, and the sum is halved. The scores use the original setup, not the clone given to
    // the walk.
    const double expected = (cWeighting(300.0) * frequencyScore(*setup, gains({1.0, 0.5, 0.25}), 300.0)
                             + cWeighting(3000.0) * frequencyScore(*setup, gains({1.0, 0.5, 0.25}), 3000.0))
                            / 2.0;
    EXPECT_DOUBLE_EQ(accepted, expected);

    ASSERT_EQ(requests.size(), 2u);
    EXPECT_TRUE(arma::approx_equal(requests[1].start, arma::vec{1.0, 0.0}, "absdiff", 0.0));
    EXPECT_NE(requests[1].setup.array.get(), setup->array.get()) << "each walk gets a clone of the array";
    // The walk starts with its own state at rest: not cancelled and with no progress.
    EXPECT_FALSE(requests[1].cancel->load());
    EXPECT_EQ(requests[1].progress->load(), 0.0);
    EXPECT_EQ(requests[1].threshold, 5.0);
    EXPECT_EQ(requests[1].scale, 2.0);
    // The two starts differ, yet the seeds agree: the seed does not depend on the candidate's
    // values, which keeps a run repeatable whichever thread rates it.
    EXPECT_EQ(requests[0].seed, requests[1].seed) << "same run, generation and member";
    // The set drops duplicates, so ten entries mean ten distinct seeds: nine from three
    // generations by three members, and one from another run. Generation 0, member 1 must
    // therefore differ from generation 1, member 0.
    std::set<std::uint64_t> seeds;
    for (std::uint32_t g = 0; g < 3; ++g)
        for (std::uint32_t m = 0; m < 3; ++m)
            seeds.insert(innerRunSeed(333, {g, m}));
    seeds.insert(innerRunSeed(334, {0, 0}));
    EXPECT_EQ(seeds.size(), 10u);

    // Several threads: the counters add up and the values equal serial ones.
    const std::vector<arma::vec> xs = {arma::vec{1.0}, arma::vec{-1.0}, arma::vec{0.5}, arma::vec{-0.5},
                                       arma::vec{2.0}, arma::vec{-2.0}, arma::vec{0.1}, arma::vec{-0.1}};
    // The tag is null here, so the objective must also run without a generation and a member.
    const std::vector<double> values = concurrently([&](const arma::vec &x) { return objective(x, nullptr, nullptr); },
                                                    xs);
    for (std::size_t i = 0; i < xs.size(); ++i)
        EXPECT_EQ(values[i], xs[i](0) < 0.0 ? 7.5 : expected) << i;
    // One call of each kind was counted above, and the eight candidates add four rejections and
    // four acceptances.
    EXPECT_EQ(counters->rejected.load(), 5);
    EXPECT_EQ(counters->accepted.load(), 5);

    // Emptied first, so that an entry found after the cancel could only come from the cancelled
    // call.
    requests.clear();
    cancel->store(true);
    EXPECT_EQ(objective(arma::vec{1.0}, nullptr, &tag), 0.0);
    EXPECT_TRUE(requests.empty()) << "no inner walk after a cancel";
}

TEST(Objectives, WholeRunObjectivesRejectOutOfRangeCandidates)
{
    OptimizerSetup setup = pistonSetup(4);
    setup.params = oneBeam(1);
    setup.params.allow_freq_shift = true;
    setup.params.n_freq_nodes = 2;
    const ElementCoords coords = ElementCoords::fromArray(*setup.array);
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    // Shared and atomic, because its value is changed further down while the objectives are in
    // use.
    auto offset = std::make_shared<std::atomic<double>>(100.0);
    WholeRunObjectiveSettings s;
    s.shared = {cancel, std::make_shared<const OptimizerParams>(setup.params),
                std::make_shared<const ElementCoords>(coords)};
    s.frequencies = {100.0, 10000.0};
    s.rho = 4.0;
    s.counters = std::make_shared<EvaluationCounters>();
    s.offset = offset;
    s.rating = std::make_shared<FrequencyRater>(100.0, 10000.0, 5, 0, setup);
    // Both objectives are built from the same settings and so share counters, offset, rating and
    // cancel flag.
    const SearchObjective whole = wholeRunObjective(s);
    const PlainObjective joint = jointRefineObjective(s);

    // Two nodes: the joint refinement rejects penalties above 0.2, the whole-run objective above 1.
    const arma::vec inRange{0.1, -0.5, 0.2, 0.5};
    // The shifts -0.5 and 0.5 on 100 to 10000 Hz put the nodes at about 316 and 3162 Hz, evenly
    // around the middle of 1000 Hz.
    const NodeSet nodes = splitNodes(inRange, setup.params, s.frequencies);
    const double a = wholeRunPenalty(nodes, 4.0);
    ASSERT_LT(a, 0.2);
    // The filters are created first and then filled in place by applyNodes; rating them before
    // that step would not rate the candidate.
    const ElementFilters filters = makeElementFilters(coords, setup.params);
    applyNodes(coords, filters, nodes);
    const double expected = s.rating->rate(asFilterList(filters)) + a + patchDelayPenalty(filters);
    EXPECT_DOUBLE_EQ(whole(inRange, nullptr, nullptr), expected);
    EXPECT_DOUBLE_EQ(joint(inRange), expected);
    EXPECT_EQ(s.counters->accepted.load(), 1) << "only the joint refinement counts accepted candidates";

    const arma::vec outOfRange{0.1, -0.5, 0.2, 1.5}; // 0.01 * 1.5^10 = 0.577
    const double penalty = wholeRunPenalty(splitNodes(outOfRange, setup.params, s.frequencies), 4.0);
    ASSERT_GT(penalty, 0.2);
    ASSERT_LT(penalty, 1.0);
    // Above its limit the joint refinement skips the rating and returns penalty plus offset.
    // Keeping the penalty in the sum still ranks rejected candidates by how far out they are.
    EXPECT_EQ(joint(outOfRange), penalty + 100.0);
    EXPECT_EQ(s.counters->rejected.load(), 1);
    // A rejection would return more than the offset of 100, so a smaller value shows that the
    // candidate went through the rating.
    EXPECT_LT(whole(outOfRange, nullptr, nullptr), 100.0) << "rated: within the whole-run bound of 1";

    // By the same power law a shift of 2 costs 0.01 * 2^10 = 10.24, well above the whole-run limit
    // of 1.
    const arma::vec farOut{0.1, -0.5, 0.2, 2.0};
    // Changed after the objectives were built: the offset is read at each evaluation, not copied
    // at construction.
    offset->store(50.0);
    const double far = wholeRunPenalty(splitNodes(farOut, setup.params, s.frequencies), 4.0);
    EXPECT_EQ(whole(farOut, nullptr, nullptr), far + 50.0);
    // One rejection came from the joint refinement and one from the whole-run objective, counted
    // in the same place.
    EXPECT_EQ(s.counters->rejected.load(), 2);

    // A mix of rated and rejected vectors, so that both paths run side by side. The offset must
    // stay constant during this comparison, since rejected values contain it.
    const std::vector<arma::vec> xs = {inRange, outOfRange, farOut, arma::vec{0.3, -0.2, -0.1, 0.4}};
    std::vector<double> serial;
    for (const arma::vec &x : xs)
        serial.push_back(whole(x, nullptr, nullptr));
    EXPECT_EQ(concurrently([&](const arma::vec &x) { return whole(x, nullptr, nullptr); }, xs), serial);

    cancel->store(true);
    // The zero replaces penalty and rating alike, so a caller has to look at the cancel flag
    // before using the value.
    EXPECT_EQ(whole(inRange, nullptr, nullptr), 0.0);
    EXPECT_EQ(joint(inRange), 0.0);
}
