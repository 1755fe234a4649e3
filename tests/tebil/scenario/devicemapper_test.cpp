// Scenario devices linked to simulated physical devices: the real device
// manager polls a MockDeviceHost over loopback UDP, the scenario is a working
// database with the real devices model. The manager listens on 127.0.8.1,
// the host on 127.0.8.2.
#include "amplifierworld.h"
#include "hostfixture.h"

#include "tebil/cus/cusstyle.h"
#include "tebil/cus/manager.h"
#include "tebil/devices/syncmanageramp2.h"
#include "tebil/mock/amp2mockdevice.h"
#include "tebil/scenario/mapping/devicemapper.h"
#include "tebil/scenario/mapping/mappedamplifiers.h"
#include "tebil/scenario/mapping/systemconnecteddevicesmodel.h"
#include "tebil/scenario/devices/virtualmatrixobject.h"
#include "tebil/speakerdefs/systems/deviceidentity.h"

#include "tebik/config/defaultpresets.h"
#include "tebik/device/device.h"
#include "tebik/preset/tree/dpreset.h"

#include "logcapture.h"
#include "waituntil.h"

#include <QPointer>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>

#include <memory>

namespace {

using Tebil::AbstractMappedDevice;
using Tebil::DeviceMapper;
using Tebil::SystemConnectedDevicesModel;
using Tebil::Dad::SyncState;
using ZuvTest::waitUntil;

constexpr quint32 AmpUid = 0x0A0B0C01u;
// AmpUid belongs to the simulated amplifier of the fixture. OtherUid is an id that amplifier does
// not carry: the tests write it into a scenario row to break a link, and give it to the plain
// mocks that stand beside the amplifier.
constexpr quint32 OtherUid = 0x0A0B0C02u;
const Tebik::PresetInfoList::Index LiveSlot(255, false, 0);

QHostAddress ip(int n)
{
    return QHostAddress(QStringLiteral("127.0.8.%1").arg(n));
}

// The preset entry the tests use for a recognisable difference. The fixture writes "Running" there
// in the device's live preset, and a later test writes "Edited" there in the scenario's preset to
// leave InSync.
Tebik::TIAddr presetNameAddr()
{
    return Tebik::TIAddr{QStringLiteral("device"), QStringLiteral("name")};
}

/*!
 * A scenario with the real devices model, a device manager on loopback with
 * short discovery and offline times, and a simulated second-generation
 * amplifier named "Amp 1" that the test puts on the host when it wants.
 */
class MapperWorld : public AmplifierWorld::World
{
protected:
    // Far below the 5000 ms most waits allow, so a silenced host shows as Offline within a test's
    // patience. The test of the default time sets its own value.
    static constexpr int OnlineTimeoutMs = 600;

    // The result of binding is only stored, because a fatal googletest assertion cannot be used in
    // a constructor. A test that relies on the loopback sockets asserts bound as its first step,
    // which separates a socket problem from a mapping failure.
    MapperWorld()
        : deviceManager(&repository(), ip(1))
    {
        bound = HostTest::pollHostQuickly(deviceManager, host, ip(1), ip(2));
        deviceManager.ipExchanger()->setOnlineTimeoutMs(OnlineTimeoutMs);

        // Type 176 and vendor 4 must agree with what addScenarioAmp() writes into the row. If the
        // two drift apart, the tests compare devices of different types and the expectation on
        // hasCompatibleDevice() loses its basis.
        const Tebik::DeviceSpecMini typeId(4, Tebik::DeviceTypeId(176), {1});
        Tebik::DeviceData data = HostTest::deviceDataOf(176);
        data.setName(QStringLiteral("Amp 1"));
        data.setVendorId(4);
        amp = std::make_unique<Tebil::Amp2MockDevice>(data, &repository(), typeId, AmpUid);
        const std::unique_ptr<Tebik::DPreset> running = Tebil::createDefaultPresetForType(&repository(), typeId);
        running->setValue(presetNameAddr(), QStringLiteral("Running"));
        amp->setLivePreset(*running);
    }

