#pragma once

#include "tebik/device/requests/abstractrequest.h"
#include "tebik/protocol/abstractheader.h"
#include "tebik/protocol/devicecommand.h"
#include "tebik/protocol/devicecommunicator.h"

#include <QByteArray>
#include <QList>
#include <QPointer>

#include <initializer_list>

namespace Tebik {

class CommandRouter;

/*!
 * A request that sends its commands through a communicator and follows them.
 * The communicator's router hands it the reports about the commands it still
 * waits for (DeviceCommand::operator==). Resends are the protocol's business:
 * a time-out report ends the request.
 */
class BasicRequest : public AbstractRequest
{
    Q_OBJECT

public:
    enum State {
        Init = 0,
        Queued = 1,
        Sent = 2,
        Finished = 3, //!< also after a failure
    };
    Q_ENUM(State)

    explicit BasicRequest(DeviceCommunicator *communicator);
    ~BasicRequest() override;

    //! Applies to commands sent afterwards.
    void setTimeout(int milliseconds) { mTimeoutMs = milliseconds; }
    int timeout() const { return mTimeoutMs; }
    State state() const { return mState; }

    bool isStarted() const override { return mState != Init; }
    bool isFinished() const override { return mState == Finished; }
    double progress() const override { return mState == Finished ? 1.0 : mStoredProgress; }
    DeviceErrorCode errorCode() const override { return mErrorCode; }
    void abort() override;

    //! Builds and sends the commands.
    virtual void start() = 0;
    //! Rescales the communicator's per-command progress; identity here.
    virtual double mapProgress(double progress) const;
    //! Interprets one answer and calls finish() or fail() when the request is complete.
    virtual void handleResponse(Tebik::AbstractHeaderPtr header, QByteArray blockData) = 0;

protected:
    DeviceCommunicator *communicator() const { return mCommunicator.data(); }
    //! Commands handed to the communicator and not yet answered.
    const QList<DeviceCommand> &pending() const { return mPending; }

    void sendCommand(DeviceCommand cmd);
    /*!
     * Whether there is something to send and every command was built: a
     * factory that cannot build an operation hands out a command without
     * header, and waiting for its answer would never end.
     */
    static bool allBuilt(const QList<DeviceCommand> &commands);
    void finish();
    void fail(Tebik::AbstractRequest::FailureReason reason);
    //! Ends the request on the next pass of the event loop, never from inside the caller.
    void failLater(Tebik::AbstractRequest::FailureReason reason);
    /*!
     * Whether the CRT flag byte sets only supported bits (given by number).
     * Any other bit fails the request with Error.
     */
    bool checkCrtFlags(const quint8 *flags, std::initializer_list<int> supportedBits);

private:
    friend class CommandRouter;

    void onCmdSent(Tebik::DeviceCommand cmd);
    void onCmdTimedOut(Tebik::DeviceCommand cmd);
    void onCmdProgressed(Tebik::DeviceCommand cmd, double progress);
    void onResponse(Tebik::DeviceCommand cmd, Tebik::AbstractHeaderPtr header, QByteArray blockData);
    void onCommunicatorDestroyed();

private:
    bool owns(const DeviceCommand &cmd) const { return mPending.contains(cmd); }
    void end();
    void disconnectCommunicator();

    QPointer<DeviceCommunicator> mCommunicator;
    //! The one connection to the communicator, dropped by its handle: one transport serves
    //! every request, and finding a connection among all of its own costs as many as there are.
    QMetaObject::Connection mDestroyedConnection;
    QPointer<CommandRouter> mRouter;
    QList<DeviceCommand> mPending;
    int mTimeoutMs = DeviceCommand::DefaultTimeoutMs;
    State mState = Init;
    double mStoredProgress = 0.0;
    DeviceErrorCode mErrorCode;
};

} // namespace Tebik
