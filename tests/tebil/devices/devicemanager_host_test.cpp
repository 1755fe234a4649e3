// The device stack end to end: the device manager with its real UDP exchanger
// against simulated devices that a MockDeviceHost puts on loopback UDP. The
// manager listens on 127.0.0.150, the hosts on 127.0.0.151 to .155.
#include "hostfixture.h"

#include "tebik/binpreset/binaryconverter.h"
#include "tebik/config/defaultpresets.h"
#include "tebik/device/directlyconnecteddevice.h"
#include "tebik/device/firmware/firmwareuploadrequest.h"
#include "tebik/device/firmware/firmwareversionrequest.h"
#include "tebik/device/requests/simplecommandrequest.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/treeitem.h"
#include "tebik/protocol/v2/livecmdgroup.h"
#include "tebil/devices/livesyncer.h"
#include "tebil/devices/syncmanageramp.h"
#include "tebil/devices/syncmanageramp2.h"
#include "tebik/device/presets/presetlistsyncer.h"
#include "tebil/mock/amp2mockdevice.h"
#include "tebil/mock/hmxmockdevice.h"
#include "tebil/mock/virtualdevicespec.h"

#include "logcapture.h"
#include "requestspy.h"
#include "roundtrip.h"

#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <memory>

using HostTest::ip;
using HostTest::repo;
using Tebil::AbstractSyncManager;
using Tebil::SyncCategory;
using ZuvTest::waitUntil;

namespace {

// The mock is built with this id and the discovered device must report it, which ties the found
// object to this simulated amplifier.
constexpr quint32 Amp2Uid = 0x5EED0150u;

Tebik::TIAddr nameAddr()
{
    return Tebik::TIAddr{QStringLiteral("device"), QStringLiteral("name")};
}

// Used only for its size, to show that a preset is too large for one block; equality is judged on
// the trees by samePreset.
QByteArray imageOf(const Tebik::DPreset &preset)
{
    // Built on the first call and reused afterwards, so it keeps the repository pointer it got
    // then for the rest of the run.
    static const std::unique_ptr<Tebik::BinaryConverter> converter = Tebik::makeBinaryConverter(&repo());
    return converter->treeToBinary(preset);
}

//! Equal trees; the images differ where the manager's preset keeps a context of its own.
bool samePreset(const Tebik::DPreset &a, const Tebik::DPreset &b)
{
    // A preset without a root equals nothing, not even another one without a root, so a preset
    // that was never filled fails the check instead of being dereferenced.
    return a.root() && b.root() && a.root()->subtreeEquals(*b.root());
}

// A filter for hostCommands. The tests take the count before an action and compare it afterwards,
// so writes sent during start-up don't matter.
bool isLiveWrite(const Tebik::BasicHeader &h)
{
    return h.type() == 1;
}

//! A simulated amplifier of type 176 running a preset named "Running", hosted on 127.0.0.151.
class HostedAmp2 : public HostTest::HostFixture
{
protected:
    HostedAmp2()
        : HostFixture(150, 151)
    {
        const Tebik::DeviceSpecMini typeId(4, Tebik::DeviceTypeId(176), {1});
        amp = std::make_unique<Tebil::Amp2MockDevice>(HostTest::deviceDataOf(176), &repo(), typeId, Amp2Uid);
        // The name is changed from the default so that a preset read from the device can be told
        // from one the manager might have created itself.
        const std::unique_ptr<Tebik::DPreset> running = Tebil::createDefaultPresetForType(&repo(), typeId);
        running->setValue(nameAddr(), QStringLiteral("Running"));
        amp->setLivePreset(*running);
        // The host gets a plain pointer; the amplifier stays owned by this fixture.
        host.addComponent(amp.get());
    }

    //! Finds the device, holds its preset and waits until the preset is read.
    Tebil::SyncManagerAmp2 *findAndReadPreset()
    {
        // Each failing step returns null, so a test has to assert the result before using it. On
        // success the device and the hold stay behind in the fixture for the rest of the test.
        device = startAndWaitFound();
        if (!device)
            return nullptr;
        auto *sync = qobject_cast<Tebil::SyncManagerAmp2 *>(manager.syncManagerFor(device));
        if (!sync)
            return nullptr;
        // Stored in a member because the category has to stay held after this function returns; a
        // local hold would end here.
        presetHold = Tebil::SyncCategoryHold({SyncCategory::Preset}, sync);
        if (!waitUntil([&] { return sync->linkState(SyncCategory::Preset) == AbstractSyncManager::InSync; }, 5000))
            return nullptr;
        return sync;
    }

