/*
 * Computes levels, spectra and arrival times from an audio system handed in, without touching a
 * simulation's state. bandSetsOf() is the common base of the band functions here, which differ in
 * whether they prepare evaluators for many points or ask the system directly for one. Maps over
 * many points go through a DistributionRun: newDistributionRun() opens the future,
 * startDistributionBlocks() cuts the points into blocks, and runners on the global pool take them
 * until the last runner finishes the future. Results are stored by point index, so the order in
 * which the blocks end does not matter.
 */
#include "tebil/simulation/simulationkernels.h"

#include "tebil/simulation/distributionkernel.h"

#include "tebik/dsp/kernels/realfft.h"
#include "tebik/preset/signal/din.h"
#include "tebik/preset/util/exception.h"

#include <QFutureInterface>
#include <QThreadPool>
#include <QVector>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <complex>
#include <stdexcept>
#include <type_traits>

namespace Tebil {

namespace {

constexpr double kTwoPi = 6.283185307179586;
// bandSetsOf() stops after the first band whose upper end reaches this many hertz.
constexpr double kHighestFrequency = 20000.0;

// Band n covers the indices firstOffset + step * n and the points - 1 after it. Where step is
// points - 1, neighbours share their edge point: {25, -132, 24} gives -132 to -108, then -108 to
// -84.
struct BandLayout
{
    int points;
    int firstOffset;
    int step;
};

// Points per band, first point index of band 0 and step between bands, by band type.
constexpr BandLayout kLayouts[] = {
    {241, -132, 0}, {73, -108, 72}, {25, -132, 24}, {9, -132, 8}, {5, -128, 4}, {3, -130, 2}, {2, -131, 1},
};

// The same points as band type 0. Made once, on first use, which C++ guards against concurrent
// callers, and constant afterwards.
const Tebik::OctaveBandSet &wholeRange()
{
    static const Tebik::OctaveBandSet set(241, -132, 24);
    return set;
}

// Points a pool thread takes at a time at most: enough to pay for reporting them, few enough that
// the threads finish together.
constexpr int kDistributionBlock = 64;
// Radiators a block evaluates at most, as 64 points of 64 pistons: a venue's point of thousands of
// pistons makes blocks of a few points, so that a cancelled run waits milliseconds for the blocks
// under way, not 64 such points.
constexpr std::size_t kBlockTerms = 64 * 64;
// Floor for that reduction: 1000 radiators would allow 4096 / 1000 = 4 points, which is raised to
// 8. Few points on many threads can still make blocks smaller than this.
constexpr int kSmallestBlock = 8;

/*!
 * Levels of a distribution kernel under way: as many runners as the pool
 * has threads take blocks of points until none is left. Result is a point's list of band levels, or the
 * level of the first band alone.
 */
template<typename Result>
struct DistributionRun
{
    // Set before the first runner is queued and only read by the runners, so it needs no lock; the
    // same holds for points, block and blocks.
    std::shared_ptr<const DistributionKernel> kernel;
    std::vector<Tebik::Point3d> points;
    QFutureInterface<Result> target;
    int block = kDistributionBlock;
    int blocks = 0;
    std::atomic<int> nextBlock{0};
    // Points reported so far, for the progress value only.
    std::atomic<int> done{0};
    // Runners not yet retired, whether computing or queued. The one that brings this to zero
    // finishes the future.
    std::atomic<int> runners{0};
    QThreadPool *pool = nullptr;
};

/*!
 * One block of the run, after which the runner queues itself again behind
 * whatever else waits for the pool: a run never holds a thread for longer
 * than a block, so a run cancelled behind it ends after one block, not after
 * all of another's.
 */
template<typename Result>
void runDistributionBlock(const std::shared_ptr<DistributionRun<Result>> &run)
{
    const std::size_t bands = std::size_t(run->kernel->bandCount());
    try {
        // fetch_add hands each block to exactly one runner. A cancelled run gets the number past
        // the last block, which skips the work and leads straight to the retirement below.
        const int block = run->target.isCanceled() ? run->blocks : run->nextBlock.fetch_add(1);
        if (block < run->blocks) {
            // Kept per pool thread to spare an allocation per block. They are resized each time
            // because the thread may have served a run with another kernel before.
            thread_local std::vector<double> workspace;
            thread_local std::vector<double> levels;
            workspace.resize(run->kernel->workspaceSize());
            const int first = block * run->block;
            // The last block may be short: 100 points in blocks of 30 leave 100 - 90 = 10 for
            // block 3.
            const int count = std::min(run->block, int(run->points.size()) - first);
            levels.resize(std::size_t(count) * bands);
            run->kernel->levelsAt(run->points.data() + first, std::size_t(count), levels.data(), workspace.data());
            QVector<Result> results;
            results.reserve(count);
            for (int i = 0; i < count; ++i) {
                // The levels lie point by point: with 3 bands, point 2 of the block starts at
                // index 6.
                const double *const point = levels.data() + std::size_t(i) * bands;
                if constexpr (std::is_same_v<Result, double>) {
                    results.append(bands > 0 ? point[0] : 0.0);
                } else {
                    Result list;
                    list.reserve(int(bands));
                    for (std::size_t n = 0; n < bands; ++n)
                        list.append(point[n]);
                    results.append(list);
                }
            }
            // Stored from index first on, so each result keeps the index of its position.
            run->target.reportResults(results, first, count);
            run->target.setProgressValue(run->done.fetch_add(count) + count);
            if (run->nextBlock.load() < run->blocks && !run->target.isCanceled()) {
                run->pool->start([run]() { runDistributionBlock(run); });
                // Returns without lowering runners, because the task just queued carries on as the
                // same runner.
                return;
            }
        }
    } catch (const std::exception &e) {
        // Reporting an exception also cancels the future, so the other runners stop at their next
        // block.
        run->target.reportException(Tebik::Exception(QString::fromUtf8(e.what())));
    }
    // fetch_sub returns the value before the subtraction, so only the last runner sees 1. The
    // future thus finishes once, after all blocks under way have reported.
    if (run->runners.fetch_sub(1) == 1)
        run->target.reportFinished();
}

//! The positions as the acoustic models take them (QList and QVector are apart in Qt 5).
template<typename Positions>
std::vector<Tebik::Point3d> pointsOf(const Positions &positions)
{
    std::vector<Tebik::Point3d> points;
    points.reserve(std::size_t(positions.size()));
    for (const QVector3D &position : positions)
        points.push_back(pointOf(position));
    return points;
}

//! A run over the points, started and with its progress range, its kernel and blocks still to be given.
template<typename Result>
std::shared_ptr<DistributionRun<Result>> newDistributionRun(std::vector<Tebik::Point3d> points)
{
    auto run = std::make_shared<DistributionRun<Result>>();
    run->points = std::move(points);
    // Marks the future as running before a caller gets it; waiting on one not yet started would
    // return at once.
    run->target.reportStarted();
    run->target.setProgressRange(0, int(run->points.size()));
    // Without points no runner would ever finish the future, so it is finished here, and callers
    // must not start blocks for such a run.
    if (run->points.empty())
        run->target.reportFinished();
    return run;
}

/*!
 * Starts the run's kernel on its points, in blocks small enough that each
 * thread the global pool may run gets a few even from the few points of a
 * coarse map.
 */
template<typename Result>
void startDistributionBlocks(const std::shared_ptr<DistributionRun<Result>> &run)
{
    const int count = int(run->points.size());
    QThreadPool *pool = QThreadPool::globalInstance();
    run->pool = pool;
    // At least 1, since the block size below is divided by it.
    const int threads = std::max(1, pool->maxThreadCount());
    const int largest = int(std::clamp<std::size_t>(kBlockTerms / std::max<std::size_t>(1, run->kernel->termCount()),
                                                    kSmallestBlock, kDistributionBlock));
    // Aims at four blocks per thread, rounded up: 1000 points on 8 threads give (1000 + 31) / 32 =
    // 32 points a block and 32 blocks. 20 points give blocks of 1. With 100 radiators the upper
    // limit is 4096 / 100 = 40.
    run->block = std::clamp((count + 4 * threads - 1) / (4 * threads), 1, largest);
    run->blocks = (count + run->block - 1) / run->block;
    const int runners = std::min(run->blocks, threads);
    // Must be set before the first start(): a quick runner could otherwise retire against a count
    // of 0, and the future would never finish.
    run->runners = runners;
    for (int i = 0; i < runners; ++i)
        pool->start([run]() { runDistributionBlock(run); });
}

template<typename Result>
QFuture<Result> startDistribution(std::shared_ptr<const DistributionKernel> kernel, std::vector<Tebik::Point3d> points)
{
    const auto run = newDistributionRun<Result>(std::move(points));
    if (!run->points.empty()) {
        run->kernel = std::move(kernel);
        startDistributionBlocks(run);
    }
    return run->target.future();
}

} // namespace

Tebik::Point3d pointOf(const QVector3D &position)
{
    return {static_cast<double>(position.x()), static_cast<double>(position.y()), static_cast<double>(position.z())};
}

std::vector<double> gridOmegas(const Tebik::FrequencyGrid &grid)
{
    std::vector<double> omegas(grid.points);
    // Starts at 0. Multiplying instead of adding up the step keeps rounding errors from growing
    // along the grid.
    for (quint64 k = 0; k < grid.points; ++k)
        omegas[k] = static_cast<double>(k) * grid.angularStep;
    return omegas;
}

QList<Tebik::OctaveBandSet> bandSetsOf(int bandType)
{
    // The type indexes the seven entries of kLayouts directly.
    if (bandType < 0 || bandType > 6)
        throw std::invalid_argument("band type " + std::to_string(bandType) + " has no bands");
    const BandLayout &layout = kLayouts[bandType];
    QList<Tebik::OctaveBandSet> sets;
    for (int n = 0;; ++n) {
        sets.append(Tebik::OctaveBandSet(layout.points, layout.firstOffset + layout.step * n, 24));
        // Tested after appending, so there is at least one band and the last one may extend past
        // the limit. A layout with step 0 has to reach it in band 0, as further rounds would
        // repeat the same band.
        if (sets.last().omegas.back() / kTwoPi >= kHighestFrequency)
            break;
    }
    return sets;
}

double BandEvaluator::levelAt(const QVector3D &point) const
{
    return system->splAt(pointOf(point));
}

QList<BandEvaluator> bandEvaluatorsOf(const Tebik::AudioSystemExcited &system, int bandType)
{
    const QList<Tebik::OctaveBandSet> sets = bandSetsOf(bandType);
    QList<BandEvaluator> evaluators;
    for (int n = 0; n < sets.size(); ++n) {
        // Each banded system takes over a copy of its own, so the evaluators do not depend on the
        // caller's system staying alive.
        Tebik::AudioSystemExcited copy = system;
        Tebik::OctaveBandSet bands = sets.at(n);
        evaluators.append({std::make_shared<const Tebik::AudioSystemExcitedBanded>(std::move(copy), std::move(bands)),
                           Tebik::Din::centerFrequency(bandType, n)});
    }
    return evaluators;
}

// For a single point: asks the system band by band instead of first building a banded system for
// each band as bandEvaluatorsOf() does.
QList<QPointF> bandSpectrumAt(const Tebik::AudioSystemExcited &system, const QVector3D &point, int bandType)
{
    const QList<Tebik::OctaveBandSet> sets = bandSetsOf(bandType);
    const Tebik::Point3d p = pointOf(point);
    QList<QPointF> spectrum;
    for (int n = 0; n < sets.size(); ++n)
        spectrum.append(QPointF(Tebik::Din::centerFrequency(bandType, n), system.splAt(sets.at(n), p)));
    return spectrum;
}

// The A-weighting curve as a linear amplitude factor. The last constant, about 2.0 dB, scales it
// to 1 at 1000 Hz; 0 Hz gives 0.
double aWeightingAmplitude(double f)
{
    const double f2 = f * f;
    const double k = 12194.0 * 12194.0;
    return k * f2 * f2
           / ((f2 + 20.6 * 20.6) * std::sqrt((f2 + 107.7 * 107.7) * (f2 + 737.9 * 737.9)) * (f2 + k))
           * 1.2589048990582914;
}

// The C-weighting curve, scaled to 1 at 1000 Hz in the same way by about 0.06 dB.
double cWeightingAmplitude(double f)
{
    const double f2 = f * f;
    const double k = 12194.0 * 12194.0;
    return k * f2 / ((f2 + 20.6 * 20.6) * (f2 + k)) * 1.0071524513084942;
}

std::vector<double> applyWeighting(const std::vector<double> &omegas, const std::vector<double> &values, int weighting)
{
    std::vector<double> weighted(values.size(), 0.0);
    if (weighting == 0)
        return values;
    // Only 0 (none), 1 (A) and 2 (C) are known; another number gives zeros of the same length.
    if (weighting != 1 && weighting != 2)
        return weighted;
    // Values without a matching frequency stay 0.
    const std::size_t count = std::min(omegas.size(), values.size());
    for (std::size_t i = 0; i < count; ++i) {
        const double f = omegas[i] * 0.15915494309189535;
        const double r = weighting == 1 ? aWeightingAmplitude(f) : cWeightingAmplitude(f);
        // The curve is an amplitude factor while the values are powers, so it enters squared: a
        // factor of 0.5 leaves a quarter.
        weighted[i] = values[i] * r * r;
    }
    return weighted;
}

Dad::BroadbandResponse broadbandLevelsAt(const Tebik::AudioSystemExcited &system, const QVector3D &point)
{
    const Tebik::OctaveBandSet &w = wholeRange();
    // The costly evaluation of the sound field happens once; the unweighted, A and C levels, in
    // this order, are all derived from it.
    const std::vector<double> v = system.bandValuesAt(w, pointOf(point));
    return {Tebik::splLevel(system.weightedPower(w, v)), Tebik::splLevel(system.weightedPower(w, applyWeighting(w.omegas, v, 1))),
            Tebik::splLevel(system.weightedPower(w, applyWeighting(w.omegas, v, 2)))};
}

QList<double> bandLevelsAt(const QList<BandEvaluator> &evaluators, const QVector3D &point)
{
    QList<double> levels;
    levels.reserve(evaluators.size());
    for (const BandEvaluator &evaluator : evaluators)
        levels.append(evaluator.levelAt(point));
    return levels;
}

QFuture<QList<double>> audienceLevels(const Tebik::AudioSystemExcited &system, const QList<QVector3D> &positions,
                                      int bandType)
{
    // The kernel is built in the calling thread before the future exists, so an exception from its
    // construction reaches the caller directly.
    return startDistribution<QList<double>>(std::make_shared<const DistributionKernel>(system, bandType),
                                            pointsOf(positions));
}

// With double as the result type, each position gets the level of the kernel's first band.
QFuture<double> bandLevels(std::shared_ptr<const DistributionKernel> kernel, const QVector<QVector3D> &positions)
{
    return startDistribution<double>(std::move(kernel), pointsOf(positions));
}

QFuture<double> bandLevels(std::shared_ptr<const DistributionKernelSource> source,
                           const QVector<QVector3D> &positions)
{
    const auto run = newDistributionRun<double>(pointsOf(positions));
    if (run->points.empty())
        return run->target.future();
    // The kernel is fetched on a pool thread, so the caller does not wait for it, and a failure
    // ends up in the future.
    QThreadPool::globalInstance()->start([run, source = std::move(source)]() {
        if (!run->target.isCanceled()) {
            try {
                run->kernel = source->kernel();
                startDistributionBlocks(run);
                // From here on the runners finish the future. The cancelled and the failed path
                // have none and finish it themselves.
                return;
            } catch (const std::exception &e) {
                run->target.reportException(Tebik::Exception(QString::fromUtf8(e.what())));
            }
        }
        run->target.reportFinished();
    });
    return run->target.future();
}

Dad::WeightedSpectrum positionBandSpectrum(const QList<BandEvaluator> &evaluators, const Dad::WeightedPosition &position)
{
    QList<QPointF> spectrum;
    spectrum.reserve(evaluators.size());
    for (const BandEvaluator &evaluator : evaluators)
        spectrum.append(QPointF(evaluator.centreFrequency, evaluator.levelAt(position.first)));
    // The weight is only passed along; the levels are not scaled by it here.
    return {spectrum, position.second};
}

QList<QPointF> frequencySplAt(const Tebik::AudioSystem &system, const QList<double> &frequencies, const QVector3D &point)
{
    std::vector<double> omegas;
    omegas.reserve(static_cast<std::size_t>(frequencies.size()));
    for (double f : frequencies)
        omegas.push_back(f * kTwoPi);
    const std::vector<double> levels = system.splSpectrumAt(omegas, pointOf(point));
    QList<QPointF> spectrum;
    spectrum.reserve(frequencies.size());
    for (int i = 0; i < frequencies.size(); ++i)
        spectrum.append(QPointF(frequencies.at(i), levels[static_cast<std::size_t>(i)]));
    return spectrum;
}

Dad::WeightedSpectrum positionFrequencySpl(const Tebik::AudioSystem &system, const QList<double> &frequencies,
                                           const Dad::WeightedPosition &position)
{
    return {frequencySplAt(system, frequencies, position.first), position.second};
}

// Builds the impulse response at the point from the speaker's spectrum and takes the first sample
// that stands out as the arrival. The response is shifted later by appliedDelay, so that sound
// near time zero does not wrap round to the end of the window, and the shift is subtracted from
// the result.
std::optional<double> arrivalTimeAt(const Tebik::AudioSystem &system, const Tebik::AudioSystem::Speaker &speaker,
                                    const QVector3D &point, double appliedDelay)
{
    constexpr std::size_t n = arrivalWindow;
    constexpr std::size_t half = n / 2;
    const double step = kTwoPi * arrivalSampleRate / static_cast<double>(n);
    std::vector<double> omegas(half + 1);
    for (std::size_t k = 0; k <= half; ++k)
        omegas[k] = static_cast<double>(k) * step;
    const std::vector<std::complex<double>> h = system.speakerPressure(omegas, pointOf(point), speaker);

    std::vector<std::complex<double>> full(n);
    for (std::size_t k = 0; k <= half; ++k) {
        std::complex<double> value = h[k] * std::polar(1.0, -omegas[k] * appliedDelay);
        // The inverse transform is real only if the first and the middle bin are real and the
        // upper half mirrors the lower as conjugates: for n = 8, bin 1 goes to 7, 2 to 6 and 3 to
        // 5.
        if (k == 0 || k == half)
            value = std::complex<double>(value.real(), 0.0);
        full[k] = value;
        if (k > 0 && k < half)
            full[n - k] = std::conj(value);
    }
    const std::vector<std::complex<double>> samples = Tebik::ComplexFft(n).inverse(full);

    std::vector<double> energy(n);
    double peak = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        energy[i] = samples[i].real() * samples[i].real();
        peak = std::max(peak, energy[i]);
    }
    // No energy means no arrival. NaN samples never raise the peak, so a response made of them
    // ends here too.
    if (!(peak > 0.0))
        return std::nullopt;
    // One hundredth of the peak energy is 20 dB below it, or a tenth of its amplitude.
    const double threshold = peak * 0.01;
    for (std::size_t i = 0; i < n; ++i) {
        // At a rate of 48000 and a delay of 0.01 s, for example, a first hit at sample 960 gives
        // 0.02 - 0.01 = 0.01 s.
        if (energy[i] > threshold)
            return static_cast<double>(i) / arrivalSampleRate - appliedDelay;
    }
    // A finite peak exceeds its own threshold, so only an infinite one gets here.
    return std::nullopt;
}

} // namespace Tebil
