/*
 * Works out the two automatic EQ curves of a listening target away from the GUI thread.
 * autoEqCurvesFrom waits for the audio system, then starts either a single task for one point or a
 * mapped reduction over weighted points. Both ways end in levels in dB on the request's grid,
 * which autoEqCurvesFromLevels turns into pressures and then into curves. An inconsistent system
 * is logged and replaced by substitute data, so the future still delivers curves.
 */
#include "tebil/simulation/autoeqcurves.h"

#include "tebil/scenario/audience/listenerobject.h"

#include "tebik/dsp/audiosystem/audiosystemexcited.h"
#include "tebik/dsp/audiosystem/audiosysteminconsistency.h"
#include "tebik/dsp/design/autoeqmodelcurve.h"
#include "tebik/preset/util/asyncfuture.h"

#include <QDebug>
#include <QtConcurrent/QtConcurrentMap>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>
#include <limits>

namespace Tebil {

namespace AF = Tebik::AsyncFuture;

namespace {

using WeightedLevels = std::pair<std::vector<double>, double>;

// Maps one position to its levels and weight. Pool threads call it at the same time, which works
// because it is const and shares one read-only evaluator.
struct PositionLevels
{
    using result_type = WeightedLevels;
    //! Null when the chains could not be evaluated; failure then holds why.
    std::shared_ptr<const Tebik::AudioSystemSampled> evaluator;
    QString failure;
    std::size_t points = 0;

    WeightedLevels operator()(const Dad::WeightedPosition &position) const
    {
        QString why = failure;
        if (evaluator) {
            try {
                const QVector3D &p = position.first;
                return {evaluator->splSpectrumAt(pointOf(p)), position.second};
            } catch (const Tebik::AudioSystemInconsistency &e) {
                why = QString::fromUtf8(e.what());
            }
        }
        // A failed position gets weight 0, so its -100 dB adds nothing to the sum, yet it still
        // returns a result for the reducer to count. If all positions fail, the sum stays at 0 dB
        // on the whole grid.
        qCritical().noquote() << "threadedComputeModelCurveFromSamples failed:" << why;
        return {std::vector<double>(points, -100.0), 0.0};
    }
};

//! The running weighted sum of levels; the reduction of the last position turns it into the curves.
struct LevelSum
{
    std::vector<double> levels;
    int remaining = 0;
    Dad::AutoEqCurves curves;
};

struct LevelSumReducer
{
    int positions = 0;
    AutoEqRequest request;

