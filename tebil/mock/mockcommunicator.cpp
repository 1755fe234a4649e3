#include "tebil/mock/mockcommunicator.h"

#include "tebik/preset/exception.h"
#include "tebik/protocol/basicheader.h"
#include "tebil/mock/mockdevice.h"
#include "tebil/mock/mockdeviceerror.h"

#include <QDebug>
#include <QTimer>
#include <QtEndian>

namespace Tebik {

namespace {

// The request's type and sequence number are kept so that log lines show
// what was refused; the reply reaches its request through the signal anyway.
AbstractHeaderPtr errorHeader(const DeviceCommand &cmd, quint32 uniqueId, quint32 code)
{
    auto header = QSharedPointer<BasicHeader>::create();
    if (cmd.header) {
        header->setType(quint8(cmd.header->type()));
        header->setSeqNumber(cmd.header->seqNumber());
    }
    header->setFlag(BasicHeader::RES);
    header->setUniqueId(uniqueId);
    char value[4];
    qToLittleEndian<quint32>(code, value);
    header->setError(value);
    return header;
}

} // namespace

MockCommunicator::MockCommunicator(MockDevice *device)
    : DeviceCommunicator(device)
    , mDevice(device)
    , mTimer(new QTimer(this))
{
    mTimer->setSingleShot(true);
    mTimer->setInterval(0);
    connect(mTimer, &QTimer::timeout, this, &MockCommunicator::dispatch);
}

MockCommunicator::~MockCommunicator() = default;

void MockCommunicator::sendCommand(DeviceCommand cmd)
{
    mQueue.append(cmd);
    if (!mTimer->isActive())
        mTimer->start();
}

void MockCommunicator::cancelCommand(DeviceCommand cmd)
{
    const int i = mQueue.indexOf(cmd);
    if (i >= 0)
        mQueue.removeAt(i);
}

void MockCommunicator::setInterval(int milliseconds)
{
    mTimer->setInterval(milliseconds);
}

int MockCommunicator::interval() const
{
    return mTimer->interval();
}

void MockCommunicator::dispatch()
{
    if (mQueue.isEmpty())
        return;
    const DeviceCommand cmd = mQueue.takeFirst();

    if (!mDevice->allComponentsOnline()) {
        Q_EMIT cmdTimedOut(cmd);
    } else {
        // Exceptions other than these two are programming errors and go on to
        // the application's last-resort handler.
        try {
            const MockDevice::Reply reply = mDevice->handleMessage(cmd);
            Q_EMIT receivedResponse(cmd, reply.header, reply.blockData);
        } catch (const MockDeviceError &e) {
            Q_EMIT receivedResponse(cmd, errorHeader(cmd, mDevice->uniqueId(), e.code()), QByteArray());
        } catch (const Exception &e) {
            qDebug().noquote() << "Mock device answers INTERNAL to" << cmd.toString() << "::" << e.what();
            Q_EMIT receivedResponse(cmd, errorHeader(cmd, mDevice->uniqueId(), DeviceErrorCode::Internal),
                                    QByteArray());
        }
    }

    // A slot may have queued more while the command was answered.
    if (!mQueue.isEmpty() && !mTimer->isActive())
        mTimer->start();
}

} // namespace Tebik
