// The preset list syncer of the user-preset families over a scripted device:
// the active preset reference, recalls, stores, deletes, reorders, erases
// and the bank-0 upload scheduler.
#include "tebik/device/presets/presetlistsynceruserbase.h"
#include "tebik/device/presets/presetuploadscheduler.h"
#include "tebik/device/presets/retrievepresetlistrequest.h"
#include "tebik/device/requests/simplecommandrequest.h"

#include "tebik/binpreset/binaryconverter.h"
#include "tebik/config/dcruniversal.h"
#include "tebik/preset/tree/dpreset.h"

#include "logcapture.h"
#include "syncerdevice.h"

#include <QSignalSpy>

using Tebik::AbstractRequest;
using Tebik::PresetInfoList;
using Tebik::PresetListSyncerUserBase;
using Tebik::SimpleCommandRequest;
using ZuvTest::activeAnswer;
using ZuvTest::hex;
using ZuvTest::listBlock;
using ZuvTest::pump;
using ZuvTest::RequestSpy;

namespace {

using Index = PresetInfoList::Index;
using Triple = QList<QVariant>;
const QList<AbstractRequest::FailureReason> failedWithError{AbstractRequest::Error};
constexpr Index liveSlot{255, false, 0};

class UserBaseSyncer : public ::testing::Test
{
protected:
    UserBaseSyncer()
    {
        device.uid = ZuvTest::ScriptedCommunicator::kUid;
        syncer = new PresetListSyncerUserBase(&device);
        device.setPresetListSyncer(syncer);
    }

    //! A list read answered with the block, and the reference read after it.
    void loadList(const QList<Index> &indexes, std::optional<Index> active = std::nullopt)
    {
        syncer->retrievePresetList();
        pump();
        side.block(QStringLiteral("list"), listBlock(indexes));
        if (active)
            side.payload(QStringLiteral("active"), activeAnswer(*active, *active, false));
        else
            side.timeout(QStringLiteral("active"));
        side.newKinds();
    }

    void useConverter()
    {
        converter = Tebik::makeBinaryConverter(&repository);
        device.setBinaryConverter(converter.get());
        preset = repository.createOwnedPreset(6500);
    }

