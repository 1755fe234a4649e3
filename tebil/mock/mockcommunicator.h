#pragma once

#include "tebik/protocol/devicecommand.h"
#include "tebik/protocol/devicecommunicator.h"

#include <QList>

class QTimer;

namespace Tebik {

class MockDevice;

/*!
 * The communicator of a simulated device. Commands wait in a queue; each run
 * of a single-shot timer hands the oldest one to the device's message handler
 * and reports the outcome with the signals a network exchanger uses, so the
 * requests above cannot tell the difference. Answers never come from inside
 * sendCommand(), only from the event loop, one per interval.
 */
class MockCommunicator : public DeviceCommunicator
{
    Q_OBJECT

public:
    //! A child of the device; the interval is 0 until the device sets another.
    explicit MockCommunicator(MockDevice *device);
    ~MockCommunicator() override;

    void sendCommand(Tebik::DeviceCommand cmd) override;
    //! Drops the first queued command equal to cmd; the one being answered cannot be withdrawn.
    void cancelCommand(Tebik::DeviceCommand cmd) override;

    //! Delay before each queued command is answered.
    void setInterval(int milliseconds);
    int interval() const;
    int queuedCount() const { return mQueue.size(); }

private:
    void dispatch();

    MockDevice *mDevice;
    QTimer *mTimer;
    QList<DeviceCommand> mQueue;
};

} // namespace Tebik
