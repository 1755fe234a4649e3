/*
 * Checks the design of crossover FIR filters, first the numerical steps and then
 * designCrossoverFir as a whole. Targets come from FunctionTarget, which wraps a formula, and
 * measurements from delayCurve or an IIR roll-off, so the expected taps can be stated in advance.
 * A design with zero target delay is minimum phase; with a positive delay the impulse is placed at
 * that time. Several tests design twice with the same settings object and change one option in
 * between, so earlier assignments stay in force for the later design.
 */
#include "tebik/dsp/design/crossoverfirdesign.h"
#include "tebik/dsp/design/crossovertarget.h"
#include "tebik/dsp/design/firdesignsettings.h"
#include "tebik/dsp/filters/firfilter.h"
#include "tebik/dsp/filters/iirfilter.h"

#include "testutil.h"

#include <algorithm>
#include <cmath>
#include <functional>

using namespace Tebik;

namespace {

constexpr double kPi = 3.14159265358979323846;

//! A target given by a function of omega.
class FunctionTarget : public CrossoverTarget
{
public:
    explicit FunctionTarget(std::function<std::complex<double>(double)> f)
        : mF(std::move(f))
    {
    }
    // Omega is in rad/s, the unit IirFilter::response() takes in band().
    std::complex<double> response(double omega) const override { return mF(omega); }
    double lowerFrequency() const override { return 20.0; }
    double upperFrequency() const override { return 20000.0; }

private:
    std::function<std::complex<double>(double)> mF;
};

SamplingMetaData grid48()
{
    return crossoverDesignGrid(48000.0);
}

// Builds a spectrum of magnitude 1 with the phase of a pure delay. A delay of 0 gives all ones,
// which serves as a perfectly flat measurement.
std::vector<std::complex<float>> delayCurve(double samples)
{
    const SamplingMetaData g = grid48();
    std::vector<std::complex<float>> v(g.nSamples);
    // The phase is computed in double and narrowed at the end, which avoids accumulating float
    // error over thousands of bins.
    for (quint64 i = 0; i < g.nSamples; ++i)
        v[i] = std::polar(1.0f, static_cast<float>(-static_cast<double>(i) * g.angularStep * samples / g.sr));
    return v;
}

// Compares absolute values, so an inverted impulse is found as well. On a tie the first tap wins.
std::size_t peakTap(const FirFilter &fir)
{
    const auto &t = fir.taps();
    return static_cast<std::size_t>(
        std::max_element(t.begin(), t.end(), [](float a, float b) { return std::abs(a) < std::abs(b); })
        - t.begin());
}

// A Linkwitz-Riley band 200 Hz ... 5 kHz at 48 kHz.
std::complex<double> band(double w)
{
    const SamplingMetaData g = grid48();
    // Type 1 is the high-pass and 0 the low-pass here, unlike in BiquadFilter, where both are
    // low-passes. Being static, the filters are built on the first call and reused for every later
    // frequency.
    static const IirFilter hp(200, 1, 3, 4, g);
    static const IirFilter lp(5000, 0, 3, 4, g);
    return hp.response(w) * lp.response(w);
}

} // namespace

TEST(CrossoverFirSteps, EnergyCentroidOfADelayIsTheDelay)
{
    std::vector<std::complex<double>> x(8193);
    // 8193 bins belong to a transform of 16384 points, so a delay of 48 samples turns bin i by 2
    // pi i 48 / 16384.
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = std::polar(1.0, -2.0 * kPi * static_cast<double>(i) * 48.0 / 16384.0);
    EXPECT_NEAR(spectrumEnergyCentroid(x), 48.0, 1e-6);
}

