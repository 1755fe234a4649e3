#pragma once

#include "tebik/device/firmware/firmwareuploader.h"

namespace Tebik {
class DeviceData;
class Device;
} // namespace Tebik

namespace Zuv::Sui {

/*!
 * The firmware platform a device expects, from its type and, for the types
 * that moved platform, its firmware version. Unlisted types take ZIQ when
 * reached over their serial port and HMX over the network.
 */
int expectedFirmwarePlatform(const Tebik::DeviceData &data, bool reachedOverSerial);
//! The same for a live device; its connection decides the serial flag.
int expectedFirmwarePlatform(const Tebik::Device *device);

//! JHY devices also take JHW files; otherwise the platforms must match.
bool firmwareFits(int filePlatform, int expectedPlatform);

} // namespace Zuv::Sui
