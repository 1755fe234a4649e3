/*
 * Checks the real and complex transforms against a directly summed DFT and against their own
 * inverses. RealFft is built from a number of spectrum points n and transforms 2 * (n - 1)
 * samples, while ComplexFft takes the transform length itself. Instances of one size are also
 * expected to share plans and to give identical numbers when pool threads create and run them at
 * the same time.
 */
#include "tebik/dsp/kernels/realfft.h"

#include "testutil.h"

#include <QRunnable>
#include <QThreadPool>

#include <atomic>
#include <cmath>
#include <random>
#include <stdexcept>

using namespace Tebik;

namespace {

constexpr double kPi = 3.14159265358979323846;

// The fixed seed makes a failing run repeatable with the same standard library.
std::vector<float> noise(std::size_t n, unsigned seed)
{
    std::mt19937 engine(seed);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    std::vector<float> x(n);
    for (float &v : x)
        v = dist(engine);
    return x;
}

} // namespace

TEST(RealFft, ForwardEqualsDirectDftAndInverseUndoesIt)
{
    const RealFft fft(9); // K = 16
    ASSERT_EQ(fft.transformSize(), 16u);
    const std::vector<float> x = noise(16, 7);
    const auto bins = fft.forward(x);
    ASSERT_EQ(bins.size(), 9u);
    for (std::size_t k = 0; k < 9; ++k) {
        // Starts at zero and sums in double, so the tolerance of 1e-5 is left to the float
        // transform.
        std::complex<double> direct;
        for (std::size_t m = 0; m < 16; ++m)
            direct += static_cast<double>(x[m]) * std::polar(1.0, -2.0 * kPi * k * m / 16.0);
        EXPECT_NEAR(bins[k].real(), direct.real(), 1e-5) << k;
        EXPECT_NEAR(bins[k].imag(), direct.imag(), 1e-5) << k;
    }
    // Bin 0 is the plain sum and bin 8 the sum with alternating signs of real samples, so both
    // must be exactly real.
    EXPECT_EQ(bins[0].imag(), 0.0f);
    EXPECT_EQ(bins[8].imag(), 0.0f);

    // The inverse reads the full Hermitian spectrum and scales by 1/K; the
    // imaginary parts of the end bins are ignored.
    auto modified = bins;
    modified[0].imag(5.0f);
    modified[8].imag(-3.0f);
    const auto back = fft.inverse(modified);
    ASSERT_EQ(back.size(), 16u);
    for (std::size_t m = 0; m < 16; ++m)
        EXPECT_NEAR(back[m], x[m], 1e-6) << m;
    // One point would mean a transform of 2 * (1 - 1) = 0 samples.
    EXPECT_THROW(RealFft(1), std::invalid_argument);
}

TEST(RealFft, RoundTripAtTheGridSizes)
{
    // These point counts give transforms of 16384 and 65536 samples.
    for (const quint64 points : {8193ull, 32769ull}) {
        const RealFft fft(points);
        const std::vector<float> x = noise(fft.transformSize(), 3);
        const auto back = fft.inverse(fft.forward(x));
        ASSERT_EQ(back.size(), x.size());
        double worst = 0.0;
        for (std::size_t i = 0; i < x.size(); ++i)
            worst = std::max(worst, std::abs(double(back[i]) - double(x[i])));
        EXPECT_LT(worst, 1e-5) << points;
    }
}

TEST(RealFft, InstancesOfOneSizeShareOnePlanAcrossThreads)
{
    const RealFft a(8193);
    const RealFft b(8193);
    const RealFft other(4097);
    EXPECT_TRUE(a.sharesPlansWith(b));
    EXPECT_FALSE(a.sharesPlansWith(other));

    // Instances made and run on pool threads at once get the same plans and
    // the same numbers as a lone instance.
    const std::vector<float> x = noise(16384, 11);
    const auto expected = a.forward(x);
    std::atomic<int> mismatches{0};
    std::atomic<int> foreignPlans{0};
    QThreadPool *pool = QThreadPool::globalInstance();
    for (int t = 0; t < 8; ++t) {
        // The tasks capture the input, the expected bins and the counters by reference, so
        // waitForDone() has to return before these locals go away. Mismatches are counted in
        // atomics, and the assertions run on the test thread afterwards.
        pool->start(QRunnable::create([&] {
            const RealFft own(8193);
            if (!own.sharesPlansWith(a))
                ++foreignPlans;
            for (int r = 0; r < 20; ++r) {
                // Exact comparison is intended: a shared plan must give the same bits in each of
                // the 8 * 20 = 160 runs.
                if (own.forward(x) != expected)
                    ++mismatches;
            }
        }));
    }
    pool->waitForDone();
    EXPECT_EQ(foreignPlans.load(), 0);
    EXPECT_EQ(mismatches.load(), 0);
}

TEST(ComplexFft, MatchesDirectDftWithScaledInverse)
{
    // Twelve is not a power of two, so the transform must also handle mixed factors.
    const std::size_t k = 12;
    const ComplexFft fft(k);
    std::vector<std::complex<double>> x(k);
    for (std::size_t i = 0; i < k; ++i)
        x[i] = {std::sin(0.3 * i), std::cos(1.7 * i) - 0.2};
    const auto f = fft.forward(x);
    for (std::size_t n = 0; n < k; ++n) {
        std::complex<double> direct;
        for (std::size_t m = 0; m < k; ++m)
            direct += x[m] * std::polar(1.0, -2.0 * kPi * n * m / double(k));
        EXPECT_LT(std::abs(f[n] - direct), 1e-12) << n;
    }
    // Without the scaling by 1/12 the round trip would return twelve times the input.
    const auto back = fft.inverse(f);
    for (std::size_t i = 0; i < k; ++i)
        EXPECT_LT(std::abs(back[i] - x[i]), 1e-14) << i;
    // The input length must match the size given at construction; 13 values for a size of 12 are
    // refused.
    EXPECT_THROW(fft.forward(std::vector<std::complex<double>>(k + 1)), std::invalid_argument);
    EXPECT_THROW(ComplexFft(1), std::invalid_argument);
}
