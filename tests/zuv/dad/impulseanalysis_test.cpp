// The analyser's impulse analysis on synthetic spectra of a delayed impulse,
// with and without a source latency taken out.

#include "zuv/dad/delayalignment/impulseanalysis.h"

#include "logcapture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace Zuv::Dad;

//! The spectrum of a unit impulse after the given number of samples (fractional allowed).
std::vector<std::complex<double>> delayedImpulse(double samples)
{
    std::vector<std::complex<double>> h(kImpulseBins);
    for (int k = 0; k < kImpulseBins; ++k)
        h[k] = std::polar(1.0, -k * kImpulseAngularStep * samples / kImpulseSampleRate);
    return h;
}

TEST(ImpulseAnalysis, StartOfADelayedImpulseWithAndWithoutLatency)
{
    const struct
    {
        int delaySamples;
        double latency;
    } cases[] = {{0, 0.0}, {480, 0.0}, {480, 0.005}, {100, 0.2}};
    for (const auto &c : cases) {
        const double total = c.delaySamples + c.latency * kImpulseSampleRate;
        ZuvTest::LogCapture log;
        const ImpulseAnalysis analysis = analyseImpulse(delayedImpulse(total), c.latency);
        ASSERT_EQ(analysis.energies.size(), kImpulseSamples);
        ASSERT_EQ(analysis.times.size(), kImpulseSamples);
        EXPECT_EQ(analysis.phases.size(), kImpulseBins);
        EXPECT_NEAR(analysis.startMs, c.delaySamples / 48.0 + 1000.0 * c.latency, 1e-6) << c.delaySamples;
        // The energy of the impulse sits in its sample.
        const int peak = int(std::max_element(analysis.energies.cbegin(), analysis.energies.cend())
                             - analysis.energies.cbegin());
        EXPECT_EQ(peak, c.delaySamples);
        EXPECT_NEAR(analysis.energies.at(peak), 1.0, 1e-3);
        EXPECT_TRUE(log.contains(QtDebugMsg, QStringLiteral("Impulse Start @")));
    }
}

TEST(ImpulseAnalysis, TheTimeAxisStartsAtTheLatency)
{
    const ImpulseAnalysis analysis = analyseImpulse(delayedImpulse(240.0 + 240.0), 0.005);
    EXPECT_DOUBLE_EQ(analysis.times.first(), 5.0);
    EXPECT_NEAR(analysis.times.last(), 5.0 + 16383.0 / 48.0, 1e-9);
    EXPECT_NEAR(analysis.times.last(), 346.3, 0.05);
}

TEST(ImpulseAnalysis, AFirstSampleAboveTheThresholdStartsAtTheLatency)
{
    EXPECT_EQ(impulseStartIndex({1.0, 5.0, 2.0}), 0);
    EXPECT_EQ(impulseStartIndex({0.001, 0.05, 0.5, 5.0}), 2);
    // Exactly a hundredth is not above it.
    EXPECT_EQ(impulseStartIndex({0.01, 1.0}), 1);
    EXPECT_EQ(impulseStartIndex({}), 0);
    const ImpulseAnalysis flat = analyseImpulse(delayedImpulse(0.012 * kImpulseSampleRate), 0.012);
    EXPECT_DOUBLE_EQ(flat.startMs, 12.0);
}

} // namespace
