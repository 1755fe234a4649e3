/*
 * Exercises the fit of a chain of biquads to a magnitude curve. Most tests build a curve from
 * known filters, sample it with requestFor, run the asynchronous fit through run and inspect the
 * resulting sections: their number, types, order and parameter limits. Others construct a
 * BiquadFitProblem directly to check the fit frequencies, the clamped target, the weights, the
 * excluded types and the cost. Because the fit is a search, fitted parameters are compared with
 * tolerances or bounds, not exact values.
 */
#include "tebik/dsp/filters/biquadfilter.h"
#include "tebik/dsp/design/biquadfit.h"
#include "tebik/dsp/filters/iirfilter.h"
#include "tebik/dsp/filters/serialfilter.h"

#include "testutil.h"

#include <QException>

#include <cmath>
#include <map>

using namespace Tebik;

namespace {

constexpr double kPi = 3.14159265358979323846;

SamplingMetaData eqGrid()
{
    return SamplingMetaData(48000.0, 8193, 48000.0 * kPi / 8192.0, 0.0);
}

// Samples the linear magnitude of the curve on the EQ grid and drops its phase. The weight list is
// not filled in, so the request relies on the built-in weighting.
BiquadFitRequest requestFor(const Filter &curve, int eqs, int choice, double lowest = 20.0)
{
    BiquadFitRequest r;
    r.sampling = eqGrid();
    for (quint64 i = 0; i < r.sampling.nSamples; ++i)
        r.magnitude.append(std::abs(curve.response(static_cast<double>(i) * r.sampling.angularStep)));
    r.numberOfEqs = eqs;
    r.biquadTypeChoice = choice;
    r.lowestFrequency = lowest;
    return r;
}

// Blocks until the fit is done. EXPECT is used because a fatal assertion cannot return from a
// function with a result; an error raised by the fit leaves this helper as an exception.
BiquadFitResult run(const BiquadFitRequest &request)
{
    QFuture<BiquadFitResult> future = startBiquadFit(request);
    future.waitForFinished();
    EXPECT_FALSE(future.isCanceled());
    return future.result();
}

// Sections must be sorted by a group key and, inside a group, by ascending frequency; equal
// frequencies are allowed. Types 3, 4, 4, 8 at 80, 400, 3000 and 6000 Hz have keys -2, 0, 0, 1 and
// pass. Types outside the map go last with key 2.
void expectDisplayOrder(const BiquadFitResult &result)
{
    auto key = [](int t) {
        static const std::map<int, int> keys{{3, -2}, {2, -2}, {6, -1}, {5, -1}, {4, 0}, {8, 1}, {7, 1}};
        const auto it = keys.find(t);
        return it == keys.end() ? 2 : it->second;
    };
    // Starting at 1 lets an empty or single-element result pass without a comparison.
    for (std::size_t i = 1; i < result.size(); ++i) {
        const BiquadParam &a = result[i - 1]->param();
        const BiquadParam &b = result[i]->param();
        EXPECT_TRUE(key(a.eqtype) < key(b.eqtype) || (key(a.eqtype) == key(b.eqtype) && a.frequency <= b.frequency))
            << i;
    }
}

} // namespace

TEST(BiquadFit, FitFrequenciesAreTheMidbandsOf48BandsPerOctave)
{
    const auto f = fractionalOctaveFrequencies(48);
    ASSERT_EQ(f.size(), 481u);
    EXPECT_TRUE(ZuvTest::nearRel(f.front(), 22.5489, 1e-5));
    EXPECT_TRUE(ZuvTest::nearRel(f.back(), 22548.9, 1e-5));
    // With an even fraction, 1000 Hz is an edge between bands, so the nearest midband lies half a
    // band above it, at about 1007.2 Hz. From first to last there are 480 steps of 10^(0.3/48),
    // exactly three decades.
    EXPECT_TRUE(ZuvTest::nearRel(f[240 + 24], 1000.0 * std::pow(10.0, 0.3 / 96), 1e-12));
    const auto third = fractionalOctaveFrequencies(3);
    ASSERT_EQ(third.size(), 30u);
    // With an odd fraction 1000 Hz is itself a midband.
    EXPECT_TRUE(ZuvTest::nearRel(third[16], 1000.0, 1e-12));
}

