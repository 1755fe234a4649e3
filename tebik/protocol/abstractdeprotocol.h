#pragma once

#include "tebik/protocol/abstractheader.h"
#include "tebik/protocol/devicecommand.h"
#include "tebik/protocol/sharedtimer.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>

namespace Tebik {

class AbstractDataExchanger;

/*!
 * Per-device protocol object: keeps one command in flight and the rest
 * queued, resends a command up to three times, matches responses by sequence
 * number, learns the device's unique id and tracks whether the device is
 * online. Subclasses supply the block transfer and time-outs of their
 * protocol generation.
 */
class AbstractDEProtocol : public QObject
{
    Q_OBJECT

public:
    static constexpr quint32 UnknownUniqueId = 0xFFFFFFFFu;
    static constexpr int MaxResends = 3;
    static constexpr int DefaultOnlineTimeoutMs = 5000;

    AbstractDEProtocol(AbstractDataExchanger *exchanger, QObject *parent = nullptr);
    ~AbstractDEProtocol() override;

    virtual int protocolVersion() const = 0;

    void enqueue(const Tebik::DeviceCommand &cmd);
    //! A received message of this device that is to be matched.
    void onDatagram(const QByteArray &data);
    void onDiscoveryReply(quint32 uniqueId);
    void cancelCommand(const Tebik::DeviceCommand &cmd);
    //! Whether a command is in flight.
    bool isBusy() const;

    //! Reports the command in flight and every queued command timed out.
    void timeOutAll();
    void stopOnlineMonitoring();

    quint32 uniqueId() const { return mUniqueId; }
    int queuedCount() const { return mQueue.size(); }
    //! Silence after which the device counts as offline.
    int onlineTimeoutMs() const { return mOnlineTimeoutMs; }
    void setOnlineTimeoutMs(int ms);

    virtual int commandTimeoutMs() const = 0;

Q_SIGNALS:
    void newProtocolStarted(Tebik::AbstractDEProtocol *proto, uint uniqueId, int version);
    void onlineStateChanged(Tebik::AbstractDEProtocol *proto, uint uniqueId, int version, bool isOnline);
    void cmdProgressed(Tebik::DeviceCommand cmd, double progress);
    void receivedResponse(Tebik::DeviceCommand cmd, Tebik::AbstractHeaderPtr header, QByteArray data);

protected:
    //! Sets up the block send of a command whose header has BLS.
    virtual void startBlockSend(const DeviceCommand &cmd) = 0;
    //! Called whenever a command ends, and before each command starts.
    virtual void resetTransfer() = 0;
    //! Turns a datagram into a header after its block-transfer work; null when nothing is to be matched.
    virtual AbstractHeaderPtr parseDatagram(const QByteArray &data) = 0;
    //! Data handed out with a response.
    virtual QByteArray receivedBlockData(quint16 seqNumber) = 0;
    //! Aborts a running block transfer; true when the command in flight is over.
    virtual bool abortTransfer();
    //! On a time-out of a BLS command: true when block traffic was resent instead of the command.
    virtual bool resendBlock() = 0;
    virtual bool isResponseComplete(const AbstractHeaderPtr &header) = 0;
    //! Action number that commands are to carry; -1 for none.
    virtual int actionNumber() const = 0;

    //! Progress of the command in flight: a fresh time-out and a fresh set of resends.
    void reportProgress(double progress);
    /*!
     * The answer to the command in flight broke off before it was whole: the
     * command goes out again at once, and after MaxResends broken answers it
     * is reported timed out, whatever progress the attempts made.
     */
    void retryBrokenTransfer();
    //! Whether a message with this sequence number belongs to the command in flight.
    bool isOfCommandInFlight(quint16 seqNumber) const;

    AbstractDataExchanger *exchanger() const { return mExchanger; }
    const DeviceCommand &current() const { return mCurrent; }

private:
    void sendNext();
    void startNextIfIdle();
    void transmitCurrent();
    void resendCurrent();
    void endCurrent();
    void finishCurrent();
    void handleResponse(const AbstractHeaderPtr &header);
    bool checkUniqueId(quint32 id);
    void markOnline();
    void forceTimeout();
    void onCommandTimeout();
    void onOnlineTimerFired();
    void onOnlineTimeout();
    void reportTimedOut(const DeviceCommand *inFlight, const QList<DeviceCommand> &waiting);

    AbstractDataExchanger *mExchanger;
    QList<DeviceCommand> mQueue;
    DeviceCommand mCurrent;
    //! Shared timers: a device's command and online timers start with nearly every datagram.
    SharedTimer mCommandTimer;
    SharedTimer mOnlineTimer;
    //! When the device was last heard. Traffic only notes the time: restarting a timer for
    //! every datagram costs, with hundreds of devices, as many timers as there are.
    QElapsedTimer mLastHeard;
    quint32 mUniqueId = UnknownUniqueId;
    bool mOnlineMonitoring = true;
    int mResendCount = 0;
    int mBrokenTransfers = 0;
    int mOnlineTimeoutMs = DefaultOnlineTimeoutMs;
    //! Set while time-outs are reported, so that commands sent from a slot wait until that is done.
    bool mHoldSends = false;
};

} // namespace Tebik
