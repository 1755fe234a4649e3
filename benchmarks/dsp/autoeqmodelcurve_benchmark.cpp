// The automatic EQ's model curve as an automatic-EQ object recomputes it in
// the GUI thread on every parameter change: 8193 bins, 1/10-octave smoothing,
// from the stored relative response to the stored curve.
#include "tebik/dsp/design/autoeqconfig.h"
#include "tebik/dsp/design/autoeqmodelcurve.h"

#include <benchmark/benchmark.h>

#include <QList>

#include <cmath>

using namespace Tebik;

namespace {

// Fixed formula, so each run smooths the same data. The values stay between 0.3 and 1.7 and so
// never reach zero; bin 0 is 1.0 + 0 + 0.2 = 1.2.
QList<double> relativeResponse()
{
    QList<double> response;
    for (int k = 0; k < 8193; ++k)
        response.append(1.0 + 0.5 * std::sin(0.013 * k) + 0.2 * std::cos(0.41 * k));
    return response;
}

// Gives both smoothing benchmarks the same input, so their times can be compared directly.
std::vector<double> magnitudes()
{
    const QList<double> response = relativeResponse();
    return std::vector<double>(response.cbegin(), response.cend());
}

void modelCurveFromRelativeResponse(benchmark::State &state)
{
    AutoEqConfig config;
    config.logSmoothBWOctFraction = 10.0;
    const QList<double> stored = relativeResponse();
    const SamplingMetaData grid = standardGrid();
    for (auto _ : state) {
        // The narrowing to float and the copy back into a QList stay inside the timed loop,
        // because they are part of each recomputation.
        const std::vector<float> source(stored.cbegin(), stored.cend());
        const std::vector<double> curve = autoEqModelCurve(config, source, grid);
        QList<double> modelCurve(curve.cbegin(), curve.cend());
        benchmark::DoNotOptimize(modelCurve);
    }
    state.SetItemsProcessed(state.iterations());
}

// Argument: N of the 1/N-octave smoothing.
void smoothingRunningSums(benchmark::State &state)
{
    const std::vector<double> x = magnitudes();
    const double fraction = static_cast<double>(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(fractionalOctaveSmoothing(x, fraction));
    state.SetItemsProcessed(state.iterations());
}

// The per-bin window sum the running sums replace, for comparison.
void smoothingWindowSums(benchmark::State &state)
{
    const std::vector<double> x = magnitudes();
    const double c = std::pow(2.0, 1.0 / static_cast<double>(state.range(0)));
    // Signed long matches the result of std::lround, which std::min needs to deduce one type.
    const long n = static_cast<long>(x.size());
    for (auto _ : state) {
        std::vector<double> out(x.size());
        for (long i = 0; i < n; ++i) {
            // Window from i / c to i * c. With N = 10, c is about 1.072 and bin 1000 averages bins
            // 933 to 1072, 140 in all. With N = 1, bin 5000 starts at 2500 and its upper end,
            // 10000, is cut to 8192. Bin 0 averages only itself, so the divisor is at least 1.
            const long lo = std::lround(i / c);
            const long hi = std::min(n - 1, std::lround(i * c));
            double sum = 0.0;
            for (long k = lo; k <= hi; ++k)
                sum += x[static_cast<size_t>(k)];
            out[static_cast<size_t>(i)] = sum / static_cast<double>(hi - lo + 1);
        }
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(modelCurveFromRelativeResponse)->Unit(benchmark::kMicrosecond);
BENCHMARK(smoothingRunningSums)->Arg(10)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(smoothingWindowSums)->Arg(10)->Arg(1)->Unit(benchmark::kMicrosecond);
