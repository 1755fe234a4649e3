#include "tebil/scenario/beamloudspeakersystemobject.h"

#include "tebil/scenario/devicesmodel.h"

namespace Tebil {

void BeamLoudspeakerSystemObject::onAudienceAreaChanged(ListenerAreaObject *area)
{
    Q_EMIT audienceAreaChanged(area);
}

void BeamLoudspeakerSystemObject::onDsdChanged(const DsdInfo::Entry &definition)
{
    for (const QString &type : systemComponentTypes(this)) {
        if (definition.componentIds.contains(type) || definition.frameIds.contains(type)) {
            Q_EMIT definitionChanged(definition.dsdId);
            return;
        }
    }
}

} // namespace Tebil
