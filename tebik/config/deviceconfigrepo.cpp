/*
 * Supplies what concrete repositories share, built on their presetDescription(). Each preset made
 * here passes through createPreset(), which refuses a type without description and marks the
 * preset with its type number. Component counts come from a fixed table or from the device itself.
 */
#include "tebik/config/deviceconfigrepo.h"

#include "tebik/config/presetxmlwriter.h"
#include "tebik/preset/device/devicedata.h"
#include "tebik/preset/device/devicetypeid.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/util/exception.h"

namespace Tebik {

DeviceConfigRepo::DeviceConfigRepo(QObject *parent)
    : QObject(parent)
    , mComponentCounts{{4, 2},   {5, 3},   {8, 4},   {9, 5},   {10, 6},  {11, 7},  {12, 8}, {13, 9},
                       {14, 10}, {15, 2},  {16, 4},  {17, 8},  {18, 16}, {19, 24}, {20, 36}}
{
}

DeviceConfigRepo::~DeviceConfigRepo() = default;

HardwareConfig *DeviceConfigRepo::hardwareConfig() const
{
    return nullptr;
}

DPreset *DeviceConfigRepo::createPreset(int configTypeId, QObject *parent) const
{
    const PresetDescription *description = presetDescription(configTypeId);
    if (!description)
        throw Exception(QStringLiteral("No preset description for configuration type %1").arg(configTypeId));
    auto *preset = new DPreset(description, parent);
    preset->setConfigTypeId(configTypeId);
    return preset;
}

std::unique_ptr<DPreset> DeviceConfigRepo::createOwnedPreset(int configTypeId) const
{
    // No parent is passed, because a QObject parent would delete the preset a second time.
    return std::unique_ptr<DPreset>(createPreset(configTypeId, nullptr));
}

QByteArray DeviceConfigRepo::defaultPresetXml(int configTypeId) const
{
    const std::unique_ptr<DPreset> preset = createOwnedPreset(configTypeId);
    return presetToXml(*preset);
}

int DeviceConfigRepo::componentCount(const DeviceData &data) const
{
    const int type = data.deviceTypeId();
    // Type 257 reports its own channel count, type 20 gets 36 from the table, and type 64, which
    // is not listed, gets 1.
    if (isDeviceTypeAtLeast256(type))
        return data.channelCount();
    return mComponentCounts.value(type, 1);
}

} // namespace Tebik
