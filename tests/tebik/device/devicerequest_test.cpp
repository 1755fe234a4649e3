// Device requests through the real UDP exchanger against a loopback device.
#include "tebik/device/requests/devicerequest.h"

#include "tebik/device/requests/simplecommandrequest.h"
#include "tebik/protocol/v2/basicheader.h"
#include "tebik/protocol/transport/ipdataexchanger.h"

#include "netlogcapture.h"
#include "requestfixture.h"
#include "udpfixture.h"
#include "waituntil.h"

#include <QSignalSpy>

using Tebik::AbstractRequest;
using Tebik::BasicHeader;
using Tebik::DeviceCommand;
using Tebik::IpDataExchanger;
using Tebik::SimpleCommandRequest;
using LogCapture = ZuvTest::LevelLogCapture;
using ZuvTest::pump;
using ZuvTest::RequestSpy;
using ZuvTest::TestDevice;
using ZuvTest::TestUdpDevice;
using ZuvTest::waitUntil;

namespace {

constexpr quint32 kUid = 0x5EED0071u;

QByteArray pattern(int size)
{
    QByteArray data(size, '\0');
    for (int i = 0; i < size; ++i)
        data[i] = char((i * 7 + i / 512) & 0xFF);
    return data;
}

//! Keeps the block data of the answers it receives.
class BlockReadRequest : public Tebik::DeviceRequest
{
public:
    using Tebik::DeviceRequest::DeviceRequest;
    QList<DeviceCommand> createCommands(const Tebik::AbstractDeviceCommandFactory *factory) override
    {
        return factory->retrieveDeviceData();
    }
    void handleResponse(Tebik::AbstractHeaderPtr, QByteArray blockData) override
    {
        received.append(blockData);
        if (received.size() == sentCount())
            finish();
    }
    QList<QByteArray> received;
};

class UdpDeviceRequest : public ZuvTest::UdpExchangerFixture
{
protected:
    UdpDeviceRequest()
        : UdpExchangerFixture(70, 71, kUid)
    {
    }

    //! The protocol-2 commands the device received, without discovery.
    QList<BasicHeader> commandsReceived() const
    {
        QList<BasicHeader> commands;
        for (const TestUdpDevice::Received &r : udpDevice.received) {
            const BasicHeader h(r.data);
            if (h.type() != 0 && !h.testFlag(BasicHeader::BLO))
                commands.append(h);
        }
        return commands;
    }

    TestDevice device{&exchanger, Tebik::ConnectionInfo(ip(71)), 1};
};

TEST_F(UdpDeviceRequest, MultiBlockAnswerReachesTheRequestWhole)
{
    udpDevice.readType = 2; // device data
    udpDevice.served = pattern(1300);
    auto *request = new BlockReadRequest(&device);
    RequestSpy spy(request);
    QList<QByteArray> received;
    QObject::connect(request, &AbstractRequest::finished, request, [&] { received = request->received; });
    request->start();
    ASSERT_TRUE(waitUntil([&] { return spy.endings() == 1; }, 5000));
    EXPECT_EQ(spy.finished, 1);
    EXPECT_EQ(received, QList<QByteArray>{udpDevice.served});
    ASSERT_FALSE(spy.progressed.isEmpty());
    EXPECT_DOUBLE_EQ(spy.progressed.last(), 1.0);
    const QList<BasicHeader> commands = commandsReceived();
    ASSERT_EQ(commands.size(), 1);
    EXPECT_EQ(commands.first().type(), 2);
}

TEST_F(UdpDeviceRequest, SilentDeviceTimesOutAfterTheResends)
{
    // With the real command time-out of 500 ms.
    udpDevice.answerCommands = false;
    auto *request = new SimpleCommandRequest(&device, [](const Tebik::AbstractDeviceCommandFactory *f) {
        return QList<DeviceCommand>{f->identify(255)};
    });
    RequestSpy spy(request);
    request->start();
    ASSERT_TRUE(waitUntil([&] { return spy.endings() == 1; }, 5000));
    EXPECT_EQ(spy.failed, QList<AbstractRequest::FailureReason>{AbstractRequest::TimedOut});
    // The first send and three resends of the same command, and no more from the request.
    ASSERT_TRUE(trafficArrived());
    const QList<BasicHeader> commands = commandsReceived();
    ASSERT_EQ(commands.size(), 4);
    for (const BasicHeader &h : commands)
        EXPECT_EQ(h.bytes(), commands.first().bytes());
}

TEST_F(UdpDeviceRequest, FixedLocalIpGoesIntoLaterCommands)
{
    QSignalSpy sent(&exchanger, &Tebik::DeviceCommunicator::cmdSent);
    auto *request = new SimpleCommandRequest(&device, [](const Tebik::AbstractDeviceCommandFactory *f) {
        return QList<DeviceCommand>{f->identify(0), f->identify(1)};
    });
    RequestSpy spy(request);
    LogCapture log;
    request->fixLocalIp();
    EXPECT_EQ(request->fixedLocalIp(), ip(70));
    EXPECT_TRUE(log.contains(QStringLiteral("Fixing local ip for DeviceRequest to 127.0.0.70"), QtDebugMsg));
    request->start();
    ASSERT_TRUE(waitUntil([&] { return spy.endings() == 1; }, 5000));
    EXPECT_EQ(spy.finished, 1);
    ASSERT_EQ(sent.count(), 2);
    for (const QList<QVariant> &args : qAsConst(sent))
        EXPECT_EQ(args.at(0).value<DeviceCommand>().localAddress, ip(70));
}

TEST(SerialDeviceRequest, FixLocalIpRetainsNothing)
{
    ZuvTest::ScriptedCommunicator communicator;
    TestDevice device(&communicator, Tebik::ConnectionInfo::fromSerialLocation(QStringLiteral("/dev/ttyTEST0")), 1);
    auto *request = new SimpleCommandRequest(&device, [](const Tebik::AbstractDeviceCommandFactory *f) {
        return QList<DeviceCommand>{f->identify(0)};
    });
    LogCapture log;
    request->fixLocalIp();
    EXPECT_TRUE(log.contains(QStringLiteral("No IP to retain."), QtDebugMsg));
    EXPECT_TRUE(request->fixedLocalIp().isNull());
    request->start();
    pump();
    ASSERT_EQ(communicator.queued.size(), 1);
    EXPECT_TRUE(communicator.queued.first().localAddress.isNull());
    request->abort();
    pump();
}

} // namespace
