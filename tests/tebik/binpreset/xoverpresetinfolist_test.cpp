/*
 * Builds binary preset records by hand and checks how XoverPresetInfoList reads, stores and looks
 * them up, and how its export stamps compare. A Rec holds the varying fields; record() lays them
 * out as a fixed part plus channel words, and the parsing tests join such records into one block
 * for the constructor. The lookup test fills its list through addInfo() instead, so it doesn't
 * depend on the byte layout. Ids are given as preset, component, product line, and a Key holds its
 * indices in that same order.
 */
#include "testutil.h"

#include "tebik/binpreset/binaryexceptions.h"
#include "tebik/binpreset/infolists/xoverpresetinfolist.h"

#include <QCryptographicHash>
#include <QtEndian>

#include <cstring>

namespace {

using Tebik::PresetInfoList;
using Tebik::XoverPresetInfoList;
using Ids = XoverPresetInfoList::IdTexts;

// The defaults make a complete record, so a test sets just what it is about. channels holds raw
// bytes; its length must be a multiple of four, as record() divides it for the count byte.
struct Rec
{
    quint8 bank = 0;
    quint8 position = 0;
    QString line = QStringLiteral("acme.line");
    QString component = QStringLiteral("top");
    QString preset = QStringLiteral("p1");
    QString storedName;
    QByteArray channels;
};

// Copies at most width bytes and adds no terminator; a shorter text ends at the zeros already in
// the record. The array must reach offset + width beforehand, since memcpy doesn't grow it.
void put(QByteArray &r, int offset, int width, const QString &text)
{
    const QByteArray latin = text.toLatin1();
    std::memcpy(r.data() + offset, latin.constData(), size_t(qMin(width, latin.size())));
}

// The fixed part starts as zeros, so short texts end in a zero. Ids take 16 bytes and names 24,
// the last one ending at 128 + 24 = 152. The channel words follow directly, so records differ in
// length.
QByteArray record(const Rec &rec)
{
    QByteArray r(XoverPresetInfoList::recordSize, '\0');
    r[0] = char(rec.bank);
    r[1] = char(rec.position);
    r[2] = char(rec.channels.size() / 4);
    r[3] = 2;
    put(r, 8, 16, rec.line);
    put(r, 24, 24, rec.line + QStringLiteral(" name"));
    put(r, 48, 16, rec.component);
    put(r, 64, 24, rec.component + QStringLiteral(" name"));
    put(r, 88, 16, rec.preset);
    put(r, 104, 24, rec.preset + QStringLiteral(" shown"));
    put(r, 128, 24, rec.storedName);
    return r + rec.channels;
}

TEST(XoverInfoParse, ShortBlocksGiveAnEmptyList)
{
    // 151 bytes is one less than the fixed part of a record. The filler isn't zero, so the empty
    // result can't come from blank content.
    for (int size : {0, 151}) {
        const XoverPresetInfoList list(QByteArray(size, '\x7F'), {});
        EXPECT_EQ(list.totalPresetCount(), 0) << size;
        EXPECT_EQ(list.toString(), QStringLiteral("XoverPresetInfoList(nPresets=0,nProductLines=0)"));
    }
}

TEST(XoverInfoParse, ReadsFieldsChannelsBrandAndStamp)
{
    Rec rec;
    rec.bank = 3;
    rec.position = 9;
    // A brace and 14 digits are read as a stamp; the stored name of the other record has one digit
    // fewer and gives none.
    rec.storedName = QStringLiteral("}00000000000000");
    // Both words give their first byte as the category: 0b is 11 and 05 is 5. The bytes behind it
    // are partly non-zero and must stay out of the value.
    rec.channels = QByteArray::fromHex("0b010000" "05ffffff");
    Rec other;
    other.line = QStringLiteral("solo");
    other.position = 10;
    other.storedName = QStringLiteral("}0000000000000");
    // The brand is found by the part of the product line id before the dot, or by the whole id if
    // it has none, as with solo.
    const QMap<QString, QString> brands{{QStringLiteral("acme"), QStringLiteral("Acme Audio")},
                                        {QStringLiteral("solo"), QStringLiteral("Solo")}};
    // The 20 zero bytes at the end are too few for another record and must end the reading without
    // an error or an extra entry.
    const XoverPresetInfoList list(record(rec) + record(other) + QByteArray(20, '\0'), brands);

    const XoverPresetInfoList::Info &info = list.infoFor(Ids{QStringLiteral("p1"), QStringLiteral("top"), QStringLiteral("acme.line")});
    EXPECT_EQ(info.productLineName, QStringLiteral("acme.line name"));
    EXPECT_EQ(info.speakerComponentName, QStringLiteral("top name"));
    EXPECT_EQ(info.presetDisplayName, QStringLiteral("p1 shown"));
    EXPECT_EQ(info.brandName, QStringLiteral("Acme Audio"));
    EXPECT_EQ(info.channelCategories, (QList<int>{11, 5}));
    EXPECT_EQ(info.sampleRate, 2);
    // Index takes the position first and the bank last, the reverse of their order in the record.
    EXPECT_EQ(std::get<PresetInfoList::Index>(info.location), PresetInfoList::Index(9, false, 3));
    ASSERT_TRUE(info.exportStamp.has_value());
    EXPECT_EQ(info.exportStamp->id, 0u);
    EXPECT_EQ(info.exportStamp->time, QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC));

