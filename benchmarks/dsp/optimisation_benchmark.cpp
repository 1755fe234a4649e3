// The optimisation kit with objectives shaped like the FIR designs' own.
#include "tebik/dsp/filters/firfilter.h"
#include "tebik/dsp/optim/differentialevolution.h"
#include "tebik/dsp/optim/neldermead.h"
#include "tebik/dsp/kernels/realfft.h"
#include "tebik/dsp/samplingmetadata.h"
#include "tebik/dsp/design/taperwindow.h"

#include <benchmark/benchmark.h>

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <complex>

using namespace Tebik;

namespace {

constexpr double kPi = 3.14159265358979323846;

// Phase-matching shape: per channel a spectrum on the 8193-point design grid,
// its inverse transform windowed to 1024 taps and transformed back, i.e. two
// 16384-point transforms per channel and evaluation.
struct PhaseMatchingProblem
{
    static constexpr int kChannels = 3;
    static constexpr std::size_t kPoints = 8193;

    PhaseMatchingProblem()
        : grid(48000.0, kPoints)
        , window(makeTaperWindow(1024, 0, 0.25f, 0, 0.5f))
    {
        for (int c = 0; c < kChannels; ++c) {
            std::vector<std::complex<float>> s(kPoints);
            for (std::size_t i = 0; i < kPoints; ++i)
                s[i] = std::polar(1.0f + 0.1f * c, static_cast<float>(-0.002 * i * (c + 1)));
            sources.push_back(std::move(s));
        }
    }

    double cost(const std::vector<double> &x) const
    {
        const RealFft fft(kPoints); // one per evaluation, as the design's cost builds its own
        double total = 0.0;
        for (int c = 0; c < kChannels; ++c) {
            const double delay = x[static_cast<std::size_t>(c)];
            const double offset = x[static_cast<std::size_t>(kChannels + c)];
            std::vector<std::complex<float>> d(kPoints);
            for (std::size_t i = 0; i < kPoints; ++i) {
                const double w = i * grid.angularStep;
                d[i] = std::polar(1.0f, static_cast<float>(offset - w * delay * 1e-3)) / sources[c][i];
            }
            std::vector<float> h = fft.inverse(d);
            for (std::size_t k = 0; k < h.size(); ++k)
                h[k] = k < window.size() ? h[k] * window[k] : 0.0f;
            const auto y = fft.forward(h);
            double num = 0.0;
            double den = 0.0;
            for (std::size_t i = 0; i < kPoints; ++i) {
                const double want = std::norm(d[i]);
                const double got = std::norm(y[i] * sources[c][i]);
                num += (want - got) * (want - got);
                den += want;
            }
            total += num / den;
        }
        return total;
    }

    SamplingMetaData grid;
    std::vector<float> window;
    std::vector<std::vector<std::complex<float>>> sources;
};

// Argument: rating threads. Each iteration rates the initial population and
// one generation, 2 x 200 members.
void deGeneration(benchmark::State &state)
{
    const PhaseMatchingProblem problem;
    DifferentialEvolutionSettings s;
    s.population = 200;
    s.generationLimit = 0; // the initial population and one generation
    s.threads = static_cast<int>(state.range(0));
    s.lowerBounds = {0, 0, 0, -kPi, -kPi, -kPi};
    s.upperBounds = {1, 1, 1, kPi, kPi, kPi};
    s.seed = 4242;
    for (auto _ : state) {
        std::vector<double> x(6, 0.0);
        const auto r = differentialEvolution([&](const std::vector<double> &v) { return problem.cost(v); }, x, s);
        benchmark::DoNotOptimize(r.bestValue);
    }
    state.counters["populations_rated"] = benchmark::Counter(2.0 * state.iterations(), benchmark::Counter::kIsRate);
}

// The crossover FIR refinement's shape: nine coefficients of associated
// Legendre shapes added to 1024 taps, one FIR response (a 16384-point
// transform) per evaluation, tolerances 1e-4, at most 200 evaluations per
// parameter (1800).
void nelderMeadFirRefinement(benchmark::State &state)
{
    const SamplingMetaData grid(48000.0, 8193);
    const std::size_t taps = 1024;
    std::vector<float> t0(taps, 0.0f);
    t0[240] = 1.0f;
    std::vector<std::vector<float>> shapes(9, std::vector<float>(taps));
    for (int l = 1; l <= 9; ++l) {
        for (std::size_t k = 0; k < taps; ++k) {
            const double u = -1.0 + 2.0 * k / (taps - 1);
            shapes[l - 1][k] = static_cast<float>(-std::assoc_legendre(l, 1, u)) * 1e-2f;
        }
    }
    const auto tapsOf = [&](const std::vector<double> &x) {
        std::vector<float> t = t0;
        for (std::size_t l = 0; l < 9; ++l) {
            for (std::size_t k = 0; k < taps; ++k)
                t[k] += static_cast<float>(x[l]) * shapes[l][k];
        }
        return t;
    };
    // The wanted magnitude comes from known coefficients, so the search has somewhere to go.
    const RealFft wantedFft(grid.nSamples);
    const FirFilter wantedFir(grid, tapsOf({0.8, -0.5, 0.3, 0.6, -0.2, 0.4, -0.7, 0.1, 0.5}), wantedFft, 0);
    std::vector<double> wanted;
    for (const auto &v : wantedFir.responses())
        wanted.push_back(20.0 * std::log10(std::max(double(std::abs(v)), 1e-4)));
    const auto cost = [&](const std::vector<double> &x) {
        const RealFft fft(grid.nSamples);
        const FirFilter fir(grid, tapsOf(x), fft, 0);
        const auto r = fir.responses();
        double sum = 0.0;
        for (std::size_t i = 1; i < r.size(); ++i) {
            const double level = 20.0 * std::log10(std::max(double(std::abs(r[i])), 1e-4));
            sum += (level - wanted[i]) * (level - wanted[i]) / double(i);
        }
        return std::sqrt(sum);
    };
    NelderMeadSettings s; // 1e-4 / 1e-4, 200 iterations and evaluations per parameter, 1.05 or 2.5e-4 steps
    long long evaluations = 0;
    for (auto _ : state) {
        std::vector<double> x(9, 0.0);
        const auto r = nelderMead(cost, x, s);
        evaluations = r.evaluations;
        benchmark::DoNotOptimize(r.bestValue);
    }
    state.counters["evaluations"] = static_cast<double>(evaluations);
}

} // namespace

BENCHMARK(deGeneration)->Arg(1)->Arg(omp_get_max_threads())->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(nelderMeadFirRefinement)->Unit(benchmark::kMillisecond)->Iterations(3);
