/*
 * Checks how the amplifier mock keeps presets and answers binary commands about them: list reads
 * and writes, image transfers, recalls, parameter records, erases and status words. A test sends a
 * command, built by the device's factory or by hand, and compares the reply's status, header and
 * block with what the device holds afterwards. The preset store is the shared state: its live slot
 * holds the image of the running preset, while the syncer follows which index is active and
 * whether it was modified. Status 0 means the command was accepted, even if the header's ERR flag
 * reports a bad record inside it; 1 and 5 are refusals that the tests keep apart.
 */
#include "amp2fixture.h"

#include "tebik/binpreset/brandmap.h"
#include "tebik/binpreset/infolists/devicepresetrecords.h"
#include "tebik/binpreset/infolists/poweramppresetinfolist.h"
#include "tebik/binpreset/infolists/xoverpresetinfolist.h"
#include "tebik/device/presets/activepresetidrequest.h"
#include "tebik/device/presets/presetlistsynceramp2.h"
#include "tebik/device/presets/retrievepresetlistrequest.h"
#include "tebik/device/presets/retrievepresetrequest.h"
#include "tebik/preset/tree/treeitem.h"
#include "tebik/protocol/v2/livecmdgroup.h"

#include "logcapture.h"
#include "waituntil.h"

#include <QSignalSpy>
#include <QTest>

using namespace Amp2Test;
using Tebik::BasicHeader;
using Tebik::LiveCmdGroup;
using Tebik::TIAddr;
using Index = Tebik::PresetInfoList::Index;
using ZuvTest::LogCapture;
using ZuvTest::RequestSpy;

namespace {

// The store key of the running preset's image. Recalls, parameter writes and live submissions
// replace what lies under it, and an erase of everything else leaves it.
const Index Live = Tebil::Amp2MockDevice::LiveSlot;

// The helpers ask for the device afresh on each call and keep no pointer to it, because some tests
// replace it with makeDevice() halfway.
class Amp2Presets : public Amp2Fixture
{
protected:
    //! The live preset under another name, as an image.
    QByteArray namedImage(const QString &name)
    {
        // Working on a clone leaves the running preset as it is, so an image can be made for a
        // slot without marking the device as edited.
        const std::unique_ptr<Tebik::DPreset> preset = live().clone();
        preset->setValue(TIAddr{"device", "name"}, name);
        return device->binaryConverter()->treeToBinary(*preset);
    }

    // A failed ASSERT_EQ leaves only this helper; the calling test goes on, so one refused preset
    // can cause further failures below. Option 1 on the live slot makes the submission count as a
    // recall.
    void store(Index index, const QByteArray &image, quint8 option = 0)
    {
        ASSERT_EQ(answer(factory()->submitPreset(index, image, option, 0)).status, 0u) << lastException.toStdString();
    }

    // Comes from the store and is not encoded from the running tree, so comparing the two shows
    // whether a command updated both.
    QByteArray liveImage() const { return device->presetStore().value(Live); }

    Tebik::PresetListSyncerAmp2 *syncer() const
    {
        // qobject_cast gives null for a syncer of another class, so the callers rely on the
        // devices made here having the Amp2 one.
        return qobject_cast<Tebik::PresetListSyncerAmp2 *>(device->presetListSyncer());
    }

    // Sends only the first command the group is turned into, so the records of a test must fit
    // into one command.
    Answer write(const LiveCmdGroup &group) { return answer(group.toCommands(factory()).first()); }

    //! The binary form of a gain in dB.
    int gainBinary(double db) const { return live().item(gainAddr())->description()->binaryValue(db); }

    // Built on first use and kept until the program ends, so the returned reference stays valid.
    static const TIAddr &gainAddr()
    {
        static const TIAddr a{"device", "input", 0, "gain"};
        return a;
    }
};

} // namespace

