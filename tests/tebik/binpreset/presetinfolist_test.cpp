/*
 * Exercises PresetInfoList, which holds one list of preset entries per component, together with
 * its Index of position, up flag and bank. Entries come in either directly through appendComponent
 * or decoded from 32-byte full or 26-byte compact records, and the same list writes both layouts
 * back. The Index tests cover counting, ordering, hashing and kinds; the record tests cover the
 * byte layouts and their losses; the rest cover lookups, which use the first component, and the
 * operations that compare or reorder all components.
 */
#include "tebik/binpreset/infolists/presetinfolist.h"

#include "testutil.h"

#include <QSet>
#include <QVariant>

#include <cstring>

using namespace Tebik;
using Index = PresetInfoList::Index;
using Entry = PresetInfoList::Entry;

namespace {

// The record is cleared first, so bytes not set here, such as the rest of a short name, are zero.
// A name is cut at 23 bytes.
QByteArray fullRecord(quint8 flags, quint8 bank, quint8 position, quint8 baseBank, quint8 basePosition,
                      quint32 aux, const QByteArray &name)
{
    PresetInfoList::Record r;
    std::memset(&r, 0, sizeof r);
    r.flags = flags;
    r.bank = bank;
    r.position = position;
    r.baseBank = baseBank;
    r.basePosition = basePosition;
    r.auxWord = aux;
    std::memcpy(r.name, name.constData(), size_t(qMin(23, name.size())));
    return QByteArray(reinterpret_cast<const char *>(&r), sizeof r);
}

// Leaves auxWord at its default; tests that need it set it afterwards.
Entry entry(Index index, const QString &name, int state = 0, Index base = Index())
{
    Entry e;
    e.index = index;
    e.baseIdx = base;
    e.name = name;
    e.state = state;
    return e;
}

} // namespace

// Position 254 is the last one reached by counting: the next step gives position 0 of the
// following bank. The bank is one byte and wraps too, so 255 in bank 255 goes to 0 in bank 0. The
// up flag is carried along.
TEST(PresetInfoIndex, IncrementWrapsIntoNextBank)
{
    Index i(254, false, 0);
    ++i;
    EXPECT_EQ(i, Index(0, false, 1));
    Index j(253, true, 7);
    EXPECT_EQ(j++, Index(253, true, 7));
    EXPECT_EQ(j, Index(254, true, 7));
    Index live(255, false, 255);
    ++live;
    EXPECT_EQ(live, Index(0, false, 0));
}

// The up flag outweighs the bank and the bank outweighs the position, so every index with the flag
// set sorts after all those without it.
TEST(PresetInfoIndex, OrderingUpFlagThenBankThenPosition)
{
    EXPECT_TRUE(Index(9, false, 3) < Index(0, true, 0));
    EXPECT_FALSE(Index(0, true, 0) < Index(9, false, 3));
    EXPECT_TRUE(Index(5, false, 1) < Index(0, false, 2));
    EXPECT_TRUE(Index(1, false, 2) < Index(2, false, 2));
    EXPECT_FALSE(Index(2, false, 2) < Index(2, false, 2));
}

TEST(PresetInfoIndex, HashTextAndMetaType)
{
    QSet<Index> set{Index(1, false, 0), Index(1, true, 0), Index(1, false, 1), Index(1, false, 0)};
    EXPECT_EQ(set.size(), 3);
    EXPECT_TRUE(set.contains(Index(1, true, 0)));
    // The hash packs the three parts into one number: position 3, plus bank 2 times 256, plus
    // 65536 for the up flag.
    EXPECT_EQ(qHash(Index(3, true, 2), 0), qHash(3 + 512 + 65536, 0));

    EXPECT_EQ(Index(3, false, 0).toString(), QStringLiteral("PIL::Index(3, up=false, bank=0)"));
    QString text;
    // QDebug puts spaces between items by default; nospace() turns that off so the text can be
    // compared exactly.
    QDebug(&text).nospace() << Index(12, true, 4);
    EXPECT_EQ(text, QStringLiteral("PIL::Index(12, up=true, bank=4)"));

    const QVariant v = QVariant::fromValue(QList<Index>{Index(4, true, 9)});
    EXPECT_EQ(v.value<QList<Index>>().value(0), Index(4, true, 9));
    EXPECT_GT(qMetaTypeId<Index>(), 0);
}

