/*
 * Makes the types of the device signals known by name to Qt's meta-type system, which queued
 * connections need to copy such arguments.
 */
#include "tebil/devices/devicesregistration.h"

#include "tebik/config/userinputtype.h"
#include "tebil/devices/abstractsyncmanager.h"
#include "tebil/devices/livesyncer.h"
#include "tebil/devices/syncfail.h"

#include <QMetaType>

namespace Tebil {

void registerDevicesLibrary()
{
    // A function-local static is initialised once, even with several threads calling, so later
    // calls do nothing.
    static const bool registered = [] {
        qRegisterMetaType<LiveSyncer::State>("Tebil::LiveSyncer::State");
        qRegisterMetaType<LiveSyncer::Reason>("Tebil::LiveSyncer::Reason");
        qRegisterMetaType<AbstractSyncManager::LinkState>("Tebil::AbstractSyncManager::LinkState");
        qRegisterMetaType<SyncFail>("Tebil::SyncFail");
        qRegisterMetaType<Tebik::UserInputType>("Tebik::UserInputType");
        return true;
    }();
    Q_UNUSED(registered)
}

} // namespace Tebil
