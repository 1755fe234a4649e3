/*
 * Checks how complex responses become plottable series of frequency, level and phase, and how
 * group delay follows from the phase steps between neighbouring points. The inputs are short
 * curves made by hand, so the expected figures can be worked out on paper. Curves with a time
 * offset and phases beyond half a turn cover the folding of angles.
 */
#include "tebik/dsp/complexcurve.h"
#include "tebik/dsp/curveseries.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Tebik;

TEST(CurveSeries, LevelsInDbSplAndDbReOne)
{
    struct Case { std::complex<double> value; double spl; double gain; };
    // Sound pressure level refers to 2e-5, so a value of 1 reads 20 * log10(1 / 2e-5) = 93.9794
    // dB. The floor for zero acts on the squared magnitude after the reference is divided out: 10
    // * log10(2.2e-308) is about -3076.5 on both scales.
    const Case cases[] = {
        {{1.0, 0.0}, 93.9794, 0.0},
        {{2e-5, 0.0}, 0.0, -93.9794},
        {{0.0, 0.0}, -3076.5266, -3076.5266}, // both floored at the smallest normal double
        {{0.0, -3.0}, 93.9794 + 9.54243, 9.54243},
    };
    for (const Case &c : cases) {
        EXPECT_NEAR(splDb(c.value), c.spl, 1e-4) << c.value;
        EXPECT_NEAR(gainDb(c.value), c.gain, 1e-4) << c.value;
    }
    EXPECT_DOUBLE_EQ(phaseDegrees({0.0, -3.0}), -90.0);
}

TEST(CurveSeries, FromSplCurveOnTheStandardGrid)
{
    QList<std::complex<float>> values;
    for (int i = 0; i < 8193; ++i)
        values.append(std::complex<float>(2e-5f, 2e-5f));
    const CurveSeries s = CurveSeries::fromSplCurve(ComplexCurve(values, standardGrid()));
    ASSERT_EQ(s.frequency.size(), 8193);
    ASSERT_EQ(s.level.size(), 8193);
    ASSERT_EQ(s.phase.size(), 8193);
    // The step is 24000 / 8192 = 2.9296875 Hz. Point 0 reads a hundredth of a step instead of 0
    // Hz.
    EXPECT_DOUBLE_EQ(s.frequency[0], 0.029296875);
    EXPECT_DOUBLE_EQ(s.frequency[1], 2.9296875);
    EXPECT_DOUBLE_EQ(s.frequency[2], 5.859375);
    EXPECT_DOUBLE_EQ(s.frequency[8192], 24000.0);
    // The magnitude is 2e-5 times the square root of two, which is 3.0103 dB above the reference.
    EXPECT_NEAR(s.level[5], 3.0103, 1e-3);
    EXPECT_NEAR(s.phase[5], 45.0, 1e-6);
}

TEST(CurveSeries, OffsetShiftsPhaseByItsDelay)
{
    // 100 Hz grid steps: 1000 Hz at point 10, 500 Hz at point 5.
    const SamplingMetaData grid(2000.0, 11);
    QList<std::complex<float>> values;
    for (int i = 0; i < 11; ++i)
        values.append(std::complex<float>(0.0f, 1.0f)); // 90 degrees
    ComplexCurve curve(values, grid);
    const CurveSeries plain = CurveSeries::fromSplCurve(curve);
    EXPECT_DOUBLE_EQ(plain.phase[10], 90.0);

    curve.samplingData.offset = 1.0;
    const CurveSeries shifted = CurveSeries::fromSplCurve(curve);
    // An offset of 1 ms turns the phase by 0.36 degrees per Hz: a full turn at 1000 Hz, so 90
    // stays 90, and half a turn at 500 Hz, so 270 folds to -90.
    EXPECT_NEAR(shifted.phase[10], 90.0, 1e-9);
    EXPECT_NEAR(shifted.phase[5], -90.0, 1e-9);
    // The phase of point 0 is worked out at 0 Hz, not at the 1 Hz it displays, which would add
    // 0.36 degrees.
    EXPECT_NEAR(shifted.phase[0], 90.0, 1e-9);
    EXPECT_DOUBLE_EQ(shifted.frequency[0], 1.0);

    // A curve ahead of its reference turns the other way and still reads within the axis.
    curve.samplingData.offset = -1.0;
    const CurveSeries ahead = CurveSeries::fromSplCurve(curve);
    EXPECT_NEAR(ahead.phase[10], 90.0, 1e-9);
    EXPECT_NEAR(ahead.phase[5], -90.0, 1e-9);
    // At 300 Hz the turn is 108 degrees, and 90 - 108 = -18. Only this point shows the sign, since
    // half and full turns look alike in both directions.
    EXPECT_NEAR(ahead.phase[3], -18.0, 1e-9);
}