    void operator()(LevelSum &sum, const WeightedLevels &levels) const
    {
        // The sum starts out default-constructed, so the first result to arrive sizes it. No lock
        // is needed, since QtConcurrent lets one thread at a time run the reduce function.
        if (sum.levels.empty()) {
            sum.levels.assign(request.grid.points, 0.0);
            sum.remaining = positions;
        }
        for (std::size_t k = 0; k < sum.levels.size() && k < levels.first.size(); ++k)
            sum.levels[k] += levels.second * levels.first[k];
        // The count must equal the number of mapped items: with 3 positions, remaining goes 3, 2,
        // 1, 0 and the third call builds the curves.
        if (--sum.remaining == 0)
            sum.curves = autoEqCurvesFromLevels(sum.levels, request);
    }
};

} // namespace

Dad::AutoEqCurves fallbackAutoEqCurves(const Tebik::FrequencyGrid &grid)
{
    Dad::AutoEqCurves curves;
    curves.grid = grid;
    // A tiny value above zero keeps a logarithm of the curves finite: 20 log10 of it is about
    // -6153 dB.
    const double smallest = std::numeric_limits<double>::min();
    for (quint64 k = 0; k < grid.points; ++k) {
        curves.relativeResponse.append(smallest);
        curves.modelCurve.append(smallest);
    }
    return curves;
}

Dad::AutoEqCurves autoEqCurvesFromLevels(const std::vector<double> &levels, const AutoEqRequest &request)
{
    std::vector<float> pressures(levels.size());
    // From dB relative to 20 micropascals to pascals: 94 dB gives about 1.0 Pa and the floor of
    // -50 dB about 6.3e-8 Pa. The floor also turns a level of minus infinity into a positive
    // pressure.
    for (std::size_t k = 0; k < levels.size(); ++k)
        pressures[k] = static_cast<float>(2e-5 * std::pow(10.0, std::max(levels[k], -50.0) / 20.0));
    const Tebik::SamplingMetaData grid(request.grid.sampleRate, request.grid.points);
    Dad::AutoEqCurves curves;
    curves.grid = request.grid;
    curves.relativeResponse = Tebik::autoEqSourceCurve(pressures, grid);
    const std::vector<double> correction = Tebik::autoEqModelCurve(request.parameters, pressures, grid);
    curves.modelCurve = QList<double>(correction.cbegin(), correction.cend());
    return curves;
}

QFuture<Dad::AutoEqCurves> autoEqCurvesAtPosition(const QVector3D &position,
                                                  std::shared_ptr<const Tebik::AudioSystem> system,
                                                  const AutoEqRequest &request)
{
    // Captured by value, since the task can outlast the caller's arguments.
    return QtConcurrent::run([position, system, request]() {
        try {
            const std::vector<double> levels =
                system->splSpectrumAt(gridOmegas(request.grid), pointOf(position));
            return autoEqCurvesFromLevels(levels, request);
        } catch (const Tebik::AudioSystemInconsistency &e) {
            qCritical().noquote() << "threadedComputeModelCurveFromPosition failed:" << QString::fromUtf8(e.what());
            return fallbackAutoEqCurves(request.grid);
        }
    });
}

QFuture<Dad::AutoEqCurves> autoEqCurvesOverPositions(const QList<Dad::WeightedPosition> &positions,
                                                     const Tebik::AudioSystem &system, const AutoEqRequest &request)
{
    // The evaluator caches every chain up front, so an inconsistent system fails here rather than per point.
    PositionLevels levels;
    levels.points = static_cast<std::size_t>(request.grid.points);
    try {
        // The evaluator gets its own copy of the system, as the mapping goes on after this
        // function has returned and the reference may be gone by then.
        Tebik::AudioSystem copy = system;
        levels.evaluator = std::make_shared<const Tebik::AudioSystemSampled>(std::move(copy), gridOmegas(request.grid));
    } catch (const Tebik::AudioSystemInconsistency &e) {
        levels.failure = QString::fromUtf8(e.what());
    }
    // Results may be added in any order, which changes the weighted sum by no more than rounding.
    const QFuture<LevelSum> sum = QtConcurrent::mappedReduced<LevelSum>(
        positions, levels,
        LevelSumReducer{static_cast<int>(positions.size()), request},
        QtConcurrent::UnorderedReduce | QtConcurrent::SequentialReduce);
    return AF::then(sum, AF::mainThreadContext(), [](const LevelSum &done) { return done.curves; });
}

QFuture<Dad::AutoEqCurves> autoEqCurvesFrom(const QPointer<ListenerObject> &target, const AutoEqRequest &request,
                                            const QFuture<AudioSystemRoutingBuilder::ExtendedSystem> &system)
{
    return AF::then(system, AF::mainThreadContext(),
                    [target, request](const AudioSystemRoutingBuilder::ExtendedSystem &built) {
                        const auto audio = std::make_shared<const Tebik::AudioSystem>(
                            static_cast<const Tebik::AudioSystem &>(built.system));
                        // The QPointer is null if the listener was destroyed while the system was
                        // being built.
                        if (target) {
                            // A listener position is one point without a weight, so it takes the
                            // single-task path.
                            if (auto *position = qobject_cast<ListenerPosition *>(target.data()))
                                return autoEqCurvesAtPosition(position->position(), audio, request);
                            QList<Dad::WeightedPosition> positions;
                            for (const auto &point : target->weightedPoints(1.0))
                                positions.append({QVector3D(point.first.x, point.first.y, point.first.z), point.second});
                            if (!positions.isEmpty())
                                return autoEqCurvesOverPositions(positions, *audio, request);
                        }
                        return AF::completed(fallbackAutoEqCurves(request.grid));
                    });
}

} // namespace Tebil