    //! A scenario amplifier of the simulated type carrying the unique id, or none for a null id.
    Tebil::Amplifier2Object *addScenarioAmp(const QString &name, std::optional<quint32> uniqueId)
    {
        // The row is created with an int, so a missing id goes in as 0 and is then overwritten
        // with an invalid QVariant. Without that second step the column would hold the number 0
        // instead of no id. The cast yields null if no amplifier of this class came out, which
        // callers have to check before use.
        const int id = devices->addAmplifier2(176, uniqueId ? int(*uniqueId) : 0, 1, 4, name, LiveSlot);
        auto *object = qobject_cast<Tebil::Amplifier2Object *>(devices->deviceObjectAt(devices->rowOfId(id)));
        if (object && !uniqueId)
            object->setValue(QStringLiteral("dsp.unique_id"), QVariant());
        return object;
    }

    //! Puts the simulated amplifier on the host, polls and waits for its announcement.
    Tebik::Device *announceAmp()
    {
        // The host gets a plain pointer; the fixture's unique_ptr keeps ownership of the
        // amplifier.
        host.addComponent(amp.get());
        deviceManager.initIpPolling();
        // The spy has been recording since the fixture was built, so an announcement that arrives
        // before this wait begins still counts. After five seconds without one the result is null.
        // The device returned is the first ever announced, so a test that puts another mock on the
        // host beforehand could get that one.
        if (!waitUntil([&] { return found.count() >= 1; }, 5000))
            return nullptr;
        return found.first().at(0).value<Tebik::Device *>();
    }

    // The returned mapper belongs to the model held in connected. The reference is valid until
    // connected is reset or this method is called again, since a second call replaces the model.
    DeviceMapper &makeMapper()
    {
        connected = std::make_unique<SystemConnectedDevicesModel>(&deviceManager, &cusManager, manager.get(),
                                                                  configuration.get());
        return *connected->deviceMapper();
    }

