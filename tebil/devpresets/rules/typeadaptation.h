#pragma once

// Reshaping a developer preset for a newly chosen limiter type of an output
// or crossover type of the device.

#include "tebik/preset/tree/tiaddr.h"

namespace Tebik {
class DPreset;
} // namespace Tebik

namespace Tebil {

//! Limiter types of /device/output[i]/limiter-type.
enum LimiterType : int { SimpleLimiter = 0, TwoBandLimiter = 1, CustomLimiter = 2, LimiterOff = 3 };
//! Crossover types of /device/xover-type.
enum XoverType : int {
    XoverOff = 0,
    XoverFirPlain = 1,
    XoverFirCompensated = 2,
    XoverIir = 3,
    XoverCustom = 4,
    XoverFirAutoLcpm = 5,
};

/*!
 * Switches the band limiters of the output at output (/device/output[i]) on
 * and off and fixes their band filter types for the limiter type; any other
 * type changes nothing. Throws ChildNotFoundError without both band groups.
 */
void adaptToLimiterType(Tebik::DPreset &preset, const Tebik::TIAddr &output, int type);
/*!
 * Activates or deactivates every output's crossover FIR, takes the IIR
 * filters away from the user and fixes the FIR settings and lock switches
 * the crossover type needs.
 */
void adaptToXoverType(Tebik::DPreset &preset, int type);

} // namespace Tebil
