/*
 * Carries block transfers in both directions for the command in flight, and keeps track of
 * timeouts and action numbers. Received packets enter through parseDatagram, which passes block
 * traffic to the current BlockTransferState; that state answers with a block or a block request.
 * The states share the protocol's mTransferData, mBlockNo and mNBlocks, and a transfer is over
 * once the two numbers are equal. Listeners called through reportProgress may cancel the transfer,
 * so the code after such a call first checks mStateGeneration.
 */
#include "tebik/protocol/v2/v2dataexchangerprotocol.h"

#include "tebik/protocol/transport/abstractdataexchanger.h"

#include <QDebug>
#include <QtEndian>

namespace Tebik {

namespace {

// Too short a payload reads as 0, which looks like a real number; where that matters the caller
// checks the size first.
quint16 payloadWord16(const QByteArray &payload, int offset)
{
    if (payload.size() < offset + 2)
        return 0;
    return qFromLittleEndian<quint16>(payload.constData() + offset);
}

} // namespace

// One phase of a transfer. The defaults refuse every operation, so a subclass overrides only what
// its phase permits. The protocol owns the state, and setState destroys the one it replaces, even
// while a method of that state is running.
class V2DataExchangerProtocol::BlockTransferState
{
public:
    explicit BlockTransferState(V2DataExchangerProtocol *protocol) : mProtocol(protocol) {}
    virtual ~BlockTransferState() = default;

    virtual void onBlockData(const QByteArray &payload) = 0;
    virtual bool isTransferring() const { return false; }
    virtual bool abort() { return false; }
    virtual bool resend() { return false; }
    virtual bool hasReceivedData() const { return false; }
    virtual bool canStartReceive() const { return false; }
    virtual bool isReceiving() const { return false; }
    virtual void finish() {}

protected:
    V2DataExchangerProtocol *mProtocol;
};

// The only state that lets a receive start, so a finished transfer has to be reset before the next
// announcement is accepted.
class V2DataExchangerProtocol::NoTransferState : public BlockTransferState
{
public:
    using BlockTransferState::BlockTransferState;

    void onBlockData(const QByteArray &) override
    {
        qWarning().noquote() << "Received BlockData from" << mProtocol->peerName() << "in NoTransferState. Ignoring.";
    }
    bool canStartReceive() const override { return true; }
};

// Keeps the outcome of a transfer until the next reset or send. After a receive, the data stays
// readable through receivedBlockData.
class V2DataExchangerProtocol::FinishedTransferState : public BlockTransferState
{
public:
    FinishedTransferState(V2DataExchangerProtocol *protocol, bool received)
        : BlockTransferState(protocol)
        , mReceived(received)
    {
    }

    void onBlockData(const QByteArray &payload) override
    {
        if (!mReceived) {
            qWarning().noquote() << "Received BlockData from" << mProtocol->peerName()
                                 << "in FinishedTransferState (Sending). Ignoring.";
            return;
        }
        qDebug().noquote() << "Received tBlock from" << mProtocol->peerName() << "indexed as blockNo"
                           << payloadWord16(payload, 0) << ", although transfer is finished. Repeating last ACK.";
        // mBlockNo still equals mNBlocks here, so the request sent is the same one that followed
        // the last block.
        mProtocol->sendBlockRequest();
    }
    bool hasReceivedData() const override { return mReceived; }

private:
    bool mReceived;
};

// The receiver sets the pace: a request for block n also acknowledges block n - 1. mBlockNo is the
// block last requested, -1 before the first request. Three blocks take the requests 0, 1, 2 and 3,
// where the last one only acknowledges.
class V2DataExchangerProtocol::SendingTransferState : public BlockTransferState
{
public:
    using BlockTransferState::BlockTransferState;

