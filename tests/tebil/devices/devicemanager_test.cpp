// The device manager over the real UDP exchanger against loopback devices on
// 127.0.0.140 (the manager) and 127.0.0.141 to .149 (devices).
#include "tebil/devices/devicemanager.h"

#include "tebik/config/dcruniversal.h"
#include "tebik/device/directlyconnecteddevice.h"
#include "tebik/protocol/transport/ipdataexchanger.h"
#include "tebil/devices/syncmanageramp.h"
#include "tebil/devices/syncmanageramp2.h"
#include "tebil/devices/syncmanagerspeaker.h"
#include "tebil/mock/amp2descriptionblob.h"

#include "logcapture.h"
#include "roundtrip.h"
#include "testudpdevice.h"
#include "waituntil.h"

#include <QElapsedTimer>
#include <QNetworkAddressEntry>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

using Tebil::DeviceManager;
using ZuvTest::LogCapture;
using ZuvTest::TestUdpDevice;
using ZuvTest::waitUntil;

namespace {

constexpr quint32 kUid = 0x5EED0140u;
constexpr int kRetryMs = 400;

QHostAddress ip(int n)
{
    return QHostAddress(QStringLiteral("127.0.0.%1").arg(n));
}

const Tebil::DCRUniversal &repository()
{
    static const Tebil::DCRUniversal repo;
    return repo;
}

//! The device-data answer of a one-component device of the type: prefix, block, description blob.
QByteArray deviceDataAnswer(quint16 typeId)
{
    QByteArray answer(2 + 68, '\0');
    answer[2] = char(typeId & 0xFF);
    answer[3] = char(typeId >> 8);
    return answer + Tebil::amp2InitialDescriptionBlob(1);
}

bool isDeviceDataRead(const TestUdpDevice::Received &r)
{
    return r.data.size() >= 12 && r.data.at(1) == 1 && Tebik::BasicHeader(r.data).type() == 2
        && !Tebik::BasicHeader(r.data).testFlag(Tebik::BasicHeader::BLO);
}

class DeviceManagerUdp : public ::testing::Test
{
protected:
    DeviceManagerUdp()
        : manager(&repository(), ip(140))
    {
        QNetworkAddressEntry entry;
        entry.setIp(ip(140));
        entry.setNetmask(QHostAddress(QStringLiteral("255.0.0.0")));
        entry.setBroadcast(QHostAddress(QStringLiteral("127.255.255.255")));
        manager.ipExchanger()->setInterfaceLister(
            [entry] { return QList<Tebik::IpDataExchanger::LocalInterface>{{QStringLiteral("test140"), entry}}; });
        manager.ipExchanger()->setDevicePort(device.port());
        manager.ipExchanger()->setDiscoveryTargets({device.address()});
        manager.ipExchanger()->setDiscoveryIntervalMs(200);
        manager.ipExchanger()->setV2CommandTimeoutMs(200);
        manager.setRetryIntervalMs(kRetryMs);
        device.readType = 2;
    }

    //! Polls and waits for the device to be announced.
    Tebik::Device *startAndWaitFound()
    {
        manager.initIpPolling();
        if (!waitUntil([&] { return found.count() >= 1; }, 5000))
            return nullptr;
        return found.first().at(0).value<Tebik::Device *>();
    }

    int deviceDataReads() const
    {
        return int(std::count_if(device.received.begin(), device.received.end(), isDeviceDataRead));
    }

    TestUdpDevice device{ip(141), kUid};
    DeviceManager manager;
    QSignalSpy found{&manager, &DeviceManager::deviceFound};
};

enum class Family { None, Amp, Speaker, Amp2 };

struct FamilyCase {
    quint16 typeId;
    Family family;
};

class DeviceManagerFamilies : public DeviceManagerUdp, public ::testing::WithParamInterface<FamilyCase>
{
};

TEST_P(DeviceManagerFamilies, DiscoveredDeviceIsInitialisedAndGetsItsFamilysSyncManager)
{
    device.served = deviceDataAnswer(GetParam().typeId);
    Tebik::Device *d = startAndWaitFound();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->uniqueId(), kUid);
    EXPECT_EQ(d->connectionInfo().ipAddress, ip(141));
    EXPECT_EQ(Tebik::rawDeviceTypeId(d), GetParam().typeId);
    EXPECT_TRUE(manager.devices().contains(d));

