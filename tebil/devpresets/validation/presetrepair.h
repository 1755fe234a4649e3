#pragma once

// Automatic repair of the issues that validation finds in a developer preset.

#include "tebik/preset/tree/presetdescription.h"

#include <QList>
#include <QString>

namespace Tebik {
class DPreset;
} // namespace Tebik

namespace Tebil {

/*!
 * Repairs what can be repaired and returns the issues whose repair changed
 * the preset, in input order; a caller that stores presets takes a non-empty
 * result as the sign to store it again. Issues that cannot be repaired,
 * false positives and issues without the addresses a repair needs are left
 * out; nothing is thrown.
 */
QList<Tebik::PresetIssue> repairPresetErrors(Tebik::DPreset &preset, const QList<Tebik::PresetIssue> &issues);

//! Clamps a value outside its item's range to the range; false when it was inside.
bool repairInvalidValue(Tebik::DPreset &preset, const Tebik::TIAddr &address);
//! Repairs a broken developer rule; true when the preset changed.
bool repairRuleViolation(Tebik::DPreset &preset, const QList<Tebik::TIAddr> &addresses);
//! Takes one amplifier value of an output (or the hardware outputs) from the amplifier.
bool repairAmplifierValue(Tebik::DPreset &preset, const Tebik::TIAddr &address);
//! Rebuilds crossover locks, or fits outputs or hardware outputs to the amplifier.
bool repairAmplifierMismatch(Tebik::DPreset &preset, const QList<Tebik::TIAddr> &addresses);
//! Fits the physical outputs or the hardware outputs to the amplifier.
bool repairAmplifierStructure(Tebik::DPreset &preset, const Tebik::TIAddr &address);
//! Points an output at the flat measurement instead of a missing one.
bool repairMissingReference(Tebik::DPreset &preset, const QList<Tebik::TIAddr> &addresses);
//! brand + "." + name.
QString joinProductLineId(const QString &brand, const QString &name);

} // namespace Tebil
