// The preset list syncer of the second amplifier family: the crossover and
// power-amplifier info lists and their states, and the library-area scheduler.
#include "tebik/device/presets/presetlistsynceramp2.h"
#include "tebik/device/presets/presetuploadscheduler.h"
#include "tebik/device/requests/simplecommandrequest.h"

#include "syncerdevice.h"

#include <QSignalSpy>

using Tebik::AbstractRequest;
using Tebik::PresetInfoList;
using Tebik::PresetListSyncerAmp2;
using Tebik::SimpleCommandRequest;
using ZuvTest::hex;
using ZuvTest::pump;
using ZuvTest::RequestSpy;

namespace {

using Index = PresetInfoList::Index;

//! A preset image header carrying only the preset type id.
QByteArray imageOfType(quint32 typeId)
{
    // The rest of the image stays zero. The id goes to bytes 28 to 31, low byte first: 4000 is
    // 0x0FA0 and is written as a0 0f 00 00.
    QByteArray image(80, '\0');
    qToLittleEndian<quint32>(typeId, image.data() + 28);
    return image;
}

class Amp2Syncer : public ::testing::Test
{
protected:
    Amp2Syncer() { device.uid = ZuvTest::ScriptedCommunicator::kUid; }

    //! hasPowerAmpLists as device type 177 has.
    void create(bool hasPowerAmpLists)
    {
        // Built here and not in the constructor, because the tests differ in hasPowerAmpLists and
        // some of them need a new syncer for each case. Such tests delete the old syncer before
        // they call this again.
        syncer = new PresetListSyncerAmp2(&device, hasPowerAmpLists);
        device.setPresetListSyncer(syncer);
        // New records for each syncer, so that no state of the one before is counted. The handlers
        // below reach both the records and the syncer through the fixture's members, at the time
        // the signal comes.
        xoverStates = std::make_unique<QList<int>>();
        powerAmpStates = std::make_unique<QList<int>>();
        // Each change appends the state as it is at that moment: 0 is in step, 1 is being read, 2
        // is out of date. A read that starts and ends well on a list out of date therefore leaves
        // {1, 0}.
        QObject::connect(syncer, &PresetListSyncerAmp2::xoverListSyncStateChanged,
                         [this] { xoverStates->append(syncer->xoverListState()); });
        QObject::connect(syncer, &PresetListSyncerAmp2::powerAmpListSyncStateChanged,
                         [this] { powerAmpStates->append(syncer->powerAmpListState()); });
    }

    //! Stores an image of the type to the Index and lets the store end.
    void store(quint32 typeId, Index index, bool deferred)
    {
        // The submission only becomes a queued command once the event loop has run, so the pump
        // must come before the answer. Reads that follow the store are left for the test to check
        // and answer.
        syncer->submitBinary({imageOfType(typeId)}, index, deferred);
        pump();
        side.ok(QStringLiteral("store"));
    }

