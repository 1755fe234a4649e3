#include "tebik/device/requests/basicrequest.h"

#include "tebik/device/commandrouter.h"

#include <QDebug>
#include <QMetaObject>

#include <exception>

namespace Tebik {

BasicRequest::BasicRequest(DeviceCommunicator *communicator)
    : mCommunicator(communicator)
{
}

BasicRequest::~BasicRequest()
{
    if (mRouter)
        mRouter->remove(this, mPending);
}

double BasicRequest::mapProgress(double progress) const
{
    return progress;
}

void BasicRequest::sendCommand(DeviceCommand cmd)
{
    if (mState == Finished)
        return;
    if (mState == Init)
        mState = Queued;
    cmd.timeoutMs = mTimeoutMs;
    mPending.append(cmd);

    if (DeviceCommunicator *c = mCommunicator.data()) {
        mRouter = CommandRouter::of(c);
        mRouter->add(this, cmd);
        // Without this a request whose communicator goes away would wait forever.
        if (!mDestroyedConnection)
            mDestroyedConnection = connect(c, &QObject::destroyed, this, &BasicRequest::onCommunicatorDestroyed);
    }

    // Never call into the communicator from here: the caller may be inside
    // one of the communicator's own signals.
    const QPointer<DeviceCommunicator> target = mCommunicator;
    QMetaObject::invokeMethod(
        this,
        [this, target, cmd] {
            if (mState == Finished)
                return; // ended (aborted) before the command left
            if (!target) {
                qDebug().noquote() << "No communicator left for" << cmd.toString();
                fail(Error);
                return;
            }
            // Direct on the communicator's own thread, otherwise posted there.
            QMetaObject::invokeMethod(
                target.data(),
                [target, cmd] {
                    if (target)
                        target->sendCommand(cmd);
                },
                Qt::AutoConnection);
        },
        Qt::QueuedConnection);
}

bool BasicRequest::allBuilt(const QList<DeviceCommand> &commands)
{
    if (commands.isEmpty())
        return false;
    for (const DeviceCommand &cmd : commands) {
        if (!cmd.header)
            return false;
    }
    return true;
}

void BasicRequest::abort()
{
    if (mPending.isEmpty() || mState == Finished)
        return;
    const DeviceCommand last = mPending.last();
    const QPointer<DeviceCommunicator> target = mCommunicator;
    if (target) {
        // Queued as sends are, so that the cancel reaches the communicator after the command itself.
        QMetaObject::invokeMethod(
            target.data(),
            [target, last] {
                if (target)
                    target->cancelCommand(last);
            },
            Qt::QueuedConnection);
    }
    fail(Aborted);
}

void BasicRequest::finish()
{
    if (mState == Finished)
        return;
    end();
    disconnectCommunicator();
    deleteLater();
    Q_EMIT finished();
}

void BasicRequest::fail(FailureReason reason)
{
    if (mState == Finished)
        return;
    end();
    if (mCommunicator)
        disconnectCommunicator();
    deleteLater();
    Q_EMIT failed(reason);
}

void BasicRequest::failLater(FailureReason reason)
{
    QMetaObject::invokeMethod(this, [this, reason] { fail(reason); }, Qt::QueuedConnection);
}

void BasicRequest::end()
{
    mState = Finished;
    // Reports still queued for this request no longer match anything.
    if (mRouter)
        mRouter->remove(this, mPending);
    mPending.clear();
}

void BasicRequest::disconnectCommunicator()
{
    disconnect(mDestroyedConnection);
}

bool BasicRequest::checkCrtFlags(const quint8 *flags, std::initializer_list<int> supportedBits)
{
    quint8 rest = *flags;
    for (int bit : supportedBits)
        rest &= quint8(~(1u << bit));
    if (rest == 0)
        return true;
    qDebug().noquote() << "Received unsupported CRT flags" << QStringLiteral("0b%1").arg(*flags, 0, 2);
    fail(Error);
    return false;
}

void BasicRequest::onCmdSent(DeviceCommand cmd)
{
    if (mState != Finished && owns(cmd))
        mState = Sent;
}

void BasicRequest::onCmdTimedOut(DeviceCommand cmd)
{
    if (owns(cmd))
        fail(TimedOut);
}

void BasicRequest::onCmdProgressed(DeviceCommand cmd, double progress)
{
    if (!owns(cmd))
        return;
    mStoredProgress = mapProgress(progress);
    Q_EMIT progressed(mStoredProgress);
}

void BasicRequest::onResponse(DeviceCommand cmd, AbstractHeaderPtr header, QByteArray blockData)
{
    if (!owns(cmd))
        return;
    if (header && header->isError()) {
        mErrorCode = header->errorCode();
        qDebug().noquote() << cmd.toString() << "rejected by device:" << deviceErrorCodeText(mErrorCode);
        fail(Rejected);
        return;
    }
    mPending.removeOne(cmd);
    if (mRouter && !mPending.contains(cmd))
        mRouter->remove(this, cmd);
    try {
        handleResponse(header, blockData);
    } catch (const std::exception &e) {
        // SplitOffParseFailed is how readers report a short answer; anything
        // else thrown out of this queued slot would end the program.
        qDebug().noquote() << "Cannot parse device response to" << cmd.toString() << "::" << e.what();
        fail(Error);
    } catch (...) {
        qDebug().noquote() << "Cannot parse device response to" << cmd.toString() << ":: unknown exception";
        fail(Error);
    }
}

void BasicRequest::onCommunicatorDestroyed()
{
    if (mState == Finished || mPending.isEmpty())
        return;
    qDebug() << "Communicator destroyed while a request waits for it";
    fail(Error);
}

} // namespace Tebik
