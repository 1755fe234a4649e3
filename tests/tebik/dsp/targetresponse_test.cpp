/*
 * Checks the target curve built from an AutoEqConfig: the product of a low and a high cut-off, a
 * tilt in dB per octave and a chain of optional equaliser bands. Most tests start from
 * firstOrderBand(), change one aspect and compare with separately built filters or with an
 * untilted target. The last test covers applyFilterToCurve(), which multiplies a list of complex
 * values by a filter's response. Frequencies in the configuration and in curves are in Hz, whereas
 * response() takes radians per second.
 */
#include "tebik/dsp/design/autoeqconfig.h"
#include "tebik/dsp/filters/biquadfilter.h"
#include "tebik/dsp/filters/gaindelayphasefilter.h"
#include "tebik/dsp/filters/iirfilter.h"
#include "tebik/dsp/filters/serialfilter.h"
#include "tebik/dsp/design/targetresponse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

using namespace Tebik;

namespace {

constexpr double kTwoPi = 6.283185307179586;

AutoEqConfig firstOrderBand(double slope)
{
    AutoEqConfig config;
    config.lowCutOffFilterChar = 2;
    config.lowCutOffFreq = 20.0;
    config.lowCutOffOrder = 1;
    config.highCutOffFilterChar = 2;
    config.highCutOffFreq = 20000.0;
    config.highCutOffOrder = 1;
    config.slopeDbOctave = slope;
    return config;
}

} // namespace

TEST(TargetResponse, FlatSlopeIsTheProductOfTheCutOffs)
{
    const TargetResponse target(firstOrderBand(0.0), standardGrid());
    // Characteristic 2 and order 1 repeat the configuration, while the second argument selects
    // high-pass (1) or low-pass (0).
    const IirFilter highPass(20.0, 1, 2, 1, standardGrid());
    const IirFilter lowPass(20000.0, 0, 2, 1, standardGrid());
    for (double f : {1000.0, 31.5, 15000.0}) {
        const double omega = kTwoPi * f;
        EXPECT_EQ(target.response(omega), lowPass.response(omega) * highPass.response(omega)) << f;
    }
    EXPECT_TRUE(target.eqChain().children().empty());
    EXPECT_EQ(target.latency(), 0.0);
    // One response for each point of the standard grid.
    EXPECT_EQ(target.responses().size(), 8193u);
}

TEST(TargetResponse, SlopeTiltsThroughOneKilohertz)
{
    const TargetResponse flat(firstOrderBand(0.0), standardGrid());
    const TargetResponse tilted(firstOrderBand(3.0), standardGrid());
    struct Case { double f; double slopeFactor; };
    // The factor is 10^(slope * log2(f / 1000) / 20). At 3 dB per octave, 2000 Hz gains 3 dB or
    // 1.41254, 500 Hz loses 3 dB, and 8000 Hz, three octaves up, gains 9 dB.
    const Case cases[] = {{1000.0, 1.0}, {2000.0, 1.41254}, {500.0, std::pow(10.0, -0.15)}, {8000.0, std::pow(10.0, 0.45)}};
    for (const Case &c : cases) {
        const double omega = kTwoPi * c.f;
        // Dividing by the flat target cancels the cut-offs and leaves the tilt alone.
        EXPECT_NEAR(std::abs(tilted.response(omega)) / std::abs(flat.response(omega)), c.slopeFactor, 1e-5) << c.f;
    }
    EXPECT_EQ(tilted.response(kTwoPi * 1000.0), flat.response(kTwoPi * 1000.0));
    EXPECT_DOUBLE_EQ(filterMagnitude(tilted, kTwoPi * 2000.0), std::abs(tilted.response(kTwoPi * 2000.0)));
}

TEST(TargetResponse, NegativeSlopeAtZeroFrequencyIsZero)
{
    // A falling slope grows without limit towards 0 Hz while the high-pass goes to zero there, and
    // infinity times zero would be NaN. The response must therefore come out as a plain zero.
    const TargetResponse target(firstOrderBand(-3.0), standardGrid());
    const std::complex<double> r = target.response(0.0);
    EXPECT_EQ(r.real(), 0.0);
    EXPECT_EQ(r.imag(), 0.0);
    EXPECT_FALSE(std::isnan(std::abs(TargetResponse(firstOrderBand(3.0), standardGrid()).response(0.0))));
}

TEST(TargetResponse, OnlyActiveBandsJoinTheChainInOrder)
{
    AutoEqConfig config = firstOrderBand(0.0);
    BiquadParam boost;
    boost.frequency = 100.0;
    boost.eqtype = 4;
    boost.quality = 1.0;
    boost.gain = 6.0;
    BiquadParam cut = boost;
    cut.frequency = 3000.0;
    cut.gain = -4.0;
    // The flag beside each band tells whether it is active. The first boost is skipped, and the
    // other two keep their list order, 3000 Hz before 100 Hz, instead of being sorted by
    // frequency.
    config.biquads = {{boost, false}, {cut, true}, {boost, true}};
    const TargetResponse target(config, standardGrid());
    ASSERT_EQ(target.eqChain().children().size(), 2u);
    EXPECT_EQ(dynamic_cast<const BiquadFilter &>(*target.eqChain().children()[0]).param().frequency, 3000.0);
    EXPECT_EQ(dynamic_cast<const BiquadFilter &>(*target.eqChain().children()[1]).param().frequency, 100.0);

    config.biquads = {{boost, false}, {cut, false}};
    const TargetResponse none(config, standardGrid());
    EXPECT_TRUE(none.eqChain().children().empty());
    const TargetResponse plain(firstOrderBand(0.0), standardGrid());
    EXPECT_EQ(none.response(kTwoPi * 3000.0), plain.response(kTwoPi * 3000.0));
}

TEST(TargetResponse, UnknownCharacteristicFailsAsTheCrossoverDoes)
{
    AutoEqConfig config = firstOrderBand(0.0);
    config.highCutOffFilterChar = 9;
    // The exception is a bare string pointer, so a handler for std::exception would not catch it.
    EXPECT_THROW(TargetResponse(config, standardGrid()), const char *);
}

TEST(ApplyFilterToCurve, MultipliesByTheResponseAtEachFrequency)
{
    const GainDelayPhaseFilter delay(standardGrid(), 0.001, 0.5);
    const QList<double> frequencies{0.0, 250.0, 1000.0};
    // There is one value more than there are frequencies; the fourth has no partner and must stay
    // as it is.
    QList<std::complex<double>> values{{2.0, 0.0}, {2.0, 0.0}, {0.0, 2.0}, {7.0, 7.0}};
    Tebil::applyFilterToCurve(values, frequencies, delay);
    for (int i = 0; i < frequencies.size(); ++i) {
        const std::complex<double> expected = (i == 2 ? std::complex<double>(0.0, 2.0) : 2.0)
                                              * delay.response(kTwoPi * frequencies[i]);
        EXPECT_NEAR(std::abs(values[i] - expected), 0.0, 1e-12) << i;
    }
    EXPECT_EQ(values[3], std::complex<double>(7.0, 7.0));

    QList<std::complex<double>> tooShort{{1.0, 0.0}};
    // One value cannot serve three frequencies, and the failed call must leave the list as it was.
    EXPECT_THROW(Tebil::applyFilterToCurve(tooShort, frequencies, delay), std::out_of_range);
    EXPECT_EQ(tooShort[0], std::complex<double>(1.0, 0.0));
}
