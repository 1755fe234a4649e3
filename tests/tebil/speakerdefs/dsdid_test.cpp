/*
 * Checks how ids are read from JSON, which ones are refused with which text, and how the typed ids
 * compare, hash and print. Most of it is a table of ReadCase rows run through one parameterized
 * test: a row without a reason is compared with the returned id, a row with one must throw the
 * matching message. The strings at the length limit are defined above the table because globals of
 * one file are initialized from top to bottom and the table copies them. The remaining tests call
 * the validation and the id types directly.
 */
#include "tebil/speakerdefs/archive/dsdid.h"
#include "tebil/speakerdefs/archive/readdsdid.h"

#include "tebik/preset/util/exception.h"
#include "tebik/preset/util/jsonjp.h"

#include "testutil.h"

#include <QJsonObject>
#include <QMetaEnum>
#include <QSet>

#include <type_traits>

using Tebil::DsdIdCheck;

namespace {

// A row fills either expectedId or expectedReason. An empty reason means that the id is accepted,
// so a refused row without its text would be tested as an accepted one.
struct ReadCase
{
    // Becomes the last part of the test name, so it must be unique and consist of letters, digits
    // and underscores.
    const char *name;
    QString value;
    QString dsdId;
    DsdIdCheck check;
    QString expectedId;     // when the id is accepted
    QString expectedReason; // when it is refused
};

class ReadDsdId : public ::testing::TestWithParam<ReadCase>
{
};

QString repeated(int n, char c = 'a')
{
    return QString(n, QLatin1Char(c));
}

} // namespace

TEST_P(ReadDsdId, AcceptsOrRefusesWithTheRuleText)
{
    const ReadCase &c = GetParam();
    // The path's root and the key reappear in the error text as "speaker_library::$.component_id",
    // so the expected message below depends on both.
    const Tebik::JsonObjectJP object{QJsonObject{{"component_id", c.value}}, Tebik::JsonPath{"speaker_library", {}}};
    if (c.expectedReason.isEmpty()) {
        EXPECT_EQ(Tebil::readDsdId(object, "component_id", c.dsdId, c.check), c.expectedId);
        return;
    }
    try {
        Tebil::readDsdId(object, "component_id", c.dsdId, c.check);
        // Reached only when nothing was thrown; without it a wrongly accepted id would pass
        // unnoticed.
        ADD_FAILURE() << "accepted";
    } catch (const Tebik::ConfigurationErrorJP &e) {
        EXPECT_EQ(e.message(), "ConfigurationError: Couldn't parse \"speaker_library::$.component_id\": " + c.expectedReason);
    }
}

// 3 + 15 + 1 + 12 = 31 characters, the longest id allowed, with a middle section that is also at
// its limit of 15. One more character makes 32 and must be refused for the total length alone.
const QString longest = QStringLiteral("ab.") + repeated(15, 'b') + QStringLiteral(".") + repeated(12, 'c');
const QString tooLong = longest + QStringLiteral("d");

// The limits are tested in pairs: 31 and 32 characters in all, 15 and 16 in a section, 9 and 10 in
// the first section of a global id. A leading "~." stands for the dsd id, so "~.top" in "ab.cd"
// becomes "ab.cd.top". That replacement happens even with DsdIdCheck::None, which otherwise lets a
// blank pass.
INSTANTIATE_TEST_SUITE_P(
    DsdId, ReadDsdId,
    ::testing::Values(
        ReadCase{"longest", longest, "ab", DsdIdCheck::Global, longest, {}},
        ReadCase{"too_long", tooLong, "ab", DsdIdCheck::Global, {}, "Id \"" + tooLong + "\" too long (max 31 chars)"},
        ReadCase{"tilde_dot", "~.x", "ab", DsdIdCheck::Global, "ab.x", {}},
        ReadCase{"tilde_dot_nested", "~.top", "ab.cd", DsdIdCheck::Global, "ab.cd.top", {}},
        ReadCase{"tilde_without_dot", "~x", "ab", DsdIdCheck::Global, {},
                 "Id \"~x\" contains illegal characters (allowed are [a-zA-Z0-9_.+-])"},
        ReadCase{"double_dot", "ab..x", "ab", DsdIdCheck::Global, {}, "Id \"ab..x\" contains empty section(s)"},
        ReadCase{"trailing_dot", "ab.x.", "ab", DsdIdCheck::Local, {}, "Id \"ab.x.\" contains empty section(s)"},
        ReadCase{"section_15", "ab." + repeated(15), "ab", DsdIdCheck::Global, "ab." + repeated(15), {}},
        ReadCase{"section_16", "ab." + repeated(16), "ab", DsdIdCheck::Global, {},
                 "Id \"ab." + repeated(16) + "\" contains overly long section(s) (max 15 chars)"},
        ReadCase{"first_section_17", repeated(17) + ".x", "", DsdIdCheck::Local, {},
                 "Id \"" + repeated(17) + ".x\" contains overly long section(s) (max 15 chars)"},
        ReadCase{"brand_9", repeated(9) + ".x", "", DsdIdCheck::Global, repeated(9) + ".x", {}},
        ReadCase{"brand_10", repeated(10) + ".x", "", DsdIdCheck::Global, {},
                 "Brand id (first section of global id) in \"" + repeated(10)
                     + ".x\" is too long (max 9 chars)"},
        ReadCase{"other_prefix_local", "other.x", "ab", DsdIdCheck::Local, "other.x", {}},
        ReadCase{"other_prefix_global", "other.x", "ab", DsdIdCheck::Global, {}, "Global id must start with dsd_id or ~"},
        ReadCase{"blank", "ab.x y", "ab", DsdIdCheck::Global, {},
                 "Id \"ab.x y\" contains illegal characters (allowed are [a-zA-Z0-9_.+-])"},
        ReadCase{"non_ascii_letter", QString::fromUtf8("ab.caf\xc3\xa9"), "ab", DsdIdCheck::Local, {},
                 QString::fromUtf8("Id \"ab.caf\xc3\xa9\" contains illegal characters (allowed are [a-zA-Z0-9_.+-])")},
        ReadCase{"unchecked_blank", "~.x y", "ab", DsdIdCheck::None, "ab.x y", {}},
        ReadCase{"empty", "", "ab", DsdIdCheck::Local, {}, "Id must not be empty"},
        ReadCase{"allowed_signs", "ab.A_1+2-3", "ab", DsdIdCheck::Global, "ab.A_1+2-3", {}}),
    [](const ::testing::TestParamInfo<ReadCase> &info) { return std::string(info.param.name); });

