#pragma once

#include <QString>

namespace Tebik {
class DPreset;
}

namespace Tebil {

class DeviceObject;

/*!
 * The preset a device keeps in "dsp.user_preset" (preset XML, plain or
 * enciphered), parented to the device. Throws ScenarioDataInconsistency with
 * invalidText (%1 the device name) when it cannot be read, and with
 * "Unexpected Preset Type %1 in %2" when it is not a user preset of the
 * device's type.
 */
Tebik::DPreset *readStoredDevicePreset(DeviceObject *device, const QString &invalidText);

} // namespace Tebil
