#pragma once

#include "tebik/device/requests/devicerequest.h"

#include <QPointer>

#include <functional>

namespace Tebik {

/*!
 * A device request whose commands come from a function over the command
 * factory. It succeeds when every command it sent was answered without
 * error; the answers themselves are not examined.
 */
class SimpleCommandRequest : public DeviceRequest
{
    Q_OBJECT

public:
    using Builder = std::function<QList<DeviceCommand>(const AbstractDeviceCommandFactory *)>;

    //! Not started here: the maker calls start() or hands the request on.
    SimpleCommandRequest(Device *device, Builder builder);
    ~SimpleCommandRequest() override;

    QList<DeviceCommand> createCommands(const AbstractDeviceCommandFactory *factory) override;
    void handleResponse(Tebik::AbstractHeaderPtr header, QByteArray blockData) override;

    //! A request the creator attaches for its own users (such as the re-read after a recall); only kept here.
    QPointer<QObject> followUpRequest;

private:
    Builder mBuilder;
    int mResponsesReceived = 0;
};

} // namespace Tebik
