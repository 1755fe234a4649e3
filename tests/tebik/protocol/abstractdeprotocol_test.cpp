#include "tebik/protocol/abstractdeprotocol.h"
#include "tebik/protocol/sharedtimer.h"

#include "protocolfixture.h"

#include <QElapsedTimer>

using Tebik::BasicHeader;
using Tebik::DeviceCommand;
using ZuvTest::waitUntil;

namespace {

constexpr int kTimeout = 40;

class ProtocolStateMachine : public ZuvTest::ProtocolFixture
{
protected:
    ProtocolStateMachine() : ProtocolFixture(kTimeout) {}

    DeviceCommand cmdAt(const QSignalSpy &spy, int i) const { return spy.at(i).at(0).value<DeviceCommand>(); }
};

} // namespace

TEST_F(ProtocolStateMachine, OneCommandInFlightOthersQueued)
{
    const DeviceCommand a = command(1), b = command(2);
    exchanger->sendCommand(a);
    exchanger->sendCommand(b);
    ASSERT_EQ(sent.count(), 1);
    EXPECT_TRUE(proto->isBusy());
    EXPECT_EQ(proto->queuedCount(), 1);
    EXPECT_EQ(lastDatagram().seqNumber(), 1);
    EXPECT_TRUE(exchanger->datagrams.last() == a.header->bytes()) << "the header travels, the block data does not";

    reply(1);
    ASSERT_EQ(responses.count(), 1);
    EXPECT_EQ(cmdAt(responses, 0), a);
    ASSERT_EQ(sent.count(), 2);
    EXPECT_EQ(cmdAt(sent, 1), b);
    reply(2);
    EXPECT_EQ(responses.count(), 2);
    EXPECT_FALSE(proto->isBusy());
    EXPECT_EQ(timedOut.count(), 0);
    EXPECT_EQ(exchanger->prepared.size(), 2);
}

TEST_F(ProtocolStateMachine, UnansweredCommandIsSentFourTimesThenTimedOut)
{
    exchanger->sendCommand(command(5));
    exchanger->sendCommand(command(6));
    ASSERT_TRUE(waitUntil([&] { return timedOut.count() == 1; }, 2000));
    EXPECT_EQ(cmdAt(timedOut, 0).header->seqNumber(), 5);
    // Four sends of the first command, then the next one starts.
    ASSERT_GE(sent.count(), 5);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(cmdAt(sent, i).header->seqNumber(), 5) << i;
    EXPECT_EQ(cmdAt(sent, 4).header->seqNumber(), 6);
    EXPECT_EQ(responses.count(), 0);
}

TEST_F(ProtocolStateMachine, ProgressGivesAFreshSetOfResends)
{
    exchanger->sendCommand(command(9));
    ASSERT_TRUE(waitUntil([&] { return sent.count() == 3; }, 2000)); // two time-outs so far
    BasicHeader wait = message(9, {BasicHeader::WAI, BasicHeader::EXP});
    wait.appendPayload(QByteArray::fromHex("0000" "0400")); // keep waiting 40 ms
    deliver(wait);
    ASSERT_EQ(progressed.count(), 1);
    ASSERT_TRUE(waitUntil([&] { return timedOut.count() == 1; }, 2000));
    EXPECT_EQ(sent.count(), 6) << "three sends before the progress, three resends after it";
}

// The time-out counts from the latest start or progress of the command in
// flight, never from an earlier command or an earlier progress, whatever the
// timer underneath still runs for. Only lower bounds: a loaded machine only
// makes resends later.
TEST_F(ProtocolStateMachine, TimeOutCountsFromTheLatestStartOrProgress)
{
    QElapsedTimer clock;
    QVector<qint64> sentAt;
    QObject context;
    QObject::connect(exchanger.get(), &Tebik::DeviceCommunicator::cmdSent, &context,
                     [&] { sentAt.append(clock.elapsed()); });
    clock.start();
    const qint64 slack = kTimeout / 10; // a coarse timer may fire a little early

    struct Case
    {
        const char *what;
        bool progress; // false: a command follows one answered mid-way through its time-out
    };
    for (const Case &c : {Case{"next command", false}, Case{"progress", true}}) {
        SCOPED_TRACE(c.what);
        sentAt.clear();
        const int before = timedOut.count();
        qint64 from = -1;
        int sendsBefore = -1;
        // Mid-way through the first command's time-out. Shared timers run in the order they are
        // due, so even a machine that stalls past both calls this one before the time-out.
        Tebik::SharedTimer midway([&] {
            sendsBefore = sentAt.size();
            if (c.progress) {
                BasicHeader wait = message(1, {BasicHeader::WAI, BasicHeader::EXP});
                wait.appendPayload(QByteArray::fromHex("0000" "0400")); // keep waiting 40 ms
                from = clock.elapsed();
                deliver(wait);
            } else {
                reply(1);
                from = clock.elapsed();
                exchanger->sendCommand(command(2));
            }
        });
        exchanger->sendCommand(command(1));
        midway.start(kTimeout / 2);
        ASSERT_TRUE(waitUntil([&] { return from >= 0; }, 2000));
        ASSERT_EQ(sendsBefore, 1) << "no resend before mid-way";
        ASSERT_EQ(sentAt.size(), c.progress ? 1 : 2);
        const int sends = sentAt.size();
        ASSERT_TRUE(waitUntil([&] { return sentAt.size() > sends; }, 2000));
        EXPECT_GE(sentAt.at(sends) - from, kTimeout - slack) << "resent before its own time-out ran out";
        ASSERT_TRUE(waitUntil([&] { return timedOut.count() == before + 1; }, 2000));
    }
}

