// The loudspeaker sync manager over a scripted beam-steering device (type
// 273) whose preset reads give real presets: the preset read checked against
// the device's components, waiting callbacks, local edits, user presets and
// the input configuration; the device-data read against a loopback device.
#include "tebil/devices/syncmanagerspeaker.h"

#include "tebik/device/directlyconnecteddevice.h"
#include "tebik/device/presets/presetlistsynceruserbase.h"
#include "tebik/preset/tree/treeitem.h"

#include "logcapture.h"
#include "syncfixture.h"
#include "udpfixture.h"

#include <QSignalSpy>
#include <QTest>

using namespace SyncTest;
using Tebil::SyncCategory;
using Tebil::SyncManagerSpeaker;
using ZuvTest::hex;
using ZuvTest::LogCapture;
using ZuvTest::pump;

namespace {

constexpr int SpeakerDeviceType = 273;
constexpr int SpeakerPresetType = 252;

// Fixture over a scripted communicator: requests wait in its queue until the test answers them, so
// each test decides when a read or write ends and how. The usual round is to call the manager,
// pump so that the command is queued, answer it through side, then check callbacks and link state.
class SpeakerSync : public ::testing::Test
{
protected:
    SpeakerSync() : device(&communicator, "127.0.0.128", SpeakerDeviceType)
    {
        // Kept in a member as well, because tests emit activePresetChanged on it to play a preset
        // change on the device.
        syncer = new Tebik::PresetListSyncerUserBase(&device);
        device.setPresetListSyncer(syncer);
        // One component with its description entry, so that the device names its model.
        (*device.data.rawBlock())[27] = 1;
        device.descriptions = {QByteArray()};
    }

    // Creates the manager on first use, so a test can change the device beforehand, and a loop can
    // call manager.reset() and have the next m() start with fresh sync state on the same device
    // and live preset.
    SyncManagerSpeaker &m()
    {
        if (!manager)
            manager = std::make_unique<SyncManagerSpeaker>(live.get(), &device, nullptr);
        return *manager;
    }
    LinkState presetState() { return m().linkState(SyncCategory::Preset); }
    //! A speaker preset made for the components given; the default spec when none.
    static QByteArray speakerImage(std::optional<Tebik::DeviceSpecMini> spec, const QString &name = QString())
    {
        std::unique_ptr<Tebik::DPreset> p = preset(SpeakerPresetType);
        if (spec)
            spec->writeToPreset(p->findItem(SyncManagerSpeaker::componentSpecAddr()));
        if (!name.isEmpty())
            p->setValue(SyncManagerSpeaker::nameAddr(), name);
        return imageOf(*p);
    }
    //! What a preset made for no particular components carries.
    static Tebik::DeviceSpecMini noSpec() { return Tebik::DeviceSpecMini(0xFF, Tebik::DeviceTypeId(0), {0}); }
    // Completes the waiting read with this image through the fixture's own answer queue. The loops
    // that make a local ScriptedAnswers per row answer through that one instead.
    void answerRead(const QByteArray &image) { side.block(QStringLiteral("read"), image); }

