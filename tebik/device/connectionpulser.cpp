#include "tebik/device/connectionpulser.h"

#include "tebik/device/device.h"
#include "tebik/device/requests/simplecommandrequest.h"
#include "tebik/protocol/abstractdevicecommandfactory.h"
#include "tebik/protocol/v2/deviceerrorcode.h"

#include <QDebug>

namespace Tebik {

namespace {

double seconds(std::chrono::milliseconds ms)
{
    return double(ms.count()) / 1000.0;
}

} // namespace

ConnectionPulser::ConnectionPulser(Device *device)
    : QObject(device)
    , mDevice(device)
    , mPulseTimer([this] { sendPulse(); })
{
    mClock.start();
    connect(device, &Device::actionGlitch, this, &ConnectionPulser::onActionGlitch);
    // The device's communicator goes down with the device's children, after the device itself is
    // no longer whole, and fails the running pulse on its way: by then there is nobody to tell.
    connect(device, &QObject::destroyed, this, &ConnectionPulser::onDeviceDestroyed);
}

ConnectionPulser::~ConnectionPulser()
{
    // The pulse must not call back into a pulser that is gone.
    if (mPulseRequest)
        disconnect(mPulseRequest, nullptr, this, nullptr);
}

SimpleCommandRequest *ConnectionPulser::startPulsing(std::chrono::milliseconds pulsePeriod,
                                                     std::chrono::milliseconds connectionModeTimeout,
                                                     bool forceTakeOver)
{
    qDebug().noquote() << "Start pulsing" << mDevice->identityString() << "with pulsePeriod" << seconds(pulsePeriod)
                       << "s and connectionModeTimeout" << seconds(connectionModeTimeout)
                       << "s, forceTakeOver =" << forceTakeOver;
    if (mState != Connecting) {
        mState = Connecting;
        Q_EMIT connectionStateChanged(Connecting, NoError);
    }
    mForceTakeOver = forceTakeOver;
    mConnectionModeTimeout = connectionModeTimeout.count();
    // A new connection: nothing renewed it yet.
    mRenewedAt = -1;
    mPulseTimer.startRepeating(int(pulsePeriod.count()));
    mDevice->lockSocket();
    sendPulse();
    return mPulseRequest.data();
}

void ConnectionPulser::stopPulsing()
{
    stop(NoError);
}

SimpleCommandRequest *ConnectionPulser::createPulse(qint64 timeoutMs, int interval, bool takeOver)
{
    return new SimpleCommandRequest(mDevice, [timeoutMs, interval, takeOver](const AbstractDeviceCommandFactory *f) {
        return QList<DeviceCommand>{f->connectionPulse(quint16(timeoutMs), quint8(interval), takeOver)};
    });
}

void ConnectionPulser::sendPulse()
{
    if (!mDevice)
        return;
    if (mPulseRequest) {
        qDebug().noquote() << "Skipping LiveModePulse...";
    } else {
        mPulseRequest = createPulse(mConnectionModeTimeout, mMonitoringInterval, mForceTakeOver);
        mPulseSentAt = mClock.elapsed();
        mPulseRepeated = false;
        connect(mPulseRequest, &AbstractRequest::finished, this, &ConnectionPulser::onPulseFinished);
        connect(mPulseRequest, &AbstractRequest::failed, this, &ConnectionPulser::onPulseFailed);
        mPulseRequest->start();
    }
    // A take-over is asked with the first pulse after startPulsing only.
    mForceTakeOver = false;
}

bool ConnectionPulser::connectionKept() const
{
    return mState == Connected && mRenewedAt >= 0 && mClock.elapsed() - mRenewedAt < mConnectionModeTimeout;
}

void ConnectionPulser::onPulseFinished()
{
    if (mPulseRepeated && !connectionKept()) {
        // The pulse that stands in for a lost one came too late: the device may have dropped
        // the connection in between, and what it changed meanwhile went unreported.
        qDebug().noquote() << "ConnectionPulse answered after the connection-mode time-out. Turning it off.";
        stop(PulseTimedOut);
        return;
    }
    mRenewedAt = mPulseSentAt;
    if (mState == Connected)
        return;
    mState = Connected;
    Q_EMIT connectionStateChanged(Connected, NoError);
}

void ConnectionPulser::onPulseFailed(AbstractRequest::FailureReason reason)
{
    switch (reason) {
    case AbstractRequest::Aborted:
        qDebug().noquote() << "ConnectionPulse aborted.";
        return;
    case AbstractRequest::Rejected: {
        const DeviceErrorCode code =
            mPulseRequest ? mPulseRequest->errorCode() : qobject_cast<AbstractRequest *>(sender())->errorCode();
        mMayTakeOver = code.code() == DeviceErrorCode::Busy && code.hasDetail(0);
        qDebug().noquote() << "ConnectionPulse rejected:" << deviceErrorCodeText(code) << "mayTakeOver=" << mMayTakeOver
                           << ". Turning pulse off.";
        stop(PulseRejected);
        return;
    }
    case AbstractRequest::TimedOut:
        if (!mPulseRepeated && connectionKept()) {
            // The pulse or its answers were lost, but the device keeps the connection a while
            // yet: one more pulse goes at once, and only when that one is lost too does the
            // connection end.
            qDebug().noquote() << "ConnectionPulse timed out while the connection is kept. Pulsing again.";
            mPulseRequest.clear();
            sendPulse();
            mPulseRepeated = true;
            return;
        }
        qDebug().noquote() << "ConnectionPulse timed out. Turning it off.";
        stop(PulseTimedOut);
        return;
    default:
        qWarning().noquote() << "Received broken answer to connection pulse. Turning it off.";
        stop(BrokenAnswer);
    }
}

void ConnectionPulser::onDeviceDestroyed()
{
    mPulseTimer.stop();
    if (mPulseRequest)
        disconnect(mPulseRequest, nullptr, this, nullptr);
    mDevice = nullptr;
}

void ConnectionPulser::onActionGlitch()
{
    if (mState == Connected)
        stop(ActionGlitch);
}

void ConnectionPulser::stop(ErrorCode code)
{
    if (mState == NotConnected || !mDevice)
        return;
    qDebug().noquote() << "Stop pulsing" << mDevice->name() << "because" << int(code);
    mForceTakeOver = false;
    mPulseTimer.stop();
    mDevice->unlockSocket();
    if (mPulseRequest)
        mPulseRequest->abort();
    if (code != PulseRejected)
        mMayTakeOver = false;
    // After a glitch the connection is only unreliable: the device is not told to leave.
    if (code != ActionGlitch)
        createPulse(0, 0, false)->start();
    mState = NotConnected;
    Q_EMIT connectionStateChanged(NotConnected, code);
}

} // namespace Tebik
