// The Designer's filter designs: phase matching, tap optimisation, biquad fitting.
#include "tebik/dsp/filters/biquadfilter.h"
#include "tebik/dsp/design/biquadfit.h"
#include "tebik/dsp/design/crossoverfirdesign.h"
#include "tebik/dsp/design/crossovertarget.h"
#include "tebik/dsp/filters/firfilter.h"
#include "tebik/dsp/filters/iirfilter.h"
#include "tebik/dsp/design/lcpmdesign.h"
#include "tebik/dsp/filters/serialfilter.h"

#include "../../tests/tebik/dsp/tapsfingerprint.h"

#include <benchmark/benchmark.h>

#include <QString>

#include <omp.h>

#include <cmath>
#include <functional>

using namespace Tebik;

namespace {

constexpr double kPi = 3.14159265358979323846;

// A band built as the complex product of two filters: their magnitudes multiply and their phases
// add. Both filters are set up on the 48 kHz design grid, whatever grid the caller works on.
class BandTarget : public CrossoverTarget
{
public:
    BandTarget(double lo, double hi)
        : mLo(lo)
        , mHi(hi)
        , mHp(lo, 1, 3, 4, crossoverDesignGrid(48000.0))
        , mLp(hi, 0, 3, 4, crossoverDesignGrid(48000.0))
    {
    }
    std::complex<double> response(double omega) const override { return mHp.response(omega) * mLp.response(omega); }
    double lowerFrequency() const override { return mLo; }
    double upperFrequency() const override { return mHi; }

private:
    double mLo;
    double mHi;
    IirFilter mHp;
    IirFilter mLp;
};

// Makes one channel per pair of band edges in Hz. The flat unity source leaves the target as the
// only thing that differs between channels. Its 8193 points are written out here, not taken from
// the grid that callers pass alongside.
std::vector<Tebil::LcpmChannelInput> group(const std::vector<std::pair<double, double>> &bands)
{
    std::vector<Tebil::LcpmChannelInput> channels;
    for (const auto &b : bands) {
        Tebil::LcpmChannelInput c;
        c.source.assign(8193, std::complex<double>(1.0, 0.0));
        c.target = std::make_shared<BandTarget>(b.first, b.second);
        channels.push_back(std::move(c));
    }
    return channels;
}

Tebil::LcpmSettings lcpmSettings()
{
    Tebil::LcpmSettings s;
    s.targetDelay = 0.005;
    // An angular frequency, hence the factor 2 pi: 3000 Hz is about 18850 rad/s.
    s.hfPhaseFixed = 2 * kPi * 3000;
    return s;
}

void BM_LcpmCostThreeWay(benchmark::State &state)
{
    const SamplingMetaData grid = crossoverDesignGrid(48000.0);
    const Tebil::LcpmProblem problem(group({{40, 400}, {400, 2500}, {2500, 16000}}), grid, lcpmSettings());
    // Each parameter is moved 0.1 off the start vector, so the cost is rated away from the
    // starting point. Problem and vector are made before the loop, and each iteration rates the
    // same x.
    std::vector<double> x = problem.startVector();
    for (double &v : x)
        v += 0.1;
    for (auto _ : state)
        benchmark::DoNotOptimize(Tebil::lcpmCost(problem, x));
}
BENCHMARK(BM_LcpmCostThreeWay)->Unit(benchmark::kMillisecond);

// The automatic crossover design of a two-way channel, on one thread (argument 1)
// and on all threads (argument 0), in the same run. The thread count is set on the
// thread that runs the search, which sizes its rating team from it. The label is a
// fingerprint of the taps: the seeded search must give the same filters at any count.
void BM_ComputeFirsTwoWay(benchmark::State &state)
{
    const SamplingMetaData grid = crossoverDesignGrid(48000.0);
    const auto channels = group({{60, 1200}, {1200, 16000}});
    // The OpenMP thread count outlives this function, so it is put back after the loop for the
    // benchmarks that follow.
    const int previous = omp_get_max_threads();
    const int threads = state.range(0) > 0 ? int(state.range(0)) : omp_get_num_procs();
    omp_set_num_threads(threads);
    // Declared outside the loop so that the last result is still there for the label; the
    // fingerprint is then taken outside the timed part.
    std::vector<std::unique_ptr<FirFilter>> firs;
    for (auto _ : state)
        firs = Tebil::computeFirs(channels, grid, lcpmSettings(), grid);
    omp_set_num_threads(previous);
    state.counters["threads"] = threads;
    state.SetLabel(QString::number(DspTest::tapsFingerprint(firs), 16).toStdString());
}
// Wall-clock time, because the CPU time of the main thread alone would not show what the other
// threads contribute. One iteration is one whole search.
BENCHMARK(BM_ComputeFirsTwoWay)->Arg(1)->Arg(0)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

void BM_OptimiseFirTaps(benchmark::State &state)
{
    const SamplingMetaData grid = crossoverDesignGrid(48000.0);
    const BandTarget target(200, 5000);
    // Target, source and window are prepared once, so only the tap optimisation is timed. The
    // delay of 0.005 s is 240 samples at 48 kHz, the same figure the window gets below; a change
    // to one calls for a change to the other.
    const auto g = linearizeTargetPhase(target.responseOnGrid(grid), grid, 0.005);
    const std::vector<std::complex<double>> s(grid.nSamples, 1.0);
    const auto window = firDesignWindow(true, {}, 512, 240.0);
    for (auto _ : state)
        benchmark::DoNotOptimize(optimiseFirTaps(g, grid, window, s, 0.005));
}
BENCHMARK(BM_OptimiseFirTaps)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_BiquadFitFourEqs(benchmark::State &state)
{
    const SamplingMetaData grid = crossoverDesignGrid(48000.0);
    // The wanted curve is itself the response of four biquads, and four are requested, so the fit
    // aims at a shape that this number of filters has produced. Only the magnitude is handed over;
    // the phase is dropped by std::abs.
    SerialFilter curve(grid);
    curve.appendFilter(std::make_shared<BiquadFilter>(80, 3, 0.7, 0, grid));
    curve.appendFilter(std::make_shared<BiquadFilter>(400, 4, 1.5, -6, grid));
    curve.appendFilter(std::make_shared<BiquadFilter>(3000, 4, 3, 4, grid));
    curve.appendFilter(std::make_shared<BiquadFilter>(6000, 8, 0.7, -5, grid));
    BiquadFitRequest request;
    request.sampling = grid;
    for (quint64 i = 0; i < grid.nSamples; ++i)
        request.magnitude.append(std::abs(curve.response(double(i) * grid.angularStep)));
    request.numberOfEqs = 4;
    for (auto _ : state) {
        // A new problem per iteration keeps a solve from starting at the previous result, and puts
        // the construction into the measured time.
        BiquadFitProblem problem(request);
        benchmark::DoNotOptimize(problem.solve());
    }
}
BENCHMARK(BM_BiquadFitFourEqs)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