    ZuvTest::ScriptedCommunicator communicator;
    PresetDevice device;
    ZuvTest::ScriptedAnswers side{communicator};
    Tebik::PresetListSyncerUserBase *syncer = nullptr;
    std::unique_ptr<Tebik::DPreset> live = preset(SpeakerPresetType);
    std::unique_ptr<SyncManagerSpeaker> manager;
    // Declared after manager and so destroyed before it, since the hold is given a pointer to the
    // manager.
    Tebil::SyncCategoryHold hold;
};

TEST_F(SpeakerSync, ListsItsCategoriesAndSupportsTheSpeakerTypes)
{
    // The comparison covers order as well as content: 2 has to come before 1.
    EXPECT_EQ(m().syncCategories(), (QList<int>{0, 2, 1, 4, 8}));
    EXPECT_TRUE(m().supportsDeviceType(273));
    EXPECT_TRUE(m().supportsDeviceType(257));
    EXPECT_FALSE(m().supportsDeviceType(65));
    EXPECT_TRUE(m().newUserPresetName().startsWith(QStringLiteral("Preset ")));
}

// A component mismatch is reported through the failure callback and the Unreadable state, although
// the read itself was answered with a well-formed preset.
TEST_F(SpeakerSync, AReadPresetIsCheckedAgainstTheDevicesComponents)
{
    const Tebik::DeviceSpecMini own = Tebik::deviceTypeIdOf(&device);
    // Vendor and device type stay the device's own, so the model id list is the only difference
    // that can cause the mismatch.
    const Tebik::DeviceSpecMini other(own.vendorId, own.deviceTypeId, {0x0077});
    const struct
    {
        const char *what;
        std::optional<Tebik::DeviceSpecMini> spec;
        LinkState state;
        bool success;
    } rows[] = {
        {"its own components", own, InSync, true},
        {"other model ids", other, Unreadable, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        // Each row starts with an empty queue, a new answer helper and a new manager, so no
        // command or callback from the previous row can reach this one.
        communicator.queued.clear();
        ZuvTest::ScriptedAnswers answers(communicator);
        manager.reset();
        int succeeded = 0;
        int failed = 0;
        m().resyncPreset([&] { ++succeeded; }, [&] { ++failed; }, false);
        pump();
        answers.block(QStringLiteral("read"), speakerImage(row.spec, QStringLiteral("Taken over")));
        EXPECT_EQ(presetState(), row.state);
        EXPECT_EQ(succeeded, row.success ? 1 : 0);
        EXPECT_EQ(failed, row.success ? 0 : 1);
        EXPECT_EQ(live->value(SyncManagerSpeaker::nameAddr()).toString(), QStringLiteral("Taken over"))
            << "the read preset is taken over in every case";
    }
}

// A preset that carries the no-components spec (vendor 0xFF, type 0, single model id 0) is not
// treated as a mismatch: the manager writes the device's own spec into the live preset, logs a
// warning and reports success.
TEST_F(SpeakerSync, AnEmptyComponentSpecIsFilledInWithAWarning)
{
    LogCapture log;
    int succeeded = 0;
    m().resyncPreset([&] { ++succeeded; }, [] { ADD_FAILURE(); }, false);
    pump();
    answerRead(speakerImage(noSpec()));
    EXPECT_EQ(succeeded, 1);
    EXPECT_EQ(presetState(), InSync);
    EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("Received preset has no component spec defined. Setting")));
    EXPECT_EQ(Tebik::DeviceSpecMini::fromPreset(live->findItem(SyncManagerSpeaker::componentSpecAddr())),
              Tebik::deviceTypeIdOf(&device));
}

// Same image as in the test above, but now the device cannot supply a spec to fill in. The read
// was answered properly, yet the callers get the failure callback because the preset still has no
// usable component spec.
TEST_F(SpeakerSync, AComponentSpecThatCannotBeWrittenLeavesThePresetUnreadable)
{
    device.descriptions.clear(); // no components known: no model id to write
    LogCapture log;
    int failed = 0;
    m().resyncPreset([] { ADD_FAILURE(); }, [&] { ++failed; }, false);
    pump();
    answerRead(speakerImage(noSpec()));
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(presetState(), Unreadable);
    EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("Writing the component spec failed:")));
}

// The kind of failure decides the state. Error 3 and a time-out say nothing about the preset
// itself and give OutOfSync; error 2 and a reply that is no preset image give Unreadable. The
// failure callback runs exactly once in each case.
TEST_F(SpeakerSync, FailedReadsGiveUnreadableOrOutOfSync)
{
    const struct
    {
        const char *what;
        // Receives the read taken from the queue and ends it in the row's own way, so the loop
        // body is the same for errors, time-outs and bad payloads.
        std::function<void(ZuvTest::ScriptedCommunicator &, const Tebik::DeviceCommand &)> answer;
        LinkState state;
    } rows[] = {
        {"UNKNOWN_RESOURCE", [](auto &c, const auto &cmd) { c.answerError(cmd, 2); }, Unreadable},
        {"BUSY", [](auto &c, const auto &cmd) { c.answerError(cmd, 3); }, OutOfSync},
        {"time-out", [](auto &c, const auto &cmd) { c.reportTimeout(cmd); }, OutOfSync},
        {"not an image", [](auto &c, const auto &cmd) { c.answer(cmd, 0, QByteArray("not an image")); }, Unreadable},
    };
    for (const auto &row : rows) {
        communicator.queued.clear();
        ZuvTest::ScriptedAnswers answers(communicator);
        manager.reset();
        int failed = 0;
        m().resyncPreset([] { ADD_FAILURE(); }, [&] { ++failed; }, false);
        pump();
        row.answer(communicator, answers.take(QStringLiteral("read")));
        pump();
        EXPECT_EQ(failed, 1) << row.what;
        EXPECT_EQ(presetState(), row.state) << row.what;
    }
}

