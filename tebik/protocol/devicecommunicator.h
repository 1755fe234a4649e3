#pragma once

#include "tebik/protocol/abstractheader.h"
#include "tebik/protocol/v2/basicheader.h"
#include "tebik/protocol/devicecommand.h"

#include <QByteArray>
#include <QHostAddress>
#include <QObject>

namespace Tebik {

/*!
 * The object through which requests and devices hand commands to a transport
 * and hear what becomes of them. A command normally ends with exactly one of
 * receivedResponse, cmdTimedOut or a cancellation.
 */
class DeviceCommunicator : public QObject
{
    Q_OBJECT

public:
    explicit DeviceCommunicator(QObject *parent = nullptr);
    ~DeviceCommunicator() override;

public Q_SLOTS:
    virtual void sendCommand(Tebik::DeviceCommand cmd) = 0;
    //! Withdraws a queued command, or aborts the one in flight.
    virtual void cancelCommand(Tebik::DeviceCommand cmd) = 0;
    //! Pins the local socket through which a device address is reached (UDP only).
    virtual void lockSocket(const QHostAddress &address);
    virtual void unlockSocket(const QHostAddress &address);

Q_SIGNALS:
    void cmdSent(Tebik::DeviceCommand cmd);
    void cmdTimedOut(Tebik::DeviceCommand cmd);
    void cmdProgressed(Tebik::DeviceCommand cmd, double progress);
    void receivedResponse(Tebik::DeviceCommand cmd, Tebik::AbstractHeaderPtr header, QByteArray blockData);
    //! \a sender is the transport address the message came from: the unique id inside can be forged.
    void receivedNonResponse(Tebik::BasicHeader header, Tebik::ConnectionInfo sender);
    void actionGlitch(Tebik::BasicHeader header, Tebik::ConnectionInfo sender);
};

} // namespace Tebik
