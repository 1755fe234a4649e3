/*
 * Chooses mount angles for a loudspeaker system from the listener areas on its aim, or scores the
 * angles it has now. run() uses either the geometric heuristic or bruteForceAutoSplay(), which
 * lists the options, thins them by geometry and by a coarse rating, rates the survivors and puts
 * the winner's angles into a rigging summary. testCurrentSplay() shares prepareSplaySearch() with
 * the search. Scores are costs: in both prefilters the lower one is better. Of the entry points
 * only resetSplay() writes to the system.
 */
#include "zuv/dad/autosplay/autosplayalgorithm.h"

#include "zuv/dad/autosplay/splaygeometry.h"

#include "tebil/beamsteering/beamprojection.h"
#include "tebil/scenario/audience/listenerareaobject.h"
#include "tebil/scenario/audience/listenerobjectsmodel.h"
#include "tebil/scenario/audience/planegeometry.h"
#include "tebil/scenario/file/scenariodbmanager.h"
#include "tebil/scenario/loudspeakers/loudspeakersystemobject.h"
#include "tebil/scenario/loudspeakers/speakersystemdata.h"
#include "tebil/scenario/loudspeakers/splaysearch.h"

#include "tebik/preset/util/exception.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QFutureInterface>

#include <exception>
#include <set>
#include <utility>