    std::unique_ptr<Tebil::Amp2MockDevice> amp;
    Tebik::Device *device = nullptr;
    // Declared last and therefore destroyed first, before the amplifier and before the manager and
    // host in the base class.
    Tebil::SyncCategoryHold presetHold;
};

TEST_F(HostedAmp2, DiscoveryInitialisesTheAmp2AndItsHeldCategoriesComeInSync)
{
    ASSERT_TRUE(bound);
    Tebik::Device *d = startAndWaitFound();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->uniqueId(), Amp2Uid);
    EXPECT_EQ(d->connectionInfo().ipAddress, ip(151));
    auto *sync = qobject_cast<Tebil::SyncManagerAmp2 *>(manager.syncManagerFor(d));
    ASSERT_NE(sync, nullptr);
    // These categories come in sync without a hold taken by the test. Preset is left out because
    // findAndReadPreset has to ask for it.
    for (int category : {SyncCategory::Connection, SyncCategory::PresetList, SyncCategory::DeviceData}) {
        EXPECT_TRUE(waitUntil([&] { return sync->linkState(category) == AbstractSyncManager::InSync; }, 5000))
            << category;
    }
    // The live mode that the held connection keeps up reached the device.
    EXPECT_TRUE(amp->isLiveModeActive());
    EXPECT_EQ(d->deviceData().deviceTypeId(), 176u);
    // The descriptions may arrive after the announcement, so they are waited for rather than
    // compared at once.
    EXPECT_TRUE(waitUntil([&] { return d->descriptionEntries() == amp->descriptionEntries(); }, 3000));
    // Checked at the end, after the waits above, so that a second announcement during
    // initialisation would show.
    EXPECT_EQ(found.count(), 1);
}

TEST_F(HostedAmp2, TheHeldPresetIsReadByBlockTransferAndEqualsTheDevicesPreset)
{
    Tebil::SyncManagerAmp2 *sync = findAndReadPreset();
    ASSERT_NE(sync, nullptr);
    // The image spans several 512-byte blocks: the transfer really is one of blocks.
    ASSERT_GT(imageOf(*amp->livePreset()).size(), Tebil::MockDeviceHost::BlockSize);
    // The name proves that the content came from the device; the tree comparison below covers
    // everything else.
    EXPECT_EQ(sync->preset()->value(nameAddr()).toString(), QStringLiteral("Running"));
    EXPECT_TRUE(samePreset(*sync->preset(), *amp->livePreset()));
}

TEST_F(HostedAmp2, AnEditReachesTheDeviceAsOneLiveWriteAndThePresetIsInSyncAgain)
{
    Tebil::SyncManagerAmp2 *sync = findAndReadPreset();
    ASSERT_NE(sync, nullptr);
    // Counted once the preset is in sync and before the edit, so the difference is due to the edit
    // alone.
    const int writes = hostCommands(isLiveWrite);

    sync->preset()->setValue(nameAddr(), QStringLiteral("Edited"));
    // Looks at the mock's own preset, so it passes only when the write has been applied on the
    // device side.
    ASSERT_TRUE(waitUntil([&] { return amp->livePreset()->value(nameAddr()).toString() == "Edited"; }, 3000));
    EXPECT_TRUE(waitUntil([&] { return sync->linkState(SyncCategory::Preset) == AbstractSyncManager::InSync; }, 3000));
    // Exactly one more: a repeated write, or one edit split over two writes, would fail here.
    EXPECT_EQ(hostCommands(isLiveWrite), writes + 1);
    EXPECT_TRUE(samePreset(*sync->preset(), *amp->livePreset()));
}

