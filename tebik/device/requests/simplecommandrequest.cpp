#include "tebik/device/requests/simplecommandrequest.h"

#include "tebik/device/device.h"

#include <utility>

namespace Tebik {

namespace {

//! Bit of the result word by which an answer announces a notification it carries.
constexpr quint32 AncillaryNotificationBit = 0x80;

} // namespace

SimpleCommandRequest::SimpleCommandRequest(Device *device, Builder builder)
    : DeviceRequest(device)
    , mBuilder(std::move(builder))
{
}

SimpleCommandRequest::~SimpleCommandRequest() = default;

QList<DeviceCommand> SimpleCommandRequest::createCommands(const AbstractDeviceCommandFactory *factory)
{
    return mBuilder ? mBuilder(factory) : QList<DeviceCommand>();
}

void SimpleCommandRequest::handleResponse(AbstractHeaderPtr header, QByteArray /*blockData*/)
{
    if (header && header->protocolNo() == 1) {
        const std::optional<quint32> result = header->optionalResultWord();
        if (result && (*result & AncillaryNotificationBit) && device())
            device()->handleAncillaryNotification(header);
    }
    ++mResponsesReceived;
    if (mResponsesReceived == sentCount())
        finish();
}

} // namespace Tebik
