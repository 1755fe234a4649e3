#pragma once

#include "tebil/scenario/loudspeakers/speakersystemdata.h"

#include "tebik/dsp/audiosystem/audiosystem.h"
#include "tebik/dsp/radiators/compositeradiator.h"
#include "tebik/dsp/geometry/placement.h"

#include <QFuture>
#include <QList>

namespace Tebil {

class LoudspeakerSystemObject;

namespace Dad {

//! One loudspeaker component on its way into a speaker model.
struct ComponentModel
{
    //! Index of the component in the system.
    int componentIndex = 0;
    //! The description's "inputs": element indices per component input; empty when it defines none.
    QList<QList<int>> inputGroups;
    double gainDb = 0.0;
    Tebik::Placement placement;
    QFuture<Tebik::CompositeRadiator> radiator;
};

//! What the assembly of one speaker works on, once every radiator has been built.
struct SpeakerAssembly
{
    QList<ComponentModel> components;
    //! The system drives its elements one by one from its own DSP.
    bool ownDsp = false;
    SpeakerSystemData systemData;
};

/*!
 * The acoustic model of one loudspeaker system: one radiator per speaker
 * input, components in component order and, within a component, its elements
 * (own DSP), its input groups or the whole component. The radiators build on
 * the global thread pool. The speaker is assembled from them in the calling
 * thread when they are all built already, else in the main thread once they
 * are, so no thread waits for a radiator; the assembly is too short to be
 * worth a pool thread.
 *
 * The future finishes without a result when a component names a filter
 * setting it lacks or when the placements cannot be worked out; it is
 * cancelled with the exception of a failed radiator or of the assembly.
 */
QFuture<Tebik::AudioSystem::Speaker> speakerModel(const SpeakerSystemData &systemData);
QFuture<Tebik::AudioSystem::Speaker> speakerModel(LoudspeakerSystemObject *system);

/*!
 * Assembles the speaker when allRadiators finishes: at once in the calling
 * thread when it has finished, else in the main thread. A cancelled
 * allRadiators cancels the result and passes its exception on.
 */
QFuture<Tebik::AudioSystem::Speaker> assembleWhenReady(const QFuture<void> &allRadiators, SpeakerAssembly assembly);

/*!
 * The speaker from finished radiator futures. Throws what a failed radiator
 * stored, and std::out_of_range for an input group naming an element the
 * component lacks.
 */
Tebik::AudioSystem::Speaker assembleSpeaker(const SpeakerAssembly &assembly);

} // namespace Dad
} // namespace Tebil