TEST_F(Amp2Presets, UserPresetListIsBuiltFromTheStore)
{
    const QByteArray bravo = namedImage(QStringLiteral("Bravo"));
    // Position 3 goes in before 1, and 2 is stored without the user flag. The list therefore has
    // to sort by position and also leave one preset out.
    store(Index(3, true, 0), bravo);
    store(Index(1, true, 0), namedImage(QStringLiteral("Alpha")));
    store(Index(2, false, 0), namedImage(QStringLiteral("Not a user preset")));

    const Answer full = answer(rawCommand(3, true, le32(0x100)));
    ASSERT_EQ(full.status, 0u);
    // A head of 4 bytes and two records of 32 make 68 bytes; the second record starts at 4 + 32 =
    // 36.
    ASSERT_EQ(full.block.size(), 4 + 2 * 32);
    EXPECT_EQ(full.block.left(4), QByteArray("\x10\x00\xFF\x00", 4));
    EXPECT_EQ(full.block.mid(4, 3), QByteArray("\x01\x00\x01", 3)) << "position 1 first";
    // The name starts 9 bytes into the record. This QByteArray constructor stops at the first
    // zero, so what follows the name is not compared.
    EXPECT_EQ(QByteArray(full.block.constData() + 4 + 9), QByteArray("Alpha"));
    // Five bytes into a record stands the image size, 32 bits with the low byte first. For Bravo
    // that is offset 36 + 5 = 41.
    EXPECT_EQ(qFromLittleEndian<quint32>(full.block.constData() + 36 + 5), quint32(bravo.size()));

    // Adding 0x200 puts a second 4-byte word into the head, so the records move from offset 4 to 8
    // with unchanged bytes. The 0xFF at offset 5 is library version 255, which the device reports
    // when it has no library.
    const Answer versioned = answer(rawCommand(3, true, le32(0x300)));
    EXPECT_EQ(versioned.block.left(8), QByteArray("\x50\x00\xFF\x00\x04\xFF\x00\x00", 8));
    EXPECT_EQ(versioned.block.mid(8), full.block.mid(4));

    // Without 0x100 each record is 26 bytes long, not 32, which gives 4 + 2 * 26 = 56 bytes.
    const Answer compact = answer(rawCommand(3, true, le32(0)));
    EXPECT_EQ(compact.block.size(), 4 + 2 * 26);

    auto *request = new Tebik::RetrievePresetListRequest(device.get());
    RequestSpy spy(request);
    Tebik::PresetInfoList read;
    // The list is copied while the finished signal is being handled, so the request pointer is not
    // needed once finish() returns.
    QObject::connect(request, &Tebik::AbstractRequest::finished, device.get(),
                     [&] { read = request->presetInfoList(); });
    request->start();
    finish(spy);
    ASSERT_EQ(spy.finished, 1);
    ASSERT_EQ(read.entries().size(), 2);
    EXPECT_EQ(read.indexAt(0), Index(1, true, 0));
    EXPECT_EQ(read.nameAt(1), QStringLiteral("Bravo"));

    // The delete shows in the list without a further command: one entry is left and Bravo moves
    // from row 1 to row 0.
    ASSERT_EQ(answer(factory()->deletePreset(Index(1, true, 0), 0)).status, 0u);
    ASSERT_EQ(device->presetList().entries().size(), 1);
    EXPECT_EQ(device->presetList().nameAt(0), QStringLiteral("Bravo"));
}

