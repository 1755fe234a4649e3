#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace Tebik {

/*!
 * Error value of a protocol-2 error reply: bits 0-15 the device status code,
 * bits 16-23 detail flags, bits 24-31 zero.
 */
class DeviceErrorCode
{
public:
    enum StatusCode : quint16 {
        BadRequest = 1,
        UnknownResource = 2,
        Busy = 3,
        OutOfResource = 4,
        Internal = 5,
        InconsistentBootloader = 6,
        SyncLost = 7,
        NoErrorCode = 0xFFFF,
    };

    //! Status code in bits 0-15, no detail flags.
    DeviceErrorCode(quint16 code = NoErrorCode) : mValue(code) {}

    static DeviceErrorCode fromValue(quint32 value);
    //! The first 4 payload bytes (little-endian), or NoErrorCode when there are fewer.
    static DeviceErrorCode fromPayload(const QByteArray &payload);

    quint16 code() const { return quint16(mValue & 0xFFFFu); }
    quint32 value() const { return mValue; }
    //! Detail flag n (0-7) of bits 16-23.
    bool hasDetail(int n) const;

    bool operator==(const DeviceErrorCode &other) const { return mValue == other.mValue; }
    bool operator!=(const DeviceErrorCode &other) const { return mValue != other.mValue; }

private:
    quint32 mValue;
};

//! Name of the status code ("BAD_REQUEST" ...), "(no error code)" or "UNKNOWN (n)".
QString deviceErrorCodeText(DeviceErrorCode code);

} // namespace Tebik
