/*
 * Checks two small text helpers: htmlList and htmlOrderedList, which wrap strings in list tags,
 * and fixupName, which makes a name fit a Latin-1 field of a given width. The results of fixupName
 * are also passed to fitsLatin1Field, so that the two agree on what fits.
 */
#include "tebik/preset/util/htmllist.h"
#include "tebik/preset/util/latin1field.h"

#include "testutil.h"

using namespace Tebik;

// Markup in an item comes out unchanged, so a caller with plain text has to escape it first. An
// empty list still gives the pair of tags.
TEST(HtmlList, WrapsItemsInOrderWithoutEscaping)
{
    EXPECT_EQ(htmlList({}), QStringLiteral("<ul></ul>"));
    EXPECT_EQ(htmlOrderedList({}), QStringLiteral("<ol></ol>"));
    const QStringList items{QStringLiteral("first"), QStringLiteral("<b>a & b</b>")};
    EXPECT_EQ(htmlList(items), QStringLiteral("<ul><li>first</li><li><b>a & b</b></li></ul>"));
    EXPECT_EQ(htmlOrderedList(items), QStringLiteral("<ol><li>first</li><li><b>a & b</b></li></ol>"));
}

TEST(FixupName, CutsLongTextsAndReplacesNonLatin1)
{
    struct Case
    {
        QString in;
        QString out;
    };
    // A width of 19 leaves room for 18 characters: 19 times 'x' is cut to 18. Blanks are
    // simplified before the cut, so the 24 characters of "   abc   def   ghi   jkl" shrink to 15
    // and lose no letter. Characters outside Latin-1 become '?' in short texts too.
    const Case cases[] = {
        {QStringLiteral("short"), QStringLiteral("short")},
        // Only texts that reach the width are simplified.
        {QStringLiteral("  a  b "), QStringLiteral("  a  b ")},
        {QString(19, QLatin1Char('x')), QString(18, QLatin1Char('x'))},
        {QStringLiteral("   abc   def   ghi   jkl"), QStringLiteral("abc def ghi jkl")},
        {QStringLiteral("  a very long name of the device here"), QStringLiteral("a very long name o")},
        // A cut after a blank leaves none at the end.
        {QStringLiteral("a very long names of the hall"), QStringLiteral("a very long names")},
        {QStringLiteral("Stage \u20ac left \u00e9"), QStringLiteral("Stage ? left \u00e9")},
        {QString(), QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.in.toStdString());
        const QString fixed = fixupName(c.in, 19);
        EXPECT_EQ(fixed, c.out);
        if (!fixed.isEmpty()) {
            EXPECT_EQ(fitsLatin1Field(fixed, 19), ValidatorState::Acceptable);
        }
    }
}