TEST_F(Amp2Presets, ImagesAreStoredReadAndRunFromTheLiveSlot)
{
    const QByteArray bravo = namedImage(QStringLiteral("Bravo"));
    // Bank 2 tells the two reads below apart: position 4 of bank 0 gives an empty block, position
    // 4 of bank 2 the stored image.
    store(Index(4, true, 2), bravo);
    EXPECT_EQ(answer(factory()->retrievePreset(4, 0, 0x01).first()).block, QByteArray())
        << "bank 0 holds nothing at 4";
    // The bytes are the user flag, a zero, position 4 and bank 2. The length is passed because the
    // array contains a zero.
    const Answer read = answer(rawCommand(6, true, QByteArray("\x01\x00\x04\x02", 4)));
    EXPECT_EQ(read.block, bravo);

    // Position 255 is the live slot whatever the up flag says; option bit 0 reports a recall.
    QSignalSpy reference(syncer(), &Tebik::PresetListSyncer::activePresetReferenceChanged);
    store(Index(255, true, 0), bravo, 1);
    EXPECT_EQ(liveImage(), bravo);
    EXPECT_EQ(device->livePreset()->value(TIAddr{"device", "name"}).toString(), QStringLiteral("Bravo"));
    // The recall option makes the live slot itself the active reference, and the whole submission
    // signals that change once.
    EXPECT_EQ(syncer()->activeIndex(), std::optional<Index>(Live));
    EXPECT_EQ(reference.count(), 1);
    EXPECT_FALSE(device->presetStore().contains(Index(255, true, 0)));

    auto *request = new Tebik::RetrievePresetRequest(device.get(), Live, 0, true);
    RequestSpy spy(request);
    QList<QByteArray> images;
    QObject::connect(request, &Tebik::AbstractRequest::finished, device.get(), [&] { images = request->rawImages(); });
    request->start();
    finish(spy);
    EXPECT_EQ(images, QList<QByteArray>{bravo});

    // An image that cannot run leaves the running one in place.
    EXPECT_EQ(answer(factory()->submitPreset(Live, QByteArray("junk"), 0, 0)).status, 5u);
    EXPECT_EQ(liveImage(), bravo);
}

TEST_F(Amp2Presets, ListWriteSetsBrandMapAndLibraryVersion)
{
    const QByteArray brands =
        Tebik::encodeBrandMap({{QStringLiteral("b2"), QStringLiteral("Second")}, {QStringLiteral("b1"), QStringLiteral("First")}});
    // The prefix becomes the version word in front of the brand map: tag 4, then the version,
    // 0x12.
    const Tebik::AbstractDeviceCommandFactory::ListPrefix prefix{4, 0x12, 0, 0};
    ASSERT_EQ(answer(factory()->uploadListData(255, brands, prefix, false).first()).status, 0u);
    EXPECT_EQ(device->libraryVersion(), 0x12);
    EXPECT_EQ(device->brandMap().value(QStringLiteral("b1")), QStringLiteral("First"));
    EXPECT_EQ(device->brandMap().size(), 2);

    // Erasing with flag 1 takes the version back to 255, the value of a device without a library.
    ASSERT_EQ(answer(factory()->erase(1).first()).status, 0u);
    EXPECT_EQ(device->libraryVersion(), 255);

    // The word's byte 1 of 255 keeps the version; the brand map is replaced.
    ASSERT_EQ(answer(rawCommand(3, false, le32(0x48), le32(0x0000FF00) + QByteArray("\x01\x00", 2))).status, 0u);
    EXPECT_EQ(device->libraryVersion(), 255);
    // The word travels as 00 FF 00 00, then 01 00 gives a brand map of no records. An empty map is
    // a valid write and removes both earlier brands.
    EXPECT_TRUE(device->brandMap().isEmpty());
}

namespace {

struct ListWriteCase
{
    // Becomes the suffix of the test name, so it must be unique and made of letters, digits or
    // underscores only.
    const char *name;
    quint32 crt;
    QByteArray block;
    quint32 status;
    // Searched for only when the expected status is 5; cases that expect 1 are judged by their
    // status alone.
    const char *text;
};

class Amp2ListWrite : public Amp2Presets, public ::testing::WithParamInterface<ListWriteCase>
{
};

// Lays out one brand as 42 bytes: the key in the first 10, the name in the other 32. A key of 10
// characters or a name of 32 fills its field and leaves no room for the terminating zero, which is
// what two of the cases need.
QByteArray brandRecord(const QByteArray &key, const QByteArray &name)
{
    QByteArray record(42, '\0');
    record.replace(0, key.size(), key);
    record.replace(10, name.size(), name);
    // A name longer than 32 characters would make the array grow; the cut brings the record back
    // to 42 bytes so that a following one would stay aligned.
    return record.left(42);
}

} // namespace

