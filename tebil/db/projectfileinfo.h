#pragma once

#include "tebik/preset/device/devicetypeid.h"

#include <QString>

namespace Tebil {

//! What a probe learns of a project or definition data file.
struct ProjectFileInfo
{
    int status = 0;
    quint8 vendorId = 255;
    int deviceTypeId = 0;
    quint16 modelId = 0xFFFF;
    int fileVersion = -2;
    QString name;
    int presetCount = 0;

    Tebik::DeviceSpecMini deviceSpec() const
    {
        return Tebik::DeviceSpecMini(vendorId, Tebik::DeviceTypeId(deviceTypeId), {modelId});
    }
};

} // namespace Tebil
