#pragma once

#include "tebik/preset/devicedata.h"
#include "tebik/preset/devicetypeid.h"

#include <QString>

namespace Tebik {
class DeviceConfigRepo;
}

namespace Tebil {

//! What a simulated device is made from: the device data it reports, its type id and model name.
struct VirtualDeviceSpec
{
    Tebik::DeviceData deviceData;
    Tebik::DeviceSpecMini typeId;
    QString modelName;
    //! Not owned.
    const Tebik::DeviceConfigRepo *repository = nullptr;
};

} // namespace Tebil