TEST(BiquadFit, TargetsAreClampedAndCWeighted)
{
    BiquadFitRequest r;
    r.sampling = eqGrid();
    // A magnitude of 1000 is +60 dB and 0 has no finite level, so both sides of the step at about
    // 5.86 kHz must hit the clamp at +40 and -40 dB.
    for (quint64 i = 0; i < r.sampling.nSamples; ++i)
        r.magnitude.append(i < 2000 ? 1000.0 : 0.0);
    r.numberOfEqs = 1;
    const BiquadFitProblem plain(r);
    ASSERT_EQ(plain.target().size(), 481u);
    EXPECT_EQ(plain.target().front(), 40.0);
    EXPECT_EQ(plain.target().back(), -40.0);
    const double f = plain.frequencies()[264];
    // At this midband the factor is about 0.993, close to the unity plateau of the curve.
    const double c = f * f * 12194.0 * 12194.0 / ((f * f + 12194.0 * 12194.0) * (f * f + 20.6 * 20.6));
    EXPECT_TRUE(ZuvTest::nearRel(plain.weights()[264], c, 1e-12));

    // A constant list leaves the result independent of how the list is read between grid points;
    // it must multiply the C weighting, not replace it.
    for (quint64 i = 0; i < r.sampling.nSamples; ++i)
        r.weight.append(2.5);
    const BiquadFitProblem weighted(r);
    EXPECT_TRUE(ZuvTest::nearRel(weighted.weights()[264], 2.5 * c, 1e-12));
}

TEST(BiquadFit, ChoiceExcludesTypes)
{
    BiquadFitRequest r;
    r.sampling = eqGrid();
    for (quint64 i = 0; i < r.sampling.nSamples; ++i)
        r.magnitude.append(1.0);
    // Indexed by the choice. The sets name what is forbidden, so an empty set permits every type.
    const std::vector<std::set<int>> expected{{}, {1, 3, 6, 8}, {1, 3}, {1, 3, 6}, {}};
    for (int choice = 0; choice < 5; ++choice) {
        r.biquadTypeChoice = choice;
        EXPECT_EQ(BiquadFitProblem(r).excludedTypes(), expected[choice]) << choice;
    }
}

TEST(BiquadFit, TooShortCurveFailsTheFuture)
{
    BiquadFitRequest r;
    // The curve ends at 22050 Hz, short of the last fit frequency of 22548.9 Hz. The error must
    // reach the caller through the future instead of being lost in the worker.
    r.sampling = SamplingMetaData(44100.0, 8193, 44100.0 * kPi / 8192.0, 0.0);
    for (quint64 i = 0; i < r.sampling.nSamples; ++i)
        r.magnitude.append(1.0);
    r.numberOfEqs = 1;
    QFuture<BiquadFitResult> future = startBiquadFit(r);
    try {
        // Qt 5 rethrows from waitForFinished, Qt 6 from result.
        future.waitForFinished();
        future.result();
        ADD_FAILURE() << "no error";
    } catch (const QException &e) {
        EXPECT_STREQ(e.what(), "biquad fit: the magnitude list does not reach the highest fit frequency");
    }

    r.sampling = eqGrid();
    // The grid is long enough again, so the mismatch of 2 weights against 8193 magnitudes is the
    // remaining error. It is thrown straight from the constructor.
    r.weight = {1.0, 1.0};
    EXPECT_THROW(BiquadFitProblem{r}, std::invalid_argument);
}

TEST(BiquadFit, ZeroEqsGiveAnEmptyResult)
{
    const BiquadFilter bell(1000, 4, 2, 6, eqGrid());
    EXPECT_TRUE(run(requestFor(bell, 0, 0)).empty());
}

TEST(BiquadFit, OneBellIsFoundAgain)
{
    const BiquadFilter bell(1000, 4, 2, 6, eqGrid());
    // Choice 1 leaves no shelves or passes to imitate the bell, so the parameters have one natural
    // solution and can be compared.
    const BiquadFitRequest request = requestFor(bell, 1, 1);
    const BiquadFitResult result = run(request);
    ASSERT_EQ(result.size(), 1u);
    const BiquadParam &p = result[0]->param();
    EXPECT_EQ(p.eqtype, 4);
    EXPECT_NEAR(p.frequency, 1000.0, 20.0);
    EXPECT_NEAR(p.quality, 2.0, 0.1);
    EXPECT_NEAR(p.gain, 6.0, 0.1);
    const BiquadFitProblem problem(request);
    EXPECT_LT(problem.cost(result), 1e-3);
    // The fast cost is the chain's response.
    SerialFilter chain(standardGrid());
    // These candidates deliberately differ from the fitted bell. The cost is then large, and a
    // slip in its formula cannot hide behind a value near zero.
    chain.appendFilter(std::make_shared<BiquadFilter>(900, 4, 1, 3, standardGrid()));
    chain.appendFilter(std::make_shared<BiquadFilter>(100, 3, 0.7, 0, standardGrid()));
    double sum = 0;
    for (std::size_t i = 0; i < 481; ++i) {
        // The floor of 1e-4, or -80 dB, keeps the logarithm finite for a vanishing response.
        const double level =
            20 * std::log10(std::max(std::abs(chain.response(2 * kPi * problem.frequencies()[i])), 1e-4));
        sum += problem.weights()[i] * std::pow(level - problem.target()[i], 2);
    }
    // The weighted squares are divided by the number of points, not by the sum of the weights.
    EXPECT_TRUE(ZuvTest::nearRel(problem.cost({std::make_shared<BiquadFilter>(900, 4, 1, 3, standardGrid()),
                                               std::make_shared<BiquadFilter>(100, 3, 0.7, 0, standardGrid())}),
                                 sum / 481, 1e-9));
}