    void onBlockData(const QByteArray &payload) override
    {
        V2DataExchangerProtocol *p = mProtocol;
        if (payload.size() < 4) {
            qWarning().noquote() << "tBlock Request missing in message from" << p->peerName();
            return;
        }
        const int requested = payloadWord16(payload, 0);
        // Only the next number counts. A repeated request does not trigger a second copy of the
        // block; resend() does that.
        if (requested != p->mBlockNo + 1) {
            qDebug().noquote() << "Received block request from" << p->peerName() << "for blockNo" << requested
                               << ", but we are at" << p->mBlockNo << "Ignoring.";
            return;
        }
        p->mBlockNo = requested;
        // Remembered in a local because a listener may replace this state during the report. After
        // that the object is gone, so only p and locals may be used.
        const quint64 generation = p->mStateGeneration;
        p->reportProgress(p->progress());
        if (generation != p->mStateGeneration)
            return; // a listener of the progress cancelled the transfer
        // At mNBlocks there is nothing left to send, and parseDatagram ends the transfer.
        if (p->mBlockNo < p->mNBlocks)
            p->sendBlock();
    }
    bool isTransferring() const override { return true; }
    bool abort() override
    {
        V2DataExchangerProtocol *p = mProtocol;
        // Too late once the last block has been requested: with three blocks, abort works up to
        // mBlockNo 1 and is refused at 2.
        if (p->mBlockNo >= p->mNBlocks - 1)
            return false;
        p->sendTransferAbort();
        p->resetTransfer(); // deletes this state
        return true;
    }
    bool resend() override
    {
        // Before the first request no block has gone out, so there is none to repeat.
        if (mProtocol->mBlockNo < 0)
            return false;
        mProtocol->sendBlock();
        return true;
    }
    void finish() override
    {
        // Replacing the state destroys this object, so nothing may follow that uses it.
        mProtocol->setState(std::make_unique<FinishedTransferState>(mProtocol, false));
    }
};

// Here this side sets the pace: mBlockNo is the next block needed, and each request for it
// acknowledges the blocks before. Blocks are accepted strictly in order, so appending is enough to
// rebuild the data.
class V2DataExchangerProtocol::ReceivingTransferState : public BlockTransferState
{
public:
    using BlockTransferState::BlockTransferState;

