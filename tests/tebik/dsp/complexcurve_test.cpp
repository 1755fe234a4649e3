/*
 * Checks the operations on a sampled complex spectrum: resampling to another grid, conversion to
 * an impulse response, the delay measures derived from it and passband normalisation. The curves
 * are generated by curveOf from simple formulas, so the expected values follow by hand. Resampling
 * changes a curve in place, while the other operations read it. The last test covers the list of
 * logarithmically spaced frequencies.
 */
#include "tebik/dsp/complexcurve.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Tebik;

namespace {

constexpr double kPi = 3.14159265358979323846;

// Calls value with the bin index and the grid step in rad/s. It takes a plain function pointer, so
// the lambdas passed in cannot capture anything.
ComplexCurve curveOf(double sr, int n, std::complex<float> (*value)(int, double step))
{
    const SamplingMetaData grid(sr, static_cast<quint64>(n));
    QList<std::complex<float>> values;
    for (int i = 0; i < n; ++i)
        values.append(value(i, grid.angularStep));
    return ComplexCurve(values, grid);
}

//! A unit impulse delayed by 48 samples at 48 kHz.
ComplexCurve delayedImpulse()
{
    // The phase is -w times 1 ms, and 1 ms at 48 kHz is 48 samples.
    return curveOf(48000.0, 8193, [](int i, double step) {
        return std::complex<float>(std::polar(1.0, -i * step * 0.001));
    });
}

} // namespace

TEST(ComplexCurveResample, IntegerRatioPicksEverySecondValue)
{
    // The parts are distinct for each bin and exactly representable as float, so a wrong index
    // shows up and exact equality is justified.
    ComplexCurve curve = curveOf(48000.0, 8193, [](int i, double) { return std::complex<float>(i, -0.5f * i); });
    // The curve's offset must survive the resampling; the offset of the requested grid is not
    // adopted.
    curve.samplingData.offset = 2.5;
    const ComplexCurve original = curve;
    curve.resample(SamplingMetaData(48000.0, 4097));

    ASSERT_EQ(curve.values.size(), 4097);
    for (int i = 0; i < 4097; ++i)
        ASSERT_EQ(curve.values[i], original.values[2 * i]) << i;
    EXPECT_EQ(curve.samplingData, SamplingMetaData(48000.0, 4097, SamplingMetaData::angularStepFor(48000.0, 4097), 2.5));
}

TEST(ComplexCurveResample, OtherRatioInterpolatesAndZeroesBeyondTheOldRange)
{
    // A pure 1 ms delay with a matching offset: after taking the offset out the
    // curve is flat, so every interpolated point carries exactly the delay again.
    ComplexCurve curve = curveOf(44100.0, 8193, [](int i, double step) {
        return std::complex<float>(std::polar(2.0, -i * step * 0.001));
    });
    curve.samplingData.offset = 1.0;
    curve.resample(SamplingMetaData(48000.0, 8193));

    ASSERT_EQ(curve.values.size(), 8193);
    EXPECT_EQ(curve.samplingData.sr, 48000.0);
    EXPECT_EQ(curve.samplingData.offset, 1.0);
    const double step = curve.samplingData.angularStep;
    // The old curve ends at 22050 Hz and the new step is 24000 / 8192 Hz, so the end lies at index
    // 7526.4. Point 7526 is the last one covered and 7527 the first that must be zero.
    for (int i : {0, 1, 100, 3333, 7526}) {
        const std::complex<double> expected = std::polar(2.0, -i * step * 0.001);
        EXPECT_NEAR(curve.values[i].real(), expected.real(), 2e-4) << i;
        EXPECT_NEAR(curve.values[i].imag(), expected.imag(), 2e-4) << i;
    }
    for (int i = 7527; i < 8193; ++i)
        ASSERT_EQ(curve.values[i], std::complex<float>()) << i;
}

TEST(ComplexCurveResample, InterpolatesMagnitudeAndTakesTheNearerNeighbourOfAZero)
{
    const SamplingMetaData grid(1000.0, 5);
    ComplexCurve curve({{1, 0}, {0, 3}, {0, 0}, {4, 0}, {4, 0}}, grid);
    // Half the step: new point i lies at old index i / 2.
    curve.resample(SamplingMetaData(1000.0, 9));
    ASSERT_EQ(curve.values.size(), 9);
    EXPECT_NEAR(std::abs(curve.values[1]), 2.0f, 1e-6);             // magnitude 1..3
    // Magnitude and phase are interpolated separately. Averaging 1 and 3j directly would give 0.5
    // + 1.5j, whose magnitude is 1.58 instead of 2.
    EXPECT_NEAR(std::arg(curve.values[1]), kPi / 4, 1e-6);          // phase 0..90 degrees
    // A zero value has no phase to interpolate, so a neighbour is copied whole. Exactly halfway,
    // the upper one wins.
    EXPECT_EQ(curve.values[3], std::complex<float>(0, 0));          // 1.5 between 3j and 0: the upper
    EXPECT_EQ(curve.values[5], std::complex<float>(4, 0));          // 2.5 between 0 and 4: the upper
}

