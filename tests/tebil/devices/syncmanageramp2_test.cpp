// The sync manager of the second amplifier family over a scripted device of
// type 176 or 177 whose preset reads give real presets: categories, runtime
// counters, the name write, crossover erasures, the live preset's
// synchronisation and the operations that replace it, and the preset
// provider over it; then the same reads against a loopback device over UDP,
// and the whole round against the simulated amplifier.
#include "tebil/devices/syncmanageramp2.h"

#include "tebik/config/defaultpresets.h"
#include "tebik/config/globalpresetcontext.h"
#include "tebik/device/directlyconnecteddevice.h"
#include "tebik/device/presets/presetlistsynceramp2.h"
#include "tebik/device/presets/presetuploadscheduler.h"
#include "tebik/protocol/abstractdeprotocol.h"
#include "tebil/devconfig/deviceinputs.h"
#include "tebil/devices/livesyncer.h"
#include "tebil/devices/presetprovidersma2.h"
#include "tebil/mock/amp2mockdevice.h"

#include "logcapture.h"
#include "syncfixture.h"
#include "udpfixture.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

using namespace SyncTest;
using Tebil::LiveSyncer;
using Tebil::SyncCategory;
using Tebil::SyncManagerAmp2;
using ZuvTest::hex;
using ZuvTest::LogCapture;
using ZuvTest::pump;

namespace {

// The scripted device, the live preset and a manager made on demand. The order of the members
// matters: hold is destroyed first and still finds its manager, the manager goes before the live
// preset and the device it points to, and the communicator goes last.
class Amp2Sync : public ::testing::Test
{
protected:
    explicit Amp2Sync(int deviceType = 176)
        : device(&communicator, "127.0.0.124", deviceType)
    {
        // The second argument is true for type 177 alone, the type whose categories also include
        // the power amplifier list.
        syncer = new Tebik::PresetListSyncerAmp2(&device, deviceType == 177);
        device.setPresetListSyncer(syncer);
    }

    SyncManagerAmp2 &m()
    {
        // Built on first use, so that a test can prepare device descriptions or the active preset
        // before the constructor runs. The manager works on the live preset through a plain
        // pointer and writes what it reads into that same object.
        if (!manager)
            manager = std::make_unique<SyncManagerAmp2>(live.get(), &device, nullptr, nullptr);
        return *manager;
    }
    //! Holds Preset and answers nothing yet.
    void holdPreset() { hold = Tebil::SyncCategoryHold({SyncCategory::Preset}, &m()); }
    //! Answers the read of the live slot with the image of a preset of that type.
    void answerLiveRead(int configType = 4001) { answerLiveReadWith(side, configType); }
    // Takes the answering side as a parameter because some tests make one of their own for each
    // round. The name "From device" sets the image apart from the default live preset, which would
    // otherwise look the same before and after a read.
    static void answerLiveReadWith(ZuvTest::ScriptedAnswers &answers, int configType = 4001)
    {
        const std::unique_ptr<Tebik::DPreset> p = preset(configType);
        p->setValue(Tebik::TIAddr{QStringLiteral("device"), QStringLiteral("name")}, QStringLiteral("From device"));
        answers.block(QStringLiteral("read"), imageOf(*p));
    }
    LinkState presetState() { return m().linkState(SyncCategory::Preset); }

