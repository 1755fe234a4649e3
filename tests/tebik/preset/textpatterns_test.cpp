#include "tebik/preset/util/textpatterns.h"

#include "testutil.h"

namespace {

// Validators use the expressions whole.
bool acceptsWhole(const QRegularExpression &pattern, const QString &text)
{
    const QRegularExpression anchored(QRegularExpression::anchoredPattern(pattern.pattern()), pattern.patternOptions());
    return anchored.match(text).hasMatch();
}

struct NameCase
{
    const char *label;
    QString text;
    bool latin22;
    bool ascii22;
    bool ascii31;
    bool noStar22;
    bool latin31;
};

const QString e22 = QString(22, QLatin1Char('x'));
const QString e23 = QString(23, QLatin1Char('x'));
const QString e31 = QString(31, QLatin1Char('x'));
const QString e32 = QString(32, QLatin1Char('x'));

class TextPatternsNames : public ::testing::TestWithParam<NameCase>
{
};

TEST_P(TextPatternsNames, WholeStringRules)
{
    const NameCase &c = GetParam();
    EXPECT_EQ(acceptsWhole(Tebik::latinNamePattern22, c.text), c.latin22);
    EXPECT_EQ(acceptsWhole(Tebik::asciiNamePattern22, c.text), c.ascii22);
    EXPECT_EQ(acceptsWhole(Tebik::asciiNamePattern31, c.text), c.ascii31);
    EXPECT_EQ(acceptsWhole(Tebik::noStarNamePattern22, c.text), c.noStar22);
    EXPECT_EQ(acceptsWhole(Tebik::latinNamePattern31(), c.text), c.latin31);
}

INSTANTIATE_TEST_SUITE_P(
    TextPatternsCases, TextPatternsNames,
    ::testing::Values(
        NameCase{"single", QStringLiteral("A"), true, true, true, true, true},
        NameCase{"innerBlank", QStringLiteral("Left Top 2"), true, true, true, true, true},
        NameCase{"len22", e22, true, true, true, true, true},
        NameCase{"len23", e23, false, false, true, false, true},
        NameCase{"len31", e31, false, false, true, false, true},
        NameCase{"len32", e32, false, false, false, false, false},
        NameCase{"leadingBlank", QStringLiteral(" abc"), false, false, false, false, false},
        NameCase{"trailingBlank", QStringLiteral("abc "), false, false, false, false, false},
        NameCase{"empty", QString(), false, false, false, false, false},
        NameCase{"accented", QStringLiteral("Caf\u00e9"), true, false, false, false, true},
        NameCase{"accentedFirst", QStringLiteral("\u00c9cole"), true, false, false, false, true},
        NameCase{"beyondLatin1", QStringLiteral("a\u0100b"), false, false, false, false, false},
        NameCase{"star", QStringLiteral("Amp*1"), true, true, true, false, true},
        NameCase{"tab", QStringLiteral("a\tb"), false, false, false, false, false}),
    [](const ::testing::TestParamInfo<NameCase> &info) { return std::string(info.param.label); });

TEST(TextPatterns, Identifiers)
{
    for (const char *ok : {"a", "_x", "gain_2", "Z9"})
        EXPECT_TRUE(Tebik::identifierPattern.match(QLatin1String(ok)).hasMatch()) << ok;
    for (const char *bad : {"", "2a", "a-b", "a b", " a"})
        EXPECT_FALSE(Tebik::identifierPattern.match(QLatin1String(bad)).hasMatch()) << bad;
}

TEST(TextPatterns, FilterCharacteristicsAreCaseSensitive)
{
    ASSERT_EQ(Tebik::filterCharacteristicNames.size(), 4);
    EXPECT_EQ(Tebik::filterCharacteristicNames.first(), QStringLiteral("critical"));
    EXPECT_EQ(Tebik::filterCharacteristicNames.indexOf(QStringLiteral("butterworth")), 2);
    EXPECT_EQ(Tebik::filterCharacteristicNames.last(), QStringLiteral("linkwitz-riley"));
    EXPECT_EQ(Tebik::filterCharacteristicNames.indexOf(QStringLiteral("Butterworth")), -1);
}

TEST(TextPatterns, PatternsAreValid)
{
    for (const QRegularExpression *p : {&Tebik::latinNamePattern22, &Tebik::asciiNamePattern22,
                                        &Tebik::asciiNamePattern31, &Tebik::noStarNamePattern22,
                                        &Tebik::identifierPattern, &Tebik::latinNamePattern31()})
        EXPECT_TRUE(p->isValid()) << p->pattern().toStdString() << ": " << p->errorString().toStdString();
}

} // namespace