TEST_F(SpeakerSync, TwoResyncsShareOneRead)
{
    int succeeded = 0;
    m().resyncPreset([&] { ++succeeded; }, [] { ADD_FAILURE(); }, false);
    // Called before the first read is answered, so it joins that read: one command is pending, and
    // its single answer runs both success callbacks.
    m().resyncPreset([&] { ++succeeded; }, [] { ADD_FAILURE(); }, false);
    pump();
    EXPECT_EQ(side.pending(QStringLiteral("read")), 1);
    answerRead(speakerImage(Tebik::deviceTypeIdOf(&device)));
    EXPECT_EQ(succeeded, 2);
}

TEST_F(SpeakerSync, ACallbackMayStartTheNextResync)
{
    int second = 0;
    // The inner call is made while the manager is still running the callbacks of the finished
    // read. It must open a read of its own, and its callback must wait for that read's answer
    // instead of being run or dropped with the current batch.
    m().resyncPreset([&] { m().resyncPreset([&] { ++second; }, [] { ADD_FAILURE(); }, false); },
                     [] { ADD_FAILURE(); }, false);
    pump();
    answerRead(speakerImage(Tebik::deviceTypeIdOf(&device)));
    EXPECT_EQ(side.pending(QStringLiteral("read")), 1) << "the callback's own read";
    answerRead(speakerImage(Tebik::deviceTypeIdOf(&device)));
    EXPECT_EQ(second, 1);
}

TEST_F(SpeakerSync, AnActivePresetChangeRestartsTheReadForItsCallers)
{
    // Holding the category triggers a read of its own. It is answered here first, so that the read
    // opened by resyncPreset below is the only one in flight when the active preset changes.
    hold = Tebil::SyncCategoryHold({SyncCategory::Preset}, &m());
    pump();
    answerRead(speakerImage(Tebik::deviceTypeIdOf(&device)));

    int succeeded = 0;
    m().resyncPreset([&] { ++succeeded; }, [] { ADD_FAILURE(); }, false);
    pump();
    Q_EMIT syncer->activePresetChanged();
    pump();
    EXPECT_EQ(communicator.cancelled.size(), 1) << "the first read is taken back";
    // The cancelled read still sits in the scripted queue. Taking it out lets answerRead reach the
    // new read; the caller has heard nothing up to this point.
    side.take(QStringLiteral("read"));
    EXPECT_EQ(succeeded, 0);
    answerRead(speakerImage(Tebik::deviceTypeIdOf(&device)));
    EXPECT_EQ(succeeded, 1) << "answered by the new read";
}

TEST_F(SpeakerSync, WithFailOnPresetChangeTheCallersFailAtOnce)
{
    hold = Tebil::SyncCategoryHold({SyncCategory::Preset}, &m());
    pump();
    answerRead(speakerImage(Tebik::deviceTypeIdOf(&device)));

    int failed = 0;
    // The last argument true makes a change of the active preset fail the waiting caller, where
    // false carries it over to the new read.
    m().resyncPreset([] { ADD_FAILURE(); }, [&] { ++failed; }, true);
    pump();
    Q_EMIT syncer->activePresetChanged();
    pump();
    EXPECT_EQ(failed, 1);
    side.take(QStringLiteral("read"));
    // The manager reads again even though its caller has already failed. This answer brings the
    // state to InSync but must run neither callback: failed stays 1 and the success lambda would
    // report a failure.
    answerRead(speakerImage(Tebik::deviceTypeIdOf(&device)));
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(presetState(), InSync);
}

