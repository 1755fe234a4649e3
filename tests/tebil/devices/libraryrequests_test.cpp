// The preset library upload and the user preset library sync against the
// simulated amplifier, which records every command in the order it handles
// them, and against a scripted device that answers them out of order.

#include "tebik/config/dcruniversal.h"
#include "tebik/config/defaultpresets.h"
#include "tebik/device/presets/presetlistsyncer.h"
#include "tebik/device/presets/presetlistsynceruserbase.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/protocol/v2/basicheader.h"
#include "tebil/devices/presetlibuploadrequest.h"
#include "tebil/devices/userpresetlibsyncrequest.h"
#include "tebil/mock/amp2mockdevice.h"
#include "tebil/mock/mockdeviceerror.h"

#include "requestspy.h"
#include "syncfixture.h"
#include "waituntil.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using Index = Tebik::PresetInfoList::Index;
using Tebil::PresetLibUploadRequest;
using Tebil::UserPresetLibSyncRequest;

const Tebil::DCRUniversal &repository()
{
    // Built on the first call and then shared by every test in this file, so its address stays
    // valid until the program ends.
    static const Tebil::DCRUniversal repo;
    return repo;
}

Tebik::DeviceSpecMini amp2TypeId()
{
    // The same 176 goes into the first byte of the block that RecordingAmp2::data() builds; change
    // the two together.
    return Tebik::DeviceSpecMini(4, Tebik::DeviceTypeId(176), {1});
}

//! One command as the device handled it.
struct Seen
{
    int type = 0;
    bool request = false;
    quint8 component = 0;
    QByteArray payload;
    QByteArray block;
    int crtOffset = 0; //!< a block size comes first

    // Counts from the end of the optional block size. With crtOffset 4, crt(0) reads payload byte
    // 4 and needs at least 5 bytes. A byte beyond the end reads as 0, so an expected 0 does not
    // prove that the byte was sent.
    quint8 crt(int n) const { return payload.size() > crtOffset + n ? quint8(payload.at(crtOffset + n)) : 0; }
    //! A library data write: a list message that is no read.
    bool isListWrite() const { return type == 3 && !request; }
    bool isListRead() const { return type == 3 && request; }
};

/*!
 * The simulated amplifier, recording what it gets. Fallback mapping writes
 * are acknowledged without being interpreted; a test can reject any command.
 */
class RecordingAmp2 : public Tebil::Amp2MockDevice
{
public:
    // data() has to be static, because it runs here before the base class exists.
    RecordingAmp2()
        : Amp2MockDevice(data(), &repository(), amp2TypeId(), 0x5EED0160u)
    {
        setLivePreset(*Tebil::createDefaultPresetForType(&repository(), amp2TypeId()));
        setResponseInterval(1);
    }

    // Records the command, then picks one of three outcomes: throw when the test rejects it,
    // acknowledge a mapping write here, or leave it to the simulated amplifier.
    Reply handleMessage(const Tebik::DeviceCommand &command) override
    {
        Seen s;
        s.type = command.header->type();
        s.request = command.header->isRequest();
        s.component = command.header->component();
        s.payload = command.header->payload();
        s.block = command.blockData;
        s.crtOffset = command.header->testFlag(Tebik::BasicHeader::BLS) ? 4 : 0;
        // Recorded before any decision, so a rejected command shows up in seen and in steps() as
        // well.
        seen.append(s);
        if (rejectWhen && rejectWhen(s))
            throw Tebik::MockDeviceError(1);
        // Bit 0x20 marks a fallback mapping write. The base class never sees one, while library
        // information without that bit still reaches it and can change libraryVersion().
        if (s.isListWrite() && (s.crt(0) & 0x20))
            return reply(replyHeader(command));
        return Amp2MockDevice::handleMessage(command);
    }

    static Tebik::DeviceData data()
    {
        Tebik::DeviceData d;
        Tebik::DeviceData::Block block{};
        block[0] = 176;
        d.append(block);
        return d;
    }

