/*
 * Runs the serial exchanger against a pseudo-terminal on which the test plays the device. Commands
 * leave as SLIP-framed UDP datagrams, which the fixture unpacks and checks, and its replies are
 * framed the same way and written back. Signal spies show how each command ended, and the busy
 * state shows whether the port still has work. Most tests alternate strictly between reading a
 * command and answering it, because the next queued command leaves only once the one before it has
 * ended.
 */
#include "tebik/protocol/transport/slipdataexchanger.h"

#include "tebik/protocol/v2/basicheader.h"

#include "postedevents.h"
#include "ptypair.h"
#include "testutil.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

using Tebik::BasicHeader;
using Tebik::DeviceCommand;
using Tebik::DeviceCommunicator;
using Tebik::SlipDataExchanger;
using ZuvTest::PtyPair;
using ZuvTest::waitUntil;

namespace {

constexpr quint32 kUid = 0x5EA1D00Du;

//! The exchanger on one end of a pseudo-terminal, the test playing the device on the other.
class SerialExchangerTest : public ::testing::Test
{
public:
    explicit SerialExchangerTest(int commandTimeoutMs = 40)
        : exchanger(new SlipDataExchanger)
        , sent(exchanger.get(), &DeviceCommunicator::cmdSent)
        , timedOut(exchanger.get(), &DeviceCommunicator::cmdTimedOut)
        , progressed(exchanger.get(), &DeviceCommunicator::cmdProgressed)
        , responses(exchanger.get(), &DeviceCommunicator::receivedResponse)
        , nonResponses(exchanger.get(), &DeviceCommunicator::receivedNonResponse)
        , glitches(exchanger.get(), &DeviceCommunicator::actionGlitch)
        , busyChanged(exchanger.get(), &SlipDataExchanger::portBusyChanged)
    {
        // Zero keeps the exchanger's own time-out, which the default timing class relies on.
        if (commandTimeoutMs > 0)
            exchanger->setCommandTimeoutMs(commandTimeoutMs);
    }

    DeviceCommand command(quint16 seq, bool request = true, quint8 type = 3, const QString &location = QString())
    {
        auto *h = new BasicHeader;
        h->initSimple(type);
        h->setSeqNumber(seq);
        h->setFlag(BasicHeader::EXP, true);
        h->setFlag(BasicHeader::REQ, request);
        return DeviceCommand(Tebik::ConnectionInfo::fromSerialLocation(location.isEmpty() ? pty.location : location),
                             Tebik::AbstractHeaderPtr(h));
    }

    // Unlike a bare notification, the default message has RES set; passing a flag list replaces
    // that default, so RES must then be named again if it is wanted.
    static BasicHeader message(quint16 seq, std::initializer_list<int> flags = {BasicHeader::RES},
                               quint32 uid = kUid, quint8 type = 3)
    {
        BasicHeader h;
        h.setType(type);
        h.setSeqNumber(seq);
        h.setUniqueId(uid);
        for (int f : flags)
            h.setFlag(f, true);
        return h;
    }

    //! Sends a datagram from the device's port to the exchanger's.
    void deviceSends(const QByteArray &payload)
    {
        // The device's port is the source and the exchanger's the destination, the reverse of what
        // deviceReceives() checks.
        pty.write(ZuvTest::slipFrame(ZuvTest::udpDatagram(payload, SlipDataExchanger::DevicePort,
                                                         SlipDataExchanger::OwnPort)));
    }
    void deviceSends(const BasicHeader &h) { deviceSends(h.bytes()); }

