// The live syncer: edits of a real preset of the second amplifier family go
// out through a scripted communicator in coalesced groups (the 120 ms window
// runs in real time); groups from the device arrive from the loopback device
// through a directly connected device on the UDP exchanger.
#include "tebil/devices/livesyncer.h"

#include "tebik/config/dcruniversal.h"
#include "tebik/device/directlyconnecteddevice.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/treeitem.h"
#include "tebil/devconfig/livecommands.h"

#include "logcapture.h"
#include "requestfixture.h"
#include "udpfixture.h"

#include <QElapsedTimer>
#include <QSignalSpy>

using Tebik::LiveCmd;
using Tebik::LiveCmdGroup;
using Tebik::TIAddr;
using Tebil::LiveSyncer;
using ZuvTest::LogCapture;
using ZuvTest::pump;
using ZuvTest::waitUntil;

namespace {

constexpr int DaDeviceType = 176;
// Device object and loopback device share this id, and deviceSends() puts it into the header of
// each group it reports.
constexpr quint32 kUid = 0x5EED0120u;

//! Read once per program: reading the embedded descriptions is slow.
const Tebil::DCRUniversal &repository()
{
    static const Tebil::DCRUniversal repo;
    return repo;
}

TIAddr addr(const char *text)
{
    return TIAddr::fromString(QString::fromLatin1(text));
}

//! A global preset with two inputs, the second with five EQ bands.
std::unique_ptr<Tebik::DPreset> daPreset()
{
    // Many tests rely on this shape. Input 1 has bands eq[0] to eq[4], so a band added at the end
    // becomes eq[5] and eq[9] does not exist, while input 0 is given no bands here and serves as
    // the unknown address. The inputs must be created before the bands, since item() looks up
    // input[1].
    std::unique_ptr<Tebik::DPreset> preset = repository().createOwnedPreset(4001);
    preset->deviceItem()->setChildCount(QStringLiteral("input"), 2);
    preset->item(addr("/device/input[1]"))->setChildCount(QStringLiteral("eq"), 5);
    return preset;
}

Tebik::DeviceData::Block daBlock()
{
    Tebik::DeviceData::Block block{};
    block[0] = quint8(DaDeviceType);
    return block;
}

//! The addresses a group names, as text, in order.
QStringList addresses(const LiveCmdGroup &group)
{
    QStringList texts;
    for (const LiveCmd &command : group.commands())
        texts << Tebik::modelAddressFromPayload(command.first).toString();
    return texts;
}

//! The same texts for addresses written in short form.
QStringList named(std::initializer_list<const char *> shortForms)
{
    // Going through addr() and back to text gives the same spelling as addresses(), so the two
    // lists compare equal whatever form toString() uses.
    QStringList texts;
    for (const char *text : shortForms)
        texts << addr(text).toString();
    return texts;
}

using StateChange = std::pair<int, int>;

QList<StateChange> stateChanges(const QSignalSpy &spy)
{
    // Each signal carries the new state and the reason, in that order; both become plain numbers
    // so that whole sequences can be compared at once.
    QList<StateChange> changes;
    for (const QList<QVariant> &args : spy)
        changes.append({args.at(0).toInt(), args.at(1).toInt()});
    return changes;
}

//! How long a look for a group that must not come lasts: one would leave a window after its edit.
constexpr int NoGroupWithinMs = 2 * LiveSyncer::CollectWindowMs;

// Expected changes as state and reason. The last two differ only in the reason, which separates a
// sync given up in the normal course from one lost through an error.
const StateChange toPending{LiveSyncer::Pending, LiveSyncer::Normal};
const StateChange toSynced{LiveSyncer::Synced, LiveSyncer::Normal};
const StateChange lostNormally{LiveSyncer::NotSynced, LiveSyncer::Normal};
const StateChange lostByFailure{LiveSyncer::NotSynced, LiveSyncer::Failed};

class LiveSending : public ::testing::Test
{
protected:
    LiveSending()
    {
        // The device data is in place before the syncer is built on the device.
        device.data.first() = daBlock();
        syncer = std::make_unique<LiveSyncer>(preset.get(), &device, nullptr);
        // Without this the syncer would stream nothing, as NothingIsStreamedWhileNotSynced shows.
        syncer->setState(LiveSyncer::Synced);
    }

