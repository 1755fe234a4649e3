#include "tebik/protocol/transport/ipdataexchanger.h"

#include "tebik/protocol/abstractdeprotocol.h"
#include "tebik/protocol/v2/basicheader.h"
#include "tebik/protocol/v1/dataexchangerprotocol.h"
#include "tebik/protocol/v1/v1commandheader.h"
#include "tebik/protocol/v2/v2dataexchangerprotocol.h"

#include <QDebug>
#include <QMetaObject>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QTimer>
#include <QUdpSocket>
#include <QVariant>
#include <QtEndian>

namespace Tebik {

namespace {

QList<IpDataExchanger::LocalInterface> systemInterfaces()
{
    QList<IpDataExchanger::LocalInterface> result;
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &itf : interfaces) {
        const auto flags = itf.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp) || !flags.testFlag(QNetworkInterface::IsRunning)
            || !flags.testFlag(QNetworkInterface::CanBroadcast) || flags.testFlag(QNetworkInterface::IsLoopBack))
            continue;
        const QList<QNetworkAddressEntry> entries = itf.addressEntries();
        for (const QNetworkAddressEntry &entry : entries)
            result.append({itf.humanReadableName(), entry});
    }
    return result;
}

//! A sender seen through a dual-stack socket arrives as an IPv4-mapped IPv6 address.
QHostAddress plainAddress(const QHostAddress &address)
{
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    return isV4 ? QHostAddress(v4) : address;
}

bool isAnyAddress(const QHostAddress &address)
{
    return address.isEqual(QHostAddress(QHostAddress::AnyIPv4), QHostAddress::TolerantConversion)
        || address.isEqual(QHostAddress(QHostAddress::AnyIPv6), QHostAddress::TolerantConversion)
        || address.isEqual(QHostAddress(QHostAddress::Any), QHostAddress::TolerantConversion);
}

QString leadingHex(const QByteArray &data)
{
    return QString::fromLatin1(data.left(20).toHex());
}

} // namespace

IpDataExchanger::IpDataExchanger(const QHostAddress &bindAddress, int discoveryVersion, QObject *parent)
    : DeviceCommunicator(parent)
    , mDiscoveryVersion(discoveryVersion)
    , mBindAddress(bindAddress)
    , mInterfaceLister(&systemInterfaces)
{
    qRegisterMetaType<QHostAddress>("QHostAddress");
    qDebug().noquote() << "New DataExchanger listening on" << mBindAddress.toString();
}

IpDataExchanger::~IpDataExchanger()
{
    if (mDiscoveryTimer)
        mDiscoveryTimer->stop();
    for (const SocketEntry &e : qAsConst(mSockets)) {
        if (e.socket)
            e.socket->close();
    }
    for (const ProtocolPtr &p : qAsConst(mProtocols))
        disconnect(p.data(), nullptr, this, nullptr);
    mProtocols.clear();
    mProtocolAddresses.clear();
}

void IpDataExchanger::setInterfaceLister(InterfaceLister lister)
{
    mInterfaceLister = lister ? std::move(lister) : InterfaceLister(&systemInterfaces);
}

void IpDataExchanger::startPolling()
{
    if (!mDiscoveryTimer) {
        mDiscoveryTimer = new QTimer(this);
        connect(mDiscoveryTimer, &QTimer::timeout, this, [this] {
            updateInterfaces();
            broadcastDiscovery();
        });
    }
    mDiscoveryTimer->start(mDiscoveryIntervalMs);
    updateInterfaces();
    broadcastDiscovery();
}

bool IpDataExchanger::isUsable(const QUdpSocket *socket)
{
    return socket && socket->isValid();
}