    //! The payloads of datagrams the device received, after checking their UDP headers.
    QList<BasicHeader> deviceReceives(int count, int ms = 3000)
    {
        QList<BasicHeader> out;
        for (const QByteArray &d : pty.frames(count, ms)) {
            // The UDP header holds source port, destination port and length at offsets 0, 2 and 4.
            // The length counts the header too, so it equals the size of the whole datagram.
            EXPECT_EQ(ZuvTest::be16(d, 0), SlipDataExchanger::OwnPort);
            EXPECT_EQ(ZuvTest::be16(d, 2), SlipDataExchanger::DevicePort);
            EXPECT_EQ(ZuvTest::be16(d, 4), d.size());
            // With a correct checksum included, the ones' complement sum comes to 0xFFFF.
            EXPECT_EQ(ZuvTest::onesSum(d), 0xFFFF);
            out << BasicHeader(d.mid(8));
        }
        return out;
    }

    //! Sends a command and checks that the device receives it.
    void sendAndExpect(const DeviceCommand &cmd)
    {
        // A failed ASSERT below returns from this helper only; the calling test carries on.
        exchanger->sendCommand(cmd);
        const QList<BasicHeader> got = deviceReceives(1);
        ASSERT_EQ(got.size(), 1);
        EXPECT_EQ(got.first().seqNumber(), cmd.header->seqNumber());
    }

    static quint16 seqOf(const QList<QVariant> &signalArgs)
    {
        return signalArgs.at(0).value<DeviceCommand>().header->seqNumber();
    }

    // Declared before the exchanger and so destroyed after it: the line outlives the object that
    // has it open.
    PtyPair pty;
    std::unique_ptr<SlipDataExchanger> exchanger;
    QSignalSpy sent;
    QSignalSpy timedOut;
    QSignalSpy progressed;
    QSignalSpy responses;
    QSignalSpy nonResponses;
    QSignalSpy glitches;
    QSignalSpy busyChanged;
};

TEST_F(SerialExchangerTest, CommandAndResponseOverTheLine)
{
    const DeviceCommand cmd = command(0x1234);
    exchanger->sendCommand(cmd);
    // The port is busy as soon as sendCommand() returns, before any event is processed.
    EXPECT_TRUE(exchanger->isPortBusy(pty.location));
    ASSERT_EQ(busyChanged.size(), 1);
    EXPECT_EQ(busyChanged.at(0).at(0).toString(), pty.location);

    const QList<BasicHeader> got = deviceReceives(1);
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got.first().bytes(), cmd.header->bytes());
    EXPECT_EQ(sent.size(), 1);

    deviceSends(message(0x1234));
    ASSERT_TRUE(waitUntil([&] { return responses.size() == 1; }, 3000));
    EXPECT_EQ(responses.at(0).at(0).value<DeviceCommand>(), cmd);
    EXPECT_EQ(responses.at(0).at(1).value<Tebik::AbstractHeaderPtr>()->uniqueId(), kUid);
    EXPECT_FALSE(exchanger->isPortBusy(pty.location));
    // One change when the port became busy, one when the response freed it.
    EXPECT_EQ(busyChanged.size(), 2);
    // Nothing in flight on the port, and time-outs already on their way delivered: none can come.
    ZuvTest::deliverPostedEvents();
    EXPECT_EQ(timedOut.size(), 0);
    EXPECT_EQ(responses.size(), 1);
}

TEST_F(SerialExchangerTest, UnopenablePortTimesOutAtOnceAndIsTriedAgain)
{
    // The link does not exist yet, so the first open fails. It is created later to make the same
    // location usable.
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("tty"));
    const DeviceCommand first = command(1, true, 3, link);
    exchanger->sendCommand(first);
    // No event processing in between: the time-out is reported synchronously.
    ASSERT_EQ(timedOut.size(), 1);
    EXPECT_EQ(timedOut.at(0).at(0).value<DeviceCommand>(), first);
    EXPECT_FALSE(exchanger->isPortBusy(link));
    EXPECT_EQ(busyChanged.size(), 0);
    EXPECT_EQ(sent.size(), 0);

    // The port stayed unknown, so the next command opens it afresh.
    ASSERT_TRUE(QFile::link(pty.location, link));
    exchanger->sendCommand(command(2, true, 3, link));
    // Still the one from the first command: a second failed open would have been reported by now.
    EXPECT_EQ(timedOut.size(), 1);
    const QList<BasicHeader> got = deviceReceives(1);
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got.first().seqNumber(), 2);
}