    // Edits go through the preset alone. The syncer has to notice them by itself, as it would for
    // a user's edit.
    void set(const QString &address, const QVariant &value) { preset->setValue(TIAddr::fromString(address), value); }
    void set(const char *address, const QVariant &value) { set(QString::fromLatin1(address), value); }

    //! The groups sent so far, once at least n have left.
    QList<LiveCmdGroup> groups(int n)
    {
        // Waits for at least n but returns all that are queued, so callers still check the exact
        // size. The count runs on from earlier groups, answered or not, unless the test clears the
        // queue. EXPECT is used because ASSERT cannot leave a function that returns a value.
        EXPECT_TRUE(waitUntil([&] { return communicator.queued.size() >= n; }, 2000)) << n << " groups";
        QList<LiveCmdGroup> found;
        for (const Tebik::DeviceCommand &cmd : communicator.queued) {
            // Parsed again from the raw bytes, so the tests see what would be sent and not the
            // sender's own objects.
            const Tebik::BasicHeader head(cmd.header->bytes());
            EXPECT_EQ(head.type(), 1);
            found.append(LiveCmdGroup::fromBytes(head.payload()));
        }
        return found;
    }
    void answerAll()
    {
        // Answering leaves the commands in queued, so a test that counts afresh clears the list
        // itself.
        for (const Tebik::DeviceCommand &cmd : communicator.queued)
            communicator.answer(cmd);
        pump();
    }

    ZuvTest::ScriptedCommunicator communicator;
    ZuvTest::TestDevice device{&communicator, Tebik::ConnectionInfo(QHostAddress(QStringLiteral("127.0.0.121"))), 1};
    std::unique_ptr<Tebik::DPreset> preset = daPreset();
    // Declared last and so destroyed first, while the preset and the device it was given still
    // exist.
    std::unique_ptr<LiveSyncer> syncer;
};

TEST_F(LiveSending, TenEditsMakeOneGroupAndAnEleventhASecond)
{
    QSignalSpy states(syncer.get(), &LiveSyncer::syncStateChanged);
    // Five tags on two inputs give ten different addresses, exactly one full group. The phase
    // inversion set afterwards is the eleventh and has to open a second group.
    const char *tags[] = {"gain", "mute", "delay192", "bypass-delay", "bypass-eq"};
    for (const char *tag : tags) {
        for (int input = 0; input < 2; ++input) {
            const QString a = QStringLiteral("/device/input[%1]/%2").arg(input).arg(QLatin1String(tag));
            // Adding one to the present value makes every edit a real change, whatever the default
            // is.
            preset->setValue(TIAddr::fromString(a), preset->value(TIAddr::fromString(a)).toInt() + 1);
        }
    }
    set("/device/input[0]/phase-inversion", true);
    EXPECT_EQ(syncer->state(), LiveSyncer::Pending);
    EXPECT_TRUE(communicator.queued.isEmpty()) << "the window is still open";

    const QList<LiveCmdGroup> sent = groups(2);
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent.at(0).size(), 10);
    EXPECT_EQ(addresses(sent.at(1)), named({"/device/input[0]/phase-inversion"}));

    communicator.answer(communicator.queued.at(0));
    pump();
    EXPECT_EQ(syncer->state(), LiveSyncer::Pending) << "one group is still in flight";
    communicator.answer(communicator.queued.at(1));
    pump();
    // Eleven edits and two answers still give just two changes: Pending at the first edit, Synced
    // after the last answer.
    EXPECT_EQ(stateChanges(states), (QList<StateChange>{toPending, toSynced}));
}

TEST_F(LiveSending, AnAddressEditedFiveTimesGoesOutOnceWithItsValueAtBuildTime)
{
    for (int gain = 1; gain <= 5; ++gain)
        set("/device/input[1]/gain", -gain);
    const QList<LiveCmdGroup> sent = groups(1);
    ASSERT_EQ(sent.size(), 1);
    ASSERT_EQ(sent.first().size(), 1);
    // The expected command is built from the preset as it is now, with gain -5. A command made at
    // the first edit would still hold -1 and fail.
    EXPECT_EQ(sent.first().commands().first(),
              LiveCmdGroup::liveCmdForItem(addr("/device/input[1]/gain"), *preset, 0));
    // Nothing may follow: the five edits went out in that one group.
    QTest::qWait(NoGroupWithinMs);
    EXPECT_EQ(communicator.queued.size(), 1);
}