TEST_F(SpeakerSync, OnlyEditsOtherThanTheNameMakeThePresetOutOfSync)
{
    // The state is set by hand, without a read. The m() call also creates the manager before the
    // edits, which it has to be there to notice.
    m().setItemState(SyncCategory::Preset, InSync);
    live->setValue(SyncManagerSpeaker::nameAddr(), QStringLiteral("Renamed"));
    EXPECT_EQ(presetState(), InSync);
    const Tebik::TIAddr gain = Tebik::TIAddr::fromString(QStringLiteral("/device/input[0]/gain"));
    ASSERT_TRUE(live->contains(gain));
    live->setValue(gain, live->value(gain).toDouble() - 3.0);
    EXPECT_EQ(presetState(), OutOfSync);
}

// After a store is confirmed the manager recalls the stored preset, so that it becomes the active
// one. If the active preset changed while the store was open, that recall is left out, as it would
// override the newer choice.
TEST_F(SpeakerSync, StoringRecallsSilentlyUnlessTheActivePresetChangedMeanwhile)
{
    for (bool overtaken : {false, true}) {
        SCOPED_TRACE(overtaken ? "overtaken" : "alone");
        communicator.queued.clear();
        ZuvTest::ScriptedAnswers answers(communicator);
        manager.reset();
        m().storeUserPreset(QStringLiteral("Mine"));
        pump();
        EXPECT_EQ(m().linkState(SyncCategory::PresetList), Syncing);
        // Emitted between sending the store and its answer, the only window in which the change
        // counts as overtaking.
        if (overtaken)
            Q_EMIT syncer->activePresetChanged();
        answers.ok(QStringLiteral("store"));
        EXPECT_EQ(answers.pending(QStringLiteral("recall")), overtaken ? 0 : 1);
        if (!overtaken) {
            const Tebik::DeviceCommand recall = answers.take(QStringLiteral("recall"));
            // The recall must name the index the store was submitted with, and its first payload
            // byte is 1 for a silent recall.
            EXPECT_EQ(recalledIndex(recall), device.submittedPresets.last().index);
            EXPECT_EQ(quint8(payloadOf(recall).at(0)), 1) << "silent";
        }
    }
}

// Input records go out as one device-data write, and a second write follows only when the
// configuration has values. The category stays Syncing until every open write is answered.
TEST_F(SpeakerSync, TheInputConfigurationGoesAsOneOrTwoWrites)
{
    Tebil::SpeakerInputConfig config;
    config.inputRecords = {hex("10 00 01 00 03 00 20 00"), hex("08 00 01 00 04 00 20 00")};
    // Puts the category InSync first, so that the Syncing seen later can only come from the write.
    m().resyncDeviceData();
    ASSERT_EQ(m().linkState(SyncCategory::DeviceData), InSync);

    Tebik::AbstractRequest *request = m().setInputSelection(config);
    ASSERT_TRUE(request);
    pump();
    ASSERT_EQ(device.submittedDeviceData.size(), 1);
    const QByteArray records = device.submittedDeviceData.first().extraBytes;
    // 2 leading bytes plus 64 bytes of records, room for eight records of 8 bytes; the two given
    // fill the first 16. The second leading byte equals the whole size: 0x42 is 66.
    EXPECT_EQ(records.size(), 66);
    EXPECT_EQ(records.left(2), hex("08 42"));
    EXPECT_EQ(records.mid(2, 16), config.inputRecords.at(0) + config.inputRecords.at(1));
    EXPECT_TRUE(device.submittedDeviceData.first().bytesOnly);
    EXPECT_EQ(m().linkState(SyncCategory::DeviceData), Syncing);
    side.ok(QStringLiteral("type 2"));
    EXPECT_EQ(m().linkState(SyncCategory::DeviceData), InSync);

    config.values = QList<quint32>{0x01E20064u};
    m().setInputSelection(config);
    pump();
    // One write from the first call plus two from this one. The values are the last, so the
    // records go ahead of them.
    ASSERT_EQ(device.submittedDeviceData.size(), 3);
    const QByteArray values = device.submittedDeviceData.last().extraBytes;
    EXPECT_EQ(values.size(), 18);
    // 0x12 is the size, 18. The value 0x01E20064 follows with its low byte first: 64 00 E2 01.
    EXPECT_EQ(values.left(6), hex("0D 12 64 00 E2 01"));
    side.ok(QStringLiteral("type 2"));
    EXPECT_EQ(m().linkState(SyncCategory::DeviceData), Syncing) << "the second write is still open";
    side.ok(QStringLiteral("type 2"));
    EXPECT_EQ(m().linkState(SyncCategory::DeviceData), InSync);
}