TEST(BiquadFit, AllTypesUseEachSpecialTypeAtMostOnceInDisplayOrder)
{
    SerialFilter curve(eqGrid());
    curve.appendFilter(std::make_shared<BiquadFilter>(80, 3, 0.7, 0, eqGrid()));
    curve.appendFilter(std::make_shared<BiquadFilter>(400, 4, 1.5, -6, eqGrid()));
    curve.appendFilter(std::make_shared<BiquadFilter>(3000, 4, 3, 4, eqGrid()));
    curve.appendFilter(std::make_shared<BiquadFilter>(6000, 8, 0.7, -5, eqGrid()));
    const BiquadFitResult result = run(requestFor(curve, 4, 0));
    ASSERT_EQ(result.size(), 4u);
    std::map<int, int> counts;
    for (const auto &b : result)
        ++counts[b->param().eqtype];
    for (int type : {1, 3, 6, 8})
        EXPECT_LE(counts[type], 1) << type;
    expectDisplayOrder(result);
}

TEST(BiquadFit, ChoicesAndNotBelowHoldForEveryBiquad)
{
    SerialFilter curve(eqGrid());
    curve.appendFilter(std::make_shared<BiquadFilter>(60, 6, 0.7, 8, eqGrid()));
    curve.appendFilter(std::make_shared<BiquadFilter>(250, 4, 2, -6, eqGrid()));
    curve.appendFilter(std::make_shared<BiquadFilter>(8000, 8, 0.7, 6, eqGrid()));

    const BiquadFitResult bells = run(requestFor(curve, 2, 1));
    ASSERT_EQ(bells.size(), 2u);
    for (const auto &b : bells)
        EXPECT_EQ(b->param().eqtype, 4);

    const BiquadFitResult highShelf = run(requestFor(curve, 3, 3));
    int shelves = 0;
    for (const auto &b : highShelf) {
        EXPECT_TRUE(b->param().eqtype == 4 || b->param().eqtype == 8) << b->param().eqtype;
        // The comparison adds 0 or 1, counting the sections of type 8.
        shelves += b->param().eqtype == 8;
    }
    EXPECT_LE(shelves, 1);
    expectDisplayOrder(highShelf);

    // The curve has a shelf at 60 Hz, below the limit of 200 Hz, so the search has a reason to go
    // under the bound. The relative slack of 1e-9 admits rounding when a frequency sits on it.
    const BiquadFitResult above = run(requestFor(curve, 3, 0, 200.0));
    ASSERT_EQ(above.size(), 3u);
    for (const auto &b : above)
        EXPECT_GE(b->param().frequency, 200.0 * (1 - 1e-9)) << b->param().eqtype;
}

// An EQ curve that falls steeply below the band, as the correction towards a target with a low cut-off
// does: the fit must not chase the clamped depths with a notch at the "Not Below" limit.
TEST(BiquadFit, ACurveFallingBelowTheBandKeepsEveryBandWithinTheLimits)
{
    // Together the three sections fall by about 36 dB per octave. At the lowest fit frequency the
    // level is near -76 dB, far beyond the -40 dB clamp of the target.
    SerialFilter curve(eqGrid());
    curve.appendFilter(std::make_shared<BiquadFilter>(100, 3, 0.7, 0, eqGrid()));
    curve.appendFilter(std::make_shared<BiquadFilter>(100, 3, 0.7, 0, eqGrid()));
    curve.appendFilter(std::make_shared<BiquadFilter>(90, 3, 0.7, 0, eqGrid()));
    curve.appendFilter(std::make_shared<BiquadFilter>(2500, 4, 2, 5, eqGrid()));
    // Choice 2 excludes types 1 and 3, so the fit cannot rebuild the steep slope from the sections
    // that made it and has to approximate it with other types.
    const BiquadFitResult result = run(requestFor(curve, 5, 2, 50.0));
    ASSERT_EQ(result.size(), 5u);
    for (const auto &b : result) {
        const BiquadParam &p = b->param();
        EXPECT_GE(p.frequency, 50.0 * (1 - 1e-9)) << p.eqtype;
        EXPECT_GE(p.gain, -20.0 - 1e-9) << p.eqtype << " at " << p.frequency << " Hz, Q " << p.quality;
        EXPECT_LE(p.gain, 20.0 + 1e-9) << p.eqtype << " at " << p.frequency << " Hz";
        EXPECT_LE(p.quality, 10.0 + 1e-9) << p.eqtype << " at " << p.frequency << " Hz, " << p.gain << " dB";
        EXPECT_GE(p.quality, 0.1 - 1e-9) << p.eqtype;
    }
}
