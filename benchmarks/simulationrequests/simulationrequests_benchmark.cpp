// What the result requests of the simulation cost at the sizes of a large
// venue: the audience distribution of 48 piston speakers, each behind three
// biquads and a delay, at 20,000 receiver points in third-octave bands,
// against a plain Armadillo evaluation of the same coherent sum; and the
// automatic-EQ curves of 8 such speakers over a 1,000-point area on the
// 8193-point grid. Each runs on 1 pool thread and on all of them. With
// --write_venue=PATH alone it writes the distribution's inputs and levels
// for the NumPy peer instead (distribution_numpy.py beside this file).
// mapBand times one thread's work of the plan view's map: one third octave
// over 192 boxes of flown line arrays, 576 pistons.
#include "tebik/dsp/kernels/openmpwaitpolicy.h"
#include "tebil/simulation/autoeqcurves.h"
#include "tebil/simulation/distributionkernel.h"
#include "tebil/simulation/simulationkernels.h"

#include "tebik/dsp/audiosystem/audiosystemexcited.h"
#include "tebik/dsp/filters/biquadfilter.h"
#include "tebik/dsp/filters/bypassfilter.h"
#include "tebik/dsp/radiators/compositeradiator.h"
#include "tebik/dsp/audiosystem/excitationspectrum.h"
#include "tebik/dsp/filters/gaindelayphasefilter.h"
#include "tebik/dsp/radiators/pistonradiator.h"
#include "tebik/dsp/radiators/radiatorenvironment.h"
#include "tebik/dsp/filters/serialfilter.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QThread>
#include <QThreadPool>

#include <armadillo>
#include <boost/math/policies/policy.hpp>
#include <boost/math/special_functions/bessel.hpp>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <limits>
#include <string>

