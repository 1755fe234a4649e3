#pragma once

#include "tebik/protocol/devicecommand.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace Tebik {

class AbstractDataExchanger;
class AbstractDEProtocol;

/*!
 * Block transfer of a protocol-1 command: the data travels in blocks of 504
 * bytes, at most 64 of them. The receiving side names the blocks it still
 * wants in a 64-bit mask; a device about to send announces its blocks the
 * same way.
 *
 * Block-transfer response (12 bytes): DC FE, the uint64 mask, then 0x8000.
 * Block-data packet: the marker DE AD BA BE 08 15 FF, the block number, and
 * up to 504 data bytes.
 */
class BlockTransfer
{
public:
    static constexpr int BlockSize = 504;
    static constexpr int MaxBlocks = 64;
    //! Marker and block number in front of the data of a block packet.
    static constexpr int PacketHeadSize = 8;
    static constexpr int ResponseSize = 12;
    static constexpr quint16 ResponseMarker = 0xFEDC;

    //! The 7 bytes that open a block-data packet.
    static QByteArray blockMarker();
    //! A block-transfer response carrying the mask.
    static QByteArray responsePacket(quint64 pendingMask);

    /*!
     * A transfer for the command's block data. A request (status bit 0) waits
     * for the device to announce its blocks; anything else sends.
     */
    BlockTransfer(const DeviceCommand &command, AbstractDataExchanger *exchanger, AbstractDEProtocol *protocol);
    ~BlockTransfer();
    BlockTransfer(const BlockTransfer &) = delete;
    BlockTransfer &operator=(const BlockTransfer &) = delete;

    //! A block-transfer response arrived with this mask.
    void onBlockTxResponse(quint64 pendingMask);
    //! A block-data packet arrived.
    void onBlockData(const QByteArray &packet);
    bool isFinished() const;
    //! Fraction of the transfer done, 0..1.
    double progress() const;
    //! Sends the last packet again; false when nothing was sent yet.
    bool resendLast();

    const DeviceCommand &command() const { return mCommand; }
    const QByteArray &data() const { return mData; }
    const QByteArray &lastSent() const { return mLastSent; }
    int blockCount() const { return mBlockCount; }
    quint64 pendingMask() const { return mPendingMask; }

private:
    class State;
    class InitialTransferState;
    class SendingTransferState;
    class ReceivingTransferState;
    class FinishedTransferState;

    void setState(std::unique_ptr<State> state);
    void send(const QByteArray &packet);
    void sendAcknowledgement();
    QString peerText() const;

    std::unique_ptr<State> mState;
    DeviceCommand mCommand;
    QByteArray mData;
    QByteArray mLastSent;
    AbstractDataExchanger *mExchanger;
    AbstractDEProtocol *mProtocol;
    int mBlockCount = 0;
    quint64 mPendingMask = 0;
};

} // namespace Tebik