    Tebil::MockDeviceHost host;
    bool bound = false;
    // Declared before the spy, the custom control manager and the connected devices model, which
    // all take its address. Members are built in this order and destroyed in reverse, so the
    // device manager outlives its users.
    Tebil::DeviceManager deviceManager;
    QSignalSpy found{&deviceManager, &Tebil::DeviceManager::deviceFound};
    //! Compares the amplifiers' custom controls: none on either side.
    Tebil::Cus::Manager cusManager{&deviceManager, &repository()};
    std::unique_ptr<Tebil::Amp2MockDevice> amp;
    // Declared last and therefore destroyed first, while the device manager, the custom control
    // manager and the simulated amplifier still exist.
    std::unique_ptr<SystemConnectedDevicesModel> connected;
};

// Accepts both outcomes of a finished comparison, because most waits only need the link to be up.
// Whether it ends in ReadyToSync or InSync depends on how far the scenario and the device agree,
// which is not what those waits are about.
bool settled(SyncState state)
{
    return state == Tebil::Dad::ReadyToSync || state == Tebil::Dad::InSync;
}

TEST_F(MapperWorld, AnAmplifierLinksWhenItsDeviceIsAnnouncedAndFollowsTheDevice)
{
    ASSERT_TRUE(bound);
    Tebil::Amplifier2Object *main = addScenarioAmp(QStringLiteral("Main"), AmpUid);
    ASSERT_NE(main, nullptr);
    DeviceMapper &mapper = makeMapper();
    AbstractMappedDevice *mapped = mapper.findMappedDevice(main);
    ASSERT_NE(mapped, nullptr);
    EXPECT_NE(qobject_cast<Tebil::MappedAmplifier2 *>(mapped), nullptr);
    // The row already names a unique id, so the state is Offline and not Unmapped: a partner is
    // known but has not been seen.
    EXPECT_EQ(mapped->syncState(), Tebil::Dad::Offline);
    EXPECT_EQ(mapped->displayName(), QStringLiteral("Main (Offline)"));

    // Both spies have to exist before the announcement, since the link is made while announceAmp()
    // is still waiting.
    QSignalSpy mappings(mapped, &AbstractMappedDevice::deviceMappingChanged);
    QSignalSpy available(&mapper, &DeviceMapper::availableDevicesChanged);
    Tebik::Device *device = announceAmp();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(mappings.count(), 1);
    EXPECT_GE(available.count(), 2) << "the announcement and the forwarded link change";
    // The link is checked from both ends, and the sync manager must be the very one the device
    // manager holds for the device, not a second one made by the mapper.
    EXPECT_EQ(mapper.mappedPhysicalDevice(main), device);
    EXPECT_EQ(mapper.databaseDeviceFor(device), main);
    EXPECT_EQ(mapper.syncManagerOf(main), deviceManager.syncManagerFor(device));
    EXPECT_TRUE(mapper.hasCompatibleDevice(main));
    EXPECT_EQ(mapped->displayName(), QStringLiteral("Main(Amp 1)"));
    ASSERT_TRUE(waitUntil([&] { return settled(mapped->syncState()); }, 5000)) << mapped->syncState();
    EXPECT_EQ(mapped->syncItemBits().size(), 5);
    // Bit 0 stands for the name. The scenario calls the amplifier "Main" and the device calls
    // itself "Amp 1", so this item cannot agree until one side takes over the other's name.
    EXPECT_FALSE(mapped->syncItemBits().testBit(0)) << "the names differ";

    // Announcing again changes nothing.
    available.clear();
    // Emitted by hand to imitate a repeated announcement. The device must not be listed twice, and
    // a list that did not change must not be announced as changed.
    Q_EMIT deviceManager.deviceFound(device);
    EXPECT_EQ(mapper.availableDevices().size(), 1);
    EXPECT_EQ(available.count(), 0);

    // A silent device goes offline and keeps its link and sync manager.
    host.setSilent(true);
    // Silence only stops the answers. The device object stays with the device manager, so the same
    // pointer is expected below and the link can resume without being made again.
    ASSERT_TRUE(waitUntil([&] { return mapped->syncState() == Tebil::Dad::Offline; }, 5000));
    EXPECT_EQ(mapper.mappedPhysicalDevice(main), device);
    EXPECT_NE(mapped->syncManager(), nullptr);
    host.setSilent(false);
    EXPECT_TRUE(waitUntil([&] { return settled(mapped->syncState()); }, 8000)) << mapped->syncState();
}

TEST_F(MapperWorld, TheUniqueIdColumnMakesAndBreaksTheLink)
{
    ASSERT_TRUE(bound);
    Tebil::Amplifier2Object *main = addScenarioAmp(QStringLiteral("Main"), std::nullopt);
    ASSERT_NE(main, nullptr);
    DeviceMapper &mapper = makeMapper();
    AbstractMappedDevice *mapped = mapper.findMappedDevice(main);
    ASSERT_NE(mapped, nullptr);
    EXPECT_EQ(mapped->syncState(), Tebil::Dad::Unmapped);
    QSignalSpy mappings(mapped, &AbstractMappedDevice::deviceMappingChanged);

    // No device carries the id yet: Offline, nothing linked.
    main->setValue(QStringLiteral("dsp.unique_id"), qint64(AmpUid));
    // Writing an id into an unmapped row moves it to Offline at once, but deviceMappingChanged
    // stays quiet because the physical partner is still null before and after.
    EXPECT_EQ(mapped->syncState(), Tebil::Dad::Offline);
    EXPECT_EQ(mappings.count(), 0);

    Tebik::Device *device = announceAmp();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(mapper.mappedPhysicalDevice(main), device);
    ASSERT_TRUE(waitUntil([&] { return settled(mapped->syncState()); }, 5000));

    // A direct change to another id unlinks without looking the new id up.
    mappings.clear();
    // The starting state matters. From Unmapped, writing an unknown id gave Offline above; from an
    // existing link the same kind of write ends in Unmapped, with exactly one mapping signal and
    // no sync manager left.
    main->setValue(QStringLiteral("dsp.unique_id"), qint64(OtherUid));
    EXPECT_EQ(mapped->syncState(), Tebil::Dad::Unmapped);
    EXPECT_EQ(mapper.mappedPhysicalDevice(main), nullptr);
    EXPECT_EQ(mapped->syncManager(), nullptr);
    EXPECT_EQ(mappings.count(), 1);

    // From Unmapped, the device's own id links again; detaching ends Unmapped.
    mapper.assignDevice(device, main);
    // The row still held OtherUid before assignDevice(), so a link here shows that the assignment
    // replaces the stored id and does not depend on a matching one.
    EXPECT_EQ(mapper.mappedPhysicalDevice(main), device);
    EXPECT_NE(mapped->syncState(), Tebil::Dad::Unmapped);
    mapped->detach();
    EXPECT_EQ(mapped->syncState(), Tebil::Dad::Unmapped);
    // Detaching clears the column as well. If the id stayed, the next rebuild of the mapping would
    // find the device and link it again.
    EXPECT_FALSE(main->uniqueId().has_value());
}

TEST_F(MapperWorld, OnlyDevicesWithADspRowAreMapped)
{
    // The category alone does not decide: this device has the same category number 4 that other
    // tests give to amplifiers, but no dsp row, which shows as a negative dspId().
    Tebil::DeviceObject *bare = addDevice(4, QStringLiteral("No dsp"));
    ASSERT_NE(bare, nullptr);
    ASSERT_LT(bare->dspId(), 0);
    DeviceMapper &mapper = makeMapper();
    EXPECT_EQ(mapper.findMappedDevice(bare), nullptr);
    // State queries need no mapped device. A device the mapper does not hold and a null pointer
    // both read as Unmapped, so callers may ask without looking first.
    EXPECT_EQ(mapper.syncStateOf(bare), Tebil::Dad::Unmapped);
    EXPECT_EQ(mapper.syncStateOf(nullptr), Tebil::Dad::Unmapped);
    EXPECT_EQ(mapper.mappedPhysicalDevice(devices->virtualMatrix()), nullptr);
}

TEST_F(MapperWorld, ADeviceKnownBeforeTheScenarioLinksAtTheRebuild)
{
    ASSERT_TRUE(bound);
    DeviceMapper &mapper = makeMapper();
    Tebik::Device *device = announceAmp();
    ASSERT_NE(device, nullptr);
    // With an empty scenario the device is merely available. It has to be remembered, because it
    // will not necessarily be announced again when rows arrive later.
    EXPECT_EQ(mapper.availableDevices(), QList<Tebik::Device *>{device});

    // The stored row comes in with a reset, as when a project is opened.
    addScenarioAmp(QStringLiteral("Stored"), AmpUid);
    QSignalSpy available(&mapper, &DeviceMapper::availableDevicesChanged);
    devices->loadAll();
    // Runs the pending deleteLater() calls right away, as no event loop is spinning here. The
    // objects replaced by the reset are then gone, and what follows can only be satisfied by the
    // new ones.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(devices->amplifier2Objects().size(), 1);
    // Fetched afresh from the model, since loadAll() replaces the object that addScenarioAmp()
    // returned.
    Tebil::Amplifier2Object *stored = devices->amplifier2Objects().first();
    EXPECT_EQ(mapper.mappedPhysicalDevice(stored), device);
    EXPECT_GE(available.count(), 1);
}

TEST_F(MapperWorld, ADestroyedScenarioDeviceUnmapsItsMappedDeviceBeforeItGoes)
{
    ASSERT_TRUE(bound);
    Tebil::Amplifier2Object *main = addScenarioAmp(QStringLiteral("Main"), AmpUid);
    const int mainId = main->id();
    DeviceMapper &mapper = makeMapper();
    ASSERT_NE(announceAmp(), nullptr);
    // A QPointer turns null when its object is destroyed, which the last check of this test relies
    // on.
    QPointer<AbstractMappedDevice> mapped = mapper.findMappedDevice(main);
    ASSERT_TRUE(mapped);
    ASSERT_NE(mapped->syncState(), Tebil::Dad::Unmapped);
    QList<SyncState> reported;
    // The state is read inside the slot, so the list records what a listener sees at the moment of
    // the signal and not the state after the teardown has finished.
    QObject::connect(&mapper, &DeviceMapper::mappedDeviceSyncStateChanged, &mapper,
            [&](AbstractMappedDevice *dev) { reported << dev->syncState(); });

    // The rows are deleted with plain SQL behind the model's back, so reload() has to discover the
    // loss by itself. The routes go first, so that no route refers to a device that is already
    // gone.
    QSqlQuery remove(manager->database());
    ASSERT_TRUE(remove.exec(QStringLiteral("DELETE FROM routing WHERE out_device_id=%1 OR in_device_id=%1").arg(mainId)));
    ASSERT_TRUE(remove.exec(QStringLiteral("DELETE FROM device WHERE id=%1").arg(mainId)))
        << remove.lastError().text().toStdString();
    devices->reload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Exactly one report is expected, and it already says Unmapped. A second entry would mean that
    // listeners were told of an intermediate state.
    EXPECT_EQ(reported, QList<SyncState>{Tebil::Dad::Unmapped});
    EXPECT_EQ(mapper.findMappedDevice(devices->deviceObjectAt(devices->rowOfId(mainId))), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(mapped);
}

// What a mapped device's teardown releases makes the others ask the mapper:
// it must still be a whole mapper then, and have none mapped.
TEST_F(MapperWorld, TheMappedDevicesGoWhileTheMapperIsWholeAndMapsNone)
{
    Tebil::Amplifier2Object *main = addScenarioAmp(QStringLiteral("Main"), AmpUid);
    ASSERT_NE(main, nullptr);
    DeviceMapper &mapper = makeMapper();
    // The list ends up with two entries for one amplifier: the mapped device from before the
    // reload, still waiting for its deletion, and its successor. Both are alive when the mapper
    // goes, so both teardown paths are covered.
    QList<QPointer<AbstractMappedDevice>> mapped{mapper.findMappedDevice(main)};
    // A reload makes the scenario objects afresh; the old mapped device waits for deleteLater.
    devices->loadAll();
    ASSERT_EQ(devices->amplifier2Objects().size(), 1);
    Tebil::Amplifier2Object *reloaded = devices->amplifier2Objects().first();
    mapped << mapper.findMappedDevice(reloaded);
    ASSERT_TRUE(mapped.at(0) && mapped.at(1) && mapped.at(0) != mapped.at(1));

    QStringList seen;
    // Kept as a plain QObject pointer so that the qobject_cast in the slot asks the object what it
    // is at that moment. Once destruction has reached the QObject base, where leftover children
    // are deleted, metaObject() no longer reports a DeviceMapper and the cast gives null.
    QObject *owner = &mapper;
    for (const QPointer<AbstractMappedDevice> &device : qAsConst(mapped)) {
        QObject::connect(device.data(), &QObject::destroyed, [&seen, owner, reloaded] {
            auto *whole = qobject_cast<DeviceMapper *>(owner);
            if (!whole)
                seen << QStringLiteral("the mapper was no DeviceMapper any more");
            else if (whole->findMappedDevice(reloaded))
                seen << QStringLiteral("the mapper still mapped the amplifier");
            else
                seen << QStringLiteral("whole, none mapped");
        });
    }
    // Destroys the model and with it the mapper. The slots connected above run during this call,
    // and they write into locals of the test, so it has to happen before the test returns.
    connected.reset();
    // One entry per mapped device. Both texts are alike, so the order in which the two are
    // destroyed does not matter.
    EXPECT_EQ(seen.join(QStringLiteral("; ")).toStdString(), "whole, none mapped; whole, none mapped");
    EXPECT_FALSE(mapped.at(0) || mapped.at(1));
}

TEST_F(MapperWorld, AnAmplifierAddedFromItsDeviceTakesTheDevicesNameAndPreset)
{
    ASSERT_TRUE(bound);
    DeviceMapper &mapper = makeMapper();
    Tebik::Device *device = announceAmp();
    ASSERT_NE(device, nullptr);
    auto *sync = qobject_cast<Tebil::SyncManagerAmp2 *>(deviceManager.syncManagerFor(device));
    ASSERT_NE(sync, nullptr);
    ASSERT_EQ(connected->rowCount(), 1);
    // Column 3 tells whether the device can be added, and the flags follow it: "Ready" goes with
    // an enabled row, "Installed" further down with a greyed one.
    EXPECT_EQ(connected->index(0, 3).data().toString(), QStringLiteral("Ready"));
    EXPECT_TRUE(connected->flags(connected->index(0, 0)) & Qt::ItemIsEnabled);

    connected->addToScenario(0);
    ASSERT_EQ(devices->amplifier2Objects().size(), 1);
    Tebil::Amplifier2Object *added = devices->amplifier2Objects().first();
    // The new row takes over the device's unique id, which is what links it immediately and
    // without a further announcement.
    EXPECT_EQ(added->uniqueId(), std::optional<quint32>(AmpUid));
    AbstractMappedDevice *mapped = mapper.findMappedDevice(added);
    ASSERT_NE(mapped, nullptr);
    EXPECT_EQ(mapper.databaseDeviceFor(device), added);
    EXPECT_EQ(connected->index(0, 3).data().toString(), QStringLiteral("Installed"));
    EXPECT_EQ(connected->index(0, 3).data(Qt::ToolTipRole).toString(),
              QStringLiteral("Device is already part of this scenario"));
    EXPECT_FALSE(connected->flags(connected->index(0, 0)) & Qt::ItemIsEnabled);

    // Once the link is read the amplifier agrees with the device on every item.
    ASSERT_TRUE(waitUntil([&] { return settled(mapped->syncState()); }, 5000)) << mapped->syncState();
    auto *mappedAmp = qobject_cast<Tebil::MappedAmplifier2 *>(mapped);
    ASSERT_NE(mappedAmp, nullptr);
    // The wait may end in either state, so a sync is started only where something differs. InSync
    // is expected on the next line without another wait, so syncItems() has to bring the states
    // together before it returns.
    if (mapped->syncState() == Tebil::Dad::ReadyToSync)
        mappedAmp->syncItems(true, true);
    EXPECT_EQ(mapped->syncState(), Tebil::Dad::InSync) << mapped->syncItemBits().count(true);
    EXPECT_EQ(added->name(), QStringLiteral("Amp 1"));
    EXPECT_FALSE(mappedAmp->isBusy());

    // In InSync, pushing up does nothing; an edit of the scenario preset needs a sync again.
    QSignalSpy submits(sync, &Tebil::AbstractSyncManager::syncProgressed);
    mapped->syncPresetUp();
    EXPECT_EQ(submits.count(), 0);
    // The edit alone moves the state, with no polling in between: the mapped device listens to the
    // scenario's preset and compares again when it changes.
    added->dspPreset()->setValue(presetNameAddr(), QStringLiteral("Edited"));
    EXPECT_EQ(mapped->syncState(), Tebil::Dad::ReadyToSync);
}

TEST_F(MapperWorld, AFailedAdditionIsLoggedWithTheDevicesIdentity)
{
    // An amplifier type without DSP definition.
    HostTest::PlainMock unknown(65, OtherUid);
    host.addComponent(&unknown);
    DeviceMapper &mapper = makeMapper();
    deviceManager.initIpPolling();
    ASSERT_TRUE(waitUntil([&] { return found.count() >= 1; }, 5000));
    auto *device = found.first().at(0).value<Tebik::Device *>();
    EXPECT_EQ(connected->index(0, 3).data().toString(), QStringLiteral("No DDD"));
    EXPECT_FALSE(connected->flags(connected->index(0, 0)) & Qt::ItemIsEnabled);

    // Without its dsp table the scenario cannot take the row.
    QSqlQuery(manager->database()).exec(QStringLiteral("ALTER TABLE dsp RENAME TO dsp_gone"));
    // Capturing begins after the table was renamed, so only messages of the additions below are
    // recorded.
    ZuvTest::LogCapture log;
    // The failure has three visible results: a null return, a warning that identifies the device,
    // and no half-made amplifier left in the model.
    EXPECT_EQ(mapper.addAmplifierFromDevice(device), nullptr);
    EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("Failed adding amp ")));
    EXPECT_TRUE(log.contains(QtWarningMsg, device->identityString()));
    EXPECT_TRUE(devices->amplifierObjects().isEmpty());

