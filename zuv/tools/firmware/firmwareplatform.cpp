#include "firmwareplatform.h"

#include "tebik/device/device.h"
#include "tebik/preset/device/devicedata.h"

namespace Zuv::Sui {

using Uploader = Tebik::FirmwareUploader;

int expectedFirmwarePlatform(const Tebik::DeviceData &data, bool reachedOverSerial)
{
    const Tebik::FirmwareVersionNumber version = data.firmwareVersion();
    switch (data.deviceTypeId()) {
    case 154:
    case 1025:
        return Uploader::JhwPlatform;
    case 176:
        return version < Tebik::FirmwareVersionNumber(0, 103, 0, 0) ? Uploader::JhwPlatform : Uploader::JhyPlatform;
    case 273:
        return version < Tebik::FirmwareVersionNumber(0, 3, 0, 0) ? Uploader::JhwPlatform : Uploader::JhyPlatform;
    case 257:
        return Uploader::YuxPlatform;
    default:
        return reachedOverSerial ? Uploader::ZiqPlatform : Uploader::HmxPlatform;
    }
}

int expectedFirmwarePlatform(const Tebik::Device *device)
{
    return expectedFirmwarePlatform(device->deviceData(), device->connectionInfo().isSerial());
}

bool firmwareFits(int filePlatform, int expectedPlatform)
{
    return filePlatform == expectedPlatform
           || (expectedPlatform == Uploader::JhyPlatform && filePlatform == Uploader::JhwPlatform);
}

} // namespace Zuv::Sui
