#pragma once

#include "tebil/scenario/scenariosimulation.h"
#include "tebil/simulation/audiosystemroutingbuilder.h"
#include "tebil/simulation/simulationkernels.h"

#include "tebik/config/frequencygrid.h"
#include "tebik/dsp/audiosystem/audiosystem.h"
#include "tebik/dsp/design/autoeqconfig.h"

#include <QFuture>
#include <QPointer>

#include <memory>
#include <vector>

namespace Tebil {

class ListenerObject;

/*!
 * The curves of an automatic EQ. Dad::AutoEqCurves holds them by position:
 * first the response normalised to its mid-band level (the model curve),
 * second the correction gain (the EQ curve), then their grid.
 */

//! What the curve computation is handed besides the audio system.
struct AutoEqRequest
{
    Tebik::FrequencyGrid grid{48000.0};
    Tebik::AutoEqConfig parameters;
};

//! Both curves at the smallest normal double on every grid point: what a target without positions gets.
Dad::AutoEqCurves fallbackAutoEqCurves(const Tebik::FrequencyGrid &grid);

/*!
 * The curves from levels in dB at every grid point: levels below -50 dB
 * count as -50 dB; the model curve is the pressure over its mid-band mean,
 * the EQ curve the correction onto the target response, limited to the
 * maximum boost.
 */
Dad::AutoEqCurves autoEqCurvesFromLevels(const std::vector<double> &levels, const AutoEqRequest &request);

//! The curves at one point, as one task on the global thread pool.
QFuture<Dad::AutoEqCurves> autoEqCurvesAtPosition(const QVector3D &position,
                                                  std::shared_ptr<const Tebik::AudioSystem> system,
                                                  const AutoEqRequest &request);

/*!
 * The curves of the weighted sum of the positions' levels in dB, mapped over
 * the positions on the global thread pool. No positions give empty curves.
 */
QFuture<Dad::AutoEqCurves> autoEqCurvesOverPositions(const QList<Dad::WeightedPosition> &positions,
                                                     const Tebik::AudioSystem &system, const AutoEqRequest &request);

/*!
 * The curves for the target once its audio system has been built: at the
 * single point of a listener position, over the weighted points (grid step
 * 1 m) of any other listener object, and the fallback curves when the
 * target is gone or has no points. GUI thread only.
 */
QFuture<Dad::AutoEqCurves> autoEqCurvesFrom(const QPointer<ListenerObject> &target, const AutoEqRequest &request,
                                            const QFuture<AudioSystemRoutingBuilder::ExtendedSystem> &system);

} // namespace Tebil
