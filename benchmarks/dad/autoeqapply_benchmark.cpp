// The synchronous steps of the automatic-EQ apply page on the standard grid
// of 8193 bins, as the page runs them in the GUI thread: the minimum-phase
// FIRs of a model curve for the tap counts of the target channels (one
// count, and two distinct ones), and the result curve through a chain of
// five parametric bands and through a 1024-tap FIR.

#include "zuv/dad/autoeq/autoeqapplysteps.h"

#include "tebil/scenario/scenariosimulation.h"

#include "tebik/dsp/filters/biquadfilter.h"
#include "tebik/dsp/filters/firfilter.h"
#include "tebik/dsp/filters/serialfilter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

//! A 6 dB dip around 1 kHz and the model curve that lifts it.
const Tebil::Dad::AutoEqCurves &dipCurves()
{
    static const Tebil::Dad::AutoEqCurves curves = [] {
        Tebil::Dad::AutoEqCurves c;
        for (int k = 0; k < 8193; ++k) {
            const double x = std::log2(std::max(k * 24000.0 / 8192.0, 1.0) / 1000.0);
            const double dipDb = -6.0 * std::exp(-x * x);
            c.relativeResponse.append(std::pow(10.0, dipDb / 20.0));
            c.modelCurve.append(std::pow(10.0, -dipDb / 20.0));
        }
        return c;
    }();
    return curves;
}

void BM_ModelCurveFirs(benchmark::State &state)
{
    const QList<int> counts = state.range(0) == 1 ? QList<int>{1024, 1024} : QList<int>{1024, 512};
    for (auto _ : state) {
        Zuv::Dad::FirsByTapCount firs = Zuv::Dad::designModelCurveFirs(dipCurves(), counts);
        benchmark::DoNotOptimize(firs);
    }
    state.SetLabel(state.range(0) == 1 ? "one tap count" : "two tap counts");
}
BENCHMARK(BM_ModelCurveFirs)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_ResultCurveOfBands(benchmark::State &state)
{
    const Tebik::SamplingMetaData grid(48000.0, 8193);
    Tebik::SerialFilter chain(grid);
    const double frequencies[] = {120.0, 500.0, 1000.0, 3000.0, 9000.0};
    for (double f : frequencies)
        chain.appendFilter(std::make_shared<Tebik::BiquadFilter>(f, 4, 1.4, 3.0, grid));
    QVector<double> x;
    QVector<double> y;
    for (auto _ : state) {
        Zuv::Dad::eqResultCurve(dipCurves(), chain, x, y);
        benchmark::DoNotOptimize(y.data());
    }
}
BENCHMARK(BM_ResultCurveOfBands)->Unit(benchmark::kMillisecond);

void BM_ResultCurveOfFir(benchmark::State &state)
{
    const Zuv::Dad::FirsByTapCount firs = Zuv::Dad::designModelCurveFirs(dipCurves(), {1024});
    const Tebik::FirFilter *fir = Zuv::Dad::smallestDesignedFir(firs);
    QVector<double> x;
    QVector<double> y;
    for (auto _ : state) {
        Zuv::Dad::eqResultCurve(dipCurves(), *fir, x, y);
        benchmark::DoNotOptimize(y.data());
    }
}
BENCHMARK(BM_ResultCurveOfFir)->Unit(benchmark::kMillisecond);

} // namespace
