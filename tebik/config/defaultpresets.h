#pragma once

#include "tebik/preset/device/devicetypeid.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/tiaddr.h"

#include <memory>

namespace Tebik {
class DeviceConfigRepo;
}

namespace Tebil {

//! A new DA global preset (configuration type 4001) sized for the device.
std::unique_ptr<Tebik::DPreset> createDefaultPresetForType(const Tebik::DeviceConfigRepo *repository,
                                                           const Tebik::DeviceSpecMini &id);
//! A new channel preset (configuration type 4003) holding a copy of the item at the address.
std::unique_ptr<Tebik::DPreset> extractChannelPreset(const Tebik::DPreset &source, const Tebik::TIAddr &item,
                                                     const Tebik::DeviceConfigRepo *repository);

} // namespace Tebil