    // A speaker system the library does not hold makes no row either.
    log.clear();
    Tebil::DeviceIdentity identity;
    identity.systemType = QStringLiteral("none.system");
    identity.clusterSetup = QStringLiteral("none.setup");
    EXPECT_EQ(mapper.addSpeakerFromDevice(device, identity), nullptr);
    EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("Failed adding speaker DsdId(none.system) DsdId(none.setup) ")
                                               + device->identityString()));
}

TEST_F(MapperWorld, AGreyedRowSaysWhyItCannotBeChosenOnEveryColumn)
{
    // An amplifier type without DSP definition.
    HostTest::PlainMock unknown(65, OtherUid);
    host.addComponent(&unknown);
    makeMapper();
    deviceManager.initIpPolling();
    ASSERT_TRUE(waitUntil([&] { return connected->rowCount() >= 1; }, 5000));
    ASSERT_FALSE(connected->flags(connected->index(0, 0)) & Qt::ItemIsEnabled);
    // No entry of the menus installs a DSP definition: the row names none it could send the user to.
    const QString why = QStringLiteral("No DSP definition is installed for this model: it cannot be added to this "
                                       "scenario.");
    // These columns have no tooltip of their own for such a device, so the text must equal the
    // reason exactly. Column 1 is checked separately because it puts the type's description in
    // front.
    for (int column : {0, 2, 3})
        EXPECT_EQ(connected->index(0, column).data(Qt::ToolTipRole).toString().toStdString(), why.toStdString())
            << column;
    // The type keeps its own description, the reason below it.
    const QString typeTip = connected->index(0, 1).data(Qt::ToolTipRole).toString();
    EXPECT_TRUE(typeTip.endsWith(QLatin1Char('\n') + why)) << typeTip.toStdString();
    // The check on the ending would also pass for a bare line break followed by the reason. One
    // character more than that proves there is a description before it.
    EXPECT_GT(typeTip.size(), why.size() + 1);
}