TEST_P(Amp2ListWrite, RefusesMalformedBlocks)
{
    // Must exist before the command is sent, or a warning logged while handling it would be
    // missed.
    LogCapture log;
    const ListWriteCase &c = GetParam();
    EXPECT_EQ(answer(rawCommand(3, false, le32(c.crt), c.block)).status, c.status);
    // The reason can surface as an exception text or as a logged warning, depending on which check
    // refuses the block, so either place counts.
    if (c.status == 5) {
        EXPECT_TRUE(lastException.contains(QLatin1String(c.text)) || log.contains(QtWarningMsg, QLatin1String(c.text)))
            << lastException.toStdString();
    }
}

// 0x08 announces a brand map, which starts with tag 1 and a record count; 0x40 adds the version
// word before it, and 0x40 alone is taken as a reordering. RecordsCutShort announces two records
// but brings one, and VersionWordCutShort holds only two of the word's four bytes.
INSTANTIATE_TEST_SUITE_P(
    Blocks, Amp2ListWrite,
    ::testing::Values(
        ListWriteCase{"Reordering", 0x40, QByteArray("\x01\x00", 2), 5, "Preset reordering not implemented."},
        ListWriteCase{"KeyOfTenCharacters", 0x08, QByteArray("\x01\x01", 2) + brandRecord("abcdefghij", "Name"), 5,
                      "Name misses 0 termination"},
        ListWriteCase{"NameOf32Characters", 0x08, QByteArray("\x01\x01", 2) + brandRecord("k", QByteArray(32, 'n')), 5,
                      "Name misses 0 termination"},
        ListWriteCase{"WrongHeadTag", 0x08, QByteArray("\x02\x00", 2), 1, ""},
        ListWriteCase{"RecordsCutShort", 0x08, QByteArray("\x01\x02", 2) + brandRecord("k", "Name"), 5, ""},
        ListWriteCase{"VersionWordCutShort", 0x48, QByteArray("\x04\x12", 2), 5, ""}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(Amp2Presets, CrossoverAndPowerAmpListsListTheirPresetTypes)
{
    const std::unique_ptr<Tebik::DPreset> xover = sRepo->createOwnedPreset(4000);
    // Crossovers are listed from bank 16. The same preset at positions 0 and 1 gives the raw list
    // below two records to hold.
    store(Index(0, false, 16), device->binaryConverter()->treeToBinary(*xover));
    store(Index(1, false, 16), device->binaryConverter()->treeToBinary(*xover));
    ASSERT_EQ(answer(factory()->uploadListData(255, Tebik::encodeBrandMap({{QStringLiteral("mk"), QStringLiteral("Maker")}}),
                                               {4, 1, 0, 0}, false)
                         .first())
                  .status,
              0u);

    // The request comes from the syncer and is not started here, unlike those the tests create
    // with new.
    RequestSpy spy(syncer()->retrieveXoverList());
    finish(spy);
    ASSERT_EQ(spy.finished, 1);
    EXPECT_GE(syncer()->xoverPresetInfoList().productLineCount(), 1);
    EXPECT_EQ(syncer()->brandMap().value(QStringLiteral("mk")), QStringLiteral("Maker"));

    const Answer raw = answer(rawCommand(3, true, le32(0x120)));
    EXPECT_EQ(raw.block.left(4), QByteArray(4, '\0'));
    // The length of the record for position 0 is doubled, which works because the two presets
    // differ in nothing but their position.
    EXPECT_EQ(raw.block.size(), 4 + 2 * Tebil::xoverPresetRecord(*xover, Index(0, false, 16)).size());

    // 0x22 is 0x20 for crossovers together with 0x02 for custom controls; one list read may ask
    // for only one of the two.
    EXPECT_EQ(answer(rawCommand(3, true, le32(0x22))).status, 1u) << "custom controls and crossovers together";

    // Installed presets are listed with the uploaded ones; a factory library brings its version.
    device = makeDevice(Amp2Type);
    EXPECT_EQ(device->libraryVersion(), 255);
    const std::unique_ptr<Tebik::DPreset> installed = xover->clone();
    // An id of its own makes this copy a different crossover from the plain one that is stored in
    // bank 0 below.
    installed->setValue(Tebik::TIAddr{"device", "speaker-meta", "preset-id"}, QStringLiteral("installed"));
    device->installCrossoverPresets({{installed.get(), Index(1, false, 16)}}, quint8(3));
    store(Index(0, false, 0), device->binaryConverter()->treeToBinary(*xover));
    // The version passed with the installation, 3, survives the later upload of a single preset.
    EXPECT_EQ(device->libraryVersion(), 3);
    RequestSpy both(syncer()->retrieveXoverList());
    finish(both);
    ASSERT_EQ(both.finished, 1);
    EXPECT_EQ(syncer()->xoverPresetInfoList().occupiedIndices(),
              (QSet<Index>{Index(0, false, 0), Index(1, false, 16)}));

    // A delete takes the preset of its bank only, not an uploaded one at the same position.
    store(Index(1, false, 0), device->binaryConverter()->treeToBinary(*xover));
    // Both presets sit at position 1, so only the bank separates them: 16 is the installed one, 0
    // the uploaded one.
    ASSERT_EQ(answer(factory()->deletePreset(Index(1, false, 16), 255)).status, 0u);
    EXPECT_TRUE(device->presetStore().contains(Index(1, false, 0)));
    EXPECT_FALSE(device->presetStore().contains(Index(1, false, 16)));
}

TEST_F(Amp2Presets, PowerAmpListOfAType177Device)
{
    // The device is replaced before anything is stored, since a new one does not take over the
    // presets of the old.
    device = makeDevice(177);
    const std::unique_ptr<Tebik::DPreset> amp = sRepo->createOwnedPreset(4002);
    // Power amplifier presets are listed from bank 17, next to bank 16 for crossovers.
    store(Index(2, false, 17), device->binaryConverter()->treeToBinary(*amp));
    RequestSpy spy(syncer()->retrievePowerAmpList());
    finish(spy);
    ASSERT_EQ(spy.finished, 1);
    // Has to be an ASSERT: without a group, the next line would ask for the presets of a group
    // that does not exist.
    ASSERT_GE(syncer()->powerAmpPresetInfoList().groupCount(), 1);
    EXPECT_EQ(syncer()->powerAmpPresetInfoList().presetCount(0), 1);
}

TEST_F(Amp2Presets, RecallRunsTheImageAndFollowsTheDirtyRules)
{
    const QByteArray bravo = namedImage(QStringLiteral("Bravo"));
    store(Index(3, true, 0), bravo);

    // Read before the edit, so that the check below proves a change without assuming what the gain
    // starts at.
    const double gain = live().value(gainAddr()).toDouble();
    const Answer edit = write(LiveCmdGroup({LiveCmdGroup::liveCmdWithValue(gainAddr(), gainBinary(-2), false)}));
    ASSERT_EQ(edit.status, 0u);
    EXPECT_FALSE(edit.header.testFlag(BasicHeader::ERR));
    EXPECT_TRUE(device->isDirty());
    EXPECT_NE(live().value(gainAddr()).toDouble(), gain);

    // Bit 3 keeps the dirty flag and reports it.
    ASSERT_EQ(answer(factory()->recallPreset(Index(3, true, 0), 0x08)).status, 0u);
    EXPECT_TRUE(device->isDirty());
    EXPECT_TRUE(syncer()->activeDirty());
    // The recall drops the gain edit although the dirty flag stays set: the live slot holds the
    // stored bytes again. The flag alone therefore does not prove that the preset differs from its
    // stored image.
    EXPECT_EQ(liveImage(), bravo);
    EXPECT_EQ(live().value(TIAddr{"device", "name"}).toString(), QStringLiteral("Bravo"));

    const Answer active = answer(factory()->retrieveActivePreset());
    // The second byte, 0x0B, goes with a user preset that is marked dirty, and the third is its
    // position, 3.
    EXPECT_EQ(active.header.payload(), QByteArray("\x00\x0B\x03\x00\x00\x00", 6));
    auto *request = new Tebik::ActivePresetIdRequest(device.get());
    RequestSpy spy(request);
    Index reported;
    QObject::connect(request, &Tebik::AbstractRequest::finished, device.get(), [&] { reported = request->index(); });
    request->start();
    finish(spy);
    EXPECT_EQ(reported, Index(3, true, 0));

    // The same recall without bit 3 clears the flag in the device and in the syncer.
    ASSERT_EQ(answer(factory()->recallPreset(Index(3, true, 0), 0)).status, 0u);
    EXPECT_FALSE(device->isDirty());
    EXPECT_FALSE(syncer()->activeDirty());

    // Nothing stored at 7: answered INTERNAL, the live preset keeps running.
    EXPECT_EQ(answer(factory()->recallPreset(Index(7, true, 0), 0)).status, 5u);
    EXPECT_EQ(liveImage(), bravo);
    EXPECT_EQ(live().value(TIAddr{"device", "name"}).toString(), QStringLiteral("Bravo"));
}

// A whole preset sent to the live slot changes the running preset under its reference, as an edit
// does; only a submission that asks for a recall starts clean.
TEST_F(Amp2Presets, ALiveImageWithoutRecallReadsAsModified)
{
    store(Index(3, true, 0), namedImage(QStringLiteral("Bravo")));
    ASSERT_EQ(answer(factory()->recallPreset(Index(3, true, 0), 0)).status, 0u);
    ASSERT_FALSE(syncer()->activeDirty());

    // Edits a clone, so the running preset can change only through the submission.
    const std::unique_ptr<Tebik::DPreset> edited = live().clone();
    edited->setValue(TIAddr{"device", "name"}, QStringLiteral("Bravo 2"));
    Tebik::AbstractRequest *submit = syncer()->submitActivePreset(edited.get(), true, 0);
    RequestSpy spy(submit);
    finish(spy);
    ASSERT_EQ(spy.finished, 1);
    // The syncer may hear of the change after the request has finished, so its flag is given up to
    // 2000 ms. The device's own flag is read directly after that.
    EXPECT_TRUE(ZuvTest::waitUntil([&] { return syncer()->activeDirty(); }, 2000));
    EXPECT_TRUE(device->isDirty());
    EXPECT_EQ(syncer()->activeIndex(), std::optional<Index>(Index(3, true, 0)));
    EXPECT_EQ(live().value(TIAddr{"device", "name"}).toString(), QStringLiteral("Bravo 2"));

    // The recall option makes the live slot itself the clean reference.
    store(Live, namedImage(QStringLiteral("Charlie")), 1);
    EXPECT_FALSE(device->isDirty());
    EXPECT_EQ(syncer()->activeIndex(), std::optional<Index>(Live));
    EXPECT_FALSE(syncer()->activeDirty());
}

TEST_F(Amp2Presets, RecallWithoutItsBankFallsBackToTheLiveSlot)
{
    LogCapture log;
    // Four bytes end right after position 3. The command still answers 0, so only the log and the
    // active index show that the position was not used.
    ASSERT_EQ(answer(rawCommand(4, false, QByteArray("\x00\x08\x03\x00", 4))).status, 0u);
    EXPECT_TRUE(log.contains(QtCriticalMsg, QStringLiteral("Got broken (too small) msg of type 4")));
    EXPECT_EQ(syncer()->activeIndex(), std::optional<Index>(Live));
}

TEST_F(Amp2Presets, ParameterWriteStopsAtAnUnknownAddress)
{
    LogCapture log;
    // The bad address comes second in the group, so the test can show what becomes of a good
    // record in front of it.
    const TIAddr unknown{"device", "input", 40, "gain"};
    const Answer a = write(LiveCmdGroup({LiveCmdGroup::liveCmdWithValue(gainAddr(), gainBinary(-3), false),
                                         LiveCmdGroup::liveCmdWithValue(unknown, 1, false)}));
    ASSERT_EQ(a.status, 0u);
    EXPECT_TRUE(a.header.testFlag(BasicHeader::ERR));
    // Two records of 16 bytes come back unchanged as 32. The failure shows only in the ERR flag
    // and in the log.
    EXPECT_EQ(a.header.payload().size(), 32) << "the echo, without an error code";
    EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("Ignoring cmd for addr /device[0]/input[40]/gain[0]")));
    // A group that fails leaves the dirty flag unset, even though its first record has already
    // changed the gain.
    EXPECT_FALSE(device->isDirty());
    // Decodes the image in the live slot to show that the record before the failure reached the
    // store as well as the running tree.
    const std::unique_ptr<Tebik::DPreset> running = device->binaryConverter()->binaryToTree(liveImage());
    EXPECT_EQ(running->item(gainAddr())->value(), live().item(gainAddr())->value()) << "the first record is stored";
    EXPECT_DOUBLE_EQ(live().value(gainAddr()).toDouble(), -3.0);
}

