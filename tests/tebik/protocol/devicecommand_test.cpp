/*
 * Checks how device commands and their targets compare, copy and print, and how a communicator's
 * signal travels through the event loop. Most commands here are built around a header from one
 * small helper, then compared, copied, stamped with an action number or turned into text. Two
 * facts run through the tests: equality looks at what a header contains, while copies of a command
 * point at one and the same header object. A change made through one copy therefore shows in the
 * others.
 */
#include "tebik/protocol/v2/basicheader.h"
#include "tebik/protocol/connectioninfo.h"
#include "tebik/protocol/devicecommand.h"
#include "tebik/protocol/v1/v1commandheader.h"

#include "testexchanger.h"
#include "testutil.h"

#include <QSerialPortInfo>
#include <QSignalSpy>

using Tebik::BasicHeader;
using Tebik::ConnectionInfo;
using Tebik::DeviceCommand;

namespace {

// Makes a new header object on each call, so two commands built from two calls can be equal only
// by header content, never by sharing a pointer. The type is fixed at 3, which the text test below
// relies on.
Tebik::AbstractHeaderPtr v2Header(quint16 seq, quint8 component = 0, const QByteArray &payload = QByteArray())
{
    auto *h = new BasicHeader;
    h->initSimple(3);
    h->setSeqNumber(seq);
    h->setComponent(component);
    if (!payload.isEmpty())
        h->appendPayload(payload.constData(), payload.size());
    return Tebik::AbstractHeaderPtr(h);
}

} // namespace

TEST(DeviceCommandConnectionInfo, EqualityAndText)
{
    const ConnectionInfo ip1(QHostAddress(QStringLiteral("10.0.0.5")));
    EXPECT_EQ(ip1, ConnectionInfo(QHostAddress(QStringLiteral("10.0.0.5"))));
    EXPECT_NE(ip1, ConnectionInfo(QHostAddress(QStringLiteral("10.0.0.6"))));
    EXPECT_FALSE(ip1.isSerial());
    EXPECT_EQ(ip1.toString(), QStringLiteral("10.0.0.5"));

    const auto ttyA = ConnectionInfo::fromSerialLocation(QStringLiteral("/dev/ttyUSB0"));
    EXPECT_TRUE(ttyA.isSerial());
    EXPECT_EQ(ttyA.toString(), QStringLiteral("ttyUSB0"));
    // The text shows just the last part of the path, but equality uses the whole location. Two
    // targets can therefore print alike and still differ, so the text must not serve as a key.
    EXPECT_NE(ttyA, ConnectionInfo::fromSerialLocation(QStringLiteral("/dev/other/ttyUSB0")))
        << "same port name, different location";
    EXPECT_NE(ttyA, ConnectionInfo::fromSerialLocation(QStringLiteral("/dev/TTYUSB0"))) << "case matters";

    EXPECT_EQ(ConnectionInfo(), ConnectionInfo());
    EXPECT_TRUE(ConnectionInfo().toString().isEmpty());
}

TEST(DeviceCommandConnectionInfo, PseudoTerminalIsNamedByItsLocation)
{
    // The system does not enumerate a pseudo-terminal, so its port info is null;
    // the location alone must still identify it as a serial device.
    const QString location = QStringLiteral("/dev/pts/987");
    EXPECT_TRUE(QSerialPortInfo(location).isNull());
    const auto info = ConnectionInfo::fromSerialLocation(location);
    EXPECT_TRUE(info.isSerial());
    EXPECT_TRUE(info.ipAddress.isNull());
    EXPECT_EQ(info.serialPort, location);
}

TEST(DeviceCommandRecord, FreshCommandDefaults)
{
    const DeviceCommand cmd(QHostAddress(QStringLiteral("10.0.0.1")), v2Header(1), "data");
    EXPECT_TRUE(cmd.localAddress.isNull());
    EXPECT_EQ(cmd.timeoutMs, 500);
    EXPECT_EQ(cmd.blockTimeoutMs, 500);
    EXPECT_EQ(cmd.blockData, QByteArray("data"));

    // The 500 ms time-outs come from the constructor that takes a target; a default-constructed
    // command leaves both at zero and has a null header.
    const DeviceCommand empty;
    EXPECT_FALSE(empty.header);
    EXPECT_EQ(empty.timeoutMs, 0);
    EXPECT_EQ(empty.blockTimeoutMs, 0);
}

