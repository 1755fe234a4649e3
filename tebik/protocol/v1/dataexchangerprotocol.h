#pragma once

#include "tebik/protocol/abstractdeprotocol.h"
#include "tebik/protocol/v1/blocktransfer.h"

#include <QByteArray>

#include <memory>

namespace Tebik {

/*!
 * Protocol object of protocol-1 devices: 12-byte replies matched by sequence
 * number, and block transfers of 504-byte blocks (BlockTransfer) for the
 * commands whose status has the block-start bit.
 */
class DataExchangerProtocol : public AbstractDEProtocol
{
    Q_OBJECT

public:
    //! What a received datagram is, in the order it is recognised.
    enum class DatagramKind {
        Protocol2,       //!< at least 12 bytes with byte 1 equal to 1
        BlockTxResponse, //!< bytes 0-1 are 0xFEDC
        BlockData,       //!< starts with the block marker
        Reply,           //!< status bit 15 set
        CommandHeader,   //!< bytes 10-11 are the CRC-16 of bytes 0-9
        Unknown,
    };

    static DatagramKind classifyDatagram(const QByteArray &data);

    DataExchangerProtocol(AbstractDataExchanger *exchanger, QObject *parent = nullptr);
    ~DataExchangerProtocol() override;

    int protocolVersion() const override { return 0; }
    //! The block time-out of the command while its transfer has started and is not finished.
    int commandTimeoutMs() const override;

    //! The block transfer of the command in flight, or null.
    const BlockTransfer *transfer() const { return mTransfer.get(); }

protected:
    void startBlockSend(const DeviceCommand &cmd) override;
    void resetTransfer() override;
    AbstractHeaderPtr parseDatagram(const QByteArray &data) override;
    QByteArray receivedBlockData(quint16 seqNumber) override;
    bool abortTransfer() override { return false; }
    bool resendBlock() override;
    bool isResponseComplete(const AbstractHeaderPtr &header) override;
    int actionNumber() const override { return -1; }

private:
    void reportTransferProgress();
    static void warnSize(int size);

    AbstractDataExchanger *mSender;
    std::unique_ptr<BlockTransfer> mTransfer;
    double mLastProgress = 0.0;
};

} // namespace Tebik
