#pragma once

#include "tebik/protocol/abstractdeprotocol.h"
#include "tebik/protocol/v2/basicheader.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace Tebik {

/*!
 * Protocol object of protocol-2 devices. Block data travels in 512-byte blocks
 * in either direction, the receiving side asking for each block and thereby
 * acknowledging the one before. Wait notices (WAI) stretch the command
 * time-out, and action numbers reveal changes on the device that this client
 * missed.
 *
 * Only block traffic that carries the sequence number of the command in
 * flight takes part in its transfer; the rest is what the network delivered
 * late or twice. Received data is handed up only when it is as long as the
 * device announced; a transfer that ends short is asked for again.
 */
class V2DataExchangerProtocol : public AbstractDEProtocol
{
    Q_OBJECT

public:
    static constexpr int BlockSize = 512;
    static constexpr int DefaultTimeoutMs = 500;
    //! Unit of the wait time that a WAI notice carries.
    static constexpr int WaitUnitMs = 10;

    V2DataExchangerProtocol(AbstractDataExchanger *exchanger, QObject *parent = nullptr);
    ~V2DataExchangerProtocol() override;

    int protocolVersion() const override { return 1; }
    int commandTimeoutMs() const override { return mCurrentTimeoutMs; }

    //! Time-out of a command while the device sends no wait notice.
    void setDefaultTimeoutMs(int ms);

    /*!
     * Checks the action number of a message with ANS set and ERR clear. False
     * means a glitch: the device changed something this client did not hear of.
     */
    bool checkActionGlitch(const Tebik::BasicHeader &header);
    //! "0x" and the unique id in hexadecimal; names the device in log messages.
    QString peerName() const;
    int lastActionNumber() const { return mLastActionNo; }

protected:
    void startBlockSend(const DeviceCommand &cmd) override;
    void resetTransfer() override;
    AbstractHeaderPtr parseDatagram(const QByteArray &data) override;
    QByteArray receivedBlockData(quint16 seqNumber) override;
    bool abortTransfer() override;
    bool resendBlock() override;
    bool isResponseComplete(const AbstractHeaderPtr &header) override;
    int actionNumber() const override { return mLastActionNo; }

private:
    class BlockTransferState;
    class NoTransferState;
    class SendingTransferState;
    class ReceivingTransferState;
    class FinishedTransferState;

    void setState(std::unique_ptr<BlockTransferState> state);
    void startReceive(const QByteArray &payload);
    void restartReceive(const QByteArray &payload);
    void dropBrokenTransfer();
    double progress() const;
    BasicHeader commandHeaderCopy() const;
    void sendBlockRequest();
    void sendBlock();
    void sendTransferAbort();
    void sendMessage(const BasicHeader &message);

    QByteArray mTransferData;
    int mBlockNo = 0;
    int mNBlocks = -1;
    int mCurrentTimeoutMs = DefaultTimeoutMs;
    int mDefaultTimeoutMs = DefaultTimeoutMs;
    int mLastActionNo = -1;
    //! Total size announced by the device for a receive; received data never exceeds it.
    qint64 mAnnouncedSize = -1;
    //! Counts state changes, so a state can tell that a signal's listener replaced it.
    quint64 mStateGeneration = 0;
    std::unique_ptr<BlockTransferState> mTransferState;
};

} // namespace Tebik
