#pragma once

#include "tebil/speakerdefs/rigging/riggingsummary.h"

namespace Tebil {

class LoudspeakerSystemObject;

//! The system's description, pin point and component records as they stand now.
RiggingSummary riggingSummaryOf(LoudspeakerSystemObject *system);

} // namespace Tebil
