// Single-precision real transforms at the FIR grid sizes.
#include "tebik/dsp/kernels/realfft.h"

#include <benchmark/benchmark.h>

#include <cmath>

using namespace Tebik;

namespace {

std::vector<float> signal(std::size_t n)
{
    std::vector<float> x(n);
    for (std::size_t i = 0; i < n; ++i)
        x[i] = static_cast<float>(std::sin(0.01 * i) + 0.25 * std::cos(0.37 * i));
    return x;
}

// Argument: transform size K (the grid has K/2 + 1 points).
void realFftForward(benchmark::State &state)
{
    const std::size_t k = static_cast<std::size_t>(state.range(0));
    const RealFft fft(k / 2 + 1);
    const std::vector<float> x = signal(k);
    for (auto _ : state)
        benchmark::DoNotOptimize(fft.forward(x));
    state.SetItemsProcessed(state.iterations());
}

void realFftInverse(benchmark::State &state)
{
    const std::size_t k = static_cast<std::size_t>(state.range(0));
    const RealFft fft(k / 2 + 1);
    const auto bins = fft.forward(signal(k));
    for (auto _ : state)
        benchmark::DoNotOptimize(fft.inverse(bins));
    state.SetItemsProcessed(state.iterations());
}

// A new instance per transform, as a cost function that makes its own: the
// shared plans make this cost only the scratch buffers.
void realFftNewInstanceAndForward(benchmark::State &state)
{
    const std::size_t k = static_cast<std::size_t>(state.range(0));
    const std::vector<float> x = signal(k);
    for (auto _ : state) {
        const RealFft fft(k / 2 + 1);
        benchmark::DoNotOptimize(fft.forward(x));
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(realFftForward)->Arg(16384)->Arg(65536)->Unit(benchmark::kMicrosecond);
BENCHMARK(realFftInverse)->Arg(16384)->Arg(65536)->Unit(benchmark::kMicrosecond);
BENCHMARK(realFftNewInstanceAndForward)->Arg(16384)->Arg(65536)->Unit(benchmark::kMicrosecond);
