/*
 * Makes new presets through the repository: a global one whose item counts follow the device
 * model, and a channel one that carries a clone of an item from another preset. Both pass
 * ownership to the caller, and both let the repository's exception through when it has no
 * description for the type.
 */
#include "tebik/config/defaultpresets.h"

#include "tebik/config/deviceconfigrepo.h"
#include "tebik/preset/tree/treeitem.h"

namespace Tebil {

namespace {

constexpr int globalPresetType = 4001;
constexpr int channelPresetType = 4003;

// The whole id must match a row: vendor 1, type 177, model 2 gives 8. An unlisted model gives 0,
// and its preset then gets no outputs.
int channelCountFor(const Tebik::DeviceSpecMini &id)
{
    using Tebik::DeviceSpecMini;
    using Tebik::DeviceTypeId;
    static const std::pair<DeviceSpecMini, int> table[] = {
        {DeviceSpecMini(1, DeviceTypeId(177), {1}), 4},  {DeviceSpecMini(4, DeviceTypeId(176), {1}), 4},
        {DeviceSpecMini(49, DeviceTypeId(176), {1}), 4}, {DeviceSpecMini(1, DeviceTypeId(177), {2}), 8},
        {DeviceSpecMini(1, DeviceTypeId(176), {1}), 10},
    };
    for (const auto &row : table) {
        if (row.first == id)
            return row.second;
    }
    return 0;
}

} // namespace

std::unique_ptr<Tebik::DPreset> createDefaultPresetForType(const Tebik::DeviceConfigRepo *repository,
                                                           const Tebik::DeviceSpecMini &id)
{
    std::unique_ptr<Tebik::DPreset> preset = repository->createOwnedPreset(globalPresetType);
    const int n = channelCountFor(id);
    const Tebik::TIAddr device{QStringLiteral("device")};
    // True for just the two table rows of vendors 4 and 49. Both have 4 channels, which is why the
    // loop below can run to a fixed 4.
    const bool oneAmpBlock = (id.vendorId == 4 || id.vendorId == 49) && id.deviceTypeId == 176
                             && id.modelIds == QList<quint16>{1};
    preset->setChildCount(device, QStringLiteral("amp"), oneAmpBlock ? 1 : 0);
    preset->setChildCount(device, QStringLiteral("input"), oneAmpBlock ? n : 0);
    preset->setChildCount(device, QStringLiteral("output"), n);
    if (oneAmpBlock) {
        for (int j = 0; j < 4; ++j) {
            const Tebik::TIAddr out = device.child(QStringLiteral("output"), j);
            // Output j is tied to channel j of the single amp item 0.
            preset->setValue(out.child(QStringLiteral("amp-ref")), 0);
            preset->setValue(out.child(QStringLiteral("amp-channel")), j);
        }
    }
    return preset;
}

std::unique_ptr<Tebik::DPreset> extractChannelPreset(const Tebik::DPreset &source, const Tebik::TIAddr &item,
                                                     const Tebik::DeviceConfigRepo *repository)
{
    std::unique_ptr<Tebik::DPreset> preset = repository->createOwnedPreset(channelPresetType);
    // The address must name an existing item, since the result is dereferenced at once. Cloning
    // leaves the source preset as it was.
    preset->deviceItem()->appendChild(source.item(item)->clone());
    return preset;
}

} // namespace Tebil
