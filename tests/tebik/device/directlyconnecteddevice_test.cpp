// The directly connected device on the real exchangers: notifications sent
// as datagrams by the loopback device (and over a pseudo-terminal), and the
// requests it makes.
#include "tebik/device/directlyconnecteddevice.h"

#include "tebik/device/presets/presetlistsynceruserbase.h"
#include "tebik/protocol/abstractdevicecommandfactory.h"
#include "tebik/device/retrievedevicedatarequest.h"
#include "tebik/device/requests/simplecommandrequest.h"
#include "tebik/device/submitdevicedatarequest.h"
#include "tebik/protocol/transport/slipdataexchanger.h"

#include "logcapture.h"
#include "ptypair.h"
#include "requestspy.h"
#include "udpfixture.h"

#include <QSignalSpy>
#include <QtEndian>

using Tebik::BasicHeader;
using Tebik::ConnectionInfo;
using Tebik::DeviceData;
using Tebik::DirectlyConnectedDevice;
using Tebik::PresetInfoList;
using ZuvTest::LogCapture;
using ZuvTest::waitUntil;

namespace {

constexpr quint32 kUid = 0x5EED0081u;

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

BasicHeader notification(int type, const QByteArray &payload, quint32 uid = kUid, bool ntf = true)
{
    BasicHeader h;
    h.setType(quint8(type));
    h.setUniqueId(uid);
    h.setFlag(BasicHeader::NTF, ntf);
    h.appendPayload(payload);
    return h;
}

DeviceData::Block block(quint8 fill, quint32 firmware = 0x01020304)
{
    DeviceData::Block b;
    b.fill(fill);
    qToLittleEndian<quint32>(firmware, b.data() + 4);
    return b;
}

//! Commands of one message type the loopback device received.
int receivedOfType(const ZuvTest::TestUdpDevice &udpDevice, int type)
{
    int n = 0;
    for (const auto &r : udpDevice.received)
        if (r.data.size() >= 12 && r.data.at(1) == 1 && BasicHeader(r.data).type() == type)
            ++n;
    return n;
}

class UdpDevice : public ZuvTest::UdpExchangerFixture
{
protected:
    UdpDevice()
        : UdpExchangerFixture(80, 81, kUid)
    {
    }

    void SetUp() override
    {
        UdpExchangerFixture::SetUp();
        device = new DirectlyConnectedDevice(&exchanger, ConnectionInfo(ip(81)), kUid, 1, &owner);
    }

    //! The loopback device sends a message to the exchanger unasked.
    void deviceSends(const BasicHeader &h)
    {
        const auto &d = udpDevice.discoveries.last();
        udpDevice.send(h.bytes(), d.from, d.port);
    }

    //! Waits until the exchanger handled everything sent so far: a last marker notification arrives.
    void settle()
    {
        QSignalSpy spy(&exchanger, &Tebik::DeviceCommunicator::receivedNonResponse);
        deviceSends(notification(0x55, {}, 0xFFFF));
        ASSERT_TRUE(waitUntil([&] { return spy.count() >= 1; }, 2000));
    }

    QObject owner;
    DirectlyConnectedDevice *device = nullptr;
};

TEST_F(UdpDevice, RecallNotificationsGiveTheRecalledAndTheBaseIndex)
{
    QSignalSpy recalls(device, &Tebik::Device::recallNotificationReceived);
    deviceSends(notification(4, hex("00 03 05 07")));
    deviceSends(notification(4, hex("00 0C 05 07 02 03")));
    deviceSends(notification(4, hex("00 06 05 07")));
    ASSERT_TRUE(waitUntil([&] { return recalls.count() == 3; }, 2000));
    const struct {
        PresetInfoList::Index idx, base;
        bool dirty;
    } expected[] = {
        {{5, true, 0}, {5, true, 0}, true},
        {{5, false, 2}, {7, false, 3}, false},
        {{5, true, 0}, {7, false, 0}, false},
    };
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(recalls.at(i).at(0).value<PresetInfoList::Index>(), expected[i].idx) << i;
        EXPECT_EQ(recalls.at(i).at(1).value<PresetInfoList::Index>(), expected[i].base) << i;
        EXPECT_EQ(recalls.at(i).at(2).toBool(), expected[i].dirty) << i;
    }
}

