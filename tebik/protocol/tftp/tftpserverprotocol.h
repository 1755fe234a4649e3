#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>

class QTimer;
class QUdpSocket;

namespace Tebik {

/*!
 * One TFTP transfer of the served file to one client, on a socket of its own:
 * 512-byte DATA blocks, each resent until acknowledged, up to a resend limit.
 * Only datagrams from the client's address and port (the transfer's peer) are
 * read as acknowledgements.
 */
class TftpServerProtocol : public QObject
{
    Q_OBJECT

public:
    static constexpr int BlockSize = 512;
    static constexpr int DefaultResendIntervalMs = 500;
    static constexpr int DefaultMaxResends = 5;

    //! Starts the transfer at once. data and listenAddress are not owned and must outlive the transfer.
    TftpServerProtocol(const QHostAddress &destination, quint16 destinationPort, const QByteArray *data,
                       const QHostAddress *listenAddress, QObject *parent,
                       int resendIntervalMs = DefaultResendIntervalMs, int maxResends = DefaultMaxResends);
    ~TftpServerProtocol() override;

    QHostAddress destination() const { return mDestination; }
    int blockCount() const { return mBlockCount; }

Q_SIGNALS:
    void finished(Tebik::TftpServerProtocol *protocol);
    void failed(Tebik::TftpServerProtocol *protocol);
    void progressed(Tebik::TftpServerProtocol *protocol, double progress);

private:
    void sendBlock(int blockNo);
    void onResendTimeout();
    void onAck();

    QUdpSocket *mSocket;
    const QByteArray *mData;
    QHostAddress mDestination;
    quint16 mDestinationPort;
    qint32 mBlockCount;
    quint16 mLastAckedBlock = 0;
    QTimer *mResendTimer;
    qint32 mSendCount = 0;
    int mMaxResends;
    bool mDone = false;
};

} // namespace Tebik
