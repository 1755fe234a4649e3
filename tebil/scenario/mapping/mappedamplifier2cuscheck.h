#pragma once

namespace Tebik {
class Device;
} // namespace Tebik

namespace Tebil {

class DabCusConModel;
class DeviceObject;

namespace Cus {
class Manager;
} // namespace Cus

/*!
 * Whether every custom control of the scenario that is connected to the
 * scenario amplifier is installed on its physical device with the scenario's
 * values: the syncer of its id reports the device InSync and the values last
 * read from the device differ from the scenario's in no compared position
 * (bypass, control count, gain, delay and EQ values; mute and meter controls
 * are not compared). Custom controls not connected to the amplifier are never
 * looked up. Without a manager nothing can be told: false. A null device is
 * known to no syncer, so a connected custom control then gives false.
 */
bool cusConValuesMatchDevice(const Cus::Manager *manager, const DabCusConModel *cusConModel, DeviceObject *amplifier,
                             const Tebik::Device *device);

} // namespace Tebil
