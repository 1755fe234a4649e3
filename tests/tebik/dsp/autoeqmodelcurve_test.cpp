/*
 * Checks the auto-EQ model curve by computing it a second time in plain loops and comparing bin by
 * bin. A source magnitude is averaged over a window of constant octave width, the mean level of
 * bins 256 to 511 is divided by that average, and the quotient is multiplied by the target
 * response and clipped at the boost limit. Some tests take their expectations from flat sources,
 * whose quotient is 1, or from hand-counted windows instead. A bin number means the same frequency
 * on the small grid and the standard one, because their spacing is equal.
 */
#include "tebik/dsp/design/autoeqconfig.h"
#include "tebik/dsp/design/autoeqmodelcurve.h"
#include "tebik/dsp/design/targetresponse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

using namespace Tebik;

namespace {

// 1025 bins with the spacing of the standard grid (2.9296875 Hz): the
// reference band is bins 256 to 511, as on the standard grid.
const SamplingMetaData kSmallGrid(6000.0, 1025);

std::vector<double> windowMeans(const std::vector<double> &x, double fraction)
{
    // The window runs from i / c to i * c, so its width grows with the bin. For fraction 3, c is
    // about 1.26 and bin 100 averages bins 79 to 126, 48 values. The fraction must be positive and
    // not so small that i * c leaves the range of long.
    const double c = std::pow(2.0, 1.0 / fraction);
    const long n = static_cast<long>(x.size());
    std::vector<double> out(x.size());
    for (long i = 0; i < n; ++i) {
        const long lo = std::lround(i / c);
        const long hi = std::min(n - 1, std::lround(i * c));
        double sum = 0.0;
        for (long k = lo; k <= hi; ++k)
            sum += x[static_cast<size_t>(k)];
        // Both ends belong to the window, hence the + 1. Bin i itself lies inside, so the divisor
        // is at least 1; bin 0 averages only itself.
        out[static_cast<size_t>(i)] = sum / static_cast<double>(hi - lo + 1);
    }
    return out;
}

//! A response with peaks and dips over several decades of magnitude.
std::vector<float> rippledSource(size_t n, float scale)
{
    std::vector<float> source(n);
    for (size_t k = 0; k < n; ++k)
        source[k] = scale * static_cast<float>(1.0 + 0.8 * std::sin(0.05 * k) + (k % 97 == 0 ? 30.0 : 0.0));
    return source;
}

//! The model curve written out step by step, with a per-bin window sum.
std::vector<double> directModelCurve(const AutoEqConfig &config, const std::vector<float> &source,
                                     const SamplingMetaData &grid)
{
    std::vector<double> x(source.size());
    for (size_t k = 0; k < source.size(); ++k)
        x[k] = std::isfinite(source[k]) ? std::fabs(source[k]) : 0.0;
    double ref = 0.0;
    for (size_t k = 256; k < 512; ++k)
        ref += x[k];
    ref /= 256.0;
    const std::vector<double> y = windowMeans(x, config.logSmoothBWOctFraction);
    // The target is built on the standard grid even when the source lies on another one; the
    // passed grid only turns a bin number into an angular frequency.
    const TargetResponse target(config, standardGrid());
    const double limit = std::pow(10.0, config.maxBoost_dB / 20.0);
    std::vector<double> m(x.size());
    for (size_t k = 0; k < x.size(); ++k) {
        const double v = ref / y[k] * std::abs(target.response(k * grid.angularStep));
        // At a silent bin the quotient is infinite and std::min picks the limit, but where the
        // target is 0 as well the product is NaN. std::min(NaN, limit) would return the NaN, so
        // that case is tested first.
        m[k] = std::isnan(v) ? limit : std::min(v, limit);
    }
    return m;
}

} // namespace

