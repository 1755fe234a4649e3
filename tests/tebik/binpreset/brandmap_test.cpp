/*
 * Checks how brand maps are merged, encoded to a binary block and decoded again. A block is the
 * tag byte 01, a count byte and one 42-byte record per pair, made of a 10-byte key field and a
 * 32-byte value field. The decoder takes the block off the front of its buffer, so other data may
 * follow it.
 */
#include "tebik/binpreset/binaryexceptions.h"
#include "tebik/binpreset/brandmap.h"

#include "testutil.h"

using namespace Tebik;

namespace {
BrandMapEntry pair(const char *k, const char *v)
{
    return BrandMapEntry(QString::fromLatin1(k), QString::fromLatin1(v));
}
} // namespace

TEST(BrandMapMerge, SecondWinsAndKeysAreOrdered)
{
    EXPECT_EQ(mergeBrandMaps({pair("A", "x"), pair("B", "y")}, {pair("B", "z"), pair("C", "w")}),
              (BrandMapList{pair("A", "x"), pair("B", "z"), pair("C", "w")}));
    EXPECT_EQ(mergeBrandMaps({}, {pair("b", "1"), pair("a", "2")}), (BrandMapList{pair("a", "2"), pair("b", "1")}));
    // A key repeated inside one list collapses too, and its last value stays.
    EXPECT_EQ(mergeBrandMaps({pair("k", "first"), pair("k", "later")}, {}), (BrandMapList{pair("k", "later")}));
    EXPECT_TRUE(mergeBrandMaps({}, {}).isEmpty());
}

TEST(BrandMapEncode, EmptyMapIsTwoBytes)
{
    EXPECT_EQ(encodeBrandMap({}), QByteArray::fromHex("0100"));
}

TEST(BrandMapEncode, CutsKeyAndValueAndKeepsTerminators)
{
    const QString value31(31, QLatin1Char('v'));
    const QByteArray block = encodeBrandMap({pair("ninechars", "short"), BrandMapEntry("twelve_chars", value31),
                                             BrandMapEntry("k", QString(40, QLatin1Char('w')))});
    // Records start at 2, 44 and 86, and their values ten bytes later at 12, 54 and 96. Keys are
    // cut to 9 characters and values to 31, which leaves room for the terminator.
    ASSERT_EQ(block.size(), 2 + 3 * 42);
    EXPECT_EQ(block.left(2), QByteArray::fromHex("0103"));
    EXPECT_EQ(block.mid(2, 10), QByteArray("ninechars\0", 10));
    EXPECT_EQ(block.mid(12, 32), QByteArray("short") + QByteArray(27, '\0'));
    EXPECT_EQ(block.mid(44, 10), QByteArray("twelve_ch\0", 10));
    EXPECT_EQ(block.mid(54, 32), value31.toLatin1() + QByteArray(1, '\0'));
    EXPECT_EQ(block.mid(96, 32), QByteArray(31, 'w') + QByteArray(1, '\0'));

    EXPECT_EQ(encodeBrandMap({BrandMapEntry(QString(QChar(0x20AC)), "x")}).mid(2, 2), QByteArray("?\0", 2));
}

TEST(BrandMapEncode, MoreThan255PairsAreLimited)
{
    // The count is a single byte, so 300 pairs are cut to 255 and the block size has to agree with
    // that count.
    BrandMapList many;
    for (int i = 0; i < 300; ++i)
        many.append(BrandMapEntry(QString::number(i), QStringLiteral("v")));
    const QByteArray block = encodeBrandMap(many);
    EXPECT_EQ(quint8(block.at(1)), 255);
    EXPECT_EQ(block.size(), 2 + 255 * 42);
}

TEST(BrandMapDecode, ReadsWhatEncoderWrites)
{
    QByteArray block = encodeBrandMap({pair("a", "Alpha"), pair("b", "Beta")});
    block.append("tail");
    QMap<QString, QString> map;
    ASSERT_TRUE(decodeBrandMap(block, map));
    EXPECT_EQ(map.value("a"), QStringLiteral("Alpha"));
    EXPECT_EQ(map.value("b"), QStringLiteral("Beta"));
    EXPECT_EQ(block, QByteArray("tail"));
}

TEST(BrandMapDecode, FullKeyFieldAndLaterKeyWins)
{
    // Built by hand, because the encoder ends its fields with a NUL. The decoder also accepts
    // fields filled to the last byte, here ten key characters and 32 value characters.
    QByteArray block = QByteArray::fromHex("0102");
    block += QByteArray("0123456789") + QByteArray("first") + QByteArray(27, '\0');
    block += QByteArray("0123456789") + QByteArray(32, 'L');
    QMap<QString, QString> map;
    ASSERT_TRUE(decodeBrandMap(block, map));
    ASSERT_EQ(map.size(), 1);
    EXPECT_EQ(map.firstKey(), QStringLiteral("0123456789"));
    EXPECT_EQ(map.first(), QString(32, QLatin1Char('L')));
}

TEST(BrandMapDecode, BadTagOrShortBlockLeavesMapAlone)
{
    QMap<QString, QString> map{{"keep", "me"}};
    QByteArray wrongTag = QByteArray::fromHex("0200");
    EXPECT_FALSE(decodeBrandMap(wrongTag, map));

    QByteArray shortBlock = encodeBrandMap({pair("a", "1"), pair("b", "2")});
    // Two pairs need 86 bytes, so with 85 the second record is incomplete. The map must not
    // receive the first pair either, as the final check shows.
    shortBlock.chop(1);
    EXPECT_THROW(decodeBrandMap(shortBlock, map), SplitOffParseFailed);

    QByteArray oneByte = QByteArray::fromHex("01");
    EXPECT_THROW(decodeBrandMap(oneByte, map), SplitOffParseFailed);
    EXPECT_EQ(map, (QMap<QString, QString>{{"keep", "me"}}));
}
