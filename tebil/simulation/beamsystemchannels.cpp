#include "tebil/simulation/beamsystemchannels.h"

#include "tebil/scenario/beamloudspeakersystemobject.h"
#include "tebil/scenario/loudspeakercomponentobject.h"

#include "tebik/config/devicefamily.h"

#include <algorithm>

namespace Tebil {

bool isRoutedFromBottom(LoudspeakerSystemObject *system)
{
    return system && !system->isStacked() && system->systemDescription().isFlyingRoutedFromBottom();
}

std::vector<double> beamChannelDelayOffsets(BeamLoudspeakerSystemObject *system)
{
    QList<LoudspeakerComponentObject *> components = system->components();
    if (isRoutedFromBottom(system))
        std::reverse(components.begin(), components.end());
    const double offset = deviceTypeDelayOffset(int(system->systemDescription().dspTypeId()));
    std::vector<double> offsets;
    bool first = true;
    for (LoudspeakerComponentObject *component : components) {
        const QList<DspDefinition> dsps = component->componentDescription().dsps();
        for (const DspDefinition &dsp : dsps) {
            offsets.insert(offsets.end(), std::size_t(dsp.channels.size()), first ? offset : 0.0);
            first = false;
        }
    }
    return offsets;
}

} // namespace Tebil
