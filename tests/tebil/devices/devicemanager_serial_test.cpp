// The serial road of the device manager over a pseudo-terminal pair: the
// test's end of the pair carries SLIP frames of UDP datagrams to and from a
// MockDeviceHost. Network devices of these tests live on 127.0.0.156 (the
// manager) and 127.0.0.157; .158 only appears in reports.
#include "hostfixture.h"

#include "tebik/device/directlyconnecteddevice.h"
#include "tebik/protocol/transport/slipdataexchanger.h"

#include "logcapture.h"
#include "ptypair.h"
#include "requestspy.h"
#include "roundtrip.h"

#include <QTimer>

using HostTest::ip;
using HostTest::repo;
using ZuvTest::LogCapture;
using ZuvTest::waitUntil;

namespace {

constexpr quint32 SerialUid = 0x5EED0156u;

//! The device end of a serial line: the host's datagrams go out as SLIP frames and come back the same way.
class SerialHost
{
public:
    SerialHost()
    {
        host.setSender([this](const QByteArray &datagram) {
            pty.write(ZuvTest::slipFrame(ZuvTest::udpDatagram(datagram, Tebik::SlipDataExchanger::DevicePort,
                                                              Tebik::SlipDataExchanger::OwnPort)));
        });
        QObject::connect(&poll, &QTimer::timeout, [this] {
            for (const QByteArray &frame : pty.frames(0, 0)) {
                ++framesHeard;
                // Behind the 8-byte UDP head.
                if (frame.size() > 8)
                    host.receiveDatagram(frame.mid(8));
            }
        });
        poll.start(1);
    }

    ZuvTest::PtyPair pty;
    Tebil::MockDeviceHost host;
    QTimer poll;
    int framesHeard = 0;
};

class SerialRoad : public HostTest::HostFixture
{
protected:
    SerialRoad()
        : HostFixture(156, 157)
    {
        manager.slipExchanger()->setCommandTimeoutMs(150);
        // QSerialPortInfo is no meta type: a spy could not record the signal.
        QObject::connect(&manager, &Tebil::DeviceManager::deviceInitFailed, [this] { ++initFailures; });
    }

    //! Starts the serial read and waits for the announcement.
    Tebik::DirectlyConnectedDevice *initSerialAndWait()
    {
        manager.initSerialDevice(serial.pty.location);
        if (!waitUntil([&] { return found.count() >= 1; }, 3000))
            return nullptr;
        return qobject_cast<Tebik::DirectlyConnectedDevice *>(found.first().at(0).value<Tebik::Device *>());
    }

    SerialHost serial;
    int initFailures = 0;
};

TEST_F(SerialRoad, ADeviceOnAPortIsInitialisedAndAnnouncedOnce)
{
    HostTest::PlainMock onPort(72, SerialUid);
    serial.host.addComponent(&onPort);
    Tebik::DirectlyConnectedDevice *d = initSerialAndWait();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->uniqueId(), SerialUid);
    EXPECT_EQ(d->connectionInfo(), Tebik::ConnectionInfo::fromSerialLocation(serial.pty.location));
    EXPECT_EQ(d->communicator(), manager.slipExchanger());
    EXPECT_TRUE(d->isOnline());
    EXPECT_EQ(Tebik::rawDeviceTypeId(d), 72u);
    EXPECT_EQ(manager.syncManagerFor(d), nullptr);

    // Reading the port again updates the device without announcing it again.
    ZuvTest::RequestSpy again(manager.initSerialDevice(serial.pty.location));
    ASSERT_TRUE(waitUntil([&] { return again.endings() == 1; }, 3000));
    EXPECT_EQ(again.finished, 1);
    EXPECT_EQ(found.count(), 1);
    EXPECT_EQ(manager.devices().size(), 1);
}

TEST_F(SerialRoad, AFailedReadIsReportedOnceAndNotRetried)
{
    HostTest::PlainMock onPort(72, SerialUid);
    serial.host.addComponent(&onPort);
    serial.host.setSilent(true);
    manager.initSerialDevice(serial.pty.location);
    ASSERT_TRUE(waitUntil([&] { return initFailures == 1; }, 3000));
    const int heard = serial.framesHeard;
    EXPECT_EQ(heard, 4) << "the read and its three resends";

    // The serial road keeps no retry timer to ask: nothing may come within two of the network road's retry
    // intervals, where a retry would have come after the first.
    QTest::qWait(2 * RetryMs);
    EXPECT_EQ(initFailures, 1);
    EXPECT_EQ(serial.framesHeard, heard);
    EXPECT_EQ(found.count(), 0);
}

