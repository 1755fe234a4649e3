/*
 * Checks the target response of one crossover band against the same response put together by hand
 * from single filters. Each test fills a CrossoverPreset, builds a ChannelCrossoverTarget from the
 * preset and a band address, and in most cases compares both sides at the six frequencies of
 * kOmegas. The early tests cover the band alone: its edges, low-pass-only, equalisers, an unknown
 * characteristic and a missing item. The last two add neighbouring bands, whose weighted
 * corrections change the magnitude, and an extra filter that is applied at the end.
 */
#include "tebik/dsp/filters/biquadfilter.h"
#include "tebik/dsp/design/crossovertarget.h"
#include "tebik/dsp/filters/gaindelayphasefilter.h"
#include "tebik/dsp/filters/iirfilter.h"
#include "tebik/dsp/filters/serialfilter.h"
#include "tebik/preset/util/exception.h"

#include "crossoverpreset.h"
#include "testutil.h"

#include <QtGlobal>

#include <cmath>

using namespace Tebik;

namespace {

constexpr double kPi = 3.14159265358979323846;

// 8193 points from zero in steps of fs * pi / 8192 rad/s, so the last point is pi * fs, half the
// sampling rate. At 48000 that is 24000 Hz in steps of about 2.93 Hz.
SamplingMetaData gridOf(double fs)
{
    return SamplingMetaData(fs, 8193, fs * kPi / 8192, 0.0);
}

// Angular frequencies in rad/s, spread from 30 Hz to 15 kHz so that they fall below, inside and
// above the bands used here.
const double kOmegas[] = {2 * kPi * 30, 2 * kPi * 150, 2 * kPi * 500, 2 * kPi * 1200, 2 * kPi * 4000,
                          2 * kPi * 15000};

// Global because Qt takes the message handler as a plain function pointer, which can't carry
// captured state. A test has to clear it before use.
QStringList gWarnings;
void collectWarnings(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtWarningMsg)
        gWarnings << message;
}

} // namespace

TEST(ChannelCrossoverTarget, WithoutNeighboursIsTheProductOfTheTwoEdges)
{
    // A rate other than the fixture's default, so a target that ignored the preset's sample rate
    // would miss the filters built on the 96000 grid.
    ZuvTest::CrossoverPreset p(96000);
    const TIAddr xfir = p.addOutput(200, 2000, 4, 3);
    ChannelCrossoverTarget target(p.preset.get(), xfir);
    EXPECT_EQ(target.lowerFrequency(), 200.0);
    EXPECT_EQ(target.upperFrequency(), 2000.0);
    // After the frequency come 1 for high-pass or 0 for low-pass, then the characteristic and the
    // order: here a fourth-order Linkwitz-Riley high-pass at 200 Hz.
    const IirFilter hp(200, 1, 3, 4, gridOf(96000));
    const IirFilter lp(2000, 0, 3, 4, gridOf(96000));
    for (double w : kOmegas) {
        const auto expected = hp.response(w) * lp.response(w);
        EXPECT_NEAR(std::abs(target.response(w) - expected), 0.0, 1e-12) << w;
    }
}

TEST(ChannelCrossoverTarget, LowPassOnlyDropsTheHighPass)
{
    ZuvTest::CrossoverPreset p;
    // The lower edge of 300 Hz lies above the upper one of 150 Hz. With low-pass-only set it must
    // play no part, and the target reports 20 Hz as its lower end instead.
    const TIAddr xfir = p.addOutput(300, 150, 2, 2, true);
    ChannelCrossoverTarget target(p.preset.get(), xfir);
    EXPECT_EQ(target.lowerFrequency(), 20.0);
    EXPECT_EQ(target.upperFrequency(), 150.0);
    const IirFilter lp(150, 0, 2, 2, gridOf(48000));
    for (double w : kOmegas)
        EXPECT_NEAR(std::abs(target.response(w) - lp.response(w)), 0.0, 1e-12);
}

