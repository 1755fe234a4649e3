#include "tebik/device/requests/devicerequest.h"

#include "tebik/device/device.h"
#include "tebik/protocol/abstractdevicecommandfactory.h"
#include "tebik/protocol/transport/ipdataexchanger.h"

#include <QDebug>
#include <QMetaObject>
#include <QThread>

namespace Tebik {

DeviceRequest::DeviceRequest(Device *device)
    : BasicRequest(device ? device->communicator() : nullptr)
    , mDevice(device)
{
}

DeviceRequest::~DeviceRequest() = default;

Device *DeviceRequest::device() const
{
    return mDevice.data();
}

void DeviceRequest::start()
{
    mSentCount = 0;
    if (!mDevice) {
        qDebug() << "Device gone before its request started";
        failLater(Error);
        return;
    }
    QList<DeviceCommand> commands;
    for (const AbstractDeviceCommandFactory *factory : mDevice->commandFactories())
        commands += createCommands(factory);

    // A factory that cannot build an operation hands out a command without
    // header. Sending the rest would report success for a command never sent,
    // and sending nothing would leave the request waiting forever.
    if (!allBuilt(commands)) {
        qDebug().noquote() << mDevice->identityString() << ": no command could be built for"
                           << metaObject()->className();
        failLater(Error);
        return;
    }

    for (DeviceCommand cmd : qAsConst(commands)) {
        if (!mFixedLocalIp.isNull())
            cmd.localAddress = mFixedLocalIp;
        sendCommand(cmd);
    }
    mSentCount = commands.size();
}

void DeviceRequest::fixLocalIp()
{
    if (!mDevice)
        return;
    const QHostAddress deviceIp = mDevice->connectionInfo().ipAddress;
    if (deviceIp.isNull()) {
        qDebug() << "No IP to retain.";
        return;
    }
    auto *exchanger = qobject_cast<IpDataExchanger *>(communicator());
    if (!exchanger) {
        qDebug() << "No UDP exchanger to ask for the local address of" << deviceIp.toString();
        return;
    }
    QHostAddress local;
    if (exchanger->thread() == QThread::currentThread()) {
        local = exchanger->localAddressFor(deviceIp);
    } else {
        QMetaObject::invokeMethod(exchanger, "localAddressFor", Qt::BlockingQueuedConnection,
                                  Q_RETURN_ARG(QHostAddress, local), Q_ARG(QHostAddress, deviceIp));
    }
    qDebug().noquote() << "Fixing local ip for DeviceRequest to" << local.toString();
    mFixedLocalIp = local;
}

} // namespace Tebik
