#pragma once

#include "tebik/preset/tree/tiaddr.h"

#include <QString>

namespace Tebik {
class DPreset;
}

/*!
 * The fixed sets of preset addresses by which the designer compares and
 * merges presets: what a user may change in a preset of a configuration type,
 * what of a beam preset the speaker definition prescribes, and which EQs and
 * levels carry over from one preset into another. Presets of different
 * configuration types always compare as different; nothing here throws for
 * them.
 */
namespace Tebil {
namespace Dad {

//! Every EQ band of every input and output.
Tebik::TIBAList userEqAddresses();
//! Gain, mute and delay of every input and output, in this order.
Tebik::TIBAList levelAddresses();
//! The output items a speaker definition prescribes; the component identity too except for type 251.
Tebik::TIBAList speakerPartAddresses(int configType);
//! What a user preset of the configuration type holds of the device.
Tebik::TIBAList userPresetAddresses(int configType);

//! Same configuration type and equal below userPresetAddresses of it.
bool presetCompatibility(const Tebik::DPreset &a, const Tebik::DPreset &b);
//! Same configuration type and equal below speakerPartAddresses of it.
bool speakerPartsEqual(const Tebik::DPreset &a, const Tebik::DPreset &b);
//! True when a pattern of userPresetAddresses matches the whole address.
bool isUserPresetAddress(int configType, const Tebik::TIAddr &address);
/*!
 * True when the preset differs from its context's base preset in what a user
 * preset holds, once its default values are restored from the base. An
 * inconsistent preset counts as modified (with a warning); without a base
 * preset it is not modified.
 */
bool isModifiedFromBase(const Tebik::DPreset &preset);
//! The base preset's name, "*" appended when modified; "UNAVAILABLE" without preset.
QString presetStatusName(const Tebik::DPreset *preset);
/*!
 * Carries the source's EQs and levels into the target. The target takes the
 * result over (context included) only when it differs from the target in what
 * a user preset holds; returns whether it did.
 */
bool applyUserSettings(const Tebik::DPreset &source, Tebik::DPreset &target);
//! The title of a channel's page in the DSP preset editor.
QString channelGroupName(const Tebik::DPreset &preset, const Tebik::TIAddr &channel, bool numbered);

//! The names the mapped devices use.
inline bool isSyncedAddress(int configType, const Tebik::TIAddr &address)
{
    return isUserPresetAddress(configType, address);
}
inline bool mergeIntoDevicePreset(const Tebik::DPreset &scenarioPreset, Tebik::DPreset &devicePreset)
{
    return applyUserSettings(scenarioPreset, devicePreset);
}

} // namespace Dad
} // namespace Tebil
