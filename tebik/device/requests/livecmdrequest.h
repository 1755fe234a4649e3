#pragma once

#include "tebik/protocol/v2/livecmdgroup.h"

namespace Tebik {

class Device;
class SimpleCommandRequest;

/*!
 * The request that carries a whole group of live commands to the device in
 * one protocol-2 message. Not started. Against a protocol-1 device, which has
 * no live commands, the request fails with Error once started.
 */
SimpleCommandRequest *createLiveCmdRequest(Device *device, const LiveCmdGroup &group);

} // namespace Tebik