    ZuvTest::ScriptedCommunicator communicator;
    PresetDevice device;
    ZuvTest::ScriptedAnswers side{communicator};
    Tebik::PresetListSyncerAmp2 *syncer = nullptr;
    std::unique_ptr<Tebik::DPreset> live = preset(4001);
    std::unique_ptr<SyncManagerAmp2> manager;
    Tebil::SyncCategoryHold hold;
};

// The test framework creates fixtures without arguments, so the device type is chosen by a
// subclass.
class Amp2Sync177 : public Amp2Sync
{
protected:
    Amp2Sync177() : Amp2Sync(177) {}
};

// --- categories, runtimes and device data

TEST_F(Amp2Sync, ListsNineCategoriesForType176)
{
    // The order is part of the check, not just the set: category 2 comes before 1, and 8 before 5.
    // Type 177 has the same list with 9 at its end.
    EXPECT_EQ(m().syncCategories(), (QList<int>{0, 2, 1, 3, 4, 8, 5, 6, 7}));
    EXPECT_TRUE(SyncManagerAmp2::isAmp2DeviceType(176));
    EXPECT_TRUE(SyncManagerAmp2::isAmp2DeviceType(177));
    EXPECT_FALSE(SyncManagerAmp2::isAmp2DeviceType(65));
}

TEST_F(Amp2Sync177, AddsThePowerAmpListForType177)
{
    EXPECT_EQ(m().syncCategories(), (QList<int>{0, 2, 1, 3, 4, 8, 5, 6, 7, 9}));
}

TEST_F(Amp2Sync, ReadsRuntimeCountersFromTheLastFittingTag9Record)
{
    // A record is a tag, a length that includes these two bytes, and data with the low byte first.
    // In the first row the length 0A is 2 + 4 + 4, 10 0E 00 00 is 0x0E10 or 3600, and 20 1C 00 00
    // is 7200. The second row has length 6 and no total, which then reads 0. The last row starts
    // with a length of 0, which cannot lead to a next record, so the counters behind it are not
    // found.
    const struct
    {
        const char *entry;
        quint64 current;
        quint64 total;
    } rows[] = {
        {"09 0A 10 0E 00 00 20 1C 00 00", 3600, 7200},
        {"09 06 10 0E 00 00", 3600, 0},
        // Records before it are skipped; of two, the last wins.
        {"01 04 02 00 09 0A 01 00 00 00 02 00 00 00 09 0A 03 00 00 00 04 00 00 00", 3, 4},
        // A record running past the end counts for nothing.
        {"09 0A 10 0E 00 00", 0, 0},
        {"", 0, 0},
        {"05 00 09 0A 10 0E 00 00 20 1C 00 00", 0, 0},
    };
    for (const auto &row : rows) {
        device.descriptions = {hex(row.entry)};
        // The counters are taken from the descriptions when a manager is constructed, so each row
        // needs a new one.
        SyncManagerAmp2 fresh(live.get(), &device, nullptr, nullptr);
        const auto [current, total] = fresh.runtimes();
        EXPECT_EQ(current, row.current) << row.entry;
        EXPECT_EQ(total, row.total) << row.entry;
    }
}

TEST_F(Amp2Sync, RuntimesGrowWhileOnlineAndStandStillWhileOffline)
{
    // The counters count whole seconds: time that must not count is a little more than one of them.
    constexpr int OneCountedSecondMs = 1100;
    device.descriptions = {hex("09 0A 10 0E 00 00 20 1C 00 00")};
    // Time passing before the manager exists, not a wait for an event.
    QTest::qWait(OneCountedSecondMs);
    // Read at construction: the time before does not count. The manager's
    // clock starts between the two of the test, so on a loaded machine the
    // whole seconds it counts lie between what each of them says.
    QElapsedTimer before;
    // The manager is built inside the check that follows, between the starts of the two test
    // clocks. Calling m() any earlier would move its clock out of that range and make the bounds
    // wrong.
    before.start();
    EXPECT_EQ(m().runtimes(), (std::pair<quint64, quint64>{3600, 7200}));
    QElapsedTimer after;
    after.start();
    const auto grewWithTheClock = [&](const std::pair<quint64, quint64> &runtimes) -> ::testing::AssertionResult {
        const quint64 least = quint64(after.elapsed() / 1000);
        const quint64 most = quint64(before.elapsed() / 1000);
        // Unsigned on purpose of the bounds: a counter below 3600 wraps round to a huge number and
        // fails the upper one. Both counters must have grown by the same amount.
        const quint64 grown = runtimes.first - 3600;
        if (runtimes.second - 7200 == grown && grown >= least && grown <= most)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << runtimes.first << "/" << runtimes.second << " after " << least
                                             << " to " << most << " s";
    };
    // Waits for two counted seconds, so that a counter that stands still, or moves just once, does
    // not pass.
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return m().runtimes().first >= 3602; }, 10000));
    EXPECT_TRUE(grewWithTheClock(m().runtimes()));

    // The state is changed first and then announced, since the counters are frozen at the
    // notification. A second offline notification must not move that point, or the counters would
    // creep forward with each one.
    device.online = QBitArray(1, false);
    Q_EMIT device.onlineStateChanged(&device);
    const std::pair<quint64, quint64> frozen = m().runtimes();
    EXPECT_TRUE(grewWithTheClock(frozen));
    // Time passing offline, which must not count.
    QTest::qWait(OneCountedSecondMs);
    EXPECT_EQ(m().runtimes(), frozen);
    Q_EMIT device.onlineStateChanged(&device); // still offline: the freeze point stays
    EXPECT_EQ(m().runtimes(), frozen);
    device.online = QBitArray(1, true);
    Q_EMIT device.onlineStateChanged(&device);
    // While offline the shown value stands still, but the clock behind it runs on. Frozen at 3602,
    // for instance, the value is at least 3603 after the wait of 1.1 seconds. The bounds still
    // fit, because the clocks of the test have run through the offline time as well.
    EXPECT_GT(m().runtimes().first, frozen.first) << "offline time counts again once online";
    EXPECT_TRUE(grewWithTheClock(m().runtimes()));
}

TEST_F(Amp2Sync, DeviceDataArrivingDuringANameWriteIsIgnored)
{
    LogCapture log;
    // The new name is written as part of the complete device data. DeviceData stays Syncing until
    // the write has ended.
    m().submitName(QStringLiteral("Stage left"));
    pump();
    EXPECT_EQ(m().linkState(SyncCategory::DeviceData), Syncing);
    ASSERT_EQ(device.submittedDeviceData.size(), 1);
    EXPECT_EQ(device.submittedDeviceData.first().data.name(), QStringLiteral("Stage left"));
    EXPECT_EQ(device.submittedDeviceData.first().flags, 0xFF);

    // Data that arrives now may still carry the old name. It is left out of account, so the
    // category does not leave Syncing before the answer to the write.
    Q_EMIT device.deviceDataChanged(&device);
    EXPECT_TRUE(log.contains(QtDebugMsg, QStringLiteral("Ignoring deviceDataChanged, as our nameRequestSubmit is in state")));
    EXPECT_EQ(m().linkState(SyncCategory::DeviceData), Syncing);

    // A scripted device reads nothing back: the write decides.
    communicator.answer(communicator.queued.last());
    pump();
    EXPECT_EQ(m().linkState(SyncCategory::DeviceData), InSync);
}

