#include "tebik/protocol/transport/slipdataexchanger.h"

#include "tebik/protocol/v2/basicheader.h"
#include "tebik/protocol/transport/slipudpport.h"
#include "tebik/protocol/v2/v2dataexchangerprotocol.h"

#include <QDebug>
#include <QSerialPortInfo>
#include <QTimer>

namespace Tebik {

namespace {

QString portName(const QString &location)
{
    return ConnectionInfo::fromSerialLocation(location).serialPortName();
}

void releasePort(SlipUdpPort *port)
{
    // Closed now rather than at the deferred delete, so that the next command
    // for the same port can open it again.
    port->close();
    port->deleteLater();
}

void releaseProtocol(V2DataExchangerProtocol *protocol)
{
    protocol->timeOutAll();
    protocol->deleteLater();
}

} // namespace

SlipDataExchanger::SlipDataExchanger(QObject *parent)
    : DeviceCommunicator(parent)
    , mCommandTimeoutMs(V2DataExchangerProtocol::DefaultTimeoutMs)
{
}

SlipDataExchanger::~SlipDataExchanger()
{
    // Time-outs reported from here are queued to this object and die with it.
    mProtocols.clear();
    mPorts.clear();
}

bool SlipDataExchanger::isPortBusy(const QString &systemLocation) const
{
    const ProtocolPtr protocol = mProtocols.value(systemLocation);
    return protocol && protocol->isBusy();
}

bool SlipDataExchanger::isPortBusy(const QSerialPortInfo &port) const
{
    return isPortBusy(port.systemLocation());
}

void SlipDataExchanger::sendCommand(DeviceCommand cmd)
{
    const QString location = cmd.target.serialPort;
    ProtocolPtr protocol = mProtocols.value(location);
    if (!protocol) {
        if (!openPort(location)) {
            qDebug().noquote() << "Unable to connect to" << portName(location);
            Q_EMIT cmdTimedOut(cmd);
            return;
        }
        qDebug().noquote() << "Creating protocol for port" << portName(location);
        protocol = ProtocolPtr(new V2DataExchangerProtocol(this, this), releaseProtocol);
        protocol->setDefaultTimeoutMs(mCommandTimeoutMs);
        protocol->stopOnlineMonitoring();
        connect(protocol.data(), &AbstractDEProtocol::cmdProgressed, this, &DeviceCommunicator::cmdProgressed);
        connect(protocol.data(), &AbstractDEProtocol::receivedResponse, this, &DeviceCommunicator::receivedResponse);
        connect(protocol.data(), &AbstractDEProtocol::onlineStateChanged, this,
                &SlipDataExchanger::onProtocolOnlineStateChanged);
        mProtocols.insert(location, protocol);
    }
    const bool wasBusy = protocol->isBusy();
    protocol->enqueue(cmd);
    if (!wasBusy)
        Q_EMIT portBusyChanged(location);
}

bool SlipDataExchanger::openPort(const QString &location)
{
    // A stale entry must let go of the line before it is opened again.
    mPorts.remove(location);
    const PortPtr port(new SlipUdpPort(location, OwnPort), releasePort);
    if (!port->isOpen())
        return false;
    SlipUdpPort *const raw = port.data();
    connect(raw, &SlipUdpPort::packetReceived, this,
            [this, raw](const QByteArray &payload, ushort) { onPacketReceived(raw, payload); });
    mPorts.insert(location, port);
    return true;
}

void SlipDataExchanger::cancelCommand(DeviceCommand cmd)
{
    const ProtocolPtr protocol = mProtocols.value(cmd.target.serialPort);
    if (protocol)
        protocol->cancelCommand(cmd);
}

SlipUdpPort *SlipDataExchanger::portOf(AbstractDEProtocol *protocol) const
{
    for (auto it = mProtocols.cbegin(); it != mProtocols.cend(); ++it) {
        if (it.value().data() == protocol)
            return mPorts.value(it.key()).data();
    }
    return nullptr;
}

bool SlipDataExchanger::sendDatagram(AbstractDEProtocol *protocol, const QByteArray &data)
{
    SlipUdpPort *const port = portOf(protocol);
    if (!port || !port->isOpen())
        return false;
    port->sendPacket(data, DevicePort);
    return true;
}

bool SlipDataExchanger::canSend(AbstractDEProtocol *protocol)
{
    SlipUdpPort *const port = portOf(protocol);
    return port && port->isOpen();
}

void SlipDataExchanger::reportSent(const DeviceCommand &cmd)
{
    Q_EMIT cmdSent(cmd);
}

void SlipDataExchanger::reportTimeout(const DeviceCommand &cmd)
{
    // Listeners hear of it only after the protocol object has finished its own handling.
    QTimer::singleShot(0, this, [this, cmd] {
        Q_EMIT cmdTimedOut(cmd);
        Q_EMIT portBusyChanged(cmd.target.serialPort);
    });
}

void SlipDataExchanger::prepareSend(AbstractDEProtocol *, const DeviceCommand &)
{
}

void SlipDataExchanger::onPacketReceived(SlipUdpPort *sender, const QByteArray &payload)
{
    QString location;
    bool found = false;
    for (auto it = mPorts.cbegin(); it != mPorts.cend(); ++it) {
        if (it.value().data() == sender) {
            location = it.key();
            found = true;
            break;
        }
    }
    if (!found) {
        qCritical().noquote() << "Received packet (size=" << payload.size()
                              << ") from port which shouldn't even exist.";
        return;
    }
    // Held here: a reply may make the protocol object drop the port while it is handled.
    const ProtocolPtr protocol = mProtocols.value(location);
    if (!protocol) {
        qCritical().noquote() << "Received packet from port for which there is no protocol.";
        return;
    }
    if (payload.size() < BasicHeader::HeadSize || payload.at(1) != 1) {
        qDebug().noquote() << "Received packet (size=" << payload.size() << ") has no BasicHeader. Ignoring.";
        return;
    }
    const BasicHeader header(payload);
    if (header.testFlag(BasicHeader::ANS) && !header.testFlag(BasicHeader::ERR)
        && !protocol->checkActionGlitch(header)) {
        Q_EMIT actionGlitch(header, ConnectionInfo::fromSerialLocation(location));
    }
    if (!header.testFlag(BasicHeader::RES)) {
        Q_EMIT receivedNonResponse(header, ConnectionInfo::fromSerialLocation(location));
    } else if (header.type() != 0) {
        protocol->onDatagram(payload);
        if (!protocol->isBusy())
            Q_EMIT portBusyChanged(location);
    } else {
        protocol->onDiscoveryReply(header.uniqueId());
    }
}

void SlipDataExchanger::onProtocolOnlineStateChanged(AbstractDEProtocol *proto, uint uniqueId, int, bool isOnline)
{
    if (isOnline)
        return;
    qCritical().noquote() << "Unexpected onlineStateChanged:" << QStringLiteral("0x") + QString::number(uniqueId, 16);
    for (auto it = mProtocols.cbegin(); it != mProtocols.cend(); ++it) {
        if (it.value().data() == proto) {
            const QString location = it.key();
            dropPort(location);
            return;
        }
    }
}

void SlipDataExchanger::dropPort(const QString &location)
{
    qDebug().noquote() << "Lost connection to" << portName(location);
    mPorts.remove(location);
    // The protocol object has already reported its commands timed out before it
    // went offline, so the deleter's timeOutAll finds nothing to report again.
    mProtocols.remove(location);
}

} // namespace Tebik