TEST(CrossoverFirSteps, ResampleTakesTheNearestPointAndStopsAtTheCurveEnd)
{
    const SamplingMetaData curve(48000.0, 5, 1.0, 0.0);
    const SamplingMetaData grid(48000.0, 10, 0.6, 0.0);
    // Each real part equals its index, so the result reveals which source point was picked. The
    // imaginary part of the last one shows that the complex value is copied whole.
    const std::vector<std::complex<float>> v{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 1}};
    const auto r = resampleCurve(v, curve, grid);
    ASSERT_EQ(r.size(), 10u);
    // e = 0, 0.6, 1.2, 1.8, 2.4, 3.0, 3.6, 4.2, then 4.8 >= 4.5 stops.
    const double expected[] = {0, 1, 1, 2, 2, 3, 4, 4, 0, 0};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(r[i].real(), expected[i]) << i;
    EXPECT_EQ(r[7].imag(), 1.0);
}

TEST(CrossoverFirSteps, SmoothingAveragesAFractionOfAnOctaveEachSide)
{
    std::vector<double> x(64);
    // The squares modulo 7 form an irregular pattern, so a span that is off by one point is
    // unlikely to give the same mean.
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = static_cast<double>(i * i % 7);
    // One octave each side of point 10 runs from 10 / 2 = 5 to 10 * 2 = 20, which is 16 points.
    // Point 0 spans nothing but itself and stays unchanged.
    const auto s = smoothFractionalOctave(x, 2.9296875, 1.0);
    EXPECT_EQ(s[0], x[0]);
    // Point 10 averages 5 ... 20.
    double sum = 0;
    for (int i = 5; i <= 20; ++i)
        sum += x[i];
    EXPECT_DOUBLE_EQ(s[10], sum / 16);
    // Near the end the span stops at the last point.
    sum = 0;
    // For point 50 the upper edge of 100 is cut to 63, and the sum is divided by the 39 points
    // really used. Dividing by the full span would pull the end towards zero.
    for (int i = 25; i <= 63; ++i)
        sum += x[i];
    EXPECT_DOUBLE_EQ(s[50], sum / 39);
}

TEST(CrossoverFirSteps, LegendreShapesCarryTheCondonShortleySign)
{
    const std::vector<float> t0(5, 0.0f);
    // Zero starting taps isolate the shape added by the first coefficient. The five taps are
    // spread evenly over u = -1 to 1, so u = 0.5 gives -0.866 and both ends give 0.
    const auto t = legendreShapedTaps(t0, {1, 0, 0, 0, 0, 0, 0, 0, 0});
    const double u[] = {-1, -0.5, 0, 0.5, 1};
    for (int k = 0; k < 5; ++k)
        EXPECT_NEAR(t[k], -std::sqrt(1 - u[k] * u[k]), 1e-6) << k;
    EXPECT_NEAR(associatedLegendreP1(2, 0.5), -3 * 0.5 * std::sqrt(0.75), 1e-12);
    EXPECT_NEAR(associatedLegendreP1(3, 0.3), -1.5 * (5 * 0.09 - 1) * std::sqrt(0.91), 1e-12);
}

TEST(CrossoverFirDesign, WithoutMeasurementRealisesTheTargetAloneAtTheTargetLevel)
{
    // A flat target of 0.5: the minimum-phase FIR is 0.5 times a unit impulse.
    const FunctionTarget flat([](double) { return std::complex<double>(0.5, 0.0); });
    FirDesignSettings settings;
    settings.targetDelay = 0.0;
    settings.taps = 256;
    // Without a measurement there is no sound pressure to relate to, so this level must leave the
    // taps unscaled.
    settings.targetSpl = 100.0;
    const auto none = designCrossoverFir({}, grid48(), settings, flat, grid48());
    ASSERT_EQ(none->taps().size(), 256u);
    EXPECT_NEAR(none->taps()[0], 0.5f, 1e-4);
    for (std::size_t i = 1; i < 256; ++i)
        ASSERT_NEAR(none->taps()[i], 0.0f, 1e-4) << i;
    EXPECT_EQ(none->latencySamples(), 0);

    // Mode 2 ignores the measurement altogether: supplying one must give taps identical to the
    // design without any.
    settings.equalizeMeasurement = 2;
    const auto off = designCrossoverFir(delayCurve(48), grid48(), settings, flat, grid48());
    EXPECT_EQ(off->taps(), none->taps());
}

