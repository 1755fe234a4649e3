/*
 * Stateless queries on a scenario's loudspeaker system objects, which hold the routing and delay
 * data themselves.
 */
#include "tebil/simulation/beamsystemchannels.h"

#include "tebil/scenario/loudspeakers/beamloudspeakersystemobject.h"

namespace Tebil {

bool isRoutedFromBottom(LoudspeakerSystemObject *system)
{
    // A null system counts as not routed from the bottom.
    return system && system->isRoutedFromBottom();
}

std::vector<double> beamChannelDelayOffsets(BeamLoudspeakerSystemObject *system)
{
    int channels = 0;
    const QList<BeamLoudspeakerSystemObject::DspEntry> dsps = system->dspList();
    for (const BeamLoudspeakerSystemObject::DspEntry &dsp : dsps)
        channels += int(dsp.channels.size());
    std::vector<double> offsets;
    offsets.reserve(std::size_t(channels));
    // The index runs on across DSPs: sizes 4 and 2 query channels 0 to 5; no DSPs give an empty
    // result.
    for (int channel = 0; channel < channels; ++channel)
        offsets.push_back(system->dspDelayOffset(channel));
    return offsets;
}

} // namespace Tebil
