#pragma once

#include "tebik/protocol/devicecommand.h"

#include <QByteArray>

namespace Tebik {

class AbstractDEProtocol;

/*!
 * What a per-device protocol object needs of its transport. The protocol
 * object is passed only as a key; the exchanger never deletes it.
 */
class AbstractDataExchanger
{
public:
    virtual ~AbstractDataExchanger();

    //! Writes one datagram to the protocol object's device; true when written.
    virtual bool sendDatagram(AbstractDEProtocol *protocol, const QByteArray &data) = 0;
    //! Whether the protocol object's channel is usable now.
    virtual bool canSend(AbstractDEProtocol *protocol) = 0;
    //! Emits cmdSent.
    virtual void reportSent(const DeviceCommand &cmd) = 0;
    //! Emits cmdTimedOut.
    virtual void reportTimeout(const DeviceCommand &cmd) = 0;
    //! Chooses the channel for a command just before it is first sent.
    virtual void prepareSend(AbstractDEProtocol *protocol, const DeviceCommand &cmd) = 0;
};

} // namespace Tebik