TEST_F(Amp2Sync, AFailedNameWriteLeavesDeviceDataOutOfSync)
{
    LogCapture log;
    m().submitName(QStringLiteral("Stage left"));
    pump();
    communicator.answerError(communicator.queued.last(), 3);
    pump();
    EXPECT_EQ(m().linkState(SyncCategory::DeviceData), OutOfSync);
    EXPECT_TRUE(log.contains(QtDebugMsg, QStringLiteral("submitName failed:")));
}

TEST_F(Amp2Sync, ASimulatedDeviceReloadsNoDeviceData)
{
    LogCapture log;
    // Set to OutOfSync first, so that the InSync below must come from the resync. It is reached at
    // once, without a command and without pumping.
    m().setItemState(SyncCategory::DeviceData, OutOfSync);
    m().resyncDeviceData();
    EXPECT_EQ(m().linkState(SyncCategory::DeviceData), InSync);
    EXPECT_TRUE(log.contains(QtDebugMsg, QStringLiteral("Omitting device data reload for")));
    EXPECT_TRUE(communicator.queued.isEmpty());
}

TEST_F(Amp2Sync, ASecondListReadAbortsTheFirst)
{
    m().resyncPresetList();
    pump();
    m().resyncPresetList();
    pump();
    EXPECT_EQ(side.pending(QStringLiteral("list")), 2);
    EXPECT_EQ(communicator.cancelled.size(), 1) << "the first read is taken back";
    EXPECT_EQ(m().linkState(SyncCategory::PresetList), Syncing);
    // Takes the command of the aborted read out of the way, so that the block answers the second
    // read. The state follows that one alone.
    side.take(QStringLiteral("list"));
    side.block(QStringLiteral("list"), hex("50 00 FF 00 04 FF 00 00"));
    EXPECT_EQ(m().linkState(SyncCategory::PresetList), InSync);
}

// --- crossover presets

TEST_F(Amp2Sync, ErasingThreeCrossoverPresetsReadsTheListOnceAfterTheLast)
{
    int succeeded = 0;
    int failed = 0;
    // All deletions are sent together, not one after the other. The callbacks wait for more than
    // their answers: success is reported after the list has been read again, so that the caller
    // finds the new list in place.
    m().eraseXoverPresets({{1, false, 0}, {2, false, 0}, {3, false, 0}}, [&] { ++succeeded; }, [&] { ++failed; });
    pump();
    EXPECT_EQ(side.newKinds(), (QStringList{QStringLiteral("delete"), QStringLiteral("delete"), QStringLiteral("delete")}));
    EXPECT_NE(m().linkState(SyncCategory::XoverPresetList), InSync);

    side.ok(QStringLiteral("delete"));
    side.ok(QStringLiteral("delete"));
    EXPECT_EQ(side.pending(QStringLiteral("xover")), 0);
    side.ok(QStringLiteral("delete"));
    // The kinds already returned by the earlier call are not repeated, so this shows that the last
    // deletion caused exactly one command, the list read.
    EXPECT_EQ(side.newKinds(), (QStringList{QStringLiteral("xover")}));
    EXPECT_EQ(succeeded + failed, 0);
    side.block(QStringLiteral("xover"), ZuvTest::xoverBlock({{4, false, 0}}));
    EXPECT_EQ(succeeded, 1);
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(m().linkState(SyncCategory::XoverPresetList), InSync);
}

TEST_F(Amp2Sync, AFailedErasureAbortsTheOthersAndReadsNothing)
{
    LogCapture log;
    int succeeded = 0;
    int failed = 0;
    m().eraseXoverPresets({{1, false, 0}, {2, false, 0}}, [&] { ++succeeded; }, [&] { ++failed; });
    pump();
    // The first answer is a refusal. One failure ends the whole erasure: the failure callback runs
    // once, the other deletion is cancelled and the list counts as OutOfSync, since it is not
    // known what the device still has.
    communicator.answerError(side.take(QStringLiteral("delete")), 2);
    pump();
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(communicator.cancelled.size(), 1) << "the second deletion is taken back";
    EXPECT_EQ(m().linkState(SyncCategory::XoverPresetList), OutOfSync);
    EXPECT_TRUE(log.contains(QtDebugMsg, QStringLiteral("Erasing xover preset")));
    // An answer that arrives for the cancelled deletion must be without effect: no list read and
    // no second callback.
    side.ok(QStringLiteral("delete"));
    EXPECT_EQ(side.pending(QStringLiteral("xover")), 0);
    EXPECT_EQ(succeeded + failed, 1);
}

TEST_F(Amp2Sync, ErasingNothingSucceedsAtOnceAndChangesNoState)
{
    m().setItemState(SyncCategory::XoverPresetList, InSync);
    int succeeded = 0;
    m().eraseXoverPresets({}, [&] { ++succeeded; }, [] { ADD_FAILURE(); });
    // There is no pump before this check: with an empty list the success callback runs inside the
    // call. Callers must be ready for that.
    EXPECT_EQ(succeeded, 1);
    EXPECT_EQ(m().linkState(SyncCategory::XoverPresetList), InSync);
    EXPECT_TRUE(communicator.queued.isEmpty());
}

TEST_F(Amp2Sync, HoldingACrossoverListSwitchesAutomaticListReadsOn)
{
    EXPECT_FALSE(syncer->autoSyncInfoLists());
    {
        // The hold lives in the inner scope, and its destructor switches the automatic reads off
        // again.
        Tebil::SyncCategoryHold xover({SyncCategory::XoverPresetList}, &m());
        EXPECT_TRUE(syncer->autoSyncInfoLists());
    }
    EXPECT_FALSE(syncer->autoSyncInfoLists());
}

