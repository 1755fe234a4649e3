#pragma once

#include "tebik/preset/device/devicedata.h"
#include "tebik/preset/device/firmwareversionnumber.h"

#include <QByteArray>
#include <QString>

namespace Tebik {

//! Where the firmware upload finds the bootloader images a new firmware needs.
class AbstractBootloaderRepository
{
public:
    //! True when a device running bootloader \a current must get another one
    //! before firmware that requires bootloader \a required can be loaded.
    virtual bool needsBootloader(const DeviceData &device, FirmwareVersionNumber required,
                                 FirmwareVersionNumber current) const = 0;
    //! The bootloader file for \a required; empty when there is none.
    virtual QString bootloaderPath(const DeviceData &device, FirmwareVersionNumber required) const = 0;
    //! The image to serve to the device from an enciphered bootloader file;
    //! null when the file is not a valid image.
    virtual QByteArray loadBootloaderImage(const QByteArray &fileContent) const = 0;
    virtual ~AbstractBootloaderRepository();
};

} // namespace Tebik