TEST_F(UdpDevice, ShortRecallNotificationsAreDroppedWithAWarning)
{
    QSignalSpy recalls(device, &Tebik::Device::recallNotificationReceived);
    LogCapture log;
    deviceSends(notification(4, hex("00 03 05")));
    deviceSends(notification(4, hex("00 08 05 07 02")));
    settle();
    EXPECT_EQ(recalls.count(), 0);
    EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("Received presetRecall notification too small 3")));
    EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("Received presetRecallWithBanks notification too small 5")));
}

TEST_F(UdpDevice, LiveCommandsMarkThePresetDirtyBeforeTheyAreAnnounced)
{
    auto *syncer = new Tebik::PresetListSyncerUserBase(device);
    device->init(DeviceData({block(0)}), nullptr, nullptr, 1, {QByteArray()}, syncer);
    QStringList events;
    QObject::connect(syncer, &Tebik::PresetListSyncer::activePresetReferenceChanged,
                     [&](int, bool dirty) { events << QStringLiteral("dirty %1").arg(dirty); });
    QObject::connect(device, &DirectlyConnectedDevice::liveCmdGroupReceived,
                     [&](const Tebik::LiveCmdGroup &g) { events << QStringLiteral("group %1").arg(g.size()); });

    LogCapture log;
    deviceSends(notification(1, QByteArray())); // no entries
    settle();
    EXPECT_TRUE(events.isEmpty());
    EXPECT_TRUE(log.contains(QtDebugMsg, QStringLiteral("Ignoring unsupported live cmd from")));

    deviceSends(notification(1, QByteArray(32, '\0')));
    ASSERT_TRUE(waitUntil([&] { return events.size() == 2; }, 2000));
    EXPECT_EQ(events, (QStringList{QStringLiteral("dirty 1"), QStringLiteral("group 2")}));
}

TEST_F(UdpDevice, MonitoringNeedsNoNotificationFlagAndOtherMessagesAreIgnored)
{
    QSignalSpy monitoring(device, &Tebik::Device::receivedMonitoringData);
    QSignalSpy changed(device, &Tebik::Device::deviceDataChanged);
    QSignalSpy recalls(device, &Tebik::Device::recallNotificationReceived);
    LogCapture log;
    BasicHeader m = notification(10, hex("01 00 00 00"), kUid, false);
    m.setComponent(3);
    deviceSends(m);
    deviceSends(notification(10, hex("00 00")));                  // not parseable
    deviceSends(notification(4, hex("00 03 05 07"), kUid + 1));   // another device
    deviceSends(notification(4, hex("00 03 05 07"), kUid, false)); // no notification flag
    deviceSends(notification(2, QByteArray(70, '\0')));           // no processor
    deviceSends(notification(0x21, QByteArray()));                // unknown type
    settle();
    ASSERT_EQ(monitoring.count(), 1);
    EXPECT_EQ(monitoring.at(0).at(2).toInt(), 3);
    EXPECT_EQ(recalls.count(), 0);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("Received invalid MonitoringData from")));
    EXPECT_TRUE(log.contains(QtDebugMsg, QStringLiteral("Ignoring non-response non-notification from")));
    EXPECT_TRUE(log.contains(QtDebugMsg, QStringLiteral("Ignoring MsgDeviceData notification: no processor installed")));
    EXPECT_TRUE(log.contains(QtDebugMsg, QStringLiteral("Ignoring unsupported notification from")));
}

class FlagProcessor : public Tebik::DeviceNotificationProcessor
{
public:
    bool process(QByteArray payload, DeviceData &data, QList<QByteArray> &) override
    {
        if (payload.isEmpty() || payload.at(0) != 1)
            return false;
        data.first()[20] = 0x77;
        return true;
    }
};

TEST_F(UdpDevice, DeviceDataNotificationsGoThroughTheProcessor)
{
    device->init(DeviceData({block(0)}), nullptr, nullptr, 1, {QByteArray()}, nullptr);
    device->setNotificationProcessor(std::make_unique<FlagProcessor>());
    QSignalSpy changed(device, &Tebik::Device::deviceDataChanged);
    LogCapture log;
    deviceSends(notification(2, hex("02")));
    deviceSends(notification(2, hex("01")));
    ASSERT_TRUE(waitUntil([&] { return changed.count() == 1; }, 2000));
    EXPECT_EQ(device->deviceData().first()[20], 0x77);
    EXPECT_TRUE(log.contains(QtDebugMsg, QStringLiteral("Ignoring unsupported Tebik::DeviceData notification from")));
}