void IpDataExchanger::updateInterfaces()
{
    const QList<LocalInterface> interfaces = mInterfaceLister();
    QList<QHostAddress> localAddresses = QNetworkInterface::allAddresses();
    for (const LocalInterface &itf : interfaces)
        localAddresses.append(itf.entry.ip());
    const auto isLocal = [&localAddresses](const QHostAddress &address) {
        for (const QHostAddress &local : qAsConst(localAddresses)) {
            if (local.isEqual(address, QHostAddress::TolerantConversion))
                return true;
        }
        return false;
    };

    for (int i = mSockets.size() - 1; i >= 0; --i) {
        QUdpSocket *socket = mSockets.at(i).socket;
        const QString entryIp = mSockets.at(i).entry.ip().toString();
        if (!socket || !socket->isValid() || socket->error() == QAbstractSocket::SocketAddressNotAvailableError) {
            if (socket) {
                qDebug().noquote() << "Removing socket" << socket->localAddress().toString() << ":"
                                   << socket->localPort() << "(" << entryIp << ")"
                                   << "due to" << socket->error() << ", valid:" << socket->isValid();
                socket->deleteLater();
            }
            mSockets.removeAt(i);
        } else if (socket->error() == QAbstractSocket::NetworkError && !isLocal(socket->localAddress())
                   && !isAnyAddress(socket->localAddress())) {
            qDebug().noquote() << "Removing socket due to network removal:" << socket->localAddress().toString()
                               << ":" << socket->localPort() << "(" << entryIp << ")";
            socket->deleteLater();
            mSockets.removeAt(i);
        }
    }

    for (const LocalInterface &itf : interfaces) {
        const QNetworkAddressEntry &entry = itf.entry;
        if (entry.broadcast().isNull())
            continue;
        bool known = false;
        for (const SocketEntry &e : qAsConst(mSockets))
            known = known || (!e.isExtra && e.entry.ip() == entry.ip());
        if (known)
            continue;
        if (!mBindAddress.isNull() && mBindAddress != entry.ip())
            continue;
        auto *socket = new QUdpSocket(this);
        if (socket->bind(entry.ip(), 0)) {
            qDebug().noquote() << "Inserting socket for ip" << entry.ip().toString() << itf.name
                               << ", broadcast:" << entry.broadcast().toString();
            addSocket(entry, socket, false);
        } else {
            qWarning().noquote() << "Failed binding to socket" << entry.ip().toString() << itf.name << ":"
                                 << socket->errorString();
            socket->deleteLater();
        }
    }

    bool haveExtra = false;
    for (const SocketEntry &e : qAsConst(mSockets))
        haveExtra = haveExtra || e.isExtra;
    if (!haveExtra) {
        auto *socket = new QUdpSocket(this);
        const QHostAddress address = mBindAddress.isNull() ? QHostAddress(QHostAddress::Any) : mBindAddress;
        socket->bind(address, 0);
        qDebug().noquote() << "Inserting extra socket bound to" << socket->localAddress().toString() << "("
                           << address.toString() << ") :" << socket->localPort();
        addSocket(QNetworkAddressEntry(), socket, true);
    }
}

void IpDataExchanger::addSocket(const QNetworkAddressEntry &entry, QUdpSocket *socket, bool isExtra)
{
    // Hundreds of devices answer a discovery, and send their first blocks, in
    // one burst: the system's default buffer would drop part of it, and every
    // lost answer costs a time-out and a resend.
    socket->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, QVariant(int(ReceiveBufferBytes)));
    connect(socket, &QUdpSocket::readyRead, this, [this, socket] { readDatagrams(socket); });
    connect(socket, &QAbstractSocket::errorOccurred, this, [socket](QAbstractSocket::SocketError error) {
        qWarning().noquote() << "socket" << socket->localAddress().toString() << "has" << error
                             << ", that is:" << socket->errorString() << ", state is" << socket->state();
    });
    mSockets.append({entry, socket, isExtra});
}

QByteArray IpDataExchanger::discoveryMessage(int version, quint16 seqNumber)
{
    if (version != 1)
        return V1CommandHeader::makeBody(0, 0, 0);
    BasicHeader header;
    header.initSimple(0);
    header.setSeqNumber(seqNumber);
    header.setFlag(BasicHeader::EXP, true);
    header.setFlag(BasicHeader::REQ, true);
    header.setComponent(254);
    return header.bytes();
}

void IpDataExchanger::broadcastDiscovery()
{
    const QByteArray message = discoveryMessage(mDiscoveryVersion, mDiscoverySeq);
    if (mDiscoveryVersion == 1)
        ++mDiscoverySeq;
    for (const SocketEntry &e : qAsConst(mSockets)) {
        if (e.isExtra || !e.socket || e.entry.broadcast().isNull())
            continue;
        if (mDiscoveryTargets.isEmpty()) {
            e.socket->writeDatagram(message, e.entry.broadcast(), mDevicePort);
        } else {
            for (const QHostAddress &target : qAsConst(mDiscoveryTargets))
                e.socket->writeDatagram(message, target, mDevicePort);
        }
    }
}