TEST_F(HostedAmp2, AChangeNotifiedByTheDeviceReachesThePresetAndIsNotSentBack)
{
    Tebil::SyncManagerAmp2 *sync = findAndReadPreset();
    ASSERT_NE(sync, nullptr);
    const int writes = hostCommands(isLiveWrite);

    // This preset only carries the new value. The live command is built from its name item, and
    // neither the device nor the manager takes the preset as a whole.
    const std::unique_ptr<Tebik::DPreset> panel = repo().createOwnedPreset(4001);
    panel->setValue(nameAddr(), QStringLiteral("Front panel"));
    const Tebik::LiveCmdGroup group({Tebik::LiveCmdGroup::liveCmdForItem(nameAddr(), *panel, 0)});
    ASSERT_TRUE(host.changeOnDevice(group));
    // The device holds the new name at once, while the manager still has the old one. Both checks
    // must come before the next wait, in which the notification may be handled.
    EXPECT_EQ(amp->livePreset()->value(nameAddr()).toString(), QStringLiteral("Front panel"));
    EXPECT_FALSE(samePreset(*sync->preset(), *amp->livePreset())) << "not before the notification arrives";

    ASSERT_TRUE(waitUntil([&] { return sync->preset()->value(nameAddr()).toString() == "Front panel"; }, 3000));
    // Nothing may be sent back: a change the live syncer had queued would go out once its window closes, and
    // would reach the host before a command sent after that.
    QTest::qWait(Tebil::LiveSyncer::CollectWindowMs);
    ASSERT_TRUE(ZuvTest::roundTrip(device));
    // Compared with the count from before the change: an echo of the notified name would raise it
    // by one.
    EXPECT_EQ(hostCommands(isLiveWrite), writes);
    EXPECT_EQ(sync->linkState(SyncCategory::Preset), AbstractSyncManager::InSync);
    EXPECT_TRUE(samePreset(*sync->preset(), *amp->livePreset()));
}

TEST_F(HostedAmp2, FiveSecondsOfSilenceTakeTheDeviceOfflineAndItsNextAnswerBringsItBackWithARead)
{
    // The exchanger's own online time-out, in real time.
    auto *d = qobject_cast<Tebik::DirectlyConnectedDevice *>(startAndWaitFound());
    ASSERT_NE(d, nullptr);
    // The first read has to be seen before the silence starts, or the read expected after the
    // return could simply be the initial one.
    ASSERT_TRUE(waitUntil([&] { return hostCommands(HostTest::isDeviceDataRead) >= 1; }, 3000));

    host.setSilent(true);
    QElapsedTimer silence;
    silence.start();
    ASSERT_TRUE(waitUntil([&] { return !d->isOnline(); }, 8000));
    // The limit lies below five seconds because the time-out may count from an answer that came
    // before this timer was started. With the last answer 300 ms earlier, the device goes offline
    // after about 4700 ms here.
    EXPECT_GE(silence.elapsed(), 4500);
    // Taken while the device is offline, so reads and resends sent into the silence are already
    // included and only a later one satisfies the check below.
    const int reads = hostCommands(HostTest::isDeviceDataRead);

    host.setSilent(false);
    ASSERT_TRUE(waitUntil([&] { return d->isOnline(); }, 3000));
    EXPECT_TRUE(waitUntil([&] { return hostCommands(HostTest::isDeviceDataRead) > reads; }, 3000));
    // Coming back online is not a new discovery: the same device object goes on and is not
    // announced again.
    EXPECT_EQ(found.count(), 1);
}

TEST_F(HostedAmp2, AHostSilentFromItsFirstAnswerUntilOfflineIsAnnouncedWhenItSpeaksAgain)
{
    // Set before polling starts, so that the short time-out already applies to the first contact.
    manager.ipExchanger()->setOnlineTimeoutMs(600);
    // The first discovery answer goes out; everything after it is lost.
    host.setAnswerFilter([this](const Tebik::BasicHeader &) { return false; });
    // Polling starts only after the filter is in place; otherwise an early read could be answered
    // and the device announced.
    manager.initIpPolling();
    // A read arriving at the host shows that the manager has taken the discovery answer and begun
    // to initialise the device.
    ASSERT_TRUE(waitUntil([&] { return hostCommands(HostTest::isDeviceDataRead) >= 1; }, 3000));
    QSignalSpy reports(manager.ipExchanger(), &Tebik::IpDataExchanger::onlineStateChanged);
    // Silence is switched on before the filter is removed, so no answer can slip out between the
    // two.
    host.setSilent(true);
    host.setAnswerFilter(nullptr);
    // Past the online time-out: the uninitialised device is offline and its retries end.
    const auto reportedOffline = [&] {
        // Argument 3 of the signal is the online flag; one report with false is enough.
        return std::any_of(reports.cbegin(), reports.cend(), [](const QList<QVariant> &r) { return !r.at(3).toBool(); });
    };
    ASSERT_TRUE(waitUntil(reportedOffline, 5000));
    // The device was known to the exchanger but never initialised, so nothing may have been
    // announced yet.
    EXPECT_EQ(found.count(), 0);

    host.setSilent(false);
    ASSERT_TRUE(waitUntil([&] { return found.count() == 1; }, 5000));
    EXPECT_EQ(found.first().at(0).value<Tebik::Device *>()->uniqueId(), Amp2Uid);
}

