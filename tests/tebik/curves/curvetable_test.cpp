// The tab-separated frequency table of curve exports.

#include "tebik/curves/curvetable.h"

#include <gtest/gtest.h>

#include <QBuffer>

TEST(CurveTable, FrequenciesAndCurvesWithTwoDecimals)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // The row count follows the frequencies: R has a third value, 9.0, which has no frequency and
    // is left out.
    ASSERT_TRUE(Tebik::writeCurveTableText({20.0, 1000.5},
                                           {{QStringLiteral("L"), {1.0, -2.345}}, {QStringLiteral("R"), {0.0, 3.0, 9.0}}},
                                           &buffer));
    EXPECT_EQ(buffer.data(), QByteArrayLiteral("f [Hz]\tL\tR\n20.00\t1.00\t0.00\n1000.50\t-2.35\t3.00\n"));

    // Without curves the header and the rows end right after the frequency, with no trailing tab.
    QBuffer noCurves;
    noCurves.open(QIODevice::WriteOnly);
    ASSERT_TRUE(Tebik::writeCurveTableText({20.0, 40.0}, {}, &noCurves));
    EXPECT_EQ(noCurves.data(), QByteArrayLiteral("f [Hz]\n20.00\n40.00\n"));
}

TEST(CurveTable, RefusesACurveShorterThanTheFrequencies)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // One value cannot cover two frequencies. The refusal must come before the header is written,
    // since the buffer has to stay empty.
    EXPECT_FALSE(Tebik::writeCurveTableText({20.0, 40.0}, {{QStringLiteral("short"), {1.0}}}, &buffer));
    EXPECT_TRUE(buffer.data().isEmpty());
}