TEST_F(UdpDevice, ReportsFromAnotherAddressWithTheDevicesIdAreDropped)
{
    // Any host can write the device's unique id into a datagram.
    ZuvTest::TestUdpDevice impostor(ip(82), kUid);
    ASSERT_TRUE(impostor.bound);
    QSignalSpy recalls(device, &Tebik::Device::recallNotificationReceived);
    QSignalSpy glitches(device, &Tebik::Device::actionGlitch);
    const auto &d = udpDevice.discoveries.last();
    impostor.send(notification(4, hex("00 03 05 07")).bytes(), d.from, d.port);
    Q_EMIT exchanger.actionGlitch(notification(1, {}), ConnectionInfo(ip(82)));
    settle();
    EXPECT_EQ(recalls.count(), 0);
    EXPECT_EQ(glitches.count(), 0);
    Q_EMIT exchanger.actionGlitch(notification(1, {}), ConnectionInfo(ip(81)));
    EXPECT_EQ(glitches.count(), 1);
}

TEST_F(UdpDevice, AMovedDeviceListensToItsNewCommunicatorOnly)
{
    Tebik::SlipDataExchanger serial;
    device->setCommunicator(&serial);
    EXPECT_EQ(device->communicator(), &serial);
    QSignalSpy glitches(device, &Tebik::Device::actionGlitch);
    QSignalSpy recalls(device, &Tebik::Device::recallNotificationReceived);
    Q_EMIT exchanger.actionGlitch(notification(1, {}), ConnectionInfo(ip(81)));
    Q_EMIT exchanger.receivedNonResponse(notification(4, hex("00 03 05 07")), ConnectionInfo(ip(81)));
    EXPECT_EQ(glitches.count(), 0);
    EXPECT_EQ(recalls.count(), 0);
    Q_EMIT serial.actionGlitch(notification(1, {}), ConnectionInfo(ip(81)));
    Q_EMIT serial.receivedNonResponse(notification(4, hex("00 03 05 07")), ConnectionInfo(ip(81)));
    EXPECT_EQ(glitches.count(), 1);
    EXPECT_EQ(recalls.count(), 1);
}

TEST_F(UdpDevice, ConnectionOnlineAndProtocolChanges)
{
    QSignalSpy changed(device, &Tebik::Device::deviceDataChanged);
    QSignalSpy online(device, &Tebik::Device::onlineStateChanged);
    Tebik::AbstractDeviceCommandFactory *factory = device->commandFactories().first();
    device->setConnection(ConnectionInfo(ip(81)), 1);
    EXPECT_EQ(device->commandFactories().first(), factory);
    device->setConnection(ConnectionInfo(ip(81)), 0);
    EXPECT_EQ(device->protocolNo(), 0);
    EXPECT_EQ(changed.count(), 0);
    device->setConnection(ConnectionInfo(ip(83)), 1);
    EXPECT_EQ(device->protocolNo(), 1);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(device->connectionInfo(), ConnectionInfo(ip(83)));
    EXPECT_EQ(device->commandFactories().first()->connectionInfo(), ConnectionInfo(ip(83)));

    device->setOnline(true);
    EXPECT_EQ(online.count(), 0);
    device->setOnline(false);
    EXPECT_EQ(online.count(), 1);
    EXPECT_EQ(device->onlineComponents(), QBitArray(1, false));
}

TEST_F(UdpDevice, InitReadsEveryComponentAgainOnlyWithSeveralComponents)
{
    QSignalSpy received(device, &Tebik::Device::receivedDeviceData);
    device->init(DeviceData({block(1)}), nullptr, nullptr, 1, {QByteArray()}, nullptr);
    EXPECT_EQ(device->componentCount(), 1);
    device->init(DeviceData({block(1)}), nullptr, nullptr, 2, {QByteArray(), QByteArray()}, nullptr);
    EXPECT_EQ(device->componentCount(), 2);
    // One read command per component, the only reads sent.
    ASSERT_TRUE(waitUntil([&] { return receivedOfType(udpDevice, 2) == 2; }, 2000));
    settle();
    EXPECT_EQ(receivedOfType(udpDevice, 2), 2);
}

TEST_F(UdpDevice, BlockForSubmitTakesTheFirmwareWordOfTheDevice)
{
    device->init(DeviceData({block(0x11, 0x0A0B0C0D)}), nullptr, nullptr, 1, {QByteArray()}, nullptr);
    DeviceData::Block given = block(0x22, 0x01010101);
    given[3] = 0x33;
    given[8] = 0x44;
    DeviceData::Block expected = given;
    qToLittleEndian<quint32>(0x0A0B0C0D, expected.data() + 4);
    EXPECT_EQ(device->deviceDataBlockForSubmit(given, 0), expected);
}

