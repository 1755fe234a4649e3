// Output FIRs of a beam system: every output redesigned when its filter set changes.
#include "tebil/speakerdefs/components/channelfilterstack.h"
#include "tebil/speakerdefs/components/filtersetpresets.h"

#include "tebik/dsp/filters/biquadfilter.h"
#include "tebik/dsp/filters/firfilter.h"
#include "tebik/dsp/filters/iirfilter.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

//! n output stacks as a beam system holds them: crossover, two EQs, a 512-tap
//! channel filter in the FIR slot, its own gain, polarity and a fractional delay.
Tebil::ConstStackList beamStacks(int n)
{
    const Tebik::SamplingMetaData grid = Tebik::standardGrid();
    const auto highPass = std::make_shared<Tebik::IirFilter>(70.0, 1, 3, 4, grid);
    const auto bell = std::make_shared<Tebik::BiquadFilter>(400.0, 4, 2.0, -3.0, grid);
    const auto shelf = std::make_shared<Tebik::BiquadFilter>(8000.0, 7, 0.7, 2.0, grid);
    Tebil::ConstStackList stacks;
    for (int i = 0; i < n; ++i) {
        std::vector<float> taps(512, 0.0f);
        taps[i % 64] = 0.8f;
        taps[(i % 64) + 1] = 0.2f;
        const std::shared_ptr<Tebik::Filter> channel = Tebik::firFromTaps(taps, grid, true);
        auto stack = std::make_shared<Tebil::ChannelFilterStack>();
        stack->addCrossover(highPass);
        stack->addEq(bell);
        stack->addEq(shelf);
        stack->setFir(channel);
        stack->setGainDb(-0.1 * i);
        stack->setInverted(i % 2 == 1);
        stack->setDelay((3.0 + 0.37 * i) / 48000.0);
        stacks.push_back(stack);
    }
    return stacks;
}

void designFirFromResponse(benchmark::State &state)
{
    const Tebil::ConstStackList stacks = beamStacks(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        Tebil::StackList designed = Tebil::designFirFromResponse(stacks);
        benchmark::DoNotOptimize(designed);
    }
    state.counters["outputs_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations() * state.range(0)), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(designFirFromResponse)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond);
