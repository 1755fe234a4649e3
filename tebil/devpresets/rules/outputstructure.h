#pragma once

// Structural edits of the outputs and hardware outputs of a developer preset:
// virtual outputs on either side of the physical block, physical outputs,
// and the hardware outputs of the amplifier the preset is for.

#include "tebik/config/hardwareoutputroute.h"

#include <QList>

namespace Tebik {
class AmplifierCharacteristic;
class DPreset;
class PresetDescription;
} // namespace Tebik

namespace Tebil {

//! A new physical output after the last physical one (in front of the first
//! virtual output that follows it), else at the end.
void appendPhysicalOutput(Tebik::DPreset &preset);
//! A new physical output after physical output n (n < 0: in front of the first).
void insertPhysicalOutput(Tebik::DPreset &preset, int n);
//! One more output at the end, virtual (through the description's rules).
void appendVirtualOutput(Tebik::DPreset &preset);
//! A new virtual output in front of output 0.
void prependVirtualOutput(Tebik::DPreset &preset);
//! Remove the last or first output item, then refreshOutputInputTypes.
void removeLastOutput(Tebik::DPreset &preset);
void removeFirstOutput(Tebik::DPreset &preset);
//! Runs the rules tied to output input types and to the output count again.
void refreshOutputInputTypes(Tebik::DPreset &preset);
/*!
 * Makes target outputs physical: adjacent virtual outputs become physical
 * first (low side first), the highest physical ones become virtual, and
 * new outputs are appended only when no virtual output is left.
 */
void setPhysicalOutputCount(Tebik::DPreset &preset, int target);
//! The last hardware-output-count outputs drive the hardware outputs in order.
void resetHardwareOutputMap(Tebik::DPreset &preset);
//! One hardware output per route, with its output map and phase inversion.
void applyHardwareRouting(Tebik::DPreset &preset, const QList<Tebik::HardwareOutputRoute> &routing);
//! The amplifier's routing, or as many hardware outputs as its channels allow.
void applyAmplifierHardwareOutputs(Tebik::DPreset &preset);
/*!
 * Points the m items /device/output-map at the last m outputs:
 * output-map[i] = n - m + i for n outputs, at least -1 (no output).
 */
void rebuildOutputMap(Tebik::DPreset &preset);
//! The smaller of the description's output limit and the amplifier's channel limit.
int maxOutputCount(const Tebik::DPreset &preset);
int maxOutputCount(const Tebik::PresetDescription &description, const Tebik::AmplifierCharacteristic *amplifier);

} // namespace Tebil