TEST(ChannelCrossoverTarget, OnlyActiveEqsMultiplyTheTarget)
{
    ZuvTest::CrossoverPreset p;
    const TIAddr xfir = p.addOutput(100, 5000);
    // The order matters: each target is built before the next equaliser is added, and plain is
    // still expected to show none of them later. A target therefore takes its filters from the
    // preset when it is constructed.
    ChannelCrossoverTarget plain(p.preset.get(), xfir);
    p.addEq(xfir, 4, 1000, 6, 2, false);
    ChannelCrossoverTarget inactive(p.preset.get(), xfir);
    p.addEq(xfir, 4, 800, -5, 1.5, true);
    ChannelCrossoverTarget active(p.preset.get(), xfir);
    // The filter takes quality before gain, the reverse of addEq, so 1.5 is the quality and -5 the
    // gain.
    const BiquadFilter bell(800, 4, 1.5, -5, gridOf(48000));
    for (double w : kOmegas) {
        // Compared exactly, not within a tolerance: an inactive equaliser has to be left out,
        // since even a multiplication by nearly one could change the last bits.
        EXPECT_EQ(inactive.response(w), plain.response(w));
        EXPECT_NEAR(std::abs(active.response(w) - plain.response(w) * bell.response(w)), 0.0, 1e-12);
    }
}

TEST(ChannelCrossoverTarget, UnknownCharacteristicIsLoggedOncePerEdgeAndActsAsButterworth)
{
    ZuvTest::CrossoverPreset p;
    const TIAddr xfir = p.addOutput(200, 2000, 3, 4);
    gWarnings.clear();
    // Installed around the construction alone and put back before the assertions, because a
    // failing ASSERT returns from the test and would leave the handler in place.
    const QtMessageHandler previous = qInstallMessageHandler(collectWarnings);
    ChannelCrossoverTarget target(p.preset.get(), xfir);
    qInstallMessageHandler(previous);
    // One warning for the high-pass and one for the low-pass.
    ASSERT_EQ(gWarnings.size(), 2);
    for (const QString &w : gWarnings)
        EXPECT_EQ(w, QStringLiteral("Unknown filter type encountered: 4"));
    const IirFilter hp(200, 1, 2, 3, gridOf(48000));
    const IirFilter lp(2000, 0, 2, 3, gridOf(48000));
    for (double w : kOmegas)
        EXPECT_NEAR(std::abs(target.response(w) - hp.response(w) * lp.response(w)), 0.0, 1e-12);
}

TEST(ChannelCrossoverTarget, MissingItemRaisesChildNotFound)
{
    ZuvTest::CrossoverPreset p;
    // Creates output 0 only. The address below asks for output 3, an index the description allows
    // but the preset does not hold.
    p.addOutput(200, 2000);
    EXPECT_THROW(ChannelCrossoverTarget(p.preset.get(),
                                        TIAddr{QStringLiteral("device"), QStringLiteral("output"), 3,
                                               QStringLiteral("crossover-fir")}),
                 ChildNotFoundError);
}