TEST_F(HostedAmp2, ADeviceMovingToAnotherAddressIsFollowedAndEditsReachItThere)
{
    Tebil::SyncManagerAmp2 *sync = findAndReadPreset();
    ASSERT_NE(sync, nullptr);

    // The new address must be among the targets before the move, as discovery is sent only to the
    // addresses listed here. The old one stays in the list.
    manager.ipExchanger()->setDiscoveryTargets({ip(151), ip(152)});
    ASSERT_TRUE(host.moveTo(ip(152)));
    // The same device object has to take over the new address; a second object would show up in
    // the count below.
    ASSERT_TRUE(waitUntil([&] { return device->connectionInfo().ipAddress == ip(152); }, 5000));
    EXPECT_EQ(found.count(), 1);

    sync->preset()->setValue(nameAddr(), QStringLiteral("After the move"));
    EXPECT_TRUE(
        waitUntil([&] { return amp->livePreset()->value(nameAddr()).toString() == "After the move"; }, 5000));
}

TEST_F(HostedAmp2, ADeviceAnsweringFromAnotherAddressIsReachedThere)
{
    // Discovery goes to .151; the device answers from .153.
    ASSERT_TRUE(host.setAnswerAddress(ip(153)));
    Tebik::Device *d = startAndWaitFound();
    ASSERT_NE(d, nullptr);
    // The address the answer came from counts, not the one discovery was sent to.
    EXPECT_EQ(d->connectionInfo().ipAddress, ip(153));
    auto *sync = manager.syncManagerFor(d);
    ASSERT_NE(sync, nullptr);
    EXPECT_TRUE(waitUntil([&] { return sync->linkState(SyncCategory::DeviceData) == AbstractSyncManager::InSync; },
                          5000));
}

TEST_F(HostedAmp2, DroppedAnswersToTheFirstReadsAreOvercomeByTheRetries)
{
    int dropped = 0;
    // Resends repeat the sequence number of the command, so comparing with the first recorded
    // command drops all its copies. A later read has a new number and gets its answer. The
    // comparison relies on the host recording a command before it asks the filter.
    host.setAnswerFilter([&](const Tebik::BasicHeader &h) {
        // Every copy of the first read is lost, resends included.
        if (HostTest::isDeviceDataRead(h) && h.seqNumber() == host.commands().first().seqNumber()) {
            ++dropped;
            return false;
        }
        return true;
    });
    ASSERT_NE(startAndWaitFound(), nullptr);
    // Four or more copies under one number mean that the resends were used up before a new read
    // succeeded.
    EXPECT_GE(dropped, 4) << "the command and its resends";
    EXPECT_EQ(found.count(), 1);
}

// --- an amplifier module whose reference reads get lost

bool isActivePresetRead(const Tebik::BasicHeader &h)
{
    // The type alone is not enough: the REQ flag limits the count to requests.
    return h.type() == 4 && h.testFlag(Tebik::BasicHeader::REQ);
}

//! A simulated amplifier module of type 140 running its stored base preset "Base", hosted on 127.0.0.151.
class HostedAmpModule : public HostTest::HostFixture
{
protected:
    HostedAmpModule()
        : HostFixture(150, 151)
    {
        // Starts from the default mock data and changes only the type, to one component of type
        // 140.
        Tebil::VirtualDeviceSpec spec = Tebil::defaultMockDeviceData(&repo());
        spec.setTypeId(Tebik::DeviceSpecMini(1, Tebik::DeviceTypeId(140), {}));
        device = spec.createDevice(false);
        // Null if the spec produced another class; runBasePreset checks this before using it.
        module = qobject_cast<Tebil::HmxMockDevice *>(device.get());
        host.addComponent(device.get());
    }

    //! Stores the base preset and recalls it through the module's own preset list.
    bool runBasePreset()
    {
        if (!module)
            return false;
        const std::unique_ptr<Tebik::DPreset> base = repo().createOwnedPreset(6500);
        base->setValue(nameAddr(), QStringLiteral("Base"));
        module->storePreset(*base, false);
        const Tebik::PresetInfoList::Index first(0, false, 0);
        module->presetListSyncer()->recallPreset(first, 0);
        // The recall completes later, so the index is waited for; a recall that never takes effect
        // returns false.
        return waitUntil([&] { return module->activeIndex() == first; }, 3000);
    }