IpDataExchanger::DatagramInfo IpDataExchanger::classifyDatagram(const QByteArray &data, const QHostAddress &sender)
{
    DatagramInfo info;
    info.address = sender;
    if (data.size() < 12)
        return info;
    const char *p = data.constData();
    if (data.at(1) == 1) {
        const BasicHeader header(data);
        info.isDiscoveryReply = header.type() == 0;
        info.uniqueId = header.uniqueId();
        info.seqNumber = header.seqNumber();
        info.version = 1;
    } else if (DataExchangerProtocol::classifyDatagram(data) == DataExchangerProtocol::DatagramKind::Reply) {
        // Block packets of protocol 1 can have the reply bit in their marker or mask: they are no replies.
        info.isDiscoveryReply = qFromLittleEndian<quint16>(p) == 0;
        info.uniqueId = qFromLittleEndian<quint32>(p + 4);
        info.seqNumber = qFromLittleEndian<quint16>(p + 8);
        info.version = 0;
        if (info.isDiscoveryReply) {
            info.version = quint8(data.at(10));
            if (info.version > 1)
                qWarning().noquote() << "Unknown Protocol version" << info.version << "from" << sender.toString();
        }
    }
    return info;
}

void IpDataExchanger::readDatagrams(QUdpSocket *socket)
{
    const QPointer<QUdpSocket> guard(socket);
    while (guard && guard->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = guard->receiveDatagram();
        const QByteArray data = datagram.data();
        const QHostAddress sender = plainAddress(datagram.senderAddress());
        const DatagramInfo info = classifyDatagram(data, sender);
        if (info.uniqueId == AbstractDEProtocol::UnknownUniqueId) {
            if (routeV1BlockTraffic(sender, data))
                continue;
            qWarning().noquote() << "Received unexpected message (" << data.size() << "bytes) from"
                                 << sender.toString() << ":" << leadingHex(data);
            continue;
        }
        HeardVia &heard = mLastHeard[sender];
        if (heard.seqNumber != int(info.seqNumber)) {
            // Copies of one datagram through several interfaces share the number: the first decides.
            heard.seqNumber = info.seqNumber;
            if (heard.socket != socket)
                heard.socket = socket;
        }
        handleDatagram(info, data);
    }
}

bool IpDataExchanger::routeV1BlockTraffic(const QHostAddress &sender, const QByteArray &data)
{
    // Protocol-1 block packets carry no unique id; they belong to the sender's protocol-1 object.
    AbstractDEProtocol *proto = mProtocols.value(sender).data();
    if (!proto || proto->protocolVersion() != 0)
        return false;
    const auto kind = DataExchangerProtocol::classifyDatagram(data);
    if (kind != DataExchangerProtocol::DatagramKind::BlockData
        && kind != DataExchangerProtocol::DatagramKind::BlockTxResponse)
        return false;
    proto->onDatagram(data);
    return true;
}

void IpDataExchanger::handleDatagram(const DatagramInfo &info, const QByteArray &data)
{
    AbstractDEProtocol *proto = protocolFor(info.address, info.version);
    if (!proto) {
        qDebug().noquote() << "No protocol for msg (" << data.size() << "bytes) from" << info.address.toString()
                           << ":" << leadingHex(data);
        return;
    }
    if (info.isDiscoveryReply) {
        proto->onDiscoveryReply(info.uniqueId);
        return;
    }
    const BasicHeader header(data);
    if (proto->protocolVersion() == 0) {
        // Every protocol-1 reply is for the object to match.
        proto->onDatagram(data);
        return;
    }
    if (header.testFlag(BasicHeader::ANS) && !header.testFlag(BasicHeader::ERR)) {
        auto *v2 = qobject_cast<V2DataExchangerProtocol *>(proto);
        if (v2 && !v2->checkActionGlitch(header))
            Q_EMIT actionGlitch(header, ConnectionInfo(info.address));
    }
    if (header.testFlag(BasicHeader::RES))
        proto->onDatagram(data);
    else
        Q_EMIT receivedNonResponse(header, ConnectionInfo(info.address));
}

