/*
 * Splits the 32-bit error value of a reply into a status code and detail flags, and gives the
 * status code a readable name.
 */
#include "tebik/protocol/v2/deviceerrorcode.h"

#include <QtEndian>

namespace Tebik {

// Sets mValue directly because the constructor takes only 16 bits and would cut off the detail
// flags.
DeviceErrorCode DeviceErrorCode::fromValue(quint32 value)
{
    DeviceErrorCode code;
    code.mValue = value;
    return code;
}

DeviceErrorCode DeviceErrorCode::fromPayload(const QByteArray &payload)
{
    if (payload.size() < 4)
        return DeviceErrorCode(NoErrorCode);
    return fromValue(qFromLittleEndian<quint32>(payload.constData()));
}

// Flag n sits at bit 16 + n: for the value 0x00040003, hasDetail(2) is true and code() is Busy.
// Other n give false.
bool DeviceErrorCode::hasDetail(int n) const
{
    if (n < 0 || n > 7)
        return false;
    return (mValue >> (16 + n)) & 1u;
}

// Detail flags do not show in the text; an unlisted code such as 9 gives "UNKNOWN (9)".
QString deviceErrorCodeText(DeviceErrorCode code)
{
    switch (code.code()) {
    case DeviceErrorCode::BadRequest:
        return QStringLiteral("BAD_REQUEST");
    case DeviceErrorCode::UnknownResource:
        return QStringLiteral("UNKNOWN_RESOURCE");
    case DeviceErrorCode::Busy:
        return QStringLiteral("BUSY");
    case DeviceErrorCode::OutOfResource:
        return QStringLiteral("OUT_OF_RESOURCE");
    case DeviceErrorCode::Internal:
        return QStringLiteral("INTERNAL");
    case DeviceErrorCode::InconsistentBootloader:
        return QStringLiteral("INCONSISTENT_BOOTLOADER");
    case DeviceErrorCode::SyncLost:
        return QStringLiteral("SYNC_LOST");
    case DeviceErrorCode::NoErrorCode:
        return QStringLiteral("(no error code)");
    default:
        return QStringLiteral("UNKNOWN (%1)").arg(code.code());
    }
}

} // namespace Tebik
