#include "tebil/scenario/loudspeakersystemobject.h"

#include "tebil/scenario/deviceports.h"
#include "tebil/scenario/scenariodbmanager.h"
#include "tebil/scenario/scenariomodels.h"
#include "tebil/speakerdefs/speakerlibrary.h"

namespace Tebil {

Dad::SpeakerSystemData LoudspeakerSystemObject::systemData()
{
    ScenarioDbManager *manager = scenarioManagerOf(this);
    const SpeakerLibrary *library = manager ? manager->speakerLibrary() : nullptr;
    if (!library)
        return Dad::SpeakerSystemData();
    return Dad::SpeakerSystemData(library, deviceIdentity());
}

bool LoudspeakerSystemObject::hasOwnDsp()
{
    return systemData().description().hasOwnDsp();
}

int LoudspeakerSystemObject::systemCategory()
{
    const Dad::SpeakerSystemData data = systemData();
    return data.isNull() ? -1 : data.description().systemCategory();
}

int LoudspeakerSystemObject::componentCount()
{
    return deviceIdentity().components.size();
}

QStringList LoudspeakerSystemObject::inPortIds()
{
    const Dad::SpeakerSystemData data = systemData();
    if (data.isNull())
        return {};
    if (data.description().hasOwnDsp())
        return {systemPortId()};
    QStringList ids;
    for (int i = 0; i < data.componentCount(); ++i) {
        // Frames and parts the library does not know have no input.
        const SpeakerComponentDescription description = data.componentDescription(i);
        if (description.id().isEmpty())
            continue;
        ids << componentPortIds(i, description.inputs().size());
    }
    return ids;
}

} // namespace Tebil