    Tebil::DCRUniversal repository;
    std::unique_ptr<Tebik::BinaryConverter> converter;
    std::unique_ptr<Tebik::DPreset> preset;
    ZuvTest::ScriptedCommunicator communicator;
    ZuvTest::SyncerDevice device{&communicator, Tebik::ConnectionInfo(QHostAddress(QStringLiteral("127.0.0.72"))), 1};
    PresetListSyncerUserBase *syncer = nullptr;
    ZuvTest::ScriptedAnswers side{communicator};
};

// --- the active preset reference

TEST_F(UserBaseSyncer, RecallNotificationsAndAnswersEmitOnlyWhatChanged)
{
    loadList({{0, true, 0}, {4, true, 0}});
    QSignalSpy reference(syncer, &Tebik::PresetListSyncer::activePresetReferenceChanged);
    QSignalSpy changed(syncer, &Tebik::PresetListSyncer::activePresetChanged);

    // The device reports bases without the up flag.
    Q_EMIT device.recallNotificationReceived({4, true, 0}, {4, false, 0}, false);
    ASSERT_EQ(reference.count(), 1);
    EXPECT_EQ(reference.takeFirst(), (Triple{1, false}));
    EXPECT_EQ(changed.count(), 1);

    // The same triple again: the live slot may still have been reloaded.
    Q_EMIT device.recallNotificationReceived({4, true, 0}, {4, false, 0}, false);
    EXPECT_EQ(reference.count(), 0);
    EXPECT_EQ(changed.count(), 2);

    // An identical answer of the reference read changes nothing at all.
    syncer->refreshActivePresetReference();
    pump();
    side.payload(QStringLiteral("active"), activeAnswer({4, true, 0}, {4, true, 0}, false));
    EXPECT_EQ(reference.count(), 0);
    EXPECT_EQ(changed.count(), 2);

    // Another base is a change, announced without activePresetChanged.
    syncer->refreshActivePresetReference();
    pump();
    side.payload(QStringLiteral("active"), activeAnswer({4, true, 0}, {0, false, 0}, true));
    ASSERT_EQ(reference.count(), 1);
    EXPECT_EQ(reference.takeFirst(), (Triple{1, true}));
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(syncer->basePresetPosition(), -1); // the base has the up flag clear, the list entry set
}

TEST_F(UserBaseSyncer, AnUpRecallWithoutBaseEqualsTheReferenceReadAfterIt)
{
    loadList({{0, true, 0}, {4, true, 0}});
    QSignalSpy reference(syncer, &Tebik::PresetListSyncer::activePresetReferenceChanged);
    // What the device decodes from the notification bytes 00 02 04 00: no base of
    // its own, so the base is the recalled index, up flag included.
    Q_EMIT device.recallNotificationReceived({4, true, 0}, {4, true, 0}, false);
    ASSERT_EQ(reference.count(), 1);
    // The reference read that follows gets the same bytes and changes nothing.
    syncer->refreshActivePresetReference();
    pump();
    side.payload(QStringLiteral("active"), hex("00 02 04 00"));
    EXPECT_EQ(reference.count(), 1);
}

TEST_F(UserBaseSyncer, PositionIsLookedUpInTheListHeldWhenTheReferenceChanges)
{
    QSignalSpy reference(syncer, &Tebik::PresetListSyncer::activePresetReferenceChanged);
    syncer->setActivePresetReference({3, true, 0}, {3, false, 0}, false);
    ASSERT_EQ(reference.count(), 1);
    EXPECT_EQ(reference.takeFirst(), (Triple{-1, false}));
    EXPECT_EQ(syncer->activePresetPosition(), -1);

    // The new list alone announces nothing; the reference read after it repeats the triple.
    loadList({{1, true, 0}, {3, true, 0}}, Index{3, true, 0});
    EXPECT_EQ(reference.count(), 0);
    EXPECT_EQ(syncer->activePresetPosition(), 1);

    syncer->setActivePresetReference({1, true, 0}, {1, false, 0}, false);
    ASSERT_EQ(reference.count(), 1);
    EXPECT_EQ(reference.takeFirst(), (Triple{0, false}));
}

TEST_F(UserBaseSyncer, DirtyMarkIsAnnouncedOnceUntilAReferenceClearsIt)
{
    syncer->setActivePresetReference({2, true, 0}, {2, true, 0}, false);
    QSignalSpy reference(syncer, &Tebik::PresetListSyncer::activePresetReferenceChanged);
    syncer->markActivePresetDirty();
    syncer->markActivePresetDirty();
    ASSERT_EQ(reference.count(), 1);
    EXPECT_EQ(reference.takeFirst(), (Triple{-1, true}));
    EXPECT_EQ(syncer->activeIndex(), (std::optional<Index>(Index{2, true, 0})));

    syncer->setActivePresetReference({2, true, 0}, {2, true, 0}, false);
    ASSERT_EQ(reference.count(), 1);
    EXPECT_FALSE(syncer->activeDirty());
}

TEST_F(UserBaseSyncer, NamesItsDeviceAndReadsItsStartPosition)
{
    device.data.rawBlock()->at(26) = 7;
    EXPECT_EQ(syncer->indexFromDeviceData(device.data), (Index{7, false, 0}));
    EXPECT_TRUE(syncer->logPrefix().startsWith(QStringLiteral("PLS::\"")));
    EXPECT_EQ(Tebik::deviceTypeIdOfSyncer(syncer).toString(), Tebik::deviceTypeIdText(&device));
    EXPECT_EQ(Tebik::deviceTypeIdOfSyncer(nullptr).toString(), Tebik::DeviceSpecMini().toString());
}

// --- recalls

TEST_F(UserBaseSyncer, RecallAtAPositionOutsideTheListRecallsTheLiveSlot)
{
    loadList({{0, true, 0}, {6, true, 2}});
    struct Case
    {
        int position;
        Index recalled;
    };
    const Case cases[] = {{-1, liveSlot}, {2, liveSlot}, {1, {6, true, 2}}, {0, {0, true, 0}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.position);
        SimpleCommandRequest *recall = syncer->recallPresetAt(c.position, 0);
        pump();
        const Tebik::DeviceCommand cmd = side.take(QStringLiteral("recall"));
        EXPECT_EQ(ZuvTest::headOf(cmd)->payload(),
                  QByteArray::fromRawData("\0", 1) + char(0x08 | (c.recalled.up ? 2 : 0)) + char(c.recalled.position)
                      + char(0) + char(c.recalled.bank) + char(0));
        EXPECT_EQ(cmd.timeoutMs, 2000);
        recall->abort();
        pump();
    }
}

TEST_F(UserBaseSyncer, RecallIsFollowedByTheReferenceReadUnlessSilentItAnnouncesTheChange)
{
    loadList({{0, true, 0}});
    for (quint8 flags : {quint8(0), quint8(1), quint8(9)}) {
        SCOPED_TRACE(int(flags));
        QSignalSpy changed(syncer, &Tebik::PresetListSyncer::activePresetChanged);
        SimpleCommandRequest *recall = syncer->recallPreset({0, true, 0}, flags);
        EXPECT_EQ(changed.count(), (flags & 1) ? 0 : 1);
        EXPECT_EQ(recall->followUpRequest.data(), syncer->pendingActivePresetRequest());
        ASSERT_NE(syncer->pendingActivePresetRequest(), nullptr);
        pump();
        EXPECT_EQ(side.newKinds(), (QStringList{"recall", "active"}));
        EXPECT_EQ(ZuvTest::headOf(side.take(QStringLiteral("recall")))->payload().at(0), char(flags));
        side.payload(QStringLiteral("active"), activeAnswer({0, true, 0}, {0, true, 0}, false));
    }
}

TEST_F(UserBaseSyncer, ReturnToTheEncoderSettingRereadsTheReference)
{
    QSignalSpy changed(syncer, &Tebik::PresetListSyncer::activePresetChanged);
    SimpleCommandRequest *request = syncer->returnToEncoderSetting();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_NE(request->followUpRequest.data(), nullptr);
    pump();
    EXPECT_EQ(side.newKinds(), (QStringList{"encoder", "active"}));
}

// --- stores, deletes, reorders

TEST_F(UserBaseSyncer, StoreIntoTheLiveSlotRereadsOrMarksDirty)
{
    useConverter();
    syncer->setActivePresetReference({2, true, 0}, {2, true, 0}, false);
    QSignalSpy changed(syncer, &Tebik::PresetListSyncer::activePresetChanged);

    // Flags 0: the live slot now holds another preset; read the reference again.
    AbstractRequest *plain = syncer->submitActivePreset(preset.get(), false, 0);
    Q_UNUSED(plain)
    pump();
    EXPECT_EQ(side.newKinds(), QStringList{"store"});
    EXPECT_EQ(device.submittedPresets.last().index, liveSlot);
    side.ok(QStringLiteral("store"));
    EXPECT_EQ(side.newKinds(), QStringList{"active"});
    EXPECT_EQ(changed.count(), 1);
    side.payload(QStringLiteral("active"), activeAnswer({2, true, 0}, {2, true, 0}, false));

    // Other flags: the store is a live edit of the running preset.
    QSignalSpy reference(syncer, &Tebik::PresetListSyncer::activePresetReferenceChanged);
    AbstractRequest *edit = syncer->submitActivePreset(preset.get(), true, 2);
    Q_UNUSED(edit)
    pump();
    EXPECT_EQ(device.submittedPresets.last().index, (Index{255, true, 0}));
    EXPECT_EQ(device.submittedPresets.last().flags, 2);
    EXPECT_FALSE(syncer->activeDirty());
    side.ok(QStringLiteral("store"));
    EXPECT_EQ(side.newKinds(), QStringList{"store"});
    EXPECT_TRUE(syncer->activeDirty());
    EXPECT_EQ(reference.count(), 1);
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(UserBaseSyncer, ReorderSendsOneBytePerPositionAndRereadsTheList)
{
    loadList({{0, true, 0}, {1, true, 0}, {2, true, 0}});
    SimpleCommandRequest *request = syncer->reorderPresets({0, 2, 1}, false);
    ASSERT_NE(request->followUpRequest.data(), nullptr);
    EXPECT_NE(qobject_cast<Tebik::RetrievePresetListRequest *>(request->followUpRequest.data()), nullptr);
    pump();
    EXPECT_EQ(side.newKinds(), (QStringList{"reorder", "list"}));
    EXPECT_EQ(ZuvTest::headOf(side.take(QStringLiteral("reorder")))->payload(), hex("01 00 00 00 00 02 01"));
}

TEST_F(UserBaseSyncer, DeleteRereadsTheListUnlessDeferred)
{
    for (bool deferred : {false, true}) {
        SCOPED_TRACE(deferred);
        SimpleCommandRequest *request = syncer->createPresetSlotRequest({3, true, 0}, deferred, 255);
        EXPECT_EQ(request->followUpRequest.isNull(), deferred);
        pump();
        EXPECT_EQ(side.newKinds(), deferred ? QStringList{"delete"} : (QStringList{"delete", "list"}));
        EXPECT_EQ(ZuvTest::headOf(side.take(QStringLiteral("delete")))->payload(), hex("01 00 03 00"));
    }
}

TEST_F(UserBaseSyncer, FailedListReadKeepsListFallbacksAndVersion)
{
    syncer->retrievePresetList();
    pump();
    // Version info 7 and one fallback mapping for the preset at 0.
    QByteArray fallback(24, '\0');
    fallback[2] = 0x15;
    fallback[18] = 9;
    side.block(QStringLiteral("list"),
               hex("78 00 ff 00 04 07 01 00") + fallback + ZuvTest::listRecord({0, true, 0}, "Kept"));
    side.timeout(QStringLiteral("active"));
    ASSERT_EQ(syncer->presetInfoList().entries().size(), 1);
    ASSERT_EQ(syncer->presetLibVersion(), std::optional<quint8>(7));
    ASSERT_EQ(syncer->fallbackEntries().size(), 1);

    QSignalSpy failed(syncer, &Tebik::PresetListSyncer::presetListRetrievalFailed);
    QSignalSpy retrieved(syncer, &Tebik::PresetListSyncer::retrievedPresetList);
    syncer->retrievePresetList();
    pump();
    side.block(QStringLiteral("list"), hex("01 00 00 00"));
    EXPECT_EQ(failed.count(), 1);
    EXPECT_EQ(retrieved.count(), 0);
    EXPECT_EQ(syncer->presetInfoList().nameAt(0), QStringLiteral("Kept"));
    EXPECT_EQ(syncer->presetLibVersion(), std::optional<quint8>(7));
    EXPECT_EQ(syncer->fallbackEntries().size(), 1);
    EXPECT_EQ(side.pending(QStringLiteral("active")), 0);
}

TEST_F(UserBaseSyncer, PositionsTheListDoesNotHoldFailLaterWithError)
{
    loadList({{0, true, 0}});
    ZuvTest::LogCapture log;
    const std::unique_ptr<Tebik::DPreset> preset; // never read: the position is checked first
    struct Case
    {
        const char *what;
        std::function<AbstractRequest *()> make;
    };
    const Case cases[] = {
        {"retrieve beyond the list", [&] { return syncer->retrievePresetAt(1, 254); }},
        {"retrieve before the list", [&] { return syncer->retrievePresetAt(-1, 0); }},
        {"retrieve from a component without list", [&] { return syncer->retrievePresetAt(0, 3); }},
        {"overwrite beyond the list", [&] { return syncer->overwritePresetAt(1, preset.get()); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        AbstractRequest *request = c.make();
        RequestSpy spy(request);
        EXPECT_EQ(spy.endings(), 0); // the caller connects first
        pump();
        EXPECT_EQ(spy.failed, failedWithError);
        EXPECT_TRUE(side.newKinds().isEmpty());
    }
    // A position the list holds reads the entry of that component's list.
    AbstractRequest *request = syncer->retrievePresetAt(0, 0);
    pump();
    EXPECT_EQ(side.newKinds(), QStringList{"read"});
    request->abort();
    pump();
}

TEST_F(UserBaseSyncer, ImagesTooShortForAHeaderAreSubmittedWithoutReadingTheirType)
{
    EXPECT_EQ(Tebik::PresetListSyncer::presetTypeIdOfImage(QByteArray(59, '\xff')), -1);
    QByteArray header(60, '\0');
    header[28] = char(0xA0);
    header[29] = char(0x0F);
    EXPECT_EQ(Tebik::PresetListSyncer::presetTypeIdOfImage(header), 4000);

    AbstractRequest *request = syncer->submitBinary({}, {1, true, 0}, false);
    RequestSpy spy(request);
    pump();
    EXPECT_EQ(spy.failed, failedWithError);
    // The store ended: the list is read again.
    EXPECT_EQ(side.newKinds(), QStringList{"list"});
}

// --- erase follow-ups

TEST_F(UserBaseSyncer, EraseRereadsWhatItErased)
{
    struct Case
    {
        int flags;
        bool succeed;
        QStringList reads;
        int activeChanged;
    };
    const Case cases[] = {
        {10, true, {"active"}, 1},
        {10, false, {"active"}, 1},
        {8, true, {"list"}, 1},
        {8, false, {}, 0},
        {0, true, {"list"}, 1},
        {0, false, {}, 0},
        {12, true, {}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.flags);
        SCOPED_TRACE(c.succeed);
        QSignalSpy changed(syncer, &Tebik::PresetListSyncer::activePresetChanged);
        device.createEraseRequest(c.flags);
        pump();
        EXPECT_EQ(side.newKinds(), QStringList{"erase"});
        if (c.succeed)
            side.ok(QStringLiteral("erase"));
        else
            side.timeout(QStringLiteral("erase"));
        EXPECT_EQ(side.newKinds(), c.reads);
        EXPECT_EQ(changed.count(), c.activeChanged);
    }
}

// --- the bank-0 scheduler

TEST_F(UserBaseSyncer, FreeUserPositionsSkipTheListedAndTheReservedOnes)
{
    // Entries with the up flag clear or in another bank do not block user positions.
    loadList({{0, true, 0}, {1, true, 0}, {3, true, 0}, {2, false, 0}, {2, true, 1}});
    EXPECT_EQ(syncer->scheduleFreeIndex(1), (Index{2, true, 0}));
    EXPECT_EQ(syncer->scheduleFreeIndex(1), (Index{4, true, 0}));
    EXPECT_EQ(syncer->scheduleFreeIndex(0), (Index{0, false, 0}));
    EXPECT_EQ(syncer->scheduleFreeIndex(0), (Index{1, false, 0}));
    EXPECT_EQ(syncer->scheduleFreeIndex(0), (Index{3, false, 0}));
}

TEST_F(UserBaseSyncer, FullBankThrowsBeforeAnyRequestExists)
{
    // 200 listed and 55 reserved positions leave none of 0 to 254; 255 is the live slot.
    QList<Index> listed;
    for (int p = 0; p < 200; ++p)
        listed.append({quint8(p), true, 0});
    loadList(listed);
    for (int p = 200; p < 255; ++p)
        ASSERT_EQ(syncer->scheduleFreeIndex(1), (Index{quint8(p), true, 0}));

    const int before = communicator.queued.size();
    try {
        syncer->submitBinaryToFreeSlot({QByteArray(80, '\0')}, 1);
        FAIL() << "no exception";
    } catch (const Tebik::SchedulePresetIdxFailed &e) {
        EXPECT_EQ(e.message(), QStringLiteral("PresetUploadSchedulerBank0 failed to find free PresetIndex"));
    }
    EXPECT_EQ(communicator.queued.size(), before);
    EXPECT_EQ(device.submittedPresets.size(), 0);
}

TEST_F(UserBaseSyncer, ReservationsEndWithTheListReadAfterTheStore)
{
    useConverter();
    Tebik::PresetUploadSchedulerBank0 &scheduler = *syncer->scheduler();
    scheduler.confirm({9, true, 0});
    EXPECT_TRUE(scheduler.confirmed().isEmpty());
    scheduler.dropConfirmed();

    // Not deferred: the store ends, the list is read and shows the preset.
    syncer->submitPresetToFreeSlot(preset.get(), 1, false);
    pump();
    EXPECT_EQ(device.submittedPresets.last().index, (Index{0, true, 0}));
    side.ok(QStringLiteral("store"));
    EXPECT_EQ(side.newKinds(), (QStringList{"store", "list"}));
    EXPECT_TRUE(scheduler.confirmed().contains(Index{0, true, 0}));
    side.block(QStringLiteral("list"), listBlock({{0, true, 0}}));
    side.timeout(QStringLiteral("active"));
    EXPECT_TRUE(scheduler.reserved().isEmpty());
    EXPECT_EQ(syncer->scheduleFreeIndex(1), (Index{1, true, 0}));
    scheduler.confirm({1, true, 0});
    scheduler.dropConfirmed();

    // Deferred, and failing: confirmed all the same, but reserved until some later list read.
    syncer->submitPresetToFreeSlot(preset.get(), 1, true);
    pump();
    EXPECT_EQ(device.submittedPresets.last().index, (Index{1, true, 0}));
    side.newKinds();
    side.timeout(QStringLiteral("store"));
    EXPECT_TRUE(side.newKinds().isEmpty());
    EXPECT_TRUE(scheduler.reserved().contains(Index{1, true, 0}));
    EXPECT_TRUE(scheduler.confirmed().contains(Index{1, true, 0}));
    EXPECT_EQ(syncer->scheduleFreeIndex(1), (Index{2, true, 0}));

    loadList({{0, true, 0}});
    EXPECT_FALSE(scheduler.reserved().contains(Index{1, true, 0}));
    EXPECT_TRUE(scheduler.reserved().contains(Index{2, true, 0}));
}

} // namespace
