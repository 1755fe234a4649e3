#pragma once

#include "tebik/protocol/transport/abstractdataexchanger.h"
#include "tebik/protocol/devicecommunicator.h"

#include <QByteArray>
#include <QHash>
#include <QSharedPointer>
#include <QString>

class QSerialPortInfo;

namespace Tebik {

class SlipUdpPort;
class V2DataExchangerProtocol;

/*!
 * Device communicator for devices on serial lines. Each serial port, named by
 * its system location, gets one SLIP datagram port and one protocol-2 object,
 * made when the first command for the port arrives. Serial devices are never
 * declared offline for silence; a port is dropped only when the device behind
 * it answers with another unique id.
 */
class SlipDataExchanger : public DeviceCommunicator, public AbstractDataExchanger
{
    Q_OBJECT

public:
    static constexpr quint16 OwnPort = 5002;
    static constexpr quint16 DevicePort = 5001;

    explicit SlipDataExchanger(QObject *parent = nullptr);
    ~SlipDataExchanger() override;

    //! Whether a command is in flight on the port; false for a port not in use.
    bool isPortBusy(const QString &systemLocation) const;
    bool isPortBusy(const QSerialPortInfo &port) const;

    //! Command time-out of the protocol objects made from now on, without wait notices.
    void setCommandTimeoutMs(int ms) { mCommandTimeoutMs = ms; }

public Q_SLOTS:
    void sendCommand(Tebik::DeviceCommand cmd) override;
    void cancelCommand(Tebik::DeviceCommand cmd) override;

Q_SIGNALS:
    //! The busy state of the port at this system location may have changed.
    void portBusyChanged(QString systemLocation);

public:
    bool sendDatagram(AbstractDEProtocol *protocol, const QByteArray &data) override;
    bool canSend(AbstractDEProtocol *protocol) override;
    void reportSent(const DeviceCommand &cmd) override;
    void reportTimeout(const DeviceCommand &cmd) override;
    void prepareSend(AbstractDEProtocol *protocol, const DeviceCommand &cmd) override;

private:
    using PortPtr = QSharedPointer<SlipUdpPort>;
    using ProtocolPtr = QSharedPointer<V2DataExchangerProtocol>;

    bool openPort(const QString &location);
    void dropPort(const QString &location);
    SlipUdpPort *portOf(AbstractDEProtocol *protocol) const;
    void onPacketReceived(SlipUdpPort *sender, const QByteArray &payload);
    void onProtocolOnlineStateChanged(Tebik::AbstractDEProtocol *proto, uint uniqueId, int version, bool isOnline);

    QHash<QString, PortPtr> mPorts;
    QHash<QString, ProtocolPtr> mProtocols;
    int mCommandTimeoutMs;
};

} // namespace Tebik
