// What the device manager keeps of a device once the device is destroyed, by
// every road a device goes: deleted at once or through deleteLater before its
// first read has succeeded or once it is announced, a device added from
// outside going with its parent or through deleteLater, and the manager's own
// end. The manager (127.0.0.144) discovers a loopback amplifier (127.0.0.145).

#include "hostfixture.h"
#include "testudpdevice.h"

#include "tebik/config/defaultpresets.h"
#include "tebik/device/directlyconnecteddevice.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebil/devices/syncmanagerbase.h"
#include "tebil/mock/amp2mockdevice.h"

#include <QPointer>
#include <QTimer>

#include <memory>
#include <ostream>

namespace {

using HostTest::ip;
using ZuvTest::waitUntil;

constexpr quint32 kUid = 0x5EED0144u;
constexpr quint32 kAddedUid = 0x5EED0146u;
constexpr int kRetryMs = 300;

//! The device-data answer of a one-component amplifier of type 176: it gets a sync manager and a resource state.
QByteArray amp2DataAnswer()
{
    QByteArray answer(2 + 68, '\0');
    answer[2] = char(176);
    return answer + Tebil::amp2InitialDescriptionBlob(1);
}

enum class Road { Delete, DeleteLater, ParentDeleted };

struct Going
{
    const char *name;
    //! Made by the manager from a discovery answer; else added from outside.
    bool discovered;
    //! Only for a discovered device: destroyed while its first read has failed and a retry waits.
    bool beforeItsFirstRead;
    Road road;
};

void PrintTo(const Going &going, std::ostream *os)
{
    *os << going.name;
}

class DeviceLifetimes : public ::testing::TestWithParam<Going>
{
protected:
    DeviceLifetimes()
        : manager(std::make_unique<Tebil::DeviceManager>(&HostTest::repo(), ip(144)))
    {
        HostTest::useLoopbackInterface(manager->ipExchanger(), ip(144));
        manager->ipExchanger()->setDevicePort(device.port());
        manager->ipExchanger()->setDiscoveryTargets({device.address()});
        manager->ipExchanger()->setDiscoveryIntervalMs(100);
        manager->ipExchanger()->setV2CommandTimeoutMs(200);
        manager->ipExchanger()->setOnlineTimeoutMs(HostTest::QuickOnlineTimeoutMs);
        manager->setRetryIntervalMs(kRetryMs);
        device.readType = 2;
        device.served = amp2DataAnswer();
    }

    //! The device the manager made for the discovery answer, once it exists.
    Tebik::DirectlyConnectedDevice *madeDevice() const
    {
        return manager->findChild<Tebik::DirectlyConnectedDevice *>(QString(), Qt::FindDirectChildrenOnly);
    }
    //! A retry of a failed first read waits: the manager's own timers are its retries.
    bool retryWaits() const
    {
        const QList<QTimer *> timers = manager->findChildren<QTimer *>(QString(), Qt::FindDirectChildrenOnly);
        return std::any_of(timers.cbegin(), timers.cend(), [](const QTimer *t) { return t->isActive(); });
    }
    //! A simulated amplifier of type 176, added to the manager as the demo and mock windows add theirs.
    Tebil::Amp2MockDevice *addedAmplifier(QObject *parent)
    {
        const Tebik::DeviceSpecMini typeId(4, Tebik::DeviceTypeId(176), {1});
        auto *amp = new Tebil::Amp2MockDevice(HostTest::deviceDataOf(176), &HostTest::repo(), typeId, kAddedUid,
                                              parent);
        amp->setLivePreset(*Tebil::createDefaultPresetForType(&HostTest::repo(), typeId));
        manager->addDevice(amp);
        return amp;
    }
    static void destroy(QObject *object, Road road, std::unique_ptr<QObject> &parent)
    {
        switch (road) {
        case Road::Delete:
            delete object;
            break;
        case Road::DeleteLater:
            object->deleteLater();
            break;
        case Road::ParentDeleted:
            parent.reset();
            break;
        }
    }
    //! The device's own answers stop until the exchanger reports it offline, then it answers again.
    bool offlineAndBack()
    {
        int offline = 0;
        QObject context;
        QObject::connect(manager->ipExchanger(), &Tebik::IpDataExchanger::onlineStateChanged, &context,
                         [&offline](QHostAddress, uint, int, bool isOnline) { offline += isOnline ? 0 : 1; });
        device.setSilent(true);
        const bool reported = waitUntil([&] { return offline > 0; }, 4 * HostTest::QuickOnlineTimeoutMs);
        device.answerCommands = true;
        device.setSilent(false);
        return reported;
    }