namespace Zuv {
namespace Dad {

namespace {

// Narrowed to int to match the info fields; milliseconds fit for about 24 days.
int splayElapsedMs(const QElapsedTimer &timer)
{
    return int(timer.elapsed());
}

// A null area gives an empty string, so the log keeps one entry per area.
QStringList splayAreaNames(const QList<Tebil::ListenerAreaObject *> &areas)
{
    QStringList names;
    for (Tebil::ListenerAreaObject *area : areas)
        names << (area ? area->valueAt(2).toString() : QString());
    return names;
}

/*!
 * What the brute force and the test share: the target segments, the
 * system's summary, the reference splay and the system data with the tilt
 * candidates or the pin-point mode set.
 */
struct SplayPreparation
{
    std::vector<TargetSegment> segments;
    Tebil::RiggingSummary summary;
    std::vector<double> referenceSplay;
    Tebil::Dad::SpeakerSystemData systemData;
    // Tilt candidates in degrees, in the order that an option's first byte indexes them.
    QList<double> thetas;
};

SplayPreparation prepareSplaySearch(Tebil::LoudspeakerSystemObject *system,
                                    const QList<Tebil::ListenerAreaObject *> &areas, const AutoSplayParams &params)
{
    SplayPreparation p;
    p.segments = audienceTargetSegments(system, areas, params.splDistribution);
    p.summary = system->config();
    // Reference mode also aims component 0 of an upward stack, which the plain heuristic leaves at
    // its present angle.
    p.referenceSplay = simpleHeuristicAutoSplay(system, areas, true).componentAngles();
    p.systemData = system->systemData();
    // Pin-point mode balances the top instead of trying tilts, so thetas stays empty and must not
    // be indexed.
    if (params.thetaSelection == 2) {
        p.systemData.setBalanceTop(true);
    } else {
        p.systemData.setBalanceTop(false);
        p.thetas = thetaOptions(system, areas, params);
        qDebug() << "Setting thetas to" << p.thetas;
        p.systemData.setTopAngleCandidates(p.thetas);
    }
    return p;
}

// Wraps an outcome that is already known in a future. A null result selects the failure path,
// where reportException() stores the exception and cancels the future. reportFinished() has to
// follow in both cases, or a waiting caller would block.
QFuture<AutoSplayResult> finishedSplayRun(const AutoSplayResult *result, const QString &failure)
{
    QFutureInterface<AutoSplayResult> run;
    run.reportStarted();
    run.setProgressRange(0, 1);
    if (result) {
        run.reportResult(*result);
        run.setProgressValue(1);
    } else {
        run.reportException(Tebik::Exception(failure));
    }
    run.reportFinished();
    return run.future();
}

} // namespace

// Walks the scores once, clearing a flag when a score is rejected or later pushed out. With
// minKept 2, a larger maxKept and threshold 20, the scores 30, 25, 10, 5 leave 10 and 5: 10 pushes
// out 30, then 5 pushes out 25, both being above 20.
GeometricPrefilterResult geometricPrefilter(const std::vector<double> &scores, int minKept, int maxKept,
                                            double threshold)
{
    GeometricPrefilterResult out;
    out.passes.assign(scores.size(), true);
    // The index keeps equal scores apart. The first element is the best and the last the worst;
    // among equal scores the later option is pushed out first.
    std::set<std::pair<double, std::size_t>> kept;
    // Negative limits count as 0; cast directly to size_t they would become huge.
    const std::size_t least = std::size_t(std::max(0, minKept));
    const std::size_t most = std::size_t(std::max(0, maxKept));
    for (std::size_t index = 0; index < scores.size(); ++index) {
        const double g = scores[index];
        const std::size_t s = kept.size();
        if (s < least) {
            kept.insert({g, index});
        } else if (s == least && s > 0) {
            const std::pair<double, std::size_t> worst = *std::prev(kept.end());
            if (g < worst.first) {
                kept.insert({g, index});
                // The former worst leaves only if it is above the threshold. Otherwise both stay
                // and the set grows past the minimum.
                if (worst.first > threshold) {
                    out.passes[worst.second] = false;
                    kept.erase(worst);
                }
            } else {
                out.passes[index] = false;
            }
        } else if (s < most) {
            // Also the case of no minimum at all, where the threshold alone decides.
            if (g < threshold)
                kept.insert({g, index});
            else
                out.passes[index] = false;
        } else {
            // The set is empty here when both limits are 0. Every score is then rejected, and
            // std::prev must not be applied to an empty set.
            const auto worst = kept.empty() ? kept.end() : std::prev(kept.end());
            if (worst != kept.end() && g < worst->first) {
                // The flag is cleared before the erase, which invalidates the iterator.
                out.passes[worst->second] = false;
                kept.erase(worst);
                kept.insert({g, index});
            } else {
                out.passes[index] = false;
            }
        }
    }
    if (!kept.empty()) {
        out.best = kept.begin()->first;
        out.worst = std::prev(kept.end())->first;
    }
    return out;
}

// An option without a score in the rated result is dropped. The limit is relative: a best total of
// 12.0 and a threshold of 0.5 keep totals up to and including 12.5.
std::vector<SplayingOption> ratedPrefilter(const SplayOptionResult &rated, const std::vector<SplayingOption> &options,
                                           double threshold)
{
    std::vector<SplayingOption> left;
    for (const SplayingOption &option : options) {
        const auto it = rated.scores.constFind(option);
        if (it != rated.scores.constEnd() && it->scoreT <= rated.bestScore.scoreT + threshold)
            left.push_back(option);
    }
    return left;
}

// Any value but 1 gives the octave set; bruteForceAutoSplay() does not ask for a set when the
// parameter is 0.
Tebik::OctaveBandSet ratedPrefilterBandSet(int prefilterRated)
{
    return prefilterRated == 1 ? Tebik::OctaveBandSet(2, 48, 24) : Tebik::OctaveBandSet(8, -3, 1);
}

// Each stage replaces the option list with what it lets through, so the costly rating at the end
// sees only the survivors.
AutoSplayResult bruteForceAutoSplay(Tebil::LoudspeakerSystemObject *system,
                                    const QList<Tebil::ListenerAreaObject *> &areas, const AutoSplayParams &params)
{
    QElapsedTimer timer;
    timer.start();
    AutoSplayOptimInfo info;
    SplayPreparation prep = prepareSplaySearch(system, areas, params);
    Tebil::Dad::SpeakerSystemData &data = prep.systemData;

    std::vector<SplayingOption> options = splayingOptions(data.splayOptions());
    qDebug() << "Trying total of" << options.size() << "options...";
    info.options = int(options.size());
    // Turns an option's key back into component angles, for the geometric score and again for the
    // winner.
    Tebil::Dad::SplayCandidates decoder = Tebil::Dad::splayCandidates(data);

    if (params.prefilterGeomHack) {
        const std::vector<double> guess = guessAngles(system, areas);
        qDebug() << "Angle guess =" << guess;
        QElapsedTimer geomTimer;
        geomTimer.start();
        // scores[i] belongs to options[i]. The pass flags are read back by the same index, so the
        // options must not be reordered before the survivors are copied.
        std::vector<double> scores;
        scores.reserve(options.size());
        const int cabinets = acousticComponentCount(system);
        for (const SplayingOption &option : options)
            scores.push_back(geometricScore(decoder.optionAngles(option.key()), guess, data.componentCount(), cabinets));
        const GeometricPrefilterResult geom = geometricPrefilter(scores, params.prefilterGeomMin,
                                                                 params.prefilterGeomMax, params.prefilterGeomThreshold);
        std::vector<SplayingOption> left;
        for (std::size_t i = 0; i < options.size(); ++i) {
            if (geom.passes[i])
                left.push_back(options[i]);
        }
        options = std::move(left);
        info.geomScoreBest = geom.best;
        info.geomScoreWorst = geom.worst;
        qDebug() << "After geom filtering:" << options.size() << "options left, took"
                 << double(geomTimer.nsecsElapsed()) / 1e6 << "ms. Geom scores range in:" << info.geomScoreBest
                 << ".." << info.geomScoreWorst;
    }

    // Declared outside the prefilter block because the final winner's coarse score is looked up in
    // it after the main rating.
    SplayOptionResult rated;
    const bool withRatedPrefilter = params.prefilterRated != 0;
    if (withRatedPrefilter) {
        // Only the loudness weight and the choice of band set come from the parameters. The other
        // numbers are fixed, so spacingDist and spacingAngle do not affect this stage.
        SplayRatingContext context(prep.segments, params.loudnessWeight, 1.0,
                                   ratedPrefilterBandSet(params.prefilterRated), 0.15, 15.0);
        rated = rateSplayingOptions(context, options, data, prep.referenceSplay);
        options = ratedPrefilter(rated, options, params.prefilterRatedThreshold);
    }
    qDebug() << options.size() << "options left after prefiltering";
    info.optionsPrefiltered = int(options.size());
    // Taken before the main rating, so the total time minus this value is the time of the main
    // run.
    info.durationPrefilterMs = splayElapsedMs(timer);
    // Every option may have been filtered out by a script's parameters: there is nothing to choose from.
    if (options.empty())
        throw Tebik::Exception(QStringLiteral("No splay option is left to rate"));

    // The survivors are rated afresh with the full parameters; the coarse scores decide only which
    // options get this far.
    SplayRatingContext context = SplayRatingContext::fromParams(prep.segments, params);
    const SplayOptionResult best = rateSplayingOptions(context, options, data, prep.referenceSplay);
    if (params.thetaSelection != 2) {
        // The first byte is the index into thetas. A winner at either end of the list hints that a
        // better tilt may lie outside the range.
        const int thetaIndex = best.bestOption.bytes[0];
        if (thetaIndex == 0 || thetaIndex == prep.thetas.size() - 1) {
            info.thetaHitsLimit = true;
            qWarning() << "thetaIdx hits limit:" << thetaIndex;
        }
    }
    if (withRatedPrefilter) {
        const auto it = rated.scores.constFind(best.bestOption);
        // How far the winner was behind the best of the coarse stage: totals of 8.3 and 8.0 give
        // 0.3. Survivors lie within the threshold, so a value close to it hints that the threshold
        // may have cut good options.
        info.topSolPreFiltDev = (it == rated.scores.constEnd() ? 0.0 : it->scoreT) - rated.bestScore.scoreT;
    }

    data.setComponentValues(decoder.optionAngles(best.bestOption.key()));
    // The smaller count bounds the loop, as the data and the summary need not list equally many
    // components.
    const int n = std::min(data.componentCount(), int(prep.summary.components.size()));
    for (int i = 0; i < n; ++i)
        prep.summary.components[i].mountAngle = data.componentAngle(i);

    info.durationMs = splayElapsedMs(timer);
    info.scoreL = best.bestScore.scoreL;
    info.scoreD = best.bestScore.scoreD;
    info.scoreT = best.bestScore.scoreT;
    qDebug().noquote() << "Stats for bruteForceAutoSplay:" << info.durationMs << "ms = " << info.durationPrefilterMs
                       << "ms (prefilter) +" << (info.durationMs - info.durationPrefilterMs)
                       << "ms (main run); preoptim_score_dev=" << info.topSolPreFiltDev << ", best score"
                       << best.bestScore.debugText();
    return {prep.summary, info};
}

// Without a manager or a model run() can still be used, but isAvailable() returns false.
AutoSplayAlgorithm::AutoSplayAlgorithm(Tebil::ScenarioDbManager *manager, QObject *parent)
    : QObject(parent)
    , mListeners(manager ? manager->listenerObjectsModel() : nullptr)
{
    if (!mListeners)
        return;
    // Rows that are added, removed or reset can change the answer of isAvailable(), so these
    // signals are forwarded directly, while object changes pass through a filter.
    connect(mListeners, &QAbstractItemModel::rowsInserted, this, &AutoSplayAlgorithm::availabilityMayHaveChanged);
    connect(mListeners, &QAbstractItemModel::rowsRemoved, this, &AutoSplayAlgorithm::availabilityMayHaveChanged);
    connect(mListeners, &QAbstractItemModel::modelReset, this, &AutoSplayAlgorithm::availabilityMayHaveChanged);
    connect(mListeners, &Tebil::AbstractPersistentObjectsModel::objectChanged, this,
            &AutoSplayAlgorithm::onListenerObjectChanged);
}

// Lets through only the fields that move or turn an object, and only for rows that hold a listener
// area; for other objects the cast gives null.
void AutoSplayAlgorithm::onListenerObjectChanged(int row, const QString &field)
{
    static const QStringList placementFields{QStringLiteral("pos_x"), QStringLiteral("pos_y"),
                                             QStringLiteral("rect.pos_x"), QStringLiteral("rect.pos_y"),
                                             QStringLiteral("dir_phi")};
    if (!mListeners || !placementFields.contains(field))
        return;
    if (qobject_cast<Tebil::ListenerAreaObject *>(mListeners->listenerObjectAt(row)))
        Q_EMIT availabilityMayHaveChanged();
}

bool AutoSplayAlgorithm::isAvailable(Tebil::LoudspeakerSystemObject *system) const
{
    if (!system || !mListeners)
        return false;
    return !Tebil::Dad::listenerAreaSegmentsOnLine(system->directionLine(Tebil::AimLineLength), mListeners).isEmpty();
}

// Unlike run(), this writes straight into the system. A null system is ignored.
void AutoSplayAlgorithm::resetSplay(Tebil::LoudspeakerSystemObject *system)
{
    if (!system)
        return;
    system->setValue(QStringLiteral("ls.is_manual_pinpoint"), false);
    for (int i = 0; i < system->componentCount(); ++i)
        system->setMountAngle(0.0, i);
}

// Failures derived from std::exception become failed futures, as does a null system; other
// exception types pass through to the caller.
QFuture<AutoSplayResult> AutoSplayAlgorithm::run(Tebil::LoudspeakerSystemObject *system,
                                                 const QList<Tebil::ListenerAreaObject *> &areas, int algorithmIndex)
{
    qDebug() << "Running AutoSplay for" << splayAreaNames(areas);
    if (!system)
        return finishedSplayRun(nullptr, QStringLiteral("No loudspeaker system to splay"));
    try {
        AutoSplayResult result;
        if (algorithmIndex != 0)
            result = bruteForceAutoSplay(system, areas, mParams);
        else
            result = {simpleHeuristicAutoSplay(system, areas, false), AutoSplayOptimInfo()};
        return finishedSplayRun(&result, QString());
    } catch (const std::exception &e) {
        qWarning() << "AutoSplay failed:" << e.what();
        // Only the text is carried over; the type of the original exception is lost.
        return finishedSplayRun(nullptr, QString::fromUtf8(e.what()));
    }
}

// Uses the same preparation and parameters as the brute-force search, but failures leave as
// exceptions, not in a future.
SplayTestResult AutoSplayAlgorithm::testCurrentSplay(Tebil::LoudspeakerSystemObject *system,
                                                     const QList<Tebil::ListenerAreaObject *> &areas)
{
    if (!system)
        throw Tebik::Exception(QStringLiteral("No loudspeaker system to test"));
    SplayPreparation prep = prepareSplaySearch(system, areas, mParams);
    // Saved now because the data is overwritten with the reference splay before the rating.
    const std::vector<double> current = prep.systemData.componentAngles();
    const std::vector<double> guess = guessAngles(system, areas);
    qDebug() << "Angle guess =" << guess << ", angles=" << current;
    SplayTestResult result;
    result.geomScore = geometricScore(current, guess, prep.systemData.componentCount(), acousticComponentCount(system));
    SplayRatingContext context = SplayRatingContext::fromParams(prep.segments, mParams);
    // One data object serves both splays: the reference is loaded and registered first, then the
    // current angles are restored and rated. In another order the wrong splay would be rated.
    prep.systemData.setComponentValues(prep.referenceSplay);
    context.setReference(buildSingleSpeakerAudioSystem(prep.systemData));
    prep.systemData.setComponentValues(current);
    const SplayScore score = context.rate(buildSingleSpeakerAudioSystem(prep.systemData));
    result.scoreL = score.scoreL;
    result.scoreD = score.scoreD;
    result.scoreT = score.scoreT;
    return result;
}

} // namespace Dad
} // namespace Zuv
