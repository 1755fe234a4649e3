/*
 * Answers acoustic queries about positions in the scenario from the simulation's prepared audio
 * system. Most requests first settle the cases of an inactive or still building simulation on the
 * calling thread, then copy what they need from the shared mAudioSystem and mFrequencyBand and
 * compute on the global thread pool, so that a running task does not touch the simulation's
 * members. audienceDistribution instead orders the audio system and continues once it is finished,
 * while systemResponseAt and analogInputGain answer directly in the caller's thread.
 */
#include "tebil/simulation/simulation.h"

#include "tebil/simulation/distributionkernel.h"

#include "tebil/scenario/loudspeakers/loudspeakersystemobject.h"
#include "tebil/scenario/file/scenario.h"
#include "tebil/scenario/file/scenariodbmanager.h"

#include "tebik/dsp/audiosystem/excitationspectrum.h"
#include "tebik/dsp/radiators/radiatorenvironment.h"
#include "tebik/preset/util/asyncfuture.h"

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>
#include <limits>

namespace Tebil {

namespace AF = Tebik::AsyncFuture;

namespace {

// Functors rather than lambdas: the mapping functions of Qt 5 want to be told their result type.
struct ZeroLevel
{
    using result_type = double;
    double operator()(const QVector3D &) const { return 0.0; }
};

// The evaluators are prepared once before the mapping starts and used for each position, so the
// costly set-up is not repeated per point.
struct PositionBandSpectrum
{
    using result_type = Dad::WeightedSpectrum;
    QList<BandEvaluator> evaluators;
    Dad::WeightedSpectrum operator()(const Dad::WeightedPosition &position) const
    {
        return positionBandSpectrum(evaluators, position);
    }
};

struct PositionFrequencySpl
{
    using result_type = Dad::WeightedSpectrum;
    // Shared ownership keeps the copied system alive until the last mapped position is done.
    std::shared_ptr<const Tebik::AudioSystem> system;
    QList<double> frequencies;
    Dad::WeightedSpectrum operator()(const Dad::WeightedPosition &position) const
    {
        return positionFrequencySpl(*system, frequencies, position);
    }
};

//! The audio system alone: what frequency spectra and arrival times are computed from.
std::shared_ptr<const Tebik::AudioSystem> withoutExcitation(const Tebik::AudioSystemExcited &system)
{
    // The cast selects the base part, so the copy leaves out whatever the excited type adds.
    return std::make_shared<const Tebik::AudioSystem>(static_cast<const Tebik::AudioSystem &>(system));
}

// Finishes normally with one empty list, which a caller can tell from a cancelled future that has
// no result.
QFuture<QList<QPointF>> emptySpectrum()
{
    return QtConcurrent::run([]() { return QList<QPointF>(); });
}

//! Ends target as the finished future failed: with its exception, or cancelled.
template<typename T, typename U>
void failInto(QFutureInterface<T> &target, const QFuture<U> &failed)
{
    try {
        // Waiting rethrows the stored exception; it is not const, hence the copy. A future
        // cancelled without an exception passes through, and target is still ended as cancelled
        // below.
        QFuture<U> copy = failed;
        copy.waitForFinished();
    } catch (const QException &e) {
        target.reportException(e);
    } catch (...) {
    }
    target.reportCanceled();
    target.reportFinished();
}

//! Hands every result of source to target once source has finished, then finishes target likewise.
template<typename T>
void forwardInto(const QFuture<T> &source, QFutureInterface<T> target)
{
    // Copies of a QFutureInterface share one state, so the captured target completes the future
    // already handed to the caller. Results keep their index and thereby their position. results()
    // rethrows a stored exception, which goes to failInto; a plain cancellation is passed on by
    // the isCanceled check.
    AF::whenFinished(source, AF::mainThreadContext(), [target](const QFuture<T> &done) mutable {
        try {
            const QList<T> results = done.results();
            for (int i = 0; i < results.size(); ++i)
                target.reportResult(results.at(i), i);
        } catch (...) {
            failInto(target, done);
            return;
        }
        if (done.isCanceled())
            target.reportCanceled();
        target.reportFinished();
    });
}

} // namespace

// Adds weight times level, in dB and not in energy, and never divides: the weights must sum to 1
// for the sum to be an average. Levels of 80 and 84 dB weighted 0.25 and 0.75 give 20 + 63 = 83
// dB. Frequencies are overwritten by each spectrum, so all spectra must list the same ones in the
// same order.
void WeightedAveragingReducer::operator()(QList<QPointF> &sum, const Dad::WeightedSpectrum &spectrum) const
{
    // The first spectrum with points sets the length of the sum; with no positions at all the
    // result stays an empty list.
    if (sum.isEmpty()) {
        for (int i = 0; i < spectrum.first.size(); ++i)
            sum.append(QPointF(0.0, 0.0));
    }
    for (int i = 0; i < sum.size() && i < spectrum.first.size(); ++i) {
        sum[i].setX(spectrum.first.at(i).x());
        sum[i].setY(sum.at(i).y() + spectrum.second * spectrum.first.at(i).y());
    }
}

QFuture<QList<QPointF>> Simulation::spectrumAt(const QVector3D &position, const QList<double> &frequencies)
{
    // Tested before isBuilding, so an inactive simulation gives an empty spectrum even during a
    // build.
    if (!mActive)
        return emptySpectrum();
    if (isBuilding())
        return AF::canceled<QList<QPointF>>();
    const std::shared_ptr<const Tebik::AudioSystem> system = withoutExcitation(mAudioSystem.system);
    return QtConcurrent::run([system, frequencies, position]() { return frequencySplAt(*system, frequencies, position); });
}

QFuture<QList<QPointF>> Simulation::bandSpectrum(const QVector3D &position, int bandType)
{
    if (!mActive)
        return emptySpectrum();
    if (isBuilding())
        return AF::canceled<QList<QPointF>>();
    const Tebik::AudioSystemExcited system = mAudioSystem.system;
    return QtConcurrent::run([system, position, bandType]() { return bandSpectrumAt(system, position, bandType); });
}

QFuture<QList<QPointF>> Simulation::averageSpectrum(const QList<Dad::WeightedPosition> &positions,
                                                    const QList<double> &frequencies)
{
    if (!mActive)
        return emptySpectrum();
    if (isBuilding())
        return AF::canceled<QList<QPointF>>();
    // Sequential reduction lets one thread at a time into the reducer, which therefore needs no
    // lock; the order is free because the reducer only adds.
    return QtConcurrent::mappedReduced<QList<QPointF>>(
        positions, PositionFrequencySpl{withoutExcitation(mAudioSystem.system), frequencies},
        WeightedAveragingReducer(), QtConcurrent::UnorderedReduce | QtConcurrent::SequentialReduce);
}

QFuture<QList<QPointF>> Simulation::averageBandSpectrum(const QList<Dad::WeightedPosition> &positions, int bandType)
{
    if (!mActive)
        return emptySpectrum();
    if (isBuilding())
        return AF::canceled<QList<QPointF>>();
    // The evaluators are made in the calling thread, so a band type outside 0 to 6 throws from
    // this call and not through the future.
    return QtConcurrent::mappedReduced<QList<QPointF>>(
        positions, PositionBandSpectrum{bandEvaluatorsOf(mAudioSystem.system, bandType)}, WeightedAveragingReducer(),
        QtConcurrent::UnorderedReduce | QtConcurrent::SequentialReduce);
}

// The cached kernel belongs to the system and band it was made from, and only a null pointer leads
// to a new one here: whatever changes either must reset mBandKernel. Its list holds the single
// band mFrequencyBand, which is the first band that bandLevels evaluates.
QFuture<double> Simulation::splAtPositions(const QVector<QVector3D> &positions)
{
    if (!mActive)
        return QtConcurrent::mapped(positions, ZeroLevel());
    if (isBuilding())
        return AF::canceled<double>();
    // Evaluating the system's chains costs as much as a coarse map: made once
    // for every area's every level, and on the pool, not the GUI thread.
    if (!mBandKernel)
        mBandKernel = std::make_shared<const DistributionKernelSource>(mAudioSystem.system,
                                                                       QList<Tebik::OctaveBandSet>{mFrequencyBand});
    return bandLevels(mBandKernel, positions);
}

QFuture<double> Simulation::systemSplAt(const QVector3D &position, const LoudspeakerSystemObject *system)
{
    if (!mActive || isBuilding())
        return AF::canceled<double>();
    const std::shared_ptr<const Tebik::AudioSystem> audio = withoutExcitation(mAudioSystem.system);
    const Tebik::OctaveBandSet band = mFrequencyBand;
    // A system without an entry is evaluated as a default-constructed speaker, whereas arrivalTime
    // cancels for it.
    const Tebik::AudioSystem::Speaker speaker = mAudioSystem.speakers.value(system, Tebik::AudioSystem::Speaker());
    return QtConcurrent::run([audio, band, speaker, position]() {
        const std::vector<std::complex<double>> p = audio->speakerPressure(band.omegas, pointOf(position), speaker);
        std::vector<double> power(p.size());
        for (std::size_t i = 0; i < p.size(); ++i)
            power[i] = std::norm(p[i]);
        // The mean is taken over squared magnitudes, so 3+4i counts as 25, and only then turned
        // into a level. An empty band skips the integration and counts as zero power.
        return Tebik::splLevel(power.empty() ? 0.0 : Tebik::trapezoidMean(band.omegas, power));
    });
}

QFuture<Dad::BroadbandResponse> Simulation::broadbandResponse(const QVector3D &position)
{
    if (!mActive) {
        return QtConcurrent::run([]() {
            // lowest() is the most negative finite double; min() would be the smallest positive
            // one, close to 0 dB.
            const double lowest = std::numeric_limits<double>::lowest();
            return Dad::BroadbandResponse{lowest, lowest, lowest};
        });
    }
    if (isBuilding())
        return AF::canceled<Dad::BroadbandResponse>();
    const Tebik::AudioSystemExcited system = mAudioSystem.system;
    return QtConcurrent::run([system, position]() { return broadbandLevelsAt(system, position); });
}

QFuture<double> Simulation::arrivalTime(const QVector3D &position, LoudspeakerSystemObject *system)
{
    if (isBuilding() || !system || !mAudioSystem.speakers.contains(system))
        return AF::canceled<double>();
    const double latency = latencyOf(system).value_or(0.0);
    const float distance = (system->position() - position).length();
    const double temperature =
        mManager && mManager->scenario() ? mManager->scenario()->value(QStringLiteral("temperature")).toDouble() : 20.0;
    // Speed of sound for a temperature in degrees Celsius: about 343.2 m/s at 20.
    const double travel = distance / (331.3 * std::sqrt(1.0 + temperature / 273.15));
    // Places the expected arrival at 8192 samples of 48 kHz, the middle of the arrival window;
    // arrivalTimeAt takes the delay off again. With 0.02 s latency and 0.1 s travel, applied is
    // about 0.0507 s. It turns negative when latency and travel exceed 0.1707 s.
    const double applied = 0.17066666666666666 - latency - travel;
    const std::shared_ptr<const Tebik::AudioSystem> audio = withoutExcitation(mAudioSystem.system);
    const Tebik::AudioSystem::Speaker speaker = mAudioSystem.speakers.value(system);
    // Completed by hand because a silent response has to end as cancelled, without a value.
    AF::Deferred<double> result;
    QThreadPool::globalInstance()->start([audio, speaker, position, applied, result]() mutable {
        try {
            const std::optional<double> arrival = arrivalTimeAt(*audio, speaker, position, applied);
            if (arrival)
                result.complete(*arrival);
            else
                result.cancel();
        } catch (const QException &e) {
            // QException derives from std::exception, so it must be caught first to keep its own
            // type; other standard exceptions pass on only their message.
            result.reportException(e);
        } catch (const std::exception &e) {
            result.reportException(Tebik::Exception(QString::fromUtf8(e.what())));
        }
    });
    return result.future();
}

// Runs in the calling thread and checks neither activity nor a build in progress; an empty vector
// means that the system has no speaker.
std::vector<std::complex<double>> Simulation::systemResponseAt(const QVector3D &position,
                                                               const LoudspeakerSystemObject *system,
                                                               const Tebik::FrequencyGrid &grid) const
{
    const auto speaker = mAudioSystem.speakers.constFind(system);
    if (speaker == mAudioSystem.speakers.cend())
        return {};
    return mAudioSystem.system.speakerPressure(gridOmegas(grid), pointOf(position), *speaker);
}

std::optional<double> Simulation::analogInputGain(int subsystem) const
{
    if (subsystem < 0 || static_cast<std::size_t>(subsystem) >= mAudioSystem.analogInputLevels.size())
        return std::nullopt;
    const std::optional<double> &level = mAudioSystem.analogInputLevels[static_cast<std::size_t>(subsystem)];
    if (!level)
        return std::nullopt;
    // The factor is ln(10)/20, which makes this 10^(level/20): -20 dB gives 0.1 and 0 dB gives 1.
    return std::exp(*level * 0.1151292546497023);
}

QFuture<QList<double>> Simulation::audienceDistribution(const QList<QVector3D> &positions, int bandType)
{
    // Called only for its exception: an invalid band type throws here, before any future exists.
    bandSetsOf(bandType);
    QFutureInterface<QList<double>> target;
    target.reportStarted();
    AF::whenFinished(orderAudioSystem(), AF::mainThreadContext(),
                     [target, positions, bandType](const QFuture<Tebik::AudioSystemExcited> &done) mutable {
                         if (!AF::hasResult(done)) {
                             failInto(target, done);
                             return;
                         }
                         // Runs in the main thread, but the levels themselves are computed on the
                         // pool and then copied into target, one list per position.
                         forwardInto(audienceLevels(done.result(), positions, bandType), target);
                     });
    return target.future();
}

QFuture<std::shared_ptr<BeamsteeringArray>> Simulation::beamsteeringArray(BeamLoudspeakerSystemObject *system,
                                                                           const Tebik::SqlSingeltonTable *settings,
                                                                           bool withInputDsp)
{
    return startBeamsteeringArray(system, settings, withInputDsp);
}

} // namespace Tebil
