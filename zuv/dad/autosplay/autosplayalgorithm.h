#pragma once
// The entry point of automatic splay: the parameters kept between runs, the
// "Simple Heuristic" and the brute-force search over every allowed splay,
// and the test of a system's current splay.

#include "zuv/dad/autosplay/splayrating.h"

#include "tebil/speakerdefs/rigging/riggingsummary.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>

#include <vector>

namespace Tebil {
class ListenerAreaObject;
class ListenerObjectsModel;
class LoudspeakerSystemObject;
class ScenarioDbManager;
} // namespace Tebil

namespace Zuv {
namespace Dad {

//! The optimiser parameters of automatic splay, with their defaults.
struct AutoSplayParams
{
    double loudnessWeight = 10.0;
    //! Sample distance, m.
    double spacingDist = 0.15;
    //! Sample angle, mrad.
    double spacingAngle = 15.0;
    //! SPL distribution code; 0 is 3 dB per doubling.
    int splDistribution = 0;
    //! Rating band type, 0 broadband .. 6 twenty-fourth octave.
    int bandType = 0;
    int bandIndex = 0;
    //! 0 off, 1 at 4 kHz, 2 at octave frequencies.
    int prefilterRated = 2;
    double prefilterRatedThreshold = 0.5;
    //! Degrees.
    double thetaMin = -4.0;
    double thetaMax = 2.0;
    double thetaStep = 0.2;
    //! 0 fixed tilt range, 1 relative to the audience, 2 pin points.
    int thetaSelection = 1;
    bool prefilterGeomHack = false;
    double prefilterGeomThreshold = 20.0;
    int prefilterGeomMin = 10;
    int prefilterGeomMax = 10000;
};

//! The statistics of a brute-force run; all zero after "Simple Heuristic".
struct AutoSplayOptimInfo
{
    int durationMs = 0;
    int durationPrefilterMs = 0;
    int options = 0;
    int optionsPrefiltered = 0;
    double topSolPreFiltDev = 0.0;
    bool thetaHitsLimit = false;
    double geomScoreBest = 0.0;
    double geomScoreWorst = 0.0;
    double scoreL = 0.0;
    double scoreD = 0.0;
    double scoreT = 0.0;
};

using AutoSplayResult = QPair<Tebil::RiggingSummary, AutoSplayOptimInfo>;

//! What the dialog's Test reports of a system's current splay.
struct SplayTestResult
{
    double geomScore = 0.0;
    double scoreL = 0.0;
    double scoreD = 0.0;
    double scoreT = 0.0;
};

//! Which options pass the geometric prefilter, and the range of the scores it kept (0 and 0 for none).
struct GeometricPrefilterResult
{
    std::vector<bool> passes;
    double best = 0.0;
    double worst = 0.0;
};

/*!
 * The geometric prefilter over the options' scores in option order: the
 * best minKept always pass; beyond them scores below the threshold pass, never
 * more than maxKept, and at the cap a better score pushes out the worst kept.
 */
GeometricPrefilterResult geometricPrefilter(const std::vector<double> &scores, int minKept, int maxKept,
                                            double threshold);

//! The options, in order, whose total in the rated result is at most its best total plus the threshold.
std::vector<SplayingOption> ratedPrefilter(const SplayOptionResult &rated, const std::vector<SplayingOption> &options,
                                           double threshold);

//! The frequencies of the rated prefilter: 1 two near 4 kHz, otherwise the eight octaves 89.1 Hz .. 11.2 kHz.
Tebik::OctaveBandSet ratedPrefilterBandSet(int prefilterRated);

/*!
 * The brute force: enumerates every allowed splay, thins the list with the
 * geometric and the rated prefilter as the parameters ask, rates the rest
 * and returns the system's rigging summary with the best splay. Blocks the
 * calling thread; throws what the rating throws.
 */
AutoSplayResult bruteForceAutoSplay(Tebil::LoudspeakerSystemObject *system,
                                    const QList<Tebil::ListenerAreaObject *> &areas, const AutoSplayParams &params);

/*!
 * Automatic splay of one system for a list of listener areas. Lives with the
 * owner of the "Auto Splay..." action or with a scripted run; only the
 * parameters persist between runs, in memory.
 */
class AutoSplayAlgorithm : public QObject
{
    Q_OBJECT

public:
    AutoSplayAlgorithm(Tebil::ScenarioDbManager *manager, QObject *parent = nullptr);

    const AutoSplayParams &params() const { return mParams; }
    void setParams(const AutoSplayParams &params) { mParams = params; }

    //! Whether the system's aim crosses at least one listener area of the scenario.
    bool isAvailable(Tebil::LoudspeakerSystemObject *system) const;
    //! Clears the manual pin point and sets every splay angle to 0.
    void resetSplay(Tebil::LoudspeakerSystemObject *system);

    /*!
     * Index 0 runs "Simple Heuristic", any other "Brute Force", synchronously.
     * The future is finished; a failed run is a cancelled future holding a
     * Tebik::Exception with the failure's text, which waitForFinished()
     * rethrows. Nothing in the scenario changes: the caller applies the
     * summary.
     */
    QFuture<AutoSplayResult> run(Tebil::LoudspeakerSystemObject *system,
                                 const QList<Tebil::ListenerAreaObject *> &areas, int algorithmIndex);

    //! Rates the system's current splay; throws what the rating throws. Nothing in the scenario changes.
    SplayTestResult testCurrentSplay(Tebil::LoudspeakerSystemObject *system,
                                     const QList<Tebil::ListenerAreaObject *> &areas);

Q_SIGNALS:
    void availabilityMayHaveChanged();

private:
    void onListenerObjectChanged(int row, const QString &field);

    QPointer<Tebil::ListenerObjectsModel> mListeners;
    AutoSplayParams mParams;
};

} // namespace Dad
} // namespace Zuv
