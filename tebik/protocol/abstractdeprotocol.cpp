#include "tebik/protocol/abstractdeprotocol.h"

#include "tebik/protocol/transport/abstractdataexchanger.h"

#include <QDebug>

namespace Tebik {

namespace {

QString hexId(quint32 id)
{
    return QStringLiteral("0x") + QString::number(id, 16);
}

} // namespace

AbstractDEProtocol::AbstractDEProtocol(AbstractDataExchanger *exchanger, QObject *parent)
    : QObject(parent)
    , mExchanger(exchanger)
    , mCommandTimer([this] { onCommandTimeout(); })
    , mOnlineTimer([this] { onOnlineTimerFired(); })
{
    mOnlineTimer.start(mOnlineTimeoutMs);
}

AbstractDEProtocol::~AbstractDEProtocol() = default;

void AbstractDEProtocol::setOnlineTimeoutMs(int ms)
{
    mOnlineTimeoutMs = ms;
    if (mOnlineTimer.isActive())
        mOnlineTimer.start(ms);
}

bool AbstractDEProtocol::isBusy() const
{
    return mCommandTimer.isActive();
}

bool AbstractDEProtocol::abortTransfer()
{
    return false;
}

void AbstractDEProtocol::enqueue(const DeviceCommand &cmd)
{
    mQueue.append(cmd);
    startNextIfIdle();
}

void AbstractDEProtocol::startNextIfIdle()
{
    if (!mHoldSends && !isBusy() && !mQueue.isEmpty())
        sendNext();
}

void AbstractDEProtocol::sendNext()
{
    mCurrent = mQueue.takeFirst();
    // Every command starts with its own resends and a clean transfer, whatever
    // a cancelled or dropped predecessor left behind.
    mResendCount = 0;
    mBrokenTransfers = 0;
    resetTransfer();
    mExchanger->prepareSend(this, mCurrent);

    const int action = actionNumber();
    if (action >= 0 && (!mCurrent.header || !mCurrent.header->isRequest()))
        mCurrent.setActionNumber(quint8(action));

    if (!mExchanger->canSend(this)) {
        qWarning().noquote() << "Forcing timeout, not ready for" << mCurrent.target.ipAddress.toString();
        forceTimeout();
        return;
    }
    if (mCurrent.header && mCurrent.header->isBlockStart())
        startBlockSend(mCurrent);

    // The timer runs before cmdSent goes out, so a listener that sends from its
    // slot finds the object busy and queues behind this command.
    const int timeout = commandTimeoutMs();
    mCommandTimer.start(timeout);
    // Only an online device's timer is stretched: started while offline, it
    // would swallow the report of the device's return.
    if (mOnlineMonitoring && timeout > mOnlineTimeoutMs && mOnlineTimer.isActive())
        mOnlineTimer.start(timeout);
    transmitCurrent();
}

void AbstractDEProtocol::forceTimeout()
{
    mResendCount = MaxResends;
    mCommandTimer.start(1);
}

void AbstractDEProtocol::transmitCurrent()
{
    const DeviceCommand cmd = mCurrent;
    mExchanger->sendDatagram(this, cmd.header ? cmd.header->bytes() : QByteArray());
    mExchanger->reportSent(cmd);
}

void AbstractDEProtocol::onCommandTimeout()
{
    qDebug().noquote() << mCurrent.toString() << "timed out after" << mCommandTimer.interval() << "ms.";
    ++mResendCount;
    if (mResendCount <= MaxResends) {
        resendCurrent();
        return;
    }
    const DeviceCommand cmd = mCurrent;
    endCurrent();
    mExchanger->reportTimeout(cmd);
    startNextIfIdle();
}

void AbstractDEProtocol::resendCurrent()
{
    if (!mExchanger->canSend(this)) {
        forceTimeout();
        return;
    }
    bool resendCommand = true;
    if (mCurrent.header && mCurrent.header->isBlockStart())
        resendCommand = !resendBlock();
    mCommandTimer.start(commandTimeoutMs());
    if (resendCommand)
        transmitCurrent();
}

void AbstractDEProtocol::endCurrent()
{
    mResendCount = 0;
    mCommandTimer.stop();
    resetTransfer();
}

void AbstractDEProtocol::finishCurrent()
{
    endCurrent();
    startNextIfIdle();
}

void AbstractDEProtocol::reportProgress(double progress)
{
    // Progress for a command that has already ended must not bring it back.
    if (!isBusy())
        return;
    mResendCount = 0;
    mCommandTimer.start(commandTimeoutMs());
    const DeviceCommand cmd = mCurrent;
    Q_EMIT cmdProgressed(cmd, progress);
}

void AbstractDEProtocol::retryBrokenTransfer()
{
    if (!isBusy())
        return;
    // Progress hands out resends afresh; broken answers must not, or a device
    // that always breaks off would keep the command alive for ever.
    if (++mBrokenTransfers > MaxResends)
        mResendCount = MaxResends;
    mCommandTimer.start(0);
}

bool AbstractDEProtocol::isOfCommandInFlight(quint16 seqNumber) const
{
    return isBusy() && mCurrent.header && mCurrent.header->seqNumber() == seqNumber;
}

void AbstractDEProtocol::onDatagram(const QByteArray &data)
{
    const AbstractHeaderPtr header = parseDatagram(data);
    if (header && checkUniqueId(header->uniqueId()) && isResponseComplete(header))
        handleResponse(header);
    if (mUniqueId != UnknownUniqueId)
        markOnline();
}

void AbstractDEProtocol::handleResponse(const AbstractHeaderPtr &header)
{
    const int expected = mCurrent.header ? int(mCurrent.header->seqNumber()) : -1;
    if (int(header->seqNumber()) == expected) {
        const QByteArray data = receivedBlockData(header->seqNumber());
        const DeviceCommand cmd = mCurrent;
        endCurrent();
        Q_EMIT receivedResponse(cmd, header, data);
        startNextIfIdle();
    } else if (header->type() != 0) {
        qDebug().noquote() << "Reporting unasked response:" << header->toString();
    }
}

bool AbstractDEProtocol::checkUniqueId(quint32 id)
{
    if (mUniqueId != UnknownUniqueId && mUniqueId != id) {
        qWarning().noquote() << "uniqueId changed from" << hexId(mUniqueId) << "to" << hexId(id)
                             << ". It seems we're not talking to the device we addressed.";
        mOnlineTimer.stop();
        onOnlineTimeout();
        mUniqueId = id;
        return false;
    }
    const bool learnt = mUniqueId == UnknownUniqueId && id != UnknownUniqueId;
    mUniqueId = id;
    if (learnt)
        Q_EMIT newProtocolStarted(this, id, protocolVersion());
    return true;
}

void AbstractDEProtocol::onDiscoveryReply(quint32 uniqueId)
{
    checkUniqueId(uniqueId);
    if (mUniqueId != UnknownUniqueId)
        markOnline();
}

void AbstractDEProtocol::markOnline()
{
    if (!mOnlineMonitoring)
        return;
    mLastHeard.start();
    // A running timer looks at the time last heard when it fires.
    if (mOnlineTimer.isActive())
        return;
    mOnlineTimer.start(mOnlineTimeoutMs);
    Q_EMIT onlineStateChanged(this, mUniqueId, protocolVersion(), true);
}

void AbstractDEProtocol::onOnlineTimerFired()
{
    if (mLastHeard.isValid()) {
        const qint64 silence = mLastHeard.elapsed();
        if (silence < mOnlineTimeoutMs) {
            mOnlineTimer.start(int(mOnlineTimeoutMs - silence));
            return;
        }
    }
    onOnlineTimeout();
}

void AbstractDEProtocol::onOnlineTimeout()
{
    qDebug().noquote() << "Connection to" << hexId(mUniqueId) << "timed out";
    const bool busy = isBusy();
    const DeviceCommand cmd = mCurrent;
    QList<DeviceCommand> waiting;
    waiting.swap(mQueue);
    endCurrent();
    reportTimedOut(busy ? &cmd : nullptr, waiting);
    Q_EMIT onlineStateChanged(this, mUniqueId, protocolVersion(), false);
    startNextIfIdle();
}

void AbstractDEProtocol::timeOutAll()
{
    const bool busy = isBusy();
    const DeviceCommand cmd = mCurrent;
    QList<DeviceCommand> waiting;
    waiting.swap(mQueue);
    if (busy)
        endCurrent();
    reportTimedOut(busy ? &cmd : nullptr, waiting);
    startNextIfIdle();
}

void AbstractDEProtocol::reportTimedOut(const DeviceCommand *inFlight, const QList<DeviceCommand> &waiting)
{
    // Commands that listeners send while they hear of these time-outs wait
    // until all of them are reported.
    const bool hold = mHoldSends;
    mHoldSends = true;
    if (inFlight)
        mExchanger->reportTimeout(*inFlight);
    for (const DeviceCommand &w : waiting)
        mExchanger->reportTimeout(w);
    mHoldSends = hold;
}

void AbstractDEProtocol::stopOnlineMonitoring()
{
    mOnlineMonitoring = false;
    mOnlineTimer.stop();
}

void AbstractDEProtocol::cancelCommand(const DeviceCommand &cmd)
{
    for (int i = 0; i < mQueue.size(); ++i) {
        if (mQueue.at(i) == cmd) {
            mQueue.removeAt(i);
            return;
        }
    }
    if (cmd == mCurrent) {
        if (abortTransfer())
            finishCurrent();
        else
            mResendCount = MaxResends;
    }
}

} // namespace Tebik