    //! The step each handled command belongs to, by message type: "erase", "delete", "store", "libdata", "list".
    QStringList steps() const
    {
        // Duplicates are dropped over the whole list, not just between neighbours, so the result
        // is the order in which each step first appears. Erase, store, store, list, store gives
        // erase, store, list; a step that comes back late stays hidden. Tests that care about
        // single commands index seen instead.
        QStringList out;
        for (const Seen &s : seen) {
            if (s.type == 7)
                out << QStringLiteral("erase");
            else if (s.type == 5)
                out << QStringLiteral("delete");
            else if (s.type == 6 && !s.request)
                out << QStringLiteral("store");
            else if (s.isListWrite())
                out << QStringLiteral("libdata");
            else if (s.isListRead())
                out << QStringLiteral("list");
            else
                out << QStringLiteral("other %1").arg(s.type);
        }
        // Several list reads make one retrieval.
        out.removeDuplicates();
        return out;
    }

    QList<Seen> seen;
    // Empty by default, which rejects nothing. A true result makes handleMessage() throw after the
    // command was recorded.
    std::function<bool(const Seen &)> rejectWhen;
};

//! A brand map block with no entries: what the simulated amplifier accepts as library information.
QByteArray emptyBrandMap()
{
    // The length must be given: the second byte is zero, and without a length QByteArray would
    // stop there and hold one byte.
    return QByteArray("\x01\x00", 2);
}

class LibraryRequests : public ::testing::Test
{
protected:
    // The caller owns the preset. Requests are handed only the raw pointer, so a test keeps the
    // result in a local that lives until the request has ended.
    std::unique_ptr<Tebik::DPreset> makePreset() { return Tebil::createDefaultPresetForType(&repository(), amp2TypeId()); }

    //! The request's progress each time it announced a new step.
    template<typename Request, typename Signal>
    void watchSteps(Request *request, Signal signal)
    {
        // Reads the progress inside the signal, so each entry is the value at that announcement
        // and not a later one. With the request as context, the connection goes when the request
        // does.
        QObject::connect(request, signal, request, [this, request] { stepProgress.append(request->progress()); });
    }

    RecordingAmp2 device;
    QList<double> stepProgress;
};

// --- preset library upload

TEST_F(LibraryRequests, AnUploadReachesTheDeviceInTheOrderItMustHandleIt)
{
    const auto a = makePreset();
    const auto b = makePreset();
    auto *request = new PresetLibUploadRequest({{a.get(), Index(0, false, 16)}, {b.get(), Index(1, false, 16)}},
                                               {Index(3, true, 0)}, emptyBrandMap(), {4, 7, 0, 0}, &device);
    ZuvTest::RequestSpy spy(request);
    QList<int> phases;
    QObject::connect(request, &PresetLibUploadRequest::uploadPhaseChanged, request,
                     [&] { phases.append(request->uploadPhase()); });
    // endings() counts failures too, so the wait does not run to its timeout when the request
    // fails; the check of finished then tells which ending it was.
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return spy.endings() == 1; }, 5000));
    EXPECT_EQ(spy.finished, 1);

    EXPECT_EQ(device.steps(), (QStringList{"erase", "delete", "store", "libdata", "list"}));
    // One erase, one deletion, two stores, the library data and at least one list read make six,
    // which puts the library data at index 4.
    ASSERT_GE(device.seen.size(), 6);
    EXPECT_EQ(device.seen.at(0).crt(0), 1) << "the factory preset libraries are erased";
    const Seen &libData = device.seen.at(4);
    ASSERT_TRUE(libData.isListWrite());
    EXPECT_EQ(libData.component, 0) << "every component: the one this device has";
    EXPECT_EQ(libData.crt(0) & 0x40, 0x40) << "a version word with byte 0 set goes as prefix";
    // The four version bytes come first in the block and the brand map follows, 4 + 2 = 6 bytes
    // here. The 7 expected from libraryVersion() is the second version byte.
    EXPECT_EQ(libData.block, QByteArray("\x04\x07\x00\x00", 4) + emptyBrandMap());
    EXPECT_EQ(device.libraryVersion(), 7);
    EXPECT_TRUE(device.presetStore().contains(Index(0, false, 16)));
    EXPECT_TRUE(device.presetStore().contains(Index(1, false, 16)));
    EXPECT_EQ(phases.value(0), PresetLibUploadRequest::DeletingPresets) << "announced as each child ends";
    EXPECT_EQ(phases.last(), PresetLibUploadRequest::Done);
}

