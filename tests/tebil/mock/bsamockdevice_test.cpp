/*
 * Runs the beam-steering array mock through its binary protocol and checks what it stores, lists,
 * recalls and reports. Most tests build the payload byte by byte, send it through answer(), and
 * then look at the reply and at the device's own accessors. A preset is found by position, user
 * flag and bank together; the live slot of the same store holds the image of the running preset.
 * Encoder mappings, fallback mappings, list order and description entries are further state that
 * later commands read back. The shared repository has to exist before a device is made and is
 * deleted only after the last test.
 */
#include "tebil/mock/bsamockdevice.h"

#include "tebik/binpreset/binaryconverter.h"
#include "tebik/binpreset/presetmapping.h"
#include "tebik/config/dcruniversal.h"
#include "tebik/device/presets/presetlistsyncer.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/treeitem.h"
#include "tebik/protocol/v2/livecmdgroup.h"
#include "tebik/protocol/v2/monitoringdata.h"
#include "tebik/preset/device/modelidententry.h"
#include "tebil/mock/virtualdevicespec.h"

#include "amp2fixture.h"
#include "logcapture.h"
#include "waituntil.h"

#include <QSignalSpy>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>

using namespace Amp2Test;
using Index = Tebik::PresetInfoList::Index;
using Tebik::TIAddr;

namespace {

// Given to the device's constructor and expected back as the unique id in the header of its
// answers.
constexpr quint32 BsaUid = 0xFFFF0042u;

//! Device data of a beam-steering array with one component.
Tebik::DeviceData bsaData(quint8 vendor)
{
    Tebik::DeviceData::Block block{};
    // The type number is split with its low byte first: 273 is 0x0111, so byte 0 becomes 0x11 and
    // byte 1 becomes 0x01.
    block[0] = quint8(273 & 0xFF);
    block[1] = quint8(273 >> 8);
    block[27] = 1;
    block[65] = vendor;
    return Tebik::DeviceData(QList<Tebik::DeviceData::Block>{block});
}

// Each test gets a new device, so stored presets, mappings and encoder positions do not carry
// over; only the repository is shared.
class BsaDevice : public ::testing::Test
{
protected:
    // Runs once before the first test. The devices receive this pointer through their spec and
    // constructor, so it must be set before SetUp().
    static void SetUpTestSuite() { sRepo = new Tebil::DCRUniversal(); }
    static void TearDownTestSuite()
    {
        // Each device has gone with its own test object by now, so none is left holding the
        // repository pointer.
        delete sRepo;
        sRepo = nullptr;
    }

    void SetUp() override
    {
        Tebil::VirtualDeviceSpec spec;
        spec.deviceData = bsaData(1);
        spec.repository = sRepo;
        device = std::make_unique<Tebil::BsaMockDevice>(spec, sRepo, BsaUid);
        // The repository hands out a plain pointer; with no parent given, the unique_ptr is what
        // frees the preset.
        const std::unique_ptr<Tebik::DPreset> live(sRepo->createPreset(252, nullptr));
        device->setLivePreset(*live);
    }

    // Keeps the exception text of a failed command in lastException, which the assertions print
    // next to the status.
    Answer answer(const Tebik::DeviceCommand &command) { return answerOf(*device, command, &lastException); }

    //! The live preset renamed, as an image.
    QByteArray namedImage(const QString &name) const
    {
        std::unique_ptr<Tebik::DPreset> preset = device->livePreset()->clone();
        preset->setValue(TIAddr{"device", "name"}, name);
        return device->binaryConverter()->treeToBinary(*preset);
    }

    // Writes the current live preset under a new name. The user flag of the index is not sent, so
    // this stores factory presets only; user presets need a command built by hand.
    void store(Index index, const QString &name)
    {
        // Builds flags, zero, position and bank: Index(1, false, 3) becomes 00 00 01 03.
        const QByteArray crt = QByteArray(1, '\0') + char(0) + char(index.position) + char(index.bank);
        ASSERT_EQ(answer(rawCommand(6, false, crt, namedImage(name))).status, 0u) << lastException.toStdString();
    }

