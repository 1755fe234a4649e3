/*
 * Matches the whole device spec against two fixed ones; everything else gets the default word 1.
 */
#include "tebik/binpreset/demohardwareflags.h"

namespace Tebik {

quint16 demoHardwareFlags(const DeviceSpecMini &deviceTypeId)
{
    if (deviceTypeId == DeviceSpecMini(1, DeviceTypeId(177), {2}))
        return 3;
    if (deviceTypeId == DeviceSpecMini(1, DeviceTypeId(176), {1}))
        return 31;
    return 1;
}

} // namespace Tebik