TEST_F(LiveSending, LaterEditsDoNotRestartTheWindow)
{
    // Editing on without pause: a window restarted by each edit would never close. The pause between
    // edits is the user's pace, shorter than the window, not a wait for an event.
    constexpr int EditEveryMs = LiveSyncer::CollectWindowMs / 6;
    QElapsedTimer clock;
    clock.start();
    // Neighbouring values differ, also where the count wraps from -19 to 0, so the edits keep
    // coming. The loop ends with the first group sent; if none ever left, the 3000 ms limit ends
    // it and the check below fails.
    for (int i = 0; communicator.queued.isEmpty() && clock.elapsed() < 3000; ++i) {
        set("/device/input[0]/gain", -(i % 20));
        QTest::qWait(EditEveryMs);
    }
    EXPECT_FALSE(communicator.queued.isEmpty());
}

TEST_F(LiveSending, TextsAndStructureChangesTravelAloneStructureFirst)
{
    set("/device/input[0]/gain", -3);
    set("/device/input[1]/name", QStringLiteral("Kick"));
    set("/device/input[0]/mute", true);
    // All three edits fall into one window, but the name splits them: gain before it, the text by
    // itself, mute after it. The order of the edits is kept.
    const QList<LiveCmdGroup> sent = groups(3);
    ASSERT_EQ(sent.size(), 3);
    EXPECT_EQ(addresses(sent.at(0)), named({"/device/input[0]/gain"}));
    EXPECT_EQ(addresses(sent.at(1)), named({"/device/input[1]/name"}));
    EXPECT_TRUE(sent.at(1).commands().first().first.hasString());
    EXPECT_EQ(addresses(sent.at(2)), named({"/device/input[0]/mute"}));

    // Lets the next counts start from zero.
    communicator.queued.clear();
    set("/device/input[1]/eq[0]/gain", 2.0);
    // Input 1 has bands 0 to 4, so the new one is eq[5], the address expected below.
    preset->item(addr("/device/input[1]"))->addChild(QStringLiteral("eq"));
    // Only the event loop is run, without waiting for a window to close, so both groups must have
    // left because of the new band.
    pump();
    ASSERT_EQ(communicator.queued.size(), 2) << "the band went out at once, with the waiting edit after it";
    const QList<LiveCmdGroup> now = groups(2);
    // The band change overtakes the gain edit made before it. Otherwise the edit's address could
    // be read against a different set of bands.
    EXPECT_EQ(now.at(0).commands(), Tebil::liveCommandsForEqStructureChange(addr("/device/input[1]"), Tebik::Add,
                                                                           addr("/eq[5]"), *preset));
    EXPECT_EQ(addresses(now.at(1)), named({"/device/input[1]/eq[0]/gain"}));
}

TEST_F(LiveSending, RemovingABandDropsItsEditsAndMovesLaterBandsDown)
{
    set("/device/input[1]/eq[2]/gain", 3.0);
    set("/device/input[1]/eq[4]/gain", 4.0);
    set("/device/input[1]/eq[2]/frequency", 500.0);
    set("/device/input[1]/eq[1]/gain", 1.0);
    // Of the four waiting edits, the two for eq[2] go away with the band. The one for eq[4] is
    // renamed to eq[3], and eq[1] lies before the gap and keeps its address.
    preset->removeItem(addr("/device/input[1]/eq[2]"));
    pump();
    const QList<LiveCmdGroup> sent = groups(2);
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(addresses(sent.at(0)), named({"/device/input[1]/eq[2]"}));
    // Value 0 on a band's address removes the band; the receiving tests use 1 to add one.
    EXPECT_EQ(sent.at(0).commands().first().first.value, 0);
    // The renamed edit keeps its place in the queue, ahead of eq[1], which was edited later.
    EXPECT_EQ(addresses(sent.at(1)),
              named({"/device/input[1]/eq[3]/gain", "/device/input[1]/eq[1]/gain"}));
    // Looked up under the new address, the preset yields the 4.0 that was set while the band was
    // still eq[4].
    EXPECT_EQ(sent.at(1).commands().first(),
              LiveCmdGroup::liveCmdForItem(addr("/device/input[1]/eq[3]/gain"), *preset, 0));
}

