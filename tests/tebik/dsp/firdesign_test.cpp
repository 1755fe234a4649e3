#include "tebik/dsp/filters/biquadfilter.h"
#include "tebik/dsp/design/firdesign.h"
#include "tebik/dsp/design/firgrid.h"
#include "tebik/dsp/design/taperwindow.h"

#include "testutil.h"

#include <cmath>
#include <stdexcept>

using namespace Tebik;

namespace {

constexpr double kPi = 3.14159265358979323846;

double dB(double x)
{
    return 20.0 * std::log10(x);
}

} // namespace

TEST(FirDesignSteps, MirrorAndHermitianExtension)
{
    EXPECT_EQ(mirrorMagnitude({1, 2, 3, 4}), (std::vector<double>{1, 2, 3, 4, 3, 2}));
    const std::vector<std::complex<double>> x{{1, 9}, {2, 1}, {3, -2}, {4, 5}};
    const std::vector<std::complex<double>> expected{{1, 9}, {2, 1}, {3, -2}, {4, -5}, {3, 2}, {2, -1}};
    EXPECT_EQ(hermitianExtension(x), expected);
    EXPECT_THROW(mirrorMagnitude({1.0}), std::invalid_argument);
    EXPECT_THROW(hermitianExtension({}), std::invalid_argument);
}

TEST(FirDesignSteps, HalfTaperWindow)
{
    EXPECT_EQ(halfTaperWindow(1, 0.5f), std::vector<float>{0.0f});
    const auto w = halfTaperWindow(8, 0.5f);
    ASSERT_EQ(w.size(), 8u);
    // The fall starts at ceil(0.75 * 15) - 8 = 4.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(w[i], 1.0f) << i;
    EXPECT_LT(w[4], 1.0f);
    EXPECT_EQ(w[7], 0.0f);
    EXPECT_THROW(halfTaperWindow(0, 0.5f), std::out_of_range);
}

TEST(FirDesignSteps, TapsFromSpectrumNormalisesByTheBandAndChecksSizes)
{
    const SamplingMetaData grid(48000.0, 9); // K = 16, bins 3000 Hz apart
    const std::vector<std::complex<double>> flat(16, {4.0, 0.0});
    const std::vector<float> window{1.0f, 0.5f, 1.0f};
    // A flat spectrum is an impulse of height 4; the band 3-9 kHz holds bins 1 and 2.
    EXPECT_EQ(tapsFromSpectrum(flat, grid, window, {3000.0, 9000.0}), (std::vector<float>{1.0f, 0.0f, 0.0f}));
    EXPECT_EQ(tapsFromSpectrum(flat, grid, window, {-1.0, -1.0}), (std::vector<float>{4.0f, 0.0f, 0.0f}));

    struct Case
    {
        const char *what;
        std::vector<float> window;
        std::pair<double, double> band;
    };
    const Case cases[] = {
        {"window longer than the transform", std::vector<float>(17, 1.0f), {-1.0, -1.0}},
        {"band beyond the spectrum", window, {3000.0, 60000.0}},
        {"band without bins", window, {3000.0, 4000.0}},
        {"reversed band", window, {9000.0, 3000.0}},
    };
    for (const Case &c : cases)
        EXPECT_THROW(tapsFromSpectrum(flat, grid, c.window, c.band), std::out_of_range) << c.what;
}

TEST(FirDesignMinimumPhase, FlatMagnitudeOfAnyLevelIsTheUnitImpulse)
{
    const SamplingMetaData grid = standardGrid();
    for (const double level : {0.001, 1.0, 250.0}) {
        const auto fir = designMinimumPhaseFir(std::vector<double>(grid.nSamples, level), grid, 64, grid);
        const auto &taps = fir->taps();
        ASSERT_EQ(taps.size(), 64u);
        EXPECT_NEAR(taps[0], 1.0f, 1e-6f) << level;
        for (std::size_t i = 1; i < taps.size(); ++i)
            ASSERT_NEAR(taps[i], 0.0f, 1e-6f) << level << " tap " << i;
        EXPECT_EQ(fir->latency(), 0.0);
        EXPECT_TRUE(fir->window().empty());
    }
    const auto one = designMinimumPhaseFir(std::vector<double>(grid.nSamples, 1.0), grid, 1, grid);
    EXPECT_EQ(one->taps(), std::vector<float>{0.0f}); // the half window of length 1 is 0
}

