/*
 * Builds the beam-steering model of a loudspeaker system once its speaker model has arrived
 * asynchronously. startBeamsteeringArray begins the speaker model and builds the DSP at once; its
 * continuation on the main thread then calls beamsteeringArrayFrom, which reads the system and the
 * air settings and assembles the array. A missing system or a failed model leads to an empty
 * array, so the result is a non-null pointer in these cases too.
 */
#include "tebil/simulation/beamarrayrequest.h"

#include "tebil/scenario/loudspeakers/beamloudspeakersystemobject.h"
#include "tebil/db/persistence/sqlsingeltontable.h"
#include "tebil/scenario/file/scenario.h"
#include "tebil/scenario/file/scenariodbmanager.h"
#include "tebil/simulation/amplifierfilterchains.h"
#include "tebil/simulation/audiosystemroutingbuilder.h"
#include "tebil/simulation/speakermodel.h"
#include "tebil/speakerdefs/components/channelfilterstack.h"

#include "tebik/preset/util/asyncfuture.h"

namespace Tebil {

namespace AF = Tebik::AsyncFuture;

std::shared_ptr<BeamsteeringArray> beamsteeringArrayFrom(const QPointer<BeamLoudspeakerSystemObject> &system,
                                                         Tebik::AudioSystem::DSP dsp,
                                                         const Tebik::SqlSingeltonTable *settings,
                                                         const Tebik::AudioSystem::Speaker &speaker)
{
    if (!system)
        return std::make_shared<BeamsteeringArray>();
    // The defaults of no absorption, 50 and 20 apply only when there is no settings table at all.
    const bool airAbsorption = settings && settings->value(QStringLiteral("air_absorption")).toBool();
    const double humidity = settings ? settings->value(QStringLiteral("humidity")).toDouble() : 50.0;
    const double temperature = settings ? settings->value(QStringLiteral("temperature")).toDouble() : 20.0;
    // This must come before the return statement, which moves dsp away.
    Tebik::AudioSystem audio =
        singleSystemAudioSystem(system.data(), speaker, dsp, temperature, humidity, airAbsorption);
    std::vector<BeamsteeringArray::ChannelSlot> channels;
    for (const BeamLoudspeakerSystemObject::ChannelStack &stack : system->channelFilterStacks()) {
        BeamsteeringArray::ChannelSlot slot;
        // The array's constructor throws on a null stack, so a channel without one gets a
        // default-constructed stack and is marked as a placeholder.
        slot.stack = stack.stack ? stack.stack : std::make_shared<ChannelFilterStack>();
        slot.fixed = stack.isSub;
        slot.placeholder = stack.isPlaceholder || !stack.stack;
        channels.push_back(std::move(slot));
    }
    return std::make_shared<BeamsteeringArray>(std::move(audio), std::move(dsp), std::move(channels),
                                               system->beamsteeringMode());
}

QFuture<std::shared_ptr<BeamsteeringArray>> startBeamsteeringArray(BeamLoudspeakerSystemObject *system,
                                                                   const Tebik::SqlSingeltonTable *settings,
                                                                   bool withInputDsp)
{
    if (!system)
        return AF::completed(std::make_shared<BeamsteeringArray>());
    // The system can be deleted while the model is being computed; the guarded pointer then turns
    // null and beamsteeringArrayFrom returns the empty array.
    const QPointer<BeamLoudspeakerSystemObject> guarded(system);
    const QFuture<Tebik::AudioSystem::Speaker> model = Dad::speakerModel(system);
    const Tebik::AudioSystem::DSP dsp = beamSystemDsp(system, withInputDsp);
    // The settings belong to the manager, which outlives its systems' requests.
    return AF::whenDone(model, AF::mainThreadContext(),
                        [guarded, dsp, settings](const QFuture<Tebik::AudioSystem::Speaker> &done) {
                            // The continuation receives the future itself, so a failed model is
                            // noticed here before result() is asked for.
                            if (!AF::hasResult(done))
                                return std::make_shared<BeamsteeringArray>();
                            return beamsteeringArrayFrom(guarded, dsp, settings, done.result());
                        });
}

namespace Dad {

QFuture<std::shared_ptr<BeamsteeringArray>> beamsteeringArrayFor(BeamLoudspeakerSystemObject *system,
                                                                 ScenarioDbManager *manager, int flags)
{
    // Any non-zero flags value asks for the input DSP; without a manager the default air values
    // are used.
    return startBeamsteeringArray(system, manager ? manager->scenario() : nullptr, flags != 0);
}

} // namespace Dad

} // namespace Tebil
