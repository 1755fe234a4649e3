#pragma once

#include "tebik/device/requests/abstractrequest.h"
#include "tebik/protocol/sharedtimer.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

#include <chrono>

namespace Tebik {

class Device;
class SimpleCommandRequest;

/*!
 * Keeps one device in connection (live) mode by renewing it at a fixed
 * period. At most one pulse is in flight; a failed pulse turns pulsing off
 * and tells the owner why, and the owner decides whether to start again.
 *
 * One exception: a pulse of an established connection that times out (it
 * or its answers lost) while the device surely still keeps the connection,
 * that is, before the connection-mode time-out since the latest answered
 * pulse has run out, is followed by one more pulse at once. Pulsing turns
 * off only when that one is lost as well or answered after that time-out:
 * the device may then have left connection mode with its changes gone
 * unreported, and the owner resyncs.
 */
class ConnectionPulser : public QObject
{
    Q_OBJECT

public:
    enum ConnectionState {
        NotConnected = 0,
        Connecting = 1,
        Connected = 2,
    };
    Q_ENUM(ConnectionState)

    //! Why pulsing stopped; NoError also comes with the changes to Connecting and Connected.
    enum ErrorCode {
        NoError = 0,
        PulseRejected = 1,
        PulseTimedOut = 2,
        BrokenAnswer = 3,
        ActionGlitch = 4,
    };
    Q_ENUM(ErrorCode)

    //! A QObject child of the device.
    explicit ConnectionPulser(Device *device);
    ~ConnectionPulser() override;

    //! The pulse in flight afterwards, or null. \a forceTakeOver goes with the first pulse only.
    SimpleCommandRequest *startPulsing(std::chrono::milliseconds pulsePeriod,
                                       std::chrono::milliseconds connectionModeTimeout, bool forceTakeOver);
    void stopPulsing();
    bool isConnected() const { return mState == Connected; }
    //! Pulsing stopped because a busy device answered that it would let this client take over.
    bool mayTakeOver() const { return mState == NotConnected && mMayTakeOver; }
    ConnectionState state() const { return mState; }
    //! Units of 10 ms, from the next pulse on; 0 asks for no monitoring data.
    void setMonitoringInterval(int interval) { mMonitoringInterval = interval; }
    int monitoringInterval() const { return mMonitoringInterval; }

Q_SIGNALS:
    void connectionStateChanged(Tebik::ConnectionPulser::ConnectionState connectionState,
                                Tebik::ConnectionPulser::ErrorCode errCode);

private Q_SLOTS:
    void sendPulse();
    void onDeviceDestroyed();
    void onPulseFinished();
    void onPulseFailed(Tebik::AbstractRequest::FailureReason reason);
    void onActionGlitch();

private:
    void stop(ErrorCode code);
    SimpleCommandRequest *createPulse(qint64 timeoutMs, int interval, bool takeOver);
    //! Whether the device surely still keeps the connection that the latest answered pulse renewed.
    bool connectionKept() const;

    Device *mDevice;
    //! Shared: a thousand devices pulse at once.
    SharedTimer mPulseTimer;
    QPointer<SimpleCommandRequest> mPulseRequest;
    bool mMayTakeOver = false;
    bool mForceTakeOver = false;
    int mMonitoringInterval = 0;
    qint64 mConnectionModeTimeout = -1;
    ConnectionState mState = NotConnected;
    QElapsedTimer mClock;
    //! When the pulse in flight was first sent, on mClock.
    qint64 mPulseSentAt = -1;
    /*!
     * When the latest answered pulse was first sent, on mClock; -1 before one
     * is answered. The device heard it no earlier, so it keeps the connection
     * at least until this plus the connection-mode time-out.
     */
    qint64 mRenewedAt = -1;
    //! The pulse in flight stands in for a lost one.
    bool mPulseRepeated = false;
};

} // namespace Tebik
