#include "tebik/dsp/filters/firfilter.h"
#include "tebik/dsp/kernels/realfft.h"

#include "logcapture.h"
#include "testutil.h"

#include <cmath>
#include <stdexcept>

using namespace Tebik;

namespace {
constexpr double kPi = 3.14159265358979323846;
}

TEST(FilterFir, IdentityRespondsOneEverywhere)
{
    for (const unsigned n : {1u, 512u}) {
        const auto fir = makeIdentityFir(n, standardGrid());
        ASSERT_EQ(fir->taps().size(), n);
        EXPECT_EQ(fir->taps()[0], 1.0f);
        EXPECT_EQ(fir->latency(), 0.0);
        const auto r = fir->responses();
        ASSERT_EQ(r.size(), 8193u);
        for (const auto &v : r)
            ASSERT_EQ(v, std::complex<float>(1.0f, 0.0f));
    }
    EXPECT_THROW(makeIdentityFir(0, standardGrid()), std::out_of_range);
}

TEST(FilterFir, DelayedImpulseMatchesClosedForm)
{
    const SamplingMetaData grid(44100.0, 1025);
    const auto fir = firFromTaps({0.0f, 0.0f, 0.0f, 0.5f}, grid, true);
    EXPECT_EQ(fir->latencySamples(), 0);
    for (quint64 i = 0; i < grid.nSamples; i += 37) {
        const double w = i * grid.angularStep;
        const std::complex<double> expected = 0.5 * std::polar(1.0, -3.0 * w / grid.sr);
        const std::complex<double> actual = fir->response(w);
        ASSERT_LE(std::abs(actual - expected), 1e-6) << i;
    }
}

TEST(FilterFir, LatencyAndWindow)
{
    const std::vector<float> taps{0.1f, 0.2f, 0.4f, 0.2f, 0.1f};
    const auto delayed = firFromTaps(taps, standardGrid(), false, {1.0f, 0.5f});
    EXPECT_EQ(delayed->latencySamples(), 2);
    EXPECT_DOUBLE_EQ(delayed->latency(), 2.0 / 48000.0);
    EXPECT_EQ(delayed->taps(), taps);
    EXPECT_EQ(delayed->window(), (std::vector<float>{1.0f, 0.5f}));
    const auto direct = firFromTaps(taps, standardGrid(), true);
    EXPECT_EQ(direct->latencySamples(), 0);
    EXPECT_TRUE(direct->window().empty());
}

TEST(FilterFir, LookupOutsideTheGridWarnsAndGivesZero)
{
    const auto fir = firFromTaps({1.0f, -1.0f}, standardGrid(), true);
    const double step = standardGrid().angularStep;
    EXPECT_EQ(fir->response(-0.4 * step), fir->response(0.0));
    for (const double w : {48000.0 * kPi + step, -step, 1e300, std::nan("")}) {
        // Through Qt's logging, so the application's log file receives it.
        ZuvTest::LogCapture log;
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(fir->response(w), std::complex<double>(0.0, 0.0));
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(err.find("WARNING"), std::string::npos) << err;
        ASSERT_EQ(log.lines().size(), 1);
        EXPECT_TRUE(log.lines().first().startsWith(QStringLiteral("requested filter frequency ")))
            << log.lines().first().toStdString();
        EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral(" out of range.")));
    }
}

TEST(FilterFir, TapsBeyondTheTransformKeptButIgnored)
{
    const SamplingMetaData grid(48000.0, 5); // transform size 8
    std::vector<float> taps(10, 0.25f);
    const auto longFir = firFromTaps(taps, grid, true);
    const auto shortFir = firFromTaps(std::vector<float>(8, 0.25f), grid, true);
    EXPECT_EQ(longFir->taps().size(), 10u);
    EXPECT_EQ(longFir->responses(), shortFir->responses());
}

