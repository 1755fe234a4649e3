#pragma once

#include "tebil/scenario/scenariosimulation.h"

#include "tebik/config/frequencygrid.h"
#include "tebik/dsp/audiosystem/audiosystemexcited.h"
#include "tebik/preset/signal/octavebandset.h"

#include <QFuture>
#include <QList>
#include <QPair>
#include <QPointF>
#include <QVector>
#include <QVector3D>

#include <memory>
#include <optional>
#include <utility>

namespace Tebil {

class DistributionKernel;
class DistributionKernelSource;

namespace Dad {

//! A point of a listener object with its share of the object's average.
using WeightedPosition = std::pair<QVector3D, double>;

//! (frequency in Hz, level in dB) per point, with the weight of the position it was computed at.
using WeightedSpectrum = QPair<QList<QPointF>, double>;

} // namespace Dad

//! A position of the scenario as the acoustic models take it.
Tebik::Point3d pointOf(const QVector3D &position);

//! The angular frequencies k * angularStep of a grid's points.
std::vector<double> gridOmegas(const Tebik::FrequencyGrid &grid);

/*!
 * The band sets of a band type, in band order: twenty-fourth-octave points of
 * each band, up to the band whose highest point reaches 20 kHz. Throws
 * std::invalid_argument for a type outside 0 to 6, which has no bands.
 */
QList<Tebik::OctaveBandSet> bandSetsOf(int bandType);

//! One band of a band type prepared on a copy of an audio system, so that it can be evaluated at many points.
struct BandEvaluator
{
    std::shared_ptr<const Tebik::AudioSystemExcitedBanded> system;
    //! The band's nominal centre frequency in Hz.
    double centreFrequency = 0.0;

    //! The band's level in dB at a point, as bandSplAt gives it.
    double levelAt(const QVector3D &point) const;
};

//! One evaluator per band of the band type, in band order; throws as bandSetsOf.
QList<BandEvaluator> bandEvaluatorsOf(const Tebik::AudioSystemExcited &system, int bandType);

//! The level of each band at a point, with its nominal centre frequency.
QList<QPointF> bandSpectrumAt(const Tebik::AudioSystemExcited &system, const QVector3D &point, int bandType);

//! The level over the whole range at a point: flat, A- and C-weighted.
Dad::BroadbandResponse broadbandLevelsAt(const Tebik::AudioSystemExcited &system, const QVector3D &point);

//! The A-weighting amplitude at f Hz, 1 at 1000 Hz.
double aWeightingAmplitude(double f);
//! The C-weighting amplitude at f Hz, 1 at 1000 Hz.
double cWeightingAmplitude(double f);

/*!
 * Mean-square values weighted with the A (1) or C (2) weighting of the
 * standard, 1 at 1000 Hz; 0 copies them, any other weighting gives zeros.
 */
std::vector<double> applyWeighting(const std::vector<double> &omegas, const std::vector<double> &values,
                                    int weighting);

//! The evaluators' levels at a position, one per band in band order.
QList<double> bandLevelsAt(const QList<BandEvaluator> &evaluators, const QVector3D &point);

/*!
 * The band levels of the band type at each position, one result per position
 * in order, as bandLevelsAt gives them with the evaluators of
 * bandEvaluatorsOf: one distribution kernel prepared here, and blocks of
 * positions evaluated by as many tasks of the global thread pool as it may
 * run at once. Throws as bandSetsOf.
 */
QFuture<QList<double>> audienceLevels(const Tebik::AudioSystemExcited &system, const QList<QVector3D> &positions,
                                      int bandType);

/*!
 * The level of the kernel's first band at each position, one result per
 * position in order, computed in blocks by the global thread pool as
 * audienceLevels does. The future's progress counts the positions done; once
 * it is cancelled, no further block starts.
 */
QFuture<double> bandLevels(std::shared_ptr<const DistributionKernel> kernel, const QVector<QVector3D> &positions);
/*!
 * bandLevels with the kernel of the source, made first on a pool thread if
 * no run has made it yet; a run cancelled before it starts makes nothing.
 */
QFuture<double> bandLevels(std::shared_ptr<const DistributionKernelSource> source,
                           const QVector<QVector3D> &positions);

//! The evaluators' (centre frequency, level) at a position, with the position's weight.
Dad::WeightedSpectrum positionBandSpectrum(const QList<BandEvaluator> &evaluators, const Dad::WeightedPosition &position);

//! (frequency, level in dB) at each frequency in Hz, in input order, with no excitation weighting.
QList<QPointF> frequencySplAt(const Tebik::AudioSystem &system, const QList<double> &frequencies, const QVector3D &point);

//! frequencySplAt at a weighted position, with its weight.
Dad::WeightedSpectrum positionFrequencySpl(const Tebik::AudioSystem &system, const QList<double> &frequencies,
                                           const Dad::WeightedPosition &position);

//! The sample rate and window length of the arrival-time impulse response.
constexpr double arrivalSampleRate = 48000.0;
constexpr int arrivalWindow = 16384;

/*!
 * The arrival time in seconds at a point of a speaker's sound, delayed by
 * appliedDelay: the first sample of its impulse response whose energy lies
 * within 20 dB of the peak, less the delay. None when the response is silent
 * everywhere, so that no sample stands out.
 */
std::optional<double> arrivalTimeAt(const Tebik::AudioSystem &system, const Tebik::AudioSystem::Speaker &speaker,
                                    const QVector3D &point, double appliedDelay);

} // namespace Tebil
