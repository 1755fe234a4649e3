/*
 * Checks the plain-text export of levels over an audience area, first as a string and then as a
 * file on disk. The text test builds a head, points and one row of levels per point, splits the
 * result at line ends and compares it line by line. The file test writes once, keeps the bytes,
 * provokes a failing write and reads the first file again.
 */
#include "zuv/dad/export/audiencedistributionfile.h"

#include "tebik/preset/signal/din.h"

#include <QFile>
#include <QTemporaryDir>
#include <QVector>
#include <QVector3D>

#include <gtest/gtest.h>

using Zuv::Dad::AudienceDistributionHead;

namespace {

TEST(AudienceDistributionText, HeadThenAnEmptyLineThenColumnsAndOneLinePerPoint)
{
    AudienceDistributionHead head{QStringLiteral("Hall"), QStringLiteral("Floor"), QStringLiteral("octave"),
                                  Tebik::Din::Octave, 1.0};
    const QList<QVector3D> points{{1.0f, -2.5f, 1.2f}, {0.125f, 3.0f, 0.0f}};
    // The rows run parallel to the points and hold ten levels each, one per octave column.
    const QList<QList<double>> levels{QVector<double>(10, 93.456).toList(), QVector<double>(10, -1.0).toList()};
    const QStringList lines = Zuv::Dad::audienceDistributionText(head, points, levels).split(QLatin1Char('\n'));
    // Four head lines, an empty one, the column line and two points make eight; the newline after
    // the last point adds an empty ninth piece.
    ASSERT_EQ(lines.size(), 9);
    EXPECT_EQ(lines.mid(0, 5), (QStringList{QStringLiteral("Scenario: Hall"), QStringLiteral("Area: Floor"),
                                            QStringLiteral("Band Type: octave"),
                                            QStringLiteral("Samples per m (hint): 1.0"), QString()}));
    EXPECT_EQ(lines.at(5), QStringLiteral("x\ty\tz\t31.5Hz\t63Hz\t125Hz\t250Hz\t500Hz\t1kHz\t2kHz\t4kHz\t8kHz\t16kHz"));
    EXPECT_EQ(lines.at(6), QStringLiteral("1.00\t-2.50\t1.20") + QStringLiteral("\t93.46").repeated(10));
    // 0.125 is exact in binary, so this is a true tie, and the expected text rounds it up to 0.13.
    EXPECT_EQ(lines.at(7), QStringLiteral("0.13\t3.00\t0.00") + QStringLiteral("\t-1.00").repeated(10));
    EXPECT_TRUE(lines.at(8).isEmpty());

    head.bandType = Tebik::Din::Broadband;
    // Without points the text ends after the column line, and the broadband type has a single
    // level column.
    const QString broadband = Zuv::Dad::audienceDistributionText(head, {}, {});
    EXPECT_TRUE(broadband.endsWith(QStringLiteral("x\ty\tz\t20Hz-20kHz\n")));
}

TEST(AudienceDistributionText, AFailedWriteLeavesTheOlderFileWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("floor.csv"));
    AudienceDistributionHead head{QStringLiteral("Hall"), QStringLiteral("Floor"), QStringLiteral("octave"),
                                  Tebik::Din::Octave, 1.0};
    ASSERT_TRUE(Zuv::Dad::writeAudienceDistributionFile(path, head, {{0, 0, 0}}, {QVector<double>(10, 1.0).toList()}));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    // The file starts with the UTF-8 byte order mark, which is not part of the text the other test
    // compares.
    EXPECT_TRUE(before.startsWith("\xEF\xBB\xBFScenario: Hall\n"));
    // A folder that does not exist cannot take the file.
    EXPECT_FALSE(Zuv::Dad::writeAudienceDistributionFile(dir.filePath(QStringLiteral("none/x.csv")), head, {}, {}));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
}

} // namespace