// --- the live preset

TEST_F(Amp2Sync, AResyncCopiesTheLivePresetAndStartsStreaming)
{
    // The start is announced once for the read. Until the answer arrives, the category is Syncing
    // and neither callback has run.
    QSignalSpy started(&m(), &Tebil::AbstractSyncManager::presetSyncStarted);
    int succeeded = 0;
    m().resyncPreset([&] { ++succeeded; }, [] { ADD_FAILURE(); }, false);
    pump();
    EXPECT_EQ(presetState(), Syncing);
    EXPECT_EQ(started.count(), 1);
    const Tebik::DeviceCommand read = communicator.queued.last();
    EXPECT_EQ(ZuvTest::kindOf(read), QStringLiteral("read"));

    answerLiveRead();
    EXPECT_EQ(succeeded, 1);
    EXPECT_EQ(presetState(), InSync);
    EXPECT_EQ(m().liveSyncer()->state(), LiveSyncer::Synced);
    // The content is copied into the existing live preset, so pointers to that object stay valid.
    // Its context becomes the manager's own; the cast only brings both pointers to the same type
    // for the comparison.
    EXPECT_EQ(live->value(Tebik::TIAddr{QStringLiteral("device"), QStringLiteral("name")}).toString(),
              QStringLiteral("From device"));
    EXPECT_EQ(live->context(), std::static_pointer_cast<Tebik::PresetContext>(m().presetContext()));
}

TEST_F(Amp2Sync, ASecondResyncWaitsForTheRunningRead)
{
    int succeeded = 0;
    m().resyncPreset([&] { ++succeeded; }, [] { ADD_FAILURE(); }, false);
    // The second call joins the read under way: one command goes out, and its answer serves both
    // success callbacks. A second read would waste a long transfer.
    m().resyncPreset([&] { ++succeeded; }, [] { ADD_FAILURE(); }, false);
    pump();
    EXPECT_EQ(side.pending(QStringLiteral("read")), 1);
    answerLiveRead();
    EXPECT_EQ(succeeded, 2);
}

TEST_F(Amp2Sync, FailedReadsGiveUnreadableOrOutOfSync)
{
    // Unreadable is for answers that say something about the preset itself, such as status 2 or
    // bytes that are no image. Status 3 and a time-out say only that this attempt failed, so they
    // give OutOfSync, and a later read may succeed.
    const struct
    {
        const char *what;
        std::function<void(ZuvTest::ScriptedCommunicator &, const Tebik::DeviceCommand &)> answer;
        LinkState state;
    } rows[] = {
        {"UNKNOWN_RESOURCE", [](auto &c, const auto &cmd) { c.answerError(cmd, 2); }, Unreadable},
        {"BUSY", [](auto &c, const auto &cmd) { c.answerError(cmd, 3); }, OutOfSync},
        {"time-out", [](auto &c, const auto &cmd) { c.reportTimeout(cmd); }, OutOfSync},
        {"not an image", [](auto &c, const auto &cmd) { c.answer(cmd, 0, QByteArray("not an image")); }, Unreadable},
    };
    for (const auto &row : rows) {
        // Queue, answering side and manager are new for each row, so that a command or state left
        // from the row before cannot be taken for this one's.
        communicator.queued.clear();
        ZuvTest::ScriptedAnswers answers(communicator);
        SyncManagerAmp2 fresh(live.get(), &device, nullptr, nullptr);
        int failed = 0;
        fresh.resyncPreset([] { ADD_FAILURE(); }, [&] { ++failed; }, false);
        pump();
        row.answer(communicator, answers.take(QStringLiteral("read")));
        pump();
        EXPECT_EQ(failed, 1) << row.what;
        EXPECT_EQ(fresh.linkState(SyncCategory::Preset), row.state) << row.what;
    }
}

TEST_F(Amp2Sync, ALivePresetOfAnotherTypeIsTakenOverButUnreadable)
{
    LogCapture log;
    int failed = 0;
    m().resyncPreset([] { ADD_FAILURE(); }, [&] { ++failed; }, false);
    pump();
    // The image is valid but of type 4000, while the live preset is of type 4001. The content is
    // still taken over, so the live preset changes its type, but the caller gets the failure
    // callback and the state tells that the preset is not usable.
    answerLiveRead(4000);
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(presetState(), Unreadable);
    EXPECT_EQ(live->configTypeId(), 4000);
    EXPECT_TRUE(log.contains(QtDebugMsg, QStringLiteral("Got Preset PTI PTI4000 , expected PTI4001")))
        << log.lines().join(QLatin1Char('\n')).toStdString();
}

TEST_F(Amp2Sync, SubmittingWithFlags0EndsInANewReadWhilePresetIsHeld)
{
    holdPreset();
    pump();
    answerLiveRead();
    ASSERT_EQ(presetState(), InSync);
    // Empties the record of commands seen so far, which includes the read caused by the hold.
    side.newKinds();

    // The state is Syncing from the submission through the store to the end of the new read,
    // without an InSync in between. Listeners would otherwise take the preset for settled while a
    // read is still to come.
    m().presetSubmit(0);
    pump();
    EXPECT_EQ(presetState(), Syncing);
    ASSERT_FALSE(device.submittedPresets.isEmpty());
    EXPECT_EQ(device.submittedPresets.last().index, (Index{255, true, 0})) << "the running preset";
    side.ok(QStringLiteral("store"));
    pump();
    EXPECT_EQ(side.pending(QStringLiteral("read")), 1) << "the device's new active preset is read";
    EXPECT_EQ(presetState(), Syncing);
    answerLiveRead();
    EXPECT_EQ(presetState(), InSync);
}