TEST_F(ProtocolStateMachine, ResponsesAreMatchedBySequenceNumberOnly)
{
    exchanger->sendCommand(command(0x10, true, 3));
    // Another type, component and unique id: still the answer.
    BasicHeader other = message(0x10, {}, kUid, 0x44);
    other.setComponent(9);
    deliver(message(0x11));
    EXPECT_EQ(responses.count(), 0) << "an unasked response is dropped";
    EXPECT_TRUE(proto->isBusy());
    deliver(other);
    ASSERT_EQ(responses.count(), 1);
    EXPECT_EQ(responses.at(0).at(1).value<Tebik::AbstractHeaderPtr>()->type(), 0x44);
    EXPECT_TRUE(responses.at(0).at(2).toByteArray().isEmpty());

    // A duplicate of that answer before another command starts is matched again.
    deliver(other);
    EXPECT_EQ(responses.count(), 2);
    // Nothing in flight and nothing queued: nothing is left to resend or to time out.
    EXPECT_FALSE(proto->isBusy()) << "a matched duplicate must not revive the command";
    EXPECT_EQ(proto->queuedCount(), 0);
    EXPECT_EQ(sent.count(), 1);
    EXPECT_EQ(timedOut.count(), 0);
}

TEST_F(ProtocolStateMachine, CommandWithoutHeaderEndsTimedOut)
{
    exchanger->sendCommand(DeviceCommand(QHostAddress(QStringLiteral("127.0.0.1")), {}));
    EXPECT_TRUE(exchanger->datagrams.last().isEmpty());
    reply(0);
    EXPECT_EQ(responses.count(), 0);
    ASSERT_TRUE(waitUntil([&] { return timedOut.count() == 1; }, 2000));
    EXPECT_EQ(sent.count(), 4);
}

TEST_F(ProtocolStateMachine, TransportNotReadyGivesUpWithoutResends)
{
    exchanger->ready = false;
    exchanger->sendCommand(command(1));
    EXPECT_EQ(sent.count(), 0);
    ASSERT_TRUE(waitUntil([&] { return timedOut.count() == 1; }, 500));
    EXPECT_EQ(sent.count(), 0);

    // Ready at the first send, gone at the resend.
    exchanger->ready = true;
    exchanger->sendCommand(command(2));
    exchanger->ready = false;
    ASSERT_TRUE(waitUntil([&] { return timedOut.count() == 2; }, 1000));
    EXPECT_EQ(sent.count(), 1);
}

TEST_F(ProtocolStateMachine, UniqueIdIsLearntOnceAndMarksOnline)
{
    // A device without a unique id is never announced nor marked online.
    deliver(message(0, {}, 0xFFFFFFFFu, 0));
    EXPECT_EQ(started.count(), 0);
    EXPECT_EQ(online.count(), 0);

    proto->onDiscoveryReply(kUid);
    ASSERT_EQ(started.count(), 1);
    EXPECT_EQ(started.at(0).at(1).toUInt(), kUid);
    EXPECT_EQ(started.at(0).at(2).toInt(), 1);
    EXPECT_EQ(online.count(), 0) << "the object is online from its creation";
    proto->onDiscoveryReply(kUid);
    EXPECT_EQ(started.count(), 1);
    EXPECT_EQ(proto->uniqueId(), kUid);
}

TEST_F(ProtocolStateMachine, UniqueIdChangeTimesOutEverythingAndReportsOldDeviceOffline)
{
    proto->onDiscoveryReply(kUid);
    const DeviceCommand a = command(1), b = command(2);
    exchanger->sendCommand(a);
    exchanger->sendCommand(b);
    deliver(message(1, {}, 0x55)); // a different device answers at the same address
    ASSERT_EQ(timedOut.count(), 2);
    EXPECT_EQ(cmdAt(timedOut, 0), a);
    EXPECT_EQ(cmdAt(timedOut, 1), b);
    EXPECT_EQ(responses.count(), 0) << "the revealing message is not matched";
    ASSERT_EQ(online.count(), 2);
    EXPECT_EQ(online.at(0).at(1).toUInt(), kUid);
    EXPECT_FALSE(online.at(0).at(3).toBool());
    EXPECT_EQ(online.at(1).at(1).toUInt(), 0x55u);
    EXPECT_TRUE(online.at(1).at(3).toBool());
    EXPECT_EQ(started.count(), 1);
    EXPECT_FALSE(proto->isBusy());
}

