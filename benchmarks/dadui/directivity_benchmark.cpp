// The directivity plot's computation in the GUI thread: 300 frequencies x
// 181 angles on an arc of 1000 m around a 16-element column, normalised to
// the axis (300 more evaluations).
//
// Run by hand: dadui_benchmarks --benchmark_filter=Directivity

#include "beamcolumn.h"

#include "zuv/dadui/beamsteering/directivityplot.h"

#include <benchmark/benchmark.h>

namespace {

void directivityCompute(benchmark::State &state)
{
    Zuv::Dad::DirectivityData data(BeamBench::beamColumn(16));
    for (auto _ : state) {
        data.compute();
        benchmark::DoNotOptimize(data.levels().constLast());
    }
    state.counters["points"] = double(data.rows()) * Zuv::Dad::DirectivityData::FrequencyCount;
}

} // namespace

BENCHMARK(directivityCompute)->Unit(benchmark::kMillisecond);