// With weight 1 the correction adds the full gap |wide| - |own| - |neighbour| to the own
// magnitude, which leaves |wide| - |neighbour|. With weight 0 the response must stay the same to
// the last bit.
TEST(ChannelCrossoverTarget, NeighbourWeightMovesTheMagnitudeAndKeepsThePhase)
{
    ZuvTest::CrossoverPreset p;
    const TIAddr low = p.addOutput(40, 500);
    const TIAddr mid = p.addOutput(500, 3000);
    ChannelCrossoverTarget plain(p.preset.get(), mid);
    ChannelCrossoverTarget none(p.preset.get(), mid);
    none.setLowerNeighbour(low, 0.0);
    ChannelCrossoverTarget full(p.preset.get(), mid);
    full.setLowerNeighbour(low, 1.0);

    // The wide band runs from the neighbour's high-pass to this output's low-pass.
    const IirFilter wideHp(40, 1, 3, 4, gridOf(48000));
    const IirFilter ownLp(3000, 0, 3, 4, gridOf(48000));
    const IirFilter lowHp(40, 1, 3, 4, gridOf(48000));
    const IirFilter lowLp(500, 0, 3, 4, gridOf(48000));
    int checked = 0;
    for (double w : kOmegas) {
        EXPECT_EQ(none.response(w), plain.response(w));
        const double wide = std::abs(wideHp.response(w) * ownLp.response(w));
        const double neighbour = std::abs(lowHp.response(w) * lowLp.response(w));
        // A negative difference can't be a magnitude; it would turn the phase by half a turn, so
        // such points would not fit the two checks below.
        if (wide < neighbour)
            continue;
        ++checked;
        const auto h = full.response(w);
        EXPECT_NEAR(std::abs(h), wide - neighbour, 1e-12) << w;
        // The angle of a value this close to zero is mostly rounding error, so the phase is
        // compared only above it.
        if (std::abs(h) > 1e-9) {
            // The remainder folds the difference into -pi to pi, so two angles a full turn apart
            // count as equal.
            EXPECT_NEAR(std::remainder(std::arg(h) - std::arg(plain.response(w)), 2 * kPi), 0.0, 1e-9);
        }
    }
    // Keeps the test from passing with nearly all frequencies skipped.
    EXPECT_GE(checked, 3);
}

TEST(ChannelCrossoverTarget, LowerCorrectionThenUpperThenExtraFilter)
{
    ZuvTest::CrossoverPreset p;
    const TIAddr low = p.addOutput(40, 500);
    const TIAddr mid = p.addOutput(500, 3000);
    const TIAddr high = p.addOutput(3000, 16000);
    ChannelCrossoverTarget target(p.preset.get(), mid);
    target.setLowerNeighbour(low, 0.3);
    target.setUpperNeighbour(high, 0.6);
    auto extra = std::make_shared<GainDelayPhaseFilter>(gridOf(48000), 0.001, 0.5, 0.0);
    target.setExtraFilter(extra);

    SerialFilter main(standardGrid());
    main.appendFilter(std::make_shared<IirFilter>(500, 1, 3, 4, gridOf(48000)));
    main.appendFilter(std::make_shared<IirFilter>(3000, 0, 3, 4, gridOf(48000)));
    // Adds a weighted share of the level gap along the phase of h. With |wide| 1, |h| 0.5, |n| 0.3
    // and weight 0.3 the gap is 0.2, r is 0.06 and the magnitude becomes 0.56 at an unchanged
    // angle.
    auto correct = [](std::complex<double> h, std::complex<double> n, std::complex<double> wide, double weight) {
        const double r = (std::abs(wide) - std::abs(h) - std::abs(n)) * weight;
        return h + r * std::polar(1.0, std::arg(h));
    };
    auto band = [](double lo, double hi, double w) {
        return IirFilter(lo, 1, 3, 4, gridOf(48000)).response(w) * IirFilter(hi, 0, 3, 4, gridOf(48000)).response(w);
    };
    for (double w : kOmegas) {
        std::complex<double> h = main.response(w);
        // The wide band joins the neighbour's outer edge to this band's far edge: 40 to 3000 Hz
        // for the lower neighbour, 500 to 16000 Hz for the upper. The second step starts from the
        // result of the first, so swapping them gives other numbers.
        h = correct(h, band(40, 500, w), band(40, 3000, w), 0.3);
        h = correct(h, band(3000, 16000, w), band(500, 16000, w), 0.6);
        // Multiplied in last, so the corrections see the magnitude without it; applied earlier it
        // would change the gap they fill.
        h *= extra->response(w);
        EXPECT_NEAR(std::abs(target.response(w) - h), 0.0, 1e-12) << w;
    }
}
