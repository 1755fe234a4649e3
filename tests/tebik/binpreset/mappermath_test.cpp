#include "tebik/binpreset/mappermath.h"

#include "testutil.h"

#include <QSettings>

#include <cmath>
#include <limits>

using namespace Tebik;

TEST(MapperMath, PowerFromPeakVoltage)
{
    const double inf = std::numeric_limits<double>::infinity();
    const struct
    {
        double volts, ohms;
        quint16 watts;
    } cases[] = {
        {400, 1, 65535}, {10, 8, 6}, {10, 0, 65535}, {0, 0, 0},    {std::nan(""), 8, 0},
        {inf, 8, 65535}, {2, 8, 0},  {3, 4, 1},      {-10, 8, 6}, {10, -8, 0}, {361.99, 1, 65518},
    };
    for (const auto &c : cases)
        EXPECT_EQ(powerFromPeakVoltage(c.volts, c.ohms), c.watts) << c.volts << " V " << c.ohms << " ohm";
    EXPECT_EQ(powerFromPeakVoltage(std::sqrt(2.0 * 8 * 2.5), 8), 3); // 2.5 rounds away from zero
}

TEST(MapperMath, PeakVoltageFromPower)
{
    EXPECT_DOUBLE_EQ(peakVoltageFromPower(100, 8), 40.0);
    EXPECT_DOUBLE_EQ(peakVoltageFromPower(0, 8), 0.0);
    EXPECT_NEAR(peakVoltageFromPower(powerFromPeakVoltage(80, 4), 4), 80.0, 0.01);
}

TEST(MapperMath, ScrambleTwiceRestoresAndFollowsTheGenerator)
{
    const QVector<quint32> original{0, 1, 0xFFFFFFFFu, 0x3F800000u, 12345};
    QVector<quint32> words = original;
    scrambleWords(words, 7);
    EXPECT_EQ(words.at(0), 7u);
    EXPECT_EQ(words.at(1), 1u ^ (1664525u * 7u + 1013904223u));
    EXPECT_NE(words, original);
    scrambleWords(words, 7);
    EXPECT_EQ(words, original);

    scrambleWords(words);
    EXPECT_EQ(words.at(0), firScramblerSeed());
    scrambleWords(words);
    EXPECT_EQ(words, original);

    QVector<quint32> empty;
    scrambleWords(empty);
    EXPECT_TRUE(empty.isEmpty());
}

TEST(MapperMath, ScramblerSeedComesFromSettings)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
    {
        QSettings settings;
        settings.remove(firScramblerSeedKey);
    }
    EXPECT_EQ(firScramblerSeed(), defaultFirScramblerSeed);
    const struct
    {
        QVariant value;
        quint32 seed;
    } cases[] = {{QStringLiteral("0x1234"), 0x1234u}, {QStringLiteral("4660"), 4660u},
                 {QStringLiteral("junk"), defaultFirScramblerSeed},
                 {QStringLiteral("0x100000000"), defaultFirScramblerSeed}};
    for (const auto &c : cases) {
        {
            QSettings settings;
            settings.setValue(firScramblerSeedKey, c.value);
        }
        EXPECT_EQ(firScramblerSeed(), c.seed) << c.value.toString().toStdString();
    }
    QSettings().remove(firScramblerSeedKey);
}