TEST_F(ProtocolStateMachine, CancelRules)
{
    const DeviceCommand a = command(1), b = command(2);
    exchanger->sendCommand(a);
    exchanger->sendCommand(b);
    exchanger->cancelCommand(b);
    EXPECT_EQ(proto->queuedCount(), 0);

    // A plain command in flight is given up at its next expiry, without a resend.
    exchanger->cancelCommand(a);
    ASSERT_TRUE(waitUntil([&] { return timedOut.count() == 1; }, 1000));
    EXPECT_EQ(cmdAt(timedOut, 0), a);
    EXPECT_EQ(sent.count(), 1);
    // Nothing in flight and nothing queued: nothing is left to time out.
    EXPECT_FALSE(proto->isBusy());
    EXPECT_EQ(proto->queuedCount(), 0);
    EXPECT_EQ(timedOut.count(), 1) << "the withdrawn command gets no signal";
}

TEST_F(ProtocolStateMachine, CancelAfterTheEndDoesNotShortenTheNextCommand)
{
    const DeviceCommand a = command(1);
    exchanger->sendCommand(a);
    reply(1);
    exchanger->cancelCommand(a); // already answered
    exchanger->sendCommand(command(2));
    ASSERT_TRUE(waitUntil([&] { return timedOut.count() == 1; }, 2000));
    EXPECT_EQ(sent.count(), 1 + 4) << "the next command still gets its three resends";
}

TEST_F(ProtocolStateMachine, ListenerMaySendFromItsTimeoutSlot)
{
    int resent = 0;
    QObject context;
    QObject::connect(exchanger.get(), &Tebik::DeviceCommunicator::cmdTimedOut, &context,
                     [&](const DeviceCommand &cmd) {
                         if (resent++ == 0)
                             exchanger->sendCommand(command(quint16(cmd.header->seqNumber() + 1)));
                     });
    exchanger->sendCommand(command(1));
    ASSERT_TRUE(waitUntil([&] { return timedOut.count() == 2; }, 3000))
        << "the command sent from the slot must run and time out itself";
    EXPECT_EQ(sent.count(), 8);
}

TEST(ProtocolStateMachineOnline, SilenceTimesOutEveryCommandAndGoesOffline)
{
    struct Fixture : ZuvTest::ProtocolFixture {
        Fixture() : ProtocolFixture(100, 150) {}
        void TestBody() override {}
    } f;
    const DeviceCommand a = f.command(1), b = f.command(2);
    f.exchanger->sendCommand(a);
    f.exchanger->sendCommand(b);
    ASSERT_TRUE(waitUntil([&] { return f.online.count() == 1; }, 1000));
    EXPECT_FALSE(f.online.at(0).at(3).toBool());
    EXPECT_EQ(f.online.at(0).at(1).toUInt(), 0xFFFFFFFFu) << "never learnt a unique id";
    ASSERT_EQ(f.timedOut.count(), 2);
    EXPECT_EQ(f.timedOut.at(0).at(0).value<DeviceCommand>(), a);
    EXPECT_EQ(f.timedOut.at(1).at(0).value<DeviceCommand>(), b);
    EXPECT_FALSE(f.proto->isBusy());

    f.proto->onDiscoveryReply(0x77);
    ASSERT_EQ(f.online.count(), 2);
    EXPECT_TRUE(f.online.at(1).at(3).toBool());
    EXPECT_EQ(f.online.at(1).at(1).toUInt(), 0x77u);
}

TEST(ProtocolStateMachineOnline, LongCommandTimeoutStretchesTheOnlineTimerAtFirstSend)
{
    constexpr int commandTimeoutMs = 400;
    constexpr int onlineTimeoutMs = 60;
    struct Fixture : ZuvTest::ProtocolFixture {
        Fixture() : ProtocolFixture(commandTimeoutMs, onlineTimeoutMs) {}
        void TestBody() override {}
    } f;
    f.exchanger->sendCommand(f.command(1));
    // Due well after the online time-out as set, and well before the command's. Shared timers
    // run in the order they are due: an online timer left at its own time-out fires first.
    int onlineWhenDue = -1;
    Tebik::SharedTimer due([&] { onlineWhenDue = f.online.count(); });
    due.start(2 * onlineTimeoutMs);
    ASSERT_TRUE(waitUntil([&] { return onlineWhenDue >= 0; }, 2000));
    EXPECT_EQ(onlineWhenDue, 0) << "the online timer runs as long as the command time-out";
    ASSERT_TRUE(waitUntil([&] { return f.online.count() == 1; }, 2000));
    EXPECT_EQ(f.timedOut.count(), 1);
}