TEST(DeviceCommandRecord, EqualityIgnoresLocalAddressAndTimeouts)
{
    const ConnectionInfo target(QHostAddress(QStringLiteral("10.0.0.1")));
    // The two headers are separate objects with the same content, so the equality below fails if
    // headers are compared by pointer.
    DeviceCommand a(target, v2Header(7, 1), "x");
    DeviceCommand b(target, v2Header(7, 1), "x");
    b.localAddress = QHostAddress(QStringLiteral("10.0.0.200"));
    b.timeoutMs = 9000;
    b.blockTimeoutMs = 1;
    EXPECT_EQ(a, b);

    struct Variant {
        const char *what;
        DeviceCommand cmd;
    };
    // Every row changes one part of command a and keeps the rest, so a failure names the part that
    // the comparison overlooks. The last row sets a null header against a real one.
    const Variant differing[] = {
        {"target", DeviceCommand(QHostAddress(QStringLiteral("10.0.0.2")), v2Header(7, 1), "x")},
        {"sequence number", DeviceCommand(target, v2Header(8, 1), "x")},
        {"component", DeviceCommand(target, v2Header(7, 2), "x")},
        {"block data", DeviceCommand(target, v2Header(7, 1), "y")},
        // A report of another command with the same number and component is not this one.
        {"header payload", DeviceCommand(target, v2Header(7, 1, QByteArray::fromHex("00070000")), "x")},
        {"no header", DeviceCommand(target, Tebik::AbstractHeaderPtr(), "x")},
    };
    for (const Variant &v : differing)
        EXPECT_NE(a, v.cmd) << v.what;
    // Null headers on both sides count as equal, so the comparison has to cope with a missing
    // header on either side.
    EXPECT_EQ(DeviceCommand(target, {}, "x"), DeviceCommand(target, {}, "x"));
}

TEST(DeviceCommandRecord, CopiesShareTheHeader)
{
    DeviceCommand a(QHostAddress(QStringLiteral("10.0.0.1")), v2Header(1));
    const DeviceCommand b = a;
    // The number is written into the shared header, so b changes as well although only a was
    // stamped. A caller who needs an independent command must give it a header of its own.
    a.setActionNumber(42);
    auto *h = static_cast<BasicHeader *>(b.header.data());
    EXPECT_TRUE(h->testFlag(BasicHeader::ANS));
    EXPECT_EQ(h->actionNumber(), 42);
}

TEST(DeviceCommandRecord, ActionNumberOnlyStampsProtocolTwoHeaders)
{
    const QByteArray body = Tebik::V1CommandHeader::makeBody(1, 0, 0);
    DeviceCommand v1(QHostAddress(QStringLiteral("10.0.0.1")),
                     Tebik::AbstractHeaderPtr(new Tebik::V1CommandHeader(body, 2)));
    // Taking the full byte image beforehand shows that no byte of the protocol 1 header changes,
    // not merely that one field stays put.
    const QByteArray before = v1.header->bytes();
    v1.setActionNumber(5);
    EXPECT_EQ(v1.header->bytes(), before);

    DeviceCommand none(QHostAddress(QStringLiteral("10.0.0.1")), {});
    none.setActionNumber(5); // must not crash
    EXPECT_FALSE(none.header);
}

TEST(DeviceCommandRecord, TextNamesTargetAndHeader)
{
    const DeviceCommand cmd(QHostAddress(QStringLiteral("10.1.2.3")), v2Header(0x20, 1));
    EXPECT_EQ(cmd.toString(), QStringLiteral("DeviceCommand(10.1.2.3, BH(type=0x3 (), seq=0x20, uid=0x0, cpnt=1))"));
}

TEST(DeviceCommandCommunicator, SignalsTravelQueued)
{
    ZuvTest::TestExchanger exchanger;

    QObject receiver;
    DeviceCommand got;
    Tebik::AbstractHeaderPtr gotHeader;
    QByteArray gotData;
    QObject::connect(
        &exchanger, &Tebik::DeviceCommunicator::receivedResponse, &receiver,
        [&](const DeviceCommand &cmd, const Tebik::AbstractHeaderPtr &header, const QByteArray &data) {
            got = cmd;
            gotHeader = header;
            gotData = data;
        },
        Qt::QueuedConnection);
    // A queued connection copies the arguments into an event, which works only if their types are
    // known to Qt's meta-type system; otherwise nothing would arrive below.
    const DeviceCommand cmd(QHostAddress(QStringLiteral("10.0.0.1")), v2Header(3));
    Q_EMIT exchanger.receivedResponse(cmd, cmd.header, QByteArray("abc"));
    // Still null right after the emit: the slot must not run before the event loop does.
    EXPECT_FALSE(gotHeader);
    QCoreApplication::processEvents();
    EXPECT_EQ(got, cmd);
    EXPECT_EQ(gotHeader, cmd.header);
    EXPECT_EQ(gotData, QByteArray("abc"));

    // The base keeps socket pinning a no-op.
    exchanger.lockSocket(QHostAddress(QStringLiteral("10.0.0.1")));
    exchanger.unlockSocket(QHostAddress(QStringLiteral("10.0.0.1")));
}