    std::unique_ptr<Tebik::MockDevice> device;
    Tebil::HmxMockDevice *module = nullptr;
    Tebil::SyncCategoryHold presetHold;
};

TEST_F(HostedAmpModule, AHeldPresetWhoseReferenceReadsAreLostReadsTheReferenceBeforeItCompares)
{
    ASSERT_TRUE(bound);
    ASSERT_TRUE(runBasePreset());
    ZuvTest::LogCapture log;
    // The reads of the active reference that follow discovery (after the list read, and for
    // the hold) are lost with all their resends; later ones are answered.
    QList<quint16> lost;
    // Collects the first two different sequence numbers and drops whatever carries them. With
    // reads numbered 12, 12, 15, 15, 19, both 12s and both 15s are lost; at 19 the list is full
    // and does not contain it, so it is answered.
    host.setAnswerFilter([&](const Tebik::BasicHeader &h) {
        if (!isActivePresetRead(h))
            return true;
        if (lost.size() < 2 && !lost.contains(h.seqNumber()))
            lost.append(h.seqNumber());
        return !lost.contains(h.seqNumber());
    });
    // The hold is taken inside the signal, so its read of the reference follows discovery directly
    // and falls among the lost ones. Taken after startAndWaitFound it would come later.
    QObject::connect(&manager, &Tebil::DeviceManager::deviceFound, [&](Tebik::Device *d) {
        presetHold = Tebil::SyncCategoryHold({SyncCategory::Preset}, manager.syncManagerFor(d));
    });
    Tebik::Device *d = startAndWaitFound();
    ASSERT_NE(d, nullptr);
    auto *sync = qobject_cast<Tebil::SyncManagerAmp *>(manager.syncManagerFor(d));
    ASSERT_NE(sync, nullptr);
    ASSERT_TRUE(waitUntil([&] { return sync->linkState(SyncCategory::Preset) == AbstractSyncManager::InSync; },
                          10000));
    EXPECT_EQ(lost.size(), 2);
    // Two lost reads with four copies each make 8, so a ninth request must belong to a further
    // read.
    EXPECT_GT(hostCommands(isActivePresetRead), 8) << "read again after the two lost ones and their resends";
    // The name was stored at device/name of the base preset and appears here under
    // device/base/name, which shows that the reference was read into the held preset.
    EXPECT_EQ(sync->preset()->value(Tebik::TIAddr{QStringLiteral("device"), QStringLiteral("base"),
                                                  QStringLiteral("name")})
                  .toString(),
              QStringLiteral("Base"));
    EXPECT_FALSE(log.contains(QtCriticalMsg, QStringLiteral("Broken state")));
    EXPECT_FALSE(log.contains(QtWarningMsg, QStringLiteral("Broken state")));
}

TEST_F(HostedAmpModule, AnInputAndAMasterGainWrittenWithTheDeviceDataAreKeptByTheModule)
{
    ASSERT_TRUE(bound);
    ASSERT_TRUE(runBasePreset());
    Tebik::Device *d = startAndWaitFound();
    ASSERT_NE(d, nullptr);
    auto *sync = qobject_cast<Tebil::SyncManagerAmp *>(manager.syncManagerFor(d));
    ASSERT_NE(sync, nullptr);
    ASSERT_TRUE(waitUntil(
        [&] { return sync->linkState(SyncCategory::DeviceData) == AbstractSyncManager::InSync; }, 5000));
    QSignalSpy failures(sync, &Tebil::SyncManagerAmp::syncFailed);
    QSignalSpy reads(d, &Tebik::Device::receivedDeviceData);
    // Each write ends with a read of the device data, whose answer the window shows next.
    int readsAtWriteEnd = -1;
    // The value -1 means that no write has ended yet. If the change signal comes when 2 reads have
    // been received, this turns true at the third, the read-back.
    const auto readBack = [&] { return readsAtWriteEnd >= 0 && reads.count() > readsAtWriteEnd; };

    // "Dante" in the device table's Input cell.
    constexpr quint8 Dante = 3;
    // The write must change something, otherwise the checks below would hold without it.
    ASSERT_NE(sync->userInput(), Dante);
    QObject::connect(sync, &Tebil::SyncManagerAmp::userInputChanged, [&] { readsAtWriteEnd = reads.count(); });
    sync->setInputSelection(Tebik::UserInputType(Dante));
    ASSERT_TRUE(waitUntil(readBack, 5000));
    EXPECT_EQ(sync->userInput(), Dante) << "the read-back must not take the choice back";
    ASSERT_FALSE(module->descriptionEntries().isEmpty());
    // The third byte is the chosen input, 3, taken from the module's own data and not from the
    // manager's copy.
    EXPECT_EQ(module->descriptionEntries().first().left(3), QByteArray("\x01\x04\x03", 3));

    // The master gain goes the same way, after its collecting window.
    readsAtWriteEnd = -1;
    QObject::connect(sync, &Tebil::SyncManagerAmp::masterGainChanged, [&] { readsAtWriteEnd = reads.count(); });
    sync->setMasterGain(-12.0, true);
    ASSERT_TRUE(waitUntil(readBack, 5000));
    EXPECT_DOUBLE_EQ(sync->masterGain(), -12.0);
    EXPECT_TRUE(sync->mute());
    // The gain write must leave the earlier input choice as it was.
    EXPECT_EQ(sync->userInput(), Dante);
    EXPECT_EQ(failures.count(), 0);
}

