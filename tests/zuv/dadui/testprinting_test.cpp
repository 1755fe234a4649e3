// What a failed expectation shows of the Qt values that the tests of this
// program compare: their text, not the bytes of the object.
#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

TEST(TestPrinting, QtStringsShowAsTheirText)
{
    EXPECT_EQ(::testing::PrintToString(QStringLiteral("Out 1")), "\"Out 1\"");
    EXPECT_EQ(::testing::PrintToString(QByteArrayLiteral("fir-latency")), "\"fir-latency\"");
}
