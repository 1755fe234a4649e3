#include "tebil/mock/mockdeviceerror.h"

#include "tebik/protocol/v2/deviceerrorcode.h"

namespace Tebik {

MockDeviceError::MockDeviceError(quint16 code)
    : mCode(code)
    , mText(deviceErrorCodeText(DeviceErrorCode(code)).toLatin1())
{
}

MockDeviceError::MockDeviceError(quint16 code, quint8 details)
    : mCode(quint32(code) | (quint32(details) << 16))
    , mText(deviceErrorCodeText(DeviceErrorCode::fromValue(mCode)).toLatin1())
{
}

const char *MockDeviceError::what() const noexcept
{
    return mText.constData();
}

} // namespace Tebik
