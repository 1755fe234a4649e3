/*
 * Checks that a channel's filter chain responds as the product of its crossovers, EQs, FIR and
 * gain stage, and that its settings stay independent of each other. Gain, delay, inversion and the
 * level constants all end up in the one gain stage, so the tests compare what the stack reports
 * with what that stage really holds. Filters are shared between a stack and its copy, while the
 * gain stage belongs to one stack. The helpers build small filters on one common grid, which the
 * response comparison also steps through.
 */
#include "tebil/speakerdefs/components/channelfilterstack.h"

#include "tebik/dsp/filters/biquadfilter.h"
#include "tebik/dsp/filters/gaindelayphasefilter.h"
#include "tebik/dsp/filters/iirfilter.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

using Tebil::ChannelFilterStack;
using Tebik::Filter;

namespace {

// The filters here must use the grid of a fresh stack, which the first test confirms; otherwise
// their responses would belong to other frequencies.
const Tebik::SamplingMetaData grid = Tebik::standardGrid();

// The tests pass 1 for the filters they call hp and 0 for the one they call lp.
std::shared_ptr<Filter> crossover(double f, int passType)
{
    return std::make_shared<Tebik::IirFilter>(f, passType, 3, 4, grid);
}

std::shared_ptr<Filter> bell(double f, double gain)
{
    return std::make_shared<Tebik::BiquadFilter>(f, 4, 2.0, gain, grid);
}

// A plain delay fills the FIR slot in these tests: its latency is simply t, so expected sums are
// easy to state.
std::shared_ptr<Filter> delayFilter(double t)
{
    return std::make_shared<Tebik::GainDelayPhaseFilter>(grid, t);
}

// The stack's responses against the product of the given members over the whole grid.
void expectResponseIsProduct(const ChannelFilterStack &stack, const std::vector<const Filter *> &members)
{
    // Takes bins 0, 7, 14 and so on, which spans the grid at a seventh of the cost. The tolerance
    // allows for the stack multiplying its members in another order.
    for (quint64 i = 0; i < grid.nSamples; i += 7) {
        const double w = static_cast<double>(i) * grid.angularStep;
        std::complex<double> expected(1.0, 0.0);
        for (const Filter *m : members)
            expected *= m->response(w);
        const std::complex<double> got = stack.response(w);
        ASSERT_TRUE(ZuvTest::nearRel(got.real(), expected.real(), 1e-12, 1e-12)) << "bin " << i;
        ASSERT_TRUE(ZuvTest::nearRel(got.imag(), expected.imag(), 1e-12, 1e-12)) << "bin " << i;
    }
}

// Level of the stage as it is applied, with the level constants included, whereas gainDb() reports
// the stack's own gain without them.
double stageLevelDb(const ChannelFilterStack &s)
{
    return 20.0 * std::log10(s.gainStage()->gain());
}

} // namespace

TEST(ChannelFilterStack, FreshStackIsAUnityGainStage)
{
    const ChannelFilterStack stack;
    EXPECT_EQ(stack.children().size(), 1u);
    EXPECT_EQ(stack.children()[0], stack.gainStage());
    EXPECT_EQ(stack.gainStageIndex(), 0);
    EXPECT_DOUBLE_EQ(stack.gainDb(), 0.0);
    EXPECT_DOUBLE_EQ(stack.delay(), 0.0);
    EXPECT_FALSE(stack.isInverted());
    EXPECT_EQ(stack.fir(), nullptr);
    EXPECT_EQ(stack.gainStage()->grid(), grid);
    const auto r = stack.responses();
    ASSERT_EQ(r.size(), 8193u);
    // Exact comparison is intended: a fresh stage must not bring in even a rounding error.
    for (const auto &v : r)
        ASSERT_EQ(v, std::complex<float>(1.0f, 0.0f));
}