namespace {

constexpr int kSpeakers = 48;
constexpr int kReceivers = 20000;
constexpr int kThirdOctave = 3;
constexpr double kRadius = 0.05;
constexpr int kEqSpeakers = 8;
constexpr int kAreaPoints = 1000;
constexpr int kMapArrays = 16;
constexpr int kBoxes = 12;
constexpr int kMapPoints = 200;
//! Receivers per block of the plain evaluation: the unit a thread takes.
constexpr arma::uword kBlock = 500;

using Speaker = Tebik::AudioSystem::Speaker;

int threadsOf(const benchmark::State &state)
{
    return state.range(0) == 0 ? QThread::idealThreadCount() : int(state.range(0));
}

//! Sets the global pool's size for one case and restores it afterwards.
class PoolThreads
{
public:
    explicit PoolThreads(int threads)
        : mPrevious(QThreadPool::globalInstance()->maxThreadCount())
    {
        QThreadPool::globalInstance()->setMaxThreadCount(threads);
    }
    ~PoolThreads() { QThreadPool::globalInstance()->setMaxThreadCount(mPrevious); }

private:
    int mPrevious;
};

//! Three EQ sections and a delay, different for every channel.
std::shared_ptr<Tebik::Filter> channelChain(int i)
{
    const Tebik::SamplingMetaData &grid = Tebik::standardGrid();
    auto chain = std::make_shared<Tebik::SerialFilter>(grid);
    chain->appendFilter(std::make_shared<Tebik::BiquadFilter>(60.0 + i, int(Tebik::BiquadType::HP12), 0.71, 0.0, grid));
    chain->appendFilter(
        std::make_shared<Tebik::BiquadFilter>(400.0 + 37.0 * i, int(Tebik::BiquadType::Bell), 1.4, -3.0 + 0.1 * i, grid));
    chain->appendFilter(std::make_shared<Tebik::BiquadFilter>(8000.0, int(Tebik::BiquadType::HSH6), 0.71, -2.0, grid));
    chain->appendFilter(std::make_shared<Tebik::GainDelayPhaseFilter>(grid, 1e-4 * i));
    return chain;
}

/*!
 * Speakers at the positions, each a piston looking along x fed by its own
 * output of one DSP; a pink excitation; every band point summed coherently,
 * as the plain evaluation does.
 */
Tebik::AudioSystemExcited pistonSystem(const std::vector<Tebik::Point3d> &positions)
{
    Tebik::AudioSystemExcited system;
    system.coherentThreshold = std::numeric_limits<double>::infinity();
    Tebik::AudioSystem::DSP dsp;
    dsp.internal->inputFilters.push_back(std::make_shared<Tebik::BypassFilter>(Tebik::standardGrid()));
    for (std::size_t i = 0; i < positions.size(); ++i) {
        dsp.internal->outputFilters.push_back(channelChain(int(i)));
        dsp.internal->routing.push_back({0});
    }
    dsp.internal->outputLimits.resize(positions.size());
    system.dsps.push_back(dsp);
    for (std::size_t i = 0; i < positions.size(); ++i) {
        Speaker speaker;
        speaker.radiators.push_back(std::make_shared<Tebik::PistonRadiator>(kRadius));
        speaker.setPosition(positions[i].x, positions[i].y, positions[i].z);
        const Tebik::AudioSystem::Input input = speaker.input(0);
        system.addSpeaker(std::move(speaker));
        system.connections[input] = dsp.output(i);
    }
    std::vector<std::complex<float>> pink(8193, {0.0f, 0.0f});
    for (std::size_t k = 1; k < pink.size(); ++k)
        pink[k] = {float(1.0 / std::sqrt(double(k))), 0.0f};
    system.setExcitation(std::make_shared<const Tebik::ExcitationSpectrum>(pink, Tebik::standardGrid()));
    return system;
}

//! Four flown columns of 12 speakers, 6 m apart, 30 cm from box to box.
std::vector<Tebik::Point3d> columns()
{
    std::vector<Tebik::Point3d> positions;
    for (int i = 0; i < kSpeakers; ++i)
        positions.push_back({0.0, -9.0 + 6.0 * (i / 12), 4.0 + 0.3 * (i % 12)});
    return positions;
}

//! 200 x 100 receivers on an audience plane 4 to 44 m in front of the columns.
QList<QVector3D> receivers()
{
    QList<QVector3D> points;
    for (int i = 0; i < kReceivers; ++i)
        points.append(QVector3D(4.0f + 0.2f * float(i / 100), -20.0f + 0.4f * float(i % 100), 1.2f));
    return points;
}

/*!
 * The distribution computed directly: per band point the receivers x speakers
 * matrix of closed-form piston pressures times the speakers' chain values,
 * |.|^2, and per band the weights that the excited system's weighted power
 * gives each band point (trapezoid and excitation). Chain values and weights
 * are inputs, computed once.
 */
class PlainDistribution
{
public:
    PlainDistribution(const Tebik::AudioSystemExcited &system, const QList<QVector3D> &points)
        : mSets(Tebil::bandSetsOf(kThirdOctave))
        , mSpeedOfSound(system.environment->speedOfSound())
        , mReceivers(arma::uword(points.size()), 3)
        , mSpeakers(system.speakers.size(), 3)
    {
        for (int i = 0; i < points.size(); ++i) {
            mReceivers(arma::uword(i), 0) = points.at(i).x();
            mReceivers(arma::uword(i), 1) = points.at(i).y();
            mReceivers(arma::uword(i), 2) = points.at(i).z();
        }
        for (std::size_t s = 0; s < system.speakers.size(); ++s) {
            const Tebik::Point3d &p = system.speakers[s].internal->placement.position;
            mSpeakers(s, 0) = p.x;
            mSpeakers(s, 1) = p.y;
            mSpeakers(s, 2) = p.z;
        }
        for (const Tebik::OctaveBandSet &set : mSets) {
            arma::cx_mat chains(set.omegas.size(), system.speakers.size());
            for (std::size_t s = 0; s < system.speakers.size(); ++s) {
                const std::unique_ptr<Tebik::SerialFilter> chain = system.signalChain(system.speakers[s].input(0));
                for (std::size_t j = 0; j < set.omegas.size(); ++j)
                    chains(j, s) = chain->response(set.omegas[j]);
            }
            mChains.push_back(std::move(chains));
            arma::vec weights(set.omegas.size());
            for (std::size_t j = 0; j < set.omegas.size(); ++j) {
                std::vector<double> unit(set.omegas.size(), 0.0);
                unit[j] = 1.0;
                weights(j) = system.weightedPower(set, unit);
            }
            mWeights.push_back(std::move(weights));
        }
    }

