// The relative-level job of the beam-steering views at the side view's
// largest raster: 300 x 300 points of a vertical plane in front of a
// 16-element column, for a twelfth-octave band (3 frequencies) and the whole
// range (241), on the global thread pool over the job's private array copy.
//
// Run by hand: dad_benchmarks --benchmark_filter=RelativeSpl

#include "beamcolumn.h"

#include "zuv/dad/relativespl.h"

#include "tebik/preset/signal/din.h"

#include <QList>
#include <QVector3D>

#include <benchmark/benchmark.h>

namespace {

QList<QVector3D> sidePlane()
{
    QList<QVector3D> points;
    points.reserve(300 * 300);
    for (int row = 0; row < 300; ++row)
        for (int column = 0; column < 300; ++column)
            points.append(QVector3D(0.1f * column - 0.95f, 0.0f, 0.05f * row + 0.025f));
    return points;
}

void relativeSplMap(benchmark::State &state, int bandType, int bandIndex)
{
    const auto array = BeamBench::beamColumn(16);
    const QList<QVector3D> points = sidePlane();
    const QList<double> band = Tebik::Din::bandGridFrequencies(bandType, bandIndex);
    for (auto _ : state) {
        QFuture<double> job = Zuv::Dad::mapRelativeSpl(*array, points, band);
        job.waitForFinished();
        benchmark::DoNotOptimize(job.resultAt(points.size() - 1));
    }
    state.counters["frequencies"] = band.size();
    state.counters["points/s"] = benchmark::Counter(double(points.size()), benchmark::Counter::kIsIterationInvariantRate);
}

} // namespace

BENCHMARK_CAPTURE(relativeSplMap, RelativeSplTwelfthOctave, 5, 77)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(relativeSplMap, RelativeSplBroadband, 0, 0)->Unit(benchmark::kMillisecond)->UseRealTime();