// Kind 0 is an index without the up flag, kind 1 one with it, and kind 2 accepts both. All three
// require a bank below 16, and any other kind number matches nothing.
TEST(PresetInfoIndex, Kinds)
{
    const struct
    {
        Index index;
        bool kind0, kind1, kind2;
    } cases[] = {
        {Index(5, false, 0), true, false, true},
        {Index(5, true, 15), false, true, true},
        {Index(5, false, 16), false, false, false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.index.isOfKind(0), c.kind0) << c.index.toString().toStdString();
        EXPECT_EQ(c.index.isOfKind(1), c.kind1) << c.index.toString().toStdString();
        EXPECT_EQ(c.index.isOfKind(2), c.kind2) << c.index.toString().toStdString();
        EXPECT_EQ(c.index.isBankBelow16(), c.kind2);
        EXPECT_FALSE(c.index.isOfKind(3));
        EXPECT_FALSE(c.index.isOfKind(-1));
    }
}

// Bit 0x01 is the up flag, 0x02 gives state 1 and 0x04 gives state 2. When both state bits are
// set, 0x04 wins, so 0x07 reads as up with state 2.
TEST(PresetInfoRecords, FullRecordFlagsAndFields)
{
    const struct
    {
        quint8 flags;
        bool up;
        int state;
    } cases[] = {{0x07, true, 2}, {0x02, false, 1}, {0x00, false, 0}, {0x05, true, 2}, {0x01, true, 0}};
    for (const auto &c : cases) {
        PresetInfoList list;
        list.appendComponentRecords(fullRecord(c.flags, 3, 17, 1, 9, 0xA1B2C3D4u, "Stage"), 1, 4);
        ASSERT_EQ(list.entries().size(), 1);
        const Entry &e = list.entries().first();
        EXPECT_EQ(e.index, Index(17, c.up, 3)) << int(c.flags);
        EXPECT_EQ(e.state, c.state) << int(c.flags);
        // The base index comes back without the up flag even where the record itself has it.
        EXPECT_EQ(e.baseIdx, Index(9, false, 1));
        EXPECT_EQ(e.auxWord, 0xA1B2C3D4u);
        EXPECT_EQ(e.name, QStringLiteral("Stage"));
    }
}

TEST(PresetInfoRecords, WritingFlagBytes)
{
    PresetInfoList list;
    list.appendComponent({entry(Index(1, true, 0), "a", 1), entry(Index(2, false, 5), "b", 2, Index(7, false, 3))}, -1);
    const QByteArray bytes = list.toRecords();
    ASSERT_EQ(bytes.size(), 64);
    // State 1 gives 0x02 and the up flag adds 0x01. The second entry has state 2 and no up flag,
    // hence 0x04.
    EXPECT_EQ(quint8(bytes[0]), 0x03);
    EXPECT_EQ(quint8(bytes[32]), 0x04);
    // After the flags come bank 5, position 2, base bank 3 and base position 7: the bank precedes
    // the position, unlike in the Index constructor.
    EXPECT_EQ(bytes.mid(33, 4), QByteArray::fromHex("05020307"));
}

