#include "tebik/device/requests/livecmdrequest.h"

#include "tebik/device/requests/simplecommandrequest.h"

namespace Tebik {

SimpleCommandRequest *createLiveCmdRequest(Device *device, const LiveCmdGroup &group)
{
    return new SimpleCommandRequest(
        device, [group](const AbstractDeviceCommandFactory *factory) { return group.toCommands(factory); });
}

} // namespace Tebik