TEST(ChannelFilterStack, ResponseIsTheProductOfItsMembersInEveryRole)
{
    ChannelFilterStack stack;
    const auto hp = crossover(80.0, 1);
    const auto lp = crossover(1200.0, 0);
    const auto eq = bell(400.0, -4.5);
    const auto fir = delayFilter(0.0013);
    // The EQ is added between the crossovers on purpose: each role must still list its own filters
    // in the order they were added.
    stack.addCrossover(hp);
    stack.addEq(eq);
    stack.addCrossover(lp);
    stack.setFir(fir);
    stack.setGainDb(-3.0);
    stack.setDelay(0.004);
    stack.setInverted(true);

    EXPECT_EQ(stack.crossoverFilters(), (std::vector<Filter *>{hp.get(), lp.get()}));
    EXPECT_EQ(stack.eqFilters(), (std::vector<Filter *>{eq.get()}));
    // Two crossovers, one EQ, the FIR and the gain stage.
    EXPECT_EQ(stack.children().size(), 5u);
    expectResponseIsProduct(stack, {hp.get(), lp.get(), eq.get(), fir.get(), stack.gainStage().get()});
    // Only the FIR's 1.3 ms and the stack's 4 ms count, 5.3 ms in all; the crossovers and the EQ
    // add nothing.
    EXPECT_DOUBLE_EQ(stack.latency(), 0.0013 + 0.004);
    // The stage alone: -3 dB, 4 ms, inverted.
    const double w = 1000.0;
    const std::complex<double> stage = stack.gainStage()->response(w);
    // The factor is ln(10)/20, so -3 dB becomes exp(-0.3454), about 0.708.
    EXPECT_NEAR(std::abs(stage), std::exp(-3.0 * 0.1151292546497023), 1e-15);
    // At w = 1000 the 4 ms delay turns the phase back by 4 rad; the polar factor undoes that and
    // leaves the inversion's pi.
    EXPECT_NEAR(std::arg(stage * std::polar(1.0, w * 0.004)), M_PI, 1e-9);
}

TEST(ChannelFilterStack, LevelConstantsDoNotMoveTheStacksOwnGain)
{
    ChannelFilterStack stack;
    stack.setMaxOutputLevel(18.0);
    stack.setInputClip(24.0);
    stack.setExtGain(32.0);
    stack.setGainDb(0.0);
    // Stage level = own gain + maximum output level - input clip + external gain, here 0 + 18 - 24
    // + 32 = 26 dB.
    EXPECT_NEAR(stageLevelDb(stack), 26.0, 1e-12);
    EXPECT_NEAR(stack.gainDb(), 0.0, 1e-12);

    stack.setGainDb(-6.0);
    stack.setMaxOutputLevel(12.0);
    EXPECT_NEAR(stack.gainDb(), -6.0, 1e-12);
    // -6 + 12 - 24 + 32 = 14: the new output level moves the stage, while the stack's own gain
    // stays at -6.
    EXPECT_NEAR(stageLevelDb(stack), 14.0, 1e-12);
    stack.setInputClip(10.0);
    EXPECT_NEAR(stack.gainDb(), -6.0, 1e-12);
    stack.setExtGain(0.0);
    EXPECT_NEAR(stack.gainDb(), -6.0, 1e-12);
    // -6 + 12 - 10 + 0 = -4.
    EXPECT_NEAR(stageLevelDb(stack), -4.0, 1e-12);
    // The voltage is 0.7746 at level 0, so level 12 gives about 3.08.
    EXPECT_NEAR(stack.maxOutputVoltage(), 0.7746 * std::pow(10.0, 12.0 / 20.0), 1e-12);
}

TEST(ChannelFilterStack, BaseDelayIsKeptApartFromTheStacksDelay)
{
    ChannelFilterStack stack;
    stack.setDelay(0.002);
    stack.setBaseDelay(-1.04e-05);
    EXPECT_DOUBLE_EQ(stack.delay(), 0.002);
    // The stage gets the sum, 2 ms - 0.0104 ms = 1.9896 ms, and delay() must not show the base
    // part. Setting either one later has to keep the other.
    EXPECT_DOUBLE_EQ(stack.gainStage()->delay(), 0.002 - 1.04e-05);
    stack.setDelay(0.001);
    EXPECT_DOUBLE_EQ(stack.gainStage()->delay(), 0.001 - 1.04e-05);
    stack.setBaseDelay(0.0);
    EXPECT_DOUBLE_EQ(stack.gainStage()->delay(), 0.001);
    EXPECT_DOUBLE_EQ(stack.delay(), 0.001);
}

TEST(ChannelFilterStack, InversionNegatesTheResponse)
{
    ChannelFilterStack stack;
    const auto hp = crossover(100.0, 1);
    stack.addCrossover(hp);
    stack.setInverted(true);
    EXPECT_TRUE(stack.isInverted());
    EXPECT_EQ(stack.gainStage()->phase(), 3.141592653589793);
    for (double w : {0.0, 500.0, 20000.0, 150000.0}) {
        const std::complex<double> got = stack.response(w);
        const std::complex<double> expected = -hp->response(w);
        EXPECT_NEAR(got.real(), expected.real(), 1e-12);
        EXPECT_NEAR(got.imag(), expected.imag(), 1e-12);
    }
    stack.setInverted(false);
    EXPECT_FALSE(stack.isInverted());
    // Exact again: once the inversion is taken back, the stage must multiply by one with no
    // leftover phase.
    EXPECT_EQ(stack.response(500.0), hp->response(500.0));
}