TEST_F(SerialRoad, ADeviceKnownOverTheNetworkKeepsItsObjectOnThePort)
{
    HostTest::PlainMock onNetwork(72, SerialUid);
    HostTest::PlainMock onPort(72, SerialUid);
    host.addComponent(&onNetwork);
    serial.host.addComponent(&onPort);
    auto *d = qobject_cast<Tebik::DirectlyConnectedDevice *>(startAndWaitFound());
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->connectionInfo().ipAddress, ip(157));

    ZuvTest::RequestSpy read(manager.initSerialDevice(serial.pty.location));
    // A device announced anew would be announced as the read ends.
    ASSERT_TRUE(waitUntil([&] { return read.endings() == 1; }, 3000));
    EXPECT_EQ(read.finished, 1);
    EXPECT_EQ(d->connectionInfo(), Tebik::ConnectionInfo::fromSerialLocation(serial.pty.location));
    EXPECT_EQ(d->communicator(), manager.slipExchanger());
    EXPECT_TRUE(d->isOnline());
    EXPECT_EQ(found.count(), 1);
    EXPECT_EQ(manager.devices().size(), 1);

    // Commands of the device now go over the line.
    const int serialCommands = serial.host.commands().size();
    d->requestDeviceData();
    EXPECT_TRUE(waitUntil([&] { return serial.host.commands().size() > serialCommands; }, 3000));
}

TEST_F(SerialRoad, ADeviceOnlineOnAPortOnlyRecordsANewNetworkAddress)
{
    HostTest::PlainMock onPort(72, SerialUid);
    serial.host.addComponent(&onPort);
    Tebik::DirectlyConnectedDevice *d = initSerialAndWait();
    ASSERT_NE(d, nullptr);

    LogCapture log;
    const int serialCommands = serial.host.commands().size();
    manager.registerNewProtocol(ip(158), SerialUid, 1);
    manager.onlineStateChanged(ip(158), SerialUid, 1, true);
    EXPECT_TRUE(log.contains(QtDebugMsg, QStringLiteral("now also found under")));
    EXPECT_TRUE(d->connectionInfo().isSerial());
    EXPECT_EQ(d->communicator(), manager.slipExchanger());
    EXPECT_TRUE(d->isOnline());
    // A working serial connection is not read again for a report from the network: a command sent over the
    // line now reaches the host behind such a read.
    ASSERT_TRUE(ZuvTest::roundTrip(d));
    EXPECT_EQ(found.count(), 1);
    EXPECT_EQ(serial.host.commands().size(), serialCommands + 1);
}

TEST_F(SerialRoad, AComponentCountBelowOneIsRaisedToOne)
{
    // From type 256 on the device data give the component count: here none.
    HostTest::PlainMock onPort(257, SerialUid, 0);
    serial.host.addComponent(&onPort);
    LogCapture log;
    Tebik::DirectlyConnectedDevice *d = initSerialAndWait();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(log.contains(QtCriticalMsg, QStringLiteral("components! Assuming 1 and trying to continue...")));
    EXPECT_EQ(d->componentCount(), 1);
}

} // namespace

TEST(SerialRoadTeardown, AManagerGoesCleanlyWhileAPulseWaitsOnTheLine)
{
    // A speaker module pulses its live mode as soon as it is found; the line then falls silent.
    SerialHost serial;
    HostTest::PlainMock onPort(257, SerialUid, 1);
    serial.host.addComponent(&onPort);
    auto manager = std::make_unique<Tebil::DeviceManager>(&repo(), ip(156));
    QSignalSpy found(manager.get(), &Tebil::DeviceManager::deviceFound);
    manager->initSerialDevice(serial.pty.location);
    ASSERT_TRUE(waitUntil([&] { return found.count() == 1; }, 3000));
    serial.host.setSilent(true);
    const int heard = serial.framesHeard;
    ASSERT_TRUE(waitUntil([&] { return serial.framesHeard > heard; }, 3000)) << "a command waits for its answer";

    // The waiting request fails as the line's exchanger goes, after the devices and sync managers.
    manager.reset();
    SUCCEED();
}