TEST_F(LiveSending, DelayRecomputeOnlyWhileEditsOfTheSameEqWait)
{
    set("/device/input[1]/eq[0]/gain", 1.0);
    set("/device/input[0]/gain", -1);
    set("/device/input[1]/eq[0]/frequency", 800.0);
    set("/device/input[1]/eq[1]/gain", 2.0);
    set("/device/input[0]/mute", true);
    const QList<LiveCmdGroup> sent = groups(1);
    ASSERT_EQ(sent.size(), 1);
    QList<bool> flags;
    for (const LiveCmd &command : sent.first().commands())
        flags.append(command.first.flags & 1);
    // Bit 0 is set on a command when a later one in the queue edits the same band. The gain of
    // eq[0] has it because the frequency of eq[0] still follows. The frequency does not, since
    // what comes after belongs to eq[1], and edits outside the bands never get it here.
    EXPECT_EQ(flags, (QList<bool>{true, false, false, false, false}));
}

TEST_F(LiveSending, NothingIsStreamedWhileNotSynced)
{
    syncer->setState(LiveSyncer::NotSynced);
    set("/device/input[0]/gain", -6);
    // A structure change normally goes out at once, so both kinds of change are tried.
    preset->item(addr("/device/input[1]"))->addChild(QStringLiteral("eq"));
    // Nothing may go out, not even once a window has passed.
    QTest::qWait(NoGroupWithinMs);
    pump();
    EXPECT_TRUE(communicator.queued.isEmpty());
    // Edits must not lift the state either; a syncer that went to Pending here would later report
    // Synced with the changes above never sent.
    EXPECT_EQ(syncer->state(), LiveSyncer::NotSynced);
}

TEST_F(LiveSending, OnlyTheOwnerLiftsNotSynced)
{
    const struct
    {
        const char *name;
        // Makes the preset and the device differ in a way the live stream cannot repair.
        std::function<void(Tebik::DPreset &)> spoil;
    } rows[] = {
        {"an edit the device cannot take", [](Tebik::DPreset &p) {
             p.setValue(addr("/device/input[0]/inputtype"), 1);
         }},
        {"the preset about to be replaced", [](Tebik::DPreset &p) { p.assign(*daPreset()); }},
    };
    int gain = 0;
    for (const auto &row : rows) {
        communicator.queued.clear();
        syncer->setState(LiveSyncer::Synced);
        // Created after setState(), so the switch back to Synced is not among the recorded
        // changes.
        QSignalSpy states(syncer.get(), &LiveSyncer::syncStateChanged);
        set("/device/input[0]/gain", --gain);
        row.spoil(*preset);
        // No event loop has run since the edit, so the state must change during the call itself.
        EXPECT_EQ(syncer->state(), LiveSyncer::NotSynced) << row.name;
        const QList<LiveCmdGroup> sent = groups(1);
        ASSERT_EQ(sent.size(), 1) << row.name << ": what was queued still goes out";
        answerAll();
        // Although the group was answered, no change to Synced follows. An answer may end Pending,
        // but it must not undo NotSynced.
        EXPECT_EQ(stateChanges(states), (QList<StateChange>{toPending, lostNormally})) << row.name;
        syncer->setState(LiveSyncer::NotSynced);
    }
}

TEST_F(LiveSending, AnEditWhoseItemIsGoneWhenTheWindowClosesIsDropped)
{
    set("/device/input[1]/gain", -3);
    set("/device/input[0]/gain", -4);
    // Has to be in place before groups() waits, because the warning comes when the window closes
    // and the command is built, not when the input is removed.
    LogCapture log;
    preset->deviceItem()->setChildCount(QStringLiteral("input"), 1);
    EXPECT_EQ(syncer->state(), LiveSyncer::NotSynced);
    const QList<LiveCmdGroup> sent = groups(1);
    ASSERT_EQ(sent.size(), 1);
    // Only the edit of the removed input is lost; the other one in the same window is still sent.
    EXPECT_EQ(addresses(sent.first()), named({"/device/input[0]/gain"}));
    EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("Cannot build live cmd for")));
}

