#pragma once

// Validation rules that compare a developer preset with its inputs, with the
// inputs the device offers and with the amplifier of its context.

#include "tebik/preset/tree/presetdescription.h"

#include <QList>
#include <QSet>

namespace Tebik {
class DPreset;
} // namespace Tebik

namespace Tebil {

//! The union of memberInputTypes over the types.
QSet<int> memberInputTypesOf(const QList<int> &types);
/*!
 * Outputs listening to inputs the device does not offer, duplicate inputs,
 * inputs no output needs and inputs the outputs need but the preset lacks.
 */
QList<Tebik::PresetIssue> inputTypeIssues(const Tebik::DPreset &preset);
/*!
 * The preset against /context/amplifier-characteristic: configuration type,
 * hardware outputs, physical output count and the amplifier values of every
 * physical output. Nothing without an amplifier characteristic.
 */
QList<Tebik::PresetIssue> amplifierIssues(const Tebik::DPreset &preset);

} // namespace Tebil