TEST_F(MapperWorld, ReconnectDecidesAgainOrResyncsALostLink)
{
    ASSERT_TRUE(bound);
    Tebil::Amplifier2Object *main = addScenarioAmp(QStringLiteral("Main"), AmpUid);
    DeviceMapper &mapper = makeMapper();
    ASSERT_NE(announceAmp(), nullptr);
    AbstractMappedDevice *mapped = mapper.findMappedDevice(main);
    ASSERT_TRUE(waitUntil([&] { return settled(mapped->syncState()); }, 5000));

    // A link that is in sync needs no take-over: the state is decided again.
    int asked = 0;
    // The callback counts its calls and then answers false through the comma operator. A count
    // that stays at 0 shows that no take-over was asked for, while reconnect() still reports
    // success.
    EXPECT_TRUE(mapped->reconnect([&](Tebik::Device *) { return ++asked, false; }));
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(settled(mapped->syncState()));

    // A link that falls out of sync is lost; reconnecting without a take-over resyncs.
    Tebil::SyncManagerBase *sync = mapped->syncManager();
    // Sets the item state by hand, so the loss of sync is seen at once and needs neither a change
    // on the device nor a poll.
    sync->setItemState(Tebil::SyncCategory::Preset, Tebil::AbstractSyncManager::OutOfSync);
    EXPECT_EQ(mapped->syncState(), Tebil::Dad::SyncLost);
    // An empty callback means there is nobody to ask. Reconnecting must still succeed and bring
    // the lost link back to a settled state.
    EXPECT_TRUE(mapped->reconnect({}));
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(waitUntil([&] { return settled(mapped->syncState()); }, 5000)) << mapped->syncState();
}