TEST_F(Amp2Sync, SubmittingWithFlags1EndsSyncedWithoutARead)
{
    holdPreset();
    pump();
    answerLiveRead();
    // With flags 1 the store is the end of it: the device now runs what the live preset contains,
    // so streaming goes on without a read. The active preset is marked as changed against its
    // stored slot.
    m().presetSubmit(1);
    pump();
    side.ok(QStringLiteral("store"));
    EXPECT_EQ(side.pending(QStringLiteral("read")), 0);
    EXPECT_EQ(presetState(), InSync);
    EXPECT_EQ(m().liveSyncer()->state(), LiveSyncer::Synced);
    EXPECT_TRUE(syncer->activeDirty());
}

TEST_F(Amp2Sync, ASubmissionCutShortWhilePresetIsNotHeldEndsTheBusyState)
{
    // Nothing is held, so the read that normally follows flags 0 does not take place. Something
    // else has to end the Syncing state then; the live syncer stops and the category falls back to
    // OutOfSync.
    m().presetSubmit(0);
    pump();
    side.ok(QStringLiteral("store"));
    EXPECT_EQ(side.pending(QStringLiteral("read")), 0);
    EXPECT_EQ(m().liveSyncer()->state(), LiveSyncer::NotSynced);
    EXPECT_EQ(presetState(), OutOfSync) << "not Syncing for ever";
}

TEST_F(Amp2Sync, ResyncRequestedByTheLiveSyncerResyncsOnlyWhenHeld)
{
    m().setItemState(SyncCategory::Preset, InSync);
    // The signal is emitted by hand to test the reaction of the manager alone. Without a hold the
    // preset is marked OutOfSync and left at that; with a hold it is read again.
    Q_EMIT m().liveSyncer()->syncStateChanged(LiveSyncer::NotSynced, LiveSyncer::ResyncRequested);
    pump();
    EXPECT_EQ(side.pending(QStringLiteral("read")), 0);
    EXPECT_EQ(presetState(), OutOfSync);

    holdPreset();
    pump();
    // The read caused by the hold has to be answered first. Otherwise the pending read counted
    // below could be that one.
    answerLiveRead();
    Q_EMIT m().liveSyncer()->syncStateChanged(LiveSyncer::NotSynced, LiveSyncer::ResyncRequested);
    pump();
    EXPECT_EQ(side.pending(QStringLiteral("read")), 1);
}

TEST_F(Amp2Sync, StoringRecallsTheStoredPresetSilently)
{
    holdPreset();
    pump();
    answerLiveRead();
    side.newKinds();
    // Three steps follow each other: the store into a free user slot, a silent recall of that
    // slot, and a read of which preset is active. Preset stays Syncing until the last one has
    // confirmed the recall.
    m().storeUserPreset(QStringLiteral("Mine"));
    pump();
    EXPECT_EQ(presetState(), Syncing);
    EXPECT_EQ(m().linkState(SyncCategory::PresetList), Syncing);
    side.ok(QStringLiteral("store"));
    const Tebik::DeviceCommand recall = side.take(QStringLiteral("recall"));
    // Asserted, not just expected, because the lines below read the payload through this header.
    ASSERT_TRUE(recall.header);
    EXPECT_EQ(recalledIndex(recall), device.submittedPresets.last().index) << "the slot the preset went to";
    EXPECT_TRUE(device.submittedPresets.last().index.up);
    EXPECT_EQ(quint8(payloadOf(recall).at(0)), 1) << "silent";
    communicator.answer(recall);
    pump();
    EXPECT_EQ(presetState(), Syncing) << "waiting for the active-preset read";
    side.payload(QStringLiteral("active"), ZuvTest::activeAnswer({0, true, 0}, {0, false, 0}, false));
    EXPECT_EQ(presetState(), InSync);
    EXPECT_EQ(side.pending(QStringLiteral("read")), 0) << "the device runs what the manager holds";
}

TEST_F(Amp2Sync, AnActivePresetChangeDuringAStoreSkipsTheSilentRecall)
{
    // The user recalls another preset while the store is still running. The recall that would
    // follow the store has to be left out, or it would undo the choice of the user.
    for (bool held : {false, true}) {
        SCOPED_TRACE(held ? "held" : "not held");
        communicator.queued.clear();
        ZuvTest::ScriptedAnswers answers(communicator);
        // The old manager goes before its hold, which then has nothing left to release. The next
        // m() builds a new manager for this round.
        manager.reset();
        hold = {};
        if (held) {
            holdPreset();
            pump();
            answerLiveReadWith(answers);
        }
        m().storeUserPreset(QStringLiteral("Mine"));
        pump();
        m().recallPreset({3, true, 0});
        pump();
        answers.ok(QStringLiteral("store"));
        // One recall is waiting after the store has ended, and it was sent by recallPreset.
        // Without a hold no read follows, so the state must not stay Syncing; with a hold the
        // answered recall leads to one read.
        EXPECT_EQ(answers.pending(QStringLiteral("recall")), 1) << "only the user's recall";
        if (!held) {
            EXPECT_EQ(presetState(), OutOfSync) << "busy ended";
            continue;
        }
        answers.ok(QStringLiteral("recall"));
        EXPECT_EQ(answers.pending(QStringLiteral("read")), 1);
        const std::unique_ptr<Tebik::DPreset> p = preset(4001);
        answers.block(QStringLiteral("read"), imageOf(*p));
        EXPECT_EQ(presetState(), InSync);
    }
}

