#include "tebik/protocol/v1/blocktransfer.h"

#include "tebik/protocol/transport/abstractdataexchanger.h"

#include <QDebug>
#include <QtAlgorithms>
#include <QtEndian>

namespace Tebik {

namespace {

int lowestSetBit(quint64 mask)
{
    return mask == 0 ? BlockTransfer::MaxBlocks : int(qCountTrailingZeroBits(mask));
}

} // namespace

class BlockTransfer::State
{
public:
    explicit State(BlockTransfer *transfer) : mTransfer(transfer) {}
    virtual ~State() = default;

    virtual void onBlockTxResponse() = 0;
    virtual void onBlockData(const QByteArray &packet) = 0;
    virtual bool isFinished() const { return false; }
    virtual double progress() const { return 0.0; }
    //! Whether a received response may replace the pending mask.
    virtual bool takesMask() const { return true; }

protected:
    //! Share of the blocks before the lowest pending one.
    double maskProgress() const
    {
        if (mTransfer->mBlockCount <= 0)
            return 0.0;
        return qBound(0.0, double(lowestSetBit(mTransfer->mPendingMask)) / mTransfer->mBlockCount, 1.0);
    }

    BlockTransfer *mTransfer;
};

class BlockTransfer::FinishedTransferState : public State
{
public:
    using State::State;

    void onBlockTxResponse() override
    {
        qWarning().noquote() << "Received BlockTxResponse from" << mTransfer->peerText()
                             << "in FinishedTransferState. Ignoring.";
    }
    void onBlockData(const QByteArray &) override
    {
        qWarning().noquote() << "Received BlockData from" << mTransfer->peerText()
                             << "in FinishedTransferState. Ignoring.";
    }
    bool isFinished() const override { return true; }
    double progress() const override { return 1.0; }
};

class BlockTransfer::ReceivingTransferState : public State
{
public:
    using State::State;

    void onBlockTxResponse() override
    {
        qWarning().noquote() << "Received BlockTxResponse from" << mTransfer->peerText()
                             << "in ReceivingTransferState. Ignoring.";
    }
    void onBlockData(const QByteArray &packet) override
    {
        BlockTransfer *t = mTransfer;
        const int n = quint8(packet.at(7));
        if (n >= t->mBlockCount)
            return;
        const int length = qMin(packet.size() - PacketHeadSize, BlockSize);
        if (n == t->mBlockCount - 1) {
            // The last block fixes the size, so a repeated one changes nothing.
            t->mData.resize((t->mBlockCount - 1) * BlockSize + length);
        } else if (packet.size() != PacketHeadSize + BlockSize) {
            qWarning().noquote() << "Received block with unexpected size:" << packet.size() - PacketHeadSize
                                 << "(expected" << BlockSize << ")";
        }
        const int offset = n * BlockSize;
        const int count = qMin(length, t->mData.size() - offset);
        if (count > 0)
            memcpy(t->mData.data() + offset, packet.constData() + PacketHeadSize, size_t(count));
        t->mPendingMask &= ~(quint64(1) << n);
        t->sendAcknowledgement();
        if (t->mPendingMask == 0)
            t->setState(std::make_unique<FinishedTransferState>(t)); // deletes this state
    }
    double progress() const override { return maskProgress(); }
    // A stray response must not rewrite which blocks are still missing.
    bool takesMask() const override { return false; }
};

class BlockTransfer::InitialTransferState : public State
{
public:
    using State::State;

    void onBlockTxResponse() override
    {
        BlockTransfer *t = mTransfer;
        if (t->mPendingMask == 0) {
            t->setState(std::make_unique<FinishedTransferState>(t)); // deletes this state
        } else {
            t->mBlockCount = MaxBlocks - int(qCountLeadingZeroBits(t->mPendingMask));
            t->mData = QByteArray(t->mBlockCount * BlockSize, '\0');
            t->setState(std::make_unique<ReceivingTransferState>(t)); // deletes this state
        }
        t->sendAcknowledgement();
    }
    void onBlockData(const QByteArray &) override
    {
        qWarning().noquote() << "Received BlockData from" << mTransfer->peerText()
                             << "in InitialTransferState. Ignoring.";
    }
};

class BlockTransfer::SendingTransferState : public State
{
public:
    using State::State;

    void onBlockTxResponse() override
    {
        BlockTransfer *t = mTransfer;
        if (t->mPendingMask == 0) {
            t->setState(std::make_unique<FinishedTransferState>(t)); // deletes this state
            return;
        }
        const int n = lowestSetBit(t->mPendingMask);
        // A block the data does not reach goes out without data bytes.
        const qint64 offset = qint64(n) * BlockSize;
        QByteArray packet = blockMarker();
        packet.append(char(n));
        if (offset < t->mData.size())
            packet.append(t->mData.mid(int(offset), BlockSize));
        t->send(packet);
    }
    void onBlockData(const QByteArray &) override
    {
        qWarning().noquote() << "Received BlockData from" << mTransfer->peerText()
                             << "in SendingTransferState. Ignoring.";
    }
    double progress() const override { return maskProgress(); }
};

QByteArray BlockTransfer::blockMarker()
{
    static const char marker[] = {char(0xDE), char(0xAD), char(0xBA), char(0xBE), char(0x08), char(0x15), char(0xFF)};
    return QByteArray(marker, int(sizeof(marker)));
}

QByteArray BlockTransfer::responsePacket(quint64 pendingMask)
{
    QByteArray packet(ResponseSize, '\0');
    qToLittleEndian<quint16>(ResponseMarker, packet.data());
    qToLittleEndian<quint64>(pendingMask, packet.data() + 2);
    qToLittleEndian<quint16>(0x8000, packet.data() + 10);
    return packet;
}

BlockTransfer::BlockTransfer(const DeviceCommand &command, AbstractDataExchanger *exchanger,
                             AbstractDEProtocol *protocol)
    : mCommand(command)
    , mData(command.blockData)
    , mExchanger(exchanger)
    , mProtocol(protocol)
    , mBlockCount(int(command.blockData.size() / BlockSize) + 1)
{
    if (mCommand.header && mCommand.header->isRequest())
        mState = std::make_unique<InitialTransferState>(this);
    else
        mState = std::make_unique<SendingTransferState>(this);
}

BlockTransfer::~BlockTransfer() = default;

void BlockTransfer::setState(std::unique_ptr<State> state)
{
    mState = std::move(state);
}

void BlockTransfer::onBlockTxResponse(quint64 pendingMask)
{
    if (mState->takesMask())
        mPendingMask = pendingMask;
    mState->onBlockTxResponse();
}

void BlockTransfer::onBlockData(const QByteArray &packet)
{
    if (packet.size() < PacketHeadSize)
        return;
    mState->onBlockData(packet);
}

bool BlockTransfer::isFinished() const
{
    return mState->isFinished();
}

double BlockTransfer::progress() const
{
    return mState->progress();
}

bool BlockTransfer::resendLast()
{
    if (mLastSent.isEmpty())
        return false;
    send(mLastSent);
    return true;
}

void BlockTransfer::send(const QByteArray &packet)
{
    if (mExchanger && mExchanger->sendDatagram(mProtocol, packet))
        mLastSent = packet;
    else
        qCritical() << "sendData called while udpSocket unavailable.";
}

void BlockTransfer::sendAcknowledgement()
{
    send(responsePacket(mPendingMask));
}

QString BlockTransfer::peerText() const
{
    return mCommand.target.ipAddress.toString();
}

} // namespace Tebik