TEST_F(MapperWorld, TheConnectedDevicesTableListsEachDeviceOnceWithItsColumns)
{
    ASSERT_TRUE(bound);
    Tebil::Cus::StyleSource style;
    // A fixed text measure of 10 by 20 per character makes the size hints independent of fonts.
    // The width of 140 expected below thus corresponds to a text of 14 characters.
    style.itemViewTextSize = [](int n) { return QSize(n * 10, 20); };
    Tebil::Cus::setStyleSource(style);
    makeMapper();
    Tebik::Device *device = announceAmp();
    ASSERT_NE(device, nullptr);
    // The second announcement of the same device must not add a second row.
    Q_EMIT deviceManager.deviceFound(device);
    ASSERT_EQ(connected->rowCount(), 1);
    EXPECT_EQ(connected->columnCount(), 4);
    EXPECT_EQ(connected->rowOf(device), 0);
    EXPECT_EQ(connected->rowOf(nullptr), -1);
    EXPECT_EQ(connected->deviceAt(0), device);

    EXPECT_EQ(connected->index(0, 0).data().toString(), QStringLiteral("Amp 1"));
    EXPECT_EQ(connected->index(0, 2).data().toString(), ip(2).toString());
    EXPECT_FALSE(connected->index(0, 1).data().toString().isEmpty());
    struct SizeCase
    {
        int column;
        QVariant expected;
    };
    // Only the type and connection columns ask for a width. The other two return an invalid
    // QVariant, which leaves their size to the view.
    for (const SizeCase &c : {SizeCase{0, QVariant()}, SizeCase{1, QSize(140, 20)}, SizeCase{2, QSize(140, 20)},
                              SizeCase{3, QVariant()}}) {
        EXPECT_EQ(connected->index(0, c.column).data(Qt::SizeHintRole), c.expected) << c.column;
    }
    // The device and its sync manager are available from each column, so a view or delegate can
    // use whichever index it has at hand. The role after these two is unused and reads invalid.
    for (int column = 0; column < 4; ++column) {
        EXPECT_EQ(connected->index(0, column).data(Qt::UserRole).value<Tebik::Device *>(), device);
        EXPECT_EQ(connected->index(0, column).data(Qt::UserRole + 1).value<Tebil::AbstractSyncManager *>(),
                  deviceManager.syncManagerFor(device));
    }
    EXPECT_FALSE(connected->index(0, 0).data(Qt::UserRole + 2).isValid());

    const QStringList headers{QStringLiteral("Name"), QStringLiteral("Type"), QStringLiteral("Connection"),
                              QStringLiteral("Status")};
    for (int section = 0; section < 4; ++section)
        EXPECT_EQ(connected->headerData(section, Qt::Horizontal).toString(), headers.at(section));
    // The qualified calls go around the model's own headerData() and give Qt's default answer.
    // Sections past the last column and vertical headers must fall through to it.
    const QAbstractTableModel &base = *connected;
    EXPECT_EQ(connected->headerData(4, Qt::Horizontal), base.QAbstractTableModel::headerData(4, Qt::Horizontal));
    EXPECT_EQ(connected->headerData(0, Qt::Vertical), base.QAbstractTableModel::headerData(0, Qt::Vertical));

    // Offline rows stay, with "Offline" as their connection.
    host.setSilent(true);
    EXPECT_TRUE(waitUntil([&] { return connected->index(0, 2).data().toString() == QStringLiteral("Offline"); },
                          5000));
    EXPECT_EQ(connected->rowCount(), 1);
    // The style source is global and would otherwise carry the artificial text measure into tests
    // that run later in the same process.
    Tebil::Cus::setStyleSource({});
}

