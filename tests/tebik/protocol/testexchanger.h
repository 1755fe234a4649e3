#pragma once
// An in-process stand-in for a transport: records what a protocol object
// writes and lets a test play the device by feeding datagrams back.

#include "tebik/protocol/transport/abstractdataexchanger.h"
#include "tebik/protocol/abstractdeprotocol.h"
#include "tebik/protocol/devicecommunicator.h"

#include <QByteArray>
#include <QList>

namespace ZuvTest {

class TestExchanger : public Tebik::DeviceCommunicator, public Tebik::AbstractDataExchanger
{
public:
    explicit TestExchanger(QObject *parent = nullptr) : Tebik::DeviceCommunicator(parent) {}

    void attach(Tebik::AbstractDEProtocol *protocol)
    {
        mProtocol = protocol;
        connect(protocol, &Tebik::AbstractDEProtocol::cmdProgressed, this, &Tebik::DeviceCommunicator::cmdProgressed);
        connect(protocol, &Tebik::AbstractDEProtocol::receivedResponse, this,
                &Tebik::DeviceCommunicator::receivedResponse);
    }

    void sendCommand(Tebik::DeviceCommand cmd) override { mProtocol->enqueue(cmd); }
    void cancelCommand(Tebik::DeviceCommand cmd) override { mProtocol->cancelCommand(cmd); }

    bool sendDatagram(Tebik::AbstractDEProtocol *, const QByteArray &data) override
    {
        datagrams.append(data);
        return writeSucceeds;
    }
    bool canSend(Tebik::AbstractDEProtocol *) override { return ready; }
    void reportSent(const Tebik::DeviceCommand &cmd) override { Q_EMIT cmdSent(cmd); }
    void reportTimeout(const Tebik::DeviceCommand &cmd) override { Q_EMIT cmdTimedOut(cmd); }
    void prepareSend(Tebik::AbstractDEProtocol *, const Tebik::DeviceCommand &cmd) override { prepared.append(cmd); }

    QList<QByteArray> datagrams;
    QList<Tebik::DeviceCommand> prepared;
    bool ready = true;
    bool writeSucceeds = true;

private:
    Tebik::AbstractDEProtocol *mProtocol = nullptr;
};

} // namespace ZuvTest