TEST(CurveSeries, AnyPhaseFoldsIntoOneTurnAroundZero)
{
    struct Case { double degrees; double folded; };
    // The range is -180 up to but not including 180, so 180 and 540 both land on -180, while -181
    // becomes 179.
    const Case cases[] = {{0.0, 0.0},       {179.0, 179.0}, {180.0, -180.0}, {-180.0, -180.0}, {-181.0, 179.0},
                          {-500.0, -140.0}, {540.0, -180.0}, {-900.0, -180.0}, {725.0, 5.0}};
    for (const Case &c : cases)
        EXPECT_NEAR(wrappedPhaseDegrees(c.degrees), c.folded, 1e-9) << c.degrees;
}

TEST(CurveSeries, GainAndSplFromSampledResponseKeepTheFrequencies)
{
    const SampledResponse r{{{1.0, 0.0}, {0.0, 0.5}}, {10.0, 20.0}};
    const CurveSeries gain = CurveSeries::fromGainCurve(r);
    const CurveSeries spl = CurveSeries::fromSplCurve2(r);
    // The frequencies pass through unchanged, and the two conversions differ only in the reference
    // of the level.
    EXPECT_EQ(gain.frequency, r.frequency);
    EXPECT_EQ(spl.frequency, r.frequency);
    EXPECT_DOUBLE_EQ(gain.level[0], 0.0);
    EXPECT_NEAR(spl.level[0], 93.9794, 1e-4);
    EXPECT_DOUBLE_EQ(gain.phase[1], 90.0);
}

TEST(CurveSeries, GroupDelayOfADelayAndOfWrappedSteps)
{
    SampledResponse delay;
    for (int i = 0; i < 20; ++i) {
        const double f = 100.0 * i;
        delay.frequency.append(f);
        delay.values.append(std::polar(1.0, -2 * 3.14159265358979323846 * f * 0.001));
    }
    // A delay of 1 ms lowers the phase by 36 degrees per 100 Hz step, and 1000 * 36 / (100 * 360)
    // = 1 ms. Twenty points give nineteen steps, each placed midway between its two frequencies.
    const GroupDelaySeries gd = CurveSeries::fromGainCurve(delay).groupDelay();
    ASSERT_EQ(gd.groupDelay.size(), 19);
    for (int i = 0; i < 19; ++i) {
        EXPECT_NEAR(gd.groupDelay[i], 1.0, 1e-9) << i;
        EXPECT_DOUBLE_EQ(gd.frequency[i], 100.0 * i + 50.0);
    }

    CurveSeries steps;
    steps.frequency = {100.0, 200.0, 300.0};
    steps.phase = {-150.0, 150.0, -120.0}; // +300 reads as -60, -270 stays -270
    const GroupDelaySeries wrapped = steps.groupDelay();
    EXPECT_NEAR(wrapped.groupDelay[0], 1000.0 * 60.0 / (100.0 * 360.0), 1e-12);
    // A step of -270 is kept as 7.5 ms; folded to +90 it would read as a negative delay of -2.5
    // ms.
    EXPECT_NEAR(wrapped.groupDelay[1], 1000.0 * 270.0 / (100.0 * 360.0), 1e-12);

    // A single point has no step to measure, so both lists come back empty.
    CurveSeries one;
    one.frequency = {100.0};
    one.level = {0.0};
    one.phase = {0.0};
    EXPECT_TRUE(one.groupDelay().groupDelay.isEmpty());
    EXPECT_TRUE(one.groupDelay().frequency.isEmpty());
}
