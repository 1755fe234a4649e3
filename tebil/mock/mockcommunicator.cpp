#include "tebil/mock/mockcommunicator.h"

#include "tebil/mock/mockdevice.h"

#include <QTimer>

namespace Tebik {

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
        const MockDevice::Reply reply = mDevice->answer(cmd);
        Q_EMIT receivedResponse(cmd, reply.header, reply.blockData);
    }

    // A slot may have queued more while the command was answered.
    if (!mQueue.isEmpty() && !mTimer->isActive())
        mTimer->start();
}

} // namespace Tebik