TEST_F(LiveSending, AFailedGroupThrowsAwayEverythingPending)
{
    // Two edits on each of five bands fill a group of ten, and the gain after the loop becomes the
    // second group. That way one group can fail while another is in flight.
    for (int band = 0; band < 5; ++band) {
        set(QStringLiteral("/device/input[1]/eq[%1]/gain").arg(band), 1.0 + band);
        set(QStringLiteral("/device/input[1]/eq[%1]/frequency").arg(band), 100.0 * (band + 1));
    }
    set("/device/input[0]/gain", -2);
    ASSERT_EQ(groups(2).size(), 2);
    set("/device/input[0]/mute", true); // waits in a new window

    QSignalSpy states(syncer.get(), &LiveSyncer::syncStateChanged);
    communicator.reportTimeout(communicator.queued.at(0));
    pump();
    // The state was already Pending when the spy was made, so the failure is the only change. The
    // cancelled second group must not report one of its own.
    EXPECT_EQ(stateChanges(states), QList<StateChange>{lostByFailure});
    ASSERT_EQ(communicator.cancelled.size(), 1) << "the other group was aborted";
    EXPECT_EQ(communicator.cancelled.first(), communicator.queued.at(1));

    // Nothing may follow: the edit that waited in its window must not go out when the window closes.
    QTest::qWait(NoGroupWithinMs);
    pump();
    EXPECT_EQ(communicator.queued.size(), 2) << "the queued edit was dropped";

    // A rejection ends the same way.
    syncer->setState(LiveSyncer::Synced);
    // Drops the change to Synced made just above, so the list below starts with the edit.
    states.clear();
    set("/device/input[0]/gain", -4);
    // The two earlier groups are still in the queue, which makes the new one the third, at index
    // 2.
    ASSERT_EQ(groups(3).size(), 3);
    communicator.answerError(communicator.queued.at(2), 1);
    pump();
    EXPECT_EQ(stateChanges(states), (QList<StateChange>{toPending, lostByFailure}));
}

TEST(LiveAddressCodes, EveryTagBelowTheFirstNeedsACode)
{
    // The first tag is not looked at, which is why the unknown root still passes. Below it a
    // single tag without a code is enough to refuse the address.
    const struct
    {
        const char *address;
        bool coded;
    } rows[] = {
        {"/device/input[1]/eq[2]/gain", true},
        {"/device/input[0]/name", true},
        {"/unknown/input[0]/gain", true},
        {"/device/input[0]/speaker-preset-ref/preset-id", false},
        {"/device/samplerate", false},
        {"/device/input[0]/no-such-tag", false},
    };
    for (const auto &row : rows)
        EXPECT_EQ(Tebil::hasLiveAddressCodes(addr(row.address)), row.coded) << row.address;
}

// --- groups from the device

class LiveReceiving : public ZuvTest::UdpExchangerFixture
{
protected:
    LiveReceiving()
        : UdpExchangerFixture(122, 123, kUid)
    {
    }

    void SetUp() override
    {
        // Must come first: the device below is built on the fixture's exchanger.
        UdpExchangerFixture::SetUp();
        device = new Tebik::DirectlyConnectedDevice(&exchanger, Tebik::ConnectionInfo(ip(123)), kUid, 1, &owner);
        device->init(Tebik::DeviceData({daBlock()}), nullptr, nullptr, 1, {QByteArray()}, nullptr);
        // Built after init(), and reset in the opposite order: syncer is declared after owner, so
        // it is destroyed before it.
        syncer = std::make_unique<LiveSyncer>(preset.get(), device, nullptr);
        syncer->setState(LiveSyncer::Synced);
    }

