#pragma once

// Validation of developer presets: everything that makes a preset
// inconsistent although each value may lie inside its item range.

#include "tebik/preset/tree/presetdescription.h"
#include "tebik/preset/tree/tiaddr.h"

#include <QList>

namespace Tebik {
class DPreset;
class TreeItem;
} // namespace Tebik

namespace Tebil {

/*!
 * The base issues of the description followed by the developer rules, in
 * the order found. Never changes the preset; an enumeration the rules read
 * outside its range throws TreeItemDataOutOfRange, a required item the tree
 * lacks ChildNotFoundError.
 */
QList<Tebik::PresetIssue> validateDeveloperPreset(const Tebik::PresetDescription &description,
                                                  const Tebik::DPreset &preset);

//! The crossover FIRs, IIR filters and target locks fit /device/xover-type.
bool isXoverTypeConsistent(const Tebik::DPreset &preset);
//! The band limiters of output i fit its limiter-type.
bool isLimiterTypeConsistent(const Tebik::DPreset &preset, int output);
//! The output's delay (or delay-with-unit) is the sum of its pre- and post-FIR delays.
bool checkDelayConsistency(const Tebik::DPreset &preset, const Tebik::TIAddr &output);
//! False for an active crossover FIR marked for recomputing (algorithm id 253).
bool isCrossoverFirCurrent(const Tebik::DPreset &preset, const Tebik::TIAddr &output);
//! An output that releases its IIRs to the user must be special.
bool isSpecialConsistent(const Tebik::DPreset &preset, const Tebik::TIAddr &output);
//! Every EQ and filter of the output is special exactly when it releases its IIRs.
bool isIirsConfigurableConsistent(const Tebik::DPreset &preset, const Tebik::TIAddr &output);
//! A user-controllable filter's order does not exceed its max-order.
bool isFilterOrderAllowed(const Tebik::DPreset &preset, const Tebik::TIAddr &filter);
//! Type 2100 has a low pass as filter 1 and high passes elsewhere.
bool isFilterTypeAllowed(const Tebik::DPreset &preset, const Tebik::TIAddr &filter);
//! The FIR length the device must hold for the output: 0 for an inactive
//! crossover FIR, the stored coefficients of a custom FIR, else its taps.
int firTapCount(const Tebik::TreeItem &output);
//! One issue per peak limiter still in the older form with a powerthreshold.
QList<Tebik::PresetIssue> peakLimiterPowerThresholdIssues(const Tebik::DPreset &preset);
/*!
 * One out-of-range issue, naming the threshold and the output's "maxw", per
 * active limiter band whose threshold asks for more power than the output's
 * maximum: a peak threshold as V_pk^2 / (2 R), an RMS one in watt. The limiter
 * page flags those thresholds; virtual outputs and outputs without "maxw"
 * have no such bound.
 */
QList<Tebik::PresetIssue> limiterThresholdPowerIssues(const Tebik::DPreset &preset);

} // namespace Tebil