TEST_F(Amp2Sync, SavingWithoutAKnownActivePresetSendsNothing)
{
    // Both states are set as if the preset had been read, although the syncer knows of no active
    // preset. Saving has no slot to write to then; it must send nothing and leave the states
    // alone.
    m().setItemState(SyncCategory::Preset, InSync);
    m().liveSyncer()->setState(LiveSyncer::Synced);
    m().saveActivePreset();
    pump();
    EXPECT_TRUE(communicator.queued.isEmpty());
    EXPECT_EQ(presetState(), InSync);
}

TEST_F(Amp2Sync, SavingWritesOverTheActivePresetAndRecallsIt)
{
    // Makes {5, true, 0} the active preset before the manager exists. Saving writes to this very
    // slot, whereas storeUserPreset looks for a free one, and then recalls it in the same way.
    syncer->setActivePresetReference({5, true, 0}, {1, false, 0}, true);
    m().saveActivePreset();
    pump();
    EXPECT_EQ(device.submittedPresets.last().index, (Index{5, true, 0}));
    side.ok(QStringLiteral("store"));
    EXPECT_EQ(recalledIndex(side.take(QStringLiteral("recall"))), (Index{5, true, 0}));
}

TEST_F(Amp2Sync, NoFreeSlotEndsTheStoreBeforeTheExceptionLeaves)
{
    const QByteArray image = imageOf(*preset(4001));
    // None of the 255 submissions is answered, or even pumped. A slot is taken as soon as a preset
    // is scheduled for it, so the next request for one finds none left.
    for (int i = 0; i < 255; ++i)
        m().submitBinaryPreset({image}, 1);
    // Set to Syncing so that a state left hanging would show. The exception goes out to the
    // caller, but the manager has to end the states it has begun before that, since no request
    // will exist to end them later.
    m().setItemState(SyncCategory::PresetList, Syncing);
    EXPECT_THROW(m().storeUserPreset(QStringLiteral("One too many")), Tebik::SchedulePresetIdxFailed);
    EXPECT_EQ(m().linkState(SyncCategory::PresetList), OutOfSync);
    EXPECT_NE(presetState(), Syncing);
    EXPECT_THROW(m().submitUserPreset(preset(4001)), Tebik::SchedulePresetIdxFailed);
    EXPECT_EQ(m().linkState(SyncCategory::PresetList), OutOfSync);
}

TEST_F(Amp2Sync, SubmittingAndRecallingAUserPresetResyncsThePreset)
{
    holdPreset();
    pump();
    answerLiveRead();
    // Contrast to storeUserPreset: the preset passed in need not be the one the manager holds, so
    // the recall is not silent and the live preset is read again. The read is already waiting
    // before the recall is answered.
    m().submitUserPresetAndRecall(preset(4001));
    pump();
    side.ok(QStringLiteral("store"));
    const Tebik::DeviceCommand recall = side.take(QStringLiteral("recall"));
    EXPECT_EQ(recalledIndex(recall), device.submittedPresets.last().index);
    EXPECT_EQ(quint8(payloadOf(recall).at(0)), 0) << "not silent";
    EXPECT_EQ(side.pending(QStringLiteral("read")), 1) << "the recall announces a new active preset";
}

TEST_F(Amp2Sync, AFailedRecallLeavesPresetOutOfSync)
{
    // The state must not be Syncing after the recall is sent, and the error must not change it.
    // Without a hold there is no read that could bring it back to InSync.
    m().recallPreset({2, true, 0});
    pump();
    EXPECT_EQ(presetState(), OutOfSync) << "not held: the active-preset change only stops streaming";
    communicator.answerError(side.take(QStringLiteral("recall")), 3);
    pump();
    EXPECT_EQ(presetState(), OutOfSync);
}

// --- the preset provider

TEST_F(Amp2Sync, TheProviderReportsThePresetStateAsThreeValues)
{
    Tebil::PresetProviderSma2 provider(&m());
    EXPECT_EQ(provider.preset(), live.get());
    // Syncing and OutOfSync are both reported as 1, so a user of the provider cannot tell them
    // apart. Unreadable has the value 2 of its own.
    const struct
    {
        LinkState state;
        int expected;
    } rows[] = {{InSync, 0}, {Syncing, 1}, {OutOfSync, 1}, {Unreadable, 2}};
    for (const auto &row : rows) {
        m().setItemState(SyncCategory::Preset, row.state);
        EXPECT_EQ(provider.syncState(), row.expected) << int(row.state);
    }
    EXPECT_EQ(provider.inputChoices(), Tebil::inputChoicesForDevice(device.deviceData()));
}

TEST_F(Amp2Sync, TheProviderReloadsThroughTheManagerAndPushesToTheLiveSlot)
{
    Tebil::PresetProviderSma2 provider(&m());
    int failed = 0;
    provider.reloadPreset([] { ADD_FAILURE(); }, [&] { ++failed; });
    pump();
    // Status 2 makes the preset Unreadable, which the provider shows as 2. Pushing is possible
    // even then, and goes to the same slot and with the same flags as presetSubmit(0).
    communicator.answerError(side.take(QStringLiteral("read")), 2);
    pump();
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(provider.syncState(), 2);

    provider.pushPreset();
    pump();
    ASSERT_EQ(device.submittedPresets.size(), 1);
    EXPECT_EQ(device.submittedPresets.first().index, (Index{255, true, 0}));
    EXPECT_EQ(device.submittedPresets.first().flags, 0);
}