// --- several components, the firmware side, a failing sync

constexpr quint32 PlainUid = 0x5EED0154u;

class TwoComponentHost : public HostTest::HostFixture
{
protected:
    TwoComponentHost()
        : HostFixture(150, 154)
    {
        // Type 4 has two components.
        host.addComponent(&first);
        host.addComponent(&second);
    }

    // Both mocks have the same unique id, which makes them two components of one device rather
    // than two devices.
    HostTest::PlainMock first{4, PlainUid};
    HostTest::PlainMock second{4, PlainUid};
};

TEST_F(TwoComponentHost, TheDeviceIsInitialisedWithBothComponents)
{
    Tebik::Device *d = startAndWaitFound();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->componentCount(), 2);
    ASSERT_TRUE(waitUntil([&] { return d->deviceData().size() == 2; }, 3000))
        << "the device's own read covers every component";
    EXPECT_EQ(d->descriptionEntries().size(), 2);
    EXPECT_TRUE(d->allComponentsOnline());
    // Without a sync manager for this type, the reads checked here are the device's own.
    EXPECT_EQ(manager.syncManagerFor(d), nullptr);
    QSet<int> readComponents;
    for (const Tebik::BasicHeader &h : host.commands()) {
        if (HostTest::isDeviceDataRead(h))
            readComponents.insert(h.component());
    }
    // Compared as an exact set: each component was read at least once and no other component was
    // addressed.
    EXPECT_EQ(readComponents, (QSet<int>{0, 1}));
}