TEST_F(MapperWorld, ASpeakerDeviceWithoutOneFittingSystemIsSpecial)
{
    HostTest::PlainMock speaker(300, OtherUid, 2);
    host.addComponent(&speaker);
    makeMapper();
    deviceManager.initIpPolling();
    ASSERT_TRUE(waitUntil([&] { return connected->rowCount() >= 1; }, 5000));
    EXPECT_EQ(connected->index(0, 3).data().toString(), QStringLiteral("Special Device"));
    // The row is greyed like one without a DSP definition, but the tooltip differs: here it names
    // a step the user can take.
    EXPECT_TRUE(connected->index(0, 3).data(Qt::ToolTipRole).toString().contains(QStringLiteral("\"Identify\"")));
    EXPECT_FALSE(connected->flags(connected->index(0, 0)) & Qt::ItemIsEnabled);
}

//! The real offline time of the exchanger.
TEST_F(MapperWorld, ASilentDeviceGoesOfflineAfterTheDefaultTime)
{
    ASSERT_TRUE(bound);
    // Replaces the fixture's short time before any device is announced, so the whole run uses the
    // longer one.
    deviceManager.ipExchanger()->setOnlineTimeoutMs(5000);
    Tebil::Amplifier2Object *main = addScenarioAmp(QStringLiteral("Main"), AmpUid);
    DeviceMapper &mapper = makeMapper();
    ASSERT_NE(announceAmp(), nullptr);
    AbstractMappedDevice *mapped = mapper.findMappedDevice(main);
    ASSERT_TRUE(waitUntil([&] { return settled(mapped->syncState()); }, 5000));
    host.setSilent(true);
    QElapsedTimer silence;
    silence.start();
    ASSERT_TRUE(waitUntil([&] { return mapped->syncState() == Tebil::Dad::Offline; }, 9000));
    // The lower limit is below 5000 because the last answer may have come before the timer
    // started. If it was heard 300 ms earlier, the time runs out at about 4700 on this timer. A
    // device declared offline after the fixture's 600 ms would fail here.
    EXPECT_GE(silence.elapsed(), 4000);
}

} // namespace
