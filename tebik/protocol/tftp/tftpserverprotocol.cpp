#include "tebik/protocol/tftp/tftpserverprotocol.h"

#include <QDebug>
#include <QTimer>
#include <QUdpSocket>
#include <QtEndian>

namespace Tebik {

TftpServerProtocol::TftpServerProtocol(const QHostAddress &destination, quint16 destinationPort,
                                       const QByteArray *data, const QHostAddress *listenAddress, QObject *parent,
                                       int resendIntervalMs, int maxResends)
    : QObject(parent)
    , mSocket(new QUdpSocket(this))
    , mData(data)
    , mDestination(destination)
    , mDestinationPort(destinationPort)
    , mBlockCount(data->size() / BlockSize + 1)
    , mResendTimer(new QTimer(this))
    , mMaxResends(maxResends)
{
    mResendTimer->setInterval(resendIntervalMs);
    qDebug() << "Started TftpServerProtocol, preparing to send" << mBlockCount << "blocks.";
    mSocket->bind(*listenAddress, 0);
    sendBlock(1);
    mResendTimer->start();
    connect(mSocket, &QUdpSocket::readyRead, this, &TftpServerProtocol::onAck);
    connect(mResendTimer, &QTimer::timeout, this, &TftpServerProtocol::onResendTimeout);
}

TftpServerProtocol::~TftpServerProtocol() = default;

void TftpServerProtocol::sendBlock(int blockNo)
{
    QByteArray packet(4, '\0');
    qToBigEndian<quint16>(3, packet.data());
    qToBigEndian<quint16>(quint16(blockNo), packet.data() + 2);
    const qint64 offset = qint64(blockNo - 1) * BlockSize;
    if (offset < mData->size())
        packet.append(mData->mid(int(offset), BlockSize));
    mSocket->writeDatagram(packet, mDestination, mDestinationPort);
}

void TftpServerProtocol::onResendTimeout()
{
    const int blockNo = mLastAckedBlock + 1;
    ++mSendCount;
    if (mSendCount > mMaxResends) {
        qWarning().noquote() << "Maximum number of resends reached at block #" << blockNo << ". Giving up.";
        mResendTimer->stop();
        mDone = true;
        Q_EMIT failed(this);
        return;
    }
    sendBlock(blockNo);
}

void TftpServerProtocol::onAck()
{
    while (mSocket->hasPendingDatagrams()) {
        char ack[4] = {0, 0, 0, 0};
        QHostAddress sender;
        quint16 senderPort = 0;
        mSocket->readDatagram(ack, sizeof ack, &sender, &senderPort);
        if (mDone)
            continue;
        // Only the transfer's peer may move it on.
        if (!sender.isEqual(mDestination, QHostAddress::ConvertV4MappedToIPv4) || senderPort != mDestinationPort) {
            qWarning().noquote() << "Ignoring datagram from unexpected peer" << sender.toString() << ":" << senderPort;
            continue;
        }
        if (ack[0] != 0 || ack[1] != 4) {
            qWarning().noquote() << "Expecting ack, received unrecognised header:"
                                 << QByteArray(ack, sizeof ack).toHex();
            continue;
        }
        const quint16 blockNo = qFromBigEndian<quint16>(ack + 2);
        if (blockNo <= mLastAckedBlock) {
            qDebug().noquote() << "Received repeated ack for block #" << blockNo << ". Ignoring.";
            continue;
        }
        if (blockNo > mLastAckedBlock + 1) {
            qWarning().noquote() << "Received ack for unsent block #" << blockNo << ". Ignoring.";
            continue;
        }
        mLastAckedBlock = blockNo;
        Q_EMIT progressed(this, double(blockNo) / double(mBlockCount));
        if (mLastAckedBlock < mBlockCount) {
            sendBlock(mLastAckedBlock + 1);
            mSendCount = 0;
            mResendTimer->start();
        } else {
            qDebug() << "Transfer finished.";
            mResendTimer->stop();
            mDone = true;
            Q_EMIT finished(this);
        }
    }
}

} // namespace Tebik
