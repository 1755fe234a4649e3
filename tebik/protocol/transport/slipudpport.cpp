#include "tebik/protocol/transport/slipudpport.h"

#include "tebik/protocol/transport/slipport.h"

#include <QDebug>
#include <QSerialPortInfo>
#include <QtEndian>

namespace Tebik {

namespace {

quint16 word16At(const QByteArray &bytes, int offset)
{
    return qFromBigEndian<quint16>(bytes.constData() + offset);
}

} // namespace

SlipUdpPort::SlipUdpPort(const QString &systemLocation, quint16 ownPort, QObject *parent)
    : QObject(parent)
    , mSlipPort(new SlipPort(systemLocation, this))
    , mOwnPort(ownPort)
{
    connect(mSlipPort, &SlipPort::packetReceived, this, &SlipUdpPort::onPacket);
    connect(mSlipPort, &SlipPort::error, this, &SlipUdpPort::error);
}

SlipUdpPort::SlipUdpPort(const QSerialPortInfo &port, quint16 ownPort, QObject *parent)
    : SlipUdpPort(port.systemLocation(), ownPort, parent)
{
}

SlipUdpPort::~SlipUdpPort() = default;

bool SlipUdpPort::isOpen() const
{
    return mSlipPort->isOpen();
}

void SlipUdpPort::close()
{
    mSlipPort->close();
}

quint16 SlipUdpPort::onesComplementSum(const QByteArray &bytes)
{
    quint32 sum = 0;
    const int n = bytes.size();
    for (int i = 0; i < n; i += 2) {
        const quint32 high = quint8(bytes.at(i));
        const quint32 low = i + 1 < n ? quint8(bytes.at(i + 1)) : 0u;
        sum += (high << 8) | low;
        sum = (sum & 0xFFFFu) + (sum >> 16);
    }
    return quint16(sum);
}

void SlipUdpPort::sendPacket(const QByteArray &payload, quint16 destinationPort)
{
    if (payload.size() > MaxPayloadSize) {
        qCritical().noquote() << "Dropping datagram of" << payload.size() << "bytes: its length does not fit the header";
        return;
    }
    QByteArray datagram(HeaderSize, '\0');
    qToBigEndian<quint16>(mOwnPort, datagram.data());
    qToBigEndian<quint16>(destinationPort, datagram.data() + 2);
    qToBigEndian<quint16>(quint16(payload.size() + HeaderSize), datagram.data() + 4);
    datagram.append(payload);
    quint16 checksum = quint16(~onesComplementSum(datagram));
    // 0 on the line means "not checked".
    if (checksum == 0)
        checksum = 0xFFFF;
    qToBigEndian<quint16>(checksum, datagram.data() + 6);
    mSlipPort->sendFrame(datagram);
}

void SlipUdpPort::onPacket(const QByteArray &bytes)
{
    if (bytes.size() < HeaderSize)
        return;
    const quint16 sourcePort = word16At(bytes, 0);
    const quint16 destinationPort = word16At(bytes, 2);
    const quint16 length = word16At(bytes, 4);
    const quint16 checksum = word16At(bytes, 6);
    if (destinationPort != mOwnPort) {
        qDebug().noquote() << "Ignoring packet on port" << destinationPort;
        return;
    }
    if (length != bytes.size()) {
        qDebug().noquote() << "Ignoring packet with wrong length header:" << length << ", actual size is"
                           << bytes.size();
        return;
    }
    if (checksum != 0) {
        const quint16 sum = onesComplementSum(bytes);
        if (sum != 0xFFFF) {
            const quint16 shown = sum == 0 ? quint16(0xFFFF) : qbswap(sum);
            qDebug().noquote() << "Bad UDP checksum (" + QStringLiteral("0x") + QString::number(shown, 16)
                    + QStringLiteral("), dropping packet.");
            return;
        }
    }
    Q_EMIT packetReceived(bytes.mid(HeaderSize), ushort(sourcePort));
}

} // namespace Tebik
