// The connection pulser against the loopback device through the real UDP exchanger.
#include "tebik/device/connectionpulser.h"

#include "tebik/device/directlyconnecteddevice.h"
#include "tebik/device/requests/simplecommandrequest.h"
#include "tebik/protocol/abstractdevicecommandfactory.h"

#include "logcapture.h"
#include "udpfixture.h"

#include <QElapsedTimer>
#include <QSignalSpy>

using namespace std::chrono_literals;
using Tebik::BasicHeader;
using Tebik::ConnectionPulser;
using ZuvTest::LogCapture;
using ZuvTest::waitUntil;

namespace {

// The same uid goes to the fixture's loopback device and to the device object built in SetUp, so
// both ends speak of one device.
constexpr quint32 kUid = 0x5EED0085u;

// Puts a pulser on top of the loopback device and reads its behaviour from two sides: the
// datagrams that arrived at the device and the state signals the spy recorded.
class Pulser : public ZuvTest::UdpExchangerFixture
{
protected:
    Pulser()
        : UdpExchangerFixture(84, 85, kUid)
    {
    }

    void SetUp() override
    {
        // The base set-up has to come first, because the device object is built on the fixture's
        // exchanger.
        UdpExchangerFixture::SetUp();
        device = new Tebik::DirectlyConnectedDevice(&exchanger, Tebik::ConnectionInfo(ip(85)), kUid, 1, &owner);
        pulser = new ConnectionPulser(device);
        // The spy is attached before a test starts pulsing, so the change to Connecting, which
        // startPulsing makes before it returns, is recorded too.
        states = std::make_unique<QSignalSpy>(pulser, &ConnectionPulser::connectionStateChanged);
    }

    //! Payloads of the connection-mode commands the device received, in order.
    QList<QByteArray> pulses() const
    {
        QList<QByteArray> out;
        // The size test stands first, so byte 1 and the header are not read from a datagram
        // shorter than 12 bytes. Resends are not filtered out: a pulse sent three times appears
        // three times.
        for (const auto &r : udpDevice.received)
            if (r.data.size() >= 12 && r.data.at(1) == 1 && BasicHeader(r.data).type() == 9)
                out << BasicHeader(r.data).payload();
        return out;
    }

    QList<QPair<int, int>> stateChanges() const
    {
        // Both enum values are turned into plain ints so that a whole history can be compared with
        // a literal list in one expectation.
        QList<QPair<int, int>> out;
        for (const auto &args : *states)
            out << qMakePair(int(args.at(0).value<ConnectionPulser::ConnectionState>()), int(args.at(1).value<ConnectionPulser::ErrorCode>()));
        return out;
    }

    // Gives -1 while the spy holds no signal, which is also the case right after a test clears it.
    int lastError() const { return stateChanges().isEmpty() ? -1 : stateChanges().last().second; }

    //! How many copies of the latest pulse the device received, resends included.
    int copiesOfLatestPulse() const
    {
        // Counts the run of equal sequence numbers at the end of the list. Other commands in
        // between are skipped and do not break the run: pulses numbered 5, 5, 6, 6, 6 give 3.
        int copies = 0;
        int seq = -1;
        for (const auto &r : udpDevice.received) {
            if (r.data.size() < 12 || r.data.at(1) != 1 || BasicHeader(r.data).type() != 9)
                continue;
            const int s = BasicHeader(r.data).seqNumber();
            copies = s == seq ? copies + 1 : 1;
            seq = s;
        }
        return copies;
    }

    // A leave command is a connection-mode command whose eight payload bytes are all zero, so it
    // carries no time-out. A pulse always has its time-out in the payload and cannot be mistaken
    // for one here.
    bool sentLeave() const { return pulses().contains(QByteArray(8, '\0')); }