    ZuvTest::TestUdpDevice device{ip(145), kUid};
    std::unique_ptr<Tebil::DeviceManager> manager;
    QSignalSpy found{manager.get(), &Tebil::DeviceManager::deviceFound};
};

TEST_P(DeviceLifetimes, ADestroyedDeviceLeavesNoPointerAndItsUniqueIdIsFoundAnew)
{
    const Going going = GetParam();
    auto parent = std::make_unique<QObject>();
    QPointer<Tebik::Device> doomed;
    if (going.discovered) {
        device.answerCommands = !going.beforeItsFirstRead;
        manager->initIpPolling();
        if (going.beforeItsFirstRead) {
            ASSERT_TRUE(waitUntil([&] { return madeDevice() && retryWaits(); }, 5000));
            doomed = madeDevice();
        } else {
            ASSERT_TRUE(waitUntil([&] { return found.count() == 1; }, 5000));
            doomed = found.first().at(0).value<Tebik::Device *>();
        }
        if (going.road == Road::ParentDeleted)
            doomed->setParent(parent.get());
    } else {
        doomed = addedAmplifier(parent.get());
    }
    ASSERT_TRUE(doomed);
    if (!going.beforeItsFirstRead) {
        ASSERT_TRUE(manager->devices().contains(doomed));
        ASSERT_NE(manager->syncManagerFor(doomed), nullptr);
        ASSERT_NE(manager->resourceStateFor(doomed), nullptr);
    }

    // Only the address is kept, to look the gone device up by.
    Tebik::Device *const address = doomed.data();
    destroy(doomed.data(), going.road, parent);
    ASSERT_TRUE(waitUntil([&] { return doomed.isNull(); }, 2000));
    EXPECT_FALSE(manager->devices().contains(address));
    EXPECT_EQ(manager->syncManagerFor(address), nullptr);
    EXPECT_EQ(manager->resourceStateFor(address), nullptr);

    Tebik::Device *again = nullptr;
    if (going.discovered) {
        // Whatever waited for the old object (a retry, the lookup by unique id) now meets none.
        const int announced = found.count();
        ASSERT_TRUE(offlineAndBack());
        ASSERT_TRUE(waitUntil([&] { return found.count() == announced + 1; }, 10000));
        again = found.last().at(0).value<Tebik::Device *>();
        EXPECT_EQ(again->uniqueId(), kUid);
        EXPECT_EQ(again->connectionInfo().ipAddress, ip(145));
    } else {
        again = addedAmplifier(nullptr);
        parent.reset(again);
    }
    EXPECT_EQ(manager->devices(), QSet<Tebik::Device *>{again});
    Tebil::SyncManagerBase *sync = manager->syncManagerFor(again);
    ASSERT_NE(sync, nullptr);
    EXPECT_EQ(sync->device(), again);
    EXPECT_NE(manager->resourceStateFor(again), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Roads, DeviceLifetimes,
    ::testing::Values(Going{"DeletedWhileARetryOfItsFirstReadWaits", true, true, Road::Delete},
                      Going{"DeletedLaterWhileARetryOfItsFirstReadWaits", true, true, Road::DeleteLater},
                      Going{"DeletedOnceAnnounced", true, false, Road::Delete},
                      Going{"DeletedLaterOnceAnnounced", true, false, Road::DeleteLater},
                      Going{"DeletedWithAnotherParent", true, false, Road::ParentDeleted},
                      Going{"AddedAndDeleted", false, false, Road::Delete},
                      Going{"AddedAndDeletedLater", false, false, Road::DeleteLater},
                      Going{"AddedAndGoneWithItsParent", false, false, Road::ParentDeleted}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(DeviceManagerEnd, EachDeviceLeavesTheListsAsItGoesAndOneOwnedOutsideOutlivesTheManagerUnharmed)
{
    ZuvTest::TestUdpDevice device{ip(145), kUid};
    device.readType = 2;
    device.served = amp2DataAnswer();
    auto manager = std::make_unique<Tebil::DeviceManager>(&HostTest::repo(), ip(144));
    HostTest::useLoopbackInterface(manager->ipExchanger(), ip(144));
    manager->ipExchanger()->setDevicePort(device.port());
    manager->ipExchanger()->setDiscoveryTargets({device.address()});
    manager->ipExchanger()->setDiscoveryIntervalMs(100);
    manager->ipExchanger()->setV2CommandTimeoutMs(200);
    QSignalSpy found(manager.get(), &Tebil::DeviceManager::deviceFound);
    manager->initIpPolling();
    ASSERT_TRUE(waitUntil([&] { return found.count() == 1; }, 5000));
    auto *discovered = found.first().at(0).value<Tebik::Device *>();

    const Tebik::DeviceSpecMini typeId(4, Tebik::DeviceTypeId(176), {1});
    auto outside = std::make_unique<Tebil::Amp2MockDevice>(HostTest::deviceDataOf(176), &HostTest::repo(), typeId,
                                                           kAddedUid);
    outside->setLivePreset(*Tebil::createDefaultPresetForType(&HostTest::repo(), typeId));
    manager->addDevice(outside.get());
    ASSERT_EQ(manager->devices().size(), 2);

    // The manager deletes the devices it made among its children, while it is still whole.
    Tebil::DeviceManager *const going = manager.get();
    int seenGoing = 0;
    bool stillListed = false;
    QObject::connect(discovered, &QObject::destroyed, [going, discovered, &seenGoing, &stillListed] {
        ++seenGoing;
        stillListed = going->devices().contains(discovered) || going->syncManagerFor(discovered);
    });
    manager.reset();
    EXPECT_EQ(seenGoing, 1);
    EXPECT_FALSE(stillListed);
    // No manager is told any more.
    outside.reset();
}

} // namespace