    const XoverPresetInfoList::Info &solo = list.infoFor(Ids{QStringLiteral("p1"), QStringLiteral("top"), QStringLiteral("solo")});
    EXPECT_EQ(solo.brandName, QStringLiteral("Solo"));
    EXPECT_FALSE(solo.exportStamp.has_value());
    EXPECT_EQ(list.brandOf(QStringLiteral("solo")), QStringLiteral("Solo"));
    EXPECT_EQ(list.occupiedIndices(),
              (QSet<PresetInfoList::Index>{PresetInfoList::Index(9, false, 3), PresetInfoList::Index(10, false, 0)}));
}

TEST(XoverInfoParse, MalformedBlocksThrow)
{
    Rec rec;
    rec.channels = QByteArray(4, '\0');
    QByteArray claimsTwo = record(rec);
    // Two claimed words need 8 bytes but just 4 follow the fixed part, so the count has to be
    // checked against the remaining bytes.
    claimsTwo[2] = 2;
    try {
        XoverPresetInfoList list(claimsTwo, {});
        ADD_FAILURE() << "parsed a block with missing channel words";
    } catch (const Tebik::PresetListParseFailed &e) {
        EXPECT_STREQ(e.what(), "Failed to parse preset list: 2 channels claimed, 4 bytes left");
    }

    QByteArray unterminated = record(Rec{});
    // Fills the whole 16-byte preset id field, leaving no zero to end it. The replacement has the
    // same length, so the later fields stay in place.
    unterminated.replace(88, 16, QByteArray(16, 'x'));
    EXPECT_THROW(XoverPresetInfoList(unterminated, {}), Tebik::TreeImportFailure);
}

TEST(XoverInfoParse, DuplicatesStayOnceButKeepBothLocations)
{
    Rec first;
    first.position = 1;
    Rec second = first;
    second.position = 2;
    Rec otherComponent = first;
    otherComponent.component = QStringLiteral("bass");
    otherComponent.position = 3;
    // The repeat stands after another component, so it must be recognized by its ids and not by
    // following the first one directly.
    const XoverPresetInfoList list(record(first) + record(otherComponent) + record(second), {});

    const Ids ids{QStringLiteral("p1"), QStringLiteral("top"), QStringLiteral("acme.line")};
    EXPECT_EQ(list.totalPresetCount(), 2);
    EXPECT_EQ(std::get<PresetInfoList::Index>(list.infoFor(ids).location), PresetInfoList::Index(1, false, 0));
    const QList<XoverPresetInfoList::Location> locations = list.locationsOf(ids);
    ASSERT_EQ(locations.size(), 2);
    EXPECT_EQ(std::get<PresetInfoList::Index>(locations.at(0)), PresetInfoList::Index(1, false, 0));
    EXPECT_EQ(std::get<PresetInfoList::Index>(locations.at(1)), PresetInfoList::Index(2, false, 0));
    // Only entries kept in the lists take positions.
    EXPECT_EQ(list.occupiedIndices(),
              (QSet<PresetInfoList::Index>{PresetInfoList::Index(1, false, 0), PresetInfoList::Index(3, false, 0)}));

    // Components follow the order of the records.
    XoverPresetInfoList::Key key{0, 0, 0};
    EXPECT_EQ(list.componentCount(key), 2);
    EXPECT_EQ(list.componentIdAt(key), QStringLiteral("top"));
    EXPECT_EQ(list.componentIdAt(XoverPresetInfoList::Key{0, 1, 0}), QStringLiteral("bass"));
    EXPECT_EQ(list.toString(), QStringLiteral("XoverPresetInfoList(nPresets=2,nProductLines=1)"));
}

