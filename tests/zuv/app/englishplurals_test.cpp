/*
 * Looks up texts through QCoreApplication with one translator installed, then with a second on
 * top, then with none. Qt asks the translator installed last first, and puts the count in place of
 * %n after the lookup.
 */
#include "zuv/app/englishplurals.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

namespace {

/*!
 * Counted texts read in English's own forms once the program's translators
 * are in, and a translation installed after them still has its say.
 */
TEST(EnglishPlurals, ACountedTextReadsInTheFormOfItsCount)
{
    Zuv::EnglishPlurals plurals;
    ASSERT_TRUE(QCoreApplication::installTranslator(&plurals));
    struct Case
    {
        const char *text;
        // -1 is Qt's default for a text without a count; %n is then not replaced.
        int n;
        const char *shown;
    };
    const Case cases[] = {
        {"%n device(s) selected", 1, "1 device selected"},
        {"%n device(s) selected", 0, "0 devices selected"},
        {"%n device(s) selected", 12, "12 devices selected"},
        {"%n EQ(s) to be replaced", 2, "2 EQs to be replaced"},
        {"Remove the following preset(s) from %1?", 1, "Remove the following preset from %1?"},
        {"%1 (+%n fallback preset(s))", 3, "%1 (+3 fallback presets)"},
        // Uncounted texts stand as written, "(s)" and all.
        {" contains empty section(s)", -1, " contains empty section(s)"},
        {"%n presets selected", 1, "1 presets selected"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(QCoreApplication::translate("Any", c.text, nullptr, c.n).toStdString(), c.shown);
    }

    class German : public QTranslator
    {
    public:
        QString translate(const char *, const char *, const char *, int n) const override
        {
            // %n stays in the returned text: for 2, "%n Geräte" becomes "2 Geräte" in translate().
            return n == 1 ? QStringLiteral("%n Gerät") : QStringLiteral("%n Geräte");
        }
        // A translator with no file loaded counts as empty, and installTranslator() would return
        // false for it.
        bool isEmpty() const override { return false; }
    } german;
    ASSERT_TRUE(QCoreApplication::installTranslator(&german));
    EXPECT_EQ(QCoreApplication::translate("Any", "%n device(s)", nullptr, 2), QStringLiteral("2 Geräte"));
    QCoreApplication::removeTranslator(&german);
    QCoreApplication::removeTranslator(&plurals);
    // With both translators gone the source text comes back: %n is still filled in, but "(s)"
    // stays.
    EXPECT_EQ(QCoreApplication::translate("Any", "%n device(s)", nullptr, 2), QStringLiteral("2 device(s)"));
}

} // namespace
