/*
 * Collects the disagreements among one device's components as bits of a single int, so that
 * isRepairNeeded() has only to test it for zero.
 */
#include "zuv/devicetable/deviceinconsistency.h"

#include "tebik/device/device.h"
#include "tebik/device/directlyconnecteddevice.h"
#include "tebik/device/presets/presetlistsyncer.h"

namespace Zuv::Sui {

int inconsistencyFlags(const Tebik::Device *device)
{
    if (!device)
        return 0;
    int flags = 0;
    // Devices without a preset list (unsupported families) have nothing to disagree on.
    if (const Tebik::PresetListSyncer *syncer = device->presetListSyncer()) {
        if (!syncer->presetInfoList().isConsistent())
            flags |= InconsistentPresetLists;
    }
    // Without valid data names and firmware cannot be compared, and only the preset lists can set
    // a flag.
    const Tebik::DeviceData data = device->deviceData();
    if (data.isValid()) {
        if (!data.componentConsistency().namesEqual)
            flags |= InconsistentNames;
        if (!data.firmwareVersionsEqual() && qobject_cast<const Tebik::DirectlyConnectedDevice *>(device))
            flags |= InconsistentFirmware;
    }
    // Unequal names and unequal firmware on one device add up to 2 | 4 = 6.
    return flags;
}

bool isRepairNeeded(const Tebik::Device *device)
{
    return device && inconsistencyFlags(device) != 0;
}

} // namespace Zuv::Sui
