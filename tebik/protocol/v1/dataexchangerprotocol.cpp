#include "tebik/protocol/v1/dataexchangerprotocol.h"

#include "tebik/binpreset/binarycrc.h"
#include "tebik/protocol/v1/responseheader.h"

#include <QDebug>
#include <QtEndian>

namespace Tebik {

DataExchangerProtocol::DatagramKind DataExchangerProtocol::classifyDatagram(const QByteArray &data)
{
    const int size = data.size();
    if (size >= 12 && data.at(1) == 1)
        return DatagramKind::Protocol2;
    if (size < 8)
        return DatagramKind::Unknown;
    if (size >= 12 && qFromLittleEndian<quint16>(data.constData()) == BlockTransfer::ResponseMarker)
        return DatagramKind::BlockTxResponse;
    if (data.startsWith(BlockTransfer::blockMarker()))
        return DatagramKind::BlockData;
    if (size < 12)
        return DatagramKind::Unknown;
    const quint16 status = qFromLittleEndian<quint16>(data.constData() + 2);
    if (status & 0x8000u)
        return DatagramKind::Reply;
    const quint16 crc = qFromLittleEndian<quint16>(data.constData() + 10);
    if (crc == crc16CcittFalse(reinterpret_cast<const uchar *>(data.constData()), 10))
        return DatagramKind::CommandHeader;
    return DatagramKind::Unknown;
}

DataExchangerProtocol::DataExchangerProtocol(AbstractDataExchanger *exchanger, QObject *parent)
    : AbstractDEProtocol(exchanger, parent)
    , mSender(exchanger)
{
}

DataExchangerProtocol::~DataExchangerProtocol() = default;

int DataExchangerProtocol::commandTimeoutMs() const
{
    if (mTransfer && !mTransfer->isFinished() && mTransfer->progress() > 0.0)
        return current().blockTimeoutMs;
    return current().timeoutMs;
}

void DataExchangerProtocol::startBlockSend(const DeviceCommand &cmd)
{
    mTransfer = std::make_unique<BlockTransfer>(cmd, mSender, this);
    mLastProgress = 0.0;
}

void DataExchangerProtocol::resetTransfer()
{
    mTransfer.reset();
    mLastProgress = 0.0;
}

void DataExchangerProtocol::warnSize(int size)
{
    qWarning() << "Command size differs from the size of received data:" << ResponseHeader::Size << "vs." << size;
}

AbstractHeaderPtr DataExchangerProtocol::parseDatagram(const QByteArray &data)
{
    switch (classifyDatagram(data)) {
    case DatagramKind::CommandHeader:
        qWarning() << "Received cmdHeader. Not supported.";
        return AbstractHeaderPtr();
    case DatagramKind::Reply:
        if (data.size() != ResponseHeader::Size)
            warnSize(data.size());
        return AbstractHeaderPtr(new ResponseHeader(data));
    case DatagramKind::BlockTxResponse:
        if (!mTransfer) {
            qWarning() << "Received BlockTxResponse, but no BlockTransfer going on here.";
        } else {
            mTransfer->onBlockTxResponse(qFromLittleEndian<quint64>(data.constData() + 2));
            reportTransferProgress();
        }
        if (data.size() != BlockTransfer::ResponseSize)
            warnSize(data.size());
        return AbstractHeaderPtr();
    case DatagramKind::BlockData:
        if (!mTransfer) {
            qWarning() << "Received BlockData, but no BlockTransfer going on here.";
        } else {
            mTransfer->onBlockData(data);
            reportTransferProgress();
        }
        return AbstractHeaderPtr();
    case DatagramKind::Protocol2:
    case DatagramKind::Unknown:
        break;
    }
    qWarning() << "Failed to determine header type of received data."
               << "Ignoring block of size:" << data.size();
    return AbstractHeaderPtr();
}

void DataExchangerProtocol::reportTransferProgress()
{
    if (!mTransfer)
        return;
    const double p = mTransfer->progress();
    if (p > mLastProgress) {
        mLastProgress = p;
        reportProgress(p);
    }
}

QByteArray DataExchangerProtocol::receivedBlockData(quint16 seqNumber)
{
    if (!mTransfer)
        return QByteArray();
    if (!mTransfer->isFinished()) {
        qWarning() << "Attempt to access blockTransferData, but block transfer isn't finished yet.";
        return QByteArray();
    }
    const AbstractHeaderPtr &header = mTransfer->command().header;
    const int expected = header ? int(header->seqNumber()) : -1;
    if (int(seqNumber) != expected) {
        qWarning() << "BlockTransfer: Checksum mismatch";
        qWarning() << "Attempt to access blockTranferData, but checksum doesn't match";
        return QByteArray();
    }
    return mTransfer->data();
}

bool DataExchangerProtocol::resendBlock()
{
    return mTransfer && mTransfer->resendLast();
}

bool DataExchangerProtocol::isResponseComplete(const AbstractHeaderPtr &header)
{
    return header->isFinal();
}

} // namespace Tebik