TEST(CrossoverFirDesign, MinimumPhaseTapsFrontLoadTheEnergy)
{
    const FunctionTarget target(band);
    FirDesignSettings settings;
    settings.targetDelay = 0.0;
    settings.taps = 1024;
    const auto fir = designCrossoverFir({}, grid48(), settings, target, grid48());
    double early = 0, total = 0;
    for (std::size_t i = 0; i < fir->taps().size(); ++i) {
        const double e = double(fir->taps()[i]) * fir->taps()[i];
        total += e;
        if (i < 100)
            early += e;
    }
    // The first 100 of 1024 taps must hold more than 95 % of the energy; a linear-phase result
    // centred in the filter would fail.
    EXPECT_GT(early / total, 0.95);
}

TEST(CrossoverFirDesign, DelayedDesignPutsTheImpulseAtTheDelayInsideTheFlatWindow)
{
    const FunctionTarget target(band);
    FirDesignSettings settings;
    settings.targetDelay = 0.005;
    settings.taps = 1024;
    const auto fir = designCrossoverFir({}, grid48(), settings, target, grid48());
    const std::size_t peak = peakTap(*fir);
    // 5 ms at 48 kHz is 240 samples. The few samples of tolerance allow for the shape of the
    // band-limited impulse.
    EXPECT_NEAR(double(peak), 240.0, 4.0);
    ASSERT_EQ(fir->window().size(), 1024u);
    // The window must be exactly 1 around the impulse, otherwise it would attenuate the main part
    // of the response, while it closes to 0 at both ends.
    for (std::size_t i = 200; i < 300; ++i)
        ASSERT_EQ(fir->window()[i], 1.0f) << i;
    EXPECT_EQ(fir->window().front(), 0.0f);
    EXPECT_EQ(fir->window().back(), 0.0f);

    settings.windowing = false;
    const auto rect = designCrossoverFir({}, grid48(), settings, target, grid48());
    EXPECT_EQ(rect->window(), std::vector<float>(1024, 1.0f));
}

TEST(CrossoverFirDesign, MagnitudeAndPhaseModeTakesTheMeasuredDelayOut)
{
    const FunctionTarget target(band);
    FirDesignSettings settings;
    settings.targetDelay = 0.005;
    settings.taps = 1024;
    settings.smoothingOctFraction = 48;
    // In mode 0 the 48 samples of measured delay are compensated, so the peak moves to 240 - 48 =
    // 192. Mode 1 corrects magnitude alone and leaves it at 240.
    settings.equalizeMeasurement = 0;
    const auto phase = designCrossoverFir(delayCurve(48), grid48(), settings, target, grid48());
    EXPECT_NEAR(double(peakTap(*phase)), 192.0, 4.0);
    settings.equalizeMeasurement = 1;
    const auto magnitudeOnly = designCrossoverFir(delayCurve(48), grid48(), settings, target, grid48());
    EXPECT_NEAR(double(peakTap(*magnitudeOnly)), 240.0, 4.0);
}

TEST(CrossoverFirDesign, MeasurementScalesToTheTargetSplInPascal)
{
    const FunctionTarget target(band);
    FirDesignSettings settings;
    settings.targetDelay = 0.005;
    settings.taps = 512;
    // 100 dB relative to 20 micropascal is 2e-5 * 10^5 = 2 Pa. The measurement has magnitude 1, so
    // the taps of the scaled design must be twice those of the plain one.
    settings.targetSpl = 100.0;
    settings.equalizeMeasurement = 2;
    const auto plain = designCrossoverFir({}, grid48(), settings, target, grid48());
    settings.equalizeMeasurement = 1;
    const auto scaled = designCrossoverFir(delayCurve(0), grid48(), settings, target, grid48());
    for (std::size_t i = 0; i < 512; ++i)
        ASSERT_NEAR(scaled->taps()[i], 2.0f * plain->taps()[i], 1e-5f + 1e-4f * std::abs(plain->taps()[i])) << i;
}

