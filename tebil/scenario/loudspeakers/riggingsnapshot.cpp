/*
 * Copies a system's description, pin point choice and component records into one value, by which a
 * speaker group compares its members' rigging and shows it as text.
 */
#include "tebil/scenario/loudspeakers/riggingsnapshot.h"

#include "tebil/scenario/loudspeakers/loudspeakercomponentobject.h"
#include "tebil/scenario/loudspeakers/loudspeakersystemobject.h"

namespace Tebil {

RiggingSummary riggingSummaryOf(LoudspeakerSystemObject *system)
{
    RiggingSummary summary;
    summary.system = system->systemDescription();
    summary.manualPinpoint = system->isManualPinpoint();
    summary.pinpoint = system->pinpoint();
    summary.components = configComponents(system->components());
    return summary;
}

} // namespace Tebil