TEST(AutoEqConfig, DefaultsAreTheNewParameterSet)
{
    const AutoEqConfig config;
    EXPECT_EQ(config.lowCutOffFilterChar, 2);
    EXPECT_EQ(config.lowCutOffFreq, 100.0);
    EXPECT_EQ(config.lowCutOffOrder, 4);
    EXPECT_EQ(config.highCutOffFilterChar, 2);
    EXPECT_EQ(config.highCutOffFreq, 20000.0);
    EXPECT_EQ(config.highCutOffOrder, 4);
    EXPECT_EQ(config.slopeDbOctave, 0.0);
    EXPECT_EQ(config.logSmoothBWOctFraction, 3.0);
    EXPECT_EQ(config.maxBoost_dB, 20.0);
    EXPECT_EQ(config.nTaps, 1024);
    EXPECT_TRUE(config.biquads.isEmpty());
    EXPECT_TRUE(isValidFilterOrder(3, 4));
    EXPECT_FALSE(isValidFilterOrder(3, 3));
    EXPECT_FALSE(isValidFilterOrder(1, 12));
}

TEST(FractionalOctaveSmoothing, RunningSumsGiveTheWindowMeans)
{
    std::vector<double> x(300);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = (i % 7) * 1e3 + (i % 5 == 0 ? 1e-6 : 0.5);
    for (double fraction : {1.0, 3.0, 10.0, 48.0}) {
        const std::vector<double> smoothed = fractionalOctaveSmoothing(x, fraction);
        const std::vector<double> expected = windowMeans(x, fraction);
        ASSERT_EQ(smoothed.size(), x.size());
        for (size_t i = 0; i < x.size(); ++i)
            ASSERT_NEAR(smoothed[i], expected[i], 1e-9 * std::max(1.0, expected[i])) << fraction << " bin " << i;
        EXPECT_EQ(smoothed[0], x[0]) << fraction;
    }
    // One octave: bin 100 averages bins 50 to 200; 1/48 octave at bin 100 is bins 99 to 101.
    std::vector<double> ramp(300);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = static_cast<double>(i);
    EXPECT_DOUBLE_EQ(fractionalOctaveSmoothing(ramp, 1.0)[100], 125.0);
    EXPECT_DOUBLE_EQ(fractionalOctaveSmoothing(ramp, 48.0)[100], 100.0);
    // Halves round away from zero: bin 299 averages bins 150 to 299.
    EXPECT_DOUBLE_EQ(fractionalOctaveSmoothing(ramp, 1.0)[299], (150.0 + 299.0) / 2.0);
    EXPECT_TRUE(fractionalOctaveSmoothing({}, 3.0).empty());
}

TEST(FractionalOctaveSmoothing, FractionsThatAreNoPositiveNumberLeaveTheValuesUnsmoothed)
{
    const std::vector<double> x{1.0, 9.0, 3.0, 40.0, 5.0, 0.0, 7.0};
    // With -1 the factor 2^(1/fraction) would be 1/2 and the window would end before it starts.
    // Such fractions return the input itself, so the comparison is exact.
    for (double fraction : {0.0, -0.0, -1.0, -3.0, std::numeric_limits<double>::quiet_NaN(),
                            std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()})
        EXPECT_EQ(fractionalOctaveSmoothing(x, fraction), x) << fraction;
    // The smallest positive fraction still smooths: the window reaches every bin.
    const std::vector<double> wide = fractionalOctaveSmoothing(x, 1e-3);
    // windowMeans cannot supply this expectation, since 3 * 2^1000 fits no long. The seven values
    // add up to 65, so the mean is about 9.29.
    EXPECT_DOUBLE_EQ(wide[3], (1.0 + 9.0 + 3.0 + 40.0 + 5.0 + 0.0 + 7.0) / 7.0);
}