    QObject owner;
    Tebik::DirectlyConnectedDevice *device = nullptr;
    ConnectionPulser *pulser = nullptr;
    // Declared after owner and therefore destroyed before it, so the spy is gone by the time owner
    // is torn down.
    std::unique_ptr<QSignalSpy> states;
};

TEST_F(Pulser, PulsesAtThePeriodAndLeavesOnStop)
{
    pulser->setMonitoringInterval(10);
    QElapsedTimer clock;
    // The clock starts before the first pulse is sent, so the time measured at the second pulse
    // cannot come out shorter than the real gap between the two.
    clock.start();
    ASSERT_NE(pulser->startPulsing(3000ms, 7000ms, false), nullptr);
    EXPECT_EQ(pulser->state(), ConnectionPulser::Connecting);
    ASSERT_TRUE(waitUntil([&] { return pulser->isConnected(); }, 2000));
    ASSERT_EQ(pulses().size(), 1);
    // The time-out is little-endian in bytes 2 and 3: 0x1B58 is 7000 ms. Byte 4 holds the
    // monitoring interval of 10, and byte 1 is 0 because no take-over was asked for.
    EXPECT_EQ(pulses().at(0), QByteArray::fromHex("00 00 58 1B 0A 00 00 00"));
    ASSERT_TRUE(waitUntil([&] { return pulses().size() == 2; }, 4500));
    // A coarse timer may fire up to 5 % early.
    EXPECT_GE(clock.elapsed(), 2800);
    EXPECT_EQ(pulses().at(1), pulses().at(0));

    pulser->stopPulsing();
    ASSERT_TRUE(waitUntil([&] { return pulses().size() == 3; }, 2000));
    EXPECT_EQ(pulses().at(2), QByteArray(8, '\0'));
    EXPECT_EQ(stateChanges(), (QList<QPair<int, int>>{{ConnectionPulser::Connecting, ConnectionPulser::NoError},
                                                      {ConnectionPulser::Connected, ConnectionPulser::NoError},
                                                      {ConnectionPulser::NotConnected, ConnectionPulser::NoError}}));
    // Stopping again emits and sends nothing.
    pulser->stopPulsing();
    EXPECT_EQ(states->count(), 3);
}

TEST_F(Pulser, BusyDeviceThatAllowsTakeOverIsForcedWithTheFirstPulseOnly)
{
    // The low half of the status is the error and the high half its detail bits. Take-over is
    // offered only when both fit: BUSY with another detail bit is not enough, nor is detail bit 0
    // with another error.
    const struct {
        quint32 status;
        bool mayTakeOver;
    } cases[] = {
        {0x00010003u, true},  // BUSY, detail bit 0
        {0x00020003u, false}, // BUSY, another detail bit
        {0x00010001u, false}, // BAD_REQUEST
    };
    for (const auto &c : cases) {
        // Old signals are dropped so that lastError can only report this round.
        states->clear();
        udpDevice.rejectWith = [&c](const BasicHeader &) { return std::optional<quint32>(c.status); };
        pulser->startPulsing(50ms, 7000ms, false);
        // startPulsing has already moved the state to Connecting, so this wait cannot be satisfied
        // by the NotConnected left over from the round before.
        ASSERT_TRUE(waitUntil([&] { return pulser->state() == ConnectionPulser::NotConnected; }, 2000));
        EXPECT_EQ(lastError(), int(ConnectionPulser::PulseRejected)) << c.status;
        EXPECT_EQ(pulser->mayTakeOver(), c.mayTakeOver) << c.status;
    }

    udpDevice.rejectWith = nullptr;
    // Marks where the rejected rounds end; the lambda below looks only at commands received after
    // this point.
    const int before = pulses().size();
    pulser->startPulsing(50ms, 7000ms, true);
    EXPECT_FALSE(pulser->mayTakeOver());
    const auto renewals = [&] {
        // Leave commands of the rejected rounds may still arrive: they carry no time-out.
        QList<quint8> takeOverBytes;
        for (const QByteArray &p : pulses().mid(before))
            if (p != QByteArray(8, '\0'))
                takeOverBytes << quint8(p.at(1));
        return takeOverBytes;
    };
    ASSERT_TRUE(waitUntil([&] { return renewals().size() >= 3; }, 3000));
    // Byte 1 of the payload is the take-over flag. It is set in the first pulse and clear in the
    // renewals, so a connection once taken is not forced again with each period.
    EXPECT_EQ(renewals().mid(0, 3), (QList<quint8>{1, 0, 0}));
    pulser->stopPulsing();
}

TEST_F(Pulser, ActionGlitchStopsOnlyAnEstablishedConnectionAndSendsNoLeave)
{
    udpDevice.answerCommands = false;
    pulser->startPulsing(5000ms, 7000ms, false);
    // The signal is delivered directly, so its effect can be checked on the next line without
    // running the event loop. The device has not answered yet, so the pulser is still Connecting
    // and must ignore the glitch.
    Q_EMIT device->actionGlitch();
    EXPECT_EQ(pulser->state(), ConnectionPulser::Connecting);

    udpDevice.answerCommands = true;
    // The period of 5 s is longer than the rest of the test needs, so no regular renewal disturbs
    // the count taken below.
    pulser->startPulsing(5000ms, 7000ms, false);
    ASSERT_TRUE(waitUntil([&] { return pulser->isConnected(); }, 3000));
    const int sent = pulses().size();
    Q_EMIT device->actionGlitch();
    EXPECT_EQ(pulser->state(), ConnectionPulser::NotConnected);
    EXPECT_EQ(lastError(), int(ConnectionPulser::ActionGlitch));
    // Give a leave command the time to arrive: a marker datagram comes after it.
    QSignalSpy marker(&exchanger, &Tebik::DeviceCommunicator::receivedResponse);
    auto *probe = new Tebik::SimpleCommandRequest(
        device, [](const Tebik::AbstractDeviceCommandFactory *f) { return QList<Tebik::DeviceCommand>{f->identify(0)}; });
    probe->start();
    ASSERT_TRUE(waitUntil([&] { return marker.count() >= 1; }, 2000));
    EXPECT_EQ(pulses().size(), sent);
}

TEST_F(Pulser, UnansweredPulsesAreNotStackedAndEndInATimeOut)
{
    udpDevice.answerCommands = false;
    LogCapture log;
    // With a period of 30 ms many ticks fall into the wait for the first answer. Each finds a
    // pulse still open and must skip instead of sending another.
    pulser->startPulsing(30ms, 7000ms, false);
    ASSERT_TRUE(waitUntil([&] { return log.contains(QtDebugMsg, QStringLiteral("Skipping LiveModePulse...")); }, 2000));
    ASSERT_TRUE(waitUntil([&] { return pulser->state() == ConnectionPulser::NotConnected; }, 10000));
    EXPECT_EQ(lastError(), int(ConnectionPulser::PulseTimedOut));
    EXPECT_TRUE(log.contains(QtDebugMsg, QStringLiteral("ConnectionPulse timed out. Turning it off.")));
}

TEST_F(Pulser, LostPulseAnswersKeepTheConnectionWhileTheDeviceKeepsIt)
{
    LogCapture log;
    // The numbers leave room for one repeat: the connection is renewed at about 0 s, the pulse of
    // 1 s is given up at 3 s, and the device keeps the connection until 4 s.
    pulser->startPulsing(1000ms, 4000ms, false);
    ASSERT_TRUE(waitUntil([&] { return pulser->isConnected(); }, 2000));
    // The next pulse and its three resends go unanswered (2 s): the device still keeps the
    // connection that the first pulse renewed, so one more pulse follows at once.
    udpDevice.answerCommands = false;
    ASSERT_TRUE(waitUntil(
        [&] {
            return log.contains(QtDebugMsg, QStringLiteral("ConnectionPulse timed out while the connection is kept. "
                                                           "Pulsing again."));
        },
        4000));
    udpDevice.answerCommands = true;
    const int sent = pulses().size();
    ASSERT_TRUE(waitUntil([&] { return pulses().size() >= sent + 2; }, 4000)) << "pulsing goes on";
    EXPECT_TRUE(pulser->isConnected());
    // The gap must stay invisible to listeners: there is no third entry, neither a NotConnected
    // nor a second Connected.
    EXPECT_EQ(stateChanges(), (QList<QPair<int, int>>{{ConnectionPulser::Connecting, ConnectionPulser::NoError},
                                                      {ConnectionPulser::Connected, ConnectionPulser::NoError}}));
    EXPECT_FALSE(sentLeave());
    pulser->stopPulsing();
}

TEST_F(Pulser, WithoutAnAnswerWithinTheConnectionModeTimeOutPulsingTurnsOff)
{
    // The first pulse renews the connection; the next one goes unanswered from 1 s to 3 s.
    // Within 4 s one more pulse goes in its place at 3 s: it is lost too, or answered only
    // from its fourth copy (4.5 s), when the device may have dropped the connection
    // meanwhile. Within 2.5 s none goes: the device may have dropped it already.
    const struct {
        const char *name;
        std::chrono::milliseconds connectionModeTimeout;
        bool answeredLate;
        bool repeated;
        const char *why;
    } cases[] = {
        {"lost again", 4000ms, false, true, "ConnectionPulse timed out. Turning it off."},
        {"answered late", 4000ms, true, true, "ConnectionPulse answered after the connection-mode time-out."},
        {"too late to repeat", 2500ms, false, false, "ConnectionPulse timed out. Turning it off."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh capture for each round keeps the messages of earlier rounds out of the checks on
        // why pulsing ended and whether it was repeated.
        LogCapture log;
        states->clear();
        // Without this, the leave command of the round before would satisfy sentLeave at once.
        udpDevice.received.clear();
        // The round before may have ended with the device silent, and this one needs its first
        // pulse answered.
        udpDevice.answerCommands = true;
        pulser->startPulsing(1000ms, c.connectionModeTimeout, false);
        ASSERT_TRUE(waitUntil([&] { return pulser->isConnected(); }, 3000));
        udpDevice.answerCommands = false;
        if (c.answeredLate) {
            ASSERT_TRUE(waitUntil([&] { return log.contains(QtDebugMsg, QStringLiteral("Pulsing again.")); }, 4000));
            // Answers are switched on only after the third copy has arrived unanswered, so the
            // fourth is the first to get one. Copies follow each other by half a second from 3 s
            // on, which puts that answer at 4.5 s, past the time-out of 4 s.
            ASSERT_TRUE(waitUntil([&] { return copiesOfLatestPulse() == 3; }, 2000));
            udpDevice.answerCommands = true;
        }
        ASSERT_TRUE(waitUntil([&] { return pulser->state() == ConnectionPulser::NotConnected; }, 6000));
        EXPECT_EQ(stateChanges(), (QList<QPair<int, int>>{{ConnectionPulser::Connecting, ConnectionPulser::NoError},
                                                          {ConnectionPulser::Connected, ConnectionPulser::NoError},
                                                          {ConnectionPulser::NotConnected,
                                                           ConnectionPulser::PulseTimedOut}}));
        EXPECT_TRUE(waitUntil([&] { return sentLeave(); }, 2000)) << "the device is told to leave";
        EXPECT_TRUE(log.contains(QtDebugMsg, QString::fromLatin1(c.why)));
        EXPECT_EQ(log.contains(QtDebugMsg, QStringLiteral("Pulsing again.")), c.repeated);
    }
}

TEST_F(Pulser, TheSocketIsPinnedWhilePulsing)
{
    LogCapture log;
    pulser->startPulsing(50ms, 7000ms, false);
    // No event loop runs between the calls and the checks, so the socket has to be locked within
    // startPulsing and released within stopPulsing, not at some later tick.
    EXPECT_TRUE(log.contains(QtDebugMsg, QStringLiteral("Locking socket for")));
    EXPECT_FALSE(log.contains(QtDebugMsg, QStringLiteral("Unlocking socket for")));
    pulser->stopPulsing();
    EXPECT_TRUE(log.contains(QtDebugMsg, QStringLiteral("Unlocking socket for")));
}

} // namespace