TEST(XoverInfoLookup, KeysAndLookupsStopWhereIdsDiverge)
{
    XoverPresetInfoList list;
    for (const auto &[line, component, preset] :
         {std::tuple{"a.x", "c1", "p1"}, std::tuple{"a.x", "c1", "p2"}, std::tuple{"a.x", "c2", "p1"}, std::tuple{"b", "c1", "p1"}}) {
        XoverPresetInfoList::Info info;
        info.productLineId = QLatin1String(line);
        info.speakerComponentId = QLatin1String(component);
        info.presetId = QLatin1String(preset);
        info.speakerComponentName = QLatin1String(component) + QStringLiteral("!");
        // A plain number instead of an Index: it counts as a location, but occupiedIndices() stays
        // empty below.
        info.location = qint32(7);
        list.addInfo(info);
    }
    XoverPresetInfoList::Info again;
    again.productLineId = QStringLiteral("b");
    again.speakerComponentId = QStringLiteral("c1");
    again.presetId = QStringLiteral("p1");
    try {
        // The refused entry still leaves its location behind: locationsOf() gives two for these
        // ids further down.
        list.addInfo(again);
        ADD_FAILURE() << "duplicate accepted";
    } catch (const Tebik::DuplicateInfoException &e) {
        EXPECT_EQ(e.first(), QStringLiteral("b.c1"));
        EXPECT_EQ(e.second(), QStringLiteral("p1"));
    }

    // The product line b is found at index 1 but has no component zz, so the search stops there
    // and both lower levels stay at -1.
    const XoverPresetInfoList::Key partial = list.findKey(Ids{QStringLiteral("p1"), QStringLiteral("zz"), QStringLiteral("b")});
    EXPECT_EQ(partial, (XoverPresetInfoList::Key{-1, -1, 1}));
    EXPECT_EQ(list.findKey(Ids{QStringLiteral("p2"), QStringLiteral("c1"), QStringLiteral("a.x")}),
              (XoverPresetInfoList::Key{1, 0, 0}));
    EXPECT_TRUE(list.infoFor(Ids{QStringLiteral("p9"), QStringLiteral("c1"), QStringLiteral("a.x")}).presetId.isEmpty());
    EXPECT_EQ(list.keysOfComponent(QStringLiteral("a.x"), QStringLiteral("c1")).size(), 2);
    EXPECT_TRUE(list.keysOfComponent(QStringLiteral("a.x"), QStringLiteral("c9")).isEmpty());
    EXPECT_EQ(list.keysOfProductLine(QStringLiteral("a.x")),
              (QList<XoverPresetInfoList::Key>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}));
    EXPECT_EQ(list.componentNameOf(QStringLiteral("a.x"), QStringLiteral("c2")), QStringLiteral("c2!"));
    EXPECT_TRUE(list.productLineNameOf(QStringLiteral("none")).isEmpty());
    EXPECT_TRUE(list.occupiedIndices().isEmpty());
    EXPECT_EQ(list.locationsOf(Ids{QStringLiteral("p1"), QStringLiteral("c1"), QStringLiteral("b")}).size(), 2);
    EXPECT_TRUE(list.contains(Ids{QStringLiteral("p1"), QStringLiteral("c2"), QStringLiteral("a.x")}));
    EXPECT_EQ(list.presetInfo(Ids{QStringLiteral("p1"), QStringLiteral("c2"), QStringLiteral("a.x")}).speakerComponentName,
              QStringLiteral("c2!"));

    // The copy must not follow later changes to the list. The added info has empty ids, which
    // count as a preset of their own: 4 becomes 5.
    const XoverPresetInfoList copy = list;
    list.addInfo(XoverPresetInfoList::Info{});
    EXPECT_EQ(copy.totalPresetCount(), 4);
    EXPECT_EQ(list.totalPresetCount(), 5);
}

TEST(XoverInfoStamp, IdAndAgeComparison)
{
    const QByteArray digest = QCryptographicHash::hash("preset", QCryptographicHash::Sha256);
    // Eight digest bytes are read as a big-endian number and the shift drops the last two, so the
    // id comes from the first six.
    const quint64 expected = qFromBigEndian<quint64>(digest.constData()) >> 16;
    EXPECT_EQ(XoverPresetInfoList::ExportStamp::idOf("preset"), expected % 2821109907456ULL);
    EXPECT_LT(XoverPresetInfoList::ExportStamp::idOf(QByteArray()), 2821109907456ULL);

    const QDateTime base(QDate(2024, 3, 1), QTime(10, 0, 10), Qt::UTC);
    const auto a = XoverPresetInfoList::ExportStamp::parse(XoverPresetInfoList::ExportStamp::toText(5, base));
    ASSERT_TRUE(a.has_value());
    XoverPresetInfoList::ExportStamp b;
    b.id = 6;
    // With different ids, times 30 seconds apart give 3 and an hour apart gives 2, a being the
    // older. Equal ids give 0 even though that hour still lies between them.
    b.time = base.addSecs(30);
    EXPECT_EQ(a->compareAge(b), 3);
    b.time = base.addSecs(3600);
    EXPECT_EQ(a->compareAge(b), 2);
    b.id = 5;
    EXPECT_EQ(a->compareAge(b), 0);
}

} // namespace