TEST(AutoEqModelCurve, FollowsTheFormulaOnASmallGrid)
{
    AutoEqConfig config;
    config.logSmoothBWOctFraction = 10.0;
    config.slopeDbOctave = -3.0;
    config.maxBoost_dB = 6.0;
    BiquadParam bell;
    bell.frequency = 400.0;
    bell.quality = 2.0;
    bell.gain = -6.0;
    config.biquads = {{bell, true}};
    std::vector<float> source = rippledSource(kSmallGrid.nSamples, 2e-3f);
    // Non-finite bins count as 0. Both lie outside the reference band, so they lower only the
    // averages of windows that reach them and leave the reference level alone.
    source[700] = std::numeric_limits<float>::quiet_NaN();
    source[701] = std::numeric_limits<float>::infinity();

    const std::vector<double> curve = autoEqModelCurve(config, source, kSmallGrid);
    const std::vector<double> expected = directModelCurve(config, source, kSmallGrid);
    ASSERT_EQ(curve.size(), source.size());
    for (size_t k = 0; k < curve.size(); ++k)
        ASSERT_NEAR(curve[k], expected[k], 1e-9 * expected[k]) << k;
    // At 0 Hz the target is 0: the high-pass cut-off wins over the slope.
    EXPECT_EQ(curve[0], 0.0);

    // The simulation hands over the normalised source; the curve is the same.
    const QList<double> normalised = autoEqSourceCurve(source, kSmallGrid);
    // Only the ratio of reference to average enters the curve, so a common factor cancels. The
    // detour through float costs precision, which the tolerance of 1e-5 allows for.
    std::vector<float> relative(normalised.cbegin(), normalised.cend());
    const std::vector<double> fromRelative = autoEqModelCurve(config, relative, kSmallGrid);
    for (size_t k = 1; k < curve.size(); ++k)
        ASSERT_NEAR(fromRelative[k], curve[k], 1e-5 * curve[k]) << k;
}

TEST(AutoEqModelCurve, FlatSourceGivesTheTargetClippedAndDipsAreBoostedAtMostToTheLimit)
{
    const SamplingMetaData grid = standardGrid();
    const AutoEqConfig config;
    const TargetResponse target(config, standardGrid());
    const double limit = 10.0;
    const double step = grid.angularStep;

    // Reference and average are both 0.5, so the quotient is 1 and the curve is the target itself,
    // cut at 10.
    const std::vector<float> flat(grid.nSamples, 0.5f);
    const std::vector<double> fromFlat = autoEqModelCurve(config, flat, grid);
    ASSERT_EQ(fromFlat.size(), grid.nSamples);
    for (size_t k : {1u, 10u, 34u, 341u, 4000u, 8192u})
        EXPECT_NEAR(fromFlat[k], std::min(limit, filterMagnitude(target, k * step)), 1e-12) << k;

    struct Case
    {
        const char *what;
        float level;
        double expected;
    };
    const Case cases[] = {
        {"30 dB down", 0.5f * std::pow(10.0f, -1.5f), limit},
        {"silent", 0.0f, limit},
        {"12 dB up", 0.5f * std::pow(10.0f, 0.6f), std::pow(10.0, -0.6)},
    };
    // The band 3 kHz to 5 kHz at the level of the case, far enough from the
    // band's edges for the 1/3-octave windows at 3.9 kHz to stay inside.
    const size_t bin = 1331; // 3.9 kHz
    // For bin 1331 the window is bins 1056 to 1677, inside the altered bins 1024 to 1706. A band
    // 30 dB down asks for a factor of 31.6 and gets 10; 12 dB up gives 0.25. The altered band lies
    // above the reference band, so the reference level stays 0.5.
    for (const Case &c : cases) {
        std::vector<float> source = flat;
        for (size_t k = 1024; k < 1707; ++k)
            source[k] = c.level;
        const std::vector<double> curve = autoEqModelCurve(config, source, grid);
        EXPECT_NEAR(curve[bin], std::min(limit, c.expected * filterMagnitude(target, bin * step)), 1e-6) << c.what;
        EXPECT_NEAR(curve[400], fromFlat[400], 1e-12) << c.what;
    }
}

