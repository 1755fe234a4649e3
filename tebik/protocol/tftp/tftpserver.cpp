#include "tebik/protocol/tftp/tftpserver.h"

#include "tebik/preset/device/hostaddressmetatype.h"
#include "tebik/protocol/tftp/tftpserverprotocol.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QMetaType>
#include <QUdpSocket>
#include <QtEndian>

namespace Tebik {

namespace {

constexpr int kMinRequestSize = 10;
constexpr int kMaxRequestSize = 127;

} // namespace

std::optional<TftpServer::ReadRequest> TftpServer::parseReadRequest(const QByteArray &datagram)
{
    const int size = datagram.size();
    if (size < kMinRequestSize || size > kMaxRequestSize) {
        qWarning() << "Ignoring request, erroneous size:" << size;
        return std::nullopt;
    }
    const quint16 opcode = qFromBigEndian<quint16>(datagram.constData());
    if (opcode != 1) {
        qWarning() << "Received unsupported request, opcode:" << opcode;
        return std::nullopt;
    }
    const QByteArray request = datagram.mid(2);
    const QList<QByteArray> parts = request.split('\0');
    if (parts.size() < 2) {
        qWarning().noquote() << "Malformed request, ignoring:" << request.toHex();
        return std::nullopt;
    }
    return ReadRequest{QString::fromUtf8(parts.at(0)), QString::fromUtf8(parts.at(1))};
}

TftpServer::TftpServer(const QString &filePath, const QHostAddress &listenAddress, quint16 port)
    : QObject(nullptr)
    , mListenAddress(listenAddress)
    , mSocket(new QUdpSocket(this))
    , mFilePath(QFileInfo(filePath).absoluteFilePath())
    , mPort(port)
    , mResendIntervalMs(TftpServerProtocol::DefaultResendIntervalMs)
    , mMaxResends(TftpServerProtocol::DefaultMaxResends)
{
    qRegisterMetaType<QHostAddress>("QHostAddress");
    QFile file(mFilePath.absolutePath());
    if (file.open(QIODevice::ReadOnly)) {
        mFileData = file.readAll();
        mFileReadable = file.error() == QFileDevice::NoError;
    }
    if (!mFileReadable)
        qWarning("Failed to open file: %s", qPrintable(mFilePath.absolutePath()));
}

TftpServer::~TftpServer() = default;

void TftpServer::setResendPolicy(int intervalMs, int maxResends)
{
    mResendIntervalMs = intervalMs;
    mMaxResends = maxResends;
}

void TftpServer::start()
{
    qDebug().noquote() << "Starting server on" << mListenAddress.toString() << "...";
    // Serving an empty image in place of an unreadable one would look like a
    // successful update to the device.
    if (!mFileReadable) {
        qWarning().noquote() << "Not serving unreadable file" << mFilePath.absolutePath();
        Q_EMIT startFailed();
        return;
    }
    if (!mSocket->bind(mListenAddress, mPort)) {
        qWarning().noquote() << "Failed to bind TFTP socket on port" << mPort << ":" << mSocket->errorString();
        Q_EMIT startFailed();
        return;
    }
    connect(mSocket, &QUdpSocket::readyRead, this, &TftpServer::onReadRequest);
    Q_EMIT started();
}

void TftpServer::stop()
{
    mSocket->disconnect();
    mSocket->close();
    Q_EMIT finished();
}

void TftpServer::onReadRequest()
{
    while (mSocket->hasPendingDatagrams()) {
        QByteArray buffer(RequestBufferSize, '\0');
        QHostAddress sender;
        quint16 senderPort = 0;
        const qint64 size = mSocket->readDatagram(buffer.data(), RequestBufferSize, &sender, &senderPort);
        qDebug().noquote() << "Received request from" << sender.toString() << ":" << senderPort;
        if (!mAllowedClient.isNull() && !sender.isEqual(mAllowedClient, QHostAddress::ConvertV4MappedToIPv4)) {
            qWarning().noquote() << "Ignoring request from" << sender.toString() << ", serving only"
                                 << mAllowedClient.toString();
            continue;
        }
        const std::optional<ReadRequest> parsed = parseReadRequest(buffer.left(int(qMax<qint64>(size, 0))));
        if (!parsed)
            continue;
        const QString &fileName = parsed->fileName;
        const QString &mode = parsed->mode;
        qDebug().noquote() << "Received RRQ, filename:" << fileName << ", mode:" << mode;
        if (mode.toLower() != QLatin1String("octet")) {
            qWarning().noquote() << "Unsupported transfer mode, ignoring:" << mode;
            continue;
        }
        // The name only selects the one served file; it never becomes a path.
        if (fileName != mFilePath.dirName()) {
            qWarning().noquote() << "Request for unknown file:" << fileName;
            continue;
        }
        if (mActiveDestinations.contains(sender)) {
            qWarning().noquote() << "There is already one transfer going on to" << sender.toString()
                                 << ". Ignoring this request";
            continue;
        }
        mActiveDestinations.insert(sender);
        auto *protocol = new TftpServerProtocol(sender, senderPort, &mFileData, &mListenAddress, this,
                                                mResendIntervalMs, mMaxResends);
        connect(protocol, &TftpServerProtocol::finished, this, &TftpServer::onTransferFinished);
        connect(protocol, &TftpServerProtocol::failed, this, &TftpServer::onTransferFailed);
        connect(protocol, &TftpServerProtocol::progressed, this, &TftpServer::onTransferProgressed);
        Q_EMIT startingTransfer(sender);
    }
}

void TftpServer::onTransferFinished(TftpServerProtocol *protocol)
{
    const QHostAddress destination = protocol->destination();
    mActiveDestinations.remove(destination);
    Q_EMIT transferFinished(destination);
    protocol->deleteLater();
}

void TftpServer::onTransferFailed(TftpServerProtocol *protocol)
{
    const QHostAddress destination = protocol->destination();
    mActiveDestinations.remove(destination);
    Q_EMIT transferFailed(destination);
    protocol->deleteLater();
}

void TftpServer::onTransferProgressed(TftpServerProtocol *protocol, double progress)
{
    Q_EMIT transferProgressed(progress, protocol->destination());
}

} // namespace Tebik
