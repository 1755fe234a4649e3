/*
 * Runs the UDP exchanger over real loopback sockets against a simulated device, from discovery
 * through commands and block transfers to time-outs. Network wires the exchanger to made-up
 * interfaces and to the device's address and port before polling starts, and records its signals;
 * a test then usually waits for the device to be announced before it sends commands. Waits end on
 * a condition, and where a test must show that an answer changed nothing, readUpTo first makes
 * sure that the answer has been read. A table at the end checks, without sockets, what is read out
 * of single datagrams.
 */
#include "tebik/protocol/transport/ipdataexchanger.h"

#include "tebik/protocol/abstractdeprotocol.h"
#include "tebik/protocol/v2/basicheader.h"
#include "tebik/protocol/v1/blocktransfer.h"
#include "tebik/protocol/v1/v1commandheader.h"

#include "netlogcapture.h"
#include "postedevents.h"
#include "protocolfixture.h"
#include "testudpdevice.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtEndian>

#include <memory>

using Tebik::BasicHeader;
using Tebik::DeviceCommand;
using Tebik::IpDataExchanger;
using LogCapture = ZuvTest::LevelLogCapture;
using ZuvTest::TestUdpDevice;
using ZuvTest::waitUntil;

namespace {

constexpr quint32 kUid = 0x5EED0042u;

QHostAddress ip(int n)
{
    return QHostAddress(QStringLiteral("127.0.0.%1").arg(n));
}

// The broadcast address is needed for more than completeness: an interface entry without one gets
// no socket, as the interface test below shows.
IpDataExchanger::LocalInterface loopbackInterface(int n)
{
    QNetworkAddressEntry entry;
    entry.setIp(ip(n));
    entry.setNetmask(QHostAddress(QStringLiteral("255.0.0.0")));
    entry.setBroadcast(QHostAddress(QStringLiteral("127.255.255.255")));
    return {QStringLiteral("test%1").arg(n), entry};
}

// Without the i / 512 term the bytes would repeat every 256 positions, and swapped or repeated
// blocks could go unnoticed. With it each stretch of 512 bytes is shifted by one: for seed 11,
// byte 0 is 0, while byte 512 is (5632 + 1) & 0xFF = 1.
QByteArray pattern(int size, int seed)
{
    QByteArray data(size, '\0');
    for (int i = 0; i < size; ++i)
        data[i] = char((i * seed + i / 512) & 0xFF);
    return data;
}

DeviceCommand v2Command(const QHostAddress &to, quint8 type, bool request, const QByteArray &blockData = QByteArray())
{
    // The counter lives across calls and tests, so commands built one after another differ in
    // sequence number even when all else is equal. The tests compare whole commands to tell which
    // one was answered or timed out, and that needs the difference.
    static quint16 seq = 0x100;
    auto *h = new BasicHeader;
    h->initSimple(type);
    h->setSeqNumber(seq++);
    h->setFlag(BasicHeader::EXP, true);
    h->setFlag(BasicHeader::REQ, request);
    // The header only announces the size of the block; the block itself travels in the command's
    // blockData. Both are set from the same array, so they cannot disagree.
    if (!blockData.isEmpty()) {
        h->setFlag(BasicHeader::BLS, true);
        h->insertBlockSize(quint32(blockData.size()));
    }
    return DeviceCommand(to, Tebik::AbstractHeaderPtr(h), blockData);
}

// The fixed 0x30 ends up in the first two bytes of the command. The device handler in
// ProtocolOneDeviceTransfersBlocks looks for that value, so the two must change together.
DeviceCommand v1Command(const QHostAddress &to, quint16 status)
{
    const QByteArray body = Tebik::V1CommandHeader::makeBody(0x30, status, 0);
    return DeviceCommand(to, Tebik::AbstractHeaderPtr(new Tebik::V1CommandHeader(body)));
}

/*!
 * Whether the exchanger has read everything the device sent before to its
 * socket at local:port. A datagram without unique id, which the exchanger
 * drops with a warning before it looks at the sender, follows them through
 * the same socket; once it is dropped, everything ahead of it has been read.
 */
bool readUpTo(TestUdpDevice &device, const LogCapture &log, int local, quint16 port)
{
    // Each stray datagram gets a new number and thus a new hex dump. With a fixed one, the log
    // line of an earlier call would satisfy the wait at once and prove nothing.
    static quint16 marker = 0;
    const QByteArray stray = device.v2DiscoveryReply(++marker, 0xFFFFFFFFu);
    // This must match the exchanger's warning character by character, including the spaces around
    // the brackets and the colon.
    const QString dropped = QStringLiteral("Received unexpected message ( %1 bytes) from %2 : %3")
                                .arg(stray.size())
                                .arg(device.address().toString(), QString::fromLatin1(stray.toHex()));
    // The log has to be capturing before this send, and the port has to be that of the exchanger's
    // socket on the local address, or the marker is never seen and the wait runs into its two
    // seconds.
    device.send(stray, ip(local), port);
    return waitUntil([&] { return log.contains(dropped); }, 2000);
}

//! An exchanger on loopback interfaces that discovers one device by unicast.
struct Network {
    // A bindN of 0 means no bind address. Version numbers count from zero here: discoveryVersion 1
    // sends the 16-byte protocol 2 discovery and 0 sends the 12-byte protocol 1 form. The same
    // numbering appears in the newProtocolStarted signal and in protocolVersion().
    Network(const QList<int> &locals, TestUdpDevice &device, int bindN = 0, int discoveryVersion = 1)
        : exchanger(bindN ? ip(bindN) : QHostAddress(), discoveryVersion)
        , started(&exchanger, &IpDataExchanger::newProtocolStarted)
        , online(&exchanger, &IpDataExchanger::onlineStateChanged)
        , timedOut(&exchanger, &Tebik::DeviceCommunicator::cmdTimedOut)
        , responses(&exchanger, &Tebik::DeviceCommunicator::receivedResponse)
        , progressed(&exchanger, &Tebik::DeviceCommunicator::cmdProgressed)
    {
        for (int n : locals)
            interfaces.append(loopbackInterface(n));
        // The exchanger calls this again while it polls, so a test can add an interface later just
        // by appending to the list. The lambda holds this pointer, so a Network must stay where it
        // was built.
        exchanger.setInterfaceLister([this] {
            ++listings;
            return interfaces;
        });
        exchanger.setDiscoveryTargets({device.address()});
        exchanger.setDevicePort(device.port());
    }

