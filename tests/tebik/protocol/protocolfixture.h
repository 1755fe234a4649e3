/*
 * Joins a protocol-2 object to a test exchanger, so that a test can send commands and answer them
 * without a network. Outgoing datagrams are read back from the exchanger's record, while device
 * messages go straight into the protocol's datagram handler. Signal spies on both objects record
 * the outcome.
 */
#pragma once
// A protocol-2 object on an in-process exchanger, with helpers that play the device.

#include "tebik/protocol/v2/basicheader.h"
#include "tebik/protocol/v2/v2dataexchangerprotocol.h"

#include "testexchanger.h"
#include "testutil.h"
#include "waituntil.h"

#include <QSignalSpy>

#include <memory>

namespace ZuvTest {

class ProtocolFixture : public ::testing::Test
{
public:
    static constexpr quint32 kUid = 0xA1B2C3D4u;

    explicit ProtocolFixture(int commandTimeoutMs = 40, int onlineTimeoutMs = 5000)
        : exchanger(new TestExchanger)
        , proto(new Tebik::V2DataExchangerProtocol(exchanger.get(), exchanger.get()))
        , sent(exchanger.get(), &Tebik::DeviceCommunicator::cmdSent)
        , timedOut(exchanger.get(), &Tebik::DeviceCommunicator::cmdTimedOut)
        , progressed(exchanger.get(), &Tebik::DeviceCommunicator::cmdProgressed)
        , responses(exchanger.get(), &Tebik::DeviceCommunicator::receivedResponse)
        , started(proto, &Tebik::AbstractDEProtocol::newProtocolStarted)
        , online(proto, &Tebik::AbstractDEProtocol::onlineStateChanged)
    {
        exchanger->attach(proto);
        proto->setDefaultTimeoutMs(commandTimeoutMs);
        proto->setOnlineTimeoutMs(onlineTimeoutMs);
    }

    // Non-empty block data is announced in the header, flag and size, as well as being carried by
    // the command, so the two always agree.
    Tebik::DeviceCommand command(quint16 seq, bool request = true, quint8 type = 3,
                                 const QByteArray &blockData = QByteArray())
    {
        auto *h = new Tebik::BasicHeader;
        h->initSimple(type);
        h->setSeqNumber(seq);
        h->setFlag(Tebik::BasicHeader::EXP, true);
        h->setFlag(Tebik::BasicHeader::REQ, request);
        if (!blockData.isEmpty()) {
            h->setFlag(Tebik::BasicHeader::BLS, true);
            h->insertBlockSize(quint32(blockData.size()));
        }
        return Tebik::DeviceCommand(QHostAddress(QStringLiteral("127.0.0.1")), Tebik::AbstractHeaderPtr(h), blockData);
    }

    //! A device message with RES set; more flags as bit numbers.
    static Tebik::BasicHeader message(quint16 seq, std::initializer_list<int> flags = {}, quint32 uid = kUid,
                                      quint8 type = 3)
    {
        Tebik::BasicHeader h;
        h.setType(type);
        h.setSeqNumber(seq);
        h.setUniqueId(uid);
        h.setFlag(Tebik::BasicHeader::RES, true);
        for (int f : flags)
            h.setFlag(f, true);
        return h;
    }

    // The header is passed on as raw bytes in a direct call, so the protocol parses it as it would
    // a received datagram, and no event loop is needed for the delivery.
    void deliver(const Tebik::BasicHeader &h) { proto->onDatagram(h.bytes()); }

    //! A final reply to seq.
    void reply(quint16 seq, quint32 uid = kUid) { deliver(message(seq, {}, uid)); }

    // Gives a default header when nothing was sent; check the datagram list first where that
    // difference matters.
    Tebik::BasicHeader lastDatagram() const
    {
        return exchanger->datagrams.isEmpty() ? Tebik::BasicHeader() : Tebik::BasicHeader(exchanger->datagrams.last());
    }

    // Members are initialised in declaration order: the protocol needs the exchanger, and the
    // spies need both, so these two must stay first.
    std::unique_ptr<TestExchanger> exchanger;
    Tebik::V2DataExchangerProtocol *proto;
    QSignalSpy sent;
    QSignalSpy timedOut;
    QSignalSpy progressed;
    QSignalSpy responses;
    QSignalSpy started;
    QSignalSpy online;
};

} // namespace ZuvTest
