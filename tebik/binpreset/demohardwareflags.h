#pragma once

#include "tebik/preset/device/devicetypeid.h"

namespace Tebik {

//! Hardware flag word of a simulated DA amplifier's device data: 31, 3, or 1 for other devices.
quint16 demoHardwareFlags(const DeviceSpecMini &deviceTypeId);

} // namespace Tebik
