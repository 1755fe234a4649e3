/*
 * Collects a loudspeaker system's description, pinpoint data and converted components into one
 * summary returned by value.
 */
#include "tebil/scenario/riggingsnapshot.h"

#include "tebil/scenario/loudspeakercomponentobject.h"
#include "tebil/scenario/loudspeakersystemobject.h"

namespace Tebil {

RiggingSummary riggingSummaryOf(LoudspeakerSystemObject *system)
{
    RiggingSummary summary;
    // The system must not be null, as it is dereferenced at once.
    summary.system = system->systemDescription();
    summary.manualPinpoint = system->isManualPinpoint();
    summary.pinpoint = system->pinpoint();
    summary.components = configComponents(system->components());
    return summary;
}

} // namespace Tebil
