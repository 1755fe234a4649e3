#pragma once

#include "tebik/protocol/abstractdevicecommandfactory.h"

#include <memory>

namespace Tebik {

/*!
 * The command factory of a protocol version: 1 gives the protocol-2 factory
 * starting at \a firstSeqNumber, any other version the protocol-1 factory
 * (which uses the process-wide protocol-1 counter instead).
 */
std::unique_ptr<AbstractDeviceCommandFactory> createCommandFactory(int protocolVersion,
                                                                   const ConnectionInfo &connection,
                                                                   int componentCount, qint32 firstSeqNumber);

} // namespace Tebik
