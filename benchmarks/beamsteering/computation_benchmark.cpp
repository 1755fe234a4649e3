// Whole beam-steering computations through the driver, from runOptimizer to
// computationFinished, with three of the beam-steering window's presets
// (priority 0): "2 Stage Optimization (~1 min)" and "3 Stage Optimization
// (~1 h)" on a 16-channel line array, "MOM 2D: Basic (~10 mins)" on an 8 x 4
// array. Each runs once on one OpenMP thread and once on all of them; the
// counters report the optimiser's cost and the mean total score of the FIR
// result at 1000 frequencies, which must not depend on the thread count.
//
// Run by hand: beamsteering_benchmarks --benchmark_filter=Computation
// The "3 Stage" case takes long; filter it out for a quick look.

#include "tebik/dsp/kernels/openmpwaitpolicy.h"
#include "tebil/beamsteering/beamsteeringrecords.h"
#include "tebil/beamsteering/multifreqoptimizer.h"

#include "pistonarray.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <benchmark/benchmark.h>

#include <atomic>

#include <omp.h>

using namespace Tebil::Mom;
using Tebil::AbstractBeamsteeringAlgo;
using Tebil::BeamsteeringAlgoMom;

namespace {

enum Preset { TwoStage = 9, ThreeStage = 8, Mom2dBasic = 10 };

//! The window's preset at priority 0, without side-lobe suppression.
OptimizerParams presetParams(int code)
{
    return OptimizerParams::forAlgorithm(code, 0, false);
}

void prepare(BeamsteeringAlgoMom &algo, int code)
{
    if (code == Mom2dBasic) {
        algo.setArray(BeamTest::pistonArray(32, 1, 0.1, false, 8)->clone());
        SoundArea area;
        const int n = 20;
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j < n; ++j)
                area.samples.push_back({5.0 + 25.0 * i / (n - 1), -6.0 + 12.0 * j / (n - 1), -1.2, 0.0});
        }
        area.normal = {0.0, 0.0, 1.0 / double(area.samples.size())};
        algo.setTargets(std::vector<SoundArea>{area}, std::vector<std::vector<SilenceSample>>{});
    } else {
        algo.setArray(BeamTest::pistonArray(16, 0, 0.1)->clone());
        algo.setTargets(std::vector<SoundSegment>{{{5.0, 0.0, -1.2}, {30.0, 0.0, -1.2}, 0.0, -6.0}},
                        std::vector<SilenceSegment>{{{-3.0, 0.0, 2.0}, {-10.0, 0.0, 3.0}, 1.0}});
    }
    algo.setOptimizerParams(presetParams(code));
}

/*!
 * One pool thread that never expires, its OpenMP team set to threads: the
 * optimiser's task and the FIR task run on it with that many rating threads.
 * The setting is a per-thread value, so it is made by a task the pool runs
 * itself (start() never runs it on the caller, as waiting on a future may);
 * the thread's own count is read back and checked.
 */
bool usePoolThreads(int threads)
{
    QThreadPool *pool = QThreadPool::globalInstance();
    pool->setMaxThreadCount(1);
    pool->setExpiryTimeout(-1);
    QSemaphore done;
    std::atomic<int> applied{0};
    std::atomic<bool> onPool{false};
    const Qt::HANDLE caller = QThread::currentThreadId();
    pool->start([&] {
        omp_set_num_threads(threads);
        applied = omp_get_max_threads();
        onPool = QThread::currentThreadId() != caller;
        done.release();
    });
    done.acquire();
    return onPool && applied == threads;
}

void BM_Computation(benchmark::State &state)
{
    const int code = int(state.range(0));
    const int threads = state.range(1) == 0 ? omp_get_num_procs() : int(state.range(1));
    if (!usePoolThreads(threads)) {
        state.SkipWithError("the pool thread did not take the OpenMP thread count");
        return;
    }
    reseedEachRun = true;
    for (auto _ : state) {
        BeamsteeringAlgoMom algo;
        prepare(algo, code);
        QEventLoop loop;
        QObject::connect(&algo, &AbstractBeamsteeringAlgo::computationFinished, &loop, &QEventLoop::quit);
        QObject::connect(&algo, &AbstractBeamsteeringAlgo::computationCancelled, &loop, &QEventLoop::quit);
        QElapsedTimer timer;
        timer.start();
        algo.runOptimizer();
        loop.exec();
        state.SetIterationTime(double(timer.nsecsElapsed()) * 1e-9);
        if (algo.state() != AbstractBeamsteeringAlgo::ResultReady) {
            state.SkipWithError("the computation did not finish");
            break;
        }
        QList<double> frequencies;
        for (const double f : logGrid(20.0, 20000.0, 1000))
            frequencies.append(f);
        const std::vector<Tebik::BeamScore> scores = algo.firResult().second(frequencies);
        double total = 0.0;
        for (const Tebik::BeamScore &s : scores)
            total += s.total;
        state.counters["cost"] = algo.optimizerResult().cost;
        state.counters["rating"] = scores.empty() ? 0.0 : total / double(scores.size());
    }
    state.counters["threads"] = threads;
}

// Arguments: preset code, OpenMP threads (0: all).
BENCHMARK(BM_Computation)
    ->ArgNames({"preset", "threads"})
    ->Args({TwoStage, 1})
    ->Args({TwoStage, 0})
    ->Args({Mom2dBasic, 1})
    ->Args({Mom2dBasic, 0})
    ->Args({ThreeStage, 1})
    ->Args({ThreeStage, 0})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv)
{
    Tebik::requirePassiveOpenMpWait(argv);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