TEST_F(Amp2Presets, StringRecordConsumesItsBytes)
{
    const std::unique_ptr<Tebik::DPreset> edited = live().clone();
    edited->setValue(TIAddr{"device", "name"}, QStringLiteral("Abcd"));
    Tebik::LiveCmd name = LiveCmdGroup::liveCmdForItem(TIAddr{"device", "name"}, *edited, 0);
    // Senders count the terminating zero.
    name.second = QByteArray("Abcd\0", 5);
    // In a string record the value is a byte count: four letters and the zero make 5. The gain
    // record starts right behind those bytes, so a wrong count would make it unreadable, and the
    // gain check below would fail.
    name.first.value = 5;
    const Answer a = write(LiveCmdGroup({name, LiveCmdGroup::liveCmdWithValue(gainAddr(), gainBinary(-1), false)}));
    ASSERT_EQ(a.status, 0u) << lastException.toStdString();
    EXPECT_FALSE(a.header.testFlag(BasicHeader::ERR));
    EXPECT_EQ(live().value(TIAddr{"device", "name"}).toString(), QStringLiteral("Abcd"));
    EXPECT_DOUBLE_EQ(live().value(gainAddr()).toDouble(), -1.0);
    EXPECT_TRUE(device->isDirty());

    Tebik::LiveCmd overlong = name;
    // Announces 50 bytes of text where 5 follow, which fails the whole command with status 5 and
    // not just the ERR flag.
    overlong.first.value = 50;
    EXPECT_EQ(write(LiveCmdGroup({overlong})).status, 5u);
}

