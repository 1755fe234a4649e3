/*
 * Feeds hand-built byte blocks to PowerAmpPresetInfoList and checks the groups, presets, amp modes
 * and locations it extracts. A block is a run of heads, each followed by as many mode records as
 * its third byte claims; head() and mode() build these pieces and the tests join them. The last
 * test fills the list through add() instead, where a location is a plain library row and a
 * duplicate is an error.
 */
#include "testutil.h"

#include "tebik/binpreset/binaryexceptions.h"
#include "tebik/binpreset/infolists/poweramppresetinfolist.h"

#include <cstring>

namespace {

using Tebik::PowerAmpPresetInfoList;
using Tebik::PresetInfoList;

// Copies the text without a terminator and without a bounds check, so the offset plus the text
// must fit in r. The zero that ends a name comes from the zero-filled record around it.
void put(QByteArray &r, int offset, const QByteArray &text)
{
    std::memcpy(r.data() + offset, text.constData(), size_t(text.size()));
}

// The group starts at byte 4, the amp id at 44 and the preset name at 60, so an amp id of 16
// characters leaves no room for its zero.
QByteArray head(const QByteArray &group, const QByteArray &ampId, quint8 modes, quint8 position = 1, quint8 bank = 2)
{
    QByteArray h(PowerAmpPresetInfoList::headSize, '\0');
    h[0] = char(bank);
    h[1] = char(position);
    h[2] = char(modes);
    put(h, 4, group);
    put(h, 44, ampId);
    put(h, 60, "name of " + ampId);
    return h;
}

// A claimed count of 0 or more is written in place of the real one, which lets a test make a
// record that lies about its channels. Names past the eighth are dropped to stay inside the
// record.
QByteArray mode(const QByteArray &name, const QList<QByteArray> &channels, int claimed = -1)
{
    QByteArray m(PowerAmpPresetInfoList::modeSize, '\0');
    m[0] = char(claimed < 0 ? channels.size() : claimed);
    put(m, 4, name);
    for (int i = 0; i < channels.size() && i < 8; ++i)
        put(m, 20 + 4 * i, channels.at(i));
    return m;
}

TEST(PowerAmpInfoParse, ReadsPresetsModesAndChannelNames)
{
    const QList<QByteArray> eight{"L", "R", "Sub", "FULL", "a", "b", "c", "d"};
    // G/C comes after H/A but still joins group G, giving it three presets. The last 83 bytes are
    // too few for a head and are ignored.
    const QByteArray block = head("G", "A", 0) + head("G", "B", 2, 5, 0) + mode("stereo", {"L", "R"})
                             + mode("bridge", eight) + head("H", "A", 0) + head("G", "C", 0) + QByteArray(83, '\1');
    const PowerAmpPresetInfoList list(block);

    ASSERT_EQ(list.groupCount(), 2);
    EXPECT_EQ(list.groupName(0), QStringLiteral("G"));
    EXPECT_EQ(list.groupName(1), QStringLiteral("H"));
    EXPECT_EQ(list.presetCount(0), 3);
    EXPECT_EQ(list.ampIdAt({0, 2}), QStringLiteral("C"));

    const auto &b = list.info({QStringLiteral("G"), QStringLiteral("B")});
    EXPECT_EQ(b.name, QStringLiteral("name of B"));
    ASSERT_EQ(b.modes.size(), 2);
    EXPECT_EQ(b.modes.at(0).first, QStringLiteral("stereo"));
    EXPECT_EQ(b.modes.at(0).second, (QStringList{QStringLiteral("L"), QStringLiteral("R")}));
    // A four-letter channel name fills its field without terminator.
    EXPECT_EQ(b.modes.at(1).second.at(3), QStringLiteral("FULL"));
    EXPECT_EQ(b.modes.at(1).second.size(), 8);
    // The head stores the bank before the position, while Index takes position, up flag, bank.
    EXPECT_EQ(std::get<PresetInfoList::Index>(b.location), PresetInfoList::Index(5, false, 0));
    EXPECT_EQ(list.presetInfo({QStringLiteral("H"), QStringLiteral("A")}).group, QStringLiteral("H"));
}

TEST(PowerAmpInfoParse, ShortBlocksAndHeadsWithoutModes)
{
    // Read as a head, these bytes would claim 255 modes; being too short for one, they yield an
    // empty list and no exception.
    EXPECT_EQ(PowerAmpPresetInfoList(QByteArray(83, '\xFF')).groupCount(), 0);
    const PowerAmpPresetInfoList one(head("G", "A", 0));
    ASSERT_EQ(one.groupCount(), 1);
    EXPECT_EQ(one.presetCount(0), 1);
    EXPECT_TRUE(one.infoAt({0, 0}).modes.isEmpty());
}

TEST(PowerAmpInfoParse, MalformedBlocksThrow)
{
    struct Case
    {
        QByteArray block;
        const char *message;
    };
    // A mode takes 52 bytes, so two need 104 and 103 is one short. Modes are counted from 0 in the
    // message, so the second is amp mode 1.
    const QList<Case> cases{
        {head("G", "A", 2) + QByteArray(103, '\0'),
         "Failed to parse preset list: 2 amp modes claimed, 103 bytes left (need 104)"},
        {head("G", "A", 2) + mode("m", {}) + mode("n", {}, 9),
         "Failed to parse preset list: Claiming 9 channels for amp mode 1 - only 8 supported"},
        {head("G", "0123456789abcdef", 0), "Name misses 0 termination"},
        {head("G", "A", 1) + mode("0123456789abcdef", {}), "Name misses 0 termination"},
    };
    for (const Case &c : cases) {
        try {
            PowerAmpPresetInfoList list(c.block);
            // Reached when the constructor does not throw; without it such a case would pass
            // unnoticed.
            ADD_FAILURE() << "parsed: " << c.message;
        } catch (const Tebik::Exception &e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QString::fromUtf8(c.message))) << e.what();
        }
    }
}