TEST(CrossoverFirDesign, LowPassOnlyHoldsTheRollOffBelowTheUsableRange)
{
    const FunctionTarget flat([](double) { return std::complex<double>(1.0, 0.0); });
    // A flat target against a high-pass measurement asks for ever more gain towards low
    // frequencies, the case the option is meant to limit.
    const IirFilter rollOff(300, 1, 2, 2, grid48());
    const std::vector<std::complex<float>> measurement = rollOff.responses();
    FirDesignSettings settings;
    settings.targetDelay = 0.0;
    settings.taps = 8192;
    settings.windowing = false;
    settings.smoothingOctFraction = 48;
    settings.equalizeMeasurement = 1;

    const double binHz = 48000.0 / 16384.0;
    auto levelAt = [&](const FirFilter &fir, double hz) { return std::abs(fir.response(2 * kPi * hz)); };
    settings.lowPassOnly = true;
    const auto held = designCrossoverFir(measurement, grid48(), settings, flat, grid48());
    std::vector<double> d(measurement.size());
    for (std::size_t i = 0; i < d.size(); ++i)
        d[i] = std::abs(std::complex<double>(measurement[i]));
    const auto s = smoothFractionalOctave(d, binHz, 1.0);
    // Repeats the reference level independently: the peak of the octave-smoothed magnitude divided
    // by a fixed ratio. Below that level the correction is held at the gain belonging to w, so 60
    // Hz and 120 Hz share one expected value.
    const double w = *std::max_element(s.begin(), s.end()) / double(3.1627767f);
    const double expected = 2e-5 / w;
    EXPECT_NEAR(levelAt(*held, 60) / expected, 1.0, 0.05);
    EXPECT_NEAR(levelAt(*held, 120) / expected, 1.0, 0.05);

    settings.lowPassOnly = false;
    const auto rising = designCrossoverFir(measurement, grid48(), settings, flat, grid48());
    // Without the hold the inverse keeps rising towards DC; the ratio between these two points
    // would be about 1 if it were held.
    EXPECT_GT(levelAt(*rising, 60) / levelAt(*rising, 120), 3.0);
}

TEST(CrossoverFirDesign, SilentTargetGivesZeroTaps)
{
    const FunctionTarget silent([](double) { return std::complex<double>(0.0, 0.0); });
    FirDesignSettings settings;
    settings.taps = 128;
    // Covers both the minimum-phase and the delayed route. The comparison is exact, and a NaN from
    // a zero magnitude would fail it because NaN equals nothing.
    for (double delay : {0.0, 0.005}) {
        settings.targetDelay = delay;
        const auto fir = designCrossoverFir({}, grid48(), settings, silent, grid48());
        EXPECT_EQ(fir->taps(), std::vector<float>(128, 0.0f));
    }
}

TEST(CrossoverFirDesign, OptimiserKeepsAMetTarget)
{
    // A pure 5 ms delay is met exactly by the windowed impulse.
    const FunctionTarget delay([](double w) { return std::polar(1.0, -w * 0.005); });
    FirDesignSettings settings;
    settings.targetDelay = 0.005;
    settings.taps = 512;
    const auto plain = designCrossoverFir({}, grid48(), settings, delay, grid48());
    settings.useOptimizer = true;
    const auto optimised = designCrossoverFir({}, grid48(), settings, delay, grid48());
    ASSERT_EQ(optimised->taps().size(), 512u);
    // The optimiser starts from a solution that already meets the target, so it may move the taps
    // by no more than a small numerical amount and must leave the peak at 0.005 * 48000 = 240.
    for (std::size_t i = 0; i < 512; ++i)
        ASSERT_NEAR(optimised->taps()[i], plain->taps()[i], 2e-3) << i;
    EXPECT_EQ(peakTap(*optimised), 240u);
}