TEST_F(Amp2Presets, ContainerRecordsAddAndRemoveItems)
{
    LogCapture log;
    const TIAddr input{"device", "input", 0};
    const int bands = live().childCount(input, QStringLiteral("eq"));
    // Indices start at zero, so the present count is the first free one: with 3 bands, 0 to 2 are
    // taken and the new one is 3.
    const TIAddr newBand = input.child(QStringLiteral("eq"), bands);
    // For a container the value says whether the item exists: 1 adds it, 0 takes it away again.
    ASSERT_EQ(write(LiveCmdGroup({LiveCmdGroup::liveCmdWithValue(newBand, 1, false)})).status, 0u);
    EXPECT_EQ(live().childCount(input, QStringLiteral("eq")), bands + 1);
    // The new band must also be in the stored image, not just in the running tree.
    EXPECT_EQ(device->binaryConverter()->binaryToTree(liveImage())->childCount(input, QStringLiteral("eq")), bands + 1);

    ASSERT_EQ(write(LiveCmdGroup({LiveCmdGroup::liveCmdWithValue(newBand, 0, false)})).status, 0u);
    EXPECT_EQ(live().childCount(input, QStringLiteral("eq")), bands);

    const Answer bad = write(LiveCmdGroup({LiveCmdGroup::liveCmdWithValue(newBand, 2, false)}));
    EXPECT_TRUE(bad.header.testFlag(BasicHeader::ERR));
    EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("Unsupported value 2 for addr")));
}

