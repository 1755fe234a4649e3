#pragma once

#include "tebik/device/requests/basicrequest.h"

#include <QHostAddress>
#include <QList>
#include <QPointer>

namespace Tebik {

class AbstractDeviceCommandFactory;
class Device;

/*!
 * A request bound to a device: start() sends the commands that
 * createCommands() builds from each of the device's command factories.
 */
class DeviceRequest : public BasicRequest
{
    Q_OBJECT

public:
    //! Sends through the device's communicator at construction time.
    explicit DeviceRequest(Device *device);
    ~DeviceRequest() override;

    void start() override;
    virtual QList<DeviceCommand> createCommands(const AbstractDeviceCommandFactory *factory) = 0;

    /*!
     * Pins the local interface through which the device is reached now, so
     * that later commands keep leaving through it even if the device's
     * network situation changes (as when it switches into firmware update).
     */
    void fixLocalIp();
    //! Null when none is pinned.
    QHostAddress fixedLocalIp() const { return mFixedLocalIp; }

    //! Null once the device is gone.
    Device *device() const;

protected:
    //! Commands handed out by the last start().
    int sentCount() const { return mSentCount; }

private:
    QPointer<Device> mDevice;
    QHostAddress mFixedLocalIp;
    int mSentCount = 0;
};

} // namespace Tebik