TEST(ComplexCurve, ImpulseResponseOfAFlatSpectrumIsTheUnitImpulse)
{
    const ComplexCurve flat = curveOf(48000.0, 8193, [](int, double) { return std::complex<float>(1, 0); });
    const ImpulseResponse ir = flat.impulseResponse();
    // 8193 bins from DC to Nyquist describe 2 * 8192 real samples.
    ASSERT_EQ(ir.samples.size(), 16384);
    EXPECT_EQ(ir.samplingData, flat.samplingData);
    EXPECT_NEAR(ir.samples[0], 1.0f, 1e-6);
    for (int i = 1; i < ir.samples.size(); ++i)
        ASSERT_NEAR(ir.samples[i], 0.0f, 1e-6) << i;
}

TEST(ComplexCurve, DelayedImpulseHasEnergyCentreAndOnsetAtItsDelay)
{
    const ComplexCurve curve = delayedImpulse();
    EXPECT_NEAR(curve.energyCentreMs(), 1.0, 1e-4);
    // The onset falls on a whole sample, 48 / 48 per ms, so it is exact, whereas the energy centre
    // is a computed mean and gets a tolerance.
    EXPECT_DOUBLE_EQ(curve.onsetMs(), 1.0);

    const ImpulseResponse ir = curve.impulseResponse();
    EXPECT_NEAR(ir.samples[48], 1.0f, 1e-5);
}

TEST(ComplexCurve, AllZeroCurveHasNoOnsetAndEnergyCentreZero)
{
    const ComplexCurve zero = curveOf(48000.0, 8193, [](int, double) { return std::complex<float>(); });
    // With no onset the result is the full length of the response: 16384 samples at 48 per ms,
    // about 341.3 ms. Callers cannot tell silence by a zero here.
    EXPECT_DOUBLE_EQ(zero.onsetMs(), 16384 / 48.0);
    EXPECT_EQ(zero.energyCentreMs(), 0.0);
    EXPECT_TRUE(ComplexCurve().impulseResponse().samples.isEmpty());
    EXPECT_EQ(ComplexCurve().energyCentreMs(), 0.0);
}

TEST(PassbandNormalisation, BringsThePassbandMeanToOne)
{
    // Magnitude 4 from bin 100 to 4000, nothing elsewhere.
    const ComplexCurve band = curveOf(48000.0, 8193, [](int i, double) {
        return std::complex<float>(i >= 100 && i <= 4000 ? 4.0f : 0.0f, 0.0f);
    });
    // The third-octave smoothing widens the passband by a few per cent at each
    // end, so the mean over it falls a little below 4.
    const double factor = passbandNormalisation(band);
    EXPECT_GT(factor, 0.25);
    // An ideal mean of 4 would give 0.25. The smoothed edges lower the mean, which raises the
    // factor; 0.29 still demands a mean above 3.4.
    EXPECT_LT(factor, 0.29);

    // A purely imaginary value shows that the magnitude counts, not the real part: 1 / 0.5 = 2.
    const ComplexCurve flat = curveOf(48000.0, 8193, [](int, double) { return std::complex<float>(0, 0.5f); });
    EXPECT_NEAR(passbandNormalisation(flat), 2.0, 1e-6);
}

TEST(PassbandNormalisation, CurveWithoutPassbandGivesOne)
{
    const ComplexCurve zero = curveOf(48000.0, 8193, [](int, double) { return std::complex<float>(); });
    // Silence and an empty curve fall back to a neutral factor instead of dividing by zero.
    EXPECT_EQ(passbandNormalisation(zero), 1.0);
    EXPECT_EQ(passbandNormalisation(ComplexCurve()), 1.0);
}

TEST(LogSpacedFrequencies, ReturnsTheSpacedList)
{
    const QList<double> f = logSpacedFrequencies(3, 20.0, 20000.0);
    ASSERT_EQ(f.size(), 3);
    EXPECT_DOUBLE_EQ(f[0], 20.0);
    // Neighbours share a constant ratio, here the square root of 1000, so the middle point is 20 *
    // 31.62.
    EXPECT_NEAR(f[1], 632.456, 1e-3);
    EXPECT_NEAR(f[2], 20000.0, 1e-9);
    EXPECT_TRUE(logSpacedFrequencies(0, 20.0, 20000.0).isEmpty());
    // A single point is the lower limit; the upper one is then not reached.
    EXPECT_EQ(logSpacedFrequencies(1, 20.0, 20000.0), QList<double>{20.0});
}
