// The multi-frequency rating of a 16-channel array (20 frequencies, 300 sound
// and 200 silence points, flow on) against a plain loop of the same complex
// matrix-vector products, serially and on every OpenMP thread, one
// evaluation of the broadband objective, and the machine's own ceiling for
// work that shares nothing.

#include "tebil/beamsteering/objectives.h"
#include "tebil/simulation/beamsteeringarray_p.h"

#include "pistonarray.h"

#include <benchmark/benchmark.h>

#include <omp.h>

#include <cmath>
#include <complex>

using namespace Tebil::Mom;

namespace {

constexpr int kElements = 16;
constexpr int kFrequencies = 20;

OptimizerSetup benchmarkSetup()
{
    OptimizerSetup setup;
    setup.array = BeamTest::pistonArray(kElements, 1, 0.08, true);
    SoundArea sound;
    for (int i = 0; i < 300; ++i)
        sound.samples.push_back({3.0 + 0.05 * i, 0.2 * std::sin(0.1 * i), -1.2, -0.01 * i});
    sound.normal = {0.0, 0.0, 1.0 / 300.0};
    setup.sound.areas.push_back(sound);
    std::vector<SilenceSample> silence;
    for (int i = 0; i < 200; ++i)
        silence.push_back({-2.0 - 0.05 * i, 0.5, 1.0, 1.0});
    setup.silence.areas.push_back(silence);
    setup.params.flow_weighting = 0.2;
    setup.params.silence_weighting = 0.4;
    setup.params.n_beams = 1;
    setup.params.order = 4;
    return setup;
}

struct Fixture
{
    OptimizerSetup setup = benchmarkSetup();
    std::shared_ptr<FrequencyRater> rater =
        std::make_shared<FrequencyRater>(100.0, 10000.0, kFrequencies, 0, setup);
    Tebil::BeamsteeringArray::FilterList filters;

    Fixture()
    {
        std::vector<std::complex<double>> drive;
        for (int k = 0; k < kElements; ++k)
            drive.push_back(std::polar(1.0 - 0.02 * k, 0.1 * k));
        filters = BeamTest::gains(drive);
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

void setThreads(benchmark::State &state)
{
    omp_set_num_threads(state.range(0) == 0 ? omp_get_num_procs() : int(state.range(0)));
}

void BM_FrequencyRaterRate(benchmark::State &state)
{
    Fixture &f = fixture();
    setThreads(state);
    f.rater->parallel = true;
    for (auto _ : state)
        benchmark::DoNotOptimize(f.rater->rate(f.filters));
    state.counters["threads"] = state.range(0) == 0 ? omp_get_num_procs() : double(state.range(0));
}
BENCHMARK(BM_FrequencyRaterRate)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

//! The same products on the contexts' matrices, with none of the rating around them.
void BM_PlainArmadilloLoop(benchmark::State &state)
{
    Fixture &f = fixture();
    setThreads(state);
    const auto &contexts = f.rater->contexts();
    const int n = int(contexts.size());
    std::vector<double> out(contexts.size());
    for (auto _ : state) {
#pragma omp parallel for schedule(static)
        for (int i = 0; i < n; ++i) {
            const auto &m = contexts[std::size_t(i)].soundArray().matrices();
            const auto &s = contexts[std::size_t(i)].silenceArray().matrices();
            arma::cx_vec v = m.stackResponse;
            for (arma::uword k = 0; k < m.beamSlots.n_elem; ++k)
                v(m.beamSlots(k)) *= f.filters[k]->response(m.omega);
            const arma::cx_vec p = m.transfer * v;
            const arma::cx_vec gx = m.gradientX * v;
            const arma::cx_vec gy = m.gradientY * v;
            const arma::cx_vec gz = m.gradientZ * v;
            const arma::cx_vec q = s.transfer * v;
            out[std::size_t(i)] = arma::accu(arma::abs(p)) + arma::accu(arma::imag(gx + gy + gz))
                                  + arma::accu(arma::abs(q));
        }
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_PlainArmadilloLoop)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

void BM_BroadbandObjective(benchmark::State &state)
{
    Fixture &f = fixture();
    setThreads(state);
    f.rater->parallel = true;
    const ElementCoords coords = ElementCoords::fromArray(*f.setup.array);
    const SearchObjective objective = broadbandObjective(f.setup.params, coords, f.rater);
    const arma::vec x{0.2, -0.1, 0.05, 0.01};
    for (auto _ : state)
        benchmark::DoNotOptimize(objective(x, nullptr, nullptr));
}
BENCHMARK(BM_BroadbandObjective)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

/*!
 * Every thread multiplies a matrix of its own, of the walks' size (167
 * points by 16 channels), by a vector of its own, a thousand times: nothing
 * is shared, so the time on all threads against one thread's is what the
 * processors give work that divides without loss, the ceiling of every
 * ratio of all threads to one. On a virtual machine it can lie well below
 * the thread count.
 */
void BM_IndependentProducts(benchmark::State &state)
{
    setThreads(state);
    constexpr int kProducts = 1000;
    for (auto _ : state) {
#pragma omp parallel
        {
            const double seed = 1.0 + omp_get_thread_num();
            arma::cx_mat a(167, 16);
            for (arma::uword i = 0; i < a.n_elem; ++i)
                a(i) = std::polar(1.0, seed * 0.37 * double(i));
            arma::cx_vec x(16, arma::fill::ones);
            for (int k = 0; k < kProducts; ++k) {
                const arma::cx_vec y = a * x;
                // Each product feeds the next, so none can be left out.
                x(0) += 1e-12 * y(0);
            }
            benchmark::DoNotOptimize(x.memptr());
        }
    }
    state.counters["threads"] = state.range(0) == 0 ? omp_get_num_procs() : double(state.range(0));
}
BENCHMARK(BM_IndependentProducts)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

} // namespace