    void onBlockData(const QByteArray &payload) override
    {
        V2DataExchangerProtocol *p = mProtocol;
        if (payload.size() < 4) {
            qWarning().noquote() << "tBlock Request missing in message from" << p->peerName();
            return;
        }
        const int blockNo = payloadWord16(payload, 0);
        const int count = payloadWord16(payload, 2);
        // Covers a duplicate as well as a block that came too early; neither changes the data, and
        // the repeated request tells the device where to go on.
        if (blockNo != p->mBlockNo) {
            qDebug().noquote() << "Received tBlock from" << p->peerName() << "indexed as blockNo" << blockNo
                               << ", but I need blockNo" << p->mBlockNo << ". Repeating request.";
            p->sendBlockRequest();
            return;
        }
        if (p->mNBlocks >= 0 && p->mNBlocks != count) {
            qDebug().noquote() << "nBlocks changed during block transfer from" << p->peerName() << ":"
                               << p->mNBlocks << "->" << count;
        }
        // The count is unknown (-1) until the first block arrives, unless the announced size was
        // 0; the latest count always applies.
        p->mNBlocks = count;
        // A device cannot make us keep more than one block per packet, nor more than it announced.
        qint64 take = qMin<qint64>(payload.size() - 4, BlockSize);
        // With 10 bytes announced and 8 already held, a block of 6 adds only 2.
        take = qMin<qint64>(take, qMax<qint64>(0, p->mAnnouncedSize - p->mTransferData.size()));
        p->mTransferData.append(payload.constData() + 4, int(take));
        p->mBlockNo = blockNo + 1;
        const quint64 generation = p->mStateGeneration;
        p->reportProgress(p->progress());
        if (generation != p->mStateGeneration)
            return; // a listener of the progress cancelled the transfer
        // Sent after the last block too; it then asks for block number mNBlocks, which serves as
        // the final acknowledgement.
        p->sendBlockRequest();
    }
    bool isTransferring() const override { return true; }
    bool isReceiving() const override { return true; }
    // Unlike sending, receiving can be aborted at any block.
    bool abort() override
    {
        V2DataExchangerProtocol *p = mProtocol;
        p->sendTransferAbort();
        p->resetTransfer(); // deletes this state
        return true;
    }
    void finish() override
    {
        mProtocol->setState(std::make_unique<FinishedTransferState>(mProtocol, true));
    }
};

V2DataExchangerProtocol::V2DataExchangerProtocol(AbstractDataExchanger *exchanger, QObject *parent)
    : AbstractDEProtocol(exchanger, parent)
    , mTransferState(std::make_unique<NoTransferState>(this))
{
}

// Defined here because the unique_ptr needs the complete BlockTransferState to delete it.
V2DataExchangerProtocol::~V2DataExchangerProtocol() = default;

// A current timeout that differs from the default, as after a WAI packet, is left alone. With both
// at 200 a new default of 300 changes both; with the current one at 5000 only the default changes.
void V2DataExchangerProtocol::setDefaultTimeoutMs(int ms)
{
    if (mCurrentTimeoutMs == mDefaultTimeoutMs)
        mCurrentTimeoutMs = ms;
    mDefaultTimeoutMs = ms;
}

QString V2DataExchangerProtocol::peerName() const
{
    return QStringLiteral("0x") + QString::number(uniqueId(), 16);
}

// Each change of state moves the counter, which is how a method notices that a listener ended its
// transfer.
void V2DataExchangerProtocol::setState(std::unique_ptr<BlockTransferState> state)
{
    ++mStateGeneration;
    mTransferState = std::move(state);
}

double V2DataExchangerProtocol::progress() const
{
    // Avoids a division by zero and covers an unknown count. The bound below turns the -1 of a
    // send not yet requested into 0.
    if (mNBlocks <= 0)
        return 0.0;
    return qBound(0.0, double(mBlockNo) / double(mNBlocks), 1.0);
}

void V2DataExchangerProtocol::startBlockSend(const DeviceCommand &cmd)
{
    mTransferData = cmd.blockData;
    // Rounds up: exactly BlockSize bytes make one block, one byte more makes two.
    mNBlocks = (mTransferData.size() - 1) / BlockSize + 1;
    // Nothing is sent here; the first block leaves when the device requests block 0.
    mBlockNo = -1;
    setState(std::make_unique<SendingTransferState>(this));
}

// The numbers set here must differ, because parseDatagram takes equal ones for a completed
// transfer.
void V2DataExchangerProtocol::resetTransfer()
{
    setState(std::make_unique<NoTransferState>(this));
    mNBlocks = -1;
    mBlockNo = 0;
    mAnnouncedSize = -1;
    mTransferData.clear();
}

void V2DataExchangerProtocol::startReceive(const QByteArray &payload)
{
    if (payload.size() < 4) {
        qWarning().noquote() << "Received StartBlockTx (BLS) from" << peerName()
                             << "without block size. Ignoring packet.";
        return;
    }
    mAnnouncedSize = qFromLittleEndian<quint32>(payload.constData());
    // No block will follow an announced size of 0. The count then equals mBlockNo at once, so
    // parseDatagram finishes the transfer with empty data.
    if (mAnnouncedSize == 0)
        mNBlocks = 0;
    setState(std::make_unique<ReceivingTransferState>(this));
    sendBlockRequest();
}

void V2DataExchangerProtocol::restartReceive(const QByteArray &payload)
{
    // The device got the command again (our resend, or a copy the network
    // made) and announces its answer anew, ready for any block we ask.
    if (payload.size() >= 4 && qFromLittleEndian<quint32>(payload.constData()) == mAnnouncedSize) {
        // The same answer: the blocks received so far stand.
        sendBlockRequest();
        return;
    }
    qDebug().noquote() << "Received StartBlockTx (BLS) from" << peerName()
                       << "with another size during the transfer. Starting it anew.";
    // startReceive does not clear the data or the block numbers, so they have to go first or old
    // bytes would precede the new answer.
    mTransferData.clear();
    mBlockNo = 0;
    mNBlocks = -1;
    startReceive(payload);
}

void V2DataExchangerProtocol::dropBrokenTransfer()
{
    qDebug().noquote() << "Block transfer from" << peerName() << "broke off after" << mTransferData.size() << "of"
                       << mAnnouncedSize << "bytes. Asking again.";
    // The device's next announcement starts the transfer from its first block.
    resetTransfer();
    // Must come after the reset: only NoTransferState accepts the announcement that the retry
    // brings.
    retryBrokenTransfer();
}

// Order matters: wait notices come first, then the timeout reset, the check of the sequence
// number, the block traffic and last the completion test. The result is null only when a broken
// transfer was dropped; otherwise the caller gets the parsed header.
AbstractHeaderPtr V2DataExchangerProtocol::parseDatagram(const QByteArray &data)
{
    const BasicHeader header(data);
    const QByteArray payload = header.payload();
    if (header.testFlag(BasicHeader::WAI)) {
        if (payload.isEmpty() || payload.at(0) != 0) {
            qDebug() << "Received WAI packet with unsupported flags" << (payload.isEmpty() ? -1 : int(quint8(payload.at(0))));
        } else if (payload.size() < 4) {
            qDebug().noquote() << "Received WAI packet without wait time from" << peerName();
        } else {
            // The wait time is the word at byte 2, counted in WaitUnitMs. It applies whatever the
            // packet's sequence number, since that is checked only further down.
            mCurrentTimeoutMs = payloadWord16(payload, 2) * WaitUnitMs;
            reportProgress(progress());
        }
        return AbstractHeaderPtr(new BasicHeader(header));
    }
    // Any packet other than a wait notice ends the extended wait.
    mCurrentTimeoutMs = mDefaultTimeoutMs;
    const bool ofCurrent = isOfCommandInFlight(header.seqNumber());
    // Without this, a late block of an earlier command could be appended to the current answer.
    if (!ofCurrent) {
        if (header.isBlockStart() || header.testFlag(BasicHeader::BLO)) {
            qDebug().noquote() << "Ignoring block traffic from" << peerName() << "for seqNo" << header.seqNumber()
                               << ", which is not the command in flight.";
        }
        return AbstractHeaderPtr(new BasicHeader(header));
    }
    if (header.isBlockStart()) {
        if (mTransferState->canStartReceive()) {
            startReceive(payload);
        } else if (mTransferState->isReceiving()) {
            restartReceive(payload);
        } else {
            qWarning().noquote() << "Received StartBlockTx (BLS) from" << peerName()
                                 << "but transfer is already in progress. Ignoring packet.";
        }
    }
    if (header.testFlag(BasicHeader::BLO))
        mTransferState->onBlockData(payload);
    if (mTransferState->isReceiving()) {
        // A transfer reaching its last block short of the announced size, or
        // ended by the device before that, brought no answer.
        const bool complete = mNBlocks == mBlockNo;
        // An error reply is let through, so the caller still sees it when the device ends the
        // transfer that way. This has to run before finish(), which would present short data as
        // received.
        if ((complete && mTransferData.size() != mAnnouncedSize) || (!complete && header.isFinal() && !header.isError())) {
            dropBrokenTransfer();
            return AbstractHeaderPtr();
        }
    }
    // Serves both directions. In the idle and finished states finish() does nothing, so passing
    // here again is harmless.
    if (mNBlocks == mBlockNo)
        mTransferState->finish();
    return AbstractHeaderPtr(new BasicHeader(header));
}

QByteArray V2DataExchangerProtocol::receivedBlockData(quint16)
{
    // After a send the buffer holds our own data, so an empty array is returned.
    return mTransferState->hasReceivedData() ? mTransferData : QByteArray();
}

bool V2DataExchangerProtocol::abortTransfer()
{
    return mTransferState->abort();
}

bool V2DataExchangerProtocol::resendBlock()
{
    return mTransferState->resend();
}

// A completely received block transfer counts as the answer even if the packet is not marked
// final.
bool V2DataExchangerProtocol::isResponseComplete(const AbstractHeaderPtr &header)
{
    return header->isFinal() || mTransferState->hasReceivedData();
}

// Notifications are expected to raise the action number by one, wrapping from 255 to 0; other
// messages should repeat the last one. On a mismatch the received number is adopted, so one gap is
// reported once: after 7, a notification with 9 returns false and the next one with 10 returns
// true.
bool V2DataExchangerProtocol::checkActionGlitch(const BasicHeader &header)
{
    const int action = header.actionNumber();
    if (header.testFlag(BasicHeader::NTF))
        mLastActionNo = (mLastActionNo + 1) % 256;
    if (action == mLastActionNo)
        return true;
    qDebug().noquote() << "Action glitch detected in msg of type" << QStringLiteral("0x") + QString::number(header.type(), 16)
                       << ", seqNo:" << header.seqNumber() << ", actionNo:" << mLastActionNo << "->" << action;
    mLastActionNo = action;
    return false;
}

BasicHeader V2DataExchangerProtocol::commandHeaderCopy() const
{
    // Built from the bytes so that edits do not touch the command in flight. Without a current
    // command it starts from a default header.
    BasicHeader copy = current().header ? BasicHeader(current().header->bytes()) : BasicHeader();
    copy.setUniqueId(0);
    return copy;
}

void V2DataExchangerProtocol::sendBlockRequest()
{
    BasicHeader message = commandHeaderCopy();
    // A count of 0xFFFF stands for "not known yet", which is the case until the first block has
    // come.
    message.makeBlockData(quint16(mBlockNo), mNBlocks < 0 ? quint16(0xFFFF) : quint16(mNBlocks), QByteArray());
    sendMessage(message);
}

void V2DataExchangerProtocol::sendBlock()
{
    BasicHeader message = commandHeaderCopy();
    // The copied header may be that of the command that opened the transfer, but this packet
    // carries data.
    message.setFlag(BasicHeader::BLS, false);
    // Computed in 64 bits so that the product cannot overflow an int. mid() shortens the last
    // block to what is left, and a repeated call sends the same block because only mBlockNo
    // selects it.
    const qint64 offset = qint64(mBlockNo) * BlockSize;
    const QByteArray block = offset < mTransferData.size() ? mTransferData.mid(int(offset), BlockSize) : QByteArray();
    message.makeBlockData(quint16(mBlockNo), quint16(mNBlocks), block);
    sendMessage(message);
}

void V2DataExchangerProtocol::sendTransferAbort()
{
    BasicHeader message = commandHeaderCopy();
    // Removes the command's payload and flags, leaving RES as the only flag.
    message.truncatePayload();
    message.clearFlags();
    message.setFlag(BasicHeader::RES, true);
    sendMessage(message);
}

void V2DataExchangerProtocol::sendMessage(const BasicHeader &message)
{
    // A failed send is logged and leaves the transfer state unchanged.
    if (!exchanger()->sendDatagram(this, message.bytes()))
        qCritical() << "sendData called while udpSocket unavailable";
}

} // namespace Tebik
