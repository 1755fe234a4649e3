#pragma once

#include <QByteArray>
#include <QObject>
#include <QSerialPort>
#include <QString>

class QSerialPortInfo;

namespace Tebik {

class SlipPort;

/*!
 * UDP-style datagrams inside SLIP frames: an 8-byte big-endian header of
 * source port, destination port, length (header included) and a
 * one's-complement checksum without pseudo-header, then the payload.
 */
class SlipUdpPort : public QObject
{
    Q_OBJECT

public:
    static constexpr int HeaderSize = 8;
    static constexpr int MaxPayloadSize = 0xFFFF - HeaderSize;

    SlipUdpPort(const QString &systemLocation, quint16 ownPort, QObject *parent = nullptr);
    SlipUdpPort(const QSerialPortInfo &port, quint16 ownPort, QObject *parent = nullptr);
    ~SlipUdpPort() override;

    //! Sends one datagram from ownPort to destinationPort; written bytes are not checked.
    void sendPacket(const QByteArray &payload, quint16 destinationPort);

    bool isOpen() const;
    //! Closes the line at once, so that it can be opened again before this object is gone.
    void close();
    quint16 ownPort() const { return mOwnPort; }
    SlipPort *slipPort() const { return mSlipPort; }

    /*!
     * One's-complement sum of the bytes as big-endian 16-bit words, with
     * end-around carry; an odd last byte is the high byte of a word.
     */
    static quint16 onesComplementSum(const QByteArray &bytes);

Q_SIGNALS:
    void packetReceived(QByteArray payload, ushort remotePort);
    void error(QSerialPort::SerialPortError error);

private:
    void onPacket(const QByteArray &bytes);

    SlipPort *mSlipPort;
    quint16 mOwnPort;
};

} // namespace Tebik