    /*!
     * Everything the evaluation takes, for a peer in another language: the
     * speed of sound and the radius, the receivers and speakers (x, y, z
     * each), every band's angular frequencies and weights, and the chain
     * values per band point and speaker (real parts, then imaginary parts),
     * as little-endian doubles after the four counts.
     */
    void write(std::ostream &out) const
    {
        const auto doubles = [&out](const double *values, std::size_t count) {
            out.write(reinterpret_cast<const char *>(values), std::streamsize(count * sizeof(double)));
        };
        const std::int64_t counts[] = {std::int64_t(mReceivers.n_rows), std::int64_t(mSpeakers.n_rows),
                                       std::int64_t(mSets.size()), std::int64_t(mSets.first().omegas.size())};
        out.write(reinterpret_cast<const char *>(counts), sizeof counts);
        const double constants[] = {mSpeedOfSound, kRadius};
        doubles(constants, 2);
        const arma::mat receivers = mReceivers.t();
        const arma::mat speakers = mSpeakers.t();
        doubles(receivers.memptr(), receivers.n_elem);
        doubles(speakers.memptr(), speakers.n_elem);
        for (const Tebik::OctaveBandSet &set : mSets)
            doubles(set.omegas.data(), set.omegas.size());
        for (const arma::vec &weights : mWeights)
            doubles(weights.memptr(), weights.n_elem);
        for (const auto &part : {0, 1}) {
            for (const arma::cx_mat &chains : mChains) {
                // Band point after band point, the speakers of each together.
                const arma::mat values = part == 0 ? arma::mat(arma::real(chains).t()) : arma::mat(arma::imag(chains).t());
                doubles(values.memptr(), values.n_elem);
            }
        }
    }

    //! Levels in dB, receivers x bands, on the given number of threads.
    arma::mat levels(int threads) const
    {
        const arma::uword count = mReceivers.n_rows;
        arma::mat power(count, arma::uword(mSets.size()), arma::fill::zeros);
        const long long blocks = static_cast<long long>((count + kBlock - 1) / kBlock);
#pragma omp parallel for schedule(dynamic) num_threads(threads)
        for (long long b = 0; b < blocks; ++b) {
            const arma::uword first = arma::uword(b) * kBlock;
            const arma::uword last = std::min(count, first + kBlock) - 1;
            evaluateBlock(first, last, power);
        }
        return power.transform([](double p) { return Tebik::splLevel(p); });
    }

private:
    void evaluateBlock(arma::uword first, arma::uword last, arma::mat &power) const
    {
        const arma::uword rows = last - first + 1;
        // Receiver minus speaker: the pistons look along x and are not turned.
        arma::mat dx(rows, mSpeakers.n_rows), dy(rows, mSpeakers.n_rows), dz(rows, mSpeakers.n_rows);
        for (arma::uword s = 0; s < mSpeakers.n_rows; ++s) {
            dx.col(s) = mReceivers.col(0).rows(first, last) - mSpeakers(s, 0);
            dy.col(s) = mReceivers.col(1).rows(first, last) - mSpeakers(s, 1);
            dz.col(s) = mReceivers.col(2).rows(first, last) - mSpeakers(s, 2);
        }
        const arma::mat r = arma::sqrt(arma::square(dx) + arma::square(dy) + arma::square(dz));
        const arma::mat sinTheta = arma::sqrt(arma::square(dy) + arma::square(dz)) / r;
        for (int n = 0; n < mSets.size(); ++n) {
            const std::vector<double> &omegas = mSets[n].omegas;
            for (std::size_t j = 0; j < omegas.size(); ++j) {
                const double omega = omegas[j];
                const double k = omega / mSpeedOfSound;
                arma::mat directivity = k * kRadius * sinTheta;
                // The same integer-order J1 as the piston model, so both sides pay the same for it.
                directivity.transform([](double u) {
                    using Policy = boost::math::policies::policy<boost::math::policies::promote_double<false>>;
                    return u > 0.0 ? 2.0 * boost::math::cyl_bessel_j(1, u, Policy()) / u : 1.0;
                });
                const arma::mat amplitude = (0.05 * kRadius * kRadius * -0.5 * omega) * directivity / r;
                const arma::mat phase = 1.5707963267948966 - k * r;
                const arma::cx_mat pressures(amplitude % arma::cos(phase), amplitude % arma::sin(phase));
                const arma::cx_vec sum = pressures * mChains[n].row(j).st();
                power.submat(first, n, last, n) +=
                    mWeights[n](j) * (arma::square(arma::real(sum)) + arma::square(arma::imag(sum)));
            }
        }
    }

