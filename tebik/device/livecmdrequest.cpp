#include "tebik/device/livecmdrequest.h"

#include "tebik/device/simplecommandrequest.h"

namespace Tebik {

SimpleCommandRequest *createLiveCmdRequest(Device *device, const LiveCmdGroup &group)
{
    return new SimpleCommandRequest(
        device, [group](const AbstractDeviceCommandFactory *factory) { return group.toCommands(factory); });
}

} // namespace Tebik