    Tebil::SyncManagerBase *sync = manager.syncManagerFor(d);
    switch (GetParam().family) {
    case Family::None:
        EXPECT_EQ(sync, nullptr);
        break;
    case Family::Amp:
        EXPECT_NE(qobject_cast<Tebil::SyncManagerAmp *>(sync), nullptr);
        break;
    case Family::Speaker:
        EXPECT_NE(qobject_cast<Tebil::SyncManagerSpeaker *>(sync), nullptr);
        break;
    case Family::Amp2:
        EXPECT_NE(qobject_cast<Tebil::SyncManagerAmp2 *>(sync), nullptr);
        break;
    }
    // Only devices with custom controls get a resource state.
    EXPECT_EQ(manager.resourceStateFor(d) != nullptr, GetParam().family == Family::Amp2);
    if (sync) {
        // The manager holds the connection, the preset list and the device data for good.
        for (int category : {0, 1, 2})
            EXPECT_TRUE(sync->isHeld(category)) << category;
        EXPECT_EQ(sync->device(), d);
    }

    // Announced once: further discovery answers only keep the device online.
    const int discoveries = device.discoveries.size();
    ASSERT_TRUE(waitUntil([&] { return device.discoveries.size() >= discoveries + 2; }, 5000));
    // The device answered them before it answers a command sent now, and a read they set off goes before it.
    ASSERT_TRUE(ZuvTest::roundTrip(d));
    EXPECT_EQ(found.count(), 1);
    EXPECT_EQ(manager.devices().size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Types, DeviceManagerFamilies,
                         ::testing::Values(FamilyCase{72, Family::None}, FamilyCase{65, Family::Amp},
                                           FamilyCase{257, Family::Speaker}, FamilyCase{176, Family::Amp2},
                                           FamilyCase{177, Family::Amp2}));

TEST_F(DeviceManagerUdp, FailedReadsAreRetriedAfterTheRetryIntervalUntilOneSucceeds)
{
    device.served = deviceDataAnswer(72);
    device.answerCommands = false;
    QElapsedTimer clock;
    // First arrival of every read by its sequence number: retransmissions keep theirs.
    QMap<quint16, qint64> firstSeen;
    auto collect = [&] {
        for (const TestUdpDevice::Received &r : qAsConst(device.received)) {
            const quint16 seq = Tebik::BasicHeader(r.data).seqNumber();
            if (isDeviceDataRead(r) && !firstSeen.contains(seq))
                firstSeen.insert(seq, clock.elapsed());
        }
    };
    clock.start();
    manager.initIpPolling();
    // Groups of reads that start together; the retries come after the first group.
    auto groups = [&] {
        QList<QList<qint64>> result;
        QList<qint64> times = firstSeen.values();
        std::sort(times.begin(), times.end());
        for (qint64 t : times) {
            if (result.isEmpty() || t - result.last().last() >= kRetryMs)
                result.append(QList<qint64>{t});
            else
                result.last().append(t);
        }
        return result;
    };
    ASSERT_TRUE(waitUntil(
        [&] {
            collect();
            return groups().size() >= 3;
        },
        10000));
    EXPECT_EQ(found.count(), 0);
    const QList<QList<qint64>> seen = groups();
    // One retry timer per device however many reads failed together: each retry is a single read.
    for (int i = 1; i < seen.size(); ++i)
        EXPECT_EQ(seen.at(i).size(), 1) << i;

    device.answerCommands = true;
    ASSERT_TRUE(waitUntil([&] { return found.count() == 1; }, 5000));
    // Nothing may follow: a retry left behind would come within a retry interval, and be announced.
    QTest::qWait(2 * kRetryMs);
    EXPECT_EQ(found.count(), 1);
}

TEST_F(DeviceManagerUdp, UnsupportedProtocolVersionIsIgnored)
{
    LogCapture log;
    manager.onlineStateChanged(ip(141), kUid, 0, true);
    manager.registerNewProtocol(ip(141), kUid, 0);
    EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("onlineStateChanged: Ignoring unsupported pv#")));
    EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("registerNewProtocol: Ignoring unsupported pv#")));
    EXPECT_EQ(deviceDataReads(), 0);
    // Nothing may follow: a read made now would go out at once, and again after a retry interval.
    QTest::qWait(kRetryMs);
    EXPECT_EQ(deviceDataReads(), 0);
}

TEST_F(DeviceManagerUdp, OfflineReportForAnUnknownUninitialisedDeviceIsLoggedAsCritical)
{
    LogCapture log;
    manager.onlineStateChanged(ip(141), kUid, 1, false);
    EXPECT_TRUE(log.contains(QtCriticalMsg, QStringLiteral("not found in uninitialized list.")));
    EXPECT_TRUE(manager.devices().isEmpty());
}

