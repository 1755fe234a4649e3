/*
 * Rates candidate splays by computing the sound field of each at points along the audience and
 * scoring it against a target profile and a reference splay. rateSplayingOptions drives the run:
 * it sets the reference from the reference angles, then decodes each option into component values,
 * builds the speaker from them and rates it. The rating reads the points, target profile and
 * reference means that setReference stored, so the reference comes first. Reference and candidates
 * share the same bands and points, which keeps their levels comparable.
 */
#include "zuv/dad/autosplay/splayrating.h"

#include "zuv/dad/autosplay/autosplayalgorithm.h"

#include "tebil/beamsteering/beamprojection.h"
#include "tebil/scenario/loudspeakers/loudspeakersystemobject.h"
#include "tebil/scenario/loudspeakers/speakersystemdata.h"
#include "tebil/scenario/loudspeakers/splaysearch.h"
#include "tebil/simulation/speakermodel.h"

#include "tebik/preset/util/exception.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QtConcurrent>

#include <armadillo>

#include <cmath>
#include <limits>
#include <tuple>

namespace Zuv {
namespace Dad {

namespace {

//! Keeps the logarithm and the quotients finite for silent points.
constexpr double splayLevelFloor = std::numeric_limits<double>::min();

// In the rows of types 1 to 6 the count is factor + 1, so neighbouring indexes share an edge band.
// Type 1 with index 1 starts at 72 - 108 = -36 and its 73 bands end at 36, just where index 2
// starts.
struct SplayBandRow
{
    int count;
    int factor;
    int offset;
};

//! Count, and first band as factor * index + offset, per band type 0 .. 6.
constexpr SplayBandRow splayBandRows[] = {
    {241, 1, -132}, {73, 72, -108}, {25, 24, -132}, {9, 8, -132}, {5, 4, -128}, {3, 2, -130}, {2, 1, -131},
};

/*!
 * One row per frequency, one column per point: the field of the system at
 * the points, computed point by point on the global pool and kept in point
 * order, so the result does not depend on the number of threads.
 */
arma::mat splayFieldAt(const Tebik::AudioSystem &system, const Tebik::OctaveBandSet &bands,
                       const std::vector<Tebik::Point3d> &points)
{
    // The captured references stay valid because blockingMapped returns only once the last point
    // is done. Pool threads may call bandValuesAt on the same system at once, so it must not
    // change shared state unguarded.
    const std::function<std::vector<double>(const Tebik::Point3d &)> field =
        [&system, &bands](const Tebik::Point3d &point) { return system.bandValuesAt(bands, point); };
    const std::vector<std::vector<double>> perPoint =
        QtConcurrent::blockingMapped<std::vector<std::vector<double>>>(points, field);
    const arma::uword nFrequencies = bands.omegas.size();
    arma::mat values(nFrequencies, perPoint.size(), arma::fill::zeros);
    for (arma::uword p = 0; p < perPoint.size(); ++p) {
        const std::vector<double> &v = perPoint[p];
        // Frequencies for which a point has no value keep the zero of the fill, and surplus values
        // are dropped.
        const arma::uword n = std::min<arma::uword>(nFrequencies, v.size());
        for (arma::uword f = 0; f < n; ++f)
            values(f, p) = v[f];
    }
    return values;
}

} // namespace

QString SplayScore::debugText() const
{
    return QStringLiteral("BS %1(L=%2, D=%3, S=%4)")
        .arg(scoreT, 0, 'f', 2)
        .arg(scoreL, 0, 'f', 2)
        .arg(scoreD, 0, 'f', 2)
        .arg(scoreS, 0, 'f', 2);
}

SplayingOption SplayingOption::fromKey(quint64 key)
{
    SplayingOption option;
    for (std::size_t i = 0; i < option.bytes.size(); ++i)
        option.bytes[i] = quint8((key >> (8 * i)) & 0xFF);
    return option;
}

quint64 SplayingOption::key() const
{
    quint64 key = 0;
    // Each byte is widened before the shift, since a quint8 would be promoted to int, where
    // shifting by 32 or more is undefined.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        key |= quint64(bytes[i]) << (8 * i);
    return key;
}

bool SplayingOption::isNone() const
{
    for (quint8 b : bytes) {
        if (b != NoChoice)
            return false;
    }
    return true;
}

// Orders the keys of SplayOptionResult::scores and has to agree with operator==. This is not the
// numeric order of key(): 0x0100 has the bytes 0, 1 and sorts before 0x0001 with the bytes 1, 0.
bool operator<(const SplayingOption &a, const SplayingOption &b)
{
    return a.bytes < b.bytes;
}

bool operator==(const SplayingOption &a, const SplayingOption &b)
{
    return a.bytes == b.bytes;
}

std::vector<SplayingOption> splayingOptions(const std::vector<quint64> &keys)
{
    std::vector<SplayingOption> options;
    options.reserve(keys.size());
    for (quint64 key : keys)
        options.push_back(SplayingOption::fromKey(key));
    return options;
}

SplayRatingContext::SplayRatingContext(std::vector<TargetSegment> segments, double loudnessWeight,
                                       double distributionWeight, const Tebik::OctaveBandSet &bands,
                                       double sampleDistance, double sampleAngle)
    : mSegments(std::move(segments))
    , mSampleDistance(sampleDistance)
    , mSampleAngle(sampleAngle)
    , mLoudnessWeight(loudnessWeight)
    , mDistributionWeight(distributionWeight)
    , mBands(bands)
{
    qDebug() << "Rating for set of" << mBands.omegas.size() << "frequencies";
}

SplayRatingContext SplayRatingContext::fromParams(std::vector<TargetSegment> segments, const AutoSplayParams &params)
{
    return SplayRatingContext(std::move(segments), params.loudnessWeight, 1.0,
                              ratingBandSet(params.bandType, params.bandIndex), params.spacingDist,
                              params.spacingAngle);
}

void SplayRatingContext::setReference(const Tebik::AudioSystem &system)
{
    // This check and the one on the sampled points come before any member is replaced, so a throw
    // from either leaves the previous reference whole.
    if (system.speakers.empty() || !system.speakers.front().internal)
        throw Tebik::Exception(QStringLiteral("mean(): object has no elements"));
    const Tebik::Point3d source = system.speakers.front().internal->placement.map(Tebik::Point3d{});
    Tebil::Mom::SampledSoundTargets sampled =
        Tebil::Mom::sampleSoundSegments(mSegments, source, mSampleDistance, mSampleAngle, false);
    // The mean of no targets is undefined: the search cannot go on without a point to rate.
    if (sampled.points.empty())
        throw Tebik::Exception(QStringLiteral("mean(): object has no elements"));
    mPoints = std::move(sampled.points);
    mTargetProfile = std::move(sampled.target_offsets);

    const arma::mat values = splayFieldAt(system, mBands, mPoints);
    // Averages along each row, giving one mean per frequency over the points. The candidate's mean
    // gets the same floor in rate, so a frequency silent in both gives the quotient 1.
    const arma::vec means = arma::mean(values, 1) + splayLevelFloor;
    mReferenceMeans = arma::conv_to<std::vector<double>>::from(means);
}

SplayScore SplayRatingContext::rate(const Tebik::AudioSystem &system) const
{
    SplayScore score;
    const arma::uword nFrequencies = mBands.omegas.size();
    // With no frequencies every score is zero, so rateSplayingOptions keeps its first option as
    // the best.
    if (nFrequencies == 0 || mPoints.empty())
        return score;
    const arma::mat values = splayFieldAt(system, mBands, mPoints);
    const arma::vec means = arma::mean(values, 1);
    arma::mat levels = 10.0 * arma::log10(values + splayLevelFloor);
    // Removing each frequency's own mean leaves only the shape over the points; overall loudness
    // counts in l alone. Levels of 80, 78 and 76 dB become 2, 0, -2, and a target profile of 1, 0,
    // -1 leaves 1, 0, -1, so d is 2 / 3.
    levels.each_col() -= arma::mean(levels, 1);
    levels.each_row() -= arma::rowvec(mTargetProfile);
    const arma::vec d = arma::sum(arma::square(levels), 1) / double(mPoints.size());
    // Falls as the candidate gets louder: twice the reference mean gives 0.5. Both d and l
    // therefore improve downwards and can be added.
    const arma::vec l = arma::vec(mReferenceMeans) / (means + splayLevelFloor);
    const arma::vec t = d * mDistributionWeight + l * mLoudnessWeight;
    const arma::vec w(splayFrequencyWeights(mBands));
    score.scoreL = arma::dot(w, l);
    score.scoreD = arma::dot(w, d);
    score.scoreS = 0.0;
    score.scoreT = arma::dot(w, t);
    return score;
}

SplayScore SplayOptionResult::initialBest()
{
    SplayScore s;
    s.scoreT = std::numeric_limits<double>::max();
    return s;
}

std::vector<TargetSegment> audienceTargetSegments(Tebil::LoudspeakerSystemObject *system,
                                                  const QList<Tebil::ListenerAreaObject *> &areas,
                                                  int splDistribution)
{
    std::vector<TargetSegment> segments;
    if (!system)
        return segments;
    const Tebil::BeamGeometry geometry = Tebil::BeamGeometry::of(*system);
    for (Tebil::ListenerAreaObject *area : areas) {
        const std::vector<TargetSegment> pieces = Tebil::soundSegments(geometry, area, 0.0, splDistribution);
        segments.insert(segments.end(), pieces.begin(), pieces.end());
    }
    return segments;
}

Tebik::OctaveBandSet ratingBandSet(int bandType, int bandIndex)
{
    if (bandType < 0 || bandType >= int(std::size(splayBandRows)))
        return Tebik::OctaveBandSet(0, 0, 24);
    const SplayBandRow &row = splayBandRows[bandType];
    return Tebik::OctaveBandSet(row.count, row.factor * bandIndex + row.offset, 24);
}

std::vector<double> splayFrequencyWeights(const Tebik::OctaveBandSet &bands)
{
    constexpr double twoPi = 6.283185307179586;
    constexpr double highPole = 148693636.0; // 12194^2
    constexpr double lowPole = 424.36; // 20.6^2
    const double n = double(bands.omegas.size());
    std::vector<double> weights;
    weights.reserve(bands.omegas.size());
    for (double omega : bands.omegas) {
        // The factor is about 0.993 at 1000 Hz and 0.5 at 20.6 Hz, so low bands count less.
        // Dividing by the number of frequencies keeps the sums in rate from growing with the size
        // of the band set.
        const double f2 = (omega / twoPi) * (omega / twoPi);
        weights.push_back(f2 * highPole / ((f2 + lowPole) * (f2 + highPole)) / n);
    }
    return weights;
}

Tebik::AudioSystem buildSingleSpeakerAudioSystem(const Tebil::Dad::SpeakerSystemData &systemData)
{
    QFuture<Tebik::AudioSystem::Speaker> speaker = Tebil::Dad::speakerModel(systemData);
    // A failed or cancelled build counts as finished too, so only the three checks together tell a
    // usable speaker.
    const bool alreadyBuilt = speaker.isFinished() && !speaker.isCanceled() && speaker.resultCount() > 0;
    if (!speaker.isRunning() && !alreadyBuilt) {
        // A failure the build stored says more than that it is not under way.
        if (speaker.isFinished())
            speaker.waitForFinished();
        throw Tebik::Exception(QStringLiteral("SpeakerPromise not running"));
    }
    if (!speaker.isFinished()) {
        // The speaker is assembled in the main thread: keep its events flowing, but take no input.
        QEventLoop loop;
        QFutureWatcher<Tebik::AudioSystem::Speaker> watcher;
        // Connected before the future is set, so that a build ending right then still quits the
        // loop.
        QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
        watcher.setFuture(speaker);
        if (!speaker.isFinished())
            loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    // Rethrows what a failed build stored before the result is read.
    speaker.waitForFinished();
    // A cancel without a stored exception passes waitForFinished silently, and result() must not
    // be read when there is none.
    if (speaker.isCanceled() || speaker.resultCount() == 0)
        throw Tebik::Exception(QStringLiteral("The speaker model of %1 could not be built").arg(systemData.systemId()));
    Tebik::AudioSystem system;
    system.addSpeaker(speaker.result());
    return system;
}

SplayOptionResult rateSplayingOptions(SplayRatingContext &context, const std::vector<SplayingOption> &options,
                                      Tebil::Dad::SpeakerSystemData &systemData,
                                      const std::vector<double> &referenceAngles)
{
    systemData.setComponentValues(referenceAngles);
    context.setReference(buildSingleSpeakerAudioSystem(systemData));
    Tebil::Dad::SplayCandidates decoder = Tebil::Dad::splayCandidates(systemData);
    SplayOptionResult result;
    for (const SplayingOption &option : options) {
        systemData.setComponentValues(decoder.optionAngles(option.key()));
        const SplayScore score = context.rate(buildSingleSpeakerAudioSystem(systemData));
        result.scores.insert(option, score);
        // A NaN total compares false and never becomes the best. For an empty list, or if no total
        // is below the start value, bestOption stays without a choice.
        if (score.scoreT < result.bestScore.scoreT) {
            result.bestScore = score;
            result.bestOption = option;
        }
    }
    return result;
}

} // namespace Dad
} // namespace Zuv