TEST(PresetInfoRecords, RoundTripBothLayoutsWithNameLimit)
{
    // 22 ASCII letters and an e with acute accent make 23 bytes in Latin-1 but 24 in UTF-8, so the
    // name survives only if it is stored as Latin-1.
    const QString name23 = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUV") + QChar(0x00E9);
    const QString name30 = QString(30, QLatin1Char('z'));
    PresetInfoList source;
    Entry a = entry(Index(4, true, 0), name23, 1, Index(2, false, 0));
    a.auxWord = 0x12345678u;
    source.appendComponent({a, entry(Index(5, false, 0), name30)}, 4);

    PresetInfoList full;
    const QByteArray records = source.toRecords();
    full.appendComponentRecords(records, records.size() / 32, 4);
    ASSERT_EQ(full.entries().size(), 2);
    EXPECT_EQ(full.nameAt(0), name23);
    EXPECT_EQ(full.entries().at(0).auxWord, 0x12345678u);
    EXPECT_EQ(full.entries().at(0).state, 1);
    EXPECT_EQ(full.nameAt(1), QString(23, QLatin1Char('z')));

    PresetInfoList compact;
    const QByteArray compactRecords = source.toCompactRecords();
    ASSERT_EQ(compactRecords.size(), 52);
    compact.appendCompactComponentRecords(compactRecords, 2, -2, false);
    ASSERT_EQ(compact.entries().size(), 2);
    const Entry &c = compact.entries().first();
    EXPECT_EQ(c.name, name23);
    EXPECT_EQ(c.index, Index(4, true, 0));
    EXPECT_EQ(c.baseIdx, Index(2, false, 0));
    // Compact records carry neither state nor aux word, so these read back as 0 and as all bits
    // set.
    EXPECT_EQ(c.state, 0);
    EXPECT_EQ(c.auxWord, 0xFFFFFFFFu);
    EXPECT_EQ(compact.active(), -2);

    PresetInfoList noUp;
    // With the last argument true, the same bytes give an index without the up flag and a default
    // base.
    noUp.appendCompactComponentRecords(compactRecords, 2, 0, true);
    EXPECT_EQ(noUp.entries().first().index, Index(4, false, 0));
    EXPECT_EQ(noUp.entries().first().baseIdx, Index());
}

TEST(PresetInfoRecords, PartialAndOvercountedBlocks)
{
    const QByteArray seventy = fullRecord(0, 0, 1, 0, 0, 0, "x") + fullRecord(0, 0, 2, 0, 0, 0, "y") + QByteArray(6, 'q');
    PresetInfoList list;
    // 70 / 32 is 2, so the six trailing bytes are not read as a record.
    list.appendComponentRecords(seventy, seventy.size() / 32, -1);
    EXPECT_EQ(list.entries().size(), 2);

    // A count larger than the block holds never reads past its end.
    PresetInfoList overcounted;
    overcounted.appendComponentRecords(seventy, 1000, -1);
    EXPECT_EQ(overcounted.entries().size(), 2);

    PresetInfoList compact;
    // 25 / 26 is 0, yet a component is appended, empty. Components therefore keep their numbering
    // even when a block holds no whole record.
    compact.appendCompactComponentRecords(QByteArray(25, 'a'), 25 / 26, -1, false);
    EXPECT_EQ(compact.componentCount(), 1);
    EXPECT_TRUE(compact.entries().isEmpty());
    compact.appendCompactComponentRecords(QByteArray(25, 'a'), 5, -1, false);
    EXPECT_TRUE(compact.componentList(1).isEmpty());
}

// The smaller position wins, except that a negative one held so far gives way to whatever the next
// component brings: 2 then 4 stays 2, 3 then -1 becomes -1, and -2 then 5 becomes 5.
TEST(PresetInfoList, ActivePositionMerge)
{
    const struct
    {
        int first, second, expected;
    } cases[] = {{4, 2, 2}, {-1, 3, 3}, {3, -1, -1}, {2, 4, 2}, {-2, 5, 5}};
    for (const auto &c : cases) {
        PresetInfoList list;
        EXPECT_EQ(list.active(), -1);
        list.appendComponent({}, c.first);
        list.appendComponent({}, c.second);
        EXPECT_EQ(list.active(), c.expected) << c.first << " " << c.second;
    }
}

