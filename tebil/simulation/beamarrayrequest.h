#pragma once

#include "tebil/simulation/beamsteeringarray.h"

#include "tebik/dsp/audiosystem/audiosystem.h"

#include <QFuture>
#include <QPointer>

#include <memory>

namespace Tebik {
class SqlSingeltonTable;
} // namespace Tebik

namespace Tebil {

class BeamLoudspeakerSystemObject;
class ScenarioDbManager;

/*!
 * The array model of a beam system from its finished speaker model: its own
 * audio system under the scenario's air settings, its beam-steering mode and
 * its channel stacks. A system that is gone gives the empty array. GUI thread
 * only (it reads the system and the settings).
 */
std::shared_ptr<BeamsteeringArray> beamsteeringArrayFrom(const QPointer<BeamLoudspeakerSystemObject> &system,
                                                         Tebik::AudioSystem::DSP dsp,
                                                         const Tebik::SqlSingeltonTable *settings,
                                                         const Tebik::AudioSystem::Speaker &speaker);

/*!
 * Starts the speaker model of the beam system, builds its DSP (with or
 * without input DSP) and, once the model has finished, its array model. A
 * missing system, or a speaker model that fails, gives the empty array.
 */
QFuture<std::shared_ptr<BeamsteeringArray>> startBeamsteeringArray(BeamLoudspeakerSystemObject *system,
                                                                   const Tebik::SqlSingeltonTable *settings,
                                                                   bool withInputDsp);

namespace Dad {

//! The array model of a beam system under its manager's scenario settings; flags 0 builds it without input DSP.
QFuture<std::shared_ptr<BeamsteeringArray>> beamsteeringArrayFor(BeamLoudspeakerSystemObject *system,
                                                                 ScenarioDbManager *manager, int flags);

} // namespace Dad

} // namespace Tebil