TEST_F(SerialExchangerTest, SecondCommandWaitsInTheSameProtocol)
{
    exchanger->sendCommand(command(1));
    exchanger->sendCommand(command(2));
    EXPECT_EQ(busyChanged.size(), 1);
    // A command leaves the moment it is sent: the second one has not, it waits in the queue.
    EXPECT_EQ(sent.size(), 1);
    QList<BasicHeader> got = deviceReceives(1);
    // Asks for no frame and does not wait, so a second command that had already slipped out would
    // raise the count above one.
    got += deviceReceives(0, 0);
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got.first().seqNumber(), 1);

    // The reply ends command 1, and only that lets command 2 onto the line.
    deviceSends(message(1));
    got = deviceReceives(1);
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got.first().seqNumber(), 2);
    deviceSends(message(2));
    ASSERT_TRUE(waitUntil([&] { return responses.size() == 2; }, 3000));
    EXPECT_EQ(seqOf(responses.at(0)), 1);
    EXPECT_EQ(seqOf(responses.at(1)), 2);
    EXPECT_FALSE(exchanger->isPortBusy(pty.location));
}

TEST_F(SerialExchangerTest, UnansweredCommandGivenUpOnceAfterFourSends)
{
    const DeviceCommand cmd = command(7);
    exchanger->sendCommand(cmd);
    ASSERT_TRUE(waitUntil([&] { return !timedOut.isEmpty(); }, 3000));
    // The first send and three repeats, each of which reached the device and was reported by
    // cmdSent.
    EXPECT_EQ(deviceReceives(4).size(), 4);
    EXPECT_EQ(sent.size(), 4);
    EXPECT_EQ(timedOut.at(0).at(0).value<DeviceCommand>(), cmd);
    EXPECT_FALSE(exchanger->isPortBusy(pty.location));
    ASSERT_EQ(busyChanged.size(), 2);
    EXPECT_EQ(busyChanged.at(1).at(0).toString(), pty.location);
    // Nothing in flight on the port, and time-outs already on their way delivered: no second one can come.
    ZuvTest::deliverPostedEvents();
    EXPECT_EQ(timedOut.size(), 1);
}

TEST_F(SerialExchangerTest, DeviceMessagesThatAreNoResponses)
{
    sendAndExpect(command(1));
    deviceSends(message(1));
    ASSERT_TRUE(waitUntil([&] { return responses.size() == 1; }, 3000));

    // A notification carries the next action number: no glitch.
    BasicHeader notification = message(0, {BasicHeader::NTF});
    notification.setActionNumber(0);
    deviceSends(notification);
    // A message that skips action numbers reveals a missed change.
    BasicHeader skipped = message(0, {BasicHeader::NTF});
    skipped.setActionNumber(5);
    deviceSends(skipped);
    // Neither a protocol-2 message nor long enough to be one.
    QByteArray otherProtocol = message(0, {BasicHeader::RES}).bytes();
    // Overwrites the second byte, which makes the message one of another protocol although its RES
    // flag is still set.
    otherProtocol[1] = 2;
    deviceSends(otherProtocol);
    deviceSends(message(0, {BasicHeader::RES}).bytes().left(11));
    // Sent last as a marker: messages are handled in order, so once this one is reported the two
    // unusable ones before it have been dealt with.
    BasicHeader last = message(9, {BasicHeader::NTF});
    last.setType(0x21);
    deviceSends(last);

    // Three of the five messages count: the notification, the one that skips numbers and the
    // marker. The skipping one is thus reported both here and as a glitch.
    ASSERT_TRUE(waitUntil([&] { return nonResponses.size() == 3; }, 3000));
    EXPECT_EQ(nonResponses.at(0).at(0).value<BasicHeader>().bytes(), notification.bytes());
    EXPECT_EQ(nonResponses.at(2).at(0).value<BasicHeader>().type(), 0x21);
    ASSERT_EQ(glitches.size(), 1);
    EXPECT_EQ(glitches.at(0).at(0).value<BasicHeader>().actionNumber(), 5);
    // The port is the sender: devices trust only reports from their own address.
    EXPECT_EQ(nonResponses.at(0).at(1).value<Tebik::ConnectionInfo>(), Tebik::ConnectionInfo::fromSerialLocation(pty.location));
    EXPECT_EQ(glitches.at(0).at(1).value<Tebik::ConnectionInfo>(), Tebik::ConnectionInfo::fromSerialLocation(pty.location));
    EXPECT_EQ(responses.size(), 1);
}

