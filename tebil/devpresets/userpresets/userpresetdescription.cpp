/*
 * Adjusts writes to a user preset around the general rules of the base class. setValue turns a
 * write at or below an input into one call with up to three addresses, the input and its linked
 * neighbours, and hands other writes to the base class. setChildCount lets the base class change
 * the count first and then gives the new inputs their starting gain. Both work on the preset
 * passed in and keep nothing between calls.
 */
#include "tebil/devpresets/userpresets/userpresetdescription.h"

#include "tebil/devpresets/rules/dependentrules.h"
#include "tebil/devpresets/devpresetlayout.h"

#include "tebik/config/dcruniversal.h"
#include "tebik/preset/tree/dpreset.h"

#include <algorithm>

namespace {

const QString kDevice = QStringLiteral("device");
const QString kInput = QStringLiteral("input");
const QString kStereoLink = QStringLiteral("stereo-link");

constexpr double kAddedInputGainDb = -48.0;

// The linked neighbour of input i at position `neighbour` when stereo-link[link] is on.
void addLinkedInput(const Tebik::DPreset &preset, int link, int neighbour, const Tebik::TIAddr &rest,
                    Tebik::TIBAList &patterns)
{
    // Link n joins input n and input n + 1. A negative or absent link counts as off, which covers
    // input 0, where the link before it would be -1.
    const Tebik::TIAddr linkAddress{kDevice, kStereoLink, link};
    if (link < 0 || !preset.contains(linkAddress) || !preset.value(linkAddress).toBool())
        return;
    patterns.append(Tebik::TIBA(Tebik::deviceInputAddr(neighbour) + rest));
}

} // namespace

UserPresetDescription::~UserPresetDescription() = default;

bool UserPresetDescription::setValue(Tebik::DPreset *preset, const Tebik::TIAddr &address,
                                     const QVariant &value) const
{
    const auto element = std::find_if(address.cbegin(), address.cend(),
                                      [](const Tebik::TIAddr::Element &e) { return e.tag == kInput; });
    if (element != address.cend()) {
        // For device/input[2]/gain the position is 1, i is 2 and rest is gain: link 1 adds input 1
        // and link 2 adds input 3.
        const int position = int(element - address.cbegin());
        // Linked inputs share every value; only the direct neighbours are
        // reached, so a chain of links does not ripple further.
        const int i = address.at(position).index;
        const Tebik::TIAddr rest = address.withoutFirst(position + 1);
        Tebik::TIBAList patterns;
        patterns.append(Tebik::TIBA(address));
        addLinkedInput(*preset, i - 1, i - 1, rest, patterns);
        addLinkedInput(*preset, i, i + 1, rest, patterns);
        return preset->setValues(patterns, value);
    }
    // The characteristic is not written yet at this point, so the helper is handed the new value.
    if (!address.isEmpty() && address.last().tag == QLatin1String("characteristic"))
        Tebil::coupleOrderToCharacteristic(*preset, address, Tebil::enumValueOf(value));
    return Tebik::PresetDescription::setValue(preset, address, value);
}

void UserPresetDescription::setChildCount(Tebik::DPreset *preset, const Tebik::TIAddr &address, const QString &tag,
                                          int count) const
{
    // Must be read before the base class changes the count: going from 2 to 4 inputs sets the gain
    // of inputs 2 and 3, and shrinking sets none.
    const int before = preset->childCount(address, tag);
    Tebik::PresetDescription::setChildCount(preset, address, tag, count);
    if (tag != kInput)
        return;
    for (int i = before; i < count; ++i)
        preset->setValue(address.child(kInput, i).child(QStringLiteral("gain")), kAddedInputGainDb, false);
}

namespace Tebil {

void registerUserPresetDescription()
{
    DCRUniversal::registerDescriptionClass(
        6501, [](const Tebik::HardwareConfig *hardware) -> std::unique_ptr<Tebik::PresetDescription> {
            return std::make_unique<UserPresetDescription>(hardware);
        });
}

} // namespace Tebil