    //! The loopback device reports a group of live commands.
    void deviceSends(const QList<LiveCmd> &commands)
    {
        Tebik::BasicHeader h;
        h.setType(1);
        h.setUniqueId(kUid);
        // Marks the message as a notification from the device, as opposed to a command sent to it.
        h.setFlag(Tebik::BasicHeader::NTF, true);
        h.appendPayload(LiveCmdGroup(commands).toBytes());
        // The group goes back to where the latest discovery came from, so at least one discovery
        // must have arrived before this is called.
        const auto &d = udpDevice.discoveries.last();
        udpDevice.send(h.bytes(), d.from, d.port);
    }
    //! Sends the group and waits until the device object has reported it.
    void receive(const QList<LiveCmd> &commands)
    {
        // Connected before the group is sent, so the report cannot be missed. A failing ASSERT
        // below leaves only this helper, not the test that called it.
        QSignalSpy reported(device, &Tebik::DirectlyConnectedDevice::liveCmdGroupReceived);
        deviceSends(commands);
        ASSERT_TRUE(waitUntil([&] { return reported.count() == 1; }, 2000));
    }
    int liveCommandsReceived() const
    {
        int n = 0;
        // The size is tested first, so a shorter datagram is never indexed or parsed as a header.
        for (const auto &r : udpDevice.received)
            n += r.data.size() >= 12 && r.data.at(1) == 1 && Tebik::BasicHeader(r.data).type() == 1 ? 1 : 0;
        return n;
    }
    static LiveCmd value(const char *address, qint32 v) { return LiveCmdGroup::liveCmdWithValue(addr(address), v, false); }
    static LiveCmd text(const char *address, const QByteArray &bytes)
    {
        // For a text the value field holds the number of bytes, CrtString marks the command as a
        // string and the bytes themselves travel in the second part.
        LiveCmd command = LiveCmdGroup::liveCmdWithValue(addr(address), bytes.size(), false);
        command.first.crtFlags = Tebik::tV2LiveCommandMsg::CrtString;
        command.second = bytes;
        return command;
    }
    // Turns a value as the preset shows it into the number a live command carries, using the
    // description of the tag.
    qint32 binary(const char *tag, const QVariant &v) const
    {
        return preset->itemDescription(QString::fromLatin1(tag))->binaryValue(v);
    }

    QObject owner;
    Tebik::DirectlyConnectedDevice *device = nullptr;
    std::unique_ptr<Tebik::DPreset> preset = daPreset();
    std::unique_ptr<LiveSyncer> syncer;
};

TEST_F(LiveReceiving, AReceivedGroupIsAppliedWithoutEcho)
{
    QSignalSpy states(syncer.get(), &LiveSyncer::syncStateChanged);
    preset->setValue(addr("/device/input[0]/mute"), true); // a local edit waits in the window
    // The explicit length 7 keeps the zero byte and the "zz" behind it; only "Kick" may end up in
    // the name. Band eq[5] is added first and eq[0] removed after it, so the count goes from 5 to
    // 6 and back to 5.
    receive({value("/device/input[0]/gain", binary("gain", -9)), text("/device/input[1]/name", QByteArray("Kick\0zz", 7)),
             value("/device/input[1]/eq[5]", 1), value("/device/input[1]/eq[0]", 0)});
    EXPECT_EQ(preset->value(addr("/device/input[0]/gain")).toInt(), -9);
    EXPECT_EQ(preset->value(addr("/device/input[1]/name")).toString(), QStringLiteral("Kick"));
    EXPECT_EQ(preset->childCount(addr("/device/input[1]"), QStringLiteral("eq")), 5) << "one band added, one removed";

    // Only the local edit goes out.
    ASSERT_TRUE(waitUntil([&] { return syncer->state() == LiveSyncer::Synced; }, 2000));
    ASSERT_TRUE(waitUntil([&] { return liveCommandsReceived() >= 1; }, 5000));
    // Nothing may follow: the applied commands must not be echoed in a later window.
    QTest::qWait(NoGroupWithinMs);
    EXPECT_EQ(liveCommandsReceived(), 1);
    // Finds the first live group among all received datagrams, which may include other types. The
    // ASSERT below must pass before the iterator is used.
    const auto sent = std::find_if(udpDevice.received.cbegin(), udpDevice.received.cend(), [](const auto &r) {
        return r.data.size() >= 12 && Tebik::BasicHeader(r.data).type() == 1;
    });
    ASSERT_NE(sent, udpDevice.received.cend());
    EXPECT_EQ(addresses(LiveCmdGroup::fromBytes(Tebik::BasicHeader(sent->data).payload())),
              named({"/device/input[0]/mute"}));
    // Only the local edit moves the state. Applying the received group adds no change.
    EXPECT_EQ(stateChanges(states), (QList<StateChange>{toPending, toSynced}));
}

