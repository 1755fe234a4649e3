#include "tebik/preset/util/tagcodes.h"

#include "testutil.h"

#include <QSet>

namespace {

using Tebik::tagCodeTable;

TEST(TagCodes, FirstLastAndSize)
{
    const auto &entries = tagCodeTable.entries();
    ASSERT_EQ(tagCodeTable.size(), 55u);
    EXPECT_EQ(entries.front().code, 1);
    EXPECT_STREQ(entries.front().tag, "input");
    EXPECT_EQ(entries.back().code, 56);
    EXPECT_STREQ(entries.back().tag, "delay192");
}

TEST(TagCodes, UniqueInBothDirectionsAndRoundTrips)
{
    QSet<int> codes;
    QSet<QString> tags;
    for (const auto &entry : tagCodeTable.entries()) {
        const QString tag = QString::fromLatin1(entry.tag);
        codes.insert(entry.code);
        tags.insert(tag);
        EXPECT_EQ(tagCodeTable.code(tag), entry.code) << entry.tag;
        EXPECT_EQ(tagCodeTable.tag(entry.code), tag) << int(entry.code);
    }
    EXPECT_EQ(codes.size(), 55);
    EXPECT_EQ(tags.size(), 55);
}

TEST(TagCodes, Lookups)
{
    EXPECT_EQ(tagCodeTable.code(QStringLiteral("bypass-delay")), 49);
    EXPECT_EQ(tagCodeTable.code(QStringLiteral("stereo-link")), 47);
    EXPECT_EQ(tagCodeTable.code(QStringLiteral("threshold")), 39);
    // Unknown, case-changed, prefix, extended and embedded-NUL tags have no code.
    for (const QString &unknown : {QStringLiteral("fir"), QStringLiteral("Input"), QStringLiteral("inpu"),
                                   QStringLiteral("inputs"), QString(), QStringLiteral("input\0x"),
                                   QStringLiteral("\u00e9q")})
        EXPECT_EQ(tagCodeTable.code(unknown), 0) << unknown.toStdString();
    for (int code : {0, 48, 57, 255})
        EXPECT_TRUE(tagCodeTable.tag(static_cast<std::uint8_t>(code)).isEmpty()) << code;
}

} // namespace