TEST_F(TwoComponentHost, TheFirmwareSideReportsVersionsTakesImagesAndRestartsWithNewOnes)
{
    manager.ipExchanger()->setOnlineTimeoutMs(600);
    host.setVersionRecord(0, Tebil::MockDeviceHost::versionRecord(0x01000000, 0x01000000));
    // The first number is the current bootloader version, the second the required one. Component 1
    // starts with them different, component 0 with them equal.
    host.setVersionRecord(1, Tebil::MockDeviceHost::versionRecord(0x01020000, 0x01030000));
    Tebik::Device *d = startAndWaitFound();
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(waitUntil([&] { return d->componentCount() == 2; }, 3000));

    // Both records; the request is gone once it has ended.
    const auto readVersions = [&] {
        std::pair<Tebik::FirmwareVersionNumber, Tebik::FirmwareVersionNumber> second;
        auto *request = new Tebik::FirmwareVersionRequest(d);
        ZuvTest::RequestSpy spy(request);
        // The versions are copied while the request still exists; after the wait it may no longer
        // be used. The connection is made before start so that the end cannot be missed.
        QObject::connect(request, &Tebik::AbstractRequest::finished, [&] {
            second = {request->currentBootloaderVersion(1), request->requiredBootloaderVersion(1)};
        });
        request->start();
        EXPECT_TRUE(waitUntil([&] { return spy.endings() == 1; }, 3000));
        // The wait above accepts any kind of ending; this tells success from failure.
        EXPECT_EQ(spy.finished, 1);
        return second;
    };
    const auto before = readVersions();
    EXPECT_NE(before.first, before.second);
    EXPECT_EQ(before.second, Tebik::FirmwareVersionNumber(0x01030000u));

    // The length is no multiple of 512: two blocks of that size leave 276 bytes. An image padded
    // to full blocks would fail the comparison below.
    const QByteArray image(1300, 'b');
    auto *upload = new Tebik::FirmwareUploadRequest(d, Tebik::FirmwareUploadRequest::BootloaderImage, image, 1);
    ZuvTest::RequestSpy uploadSpy(upload);
    upload->start();
    ASSERT_TRUE(waitUntil([&] { return uploadSpy.endings() == 1; }, 3000));
    ASSERT_EQ(uploadSpy.finished, 1);
    ASSERT_EQ(host.firmwareTransfers().size(), 1);
    EXPECT_EQ(host.firmwareTransfers().first().component, 1);
    EXPECT_TRUE(host.firmwareTransfers().first().bootloader);
    EXPECT_EQ(host.firmwareTransfers().first().image, image);

    // The switch back restarts the device: silent for a while, then back with the new bootloader.
    host.setRestartSilenceMs(1000);
    host.setVersionRecordAfterRestart(0, Tebil::MockDeviceHost::versionRecord(0x01000000, 0x01000000));
    // From the restart on, component 1 reports the required version as its current one, 0x01030000
    // instead of 0x01020000.
    host.setVersionRecordAfterRestart(1, Tebil::MockDeviceHost::versionRecord(0x01030000, 0x01030000));
    Tebik::SimpleCommandRequest *restart = Tebik::createSwitchToFirmwareUpdateRequest(d, false);
    ZuvTest::RequestSpy restartSpy(restart);
    restart->start();
    ASSERT_TRUE(waitUntil([&] { return restartSpy.endings() == 1; }, 3000));
    EXPECT_EQ(host.switchCount(), 1);
    auto *dcd = qobject_cast<Tebik::DirectlyConnectedDevice *>(d);
    // The restart silence of 1000 ms is longer than the online time-out of 600 ms set above, so
    // the device is reported offline. Were it shorter, this wait could fail.
    ASSERT_TRUE(waitUntil([&] { return !dcd->isOnline(); }, 3000));
    ASSERT_TRUE(waitUntil([&] { return dcd->isOnline(); }, 5000));

    const auto after = readVersions();
    EXPECT_EQ(after.first, after.second);
    EXPECT_EQ(after.first, Tebik::FirmwareVersionNumber(0x01030000u));
}

class RefusingAmplifier : public HostTest::HostFixture
{
protected:
    RefusingAmplifier()
        : HostFixture(150, 155)
    {
        host.addComponent(&amp);
    }

    // Type 65 belongs to the amplifier family; this one refuses every preset operation.
    HostTest::PlainMock amp{65, 0x5EED0155u};
};

TEST_F(RefusingAmplifier, AFailedRecallIsForwardedWithTheDevice)
{
    // QSignalSpy can record an argument only if its type is registered, so this must come before
    // the spy is created.
    qRegisterMetaType<Tebil::SyncFail>();
    // Listens on the manager, not on the sync manager, because the forwarding is what is tested.
    QSignalSpy failures(&manager, &Tebil::DeviceManager::syncFailed);
    Tebik::Device *d = startAndWaitFound();
    ASSERT_NE(d, nullptr);
    auto *sync = qobject_cast<Tebil::SyncManagerAmp *>(manager.syncManagerFor(d));
    ASSERT_NE(sync, nullptr);

    sync->recallPreset(Tebik::PresetInfoList::Index{3, false, 0});
    // The mock refuses other preset operations too, so failures of other kinds may be recorded
    // first. The list is searched for the recall, and an empty result means that it has not failed
    // yet.
    const auto recallFailure = [&]() -> QList<QVariant> {
        for (const QList<QVariant> &f : qAsConst(failures)) {
            if (f.at(1).value<Tebil::SyncFail>() == Tebil::RecallPreset)
                return f;
        }
        return {};
    };
    ASSERT_TRUE(waitUntil([&] { return !recallFailure().isEmpty(); }, 3000));
    EXPECT_EQ(recallFailure().at(0).value<Tebik::Device *>(), d);
    // The reason has to arrive unchanged as a rejection, as opposed to, for example, a time-out.
    EXPECT_EQ(recallFailure().at(2).value<Tebik::AbstractRequest::FailureReason>(), Tebik::AbstractRequest::Rejected);
}

} // namespace
