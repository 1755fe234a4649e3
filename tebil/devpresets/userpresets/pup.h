#pragma once

// User presets against their base presets: shaping a user preset after the
// developer preset it builds on, checking that it still fits, and carrying
// the user's values into the base preset and back.

#include "tebik/binpreset/infolists/presetinfolist.h"
#include "tebik/preset/tree/addresspatterns.h"
#include "tebik/preset/util/exception.h"
#include "tebik/preset/tree/tiaddr.h"
#include "tebik/preset/tree/treevocabularies.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>

namespace Tebik {
class DeviceConfigRepo;
class DPreset;
} // namespace Tebik

namespace Tebil::Pup {

//! A user preset does not fit its base preset, or an operation on the pair failed.
class UserPresetError : public Tebik::Exception
{
public:
    using Tebik::Exception::Exception;
};

//! /device/input[*], /device/output[*]
inline const Tebik::TIBAList &channelPatterns = Tebik::userPresetChannelPatterns;
//! The values a user preset shares one to one with its base preset.
inline const Tebik::TIBAList &sharedValuePatterns = Tebik::userPresetValuePatterns;
//! What a base preset must keep for the user presets made for it to fit.
inline const Tebik::TIBAList &userStructurePatterns = Tebik::userPresetStructurePatterns;

inline const QStringList &eqFields = Tebik::eqBandChildTags;
inline const QStringList &filterFields = Tebik::filterChildTags;
inline const QStringList &amplifierFields = Tebik::userPresetLoadChildren;
inline const QStringList &peakLimiterFields = Tebik::userPresetPeakLimiterChildren;
inline const QStringList &rmsLimiterFields = Tebik::userPresetRmsLimiterChildren;

//! The input types the user chooses on the device (User1, User2, UserSum, User3, User4, UserSum34).
constexpr std::array<int, 6> userInputTypes{0, 1, 2, 17, 18, 19};

/*!
 * Gives the user preset the inputs, stereo links, outputs, released eqs and
 * filters, and limiter and amplifier items that its base preset calls for.
 * Existing items keep their values. Throws UserPresetError, changing
 * nothing, when the base has more inputs or outputs than a user preset holds.
 */
void adaptUserPreset(Tebik::DPreset &user, const Tebik::DPreset &base);
//! Empty when the user preset fits the base preset; otherwise the first mismatch.
QString verifyStructure(const Tebik::DPreset &user, const Tebik::DPreset &base);
/*!
 * Writes the user's values into the base preset. Throws UserPresetError when
 * the two do not fit; the base preset is then unchanged.
 */
void applyToBasePreset(const Tebik::DPreset &user, Tebik::DPreset &base);
/*!
 * Gives the user preset the base preset's values and clears its stereo links
 * the base does not set. Throws UserPresetError when the two do not fit; the
 * user preset is then unchanged.
 */
void restoreDefaultValues(Tebik::DPreset &user, const Tebik::DPreset &base);

//! The position of the base preset on the device: /device/base/preset-idx, not up, bank 0.
Tebik::PresetInfoList::Index basePresetRef(const Tebik::DPreset &user);
//! Sets /device/base/name and /device/base/preset-idx.
void setBasePresetName(Tebik::DPreset &user, const QString &name, int position);
//! Same configuration type and the same structure that user presets depend on.
bool sameUserPresetStructure(const Tebik::DPreset &a, const Tebik::DPreset &b);
/*!
 * Replaces the preset's tree with what its binary image holds, keeping its
 * context. The converter's exceptions pass to the caller.
 */
void normalizeThroughImage(Tebik::DPreset &preset, const Tebik::DeviceConfigRepo &repository);
//! For each tag in order: destination[destinationAddress/tag] = source[sourceAddress/tag].
void copyChildValues(const Tebik::DPreset &source, const Tebik::TIAddr &sourceAddress, Tebik::DPreset &destination,
                     const Tebik::TIAddr &destinationAddress, const QStringList &tags);
/*!
 * The device's biquad slots that the user filter at filter (an output's
 * filter[k]) occupies: after the output's eqs, each released filter of the
 * base takes (max-order + 1) / 2 slots. Empty without a base preset in the
 * user preset's context or for a filter the base does not release.
 */
QList<int> userFilterBiquadIndices(const Tebik::DPreset &user, const Tebik::TIAddr &filter);
//! True when an input of the preset uses one of userInputTypes.
bool usesListedInputType(const Tebik::DPreset &preset);

//! "Preset yy-MM-dd HH:mm" with the current local time.
QString defaultPresetName();

} // namespace Tebil::Pup
