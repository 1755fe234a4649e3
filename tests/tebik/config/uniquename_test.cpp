/*
 * Checks how Tebil::uniqueName appends a number to a taken name until the result is free, and how
 * it shortens the name to stay within a length limit.
 */
#include "tebik/config/uniquename.h"

#include <gtest/gtest.h>

namespace {

struct UniqueNameCase
{
    const char *name;
    QStringList taken;
    int limit;
    const char *expected;
};

TEST(UniqueName, NumbersTheNameUntilItIsFree)
{
    // Numbers are padded to two characters, so " 9" is followed by "10" without a space. With a
    // limit of 22 that leaves 20 characters for the name, and the 21-letter one loses its U.
    const UniqueNameCase cases[] = {
        {"Warm", {"Warm"}, 22, "Warm 1"},
        {"Warm", {"Warm", "Warm 1"}, 22, "Warm 2"},
        {"Warm", {"Warm", "warm 1"}, 22, "Warm 1"}, // case-sensitive
        {"Warm", {"Warm", "Warm 1", "Warm 2", "Warm 3", "Warm 4", "Warm 5", "Warm 6", "Warm 7", "Warm 8", "Warm 9",
                  "Warm10", "Warm11"},
         22, "Warm12"},
        {"ABCDEFGHIJKLMNOPQRSTU", {"ABCDEFGHIJKLMNOPQRSTU"}, 22, "ABCDEFGHIJKLMNOPQRST 1"}, // cut to 20
        {"ABCDEFGHIJKLMNOPQRST", {"ABCDEFGHIJKLMNOPQRST"}, 22, "ABCDEFGHIJKLMNOPQRST 1"}, // fits exactly
    };
    for (const UniqueNameCase &c : cases) {
        const QString result = Tebil::uniqueName(QString::fromUtf8(c.name), c.taken, c.limit);
        EXPECT_EQ(result, QString::fromUtf8(c.expected)) << c.name;
        EXPECT_LE(result.length(), c.limit);
    }
}

TEST(UniqueName, ThreeDigitNumbersAreNotCut)
{
    // Takes N and N 1 to N99, so the first free number has three digits.
    QStringList taken{QStringLiteral("N")};
    for (int n = 1; n < 100; ++n)
        taken << QStringLiteral("N%1").arg(n, 2);
    EXPECT_EQ(Tebil::uniqueName(QStringLiteral("N"), taken, 22), QStringLiteral("N100"));
}

} // namespace
