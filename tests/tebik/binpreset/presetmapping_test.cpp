/*
 * Covers two kinds of mapping records: six-byte preset mappings, which get their encoder position,
 * encoder bank and dsi from their place in the list, and 24-byte fallback mappings, which pair a
 * primary preset and a list of device codes with a fallback preset. Bytes are decoded with
 * splitOff and compared after encoding them again.
 */
#include "tebik/binpreset/binaryreader.h"
#include "tebik/binpreset/presetmapping.h"

#include "testutil.h"

using namespace Tebik;
using Index = PresetInfoList::Index;

namespace {

QList<PresetMappingEntry> records(int n)
{
    QList<PresetMappingEntry> list;
    for (int i = 0; i < n; ++i)
        list.append(PresetMappingEntry{quint8(i), quint8(i >> 8), quint32(i) * 3});
    return list;
}

// Works on a copy, so the caller's bytes stay as they are while splitOff takes the record from the
// buffer.
FallbackMappingEntry readFallback(const QByteArray &bytes)
{
    QByteArray buffer = bytes;
    return FallbackMappingEntry::fromRecord(splitOff<tFallbackMappingRecord>(buffer));
}

} // namespace

// Record r gets position r % 15, bank (r / 15) % 15 and dsi r / 225 + 1. Record 224 is thus the
// last of dsi 1, and 225 starts dsi 2 at position 0, bank 0.
TEST(MappingRecordSlots, NumberingByPositionBankAndDsi)
{
    EXPECT_TRUE(assignPresetMappingSlots({}).isEmpty());

    const QList<PresetMappingSlot> slotList = assignPresetMappingSlots(records(226));
    ASSERT_EQ(slotList.size(), 226);
    const struct
    {
        int record, position, bank, dsi;
    } cases[] = {{0, 0, 0, 1}, {14, 14, 0, 1}, {15, 0, 1, 1}, {224, 14, 14, 1}, {225, 0, 0, 2}};
    for (const auto &c : cases) {
        const PresetMappingSlot &s = slotList.at(c.record);
        EXPECT_EQ(s.encoderPosition, c.position) << c.record;
        EXPECT_EQ(s.encoderBank, c.bank) << c.record;
        EXPECT_EQ(s.dsi, c.dsi) << c.record;
        EXPECT_EQ(s.index, Index(quint8(c.record), false, quint8(c.record >> 8)));
        EXPECT_EQ(s.assignmentWord, quint32(c.record) * 3);
    }
}

TEST(MappingRecordSlots, SlotRecordBytes)
{
    PresetMappingSlot slot;
    slot.index = Index(7, true, 3);
    slot.assignmentWord = 16909060;
    // Position, bank, then 16909060, which is 0x01020304, low byte first. The up flag has no place
    // in the record.
    EXPECT_EQ(slot.toRecord(), QByteArray::fromHex("070304030201"));

    QByteArray wire = QByteArray::fromHex("070304030201");
    const PresetMappingEntry e = splitOff<PresetMappingEntry>(wire);
    EXPECT_EQ(assignPresetMappingSlots({e}).first().toRecord(), QByteArray::fromHex("070304030201"));
}

TEST(MappingRecordFallback, ReadingStopsAtFirstZeroCode)
{
    QByteArray rec(24, '\0');
    rec[0] = 4;
    rec[1] = 2;
    rec[2] = 5;
    rec[6] = 9; // after the zero at offset 4: ignored
    rec[18] = 8;
    rec[19] = 1;
    rec[20] = char(0x78);
    rec[23] = char(0x12);
    // Eight 16-bit codes fill bytes 2 to 17, low byte first; the fallback follows at 18 and the
    // aux word at 20.
    const FallbackMappingEntry e = readFallback(rec);
    EXPECT_EQ(e.primary, Index(4, false, 2));
    EXPECT_EQ(e.deviceSpec, (QList<quint16>{5}));
    EXPECT_EQ(e.fallback, Index(8, false, 1));
    EXPECT_EQ(e.auxWord, 0x12000078u);

    QByteArray full(24, '\0');
    for (int i = 0; i < 8; ++i)
        full[2 + 2 * i] = char(i + 1);
    full[3] = 1; // 0x0101
    // With no zero code to stop at, reading ends after the eighth.
    EXPECT_EQ(readFallback(full).deviceSpec, (QList<quint16>{0x0101, 2, 3, 4, 5, 6, 7, 8}));
}

TEST(MappingRecordFallback, EncodingAndRoundTrip)
{
    EXPECT_TRUE(encodeFallbackMappings({}).isEmpty());

    FallbackMappingEntry e;
    e.primary = Index(1, false, 2);
    e.deviceSpec = {1, 2};
    e.fallback = Index(3, false, 4);
    e.auxWord = 0xDEADBEEFu;
    FallbackMappingEntry tooMany = e;
    tooMany.deviceSpec = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};

    const QByteArray block = encodeFallbackMappings({e, tooMany});
    ASSERT_EQ(block.size(), 48);
    EXPECT_EQ(block.mid(0, 2), QByteArray::fromHex("0102"));
    EXPECT_EQ(block.mid(2, 4), QByteArray::fromHex("01000200"));
    EXPECT_EQ(block.mid(6, 12), QByteArray(12, '\0'));
    EXPECT_EQ(block.mid(18, 6), QByteArray::fromHex("0304efbeadde"));

    // The second record was given ten codes; the last two are dropped so that the fallback keeps
    // its offset.
    const FallbackMappingEntry back = readFallback(block.mid(24));
    EXPECT_EQ(back.deviceSpec, (QList<quint16>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(back.auxWord, 0xDEADBEEFu);
}