TEST_F(LibraryRequests, AnEmptyUploadHasThreeEqualStepsAndNoPrefixForAZeroVersionByte)
{
    // Only the first version byte decides about the prefix: it is 0 here, so the three nines after
    // it are not sent either.
    auto *request = new PresetLibUploadRequest({}, {}, emptyBrandMap(), {0, 9, 9, 9}, &device);
    watchSteps(request, &PresetLibUploadRequest::uploadPhaseChanged);
    ZuvTest::RequestSpy spy(request);
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return spy.endings() == 1; }, 5000));
    EXPECT_EQ(spy.finished, 1);
    EXPECT_EQ(device.steps(), (QStringList{"erase", "libdata", "list"}));
    // With no presets and no deletions the children are erase, library data and list retrieval, so
    // each is worth a third. The size is asserted first because the lines below index into the
    // list.
    ASSERT_EQ(stepProgress.size(), 3) << "one announcement per child";
    EXPECT_NEAR(stepProgress.at(0), 1.0 / 3, 1e-9);
    EXPECT_NEAR(stepProgress.at(1), 2.0 / 3, 1e-9);
    const Seen &libData = device.seen.at(1);
    EXPECT_EQ(libData.crt(0) & 0x40, 0);
    EXPECT_EQ(libData.block, emptyBrandMap());
}

TEST_F(LibraryRequests, ThePhaseIsUploadingWhileTheFirstSubmissionRuns)
{
    const auto a = makePreset();
    // Slower answers leave time to see the phases between two commands, which an interval of 1
    // could skip past.
    device.setResponseInterval(20);
    auto *request = new PresetLibUploadRequest({{a.get(), Index(0, false, 16)}}, {}, emptyBrandMap(), {0, 0, 0, 0},
                                               &device);
    ZuvTest::RequestSpy spy(request);
    EXPECT_EQ(request->uploadPhase(), PresetLibUploadRequest::Erasing);
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return device.seen.size() == 1; }, 5000));
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return request->uploadPhase() != PresetLibUploadRequest::Erasing; }, 5000));
    // There is nothing to delete, so the phase goes from Erasing straight to UploadingPresets and
    // DeletingPresets is passed over.
    EXPECT_EQ(request->uploadPhase(), PresetLibUploadRequest::UploadingPresets);
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return spy.endings() == 1; }, 5000));
    EXPECT_EQ(spy.finished, 1);
}

TEST_F(LibraryRequests, ARejectedDeletionFailsTheUploadAndAbortsTheRest)
{
    const auto a = makePreset();
    // Type 5 is what steps() calls "delete". The erase before it is still accepted, so the failure
    // comes from the second child.
    device.rejectWhen = [](const Seen &s) { return s.type == 5; };
    device.setResponseInterval(20);
    auto *request = new PresetLibUploadRequest({{a.get(), Index(0, false, 16)}}, {Index(3, true, 0)}, emptyBrandMap(),
                                               {0, 0, 0, 0}, &device);
    ZuvTest::RequestSpy spy(request);
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return spy.endings() == 1; }, 5000));
    EXPECT_EQ(spy.finished, 0);
    EXPECT_EQ(spy.failed, (QList<Tebik::AbstractRequest::FailureReason>{Tebik::AbstractRequest::Rejected}));
    // The condition is never true, so this simply runs for the full 200. A command that escaped
    // the abort would be recorded in that time and show up in the steps below.
    ZuvTest::waitUntil([] { return false; }, 200);
    EXPECT_EQ(device.steps(), (QStringList{"erase", "delete"})) << "the aborted commands never reach the device";
    EXPECT_FALSE(device.presetStore().contains(Index(0, false, 16)));
}