    QList<Tebik::OctaveBandSet> mSets;
    double mSpeedOfSound;
    arma::mat mReceivers;
    arma::mat mSpeakers;
    std::vector<arma::cx_mat> mChains;
    std::vector<arma::vec> mWeights;
};

/*!
 * Waits for a future in an event loop: continuations that run in this thread
 * get their turn, and the thread neither spins nor takes work of the pool,
 * so that the pool's size is the number of threads that compute.
 */
template<typename T>
void finish(const QFuture<T> &future)
{
    QFutureWatcher<T> watcher;
    QEventLoop loop;
    QObject::connect(&watcher, &QFutureWatcher<T>::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(future);
    if (!future.isFinished())
        loop.exec();
}

arma::mat distributionLevels(QFuture<QList<double>> future)
{
    finish(future);
    const QList<QList<double>> results = future.results();
    arma::mat levels(arma::uword(results.size()), results.isEmpty() ? 0 : arma::uword(results.first().size()));
    for (int i = 0; i < results.size(); ++i) {
        for (int n = 0; n < results.at(i).size(); ++n)
            levels(arma::uword(i), arma::uword(n)) = results.at(i).at(n);
    }
    return levels;
}

//! The system, the receivers and the plain evaluation, made once; both evaluations compared once.
struct Venue
{
    Venue()
        : system(pistonSystem(columns()))
        , points(receivers())
        , plain(system, points)
    {
        const PoolThreads all(QThread::idealThreadCount());
        kernel = distributionLevels(Tebil::audienceLevels(system, points, kThirdOctave));
        const arma::mat direct = plain.levels(QThread::idealThreadCount());
        agree = kernel.n_rows == direct.n_rows && kernel.n_cols == direct.n_cols && kernel.n_cols == 30;
        if (agree)
            largestDifference = arma::abs(kernel - direct).max();
        agree = agree && largestDifference < 1e-6;
    }

    Tebik::AudioSystemExcited system;
    QList<QVector3D> points;
    PlainDistribution plain;
    //! The distribution's levels, receivers x bands.
    arma::mat kernel;
    bool agree = false;
    double largestDifference = std::numeric_limits<double>::infinity();
};

Venue &venue()
{
    static Venue v;
    return v;
}

bool checkedVenue(benchmark::State &state)
{
    if (venue().agree)
        return true;
    state.SkipWithError("the distribution and the plain evaluation disagree");
    return false;
}

void audienceDistribution(benchmark::State &state)
{
    if (!checkedVenue(state))
        return;
    const PoolThreads threads(threadsOf(state));
    for (auto _ : state) {
        arma::mat levels = distributionLevels(Tebil::audienceLevels(venue().system, venue().points, kThirdOctave));
        benchmark::DoNotOptimize(levels.memptr());
    }
    state.counters["threads"] = threadsOf(state);
    state.counters["max_diff_db"] = venue().largestDifference;
    state.counters["points_per_s"] = benchmark::Counter(kReceivers, benchmark::Counter::kIsIterationInvariantRate);
}

void plainDistribution(benchmark::State &state)
{
    if (!checkedVenue(state))
        return;
    for (auto _ : state) {
        arma::mat levels = venue().plain.levels(threadsOf(state));
        benchmark::DoNotOptimize(levels.memptr());
    }
    state.counters["threads"] = threadsOf(state);
    state.counters["points_per_s"] = benchmark::Counter(kReceivers, benchmark::Counter::kIsIterationInvariantRate);
}

//! Eight speakers in a row 2 m apart, and a 40 x 25 area of equal weights in front of them.
struct EqArea
{
    EqArea()
    {
        std::vector<Tebik::Point3d> positions;
        for (int i = 0; i < kEqSpeakers; ++i)
            positions.push_back({0.0, -7.0 + 2.0 * i, 3.0});
        system = pistonSystem(positions);
        for (int i = 0; i < kAreaPoints; ++i)
            area.append({QVector3D(5.0f + 0.5f * float(i / 25), -6.0f + 0.5f * float(i % 25), 1.2f),
                         1.0 / kAreaPoints});
    }

    Tebik::AudioSystemExcited system;
    QList<Tebil::Dad::WeightedPosition> area;
};

void autoEqCurves(benchmark::State &state)
{
    static const EqArea eq;
    const PoolThreads threads(threadsOf(state));
    const Tebil::AutoEqRequest request;
    for (auto _ : state) {
        QFuture<Tebil::Dad::AutoEqCurves> curves = Tebil::autoEqCurvesOverPositions(eq.area, eq.system, request);
        finish(curves);
        if (curves.resultCount() != 1 || curves.result().modelCurve.size() != int(request.grid.points)) {
            state.SkipWithError("no curves");
            return;
        }
        benchmark::DoNotOptimize(curves.result().modelCurve.constFirst());
    }
    state.counters["threads"] = threadsOf(state);
    state.counters["points_per_s"] = benchmark::Counter(kAreaPoints, benchmark::Counter::kIsIterationInvariantRate);
}

/*!
 * Flown line arrays as a venue's project gives them to the plan view: every
 * box a speaker of two inputs, two low pistons in a composite and one high
 * piston, each box tilted a little more than the one above; air absorption
 * on and the default coherent threshold, so a band at 1 kHz adds the boxes
 * as powers.
 */
Tebik::AudioSystemExcited lineArraySystem()
{
    Tebik::AudioSystemExcited system;
    system.environment->airAbsorption = true;
    Tebik::AudioSystem::DSP dsp;
    dsp.internal->inputFilters.push_back(std::make_shared<Tebik::BypassFilter>(Tebik::standardGrid()));
    std::vector<std::pair<Tebik::AudioSystem::Input, Tebik::AudioSystem::Output>> connections;
    int channel = 0;
    for (int array = 0; array < kMapArrays; ++array) {
        for (int box = 0; box < kBoxes; ++box) {
            auto low = std::make_shared<Tebik::CompositeRadiator>();
            for (const double y : {-0.2, 0.2}) {
                auto piston = std::make_unique<Tebik::PistonRadiator>(0.08);
                piston->setPlacement(Tebik::Placement(0.0, 0.0, 0.0, {0.0, y, 0.0}, false));
                low->addRadiator(std::move(piston));
            }
            auto high = std::make_shared<Tebik::PistonRadiator>(0.03);
            high->setPlacement(Tebik::Placement(0.0, 0.0, 0.0, {0.02, 0.0, 0.0}, false));
            Speaker speaker;
            speaker.radiators.push_back(low);
            speaker.radiators.push_back(high);
            // Tilted about y box by box, turned about z array by array.
            speaker.internal->placement = Tebik::Placement(0.02 * box, 0.4 * (array % 4 - 1.5), 0.0,
                                                           {0.0, -24.0 + 3.2 * array, 9.0 - 0.35 * box}, false);
            for (std::size_t way = 0; way < 2; ++way) {
                dsp.internal->outputFilters.push_back(channelChain(channel++));
                dsp.internal->routing.push_back({0});
                dsp.internal->outputLimits.emplace_back();
                connections.emplace_back(speaker.input(way), dsp.output(dsp.internal->outputFilters.size() - 1));
            }
            system.addSpeaker(std::move(speaker));
        }
    }
    system.dsps.push_back(dsp);
    for (const auto &c : connections)
        system.connections[c.first] = c.second;
    std::vector<std::complex<float>> pink(8193, {0.0f, 0.0f});
    for (std::size_t k = 1; k < pink.size(); ++k)
        pink[k] = {float(1.0 / std::sqrt(double(k))), 0.0f};
    system.setExcitation(std::make_shared<const Tebik::ExcitationSpectrum>(pink, Tebik::standardGrid()));
    return system;
}

/*!
 * One thread's work of the plan view's map: the third octave at 1 kHz over
 * the line arrays, evaluated straight through the kernel at points of an
 * audience plane. Reports the time per piston and band frequency.
 */
void mapBand(benchmark::State &state)
{
    static const Tebik::AudioSystemExcited system = lineArraySystem();
    const Tebik::OctaveBandSet band = Tebil::bandSetsOf(kThirdOctave).at(16);
    const Tebil::DistributionKernel kernel(system, QList<Tebik::OctaveBandSet>{band});
    std::vector<Tebik::Point3d> points;
    for (int i = 0; i < kMapPoints; ++i)
        points.push_back({3.0 + 0.37 * (i % 97), -30.0 + 0.61 * (i % 101), 1.2});
    std::vector<double> levels(points.size());
    std::vector<double> workspace(kernel.workspaceSize());
    for (auto _ : state) {
        kernel.levelsAt(points.data(), points.size(), levels.data(), workspace.data());
        benchmark::DoNotOptimize(levels.data());
    }
    const double pistonFrequencies = double(kernel.termCount()) * double(band.omegas.size()) * kMapPoints;
    state.counters["pistons"] = double(kernel.termCount());
    // Inverted rates: seconds per point and per piston and frequency.
    state.counters["per_point"] =
        benchmark::Counter(kMapPoints, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["per_piston_frequency"] = benchmark::Counter(
        pistonFrequencies, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

/*!
 * Writes the venue for the NumPy peer (benchmarks/simulationrequests/
 * distribution_numpy.py): what PlainDistribution::write gives, followed by
 * the distribution's levels, receiver after receiver.
 */
int writeVenue(const std::string &path)
{
    if (!venue().agree) {
        std::cerr << "the distribution and the plain evaluation disagree" << std::endl;
        return 1;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    venue().plain.write(out);
    const arma::mat levels = venue().kernel.t();
    out.write(reinterpret_cast<const char *>(levels.memptr()), std::streamsize(levels.n_elem * sizeof(double)));
    out.close();
    if (!out) {
        std::cerr << "could not write the venue to " << path << std::endl;
        return 1;
    }
    return 0;
}

} // namespace

// CPU time of the whole process: on a loaded machine, equal CPU times on one thread and on all show that the
// work itself divides without loss, whatever the wall times say.
BENCHMARK(audienceDistribution)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kSecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK(plainDistribution)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kSecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK(mapBand)->Unit(benchmark::kMillisecond);
BENCHMARK(autoEqCurves)->ArgName("threads")->Arg(1)->Arg(0)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

// The automatic-EQ curves are finished by a continuation in the application's thread.
int main(int argc, char **argv)
{
    Tebik::requirePassiveOpenMpWait(argv);
    QCoreApplication app(argc, argv);
    const std::string venueOption = "--write_venue=";
    if (argc == 2 && std::string(argv[1]).rfind(venueOption, 0) == 0)
        return writeVenue(std::string(argv[1]).substr(venueOption.size()));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
