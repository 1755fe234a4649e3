#pragma once
// A command that travels behind everything sent to a device before it.

#include "requestspy.h"
#include "waituntil.h"

#include "tebik/device/device.h"
#include "tebik/device/requests/simplecommandrequest.h"
#include "tebik/protocol/abstractdevicecommandfactory.h"

namespace ZuvTest {

/*!
 * Sends the device an identify command over its own road and waits until the
 * device answers it, even with a refusal; whether it did within ms (a time-out
 * proves nothing). A road keeps the order of what goes over it, so whatever
 * was sent to the device before has reached it by then, and what the device
 * sent back before its answer has arrived: a test that must show that nothing
 * was sent, or that nothing more comes back, looks afterwards instead of after
 * a fixed time. Identifying changes no state that a test compares.
 */
inline bool roundTrip(Tebik::Device *device, int ms = 5000)
{
    if (!device)
        return false;
    auto *request = new Tebik::SimpleCommandRequest(device, [](const Tebik::AbstractDeviceCommandFactory *factory) {
        return QList<Tebik::DeviceCommand>{factory->identify(0)};
    });
    RequestSpy spy(request);
    request->start();
    return waitUntil([&] { return spy.endings() == 1; }, ms)
           && !spy.failed.contains(Tebik::AbstractRequest::TimedOut);
}

} // namespace ZuvTest
