#pragma once

#include <QString>

namespace Zuv {
namespace Dad {

// Display texts of beam-steering settings, in the beam-steering dialog's
// translation context; batch scripts and preset-library windows show them too.

//! The name of an algorithm code; "Unknown" outside 0..11.
QString algorithmName(int code);
//! The name of a level-decay code; "Unknown" outside 0..6.
QString levelDecayName(int code);
//! The split between contrast and level of a priority 0..4; below 0 all level, above 4 all contrast.
QString priorityText(int priority);
//! The muted virtual areas, "Ceiling, Floor, Wall" in this order, or "None".
QString virtualAreasText(bool ceiling, bool floor, bool wall);

} // namespace Dad
} // namespace Zuv