AbstractDEProtocol *IpDataExchanger::protocolFor(const QHostAddress &address, int version)
{
    const ProtocolPtr existing = mProtocols.value(address);
    if (existing && existing->protocolVersion() == version)
        return existing.data();
    createProtocolForIp(address, version);
    return mProtocols.value(address).data();
}

void IpDataExchanger::createProtocolForIp(const QHostAddress &address, int version)
{
    AbstractDEProtocol *proto = nullptr;
    if (version == 0) {
        qDebug().noquote() << "Creating v1 protocol for IP" << address.toString();
        proto = new DataExchangerProtocol(this, this);
    } else if (version == 1) {
        qDebug().noquote() << "Creating v2 protocol for IP" << address.toString();
        auto *v2 = new V2DataExchangerProtocol(this, this);
        if (mV2CommandTimeoutMs > 0)
            v2->setDefaultTimeoutMs(mV2CommandTimeoutMs);
        proto = v2;
    } else {
        qWarning() << "Unsupported protocol version" << version;
        return;
    }
    if (mOnlineTimeoutMs > 0)
        proto->setOnlineTimeoutMs(mOnlineTimeoutMs);

    // Deleted through the event loop: a replaced object may still be on the call stack.
    const ProtocolPtr old = mProtocols.value(address);
    mProtocols.insert(address, ProtocolPtr(proto, &QObject::deleteLater));
    mProtocolAddresses.insert(proto, address);
    mOnline.insert(proto, true);

    connect(proto, &AbstractDEProtocol::newProtocolStarted, this,
            [this](AbstractDEProtocol *p, uint uniqueId, int v) {
                Q_EMIT newProtocolStarted(ipOfProtocol(p), uniqueId, v);
            });
    connect(proto, &AbstractDEProtocol::onlineStateChanged, this,
            [this](AbstractDEProtocol *p, uint uniqueId, int v, bool isOnline) {
                mOnline.insert(p, isOnline);
                Q_EMIT onlineStateChanged(ipOfProtocol(p), uniqueId, v, isOnline);
            });
    connect(proto, &AbstractDEProtocol::cmdProgressed, this, &DeviceCommunicator::cmdProgressed);
    connect(proto, &AbstractDEProtocol::receivedResponse, this, &DeviceCommunicator::receivedResponse);

    if (old)
        retireProtocol(old);
}

void IpDataExchanger::retireProtocol(const ProtocolPtr &old)
{
    // Its commands must not hang: they time out, after the replacement is complete.
    disconnect(old.data(), nullptr, this, nullptr);
    old->stopOnlineMonitoring();
    mDeferTimeouts = true;
    old->timeOutAll();
    mDeferTimeouts = false;
    mProtocolSockets.remove(old.data());
    mOnline.remove(old.data());
    mProtocolAddresses.remove(old.data());
}

QHostAddress IpDataExchanger::ipOfProtocol(const AbstractDEProtocol *protocol) const
{
    return mProtocolAddresses.value(protocol);
}

AbstractDEProtocol *IpDataExchanger::protocolForAddress(const QHostAddress &address) const
{
    return mProtocols.value(address).data();
}

QList<QHostAddress> IpDataExchanger::socketAddresses() const
{
    QList<QHostAddress> result;
    for (const SocketEntry &e : mSockets) {
        if (isUsable(e.socket))
            result.append(e.isExtra ? e.socket->localAddress() : e.entry.ip());
    }
    return result;
}

void IpDataExchanger::timeOutLater(const DeviceCommand &cmd)
{
    QMetaObject::invokeMethod(this, [this, cmd] { Q_EMIT cmdTimedOut(cmd); }, Qt::QueuedConnection);
}