TEST_F(SerialExchangerTest, TypeZeroReplyNeverMatchesACommand)
{
    sendAndExpect(command(5));
    // Has the right sequence number and RES, but type 0. It goes first, so if it were accepted the
    // response checked below would have type 0 instead of 3.
    deviceSends(message(5, {BasicHeader::RES}, kUid, 0));
    deviceSends(message(5));
    ASSERT_TRUE(waitUntil([&] { return responses.size() == 1; }, 3000));
    EXPECT_EQ(responses.at(0).at(1).value<Tebik::AbstractHeaderPtr>()->type(), 3);
}

TEST_F(SerialExchangerTest, CancelledQueuedCommandNeverLeaves)
{
    exchanger->sendCommand(command(1));
    exchanger->sendCommand(command(2));
    exchanger->sendCommand(command(3));
    // This command is built anew with its own header, so cancelling must match by content and not
    // by object.
    exchanger->cancelCommand(command(2));
    // Locking and unlocking a network address must not disturb the commands queued for the serial
    // port.
    exchanger->lockSocket(QHostAddress::LocalHost);
    exchanger->unlockSocket(QHostAddress::LocalHost);
    ASSERT_EQ(deviceReceives(1).size(), 1);
    deviceSends(message(1));
    const QList<BasicHeader> got = deviceReceives(1);
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got.first().seqNumber(), 3);
    // Command 3 is on the line and unanswered.
    EXPECT_TRUE(exchanger->isPortBusy(pty.location));
}

// When the device behind the port answers with another unique id, the port
// and its protocol object are dropped: every command ends exactly once, and
// the next command opens the line again at once.
TEST_F(SerialExchangerTest, ChangedUniqueIdDropsPortAndEndsEachCommandOnce)
{
    // This first exchange makes kUid the known id of the device behind the port.
    sendAndExpect(command(1));
    deviceSends(message(1, {BasicHeader::RES}, kUid));
    ASSERT_TRUE(waitUntil([&] { return responses.size() == 1; }, 3000));

    exchanger->sendCommand(command(2));
    exchanger->sendCommand(command(3));
    ASSERT_EQ(deviceReceives(1).size(), 1);
    // The sequence number fits command 2, yet the other id makes this a different device: the
    // reply is not reported as a response, and commands 2 and 3 both time out.
    deviceSends(message(2, {BasicHeader::RES}, kUid + 1));
    ASSERT_TRUE(waitUntil([&] { return timedOut.size() >= 2; }, 3000));
    // The dropped protocol object reported its commands at once; those reports are on their way together.
    ZuvTest::deliverPostedEvents();
    // Waiting for at least two and then delivering the rest exposes a command that is reported
    // twice.
    ASSERT_EQ(timedOut.size(), 2);
    EXPECT_EQ(seqOf(timedOut.at(0)), 2);
    EXPECT_EQ(seqOf(timedOut.at(1)), 3);
    EXPECT_EQ(responses.size(), 1);
    EXPECT_FALSE(exchanger->isPortBusy(pty.location));
    EXPECT_TRUE(deviceReceives(0, 0).isEmpty());

    const DeviceCommand again = command(4);
    exchanger->sendCommand(again);
    // A failed open is reported before sendCommand() returns, so an unchanged count means the line
    // was opened.
    ASSERT_EQ(timedOut.size(), 2) << "the line could not be opened again";
    ASSERT_EQ(deviceReceives(1).size(), 1);
    // The id that caused the drop is accepted now, because the old one was forgotten along with
    // the port.
    deviceSends(message(4, {BasicHeader::RES}, kUid + 1));
    ASSERT_TRUE(waitUntil([&] { return responses.size() == 2; }, 3000));
    EXPECT_EQ(responses.at(1).at(0).value<DeviceCommand>(), again);
}