// --- over UDP

class Amp2OverUdp : public ZuvTest::UdpExchangerFixture
{
protected:
    // Static, because it is passed to the base class before the members of this class exist.
    static constexpr quint32 kUid = 0x5EED0124u;

    Amp2OverUdp() : UdpExchangerFixture(124, 125, kUid) {}

    void SetUp() override
    {
        // The base must be set up first, since the device is built on its exchanger. The device is
        // handed to owner, which is declared before the manager and therefore outlives it.
        UdpExchangerFixture::SetUp();
        device = new Tebik::DirectlyConnectedDevice(&exchanger, Tebik::ConnectionInfo(ip(125)), kUid, 1, &owner);
        Tebik::DeviceData::Block block{};
        block[0] = 176;
        device->init(Tebik::DeviceData({block}), &converter(), nullptr, 1, {QByteArray()},
                     new Tebik::PresetListSyncerAmp2(device, false));
        manager = std::make_unique<SyncManagerAmp2>(live.get(), device, nullptr, nullptr);
        // Commands of type 6 are treated as preset reads and answered with the served image. The
        // test of rejected reads sets this to 0 again.
        udpDevice.readType = 6;
    }

    QObject owner;
    Tebik::DirectlyConnectedDevice *device = nullptr;
    std::unique_ptr<Tebik::DPreset> live = preset(4001);
    std::unique_ptr<SyncManagerAmp2> manager;
};

TEST_F(Amp2OverUdp, ReadsTheLivePresetFromTheDevice)
{
    const std::unique_ptr<Tebik::DPreset> running = preset(4001);
    running->setValue(Tebik::TIAddr{QStringLiteral("device"), QStringLiteral("name")}, QStringLiteral("Running"));
    udpDevice.served = imageOf(*running);
    bool succeeded = false;
    // Unlike the scripted tests, the answers come through real sockets, so the test waits for the
    // callback with a limit of three seconds instead of pumping a fixed number of times.
    manager->resyncPreset([&] { succeeded = true; }, [] { ADD_FAILURE(); }, false);
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return succeeded; }, 3000));
    EXPECT_EQ(manager->linkState(SyncCategory::Preset), InSync);
    EXPECT_EQ(live->value(Tebik::TIAddr{QStringLiteral("device"), QStringLiteral("name")}).toString(),
              QStringLiteral("Running"));
}

// A read that breaks off brought none of the device's preset: that says
// nothing about the preset, which is read again.
TEST_F(Amp2OverUdp, AReadBrokenOffLeavesThePresetOutOfSyncAndItIsReadAgain)
{
    const std::unique_ptr<Tebik::DPreset> running = preset(4001);
    running->setValue(Tebik::TIAddr{QStringLiteral("device"), QStringLiteral("name")}, QStringLiteral("Running"));
    udpDevice.served = imageOf(*running);
    // Every attempt of the first read breaks off before its first block.
    int breaks = 0;
    udpDevice.breakOffAt = [&](quint16 n) {
        // The last term is always true and is there to count. It is evaluated only for block 0 and
        // while the limit is not reached, so the first attempt and all its resends break off, and
        // from the next read on the blocks go through.
        return n == 0 && breaks < 1 + Tebik::AbstractDEProtocol::MaxResends && ++breaks > 0;
    };
    // Collects the state at each change. OutOfSync may last only a moment before the next read
    // begins, so asking for the current state could miss it. The connection has to be made before
    // the hold starts the first read.
    QList<LinkState> states;
    QObject::connect(manager.get(), &Tebil::AbstractSyncManager::linkStateChanged, manager.get(),
                     [&] { states.append(manager->linkState(SyncCategory::Preset)); });
    const Tebil::SyncCategoryHold hold({SyncCategory::Preset}, manager.get());
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return states.contains(OutOfSync); }, 3000));
    EXPECT_EQ(breaks, 1 + Tebik::AbstractDEProtocol::MaxResends);
    // Nobody calls for a resync here; the hold is enough to have the preset read again. Unreadable
    // must not turn up in between, as no answer about the preset had arrived.
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return manager->linkState(SyncCategory::Preset) == InSync; }, 6000));
    EXPECT_FALSE(states.contains(Unreadable));
    EXPECT_EQ(live->value(Tebik::TIAddr{QStringLiteral("device"), QStringLiteral("name")}).toString(),
              QStringLiteral("Running"));
}

TEST_F(Amp2OverUdp, ARejectedReadNamesTheStateByTheDeviceStatus)
{
    for (const auto &[status, state] : {std::pair<quint32, LinkState>{2, Unreadable}, {3, OutOfSync}}) {
        udpDevice.readType = 0; // reads are answered like any other command
        // The capture makes a copy under the same name, because a structured binding cannot be
        // captured directly in C++17. Rejecting type 6 alone leaves other commands to their usual
        // answers.
        udpDevice.rejectWith = [status = status](const Tebik::BasicHeader &cmd) -> std::optional<quint32> {
            return cmd.type() == 6 ? std::optional<quint32>(status) : std::nullopt;
        };
        bool failed = false;
        manager->resyncPreset([] { ADD_FAILURE(); }, [&] { failed = true; }, false);
        ASSERT_TRUE(ZuvTest::waitUntil([&] { return failed; }, 3000)) << status;
        EXPECT_EQ(manager->linkState(SyncCategory::Preset), state) << status;
    }
}

} // namespace