// --- user preset library sync

TEST_F(LibraryRequests, ASyncResetsStoresBothKindsAndMapsEachComponentInOrder)
{
    const auto r1 = makePreset();
    const auto r2 = makePreset();
    const auto f1 = makePreset();
    // Component 1 is written first on purpose of the check below: QMap iterates in ascending key
    // order, so component 0 has to be sent first whatever the order here.
    const QMap<quint8, QByteArray> mappings{{1, QByteArray("one")}, {0, QByteArray("zero")}};
    auto *request = new UserPresetLibSyncRequest(&device, {{r1.get(), Index(0, true, 0)}, {r2.get(), Index(1, true, 0)}},
                                                 {{f1.get(), Index(2, true, 0)}}, mappings);
    watchSteps(request, &UserPresetLibSyncRequest::syncPhaseChanged);
    QList<int> phases;
    QObject::connect(request, &UserPresetLibSyncRequest::syncPhaseChanged, request,
                     [&] { phases.append(request->syncPhase()); });
    ZuvTest::RequestSpy spy(request);
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return spy.endings() == 1; }, 5000));
    EXPECT_EQ(spy.finished, 1);

    EXPECT_EQ(device.steps(), (QStringList{"erase", "store", "libdata", "list"}));
    // One reset, three stores, two mapping writes and at least one list read. Stores therefore sit
    // at indices 1 to 3 and mappings at 4 and 5.
    ASSERT_GE(device.seen.size(), 7);
    EXPECT_EQ(device.seen.at(0).crt(0), 0);
    EXPECT_EQ(device.seen.at(0).crt(1), 1) << "the user settings are reset";
    // The third byte follows the preset indices 0, 1 and 2 given above, so the loop proves both
    // the order and that the fallback preset comes after the regular ones.
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(device.seen.at(i).crt(2), i - 1) << "regular presets, then the fallback";
    const Seen &first = device.seen.at(4);
    const Seen &second = device.seen.at(5);
    EXPECT_EQ(first.component, 0);
    EXPECT_EQ(first.block, QByteArray("zero"));
    EXPECT_EQ(second.component, 1);
    EXPECT_EQ(second.block, QByteArray("one"));
    EXPECT_EQ(first.crt(0) & 0x60, 0x20) << "mapping flag on, no prefix";

    // Seven children, seven announcements. The loop checks the first six, from 1/7 to 6/7, and
    // leaves the last value open.
    ASSERT_EQ(stepProgress.size(), 7);
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(stepProgress.at(i), (i + 1) / 7.0, 1e-9) << i;
    // Each entry is the phase after one more child has ended. Entry 0 follows the reset, entry 2
    // the second regular store, entry 3 the fallback store and entry 5 the second mapping, so
    // entries 1 and 4 would only repeat their predecessors' phase.
    EXPECT_EQ(phases.value(0), UserPresetLibSyncRequest::UploadingRegularPresets);
    EXPECT_EQ(phases.value(2), UserPresetLibSyncRequest::UploadingFallbackPresets);
    EXPECT_EQ(phases.value(3), UserPresetLibSyncRequest::ConfiguringFallbackMappings);
    EXPECT_EQ(phases.value(5), UserPresetLibSyncRequest::RefreshingList);
}

