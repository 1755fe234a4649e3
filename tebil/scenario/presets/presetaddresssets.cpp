/*
 * Compares and merges presets through lists of address patterns chosen by configuration type. A
 * comparison takes the list for its first preset's type and requires the second to have the same
 * type. The modified check and the merge work on a clone, and a merge reaches its target only
 * after the comparison has found a difference. Pattern lists are returned by value, so a caller
 * can extend its copy without changing the shared ones.
 */
#include "tebil/scenario/presets/presetaddresssets.h"

#include "tebil/devpresets/outputlayout.h"
#include "tebil/devpresets/userpresets/pup.h"

#include "tebik/binpreset/da/channelrouting.h"
#include "tebik/config/presettreefunctions.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/util/exception.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <memory>

Q_LOGGING_CATEGORY(lcPresetAddressSets, "tebil.scenario.presetaddresssets")

namespace Tebil {
namespace Dad {

namespace {

// Configuration types of user presets: amplifiers with global presets, the
// array modules, the multi-component modules; every other device has 6501.
constexpr int kAmplifierType = 4001;
constexpr int kArrayType = 251;
constexpr int kMultiComponentType = 252;

const Tebik::TIAddr &basePresetAddr()
{
    static const Tebik::TIAddr addr{QStringLiteral("context"), QStringLiteral("base-preset")};
    return addr;
}

// The base preset is kept as a pointer inside the preset's own context subtree. The result is
// borrowed, and null when none is set.
const Tebik::DPreset *basePresetOf(const Tebik::DPreset &preset)
{
    return preset.value(basePresetAddr()).value<Tebik::DPreset *>();
}

// The type test must come first because the patterns were chosen for the first preset only: types
// 4001 and 6501 are unequal without looking at a value.
bool equalUnder(const Tebik::DPreset &a, const Tebik::DPreset &b, const Tebik::TIBAList &patterns)
{
    return a.configTypeId() == b.configTypeId() && Tebik::presetsEqualUnder(a, b, patterns);
}

} // namespace

Tebik::TIBAList userEqAddresses()
{
    static const Tebik::TIBAList patterns =
        Tebik::TIBAList::fromString(QStringLiteral("/device/input[*]/eq[*],/device/output[*]/eq[*]"));
    return patterns;
}

Tebik::TIBAList levelAddresses()
{
    static const Tebik::TIBAList patterns = Tebik::TIBAList::fromString(
        QStringLiteral("/device/input[*]/gain,/device/output[*]/gain,/device/input[*]/mute,/device/output[*]/mute,"
                       "/device/input[*]/delay,/device/output[*]/delay"));
    return patterns;
}

Tebik::TIBAList speakerPartAddresses(int configType)
{
    static const Tebik::TIBAList componentIdentity =
        Tebik::TIBAList::fromString(QStringLiteral("/device/component-spec-mini"));
    static const Tebik::TIBAList outputs = Tebik::TIBAList::fromString(
        QStringLiteral("/device/output[*]/eq[*],/device/output[*]/filter[*],/device/output[*]/extgain,"
                       "/device/output[*]/maxv,/device/output[*]/maxw,/device/output[*]/impedance,"
                       "/device/output[*]/band-rmslimiter[*],/device/output[*]/band-peaklimiter[*]"));
    // The array modules carry no component identity in their presets.
    if (configType == kArrayType)
        return outputs;
    // Works on a copy: appending to the static list itself would make it grow with every call.
    Tebik::TIBAList patterns = componentIdentity;
    patterns += outputs;
    return patterns;
}

Tebik::TIBAList userPresetAddresses(int configType)
{
    // Amplifiers compare the entire device subtree, so any difference below it counts.
    if (configType == kAmplifierType)
        return Tebik::TIBAList::fromString(QStringLiteral("/device"));
    // The speaker parts are included, so a change in an output filter or limiter also counts as a
    // user preset difference. Type 252 gets the component identity this way, type 251 does not.
    if (configType == kArrayType || configType == kMultiComponentType) {
        static const Tebik::TIBAList beamItems = Tebik::TIBAList::fromString(
            QStringLiteral("/device/input/eq[*],/device/input/gain,/device/input/fir,/device/input/mute,"
                           "/device/input/phase-inversion,/device/input/delay,/device/output[*]/fir,"
                           "/device/output[*]/delay,/device/algorithm-id,/device/algorithm-version,"
                           "/device/beam-blob,/device/filterset-id"));
        Tebik::TIBAList patterns = speakerPartAddresses(configType);
        patterns += beamItems;
        return patterns;
    }
    // Remaining types, such as 6501, hold only the base preset index, the EQs and the levels. This
    // list is parsed anew at each call and is not static, because it is extended in place.
    Tebik::TIBAList patterns = Tebik::TIBAList::fromString(QStringLiteral("/device/base/preset-idx"));
    patterns += userEqAddresses();
    patterns += levelAddresses();
    return patterns;
}

bool presetCompatibility(const Tebik::DPreset &a, const Tebik::DPreset &b)
{
    return equalUnder(a, b, userPresetAddresses(a.configTypeId()));
}

bool speakerPartsEqual(const Tebik::DPreset &a, const Tebik::DPreset &b)
{
    return equalUnder(a, b, speakerPartAddresses(a.configTypeId()));
}

bool isUserPresetAddress(int configType, const Tebik::TIAddr &address)
{
    return userPresetAddresses(configType).matches(address);
}

// Restores the defaults from the base on a clone, then compares the clone with the preset as it
// stands. If restoring changed nothing that a user preset holds, the preset is unmodified.
bool isModifiedFromBase(const Tebik::DPreset &preset)
{
    const Tebik::DPreset *base = basePresetOf(preset);
    if (!base)
        return false;
    const std::unique_ptr<Tebik::DPreset> restored = preset.clone();
    try {
        // Only UserPresetError is turned into an answer; other exceptions reach the caller.
        Pup::restoreDefaultValues(*restored, *base);
    } catch (const Pup::UserPresetError &e) {
        qCWarning(lcPresetAddressSets).noquote() << "Trying to check dirty state, but device is inconsistent:"
                                                  << e.message();
        return true;
    }
    return !presetCompatibility(*restored, preset);
}

// A modified preset whose base is named "Flat" shows "Flat*". Without a base the text is "NO BASE
// PRESET" and gets no star, because isModifiedFromBase() is then false.
QString presetStatusName(const Tebik::DPreset *preset)
{
    if (!preset)
        return QCoreApplication::translate("Tebik::DPreset", "UNAVAILABLE");
    const Tebik::DPreset *base = basePresetOf(*preset);
    const Tebik::TIAddr name{QStringLiteral("device"), QStringLiteral("name")};
    QString text = base && base->contains(name) ? base->value(name).toString()
                                                : QCoreApplication::translate("Tebik::DPreset", "NO BASE PRESET");
    if (isModifiedFromBase(*preset))
        text += QLatin1Char('*');
    return text;
}

// The merge is tried on a clone of the target, which has the target's type, so the comparison
// depends on values alone. For type 252 a source that differs only in output gain returns false
// and leaves the target as it was, because that address is not in the type's user preset list.
bool applyUserSettings(const Tebik::DPreset &source, Tebik::DPreset &target)
{
    const std::unique_ptr<Tebik::DPreset> merged = target.clone();
    Tebik::copyMatchingSubtrees(source, *merged, userEqAddresses());
    Tebik::copyPresetValuesUnder(source, *merged, levelAddresses());
    if (presetCompatibility(*merged, target))
        return false;
    target.assign(*merged);
    return true;
}

// Only amplifiers use the numbered flag. Type 252 has one fixed title whatever the channel, and
// the remaining types take the channel's plain name.
QString channelGroupName(const Tebik::DPreset &preset, const Tebik::TIAddr &channel, bool numbered)
{
    switch (preset.configTypeId()) {
    case kMultiComponentType:
        return QCoreApplication::translate("Tebil::Dad", "Speaker DSP");
    case kAmplifierType:
        return Tebil::channelDisplayName(&preset, channel, numbered);
    default:
        return Tebil::channelName(preset, channel);
    }
}

} // namespace Dad
} // namespace Tebil