// --- against the simulated amplifier

namespace {

// The manager runs against a simulated device that answers by itself, so the tests wait for
// results and script nothing. The preset on the device is named "Running" and the live preset
// keeps its default name; finding "Running" in the live preset proves a read. No read is started
// here, so each test chooses how to begin.
class Amp2Simulated : public ::testing::Test
{
protected:
    Amp2Simulated()
    {
        Tebik::DeviceData data;
        Tebik::DeviceData::Block block{};
        block[0] = 176;
        data.append(block);
        const Tebik::DeviceSpecMini typeId(4, Tebik::DeviceTypeId(176), {1});
        device = std::make_unique<Tebil::Amp2MockDevice>(data, &repository(), typeId, 0x5EED0176u);
        const std::unique_ptr<Tebik::DPreset> running = Tebil::createDefaultPresetForType(&repository(), typeId);
        running->setValue(nameAddr(), QStringLiteral("Running"));
        device->setLivePreset(*running);
        manager = std::make_unique<SyncManagerAmp2>(live.get(), device.get(), nullptr, nullptr);
    }

    static Tebik::TIAddr nameAddr() { return Tebik::TIAddr{QStringLiteral("device"), QStringLiteral("name")}; }
    // Gives false if the state is not reached within three seconds. A state that is there already
    // counts as reached.
    bool waitForPreset(LinkState state)
    {
        return ZuvTest::waitUntil([&] { return manager->linkState(SyncCategory::Preset) == state; }, 3000);
    }
    //! Holds Preset and waits for the first read.
    void holdAndRead()
    {
        hold = Tebil::SyncCategoryHold({SyncCategory::Preset}, manager.get());
        // A failed assertion leaves this helper only; the calling test goes on and reports its own
        // failures as well.
        ASSERT_TRUE(waitForPreset(InSync));
    }

    std::unique_ptr<Tebil::Amp2MockDevice> device;
    std::unique_ptr<Tebik::DPreset> live = preset(4001);
    std::unique_ptr<SyncManagerAmp2> manager;
    Tebil::SyncCategoryHold hold;
};

TEST_F(Amp2Simulated, HoldingThePresetReadsWhatTheDeviceRuns)
{
    holdAndRead();
    EXPECT_EQ(live->value(nameAddr()).toString(), QStringLiteral("Running"));
    EXPECT_EQ(manager->liveSyncer()->state(), LiveSyncer::Synced);

    LogCapture log;
    manager->resyncDeviceData();
    EXPECT_EQ(manager->linkState(SyncCategory::DeviceData), InSync);
    EXPECT_TRUE(log.contains(QtDebugMsg, QStringLiteral("Omitting device data reload for")));
}

TEST_F(Amp2Simulated, ASubmittedPresetRunsOnTheDeviceAndIsReadBack)
{
    holdAndRead();
    live->setValue(nameAddr(), QStringLiteral("Edited"));
    ZuvTest::RequestSpy spy(manager->presetSubmit(0));
    // The request has to end first. The preset was InSync before the submission too, so waiting
    // for that state alone could succeed on the old one.
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return spy.endings() == 1; }, 3000));
    EXPECT_EQ(spy.finished, 1);
    ASSERT_TRUE(waitForPreset(InSync));
    // Looks at the device's side, while the next line looks at the manager's after the read back.
    // If just one of them had the new name, either the store or the read would have failed.
    EXPECT_EQ(device->livePreset()->value(nameAddr()).toString(), QStringLiteral("Edited"));
    EXPECT_EQ(live->value(nameAddr()).toString(), QStringLiteral("Edited"));
}

TEST_F(Amp2Simulated, AStoredUserPresetLandsInTheUserAreaAndRuns)
{
    holdAndRead();
    ZuvTest::RequestSpy spy(manager->storeUserPreset(QStringLiteral("Stored")));
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return spy.endings() == 1; }, 3000));
    ASSERT_EQ(spy.finished, 1);
    ASSERT_TRUE(waitForPreset(InSync));
    // The list is read on its own and may be ready later than the preset, so it is waited for
    // separately before the entries on the device are compared with the active index.
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return manager->linkState(SyncCategory::PresetList) == InSync; }, 3000));
    ASSERT_EQ(device->presetList().entries().size(), 1);
    EXPECT_TRUE(device->presetList().entries().first().index.up);
    // The active index is optional and has to be there before it is dereferenced in the next line.
    ASSERT_TRUE(manager->syncer()->activeIndex());
    EXPECT_EQ(*manager->syncer()->activeIndex(), device->presetList().entries().first().index)
        << "the stored preset is the one running";
}

TEST_F(Amp2Simulated, TheProviderReloadsFromTheDevice)
{
    Tebil::PresetProviderSma2 provider(manager.get());
    bool succeeded = false;
    // No hold is needed: a reload asked for through the provider reads the preset by itself and
    // leaves it InSync, which the provider reports as 0.
    provider.reloadPreset([&] { succeeded = true; }, [] { ADD_FAILURE(); });
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return succeeded; }, 3000));
    EXPECT_EQ(provider.syncState(), 0);
    EXPECT_EQ(provider.preset()->value(nameAddr()).toString(), QStringLiteral("Running"));
}

} // namespace