TEST_F(UdpDevice, LiveSlotSubmissionsWaitLonger)
{
    auto *live = qobject_cast<Tebik::BasicRequest *>(
        device->createSubmitPresetRequest({QByteArray(8, '\1')}, PresetInfoList::Index{255, false, 0}, 0));
    auto *stored = qobject_cast<Tebik::BasicRequest *>(
        device->createSubmitPresetRequest({QByteArray(8, '\1')}, PresetInfoList::Index{255, true, 0}, 0));
    ASSERT_TRUE(live && stored);
    EXPECT_EQ(live->timeout(), 2000);
    EXPECT_EQ(stored->timeout(), 500);
    EXPECT_TRUE(live->isStarted());
    live->abort();
    stored->abort();
}

TEST_F(UdpDevice, DeviceDataSubmissionsAreReadBackWhateverTheOutcome)
{
    device->init(DeviceData({block(0)}), nullptr, nullptr, 1, {QByteArray()}, nullptr);
    for (bool reject : {false, true}) {
        udpDevice.rejectWith = [reject](const BasicHeader &cmd) -> std::optional<quint32> {
            if (reject && cmd.type() == 2 && !cmd.testFlag(BasicHeader::REQ))
                return 1u;
            return std::nullopt;
        };
        auto *submit = qobject_cast<Tebik::SubmitDeviceDataRequest *>(
            device->createSubmitDeviceDataRequest(DeviceData({block(0x42)}), QByteArray(), false, 0));
        ASSERT_TRUE(submit);
        ZuvTest::RequestSpy spy(submit);
        // Looked at while the submission ends: the read-back ends (and goes) soon after.
        bool readBack = false;
        QObject::connect(submit, &Tebik::AbstractRequest::finished, [&] { readBack = submit->readBackRequest(); });
        QObject::connect(submit, &Tebik::AbstractRequest::failed, [&] { readBack = submit->readBackRequest(); });
        ASSERT_TRUE(waitUntil([&] { return spy.endings() == 1; }, 3000)) << reject;
        EXPECT_EQ(spy.finished, reject ? 0 : 1);
        EXPECT_TRUE(readBack) << reject;
    }
}

TEST_F(UdpDevice, FirmwareUpdateSwitchComesBackUnstartedAndPinned)
{
    Tebik::SimpleCommandRequest *request = Tebik::createSwitchToFirmwareUpdateRequest(device, true);
    EXPECT_FALSE(request->isStarted());
    EXPECT_EQ(request->fixedLocalIp(), ip(80));
    delete request;
}

TEST(SerialDevice, RecallNotificationOverASerialLine)
{
    ZuvTest::PtyPair pty;
    ASSERT_FALSE(pty.location.isEmpty());
    Tebik::SlipDataExchanger serial;
    const ConnectionInfo port = ConnectionInfo::fromSerialLocation(pty.location);
    DirectlyConnectedDevice device(&serial, port, kUid, 1);
    QSignalSpy recalls(&device, &Tebik::Device::recallNotificationReceived);
    // The exchanger opens the port for the first command.
    device.requestDeviceData();
    ASSERT_EQ(pty.frames(1).size(), 1);
    pty.write(ZuvTest::slipFrame(ZuvTest::udpDatagram(notification(4, hex("00 03 05 07")).bytes(),
                                                     Tebik::SlipDataExchanger::DevicePort,
                                                     Tebik::SlipDataExchanger::OwnPort)));
    ASSERT_TRUE(waitUntil([&] { return recalls.count() == 1; }, 3000));
    EXPECT_EQ(recalls.at(0).at(0).value<PresetInfoList::Index>(), (PresetInfoList::Index{5, true, 0}));
}

} // namespace

namespace {

TEST_F(UdpDevice, AncillaryNotificationsAreHandledLikeTheirOwnMessages)
{
    QSignalSpy recalls(device, &Tebik::Device::recallNotificationReceived);
    LogCapture log;
    device->handleAncillaryNotification(
        Tebik::AbstractHeaderPtr(new BasicHeader(notification(4, hex("00 01 09 00")))));
    ASSERT_EQ(recalls.count(), 1);
    EXPECT_EQ(recalls.at(0).at(0).value<PresetInfoList::Index>(), (PresetInfoList::Index{9, false, 0}));
    EXPECT_TRUE(log.contains(QtDebugMsg, QStringLiteral("Received ancillary notification from")));
}

} // namespace
