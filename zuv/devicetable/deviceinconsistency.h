#pragma once

// Where the components of one device disagree. The device doctor repairs
// what these flags name; the device table asks them to offer the doctor.

namespace Tebik {
class Device;
} // namespace Tebik

namespace Zuv::Sui {

enum InconsistencyFlag {
    InconsistentPresetLists = 1,
    InconsistentNames = 2,
    //! Only for directly connected devices: a simulated one cannot be flashed.
    InconsistentFirmware = 4,
};

//! The InconsistencyFlag bits of the device; 0 for a null device.
int inconsistencyFlags(const Tebik::Device *device);
//! The device is not null and some component disagrees.
bool isRepairNeeded(const Tebik::Device *device);

} // namespace Zuv::Sui