TEST(FilterFir, RealFftRoundTrip)
{
    const RealFft fft(9);
    ASSERT_EQ(fft.transformSize(), 16u);
    std::vector<float> x(16);
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = std::sin(0.7f * i) + 0.1f * i;
    const auto bins = fft.forward(x);
    ASSERT_EQ(bins.size(), 9u);
    double sum = 0;
    for (const float v : x)
        sum += v;
    EXPECT_NEAR(bins[0].real(), sum, 1e-4); // unscaled forward transform
    const auto back = fft.inverse(bins);
    ASSERT_EQ(back.size(), 16u);
    for (std::size_t i = 0; i < x.size(); ++i)
        EXPECT_NEAR(back[i], x[i], 1e-5) << i;
    EXPECT_THROW(RealFft(1), std::invalid_argument);
}

TEST(FilterFir, FftOfAnotherGridSizeIsRefused)
{
    const RealFft fft(4097);
    EXPECT_THROW(FirFilter(standardGrid(), {1.0f}, fft, 0), std::invalid_argument);
}

TEST(FilterFir, InterpolatedResponse)
{
    const SamplingMetaData grid(48000.0, 5); // 5 stored values
    const double step = grid.angularStep;
    const auto fir = firFromTaps({1.0f, 0.5f, -0.25f}, grid, true);
    const auto values = fir->responses();
    for (int i = 0; i < 5; ++i) {
        const std::complex<double> at = fir->interpolatedResponse(i * step);
        EXPECT_LT(std::abs(at - std::complex<double>(values[i].real(), values[i].imag())), 1e-6) << i;
    }
    EXPECT_NO_THROW(fir->interpolatedResponse(-0.5 * step)); // index 0, extrapolated towards it
    EXPECT_THROW(fir->interpolatedResponse(5.0 * step), std::out_of_range);
    EXPECT_THROW(fir->interpolatedResponse(-1.5 * step), std::out_of_range);
    EXPECT_THROW(fir->interpolatedResponse(std::nan("")), std::out_of_range);
}

TEST(FilterFir, InterpolationUnwrapsPhaseAndSkipsZeros)
{
    // Taps whose response holds phases 170 and -170 degrees at bins 1 and 2.
    const SamplingMetaData grid(48000.0, 5); // K = 8
    const RealFft fft(5);
    std::vector<std::complex<float>> spectrum(5);
    spectrum[1] = std::polar(2.0f, float(170.0 * kPi / 180.0));
    spectrum[2] = std::polar(2.0f, float(-170.0 * kPi / 180.0));
    const FirFilter fir(grid, fft.inverse(spectrum), fft, 0);
    const std::complex<double> mid = fir.interpolatedResponse(1.5 * grid.angularStep);
    EXPECT_NEAR(std::abs(mid), 2.0, 1e-5);
    EXPECT_NEAR(std::abs(std::arg(mid)), kPi, 1e-5); // 180 degrees, not 0

    // A zero neighbour: the nearer stored value instead of a log of 0.
    const SamplingMetaData small(48000.0, 3); // K = 4, the Nyquist bin of {0.5, 0.5} is exactly 0
    const auto pair = firFromTaps({0.5f, 0.5f}, small, true);
    const std::complex<float> v1 = pair->responses()[1];
    ASSERT_EQ(pair->responses()[2], std::complex<float>(0.0f, 0.0f));
    EXPECT_EQ(pair->interpolatedResponse(1.4 * small.angularStep), std::complex<double>(v1.real(), v1.imag()));
    EXPECT_EQ(pair->interpolatedResponse(1.6 * small.angularStep), std::complex<double>(0.0, 0.0));
}

TEST(FilterFir, EnergyCentroidAndPeak)
{
    const auto fir = firFromTaps({0.0f, 1.0f, 0.0f, 1.0f}, standardGrid(), true);
    EXPECT_DOUBLE_EQ(fir->energyCentroid(), 2.0);
    EXPECT_NEAR(fir->peakMagnitude(), 2.0f, 1e-6f); // both taps add up at 0 Hz
    const auto silent = firFromTaps({0.0f, 0.0f}, standardGrid(), true);
    EXPECT_TRUE(std::isnan(silent->energyCentroid()));
    EXPECT_EQ(silent->peakMagnitude(), 0.0f);
}
