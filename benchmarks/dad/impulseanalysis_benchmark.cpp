// The delay-alignment analyser's path from a transfer function of 8193 bins
// to 16384 samples: latency taken out, inverse real transform, energy and
// impulse start, as one press of "Update" runs it after the simulation.

#include "zuv/dad/delayalignment/impulseanalysis.h"

#include <benchmark/benchmark.h>

#include <QLoggingCategory>

#include <complex>
#include <vector>

namespace {

void BM_ImpulseAnalysis(benchmark::State &state)
{
    // The analysis logs its start; the benchmark keeps the log quiet.
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
    std::vector<std::complex<double>> response(Zuv::Dad::kImpulseBins);
    for (int k = 0; k < Zuv::Dad::kImpulseBins; ++k)
        response[k] = std::polar(1.0 / (1.0 + k * 1e-3), -k * Zuv::Dad::kImpulseAngularStep * 0.0153);
    for (auto _ : state) {
        Zuv::Dad::ImpulseAnalysis analysis = Zuv::Dad::analyseImpulse(response, 0.005);
        benchmark::DoNotOptimize(analysis.startMs);
    }
}
BENCHMARK(BM_ImpulseAnalysis)->Unit(benchmark::kMillisecond);

} // namespace