TEST_F(DeviceManagerUdp, DeviceMovingToAnotherAddressIsFollowedAndAnOldOfflineReportIgnored)
{
    device.served = deviceDataAnswer(72);
    auto *d = qobject_cast<Tebik::DirectlyConnectedDevice *>(startAndWaitFound());
    ASSERT_NE(d, nullptr);

    // The same device answers from another address and the first one falls silent.
    TestUdpDevice moved(ip(142), kUid, 1, device.port());
    ASSERT_TRUE(moved.bound);
    moved.readType = 2;
    moved.served = device.served;
    device.setSilent(true);
    manager.ipExchanger()->setDiscoveryTargets({ip(141), ip(142)});
    ASSERT_TRUE(waitUntil([&] { return d->connectionInfo().ipAddress == ip(142); }, 5000));
    ASSERT_TRUE(waitUntil([&] { return std::count_if(moved.received.begin(), moved.received.end(),
                                                     isDeviceDataRead) >= 1; },
                          3000));
    EXPECT_TRUE(d->isOnline());

    manager.onlineStateChanged(ip(141), kUid, 1, false);
    EXPECT_TRUE(d->isOnline());
    EXPECT_EQ(d->connectionInfo().ipAddress, ip(142));
    EXPECT_EQ(found.count(), 1);
}

TEST_F(DeviceManagerUdp, SilenceTakesTheDeviceOfflineAndItsNextAnswerBringsItBackWithARead)
{
    manager.ipExchanger()->setOnlineTimeoutMs(800);
    device.served = deviceDataAnswer(72);
    auto *d = qobject_cast<Tebik::DirectlyConnectedDevice *>(startAndWaitFound());
    ASSERT_NE(d, nullptr);

    device.setSilent(true);
    ASSERT_TRUE(waitUntil([&] { return !d->isOnline(); }, 5000));
    const int reads = deviceDataReads();
    device.setSilent(false);
    ASSERT_TRUE(waitUntil([&] { return d->isOnline(); }, 5000));
    EXPECT_TRUE(waitUntil([&] { return deviceDataReads() > reads; }, 3000));
    EXPECT_EQ(found.count(), 1);
}

TEST_F(DeviceManagerUdp, LookupsAnswerNullForUnknownDevicesAndReachabilityFollowsTheConnection)
{
    device.served = deviceDataAnswer(72);
    Tebik::Device *d = startAndWaitFound();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(manager.syncManagerFor(nullptr), nullptr);
    EXPECT_EQ(manager.resourceStateFor(nullptr), nullptr);
    EXPECT_EQ(manager.resourceStateFor(d), nullptr);

    EXPECT_FALSE(manager.canReach(Tebik::ConnectionInfo()));
    EXPECT_TRUE(manager.canReach(Tebik::ConnectionInfo(ip(141))));
}

TEST_F(DeviceManagerUdp, AboutToQuitSendsTheLeaveCommandOfALiveAmp2)
{
    device.served = deviceDataAnswer(176);
    Tebik::Device *d = startAndWaitFound();
    ASSERT_NE(d, nullptr);
    Tebil::SyncManagerBase *sync = manager.syncManagerFor(d);
    ASSERT_NE(sync, nullptr);
    // The leave command goes only from a pulsing connection.
    ASSERT_TRUE(waitUntil([&] { return sync->linkState(0) == Tebil::AbstractSyncManager::InSync; }, 5000));

    const int before = device.received.size();
    manager.onAboutToQuit();
    ASSERT_TRUE(waitUntil(
        [&] {
            for (int i = before; i < device.received.size(); ++i) {
                const QByteArray &data = device.received.at(i).data;
                if (data.size() >= 12 && data.at(1) == 1 && Tebik::BasicHeader(data).type() == 9)
                    return true;
            }
            return false;
        },
        2000));
}

} // namespace

namespace {

TEST_F(DeviceManagerUdp, UninitialisedDeviceReappearingElsewhereIsReadThroughItsNewAddress)
{
    // The first address answers discovery but none of the reads.
    device.served = deviceDataAnswer(72);
    device.answerCommands = false;
    LogCapture log;
    manager.initIpPolling();
    ASSERT_TRUE(waitUntil([&] { return deviceDataReads() >= 1; }, 3000));

    TestUdpDevice moved(ip(143), kUid, 1, device.port());
    ASSERT_TRUE(moved.bound);
    moved.readType = 2;
    moved.served = device.served;
    manager.ipExchanger()->setDiscoveryTargets({ip(141), ip(143)});
    ASSERT_TRUE(waitUntil([&] { return found.count() == 1; }, 5000));
    EXPECT_TRUE(log.contains(QtDebugMsg, QStringLiteral("Moving uninitialized device")));
    EXPECT_EQ(found.first().at(0).value<Tebik::Device *>()->connectionInfo().ipAddress, ip(143));
}

} // namespace
