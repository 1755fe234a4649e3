#include "tebik/protocol/createcommandfactory.h"

#include "tebik/protocol/v1/v1devicecommandfactory.h"
#include "tebik/protocol/v2/v2devicecommandfactory.h"

namespace Tebik {

std::unique_ptr<AbstractDeviceCommandFactory> createCommandFactory(int protocolVersion,
                                                                   const ConnectionInfo &connection,
                                                                   int componentCount, qint32 firstSeqNumber)
{
    if (protocolVersion == 1)
        return std::make_unique<V2DeviceCommandFactory>(connection, componentCount, firstSeqNumber);
    return std::make_unique<V1DeviceCommandFactory>(connection, componentCount);
}

} // namespace Tebik