TEST(DsdIdRead, ValueThatIsNoStringIsRefused)
{
    // The value is a number. Even without any check of the id's form it is refused and not turned
    // into "5".
    const Tebik::JsonObjectJP object{QJsonObject{{"id", 5}}, Tebik::JsonPath{"f", {}}};
    EXPECT_THROW(Tebil::readDsdId(object, "id", "ab", DsdIdCheck::None), Tebik::ConfigurationErrorJP);
}

TEST(DsdIdValidate, EmptyDsdIdNeverMissesThePrefix)
{
    for (const char *id : {"x.y", "ab", "zz.top.a"})
        EXPECT_EQ(DsdId::validate(id, ""), DsdId::Okay) << id;
    // The prefix includes the dot: "abc.x" begins with "ab" but not with "ab.", and "ab" alone has
    // nothing behind the prefix.
    EXPECT_EQ(DsdId::validate("abc.x", "ab"), DsdId::MissingPrefix);
    EXPECT_EQ(DsdId::validate("ab", "ab"), DsdId::MissingPrefix);
}

TEST(DsdIdValidate, ResultsAreKnownToTheMetaObject)
{
    // Works only while the enum is registered with Qt's meta-object system. The numbers below pin
    // the order of its values, so inserting one in the middle fails here.
    const QMetaEnum e = QMetaEnum::fromType<DsdId::ValidationResult>();
    EXPECT_EQ(e.keyCount(), 8);
    EXPECT_STREQ(e.valueToKey(0), "Okay");
    EXPECT_STREQ(e.valueToKey(6), "BrandSectionTooLong");
    EXPECT_STREQ(e.valueToKey(7), "MissingPrefix");
}

TEST(DsdIdType, KindsDoNotMixAndHash)
{
    // These are checked while compiling: a constructor that lost its "explicit" stops the build
    // instead of failing a test.
    static_assert(!std::is_convertible_v<DsdId::Brand, DsdId::Dsd>, "brand ids are no DSD ids");
    static_assert(!std::is_assignable_v<DsdId::Dsd &, DsdId::Brand>, "no assignment across kinds");
    static_assert(!std::is_convertible_v<QString, DsdId::Dsd>, "no silent conversion from text");

    // The repeated "yx" collapses, leaving two of three, which needs equality and hash to agree.
    QSet<DsdId::Brand> brands{DsdId::Brand("yx"), DsdId::Brand("yx"), DsdId::Brand("zz")};
    EXPECT_EQ(brands.size(), 2);
    EXPECT_TRUE(brands.contains(DsdId::Brand("zz")));
    EXPECT_EQ(DsdId::Dsd("a"), DsdId::Dsd("a"));
    EXPECT_NE(DsdId::Dsd("a"), DsdId::Dsd("b"));
}

TEST(DsdIdType, DebugFormNamesTheKind)
{
    QString text;
    // The temporary stream ends with this statement, so the text is complete on the next line;
    // trimmed() drops the blank that QDebug puts after a value.
    QDebug(&text) << DsdId::Dsd("ab.cd");
    EXPECT_EQ(text.trimmed(), "DsdId(ab.cd)");
}
