// The target plot's arithmetic: linear resampling of bin levels, target
// levels of complex spectra and the series filter that picks plot points.
#include "tebil/designer/targetresponse.h"

#include "tebik/dsp/complexcurve.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

namespace {

// One input and its expected level; the name appears in the failure message.
struct ResampleCase
{
    const char *name;
    double frequency;
    double expected;
};

} // namespace

TEST(ResampleLinear, InterpolatesBetweenBinsAndHoldsTheEnds)
{
    // Bins 10 Hz apart with levels 0, 10, 40.
    const QList<float> levels{0.f, 10.f, 40.f};
    // The position is frequency / 10 Hz. 2.5 Hz lies at 0.25, giving 0 + 0.25 * 10 = 2.5; 15 Hz
    // lies at 1.5, giving 10 + 0.5 * 30 = 25. Outside 0 to 20 Hz the nearest end's level holds.
    const ResampleCase cases[] = {
        {"first bin", 0.0, 0.0},
        {"a quarter into the first gap", 2.5, 2.5},
        {"on the middle bin", 10.0, 10.0},
        {"between the last two bins", 15.0, 25.0},
        {"on the last bin", 20.0, 40.0},
        {"beyond the last bin takes its level", 35.0, 40.0},
        {"far beyond", 1e9, 40.0},
        {"below 0 Hz takes the first level", -5.0, 0.0},
    };
    QList<double> frequencies;
    for (const ResampleCase &c : cases)
        frequencies << c.frequency;
    const QList<double> result = resampleLinear(frequencies, 10.0, levels);
    // Results are matched to cases by position, so the sizes must agree before the loop indexes
    // both.
    ASSERT_EQ(result.size(), frequencies.size());
    for (int i = 0; i < result.size(); ++i)
        EXPECT_DOUBLE_EQ(result.at(i), cases[i].expected) << cases[i].name;
}

TEST(ResampleLinear, GivesNothingWithoutBinsOrUsableSpacing)
{
    const QList<double> at{100.0, 1000.0};
    EXPECT_TRUE(resampleLinear(at, 10.0, {}).isEmpty());
    // NaN compares false with everything, so a test for spacing <= 0 alone would let it through,
    // and infinity as well.
    for (const double spacing : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(),
                                 std::numeric_limits<double>::infinity()})
        EXPECT_TRUE(resampleLinear(at, spacing, {1.f, 2.f}).isEmpty()) << spacing;
    // A single bin is a constant level.
    EXPECT_EQ(resampleLinear(at, 10.0, {3.f}), (QList<double>{3.0, 3.0}));
}

TEST(CurveLevelsAt, TakesTheSinglePrecisionLevelOfEachBin)
{
    // Four bins 100 Hz apart: |x| = 1, 2, 0 and 10.
    const Tebik::SamplingMetaData grid(800.0, 5, 2 * M_PI * 100, 0);
    const Tebik::ComplexCurve curve({{1.f, 0.f}, {0.f, 2.f}, {0.f, 0.f}, {6.f, 8.f}}, grid);
    const QList<double> levels = curveLevelsAt(curve, {0.0, 50.0, 100.0, 200.0, 300.0, 1000.0});
    // Levels are 10 * log10 of the squared magnitude, and the float floor applies to that square:
    // about -379.3 dB.
    const double floorDb = 10 * std::log10(double(FLT_MIN));
    ASSERT_EQ(levels.size(), 6);
    EXPECT_DOUBLE_EQ(levels.at(0), 0.0);
    // 50 Hz is halfway between 0 dB and 6.02 dB, so 3.01 dB is expected. Interpolating the
    // magnitudes instead would give 1.5, or 3.52 dB.
    EXPECT_NEAR(levels.at(1), 0.5 * 10 * std::log10(4.0), 1e-5);
    EXPECT_NEAR(levels.at(2), 10 * std::log10(4.0), 1e-5);
    // A zero bin is floored at the smallest normal float, not minus infinity.
    EXPECT_NEAR(levels.at(3), floorDb, 1e-3);
    // |6 + 8i| is 10, whose square is 100 and whose level is 20 dB. 1000 Hz lies beyond the last
    // bin and takes the same level.
    EXPECT_NEAR(levels.at(4), 20.0, 1e-5);
    EXPECT_NEAR(levels.at(5), 20.0, 1e-5);
}

TEST(CurveLevelsAt, EmptyOrUnspacedCurvesGiveNoLevels)
{
    EXPECT_TRUE(curveLevelsAt(Tebik::ComplexCurve(), {100.0}).isEmpty());
    // Two bins with zero spacing cannot be assigned to frequencies, so a curve with data still
    // gives an empty result.
    const Tebik::ComplexCurve flat({{1.f, 0.f}, {1.f, 0.f}}, Tebik::SamplingMetaData(48000, 2, 0.0, 0));
    EXPECT_TRUE(curveLevelsAt(flat, {100.0}).isEmpty());
}

TEST(LogSeriesFilter, PicksTheNearestPlotFrequencyOnALogScale)
{
    // Each value equals its index, so the response reveals which point was picked.
    QList<double> series;
    for (int k = 0; k < 1000; ++k)
        series << k;
    const LogSeriesFilter filter(series);
    // 1000 points span the three decades from 20 Hz to 20 kHz, so the index is 999 * log10(f / 20)
    // / 3. 1000 Hz gives 565.8, rounded to 566; 200 Hz gives 333. Frequencies outside the range
    // take the end points, including 0 Hz, whose logarithm is not finite.
    const struct
    {
        double frequency;
        int point;
    } cases[] = {{1000.0, 566}, {20000.0, 999}, {24000.0, 999}, {10.0, 0}, {0.0, 0}, {20.0, 0}, {200.0, 333}};
    for (const auto &c : cases) {
        const double omega = 2 * M_PI * c.frequency;
        EXPECT_EQ(filter.pointIndex(omega), c.point) << c.frequency << " Hz";
        EXPECT_EQ(filter.response(omega), std::complex<double>(c.point, 0)) << c.frequency << " Hz";
    }
    // Every plot frequency finds its own point.
    const QList<double> plotFrequencies = Tebik::logSpacedFrequencies(1000, 20, 20000);
    // Going to rad/s and back may land slightly below an integer index, so this holds only if the
    // index is rounded and not cut off.
    for (int k = 0; k < 1000; ++k)
        ASSERT_EQ(filter.pointIndex(2 * M_PI * plotFrequencies.at(k)), k) << k;
    EXPECT_EQ(filter.latency(), 0.0);
    EXPECT_EQ(filter.grid(), Tebik::standardGrid());
}

TEST(LogSeriesFilter, AnEmptySeriesIsUnity)
{
    const LogSeriesFilter filter({});
    EXPECT_EQ(filter.response(2 * M_PI * 1000), std::complex<double>(1, 0));
    // Without a series the answer does not depend on the frequency, so even NaN gives 1.
    EXPECT_EQ(filter.response(std::numeric_limits<double>::quiet_NaN()), std::complex<double>(1, 0));
}