TEST_F(SpeakerSync, AFailedInputWriteIsLoggedAndOutOfSync)
{
    LogCapture log;
    Tebil::SpeakerInputConfig config;
    config.inputRecords = {hex("10 00 01 00 03 00 20 00")};
    m().setInputSelection(config);
    pump();
    communicator.answerError(side.take(QStringLiteral("type 2")), 3);
    pump();
    EXPECT_TRUE(log.contains(QtDebugMsg, QStringLiteral("submitUserInput failed:")));
    EXPECT_EQ(m().linkState(SyncCategory::DeviceData), OutOfSync);
}

// --- over UDP

class SpeakerOverUdp : public ZuvTest::UdpExchangerFixture
{
protected:
    static constexpr quint32 kUid = 0x5EED0128u;

    SpeakerOverUdp() : UdpExchangerFixture(128, 129, kUid) {}

    void SetUp() override
    {
        UdpExchangerFixture::SetUp();
        device = new Tebik::DirectlyConnectedDevice(&exchanger, Tebik::ConnectionInfo(ip(129)), kUid, 1, &owner);
        Tebik::DeviceData::Block block{};
        // The device type is stored low byte first: 273 is 0x0111, so block[0] becomes 0x11 and
        // block[1] becomes 0x01.
        block[0] = SpeakerDeviceType & 0xFF;
        block[1] = SpeakerDeviceType >> 8;
        device->init(Tebik::DeviceData({block}), &converter(), nullptr, 1, {QByteArray()},
                     new Tebik::PresetListSyncerUserBase(device));
        manager = std::make_unique<SyncManagerSpeaker>(live.get(), device, nullptr);
        // Device-data reads stay unanswered, so that the first is still running.
        udpDevice.answerCommands = false;
    }

    int deviceDataReads() const
    {
        int n = 0;
        for (const auto &r : udpDevice.received) {
            const Tebik::BasicHeader h(r.data);
            // Adds 1 for a datagram that passes all the tests. The size is checked before at(1) is
            // read. Repeats of the same read count too.
            n += r.data.size() >= 12 && r.data.at(1) == 1 && h.type() == 2 && h.testFlag(Tebik::BasicHeader::REQ);
        }
        return n;
    }

    QObject owner;
    Tebik::DirectlyConnectedDevice *device = nullptr;
    std::unique_ptr<Tebik::DPreset> live = preset(SpeakerPresetType);
    std::unique_ptr<SyncManagerSpeaker> manager;
};

TEST_F(SpeakerOverUdp, AResyncWhileDeviceDataIsSyncingStartsNothing)
{
    LogCapture log;
    manager->resyncDeviceData();
    EXPECT_EQ(manager->linkState(SyncCategory::DeviceData), Syncing);
    // Syncing is reported before the datagram has arrived, so the test waits for the first read to
    // reach the device; otherwise its late arrival would look like a second read.
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return deviceDataReads() >= 1; }, 2000));
    const int reads = deviceDataReads();
    manager->resyncDeviceData();
    EXPECT_TRUE(log.contains(QtDebugMsg, QStringLiteral("Ignoring resyncDeviceData sync is ongoing:")));
    // Nothing may start. The device answers nothing here, so nothing can travel behind a read; one would go
    // out at once, and the look ends well before the command time-out sends the running read again.
    constexpr int NoNewReadWithinMs = 100;
    QTest::qWait(NoNewReadWithinMs);
    EXPECT_EQ(deviceDataReads(), reads);
}

} // namespace