TEST(ChannelFilterStack, FirSlotIsFilledOnceAndReplacedAfterwards)
{
    ChannelFilterStack stack;
    stack.addEq(bell(1000.0, 3.0));
    const auto first = delayFilter(0.001);
    const auto second = delayFilter(0.002);
    stack.setFir(first);
    EXPECT_EQ(stack.firFilter(), first);
    stack.setFir(second);
    EXPECT_EQ(stack.children().size(), 3u);
    EXPECT_EQ(stack.fir(), second.get());
    EXPECT_EQ(stack.firFilter(), second);
    // One owner left, the test itself: the stack has let go of the replaced filter.
    EXPECT_EQ(first.use_count(), 1);

    // The moving overload fills the slot but is no FIR for the device.
    auto computed = delayFilter(0.003);
    // Taken before the move, which leaves computed empty.
    Filter *raw = computed.get();
    stack.setFir(std::move(computed));
    EXPECT_EQ(stack.children().size(), 3u);
    EXPECT_EQ(stack.fir(), raw);
    EXPECT_EQ(stack.firFilter(), nullptr);
    EXPECT_EQ(second.use_count(), 1);
}

TEST(ChannelFilterStack, CopySharesFiltersButOwnsItsGainStage)
{
    ChannelFilterStack source;
    const auto hp = crossover(60.0, 1);
    const auto eq = bell(2500.0, 2.0);
    const auto fir = delayFilter(0.0005);
    source.addCrossover(hp);
    source.addEq(eq);
    source.setFir(fir);
    source.setMaxOutputLevel(18.0);
    source.setBaseDelay(1e-4);
    source.setGainDb(-2.0);
    source.setDelay(0.001);
    // Snapshot of the source, compared again after the copy has been changed, to show that nothing
    // leaked back.
    const auto before = source.responses();

    ChannelFilterStack copy(source);
    EXPECT_EQ(copy.crossoverFilters(), source.crossoverFilters());
    EXPECT_EQ(copy.eqFilters(), source.eqFilters());
    EXPECT_EQ(copy.fir(), fir.get());
    EXPECT_EQ(copy.firFilter(), fir);
    EXPECT_NE(copy.gainStage(), source.gainStage());
    // The copied index must point at the copy's own stage, not at the source's.
    EXPECT_EQ(copy.children()[static_cast<std::size_t>(copy.gainStageIndex())], copy.gainStage());
    EXPECT_EQ(copy.responses(), before);
    EXPECT_NEAR(copy.gainDb(), -2.0, 1e-12);
    EXPECT_DOUBLE_EQ(copy.delay(), 0.001);
    EXPECT_DOUBLE_EQ(copy.maxOutputLevel(), 18.0);

    copy.setGainDb(6.0);
    copy.setInverted(true);
    copy.setFir(delayFilter(0.0));
    EXPECT_EQ(source.responses(), before);
    EXPECT_EQ(source.fir(), fir.get());
    expectResponseIsProduct(copy, {hp.get(), eq.get(), copy.fir(), copy.gainStage().get()});
}

TEST(ChannelFilterStack, MuteSurvivesRescalingUntilTheGainIsSetAgain)
{
    ChannelFilterStack stack;
    stack.setGainDb(4.0);
    stack.mute();
    EXPECT_EQ(stack.gainDb(), -std::numeric_limits<double>::infinity());
    stack.setMaxOutputLevel(18.0);
    stack.setInputClip(20.0);
    stack.setExtGain(30.0);
    stack.setBaseDelay(1e-3);
    // Each setter above rescales the stage. A mute has to stay exactly 0 through them, since no
    // finite gain can be worked back from it.
    EXPECT_EQ(stack.gainStage()->gain(), 0.0);
    EXPECT_EQ(stack.response(1000.0), std::complex<double>(0.0, 0.0));
    stack.setGainDb(-1.0);
    EXPECT_NEAR(stack.gainDb(), -1.0, 1e-12);
    // -1 + 18 - 20 + 30 = 27: constants set during the mute take effect once a gain is set again.
    EXPECT_NEAR(stageLevelDb(stack), -1.0 + 18.0 - 20.0 + 30.0, 1e-12);
}

TEST(ChannelFilterStack, ReplaceFilterPastTheChainThrowsAndChangesNothing)
{
    ChannelFilterStack stack;
    stack.addEq(bell(300.0, -2.0));
    const auto before = stack.children();
    // The chain holds the EQ and the gain stage, so 2 is the first index past its end.
    for (std::size_t index : {std::size_t(2), std::size_t(100)})
        EXPECT_THROW(stack.replaceFilter(index, delayFilter(0.1)), std::out_of_range) << index;
    EXPECT_EQ(stack.children(), before);

    const auto other = delayFilter(0.01);
    stack.replaceFilter(1, other);
    EXPECT_EQ(stack.children()[1], other);
}