TEST_F(LibraryRequests, AnEmptySyncOnlyResetsAndReads)
{
    auto *request = new UserPresetLibSyncRequest(&device, {}, {}, {});
    watchSteps(request, &UserPresetLibSyncRequest::syncPhaseChanged);
    ZuvTest::RequestSpy spy(request);
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return spy.endings() == 1; }, 5000));
    EXPECT_EQ(spy.finished, 1);
    EXPECT_EQ(device.steps(), (QStringList{"erase", "list"}));
    // Reset and list retrieval are the only children left, so the first announcement stands at one
    // half.
    ASSERT_EQ(stepProgress.size(), 2);
    EXPECT_NEAR(stepProgress.at(0), 0.5, 1e-9);
}

TEST_F(LibraryRequests, AFailingResetFailsTheSyncAtOnce)
{
    const auto r1 = makePreset();
    device.rejectWhen = [](const Seen &s) { return s.type == 7; };
    device.setResponseInterval(20);
    auto *request = new UserPresetLibSyncRequest(&device, {{r1.get(), Index(0, true, 0)}}, {}, {{0, "m"}});
    ZuvTest::RequestSpy spy(request);
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return spy.endings() == 1; }, 5000));
    EXPECT_EQ(spy.failed, (QList<Tebik::AbstractRequest::FailureReason>{Tebik::AbstractRequest::Rejected}));
    // The rejected reset itself is the one entry. The store and the mapping write had not been
    // handled when the request ended.
    EXPECT_EQ(device.seen.size(), 1) << "nothing after the reset was waited for";
}

} // namespace

// --- children ending out of order, on a scripted device

namespace {

class ScriptedUpload : public ::testing::Test
{
protected:
    ScriptedUpload()
    {
        // The members, device included, are already built when the constructor body runs, so the
        // syncer can take the device's address and be handed to it here.
        syncer = new Tebik::PresetListSyncerUserBase(&device);
        device.setPresetListSyncer(syncer);
    }

    // Declared first because device and side are both constructed from it; it is also destroyed
    // after them.
    ZuvTest::ScriptedCommunicator communicator;
    SyncTest::PresetDevice device{&communicator, "127.0.0.162", 65};
    ZuvTest::ScriptedAnswers side{communicator};
    Tebik::PresetListSyncerUserBase *syncer = nullptr;
    std::unique_ptr<Tebik::DPreset> preset = SyncTest::preset(6501);
};

// A store still under way when the list retrieval ends (a further component
// image) decides the outcome: the upload waits for it.
TEST_F(ScriptedUpload, TheUploadEndsOnlyWhenEveryChildHasEnded)
{
    // The same device and preset serve both passes; only the request and its spy are new. The
    // passes differ solely in how the store is answered at the end.
    for (const bool storeFails : {false, true}) {
        auto *request = new PresetLibUploadRequest({{preset.get(), Index(0, true, 0)}}, {}, QByteArray("info"),
                                                   {0, 0, 0, 0}, &device);
        ZuvTest::RequestSpy spy(request);
        // Nothing answers by itself here. Running the event loop lets the request's commands reach
        // the communicator, where side can find them by name.
        ZuvTest::pump();
        side.ok(QStringLiteral("erase"));
        side.ok(QStringLiteral("reorder")); // the library data: a list write
        side.block(QStringLiteral("list"), ZuvTest::listBlock({}));
        EXPECT_EQ(spy.endings(), 0) << "the store has not ended";
        // The phase follows the child that is still open, not the latest one to end: erase,
        // library data and list are all done, yet the store holds it back.
        EXPECT_EQ(request->uploadPhase(), PresetLibUploadRequest::UploadingPresets);
        // Taken out by hand instead of through side.ok(), so that it can be answered with success
        // or with an error.
        const Tebik::DeviceCommand store = side.take(QStringLiteral("store"));
        if (storeFails)
            communicator.answerError(store, 3);
        else
            communicator.answer(store);
        ZuvTest::pump();
        EXPECT_EQ(spy.finished, storeFails ? 0 : 1) << storeFails;
        EXPECT_EQ(spy.failed.size(), storeFails ? 1 : 0) << storeFails;
    }
}

} // namespace