TEST(PowerAmpInfoParse, DuplicateKeepsTheFirstAndRecordsBothLocations)
{
    const PowerAmpPresetInfoList list(head("G", "A", 0, 1, 0) + head("G", "A", 0, 7, 0));
    EXPECT_EQ(list.presetCount(0), 1);
    EXPECT_EQ(std::get<PresetInfoList::Index>(list.info({QStringLiteral("G"), QStringLiteral("A")}).location),
              PresetInfoList::Index(1, false, 0));
    // The dropped duplicate does not count as used, although locations() reports it, and reports
    // it first.
    EXPECT_EQ(list.usedIndexes(), QSet<PresetInfoList::Index>{PresetInfoList::Index(1, false, 0)});
    const auto locations = list.locations({QStringLiteral("G"), QStringLiteral("A")});
    ASSERT_EQ(locations.size(), 2);
    EXPECT_EQ(std::get<PresetInfoList::Index>(locations.at(0)), PresetInfoList::Index(7, false, 0));
}

TEST(PowerAmpInfoLibrary, LibraryRowsAreNoDeviceIndexes)
{
    PowerAmpPresetInfoList list;
    PowerAmpPresetInfoList::Info info;
    info.group = QStringLiteral("G");
    info.ampId = QStringLiteral("A");
    info.location = 4;
    list.add(info);
    info.location = 9;
    // The refused add still records its location: row 9 is first in locations(), while the kept
    // info stays at row 4.
    EXPECT_THROW(list.add(info), Tebik::DuplicateInfoException);
    EXPECT_EQ(std::get<int>(list.info({QStringLiteral("G"), QStringLiteral("A")}).location), 4);
    EXPECT_EQ(std::get<int>(list.locations({QStringLiteral("G"), QStringLiteral("A")}).at(0)), 9);
    EXPECT_TRUE(list.usedIndexes().isEmpty());

    // An unknown key yields an empty info with a default index rather than an exception.
    const auto &missing = list.info({QStringLiteral("G"), QStringLiteral("Z")});
    EXPECT_TRUE(missing.name.isEmpty());
    EXPECT_EQ(std::get<PresetInfoList::Index>(missing.location), PresetInfoList::Index(0, false, 0));
    list.clear();
    EXPECT_EQ(list.groupCount(), 0);
    EXPECT_TRUE(list.locations({QStringLiteral("G"), QStringLiteral("A")}).isEmpty());
}

} // namespace