TEST(AutoEqModelCurve, SlopeTiltsTheCurveAroundOneKilohertz)
{
    const SamplingMetaData grid = standardGrid();
    AutoEqConfig config;
    config.slopeDbOctave = -3.0;
    // With a flat source the curve is the target. The expected 3 dB at 501 Hz, a factor of 1.41,
    // stays below the default limit of 10, so no clipping hides the tilt.
    const std::vector<double> curve = autoEqModelCurve(config, std::vector<float>(grid.nSamples, 1.0f), grid);
    // Bins 171, 341 and 683 lie at 501 Hz, 999 Hz and 2001 Hz.
    EXPECT_NEAR(20.0 * std::log10(curve[683] / curve[341]), -3.0, 0.05);
    EXPECT_NEAR(20.0 * std::log10(curve[171] / curve[341]), 3.0, 0.05);
}

TEST(AutoEqModelCurve, ASourceShortOfTheReferenceBandIsOutOfRange)
{
    const AutoEqConfig config;
    // Bin 511 is the last one the reference needs: 511 values lack it, 512 suffice even though the
    // grid has 1025 bins.
    EXPECT_THROW(autoEqModelCurve(config, std::vector<float>(511, 1.0f), kSmallGrid), std::out_of_range);
    EXPECT_THROW(autoEqSourceCurve(std::vector<float>(), kSmallGrid), std::out_of_range);
    EXPECT_NO_THROW(autoEqModelCurve(config, std::vector<float>(512, 1.0f), kSmallGrid));
    EXPECT_THROW(autoEqModelCurve(config, std::vector<float>(600, 1.0f), SamplingMetaData(48000.0, 1)),
                 std::invalid_argument);
}

TEST(AutoEqConfig, CutOffsAreFiltersOnlyForOrdersTheirCharacteristicHas)
{
    // Characteristics 0 Critical, 1 Bessel, 2 Butterworth, 3 Linkwitz-Riley; 4 is none.
    for (int order = -1; order <= 17; ++order) {
        SCOPED_TRACE(order);
        const bool positive = order >= 1;
        EXPECT_EQ(isValidFilterOrder(0, order), positive);
        EXPECT_EQ(isValidFilterOrder(1, order), positive && order <= 10);
        EXPECT_EQ(isValidFilterOrder(2, order), positive);
        EXPECT_EQ(isValidFilterOrder(3, order), positive && order % 2 == 0);
        EXPECT_FALSE(isValidFilterOrder(4, order));
        EXPECT_FALSE(isValidFilterOrder(-1, order));
    }
}

TEST(AutoEqModelCurve, BinsWhoseSmoothedSourceIsZeroTakeTheLimit)
{
    const SamplingMetaData grid = standardGrid();
    AutoEqConfig config;
    config.maxBoost_dB = 6.0;
    const double limit = std::pow(10.0, 6.0 / 20.0);
    // Silent up to 30 Hz, where the high-pass target is tiny, and 0 itself at 0 Hz.
    std::vector<float> source(grid.nSamples, 1.0f);
    for (size_t k = 0; k < 20; ++k)
        source[k] = 0.0f;
    const std::vector<double> curve = autoEqModelCurve(config, source, grid);
    // Bin 5 averages bins 4 to 6 and bin 1 only itself, all silent. At bin 0 an infinite quotient
    // meets a target of 0, and the limit wins there too.
    for (size_t k : {0u, 1u, 5u})
        EXPECT_DOUBLE_EQ(curve[k], limit) << k;
    // With one octave of smoothing, bin 30's window (15 to 60) reaches the sound: no limit there.
    config.logSmoothBWOctFraction = 1.0;
    // Of those 46 bins 5 are silent, so the average is 41/46 and the quotient about 1.12. The
    // high-pass lowers it further, well below the limit of about 2.
    EXPECT_LT(autoEqModelCurve(config, source, grid)[30], limit);
}