TEST(PresetInfoList, LookupsOnFirstComponent)
{
    PresetInfoList empty;
    EXPECT_TRUE(empty.entries().isEmpty());
    EXPECT_EQ(empty.indexOf(Index()), -1);
    EXPECT_EQ(empty.name(Index()), QString());
    EXPECT_FALSE(empty.containsName(QString()));

    PresetInfoList list;
    list.appendComponent({entry(Index(0, false, 0), "Base"), entry(Index(1, true, 0), "Derived", 0, Index(0, false, 0)),
                          entry(Index(2, true, 0), "Orphan", 0, Index(9, false, 9))},
                         -1);
    EXPECT_EQ(list.indexOf(Index(1, true, 0)), 1);
    // The up flag is part of the match, so the same position and bank without it is not found.
    EXPECT_EQ(list.indexOf(Index(1, false, 0)), -1);
    EXPECT_EQ(list.name(Index(2, true, 0)), QStringLiteral("Orphan"));
    EXPECT_EQ(list.baseNameAt(1), QStringLiteral("Base"));
    // The base of this entry is not in the list, which yields an empty name and no error.
    EXPECT_EQ(list.baseNameAt(2), QString());
    EXPECT_TRUE(list.containsName(QStringLiteral("Derived")));
    EXPECT_FALSE(list.containsName(QStringLiteral("derived")));
    EXPECT_EQ(list.names(0), (QStringList{"Base", "Derived", "Orphan"}));
    EXPECT_EQ(list.indexAt(0, 2), Index(2, true, 0));
}

// A compact record has no room for a bank, so an entry is left out when its own bank or that of
// its base is not 0. Here b fails on the first count and c on the second, leaving one record of 26
// bytes.
TEST(PresetInfoList, CompactRecordsOnlyForBankZero)
{
    PresetInfoList list;
    list.appendComponent({entry(Index(0, false, 0), "a"), entry(Index(0, false, 1), "b"),
                          entry(Index(1, false, 0), "c", 0, Index(0, false, 2))},
                         -1);
    EXPECT_EQ(list.toCompactRecords().size(), 26);
}

// Components are consistent when they hold the same entries in the same order and number;
// differing states and aux words do not matter. A row whose states agree keeps that state, 1 with
// 0 gives 0, and 1 with 2 gives 2.
TEST(PresetInfoList, ConsistencyAndSlotStates)
{
    const QList<Entry> one{entry(Index(0, false, 0), "a", 1), entry(Index(1, false, 0), "b", 1)};
    PresetInfoList list;
    EXPECT_TRUE(list.isConsistent());
    // With no component at all, a slot reports state 1.
    EXPECT_EQ(list.slotStateAcrossComponents(0), 1);
    list.appendComponent(one, -1);
    EXPECT_TRUE(list.isConsistent());

    PresetInfoList swapped = list;
    swapped.appendComponent({one.at(1), one.at(0)}, -1);
    EXPECT_FALSE(swapped.isConsistent());

    PresetInfoList shorter = list;
    shorter.appendComponent({one.at(0)}, -1);
    EXPECT_FALSE(shorter.isConsistent());
    EXPECT_EQ(shorter.slotStateAcrossComponents(0), 1);
    // Row 1 is missing from the second component, which counts as state 2.
    EXPECT_EQ(shorter.slotStateAcrossComponents(1), 2);

    PresetInfoList mixed = list;
    QList<Entry> other = one;
    other[0].state = 0;
    other[1].state = 2;
    other[1].auxWord = 5; // not compared
    mixed.appendComponent(other, -1);
    EXPECT_TRUE(mixed.isConsistent());
    EXPECT_EQ(mixed.slotStateAcrossComponents(0), 0);
    EXPECT_EQ(mixed.slotStateAcrossComponents(1), 2);
}

TEST(PresetInfoList, ReorderKeepsFirstMatchesInOrder)
{
    PresetInfoList list;
    const QList<Entry> entries{entry(Index(0, false, 0), "a"), entry(Index(1, false, 0), "b"),
                               entry(Index(1, false, 0), "b2"), entry(Index(2, false, 0), "c")};
    list.appendComponent(entries, -1);
    list.appendComponent(entries, -1);
    // Each component is rebuilt from the given indexes: the unknown position 9 is skipped, b2 is
    // lost because b already matched its index, and a is dropped because it is not listed.
    list.reorder({Index(2, false, 0), Index(9, false, 0), Index(1, false, 0)});
    for (int c = 0; c < 2; ++c)
        EXPECT_EQ(list.names(c), (QStringList{"c", "b"}));
    list.reorder({});
    EXPECT_EQ(list.count(0), 0);
    EXPECT_EQ(list.count(1), 0);
}