TEST_F(LiveReceiving, CommandsThatCannotBeAppliedLoseSyncWithFailed)
{
    const struct
    {
        const char *name;
        QList<LiveCmd> commands;
        const char *log;
        // Most rows expect a warning; the illegal value is logged at debug level and overrides
        // this.
        QtMsgType logType = QtWarningMsg;
    } rows[] = {
        {"unknown address", {value("/device/input[0]/eq[0]/gain", 1), value("/device/input[0]/gain", binary("gain", -5))},
         "Notification for unknown addr:"},
        {"no address at all", {LiveCmd()}, "Notification for unknown addr:"},
        {"unsupported special value", {value("/device/input[1]/eq[0]", 7)}, "Unsupported SpecialVal"},
        {"band that does not exist", {value("/device/input[1]/eq[9]", 0)}, "Failed processing EQ notification:"},
        {"illegal value", {value("/device/input[1]/eq[0]/eqtype", 99)}, "Received liveCmd contained illegal value:",
         QtDebugMsg},
    };
    for (const auto &row : rows) {
        // Each row loses the sync, so it has to be set again before the next one, and before the
        // spy is made.
        syncer->setState(LiveSyncer::Synced);
        QSignalSpy states(syncer.get(), &LiveSyncer::syncStateChanged);
        LogCapture log;
        receive(row.commands);
        // The first row holds two commands, one bad and one good, and still yields a single
        // change.
        EXPECT_EQ(stateChanges(states), QList<StateChange>{lostByFailure}) << row.name;
        EXPECT_TRUE(log.contains(row.logType, QString::fromLatin1(row.log))) << row.name;
        syncer->setState(LiveSyncer::NotSynced);
    }
    // This -5 comes from the first row, whose valid command stands after the unknown address. One
    // bad command does not stop the rest of its group.
    EXPECT_EQ(preset->value(addr("/device/input[0]/gain")).toInt(), -5) << "later commands still applied";
    EXPECT_EQ(preset->childCount(addr("/device/input[1]"), QStringLiteral("eq")), 5);

    // While NotSynced, groups are ignored.
    receive({value("/device/input[0]/gain", binary("gain", -1))});
    // receive() returned only after the device object had reported the group, so the unchanged
    // value means it was ignored and not merely late.
    EXPECT_EQ(preset->value(addr("/device/input[0]/gain")).toInt(), -5);
}

TEST_F(LiveReceiving, AResyncRequestFailsWhatIsInFlight)
{
    QSignalSpy states(syncer.get(), &LiveSyncer::syncStateChanged);
    // Value 2 on a band's address asks for a resync. With nothing in flight the reason is
    // ResyncRequested.
    receive({value("/device/input[1]/eq[0]", 2)});
    EXPECT_EQ(stateChanges(states), (QList<StateChange>{{LiveSyncer::NotSynced, LiveSyncer::ResyncRequested}}));

    syncer->setState(LiveSyncer::Synced);
    states.clear();
    // Keeps the next group unanswered, so it is still in flight when the second request arrives.
    udpDevice.answerCommands = false;
    preset->setValue(addr("/device/input[0]/gain"), -2);
    ASSERT_TRUE(waitUntil([&] { return liveCommandsReceived() == 1; }, 2000)) << "a group is in flight";
    receive({value("/device/input[1]/eq[0]", 2)});
    // The same request now ends with Failed instead of ResyncRequested, because a group was under
    // way and is lost with it.
    EXPECT_EQ(stateChanges(states), (QList<StateChange>{toPending, lostByFailure}));
}

} // namespace
