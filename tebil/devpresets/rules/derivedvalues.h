#pragma once

// Values of a developer preset that follow from other items, from the
// amplifier the preset is for, or from the device's capabilities.

#include "tebik/preset/tree/tiaddr.h"

#include <QVariant>

namespace Tebik {
class DPreset;
class PresetDescription;
} // namespace Tebik

namespace Tebil {

//! Marker of a crossover FIR whose coefficients the user supplied.
constexpr int customFirAlgorithmId = 254;

//! Whether delays may take odd sample counts: types 4000 and 2100, and 6500
//! with hardware feature bit 8.
bool singleSampleDelaySteps(const Tebik::DPreset &preset);
//! FIR taps the device holds in total (2147483647: no limit).
int firTapCapacity(const Tebik::DPreset &preset);
//! The largest tap count of one crossover FIR.
int maxFirTaps(const Tebik::DPreset &preset);

//! Raises an odd int value at address by one (tree write).
void makeDelayEven(Tebik::DPreset &preset, const Tebik::TIAddr &address);
/*!
 * Stores pre-fir-delay + post-fir-delay of output i as its "delay", or as
 * milliseconds in its "delay-with-unit" group at sampleRate (the preset's
 * own rate when sampleRate is 0). Tree writes.
 */
void syncOutputDelay(Tebik::DPreset &preset, int i, double sampleRate);
//! The output's maximum level in dBu, from its maxv or from the amplifier.
double maxOutputLevel(const Tebik::DPreset &preset, const Tebik::TIAddr &output);
//! maxOutputLevel plus the output's extgain, less the device's reference level.
double outputLevelWithGain(const Tebik::DPreset &preset, const Tebik::TIAddr &output);
//! Writes the maxv that gives level (dBu) through DPreset::setValue; the inverse of maxOutputLevel.
void setMaxOutputLevel(Tebik::DPreset &preset, const Tebik::TIAddr &output, double level);

//! Copies the amplifier's load limit, power, gain and voltage into the
//! outputs of its channels (tree writes). Nothing without an amplifier.
void applyAmplifierCharacteristic(Tebik::DPreset &preset);
//! Marks every crossover FIR as user-supplied and sets the crossover type to Custom.
void switchToCustomCrossover(Tebik::DPreset &preset);

/*!
 * The final write of the developer description's setValue: couples the
 * order to a new characteristic, makes crossover FIR tap counts even (not in
 * type 2100) and stores the value through the base description. True when
 * the value changed.
 */
bool writeDeveloperValue(const Tebik::PresetDescription &description, Tebik::DPreset &preset,
                         const Tebik::TIAddr &address, const QVariant &value);
//! writeDeveloperValue for every matched address in match order; true when any changed.
bool writeDeveloperValues(const Tebik::PresetDescription &description, Tebik::DPreset &preset,
                          const Tebik::TIBAList &patterns, const QVariant &value);

/*!
 * Brings a whole preset back into agreement by writing back the values
 * whose rules recompute other items: output input types (limited to the
 * available inputs), the output count, the crossover type, the lock
 * switches, the FIR latency, the special flags, the amplifier voltages, and
 * the fixed filters and limiter times of type 2100.
 */
void updateDerivedPresetValues(Tebik::DPreset &preset);

} // namespace Tebil
