#pragma once
// A two-component protocol-2 device on a scripted communicator.

#include "tebik/device/requests/simplecommandrequest.h"
#include "tebik/protocol/abstractdevicecommandfactory.h"

#include "requestspy.h"
#include "scriptedcommunicator.h"
#include "testdevice.h"
#include "testutil.h"

#include <QCoreApplication>
#include <QEvent>

namespace ZuvTest {

//! Delivers queued calls and reports, and the deletions they schedule.
inline void pump()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

class RequestFixture : public ::testing::Test
{
protected:
    static Tebik::ConnectionInfo target() { return Tebik::ConnectionInfo(QHostAddress(QStringLiteral("127.0.0.71"))); }

    //! Not started; one identify command per component given.
    Tebik::SimpleCommandRequest *identifyRequest(QList<quint8> components = {0, 1})
    {
        return new Tebik::SimpleCommandRequest(&device, [components](const Tebik::AbstractDeviceCommandFactory *f) {
            QList<Tebik::DeviceCommand> commands;
            for (quint8 c : components)
                commands.append(f->identify(c));
            return commands;
        });
    }

    ScriptedCommunicator communicator;
    TestDevice device{&communicator, target(), 2};
};

} // namespace ZuvTest
