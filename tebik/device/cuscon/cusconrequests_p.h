#pragma once
// Shared by the custom-control requests; not part of the library's interface.

#include "tebik/protocol/abstractdevicecommandfactory.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cstring>

namespace Tebik {
namespace CusConRequests {

//! The 32-byte list record as the factory takes it; callers check the size first.
inline AbstractDeviceCommandFactory::CusConRecord record(const QByteArray &listRecord)
{
    AbstractDeviceCommandFactory::CusConRecord r{};
    std::memcpy(r.data(), listRecord.constData(), std::min(r.size(), size_t(listRecord.size())));
    return r;
}

//! The identifier as the factory names it.
inline QString name(const QByteArray &cusConId)
{
    return QString::fromUtf8(cusConId);
}

//! Stands for a command that could not be built: the request then fails with Error.
inline QList<DeviceCommand> unbuildable()
{
    return {DeviceCommand()};
}

} // namespace CusConRequests
} // namespace Tebik