TEST(ProtocolStateMachineOnline, LongCommandToAnOfflineDeviceDoesNotHideItsReturn)
{
    struct Fixture : ZuvTest::ProtocolFixture {
        Fixture() : ProtocolFixture(400, 60) {}
        void TestBody() override {}
    } f;
    f.proto->onDiscoveryReply(f.kUid);
    ASSERT_TRUE(waitUntil([&] { return f.online.count() == 1; }, 1000));
    EXPECT_FALSE(f.online.at(0).at(3).toBool());

    // A command to the offline device, then the device answers again.
    f.exchanger->sendCommand(f.command(1));
    f.proto->onDiscoveryReply(f.kUid);
    ASSERT_EQ(f.online.count(), 2) << "the return must be reported";
    EXPECT_TRUE(f.online.at(1).at(3).toBool());
}

TEST(ProtocolStateMachineOnline, ResendingFromTheOfflineReportDoesNotLoop)
{
    struct Fixture : ZuvTest::ProtocolFixture {
        Fixture() : ProtocolFixture(100, 150) {}
        void TestBody() override {}
    } f;
    QObject context;
    QObject::connect(f.exchanger.get(), &Tebik::DeviceCommunicator::cmdTimedOut, &context,
                     [&](const DeviceCommand &cmd) {
                         if (f.timedOut.count() < 10)
                             f.exchanger->sendCommand(cmd);
                     });
    f.exchanger->sendCommand(f.command(1));
    f.exchanger->sendCommand(f.command(2));
    ASSERT_TRUE(waitUntil([&] { return f.online.count() == 1; }, 1000));
    EXPECT_EQ(f.timedOut.count(), 2);
    EXPECT_TRUE(f.proto->isBusy()) << "the commands sent again start after the offline report";
    EXPECT_EQ(f.proto->queuedCount(), 1);
}

TEST(ProtocolStateMachineOnline, TimeOutAllReportsEachCommandOnce)
{
    struct Fixture : ZuvTest::ProtocolFixture {
        Fixture() : ProtocolFixture(1000) {}
        void TestBody() override {}
    } f;
    f.proto->stopOnlineMonitoring();
    f.exchanger->sendCommand(f.command(1));
    f.exchanger->sendCommand(f.command(2));
    f.exchanger->sendCommand(f.command(3));
    f.proto->timeOutAll();
    EXPECT_EQ(f.timedOut.count(), 3);
    // Nothing in flight and nothing queued: nothing is left to time out again.
    EXPECT_FALSE(f.proto->isBusy());
    EXPECT_EQ(f.proto->queuedCount(), 0);

    // Without online monitoring only a change of unique id reports offline.
    f.proto->onDiscoveryReply(1);
    EXPECT_EQ(f.online.count(), 0);
    f.proto->onDiscoveryReply(2);
    ASSERT_EQ(f.online.count(), 1);
    EXPECT_FALSE(f.online.at(0).at(3).toBool());
}

// The intervals that devices rely on, with the real clock.
TEST(ProtocolStateMachineRealTiming, DefaultsGiveUpAfterTwoSecondsAndGoOfflineAfterFive)
{
    ZuvTest::TestExchanger exchanger;
    auto *proto = new Tebik::V2DataExchangerProtocol(&exchanger, &exchanger);
    exchanger.attach(proto);
    EXPECT_EQ(proto->commandTimeoutMs(), 500);
    EXPECT_EQ(proto->onlineTimeoutMs(), 5000);
    QSignalSpy timedOut(&exchanger, &Tebik::DeviceCommunicator::cmdTimedOut);
    QSignalSpy online(proto, &Tebik::AbstractDEProtocol::onlineStateChanged);
    QElapsedTimer clock;
    clock.start();
    proto->onDiscoveryReply(0x42);

    auto *h = new BasicHeader;
    h->initSimple(1);
    h->setSeqNumber(1);
    exchanger.sendCommand(DeviceCommand(QHostAddress(QStringLiteral("127.0.0.1")), Tebik::AbstractHeaderPtr(h)));
    ASSERT_TRUE(waitUntil([&] { return timedOut.count() == 1; }, 4000));
    EXPECT_GE(clock.elapsed(), 1800); // coarse timers may fire up to 5 % early
    EXPECT_EQ(exchanger.datagrams.size(), 4);
    EXPECT_EQ(online.count(), 0);
    ASSERT_TRUE(waitUntil([&] { return online.count() == 1; }, 5000));
    EXPECT_GE(clock.elapsed(), 4500);
    EXPECT_FALSE(online.at(0).at(3).toBool());
}