    // Comes before the device and the scripted answers, which both refer to it and so must be
    // destroyed first.
    ZuvTest::ScriptedCommunicator communicator;
    ZuvTest::SyncerDevice device{&communicator, Tebik::ConnectionInfo(QHostAddress(QStringLiteral("127.0.0.72"))), 1};
    PresetListSyncerAmp2 *syncer = nullptr;
    ZuvTest::ScriptedAnswers side{communicator};
    std::unique_ptr<QList<int>> xoverStates;
    std::unique_ptr<QList<int>> powerAmpStates;
};

TEST_F(Amp2Syncer, StoresOutsideTheUserAreaReadOrMarkTheListOfTheirKind)
{
    struct Case
    {
        const char *what;
        bool autoSync;
        quint32 typeId;
        bool deferred;
        // The kinds of read expected to follow the store, in order. The two lists below are the
        // states that each info list passes through from the store on.
        QStringList reads;
        QList<int> xover;
        QList<int> powerAmp;
    };
    // Type 4000 concerns the crossover list, 4001 and 6501 the power-amplifier list. A deferred
    // store with auto sync reports its list as being read but sends no read, hence {1} without a 0
    // after it.
    const Case cases[] = {
        {"crossover, no auto sync", false, 4000, false, {}, {}, {}},
        {"crossover, auto sync", true, 4000, false, {"xover"}, {1, 0}, {}},
        {"power amp, auto sync", true, 4001, false, {"poweramp"}, {}, {1, 0}},
        {"power amp, no auto sync", false, 6501, false, {}, {}, {}},
        {"deferred crossover, auto sync", true, 4000, true, {}, {1}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        create(true);
        // Both lists in step first, so that every change of state shows.
        syncer->retrieveXoverList();
        syncer->retrievePowerAmpList();
        pump();
        side.block(QStringLiteral("xover"), ZuvTest::xoverBlock({}));
        side.block(QStringLiteral("poweramp"), hex("00 00 00 00"));
        ASSERT_EQ(syncer->xoverListState(), 0);
        ASSERT_EQ(syncer->powerAmpListState(), 0);
        // Switched on only after both lists are in step, so that the switch itself has nothing to
        // read. A read started here would turn up among the kinds checked after the store.
        if (c.autoSync)
            syncer->setAutoSyncInfoLists(true);
        // newKinds gives the commands that came up since its last call, so this call drops the two
        // reads made in preparation. The state records are emptied for the same reason.
        side.newKinds();
        xoverStates->clear();
        powerAmpStates->clear();

        // The up flag is false, which puts the preset in the library area and not among the user
        // presets.
        store(c.typeId, {7, false, 0}, c.deferred);
        EXPECT_EQ(side.newKinds(), QStringList{"store"} + c.reads);
        for (const QString &kind : c.reads)
            side.block(kind, kind == QLatin1String("xover") ? ZuvTest::xoverBlock({{7, false, 0}}) : hex("00 00 00 00"));
        // The rows without auto sync leave both columns empty, and the expected 2 is filled in
        // here for the list that the type concerns. For 6501 without auto sync the crossover
        // record must be {} and the power-amplifier record {2}; for 4000 it is the other way
        // round.
        const QList<int> outOfDate{2};
        EXPECT_EQ(*xoverStates, c.autoSync || c.typeId != 4000 ? c.xover : outOfDate);
        EXPECT_EQ(*powerAmpStates, c.autoSync || c.typeId == 4000 ? c.powerAmp : outOfDate);
        // The next case creates its own syncer, so this one must go together with its connections.
        delete syncer;
    }
}

TEST_F(Amp2Syncer, DeferredStoreStaysBeingReadUntilTheNextRead)
{
    create(false);
    // No list has been read yet, so switching auto sync on starts the crossover read at once.
    syncer->setAutoSyncInfoLists(true);
    pump();
    side.block(QStringLiteral("xover"), ZuvTest::xoverBlock({}));
    EXPECT_EQ(side.newKinds(), QStringList{"xover"}); // no power-amplifier lists on this device
    // The store has been answered, yet no read follows it. The state still goes to 1, because a
    // later store is expected to bring the read.
    store(4000, {0, false, 0}, true);
    EXPECT_EQ(syncer->xoverListState(), 1);
    // The last store of the series is not deferred, so its single read covers both stores and
    // returns two entries.
    store(4000, {1, false, 0}, false);
    side.block(QStringLiteral("xover"), ZuvTest::xoverBlock({{0, false, 0}, {1, false, 0}}));
    EXPECT_EQ(syncer->xoverListState(), 0);
    EXPECT_EQ(syncer->xoverPresetInfoList().occupiedIndices().size(), 2);
}

TEST_F(Amp2Syncer, SwitchingAutoSyncOnReadsTheListsOutOfDate)
{
    for (bool hasPowerAmp : {true, false}) {
        SCOPED_TRACE(hasPowerAmp);
        create(hasPowerAmp);
        side.newKinds();
        // Called twice on purpose: the second call changes nothing and must not start a second
        // round of reads.
        syncer->setAutoSyncInfoLists(true);
        syncer->setAutoSyncInfoLists(true);
        pump();
        EXPECT_EQ(side.newKinds(), hasPowerAmp ? (QStringList{"xover", "poweramp"}) : QStringList{"xover"});
        // The reads are never answered, so the record stops at 1.
        EXPECT_EQ(*xoverStates, QList<int>{1});
        EXPECT_EQ(*powerAmpStates, hasPowerAmp ? QList<int>{1} : QList<int>{});
        delete syncer;
    }
}

TEST_F(Amp2Syncer, OnlyTheLatestOfOverlappingReadsSetsTheState)
{
    create(false);
    QSignalSpy retrieved(syncer, &PresetListSyncerAmp2::retrievedXoverList);
    // Two reads are under way at once, and the state may only settle with the second of them.
    syncer->retrieveXoverList();
    syncer->retrieveXoverList();
    pump();
    // Answers the first read. Its content is taken over and signalled, but the state stays at 1
    // because the newer read is still out.
    side.block(QStringLiteral("xover"), ZuvTest::xoverBlock({{3, false, 0}}));
    EXPECT_EQ(retrieved.count(), 1);
    EXPECT_EQ(syncer->xoverListState(), 1);
    EXPECT_EQ(syncer->xoverPresetInfoList().occupiedIndices().size(), 1);
    side.block(QStringLiteral("xover"), ZuvTest::xoverBlock({}));
    EXPECT_EQ(retrieved.count(), 2);
    EXPECT_EQ(syncer->xoverListState(), 0);
    // The second start does not show, since the state was already 1, and neither does the end of
    // the first read.
    EXPECT_EQ(*xoverStates, (QList<int>{1, 0}));

    // A failed read marks the list out of date and keeps its content.
    syncer->retrieveXoverList();
    pump();
    side.block(QStringLiteral("xover"), hex("10 00 00 00"));
    EXPECT_EQ(syncer->xoverListState(), 2);
    EXPECT_EQ(syncer->xoverPresetInfoList().occupiedIndices().size(), 0);
}

TEST_F(Amp2Syncer, WithXoverListWaitsForTheNewestRead)
{
    create(false);
    int ready = 0;
    QList<AbstractRequest::FailureReason> failures;
    auto onReady = [&] { ++ready; };
    auto onFailed = [&](AbstractRequest::FailureReason reason) { failures.append(reason); };

    // The list has never been read, so this call has to start a read itself before it can call
    // back.
    syncer->withXoverList(onReady, onFailed);
    pump();
    EXPECT_EQ(side.newKinds(), QStringList{"xover"});
    // A newer read starts before the first one ends: the caller waits for that too.
    syncer->retrieveXoverList();
    pump();
    side.block(QStringLiteral("xover"), ZuvTest::xoverBlock({}));
    EXPECT_EQ(ready, 0);
    side.block(QStringLiteral("xover"), ZuvTest::xoverBlock({}));
    EXPECT_EQ(ready, 1);

    // In step: at once, without a request.
    side.newKinds();
    // Here the callback runs inside the call, so the count is checked before the event loop gets a
    // turn. The pump after it only proves that no command follows.
    syncer->withXoverList(onReady, onFailed);
    EXPECT_EQ(ready, 2);
    pump();
    EXPECT_TRUE(side.newKinds().isEmpty());

    // With auto sync off the store marks the list out of date and reads nothing, so the read that
    // times out below is the one that withXoverList starts.
    syncer->setAutoSyncInfoLists(false);
    store(4000, {0, false, 0}, false); // out of date again
    syncer->withXoverList(onReady, onFailed);
    pump();
    side.timeout(QStringLiteral("xover"));
    EXPECT_EQ(ready, 2);
    // One failure in the whole test, with the reason of the read passed on as it is. The success
    // callback is not called for it, which is why ready stays at 2.
    EXPECT_EQ(failures, QList<AbstractRequest::FailureReason>{AbstractRequest::TimedOut});
}

TEST_F(Amp2Syncer, RetrieveListsWithoutPowerAmpListsIsTwoHalves)
{
    create(false);
    AbstractRequest *all = syncer->retrieveLists();
    RequestSpy spy(all);
    pump();
    EXPECT_EQ(side.newKinds(), (QStringList{"xover", "list"}));
    side.block(QStringLiteral("xover"), ZuvTest::xoverBlock({}));
    // Two lists are read, so each is worth a half: one done out of two gives 0.5. A third share
    // kept for the power-amplifier lists would give a third here.
    EXPECT_DOUBLE_EQ(spy.progressed.value(spy.progressed.size() - 1), 0.5);
    side.block(QStringLiteral("list"), ZuvTest::listBlock({{0, true, 0}}));
    EXPECT_EQ(spy.finished, 1);
    EXPECT_DOUBLE_EQ(spy.progressAtEnd, 1.0);

    delete syncer;
    create(true);
    syncer->retrieveLists();
    pump();
    // The kinds were last fetched before the first syncer's reads were answered, so this covers
    // what was asked for since then and not only what the new syncer asked for.
    EXPECT_EQ(side.newKinds(), (QStringList{"active", "xover", "poweramp", "list"}));
}

TEST_F(Amp2Syncer, DeletesReadTheListOfTheirArea)
{
    struct Case
    {
        const char *what;
        Index index;
        bool deferred;
        bool autoSync;
        QStringList reads;
        int xoverState;
    };
    // A delete makes the list of its area stale. The user list is read again even without auto
    // sync, the crossover list only with it, and a deferred delete reads nothing.
    const Case cases[] = {
        {"user preset", {2, true, 0}, false, false, {"list"}, 2},
        {"library preset, auto sync", {2, false, 0}, false, true, {"xover"}, 1},
        {"library preset", {2, false, 0}, false, false, {}, 2},
        {"deferred user preset", {2, true, 0}, true, false, {}, 0},
        {"deferred library preset", {2, false, 0}, true, true, {}, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        create(false);
        // Used as a quick way to bring the crossover list into step. It is switched off again
        // below for the rows that test without it, and the list stays at 0.
        syncer->setAutoSyncInfoLists(true);
        pump();
        side.block(QStringLiteral("xover"), ZuvTest::xoverBlock({}));
        if (!c.autoSync)
            syncer->setAutoSyncInfoLists(false);
        side.newKinds();
        SimpleCommandRequest *request = syncer->createPresetSlotRequest(c.index, c.deferred, 255);
        // The read is attached to the delete as its follow-up, so there is a follow-up exactly
        // when the row expects a read.
        EXPECT_EQ(request->followUpRequest.isNull(), c.reads.isEmpty());
        pump();
        // The read is already queued behind the delete before the delete has been answered.
        EXPECT_EQ(side.newKinds(), QStringList{"delete"} + c.reads);
        // Deleting a user preset leaves the crossover list in step, so 0 is expected for the first
        // row in place of the value in the table.
        EXPECT_EQ(syncer->xoverListState(), c.index.up && !c.deferred ? 0 : c.xoverState);
        for (const QString &kind : c.reads)
            side.take(kind);
        side.take(QStringLiteral("delete"));
        delete syncer;
    }
}

TEST_F(Amp2Syncer, ErasedContentRereadsUserAndCrossoverLists)
{
    create(true);
    QSignalSpy changed(syncer, &Tebik::PresetListSyncer::activePresetChanged);
    syncer->onContentErased();
    pump();
    EXPECT_EQ(side.newKinds(), QStringList{"list"});
    // Without auto sync the crossover list is only marked, while the user list is read in any
    // case.
    EXPECT_EQ(syncer->xoverListState(), 2);
    syncer->setAutoSyncInfoLists(true);
    pump();
    side.newKinds();
    // The second erase runs with auto sync on and so adds the crossover read. The power-amplifier
    // list is not read again, although this device has one.
    syncer->onContentErased();
    pump();
    EXPECT_EQ(side.newKinds(), (QStringList{"list", "xover"}));
    // One signal for each of the two erases, with or without auto sync.
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(syncer->indexFromDeviceData(device.data), (Index{0, true, 0}));
}

TEST_F(Amp2Syncer, LibraryAreaSchedulingSkipsTheListedTheReservedAndTheLiveSlot)
{
    create(false);
    QList<Index> bank0;
    // Fills positions 0 to 253, which leaves only 254 and 255 unlisted in bank 0.
    for (int p = 0; p < 254; ++p)
        bank0.append({quint8(p), false, 0});
    syncer->retrieveXoverList();
    pump();
    side.block(QStringLiteral("xover"), ZuvTest::xoverBlock(bank0));
    ASSERT_EQ(syncer->xoverPresetInfoList().occupiedIndices().size(), 254);

    // Nothing is stored here, but the slot handed out is reserved. The next call must therefore
    // pass over 254 as well.
    EXPECT_EQ(syncer->scheduleFreeIndex(0), (Index{254, false, 0}));
    // Position 255 of bank 0 is the preset the device is running.
    EXPECT_EQ(syncer->scheduleFreeIndex(0), (Index{0, false, 1}));
    EXPECT_EQ(syncer->scheduleFreeIndex(0), (Index{1, false, 1}));
    // User presets come from the bank-0 scheduler.
    EXPECT_EQ(syncer->scheduleFreeIndex(1), (Index{0, true, 0}));

    // Every Index of every bank taken: nothing is left.
    QSet<Index> used;
    // The counters are int because a quint8 wraps from 255 to 0 and would never reach 256. The set
    // ends up with 256 * 256 = 65536 entries.
    for (int bank = 0; bank < 256; ++bank) {
        for (int p = 0; p < 256; ++p)
            used.insert({quint8(p), false, quint8(bank)});
    }
    // Position 255 is ruled out as the live slot in bank 0 only. In bank 255 it is an ordinary
    // slot and must be found.
    const QSet<Index> lastFree{{255, false, 255}};
    EXPECT_EQ(Tebik::firstFreeLibraryIndex(used - lastFree, {}), std::optional<Index>(Index{255, false, 255}));
    // The second argument holds the reserved slots, which count as taken just like the used ones.
    // With the last free slot reserved, the search comes back empty.
    EXPECT_EQ(Tebik::firstFreeLibraryIndex(used - lastFree, lastFree), std::nullopt);
    EXPECT_EQ(QString::fromUtf8(Tebik::SchedulePresetIdxFailed(QStringLiteral("PresetUploadSchedulerNonUser")).what()),
              QStringLiteral("PresetUploadSchedulerNonUser failed to find free PresetIndex"));
}

} // namespace