void IpDataExchanger::sendCommand(DeviceCommand cmd)
{
    const QHostAddress address = cmd.target.ipAddress;
    AbstractDEProtocol *proto = mProtocols.value(address).data();
    if (!proto) {
        qCritical().noquote() << "Command goes to unknown host." << address.toString() << "Ignoring.";
        timeOutLater(cmd);
        return;
    }
    const int version = cmd.header ? cmd.header->protocolNo() : -1;
    if (version == proto->protocolVersion()) {
        proto->enqueue(cmd);
        return;
    }
    qWarning().noquote() << "pv mismatch for IP" << address.toString() << "... protocol has pv#"
                         << proto->protocolVersion() << ", cmd has pv#" << version << "... Faking timeout.";
    Q_EMIT cmdTimedOut(cmd);
}

void IpDataExchanger::cancelCommand(DeviceCommand cmd)
{
    if (AbstractDEProtocol *proto = mProtocols.value(cmd.target.ipAddress).data())
        proto->cancelCommand(cmd);
}

void IpDataExchanger::prepareSend(AbstractDEProtocol *protocol, const DeviceCommand &cmd)
{
    mProtocolSockets.insert(protocol, socketForCommand(cmd));
}

QUdpSocket *IpDataExchanger::socketForCommand(const DeviceCommand &cmd) const
{
    if (cmd.localAddress.isNull())
        return udpSocketForIpAddr(cmd.target.ipAddress);
    for (const SocketEntry &e : mSockets) {
        if (!e.isExtra && e.entry.ip() == cmd.localAddress)
            return e.socket;
    }
    return nullptr;
}

QUdpSocket *IpDataExchanger::udpSocketForIpAddr(const QHostAddress &address) const
{
    QUdpSocket *socket = mLockedSockets.contains(address) ? mLockedSockets.value(address).data()
                                                          : mLastHeard.value(address).socket.data();
    if (!isUsable(socket))
        qWarning().noquote() << "udpSocketForIpAddr has to return invalid socket for" << address.toString();
    return socket;
}

bool IpDataExchanger::canSend(AbstractDEProtocol *protocol)
{
    return isUsable(mProtocolSockets.value(protocol));
}

bool IpDataExchanger::sendDatagram(AbstractDEProtocol *protocol, const QByteArray &data)
{
    QUdpSocket *socket = mProtocolSockets.value(protocol);
    if (!isUsable(socket))
        return false;
    return socket->writeDatagram(data, ipOfProtocol(protocol), mDevicePort) > 0;
}

void IpDataExchanger::reportSent(const DeviceCommand &cmd)
{
    Q_EMIT cmdSent(cmd);
}

void IpDataExchanger::reportTimeout(const DeviceCommand &cmd)
{
    if (mDeferTimeouts)
        timeOutLater(cmd);
    else
        Q_EMIT cmdTimedOut(cmd);
}

void IpDataExchanger::lockSocket(const QHostAddress &address)
{
    QUdpSocket *socket = mLastHeard.value(address).socket;
    qDebug().noquote() << "Locking socket for" << address.toString() << "to"
                       << (socket ? socket->localAddress().toString() : QString());
    mLockedSockets.insert(address, socket);
}

void IpDataExchanger::unlockSocket(const QHostAddress &address)
{
    qDebug().noquote() << "Unlocking socket for" << address.toString();
    mLockedSockets.remove(address);
}

bool IpDataExchanger::isBusy(const QHostAddress &address) const
{
    const AbstractDEProtocol *proto = mProtocols.value(address).data();
    return proto && proto->isBusy();
}

bool IpDataExchanger::canReach(const QHostAddress &address) const
{
    const AbstractDEProtocol *proto = mProtocols.value(address).data();
    return proto && mOnline.value(proto, false);
}

QHostAddress IpDataExchanger::localAddressFor(const QHostAddress &address)
{
    QUdpSocket *socket = udpSocketForIpAddr(address);
    return isUsable(socket) ? socket->localAddress() : QHostAddress();
}

bool IpDataExchanger::isLocalInterfaceAddress(const QHostAddress &address)
{
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &itf : interfaces) {
        const auto flags = itf.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp) || !flags.testFlag(QNetworkInterface::IsRunning)
            || !flags.testFlag(QNetworkInterface::CanBroadcast))
            continue;
        const QList<QNetworkAddressEntry> entries = itf.addressEntries();
        for (const QNetworkAddressEntry &entry : entries) {
            if (entry.ip() == address)
                return true;
        }
    }
    return false;
}

} // namespace Tebik