TEST_F(Amp2Presets, EraseRunsOneActionByItsFlags)
{
    // Sets up one thing for each action to hit or spare: a library preset in bank 16, a user
    // preset, a version of 7 and an edited gain.
    store(Index(0, false, 16), namedImage(QStringLiteral("Library")));
    store(Index(1, true, 0), namedImage(QStringLiteral("User")));
    ASSERT_EQ(answer(factory()->uploadListData(255, Tebik::encodeBrandMap({}), {4, 7, 0, 0}, false).first()).status, 0u);
    ASSERT_EQ(write(LiveCmdGroup({LiveCmdGroup::liveCmdWithValue(gainAddr(), gainBinary(-3), false)})).status, 0u);
    const QVariant edited = live().value(gainAddr());

    // Flags 5 remove the library preset and its version, but leave the user preset and the edited
    // gain alone.
    ASSERT_EQ(answer(factory()->erase(5).first()).status, 0u);
    EXPECT_EQ(device->libraryVersion(), 255);
    EXPECT_FALSE(device->presetStore().contains(Index(0, false, 16)));
    EXPECT_TRUE(device->presetStore().contains(Index(1, true, 0)));
    EXPECT_EQ(live().value(gainAddr()), edited);

    QSignalSpy reference(syncer(), &Tebik::PresetListSyncer::activePresetReferenceChanged);
    // Flag 2 resets only the running preset and makes the live slot the active reference; the user
    // preset stays.
    ASSERT_EQ(answer(factory()->erase(2).first()).status, 0u);
    Tebik::DPreset fresh(live().description());
    // The type id is set on the fresh tree before encoding, because the images are compared byte
    // for byte.
    fresh.setConfigTypeId(4001);
    EXPECT_EQ(liveImage(), device->binaryConverter()->treeToBinary(fresh)) << "the description's default tree";
    EXPECT_EQ(live().configTypeId(), 4001);
    EXPECT_EQ(syncer()->activeIndex(), std::optional<Index>(Live));
    EXPECT_TRUE(device->presetStore().contains(Index(1, true, 0)));

    // Without flags the erase empties the store except for the live slot, so a preset keeps
    // running.
    ASSERT_EQ(answer(factory()->erase(0).first()).status, 0u);
    EXPECT_EQ(device->presetStore().keys(), QList<Index>{Live});
    EXPECT_TRUE(device->presetList().entries().isEmpty());
}

TEST_F(Amp2Presets, StatusEntryListsTheInputs)
{
    const int inputs = live().childCount(TIAddr{"device"}, QStringLiteral("input"));
    ASSERT_GT(inputs, 0);
    // One bit per input, from bit 0 up: with 4 inputs, (1 << 4) - 1 = 15. The shift is done in 64
    // bits, so the count must stay below 64.
    EXPECT_EQ(statusWord(0), (quint64(1) << inputs) - 1);
    for (int w = 1; w < 8; ++w)
        EXPECT_EQ(statusWord(w), 0u) << w;
}