TEST_F(SerialExchangerTest, BlockDataWithEndAndEscBytesArrivesWhole)
{
    QByteArray data(700, '\0');
    // 0xC0 and 0xDB are SLIP's END and ESC and have to be escaped on the line. They alternate with
    // a counting byte, so lost or swapped data would show.
    for (int i = 0; i < data.size(); ++i)
        data[i] = char(i % 3 == 0 ? 0xC0 : i % 3 == 1 ? 0xDB : i);
    const DeviceCommand cmd = command(9);
    sendAndExpect(cmd);

    BasicHeader start = message(9, {BasicHeader::RES, BasicHeader::EXP, BasicHeader::BLS});
    start.insertBlockSize(quint32(data.size()));
    deviceSends(start);
    // The 700 bytes take two blocks, 512 and 188. The device sees three block messages: 0 and 1
    // ask for data, and 2 follows the last block, so the loop stops there without answering.
    for (int block = 0; block <= 2; ++block) {
        const QList<BasicHeader> got = deviceReceives(1);
        ASSERT_EQ(got.size(), 1) << block;
        ASSERT_TRUE(got.first().testFlag(BasicHeader::BLO));
        ASSERT_EQ(qFromLittleEndian<quint16>(got.first().payload().constData()), block);
        if (block == 2)
            break;
        BasicHeader h = message(9, {BasicHeader::RES, BasicHeader::EXP});
        // For block 1, mid(512, 512) yields just the 188 bytes that are left.
        h.makeBlockData(quint16(block), 2, data.mid(block * 512, 512));
        deviceSends(h);
    }
    ASSERT_TRUE(waitUntil([&] { return responses.size() == 1; }, 3000));
    EXPECT_EQ(responses.at(0).at(2).toByteArray(), data);
    EXPECT_FALSE(progressed.isEmpty());
}

TEST_F(SerialExchangerTest, DestroyedExchangerReportsNothingAndFreesTheLine)
{
    exchanger->sendCommand(command(1));
    exchanger->sendCommand(command(2));
    ASSERT_EQ(deviceReceives(1).size(), 1);
    // One command is in flight and one is queued at this point; neither may be reported as timed
    // out.
    exchanger.reset();
    // Whatever the destruction put on its way has arrived, or never will.
    ZuvTest::deliverPostedEvents();
    EXPECT_EQ(timedOut.size(), 0);

    SlipDataExchanger next;
    QSignalSpy nextTimedOut(&next, &DeviceCommunicator::cmdTimedOut);
    next.sendCommand(command(3));
    // Opening the same line again would fail at once if the destroyed exchanger still held it, so
    // the count is checked before events run.
    EXPECT_EQ(nextTimedOut.size(), 0);
    const QList<BasicHeader> got = deviceReceives(1);
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got.first().seqNumber(), 3);
}

//! The protocol objects' own 500 ms command time-out.
class SerialExchangerDefaultTiming : public SerialExchangerTest
{
public:
    SerialExchangerDefaultTiming() : SerialExchangerTest(0) {}
};

TEST_F(SerialExchangerDefaultTiming, UnansweredCommandGivenUp)
{
    exchanger->sendCommand(command(1));
    // Four sends of 500 ms each take about 2 s, well inside this limit.
    ASSERT_TRUE(waitUntil([&] { return !timedOut.isEmpty(); }, 5000));
    EXPECT_EQ(sent.size(), 4);
    EXPECT_EQ(deviceReceives(4).size(), 4);
}

} // namespace
