#pragma once

#include "tebik/protocol/transport/abstractdataexchanger.h"
#include "tebik/protocol/devicecommunicator.h"
#include "tebik/preset/device/hostaddressmetatype.h"

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QNetworkAddressEntry>
#include <QPointer>
#include <QSharedPointer>
#include <QString>

#include <functional>

class QTimer;
class QUdpSocket;

namespace Tebik {

class AbstractDEProtocol;

/*!
 * Network transport: one UDP socket per IPv4 address of each usable local
 * interface (plus one extra socket), discovery on every interface every
 * 2000 ms, one protocol object per device address of the protocol version
 * the device speaks, and every command sent through the socket on which its
 * device was last heard.
 */
class IpDataExchanger : public DeviceCommunicator, public AbstractDataExchanger
{
    Q_OBJECT

public:
    static constexpr quint16 DefaultDevicePort = 5001;
    static constexpr int DefaultDiscoveryIntervalMs = 2000;
    //! Receive buffer asked for every socket; the system may grant less.
    static constexpr int ReceiveBufferBytes = 4 << 20;

    //! One local interface address a socket may be bound to.
    struct LocalInterface {
        QString name;
        QNetworkAddressEntry entry;
    };
    using InterfaceLister = std::function<QList<LocalInterface>()>;

    //! What a received datagram says about its sender.
    struct DatagramInfo {
        QHostAddress address;
        quint16 seqNumber = 0xFFFF;
        quint32 uniqueId = 0xFFFFFFFFu;
        bool isDiscoveryReply = false;
        int version = -1;
    };

    /*!
     * bindAddress restricts the sockets to the interface with that address
     * (null: all interfaces); discoveryVersion 1 discovers protocol-2 devices,
     * any other value protocol-1 devices.
     */
    explicit IpDataExchanger(const QHostAddress &bindAddress = QHostAddress(), int discoveryVersion = 1,
                             QObject *parent = nullptr);
    ~IpDataExchanger() override;

    //! UDP port of the devices.
    void setDevicePort(quint16 port) { mDevicePort = port; }
    quint16 devicePort() const { return mDevicePort; }
    //! The interfaces that get sockets; by default the real ones that are up, running, broadcast-capable and not loopback.
    void setInterfaceLister(InterfaceLister lister);
    //! When not empty, discovery goes to these addresses instead of the interfaces' broadcast addresses.
    void setDiscoveryTargets(const QList<QHostAddress> &targets) { mDiscoveryTargets = targets; }
    //! Interval of discovery and interface rescan; takes effect at startPolling.
    void setDiscoveryIntervalMs(int ms) { mDiscoveryIntervalMs = ms; }
    //! Silence after which protocol objects created from now on report their device offline.
    void setOnlineTimeoutMs(int ms) { mOnlineTimeoutMs = ms; }
    //! Command time-out of protocol-2 objects created from now on.
    void setV2CommandTimeoutMs(int ms) { mV2CommandTimeoutMs = ms; }

    //! Starts discovery and the interface rescan, and runs both once at once.
    void startPolling();

    //! Whether the device at the address has a command in flight.
    bool isBusy(const QHostAddress &address) const;
    //! Whether a protocol object exists for the address and its device is online.
    bool canReach(const QHostAddress &address) const;
    //! Local address of the socket that reaches the device; null when there is none.
    Q_INVOKABLE QHostAddress localAddressFor(const QHostAddress &address);
    //! The protocol object of the address, or null.
    AbstractDEProtocol *protocolForAddress(const QHostAddress &address) const;
    //! Local addresses that currently have a socket (the extra socket's included).
    QList<QHostAddress> socketAddresses() const;

    //! Whether an interface that is up, running and broadcast-capable has exactly this address.
    static bool isLocalInterfaceAddress(const QHostAddress &address);
    //! Sender, sequence number, unique id and protocol version of a datagram.
    static DatagramInfo classifyDatagram(const QByteArray &data, const QHostAddress &sender);
    //! The discovery message of the protocol version, with the given sequence number for protocol 2.
    static QByteArray discoveryMessage(int version, quint16 seqNumber);

    void sendCommand(Tebik::DeviceCommand cmd) override;
    void cancelCommand(Tebik::DeviceCommand cmd) override;
    void lockSocket(const QHostAddress &address) override;
    void unlockSocket(const QHostAddress &address) override;

    bool sendDatagram(AbstractDEProtocol *protocol, const QByteArray &data) override;
    bool canSend(AbstractDEProtocol *protocol) override;
    void reportSent(const DeviceCommand &cmd) override;
    void reportTimeout(const DeviceCommand &cmd) override;
    void prepareSend(AbstractDEProtocol *protocol, const DeviceCommand &cmd) override;

Q_SIGNALS:
    void newProtocolStarted(QHostAddress ip, uint uniqueId, int version);
    void onlineStateChanged(QHostAddress ip, uint uniqueId, int version, bool isOnline);

private:
    struct SocketEntry {
        QNetworkAddressEntry entry;
        QPointer<QUdpSocket> socket;
        bool isExtra = false;
    };
    struct HeardVia {
        int seqNumber = -1;
        QPointer<QUdpSocket> socket;
    };
    using ProtocolPtr = QSharedPointer<AbstractDEProtocol>;

    void updateInterfaces();
    void addSocket(const QNetworkAddressEntry &entry, QUdpSocket *socket, bool isExtra);
    void broadcastDiscovery();
    void readDatagrams(QUdpSocket *socket);
    void handleDatagram(const DatagramInfo &info, const QByteArray &data);
    bool routeV1BlockTraffic(const QHostAddress &sender, const QByteArray &data);
    AbstractDEProtocol *protocolFor(const QHostAddress &address, int version);
    void createProtocolForIp(const QHostAddress &address, int version);
    void retireProtocol(const ProtocolPtr &old);
    QUdpSocket *socketForCommand(const DeviceCommand &cmd) const;
    QUdpSocket *udpSocketForIpAddr(const QHostAddress &address) const;
    QHostAddress ipOfProtocol(const AbstractDEProtocol *protocol) const;
    void timeOutLater(const DeviceCommand &cmd);
    static bool isUsable(const QUdpSocket *socket);

    quint16 mDiscoverySeq = 0;
    int mDiscoveryVersion;
    QHostAddress mBindAddress;
    QList<SocketEntry> mSockets;
    QHash<QHostAddress, ProtocolPtr> mProtocols;
    //! The address of each protocol in mProtocols, looked up for every datagram sent.
    QHash<const AbstractDEProtocol *, QHostAddress> mProtocolAddresses;
    QHash<AbstractDEProtocol *, QPointer<QUdpSocket>> mProtocolSockets;
    QHash<QHostAddress, HeardVia> mLastHeard;
    QHash<QHostAddress, QPointer<QUdpSocket>> mLockedSockets;
    //! Whether each protocol object's device is online; a new object starts online.
    QHash<const AbstractDEProtocol *, bool> mOnline;
    QTimer *mDiscoveryTimer = nullptr;

    quint16 mDevicePort = DefaultDevicePort;
    int mDiscoveryIntervalMs = DefaultDiscoveryIntervalMs;
    int mOnlineTimeoutMs = -1;
    int mV2CommandTimeoutMs = -1;
    InterfaceLister mInterfaceLister;
    QList<QHostAddress> mDiscoveryTargets;
    //! Set while a replaced protocol object reports its commands, which then time out through the event loop.
    bool mDeferTimeouts = false;
};

} // namespace Tebik
