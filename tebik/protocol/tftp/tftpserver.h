#pragma once

#include <QByteArray>
#include <QDir>
#include <QHostAddress>
#include <QObject>
#include <QSet>
#include <QString>

#include <optional>

class QUdpSocket;

namespace Tebik {

class TftpServerProtocol;

/*!
 * Serves one file to devices that fetch it over TFTP: read requests in mode
 * "octet" for that file only, one transfer per client address, each on a
 * socket of its own. Requests it does not serve are logged and left
 * unanswered. Meant to run on a thread of its own: start() and stop() run on
 * that thread, and the signals reach other threads as queued calls.
 */
class TftpServer : public QObject
{
    Q_OBJECT

public:
    static constexpr quint16 DefaultPort = 69;
    //! Size of the receive buffer; a datagram that fills it is too long to be a request.
    static constexpr int RequestBufferSize = 128;

    //! What a read request asks for.
    struct ReadRequest
    {
        QString fileName;
        QString mode;
    };

    /*!
     * The read request in a received datagram (at most RequestBufferSize
     * bytes as read); empty, with the reason logged, for anything else: a
     * size outside 10..127 bytes, another opcode, or a request without mode.
     */
    static std::optional<ReadRequest> parseReadRequest(const QByteArray &datagram);

    TftpServer(const QString &filePath, const QHostAddress &listenAddress, quint16 port = DefaultPort);
    ~TftpServer() override;

    //! Serve only requests from this address; a null address serves any client.
    void setAllowedClient(const QHostAddress &client) { mAllowedClient = client; }
    //! Resend interval and resend limit of each block of new transfers.
    void setResendPolicy(int intervalMs, int maxResends);

    bool isFileReadable() const { return mFileReadable; }
    QString fileName() const { return mFilePath.dirName(); }

public Q_SLOTS:
    void start();
    void stop();

Q_SIGNALS:
    void startingTransfer(QHostAddress destination);
    void transferFinished(QHostAddress destination);
    void transferFailed(QHostAddress destination);
    void transferProgressed(double progress, QHostAddress destination);
    void finished();
    void started();
    void startFailed();

private:
    void onReadRequest();
    void onTransferFinished(Tebik::TftpServerProtocol *protocol);
    void onTransferFailed(Tebik::TftpServerProtocol *protocol);
    void onTransferProgressed(Tebik::TftpServerProtocol *protocol, double progress);

    QHostAddress mListenAddress;
    QUdpSocket *mSocket;
    QDir mFilePath;
    QByteArray mFileData;
    bool mFileReadable = false;
    QSet<QHostAddress> mActiveDestinations;
    quint16 mPort;
    QHostAddress mAllowedClient;
    int mResendIntervalMs;
    int mMaxResends;
};

} // namespace Tebik