    // Works for factory presets in bank 0 only, as flags and bank are fixed at zero: recall(2)
    // sends 00 00 02 00.
    void recall(quint8 position)
    {
        ASSERT_EQ(answer(rawCommand(4, false, QByteArray(2, '\0') + char(position) + char(0))).status, 0u)
            << lastException.toStdString();
    }

    // Makes entries of 6 bytes: i % 200, then 1, then i as a 32-bit number. The remainder keeps
    // the first byte below 200 for long lists, so entry 225 starts with 25 and still carries 225
    // behind it.
    static QByteArray mappingRecords(int count)
    {
        QByteArray data;
        for (int i = 0; i < count; ++i)
            data += QByteArray(1, char(i % 200)) + char(1) + le32(quint32(i));
        return data;
    }

    static inline Tebil::DCRUniversal *sRepo = nullptr;
    std::unique_ptr<Tebil::BsaMockDevice> device;
    QString lastException;
};

TEST_F(BsaDevice, ActivePresetReadAfterConstructionReportsLiveSlotClean)
{
    const Answer a = answer(rawCommand(4, true, le32(0)));
    ASSERT_EQ(a.status, 0u);
    // The second byte is 0x08 for an unmodified preset and the third is the position, here 0xFF
    // for the live slot.
    EXPECT_EQ(a.header.payload(), QByteArray("\x00\x08\xFF\x00\x00\x00", 6));
    EXPECT_EQ(a.header.uniqueId(), BsaUid);
}

TEST_F(BsaDevice, FramingErrorsAnswerBadRequest)
{
    struct Case
    {
        const char *what;
        quint8 type;
        bool request;
        QByteArray payload;
        quint32 status;
    };
    // The first four fail on their form with status 1: a word of two bytes instead of four, a bit
    // this command does not know, and two types that cannot be requested. The empty reorder is
    // recognised as a list write and fails with 5.
    const Case cases[] = {
        {"no CRT word", 4, true, QByteArray(2, '\0'), 1},
        {"unsupported CRT bit", 4, true, le32(0x02), 1},
        {"erase as request", 7, true, le32(0), 1},
        {"unknown type", 20, true, le32(0), 1},
        {"reorder", 3, false, le32(0x00), 5},
    };
    // EXPECT lets the remaining cases run after a failure, and the printed name tells which one it
    // was.
    for (const Case &c : cases)
        EXPECT_EQ(answer(rawCommand(c.type, c.request, c.payload)).status, c.status) << c.what;
}

TEST_F(BsaDevice, FallbackMappingIsKeptAndListedBack)
{
    QByteArray records;
    for (int i = 0; i < 2; ++i) {
        // One entry is 24 bytes: the preset it is for, a zero-ended list of models, and from byte
        // 18 the fallback. The second pass writes 4 and 1 in front and 11 and 2 at the end, which
        // is read back as Index(11, false, 2).
        QByteArray record(24, '\0');
        record[0] = char(3 + i);
        record[1] = char(1);
        record[2] = char(7); // model 7, list ends at the next zero
        record[18] = char(10 + i);
        record[19] = char(2);
        records += record;
    }
    ZuvTest::LogCapture log;
    ASSERT_EQ(answer(rawCommand(3, false, le32(0x28), records)).status, 0u) << lastException.toStdString();
    EXPECT_TRUE(log.contains(QtDebugMsg, QStringLiteral("Received fallback mapping with 2 entries:")));
    ASSERT_EQ(device->fallbackMapping().size(), 2);
    EXPECT_EQ(device->fallbackMapping().at(1).deviceSpec, QList<quint16>{7});
    EXPECT_EQ(device->fallbackMapping().at(1).fallback, Index(11, false, 2));

    // 0x0600 asks for the mapping head with 0x0200 and the fallback entries with 0x0400. The head
    // takes 8 bytes, so the block is 8 + 2 * 24 = 56 bytes long and ends with the entries as they
    // were sent.
    const Answer list = answer(rawCommand(3, true, le32(0x0600)));
    ASSERT_EQ(list.status, 0u);
    ASSERT_EQ(list.block.size(), 8 + 2 * 24);
    EXPECT_EQ(quint8(list.block.at(0)), 0x68);
    EXPECT_EQ(quint8(list.block.at(6)), 2) << "fallback count in the mapping head";
    EXPECT_EQ(list.block.mid(8), records);

    // Without 0x0400 the entries are left out, and the first byte drops from 0x68 to 0x40 to say
    // so.
    const Answer withoutFallback = answer(rawCommand(3, true, le32(0x0200)));
    EXPECT_EQ(quint8(withoutFallback.block.at(0)), 0x40);
    EXPECT_EQ(withoutFallback.block.size(), 8);
}

TEST_F(BsaDevice, EncoderMappingNumbersSlotsAcrossModels)
{
    // The word in front is sent as 00 2A 00 00. Its second byte is kept and comes back at offset 5
    // of the list, behind the first 4 bytes of the head.
    ASSERT_EQ(answer(rawCommand(3, false, le32(0x48), le32(0x00002A00) + mappingRecords(226))).status, 0u);
    ASSERT_EQ(device->encoderSlots().size(), 226);
    // A bank has 15 positions and a model 15 banks, so 225 slots fill one model. Index 225 is the
    // first beyond that: bank and position start again at 0 and the model number becomes 2.
    const Tebik::PresetMappingSlot &last = device->encoderSlots().at(225);
    EXPECT_EQ(last.encoderBank, 0);
    EXPECT_EQ(last.encoderPosition, 0);
    EXPECT_EQ(last.dsi, 2);
    // 17 = 1 * 15 + 2, so the slot lies in bank 1 at position 2.
    EXPECT_EQ(device->encoderSlots().at(17).encoderBank, 1);
    EXPECT_EQ(device->encoderSlots().at(17).encoderPosition, 2);
    const Answer list = answer(rawCommand(3, true, le32(0x0200)));
    EXPECT_EQ(quint8(list.block.at(5)), 0x2A) << "the header byte of the last mapping";
}


TEST_F(BsaDevice, DemoLibraryListsItsNamedFactoryPresetsAndReportsAVersion)
{
    EXPECT_EQ(quint8(answer(rawCommand(3, true, le32(0x0200))).block.at(5)), 255) << "no library before";
    device->installDemoLibrary({QStringLiteral("Narrow"), QStringLiteral("Wide")});
    // Extended records with the mapping head.
    const Answer list = answer(rawCommand(3, true, le32(0x0300)));
    ASSERT_EQ(list.status, 0u);
    EXPECT_EQ(quint8(list.block.at(5)), 1) << "the library's version";
    Tebik::PresetInfoList presets;
    // The records start after the 8-byte head; leaving the head in would shift every record.
    presets.appendComponentRecords(list.block.mid(8), 2, -1);
    ASSERT_EQ(presets.count(0), 2);
    EXPECT_EQ(presets.nameAt(0), QStringLiteral("Narrow"));
    EXPECT_EQ(presets.nameAt(1), QStringLiteral("Wide"));
    EXPECT_FALSE(presets.indexAt(0).up) << "factory presets";
    // The first runs, as on the demo amplifiers: position 0 of bank 0, not the live slot.
    const Answer active = answer(rawCommand(4, true, le32(0)));
    ASSERT_EQ(active.status, 0u);
    EXPECT_EQ(active.header.payload(), QByteArray("\x00\x08\x00\x00\x00\x00", 6));
    EXPECT_EQ(device->livePreset()->value(TIAddr{"device", "name"}).toString(), QStringLiteral("Narrow"));
    // Its encoder mapping follows the library: the encoders' starting position, 0 and 0, selects the first.
    ASSERT_EQ(device->encoderSlots().size(), 2);
    // Slot 1 points at the second preset, position 1 of bank 0, so the mapping runs in the order
    // of the names.
    EXPECT_EQ(device->encoderSlots().at(1).index, Index(1, false, 0));
    EXPECT_EQ(device->encoderSlots().at(1).encoderPosition, 1);
}

TEST_F(BsaDevice, EncoderPositionsInBankZeroRecallNothing)
{
    store(Index(0, false, 0), QStringLiteral("Zero"));
    store(Index(1, false, 0), QStringLiteral("One"));
    // Gives the device a known reference and name, both of which must survive the encoder change
    // below.
    recall(0);
    ASSERT_EQ(answer(rawCommand(3, false, le32(0x08), mappingRecords(3))).status, 0u);
    // The positions are taken over and can be read back even though no preset is recalled.
    device->setEncoderPositions(0, 1);
    EXPECT_EQ(device->encoderA(), 0);
    EXPECT_EQ(device->encoderB(), 1);
    EXPECT_EQ(*device->presetListSyncer()->activeIndex(), Index(0, false, 0));
    EXPECT_EQ(device->livePreset()->value(TIAddr{"device", "name"}).toString(), QStringLiteral("Zero"));
}

TEST_F(BsaDevice, EncodersRecallTheMappedPresetOutsideBankZero)
{
    // The vendor is part of the device data given at construction, so this test needs a new device
    // in place of the one from SetUp(), and a new live preset with it.
    Tebil::VirtualDeviceSpec spec;
    spec.deviceData = bsaData(29);
    spec.repository = sRepo;
    device = std::make_unique<Tebil::BsaMockDevice>(spec, sRepo, BsaUid);
    const std::unique_ptr<Tebik::DPreset> live(sRepo->createPreset(252, nullptr));
    device->setLivePreset(*live);
    device->applyDescriptionEntries({Tebik::ModelIdentEntry::forUpload(QStringLiteral("Array"), 1).toByteArray()});

    // Bank 1 is what the mapping below refers to, so the two presets must be there before the
    // recall.
    store(Index(0, false, 1), QStringLiteral("Slot0"));
    store(Index(1, false, 1), QStringLiteral("Slot1"));
    // Two entries of 6 bytes, each with position, bank and a 32-bit number: slot 0 is position 0
    // of bank 1, slot 1 is position 1 of bank 1.
    const QByteArray mapping = QByteArray("\x00\x01", 2) + le32(0) + QByteArray("\x01\x01", 2) + le32(0);
    ASSERT_EQ(answer(rawCommand(3, false, le32(0x08), mapping)).status, 0u);
    // Bit 2 makes the recall follow the encoders instead of a given position. They still stand at
    // 0 and 0, which selects slot 0.
    ASSERT_EQ(answer(rawCommand(4, false, le32(0x04))).status, 0u) << lastException.toStdString();
    EXPECT_EQ(*device->presetListSyncer()->activeIndex(), Index(0, false, 1));
    EXPECT_EQ(device->livePreset()->value(TIAddr{"device", "name"}).toString(), QStringLiteral("Slot0"));

    // Turning the second encoder to 1 selects slot 1 and recalls it at once, without a further
    // command.
    device->setEncoderPositions(0, 1);
    EXPECT_EQ(*device->presetListSyncer()->activeIndex(), Index(1, false, 1));
    EXPECT_EQ(device->livePreset()->value(TIAddr{"device", "name"}).toString(), QStringLiteral("Slot1"));
}

TEST_F(BsaDevice, RecallRunsStoredImageAndEmptySlotKeepsLive)
{
    store(Index(2, false, 0), QStringLiteral("Two"));
    recall(2);
    EXPECT_EQ(device->livePreset()->value(TIAddr{"device", "name"}).toString(), QStringLiteral("Two"));
    EXPECT_EQ(device->presetStore().value(Tebil::BsaMockDevice::LiveSlot), namedImage(QStringLiteral("Two")));

    // Nothing is stored at position 9. The recall fails before anything changes, so both the
    // running tree and the image in the live slot stay as they were.
    EXPECT_EQ(answer(rawCommand(4, false, QByteArray(2, '\0') + char(9) + char(0))).status, 5u);
    EXPECT_EQ(device->livePreset()->value(TIAddr{"device", "name"}).toString(), QStringLiteral("Two"));
    EXPECT_EQ(device->presetStore().value(Tebil::BsaMockDevice::LiveSlot), namedImage(QStringLiteral("Two")));
}

TEST_F(BsaDevice, PresetListIsBuiltFromTheStore)
{
    store(Index(4, false, 0), QStringLiteral("Four"));
    store(Index(1, false, 3), QStringLiteral("One"));
    // The live slot is also in the store but is not listed. Position counts before bank: position
    // 1 of bank 3 comes ahead of position 4 of bank 0, although it was stored later.
    ASSERT_EQ(device->presetList().entries().size(), 2);
    EXPECT_EQ(device->presetList().nameAt(0), QStringLiteral("One"));
    EXPECT_EQ(device->presetList().indexAt(0), Index(1, false, 3));
    const Answer read = answer(rawCommand(6, true, QByteArray("\x00\x00\x01\x03", 4)));
    EXPECT_EQ(read.block, namedImage(QStringLiteral("One")));
    ASSERT_EQ(answer(rawCommand(5, false, QByteArray("\x00\x00\x04\x00", 4))).status, 0u);
    EXPECT_EQ(device->presetList().entries().size(), 1);
}

TEST_F(BsaDevice, TheOrderOfAReorderIsKeptWhilePresetsComeAndGo)
{
    // Reads the list again on each call, so one lambda serves before and after each change.
    const auto names = [this] {
        QStringList out;
        for (int i = 0; i < device->presetList().count(0); ++i)
            out << device->presetList().nameAt(i);
        return out;
    };
    // Sends one byte per position, in the wanted order, and returns only the status, so that
    // accepted and refused orders are checked alike.
    const auto reorder = [this](QList<int> positions, bool upFlag) {
        QByteArray order;
        for (int position : positions)
            order.append(char(position));
        return answer(device->commandFactories().first()->reorderPresets(order, upFlag).first()).status;
    };
    store(Index(0, false, 0), QStringLiteral("A"));
    store(Index(1, false, 0), QStringLiteral("B"));
    store(Index(2, false, 0), QStringLiteral("C"));

    // The order of the bank-0 presets, as the user preset table sends it for a column.
    ASSERT_EQ(reorder({2, 0, 1}, false), 0u) << lastException.toStdString();
    // The order names positions, not rows: 2, 0, 1 puts C first, then A, then B.
    EXPECT_EQ(names(), (QStringList{"C", "A", "B"}));
    EXPECT_EQ(device->presetList().indexAt(0), Index(2, false, 0));
    // A preset stored later joins the end; a deleted one leaves the others in their order.
    store(Index(3, false, 0), QStringLiteral("D"));
    EXPECT_EQ(names(), (QStringList{"C", "A", "B", "D"}));
    ASSERT_EQ(answer(rawCommand(5, false, QByteArray("\x00\x00\x00\x00", 4))).status, 0u);
    EXPECT_EQ(names(), (QStringList{"C", "B", "D"}));
    store(Index(0, false, 0), QStringLiteral("E"));
    EXPECT_EQ(names(), (QStringList{"C", "B", "D", "E"})) << "a new preset at a freed position takes no old place";

    struct Refused
    {
        const char *what;
        QList<int> positions;
        bool upFlag;
    };
    // The list stands at positions 2, 1, 3, 0 here, so 7 is free. Each of these orders must answer
    // 1 and leave the names as they are.
    const Refused refused[] = {
        {"a position without a preset", {2, 1, 7}, false},
        {"a position twice", {2, 2, 1}, false},
        {"the live slot", {2, 255}, false},
        {"user-flagged presets, which a column does not order", {2, 1}, true},
    };
    for (const Refused &r : refused) {
        EXPECT_EQ(reorder(r.positions, r.upFlag), 1u) << r.what;
        EXPECT_EQ(names(), (QStringList{"C", "B", "D", "E"})) << r.what;
    }
    // An erase forgets the order with the presets.
    ASSERT_EQ(answer(rawCommand(7, false, le32(0))).status, 0u);
    // F goes to position 1 before G goes to 0. Under the old order, 2, 1, 3, 0, F would come
    // first; with the order gone, sorting by position puts G first.
    store(Index(1, false, 0), QStringLiteral("F"));
    store(Index(0, false, 0), QStringLiteral("G"));
    EXPECT_EQ(names(), (QStringList{"G", "F"}));
}

TEST_F(BsaDevice, UserPresetsAreStoredReadAndDeletedUnderTheUserFlag)
{
    // Bit 0 of the first CRT byte marks a user preset in preset writes, reads and deletes.
    store(Index(0, false, 0), QStringLiteral("Factory"));
    ASSERT_EQ(answer(rawCommand(6, false, QByteArray("\x01\x00\x00\x00", 4), namedImage(QStringLiteral("Mine")))).status,
              0u)
        << lastException.toStdString();
    // Both presets are at position 0 of bank 0 and differ only in the user flag, so neither
    // replaces the other. The factory preset is listed first.
    ASSERT_EQ(device->presetList().entries().size(), 2);
    EXPECT_EQ(device->presetList().indexAt(1), Index(0, true, 0));
    EXPECT_EQ(device->presetList().nameAt(1), QStringLiteral("Mine"));

    const Answer user = answer(rawCommand(6, true, QByteArray("\x01\x00\x00\x00", 4)));
    ASSERT_EQ(user.status, 0u);
    EXPECT_EQ(user.block, namedImage(QStringLiteral("Mine")));
    EXPECT_EQ(answer(rawCommand(6, true, QByteArray("\x00\x00\x00\x00", 4))).block, namedImage(QStringLiteral("Factory")));

    // Deletes only the user preset; the factory preset at the same position and bank stays.
    ASSERT_EQ(answer(rawCommand(5, false, QByteArray("\x01\x00\x00\x00", 4))).status, 0u);
    ASSERT_EQ(device->presetList().entries().size(), 1);
    EXPECT_EQ(device->presetList().nameAt(0), QStringLiteral("Factory"));

    // Other bits stay refused.
    EXPECT_EQ(answer(rawCommand(6, false, QByteArray("\x02\x00\x01\x00", 4), namedImage(QStringLiteral("X")))).status, 1u);
    EXPECT_EQ(answer(rawCommand(5, false, QByteArray("\x02\x00\x00\x00", 4))).status, 1u);
}

TEST_F(BsaDevice, EraseKeepsPresetsOnlyWithBitZero)
{
    store(Index(0, false, 0), QStringLiteral("Zero"));
    store(Index(1, false, 0), QStringLiteral("One"));
    ASSERT_EQ(answer(rawCommand(7, false, le32(0x01))).status, 0u);
    // The two stored presets and the live slot make three.
    EXPECT_EQ(device->presetStore().size(), 3);
    ASSERT_EQ(answer(rawCommand(7, false, le32(0))).status, 0u);
    // The live slot survives an erase of all presets, so there is still an image to run.
    EXPECT_EQ(device->presetStore().keys(), QList<Index>{Tebil::BsaMockDevice::LiveSlot});
    EXPECT_TRUE(device->presetList().entries().isEmpty());
}

TEST_F(BsaDevice, ParameterWriteAppliesWholeRecordsAndStrings)
{
    std::unique_ptr<Tebik::DPreset> changed = device->livePreset()->clone();
    // The address must exist in this preset type, which the ASSERT below checks before a value is
    // set on it.
    const TIAddr gain{"device", "output", 0, "gain"};
    ASSERT_TRUE(changed->contains(gain));
    changed->setValue(gain, -6.0);
    changed->setValue(TIAddr{"device", "name"}, QStringLiteral("Renamed"));
    // The records are built from the changed clone; the running preset gets the new values only
    // through the commands.
    const Tebik::LiveCmd gainCmd = Tebik::LiveCmdGroup::liveCmdForItem(gain, *changed, 0);
    const Tebik::LiveCmd nameCmd = Tebik::LiveCmdGroup::liveCmdForItem(TIAddr{"device", "name"}, *changed, 0);

    // One record is 16 bytes, so 4 more make 20. Just one whole record fits, and the 4 bytes left
    // over must be neither applied nor refused.
    const QByteArray twenty = Tebik::LiveCmdGroup({gainCmd}).toBytes() + QByteArray(4, '\x7F');
    ASSERT_EQ(twenty.size(), 20);
    ASSERT_EQ(answer(rawCommand(1, false, twenty)).status, 0u) << lastException.toStdString();
    EXPECT_DOUBLE_EQ(device->livePreset()->value(gain).toDouble(), -6.0);
    EXPECT_TRUE(device->isDirty());
    // The modified flag is bit 0 of the second byte, which turns 0x08 into 0x09.
    EXPECT_EQ(answer(rawCommand(4, true, le32(0))).header.payload().at(1), char(0x09));

    // The text after a string record is its value, never further records.
    const QByteArray withString = Tebik::LiveCmdGroup({nameCmd, gainCmd}).toBytes();
    ASSERT_EQ(answer(rawCommand(1, false, withString)).status, 0u) << lastException.toStdString();
    EXPECT_EQ(device->livePreset()->value(TIAddr{"device", "name"}).toString(), QStringLiteral("Renamed"));
    // Encodes the running tree again to show that the write kept the image in the live slot in
    // step with it.
    EXPECT_EQ(device->presetStore().value(Tebil::BsaMockDevice::LiveSlot),
              device->binaryConverter()->treeToBinary(*device->livePreset()));
}

TEST_F(BsaDevice, DescriptionStartsWithInputSelectionModelAndPilotTones)
{
    const QByteArray blob = device->descriptionEntries().first();
    // Three entries follow each other: 66 bytes from offset 0, 50 from 66 and 18 from 116, which
    // makes 134. Each starts with its tag, here 8, 4 and 13.
    ASSERT_EQ(blob.size(), 66 + 50 + 18);
    EXPECT_EQ(quint8(blob.at(0)), 8);
    EXPECT_EQ(quint8(blob.at(6)), 3) << "input type of the first priority";
    EXPECT_EQ(quint8(blob.at(66)), 4);
    EXPECT_EQ(blob.mid(68, 14), QByteArray("Virtual Device"));
    EXPECT_EQ(quint8(blob.at(116)), 13);
    // Skips the entry's first two bytes and two more: 116 + 2 + 2 = 120.
    EXPECT_EQ(quint8(blob.at(116 + 2 + 2)), 10) << "level -10 stored negated";

    device->applyDescriptionEntries({Tebik::ModelIdentEntry::forUpload(QStringLiteral("Array"), 2).toByteArray()});
    // The zero is compared as well. If only the five letters were written over the old name,
    // "Arrayal Device" would remain.
    EXPECT_EQ(device->descriptionEntries().first().mid(68, 6), QByteArray("Array\0", 6));
}

TEST_F(BsaDevice, AVendorExtensionWriteGivesTheColumnItsNewVendorId)
{
    // The hardware entry "Change Vendor Id..." sends: tag 2, 18 bytes, features, type, serial, then the vendor id.
    const Tebik::DeviceData before = device->deviceData();
    QByteArray entry(18, '\0');
    entry[0] = 2;
    entry[1] = 18;
    // Features, type and serial are taken from the device as it is, so the vendor id is the only
    // value that the entry changes.
    qToLittleEndian<quint32>(before.hardwareFlags(), entry.data() + 2);
    qToLittleEndian<quint16>(quint16(before.deviceTypeId()), entry.data() + 6);
    qToLittleEndian<quint16>(before.serial(), entry.data() + 8);
    entry[10] = char(4);
    // Makes sure the new id really differs, or the check after the write would pass without any
    // effect.
    ASSERT_NE(before.vendorId(), 4);
    device->applyDescriptionEntries({entry});
    EXPECT_EQ(device->deviceData().vendorId(), 4) << "the column answered the write and kept its old vendor";
    EXPECT_EQ(device->deviceData().deviceTypeId(), before.deviceTypeId());
    EXPECT_EQ(device->deviceData().serial(), before.serial());
}

TEST_F(BsaDevice, OutputLevelsFollowTheProgrammeByTheirGainsAndMutes)
{
    // The column plays one programme: every output carries its level through the output's own gain, a muted one
    // nothing. The monitoring window shows the loudest output, which must move with the programme.
    // As many outputs as the demo column has: more than the levels the simulation steps through.
    const std::unique_ptr<Tebik::DPreset> live = device->livePreset()->clone();
    constexpr int outputs = 16;
    // The outputs have to exist before the loop sets values on them, up to number 15.
    live->deviceItem()->setChildCount(QStringLiteral("output"), outputs);
    const auto outputValue = [](int output, const char *tag) {
        return Tebik::deviceOutputAddr(output).child(QString::fromLatin1(tag), 0);
    };
    for (int o = 0; o < outputs; ++o) {
        live->setValue(outputValue(o, "gain"), 0.0);
        live->setValue(outputValue(o, "mute"), false);
    }
    // Only outputs 1 and 2 differ from the rest: one is turned down and one is muted, so the other
    // 14 must carry the input level as it is.
    live->setValue(outputValue(1, "gain"), -6.0);
    live->setValue(outputValue(2, "mute"), true);
    device->setLivePreset(*live);
    // A gain in dB becomes a factor by 10^(dB / 20); for -6 that is about 0.501, so an input of
    // 0.5 gives about 0.251.
    const float minus6dB = std::pow(10.0f, -6.0f / 20.0f);

    // Connected before the command goes out, so that the first messages are counted too.
    QSignalSpy monitoring(device.get(), &Tebik::Device::receivedMonitoringData);
    QByteArray pulse(8, '\0');
    qToLittleEndian<quint16>(2000, pulse.data() + 2);
    pulse[4] = 1;
    ASSERT_EQ(answer(rawCommand(9, false, pulse)).status, 0u) << lastException.toStdString();
    constexpr int messages = 12;
    // The messages arrive while the event loop runs. The ASSERT stops the test if 12 have not come
    // in 5 seconds, because the loop below reads that many.
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return monitoring.count() >= messages; }, 5000));
    std::set<float> loudest;
    for (int m = 0; m < messages; ++m) {
        // The monitoring data is the second argument of the signal.
        const auto data = monitoring.at(m).at(1).value<Tebik::MonitoringData>();
        const QList<float> in = data.inputLevels();
        const QList<float> out = data.outputLevels();
        ASSERT_EQ(in.size(), 1) << "message " << m;
        ASSERT_EQ(out.size(), outputs) << "message " << m;
        QStringList off;
        for (int o = 0; o < outputs; ++o) {
            // Each message is judged against its own input level, so the test needs no knowledge
            // of which levels the simulation steps through.
            const float expected = o == 2 ? 0.0f : o == 1 ? in.first() * minus6dB : in.first();
            // Collects the wrong outputs as text, so one failure shows all of them for a message.
            // The small tolerance allows for float rounding.
            if (std::abs(out.at(o) - expected) > 1e-5f)
                off << QStringLiteral("output %1 at %2, not %3").arg(o).arg(out.at(o)).arg(expected);
        }
        EXPECT_TRUE(off.isEmpty()) << "message " << m << ", input at " << in.first() << ": "
                                   << off.join(QStringLiteral("; ")).toStdString();
        // A set keeps each level once, so its size is the number of different peaks seen.
        loudest.insert(*std::max_element(out.begin(), out.end()));
    }
    // Levels that match their input could still all be the same; three different peaks in 12
    // messages show that they move.
    EXPECT_GE(loudest.size(), 3u) << "the loudest output stands still at " << *loudest.begin();
}

} // namespace