    // Member order matters: the list and the counter are used by the exchanger's lister, so they
    // are declared before it and outlive it, and the spies come after it because they attach to it
    // on construction.
    QList<IpDataExchanger::LocalInterface> interfaces;
    //! How often the exchanger has looked at the interfaces.
    int listings = 0;
    IpDataExchanger exchanger;
    QSignalSpy started;
    QSignalSpy online;
    QSignalSpy timedOut;
    QSignalSpy responses;
    QSignalSpy progressed;
};

TEST(UdpExchangerDiscovery, PollsEveryTwoSecondsAndAnnouncesTheDevice)
{
    TestUdpDevice device(ip(41), kUid);
    ASSERT_TRUE(device.bound);
    Network net({40}, device, 40);
    LogCapture log;
    net.exchanger.startPolling();

    ASSERT_TRUE(waitUntil([&] { return device.discoveries.size() == 1; }, 1000));
    // The clock starts once the first discovery has been noticed, a little after it was sent. The
    // gap measured later can thus be shorter than the two-second interval, which is why the lower
    // bound is 1500 ms.
    QElapsedTimer sinceFirst;
    sinceFirst.start();
    // Byte 8 holds the running number of the discovery, 0 for the first. The second discovery is
    // expected to be the same 16 bytes with a 1 there.
    const QByteArray expected = QByteArray::fromHex("00010600000000000000fe0000000000");
    EXPECT_EQ(device.discoveries.at(0).data, expected);
    EXPECT_EQ(device.discoveries.at(0).from, ip(40));

    ASSERT_TRUE(waitUntil([&] { return net.started.count() == 1; }, 1000));
    // The signal carries the address, the unique id and the protocol version, in that order.
    EXPECT_EQ(net.started.at(0).at(0).value<QHostAddress>(), ip(41));
    EXPECT_EQ(net.started.at(0).at(1).toUInt(), kUid);
    EXPECT_EQ(net.started.at(0).at(2).toInt(), 1);
    EXPECT_TRUE(net.exchanger.canReach(ip(41)));
    EXPECT_FALSE(net.exchanger.canReach(ip(39)));
    EXPECT_TRUE(net.online.isEmpty()); // online from the start, without a signal
    EXPECT_EQ(net.exchanger.localAddressFor(ip(41)), ip(40));

    // The next discovery follows after the real interval, with the next number.
    ASSERT_TRUE(waitUntil([&] { return device.discoveries.size() == 2; }, 4000));
    EXPECT_GE(sinceFirst.elapsed(), 1500);
    QByteArray second = expected;
    second[8] = 1;
    EXPECT_EQ(device.discoveries.at(1).data, second);
    // The device has answered this discovery too: its answer announces nothing new.
    ASSERT_TRUE(readUpTo(device, log, 40, device.discoveries.at(1).port));
    EXPECT_EQ(net.started.count(), 1);
    EXPECT_TRUE(net.online.isEmpty());
}

TEST(UdpExchangerDiscovery, SilentDeviceGoesOfflineAndComesBack)
{
    TestUdpDevice device(ip(43), kUid);
    Network net({42}, device, 42);
    // With a discovery every 40 ms and an online time-out of 300 ms, about seven answers in a row
    // have to be missing before the device counts as offline, so one late answer does not upset
    // the test.
    net.exchanger.setDiscoveryIntervalMs(40);
    net.exchanger.setOnlineTimeoutMs(300);
    net.exchanger.setV2CommandTimeoutMs(100);
    net.exchanger.startPolling();
    ASSERT_TRUE(waitUntil([&] { return net.started.count() == 1; }, 1000));
    EXPECT_TRUE(net.exchanger.canReach(ip(43)));

    // The device keeps its socket and merely stops answering, so what takes it offline is silence
    // and not an unreachable address.
    device.answerDiscovery = false;
    ASSERT_TRUE(waitUntil([&] { return net.online.count() == 1; }, 3000));
    EXPECT_EQ(net.online.at(0).at(0).value<QHostAddress>(), ip(43));
    EXPECT_EQ(net.online.at(0).at(1).toUInt(), kUid);
    EXPECT_FALSE(net.online.at(0).at(3).toBool());
    EXPECT_FALSE(net.exchanger.canReach(ip(43)));

    device.answerDiscovery = true;
    ASSERT_TRUE(waitUntil([&] { return net.online.count() == 2; }, 3000));
    EXPECT_TRUE(net.online.at(1).at(3).toBool());
    EXPECT_TRUE(net.exchanger.canReach(ip(43)));
    // A return is reported through onlineStateChanged alone; the device is not announced a second
    // time.
    EXPECT_EQ(net.started.count(), 1);
}

TEST(UdpExchangerRouting, FirstCopyDecidesAndLockPinsTheSocket)
{
    TestUdpDevice device(ip(46), kUid);
    // The device stays silent by itself, so the test decides through which interface, and with
    // which sequence number, every answer arrives.
    device.answerDiscovery = false;
    Network net({44, 45}, device);
    LogCapture log;
    // One minute between discoveries keeps a second round out of the test, so exactly one
    // discovery per interface is there to be answered.
    net.exchanger.setDiscoveryIntervalMs(60000);
    net.exchanger.startPolling();
    ASSERT_TRUE(waitUntil([&] { return device.discoveries.size() == 2; }, 1000));
    // Each interface has its own socket, possibly on its own port. An answer has to go to the port
    // its discovery came from to enter through the intended socket.
    QHash<QHostAddress, quint16> portOf;
    for (const auto &d : qAsConst(device.discoveries))
        portOf.insert(d.from, d.port);
    ASSERT_TRUE(portOf.contains(ip(44)) && portOf.contains(ip(45)));
    // Both copies of one discovery share the sequence number.
    EXPECT_EQ(device.discoveries.at(0).data, device.discoveries.at(1).data);
    const quint16 seq = BasicHeader(device.discoveries.at(0).data).seqNumber();

    // The sequence number is a parameter because it separates a late copy from a new answer. In
    // order: seq through 45 selects 45, seq through 44 is ignored as a copy, and seq + 1 through
    // 44 moves the device to 44. The casts make the number wrap after 65535, since the additions
    // are done in int.
    const auto answerVia = [&](int local, quint16 s) { device.send(device.v2DiscoveryReply(s, kUid), ip(local), portOf.value(ip(local))); };
    answerVia(45, seq);
    ASSERT_TRUE(waitUntil([&] { return net.started.count() == 1; }, 1000));
    EXPECT_EQ(net.exchanger.localAddressFor(ip(46)), ip(45));
    // The later copy of the same answer changes nothing.
    answerVia(44, seq);
    ASSERT_TRUE(readUpTo(device, log, 44, portOf.value(ip(44))));
    EXPECT_EQ(net.exchanger.localAddressFor(ip(46)), ip(45));
    // A new answer through the other interface moves the device there.
    answerVia(44, quint16(seq + 1));
    ASSERT_TRUE(waitUntil([&] { return net.exchanger.localAddressFor(ip(46)) == ip(44); }, 1000));

    // Pinned: answers through another interface no longer move it.
    net.exchanger.lockSocket(ip(46));
    answerVia(45, quint16(seq + 2));
    ASSERT_TRUE(readUpTo(device, log, 45, portOf.value(ip(45))));
    EXPECT_EQ(net.exchanger.localAddressFor(ip(46)), ip(44));
    // Emptied so that the size check below counts just the command sent next.
    device.received.clear();
    net.exchanger.sendCommand(v2Command(ip(46), 3, true));
    ASSERT_TRUE(waitUntil([&] { return net.responses.count() == 1; }, 2000));
    ASSERT_EQ(device.received.size(), 1);
    EXPECT_EQ(device.received.at(0).from, ip(44));
    EXPECT_EQ(device.received.at(0).port, portOf.value(ip(44)));

    // Released: back to where the device was last heard.
    answerVia(45, quint16(seq + 3));
    ASSERT_TRUE(readUpTo(device, log, 45, portOf.value(ip(45))));
    // The answer through 45 has been read by now but the pin still holds. It is remembered all the
    // same, since the release below switches to 45 without waiting for a further answer.
    EXPECT_EQ(net.exchanger.localAddressFor(ip(46)), ip(44));
    net.exchanger.unlockSocket(ip(46));
    EXPECT_EQ(net.exchanger.localAddressFor(ip(46)), ip(45));
    net.exchanger.sendCommand(v2Command(ip(46), 3, true));
    ASSERT_TRUE(waitUntil([&] { return net.responses.count() == 2; }, 2000));
    EXPECT_EQ(device.received.last().from, ip(45));

    // A command naming its local address leaves through that one.
    DeviceCommand named = v2Command(ip(46), 3, true);
    // The device was last heard through 45, so leaving through 44 shows that the address in the
    // command goes before the learned route.
    named.localAddress = ip(44);
    net.exchanger.sendCommand(named);
    ASSERT_TRUE(waitUntil([&] { return net.responses.count() == 3; }, 2000));
    EXPECT_EQ(device.received.last().from, ip(44));
}

TEST(UdpExchangerCommands, CommandAnswerAndTwoKilobyteTransfers)
{
    TestUdpDevice device(ip(48), kUid);
    device.served = pattern(2048, 11);
    Network net({47}, device, 47);
    net.exchanger.startPolling();
    ASSERT_TRUE(waitUntil([&] { return net.started.count() == 1; }, 1000));

    // Commands go out only after the announcement above; until a device has been heard, a command
    // to it counts as one to an unknown host and times out.
    const DeviceCommand plain = v2Command(ip(48), 3, false);
    net.exchanger.sendCommand(plain);
    ASSERT_TRUE(waitUntil([&] { return net.responses.count() == 1; }, 2000));
    EXPECT_EQ(net.responses.at(0).at(0).value<DeviceCommand>(), plain);
    EXPECT_TRUE(net.exchanger.canReach(ip(48)));

    const QByteArray image = pattern(2048, 7);
    const DeviceCommand write = v2Command(ip(48), 9, false, image);
    net.exchanger.sendCommand(write);
    // Checked before the event loop runs again, so the device must count as busy from within
    // sendCommand and not from the first answer on.
    EXPECT_TRUE(net.exchanger.isBusy(ip(48)));
    ASSERT_TRUE(waitUntil([&] { return net.responses.count() == 2; }, 3000));
    EXPECT_EQ(net.responses.at(1).at(0).value<DeviceCommand>(), write);
    EXPECT_EQ(device.stored, image);
    // An assertion that ends the test, because last() on an empty list would be invalid.
    ASSERT_FALSE(net.progressed.isEmpty());
    EXPECT_DOUBLE_EQ(net.progressed.last().at(1).toDouble(), 1.0);

    const DeviceCommand read = v2Command(ip(48), TestUdpDevice::ReadType, true);
    net.exchanger.sendCommand(read);
    ASSERT_TRUE(waitUntil([&] { return net.responses.count() == 3; }, 3000));
    EXPECT_EQ(net.responses.at(2).at(0).value<DeviceCommand>(), read);
    // The third argument of the signal is the block data put together again, so this compares the
    // full 2048 bytes that the device served.
    EXPECT_EQ(net.responses.at(2).at(2).toByteArray(), device.served);
    EXPECT_FALSE(net.exchanger.isBusy(ip(48)));
    EXPECT_TRUE(net.timedOut.isEmpty());
}

TEST(UdpExchangerCommands, UnroutableCommandsTimeOutAndStrayDatagramsAreDropped)
{
    TestUdpDevice device(ip(50), kUid);
    Network net({49}, device, 49);
    net.exchanger.startPolling();
    ASSERT_TRUE(waitUntil([&] { return net.started.count() == 1; }, 1000));
    // Started after the discovery phase, so only messages caused by the steps below are counted.
    LogCapture log;

    // Wrong protocol version: timed out at once.
    net.exchanger.sendCommand(v1Command(ip(50), 0));
    // No event loop turn lies between the send and this check, so the time-out signal comes from
    // within sendCommand. The unknown host below behaves differently: there the count is unchanged
    // on return and rises later.
    EXPECT_EQ(net.timedOut.count(), 1);
    EXPECT_TRUE(log.contains(QStringLiteral("pv mismatch for IP 127.0.0.50 ... protocol has pv# 1 , cmd has pv# 0")));

    // A host never heard from: timed out from the event loop, never left hanging.
    const DeviceCommand lost = v2Command(ip(59), 3, true);
    net.exchanger.sendCommand(lost);
    EXPECT_TRUE(log.contains(QStringLiteral("Command goes to unknown host. 127.0.0.59 Ignoring."), QtCriticalMsg));
    EXPECT_EQ(net.timedOut.count(), 1);
    ASSERT_TRUE(waitUntil([&] { return net.timedOut.count() == 2; }, 1000));
    EXPECT_EQ(net.timedOut.at(1).at(0).value<DeviceCommand>(), lost);
    EXPECT_EQ(net.exchanger.protocolForAddress(ip(59)), nullptr);

    // Datagrams without a unique id are dropped.
    const quint16 port = device.discoveries.at(0).port;
    QByteArray noId = device.v2DiscoveryReply(0, 0xFFFFFFFFu);
    device.send(noId, ip(49), port);
    // A complete protocol 1 reply has 12 bytes. With 11 it is too short to give a unique id, so it
    // is dropped just like the reply whose id is 0xFFFFFFFF.
    QByteArray shortReply = TestUdpDevice::v1Reply(5, 1, kUid).left(11);
    device.send(shortReply, ip(49), port);
    ASSERT_TRUE(waitUntil([&] { return log.count(QStringLiteral("Received unexpected message (")) == 2; }, 1000));
    EXPECT_TRUE(log.contains(QStringLiteral("Received unexpected message ( 16 bytes) from 127.0.0.50 : ") + QString::fromLatin1(noId.toHex())));
    // Had the shortened reply been taken as protocol 1, the device's protocol would have been
    // replaced by version 0.
    EXPECT_EQ(net.exchanger.protocolForAddress(ip(50))->protocolVersion(), 1);

    // A command that must leave through an interface without a socket cannot be sent.
    DeviceCommand stranded = v2Command(ip(50), 3, true);
    // The exchanger knows only interface 49, so there is no socket for 58. The host itself is
    // known, and yet the command ends in a time-out rather than leaving through another interface.
    stranded.localAddress = ip(58);
    net.exchanger.sendCommand(stranded);
    ASSERT_TRUE(waitUntil([&] { return net.timedOut.count() == 3; }, 1000));
    EXPECT_EQ(net.timedOut.at(2).at(0).value<DeviceCommand>(), stranded);
    EXPECT_TRUE(log.contains(QStringLiteral("Forcing timeout, not ready for 127.0.0.50")));

    // A discovery answer of an unknown protocol version creates nothing.
    TestUdpDevice stranger(ip(59), kUid + 1);
    stranger.send(TestUdpDevice::v1Reply(0, 1, kUid + 1, 2), ip(49), port);
    ASSERT_TRUE(waitUntil([&] { return log.contains(QStringLiteral("No protocol for msg ( 12 bytes) from 127.0.0.59"), QtDebugMsg); }, 1000));
    EXPECT_TRUE(log.contains(QStringLiteral("Unknown Protocol version 2 from 127.0.0.59")));
    EXPECT_TRUE(log.contains(QStringLiteral("Unsupported protocol version 2")));
    EXPECT_EQ(net.exchanger.protocolForAddress(ip(59)), nullptr);
}

TEST(UdpExchangerProtocols, ReplacedProtocolTimesItsCommandsOut)
{
    TestUdpDevice device(ip(52), kUid);
    // Unanswered commands stay pending, which keeps work in the old protocol object at the moment
    // it is replaced.
    device.answerCommands = false;
    Network net({51}, device, 51);
    // A discovery interval of 60 s and a command time-out of 20 s both lie far beyond the
    // two-second wait below. The time-outs seen there can come only from the replacement.
    net.exchanger.setDiscoveryIntervalMs(60000);
    net.exchanger.setV2CommandTimeoutMs(20000);
    net.exchanger.startPolling();
    ASSERT_TRUE(waitUntil([&] { return net.started.count() == 1; }, 1000));

    const DeviceCommand first = v2Command(ip(52), 3, true);
    const DeviceCommand second = v2Command(ip(52), 4, true);
    const DeviceCommand withdrawn = v2Command(ip(52), 5, true);
    net.exchanger.sendCommand(first);
    net.exchanger.sendCommand(withdrawn);
    net.exchanger.sendCommand(second);
    ASSERT_TRUE(net.exchanger.isBusy(ip(52)));
    net.exchanger.cancelCommand(withdrawn); // leaves the queue without a signal

    // The device now speaks protocol 1.
    device.send(TestUdpDevice::v1Reply(5, 77, kUid), ip(51), device.discoveries.at(0).port);
    ASSERT_TRUE(waitUntil([&] { return net.timedOut.count() == 2; }, 2000));
    // The replaced object's time-outs travel through the event loop together: a third would be among them.
    ZuvTest::deliverPostedEvents();
    ASSERT_EQ(net.timedOut.count(), 2);
    // Time-outs arrive in the order the commands were sent, with the withdrawn one left out.
    EXPECT_EQ(net.timedOut.at(0).at(0).value<DeviceCommand>(), first);
    EXPECT_EQ(net.timedOut.at(1).at(0).value<DeviceCommand>(), second);
    // The device has a new protocol object straight away, and it starts idle: commands of the old
    // one are not carried over.
    ASSERT_NE(net.exchanger.protocolForAddress(ip(52)), nullptr);
    EXPECT_EQ(net.exchanger.protocolForAddress(ip(52))->protocolVersion(), 0);
    EXPECT_FALSE(net.exchanger.isBusy(ip(52)));
    EXPECT_EQ(net.started.count(), 2);
    EXPECT_EQ(net.started.at(1).at(2).toInt(), 0);
}

TEST(UdpExchangerProtocols, ProtocolOneDeviceTransfersBlocks)
{
    TestUdpDevice device(ip(54), kUid, 0);
    Network net({53}, device, 53, 0);
    // 604 bytes make one full block of 504 and a second of 100, so the transfer also covers a
    // short last block.
    const QByteArray expected = pattern(604, 5);
    quint16 seq = 0;
    // Plays the device's side of a block read in three steps: the read command is answered with an
    // announcement of blocks 0 and 1, the exchanger's request for both (mask 0x3) with the blocks
    // themselves, and its mask of 0, nothing left to fetch, with the final reply. Other packets
    // are ignored.
    device.onOther = [&](const TestUdpDevice::Received &r) {
        const QByteArray &d = r.data;
        if (d.size() == 12 && qFromLittleEndian<quint16>(d.constData()) == 0x30) {
            // A read with block transfer: announce two blocks.
            seq = qFromLittleEndian<quint16>(d.constData() + 10);
            device.send(Tebik::BlockTransfer::responsePacket(0x3), r.from, r.port);
        } else if (d.size() == 12 && qFromLittleEndian<quint16>(d.constData()) == Tebik::BlockTransfer::ResponseMarker) {
            const quint64 mask = qFromLittleEndian<quint64>(d.constData() + 2);
            if (mask == 0x3) {
                // Each packet is the marker, one byte with the block number, and the data. For n =
                // 1, mid(504, 504) stops at the end of the array and gives the remaining 100
                // bytes.
                for (int n = 0; n < 2; ++n)
                    device.send(Tebik::BlockTransfer::blockMarker() + QByteArray(1, char(n)) + expected.mid(n * 504, 504),
                                r.from, r.port);
            } else if (mask == 0) {
                device.send(TestUdpDevice::v1Reply(0x30, seq, kUid), r.from, r.port);
            }
        }
    };
    net.exchanger.startPolling();
    ASSERT_TRUE(waitUntil([&] { return net.started.count() == 1; }, 1000));
    const QByteArray discovery = device.discoveries.at(0).data;
    ASSERT_EQ(discovery.size(), 12);
    // The last four bytes are left out of this comparison; only the size and the first eight are
    // fixed here.
    EXPECT_EQ(discovery.left(8), QByteArray::fromHex("00000000ffffffff"));
    EXPECT_EQ(net.started.at(0).at(2).toInt(), 0);

    const DeviceCommand read = v1Command(ip(54), 0x0005);
    net.exchanger.sendCommand(read);
    ASSERT_TRUE(waitUntil([&] { return net.responses.count() == 1; }, 3000));
    EXPECT_EQ(net.responses.at(0).at(0).value<DeviceCommand>(), read);
    EXPECT_EQ(net.responses.at(0).at(2).toByteArray(), expected);
}

TEST(UdpExchangerProtocols, ProtocolOneDiscoveryAnswerOfAProtocolTwoDevice)
{
    // The device answers the protocol-1 discovery, naming protocol 2 in byte 10.
    TestUdpDevice device(ip(61), kUid, 1);
    // Discovery goes out in the protocol 1 form, but the version named in the answer decides which
    // protocol object is made. That is why version 1 is announced and the protocol 2 command below
    // is accepted.
    Network net({60}, device, 60, 0);
    net.exchanger.startPolling();
    ASSERT_TRUE(waitUntil([&] { return net.started.count() == 1; }, 1000));
    EXPECT_EQ(device.discoveries.at(0).data.size(), 12);
    EXPECT_EQ(net.started.at(0).at(2).toInt(), 1);
    ASSERT_NE(net.exchanger.protocolForAddress(ip(61)), nullptr);
    EXPECT_EQ(net.exchanger.protocolForAddress(ip(61))->protocolVersion(), 1);

    const DeviceCommand plain = v2Command(ip(61), 3, true);
    net.exchanger.sendCommand(plain);
    ASSERT_TRUE(waitUntil([&] { return net.responses.count() == 1; }, 2000));
    EXPECT_EQ(net.responses.at(0).at(0).value<DeviceCommand>(), plain);
    EXPECT_TRUE(net.timedOut.isEmpty());
}

TEST(UdpExchangerInterfaces, FollowsInterfacesAndHonoursTheBindAddress)
{
    TestUdpDevice device(ip(57), kUid);
    {
        // Without a bind address, each listed interface that has a broadcast address gets a
        // socket. The inner scope closes these sockets before the second exchanger opens its own.
        Network net({55}, device);
        net.exchanger.setDiscoveryIntervalMs(40);
        net.exchanger.startPolling();
        EXPECT_TRUE(net.exchanger.socketAddresses().contains(ip(55)));
        EXPECT_FALSE(net.exchanger.socketAddresses().contains(ip(56)));
        net.interfaces.append(loopbackInterface(56));
        EXPECT_TRUE(waitUntil([&] { return net.exchanger.socketAddresses().contains(ip(56)); }, 2000));
        // An entry without a broadcast address gets no socket.
        auto noBroadcast = loopbackInterface(58);
        noBroadcast.entry.setBroadcast(QHostAddress());
        net.interfaces.append(noBroadcast);
        // Taken after the entry was added, so a higher count proves that the exchanger has been
        // handed a list with that entry in it. Without this wait, the missing socket could simply
        // mean that it had not looked yet.
        const int listings = net.listings;
        ASSERT_TRUE(waitUntil([&] { return net.listings > listings; }, 5000)) << "the interfaces were looked at again";
        EXPECT_FALSE(net.exchanger.socketAddresses().contains(ip(58)));
    }
    {
        // Interface 59 is listed too but gets no socket, because the bind address limits the
        // exchanger to 58.
        Network bound({58, 59}, device, 58);
        bound.exchanger.startPolling();
        // The interface with the bind address, and the extra socket bound to it.
        EXPECT_EQ(bound.exchanger.socketAddresses(), (QList<QHostAddress>{ip(58), ip(58)}));
    }
    EXPECT_FALSE(IpDataExchanger::isLocalInterfaceAddress(QHostAddress(QHostAddress::LocalHost)));
}

// One datagram with the facts expected from it. What cannot be read is given as 0xFFFFFFFF for the
// id, 0xFFFF for the sequence number and -1 for the version.
struct ClassifyCase {
    const char *name;
    QByteArray data;
    quint32 uniqueId;
    quint16 seq;
    bool discovery;
    int version;
};

class UdpExchangerClassify : public ::testing::TestWithParam<ClassifyCase>
{
};

TEST_P(UdpExchangerClassify, ReadsSenderFacts)
{
    const ClassifyCase &c = GetParam();
    const auto info = IpDataExchanger::classifyDatagram(c.data, ip(40));
    EXPECT_EQ(info.address, ip(40));
    EXPECT_EQ(info.uniqueId, c.uniqueId);
    EXPECT_EQ(info.seqNumber, c.seq);
    EXPECT_EQ(info.isDiscoveryReply, c.discovery);
    EXPECT_EQ(info.version, c.version);
}

// Builds a protocol 2 reply: the RES flag is set, and type 0 makes it a discovery answer in the
// table below.
QByteArray v2Message(quint8 type, quint16 seq, quint32 uid)
{
    BasicHeader h;
    h.setType(type);
    h.setSeqNumber(seq);
    h.setUniqueId(uid);
    h.setFlag(BasicHeader::RES, true);
    return h.bytes();
}

// Protocol 2 messages without an id keep their number and version, whereas a shortened protocol 1
// reply, a protocol 1 command and block data yield nothing at all. A discovery answer's version is
// passed on as it stands, even the unknown 2; refusing it happens later, as the stray datagram
// test shows. GoogleTest builds test names from the name field, so each must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, UdpExchangerClassify,
    ::testing::Values(
        ClassifyCase{"v2Discovery", v2Message(0, 7, kUid), kUid, 7, true, 1},
        ClassifyCase{"v2Reply", v2Message(3, 8, kUid), kUid, 8, false, 1},
        ClassifyCase{"v2NoId", v2Message(3, 8, 0xFFFFFFFFu), 0xFFFFFFFFu, 8, false, 1},
        ClassifyCase{"v1Reply", TestUdpDevice::v1Reply(5, 9, kUid), kUid, 9, false, 0},
        ClassifyCase{"v1DiscoveryOfV1", TestUdpDevice::v1Reply(0, 9, kUid, 0), kUid, 9, true, 0},
        ClassifyCase{"v1DiscoveryOfV2", TestUdpDevice::v1Reply(0, 9, kUid, 1), kUid, 9, true, 1},
        ClassifyCase{"v1DiscoveryUnknownVersion", TestUdpDevice::v1Reply(0, 9, kUid, 2), kUid, 9, true, 2},
        ClassifyCase{"shortReply", TestUdpDevice::v1Reply(5, 9, kUid).left(11), 0xFFFFFFFFu, 0xFFFF, false, -1},
        ClassifyCase{"v1Command", Tebik::V1CommandHeader::makeBody(5, 1, 0), 0xFFFFFFFFu, 0xFFFF, false, -1},
        ClassifyCase{"v1BlockData", Tebik::BlockTransfer::blockMarker() + QByteArray(10, '\x01'), 0xFFFFFFFFu, 0xFFFF,
                     false, -1}),
    [](const ::testing::TestParamInfo<ClassifyCase> &info) { return std::string(info.param.name); });

} // namespace