TEST(FirDesignMinimumPhase, ReconstructsAKnownMinimumPhaseFilter)
{
    const SamplingMetaData grid = standardGrid();
    const BiquadFilter bell(1000.0, static_cast<int>(BiquadType::Bell), 1.0, 6.0, grid);
    std::vector<double> magnitude(grid.nSamples);
    for (quint64 i = 0; i < grid.nSamples; ++i)
        magnitude[i] = std::abs(bell.response(i * grid.angularStep));

    // The design normalises by the mean magnitude over the bins of 750-1500 Hz.
    const double binHz = grid.sr / 16384.0;
    double sum = 0.0;
    const auto k0 = static_cast<std::size_t>(750.0 / binHz);
    const auto k1 = static_cast<std::size_t>(1500.0 / binHz);
    for (std::size_t k = k0; k < k1; ++k)
        sum += magnitude[k];
    const double b = sum / double(k1 - k0);
    EXPECT_NEAR(b, 1.87883, 5e-6);

    const auto fir = designMinimumPhaseFir(magnitude, grid, 1024, grid);
    ASSERT_EQ(fir->taps().size(), 1024u);
    double worstDb = 0.0;
    double worstRad = 0.0;
    for (quint64 i = 0; i < grid.nSamples; ++i) {
        const double hz = i * binHz;
        if (hz < 20.0 || hz > 20000.0)
            continue;
        const std::complex<double> expected = bell.response(i * grid.angularStep) / b;
        const std::complex<double> actual = fir->response(i * grid.angularStep);
        worstDb = std::max(worstDb, std::abs(dB(std::abs(actual)) - dB(std::abs(expected))));
        worstRad = std::max(worstRad, std::abs(std::arg(actual / expected)));
    }
    EXPECT_LT(worstDb, 0.01);
    EXPECT_LT(worstRad, 0.001);

    // Any level of the same shape gives the same taps.
    std::vector<double> louder = magnitude;
    for (double &v : louder)
        v *= 37.5;
    const auto same = designMinimumPhaseFir(louder, grid, 1024, grid);
    for (std::size_t i = 0; i < 1024; ++i)
        ASSERT_NEAR(same->taps()[i], fir->taps()[i], 1e-5f) << i;
}

TEST(FirDesignMinimumPhase, ZerosAndSizeErrors)
{
    const SamplingMetaData grid = standardGrid();
    std::vector<double> notched(grid.nSamples, 1.0);
    for (std::size_t i = 2000; i < 3000; ++i)
        notched[i] = 0.0; // floored at 2^-52, never a log of 0
    const auto fir = designMinimumPhaseFir(notched, grid, 256, grid);
    for (const float t : fir->taps())
        ASSERT_TRUE(std::isfinite(t));

    EXPECT_THROW(designMinimumPhaseFir(notched, grid, 0, grid), std::out_of_range);
    EXPECT_THROW(designMinimumPhaseFir(notched, grid, 16385, grid), std::out_of_range);
    EXPECT_THROW(designMinimumPhaseFir({1.0}, grid, 1, grid), std::invalid_argument);
    // A magnitude too short for the 750-1500 Hz band.
    EXPECT_THROW(designMinimumPhaseFir(std::vector<double>(100, 1.0), grid, 16, grid), std::out_of_range);
}

TEST(FirDesignLinearPhase, UnitFilterPutsTheImpulseInTheMiddle)
{
    const FirGrid target(standardGrid());
    const auto unit = makeIdentityFir(1, standardGrid());
    for (const bool invert : {false, true}) {
        const auto fir = linearPhaseFirFromFilters(target, {unit.get()}, 512, invert);
        const auto &taps = fir->taps();
        ASSERT_EQ(taps.size(), 512u);
        EXPECT_NEAR(taps[256], invert ? -1.0f : 1.0f, 1e-6f);
        for (std::size_t i = 0; i < taps.size(); ++i)
            ASSERT_NEAR(taps[i], i == 256 ? taps[i] : 0.0f, 1e-6f) << i;
        EXPECT_EQ(fir->latencySamples(), 256);
        EXPECT_DOUBLE_EQ(fir->latency(), 256.0 / 48000.0);
    }
}

TEST(FirDesignLinearPhase, ProductOfFiltersAndSizeErrors)
{
    const SamplingMetaData grid = standardGrid();
    const FirGrid target(grid);
    // Two delays of 3 and 4 samples make one of 7: the impulse lands at n/2 + 7.
    const auto d3 = firFromTaps({0, 0, 0, 1}, grid, true);
    const auto d4 = firFromTaps({0, 0, 0, 0, 1}, grid, true);
    const auto fir = linearPhaseFirFromFilters(target, {d3.get(), d4.get()}, 64, false);
    EXPECT_NEAR(fir->taps()[39], 1.0f, 1e-5f);

    EXPECT_THROW(linearPhaseFirFromFilters(target, {}, 64, false), std::out_of_range);
    EXPECT_THROW(linearPhaseFirFromFilters(target, {d3.get()}, 16385, false), std::out_of_range);
    const auto coarse = makeIdentityFir(1, SamplingMetaData(48000.0, 4097));
    EXPECT_THROW(linearPhaseFirFromFilters(target, {coarse.get()}, 64, false), std::invalid_argument);
}
