#pragma once

#include "tebik/preset/tree/tiaddr.h"

#include <utility>

namespace Tebik {
class DPreset;
class PresetDescription;
} // namespace Tebik

namespace Tebil {

/*!
 * The largest target latency in ms that output n's pre-FIR delay and FIR
 * length can realise, or the largest finite double when the output's FIR
 * does not equalise a measured phase.
 */
double maxTargetDelay(const Tebik::DPreset &preset, int n);
/*!
 * The base range of the item, with the maximum narrowed by the rest of the
 * preset for target-delay, pre-fir-delay, post-fir-delay, taps and
 * threshold-vpk. A target-delay or threshold-vpk that lies under no output
 * keeps the base range.
 */
std::pair<double, double> developerRecommendedRange(const Tebik::PresetDescription &description,
                                                    const Tebik::DPreset &preset, const Tebik::TIAddr &address);

} // namespace Tebil
