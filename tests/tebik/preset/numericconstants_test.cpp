/*
 * Checks fixed tables, markers and settings-backed salts against literal values, so that a changed
 * constant shows up as a failed test. The step tables are tested twice: their end rows directly,
 * and their lookup rule through stepFromTable with values on and beside a bound. The salt test
 * redirects QSettings to a temporary directory before it reads anything, and resets the default
 * format as its last step. A last test outside the anonymous namespace covers the name and rate of
 * sample rate codes.
 */
#include "tebik/preset/util/numericconstants.h"
#include "tebik/preset/signal/logspacedfrequencies.h"
#include "tebik/preset/signal/samplerate.h"

#include "testutil.h"

#include <QEvent>
#include <QSettings>

#include <cctype>
#include <limits>

namespace {

TEST(ConstantsNumeric, StepTablesTakeFirstGreaterBound)
{
    ASSERT_EQ(Tebik::spinBoxStepTable.size(), 8);
    EXPECT_EQ(Tebik::spinBoxStepTable.first(), qMakePair(100.0, 5.0));
    // With the largest double as the last bound, a huge value such as 1e300 still finds a row.
    EXPECT_EQ(Tebik::spinBoxStepTable.last(), qMakePair(std::numeric_limits<double>::max(), 1000.0));
    ASSERT_EQ(Tebik::eqSpinBoxStepTable.size(), 10);
    EXPECT_EQ(Tebik::eqSpinBoxStepTable.first(), qMakePair(1.0, 0.05));
    EXPECT_EQ(Tebik::eqSpinBoxStepTable.last(), qMakePair(std::numeric_limits<double>::max(), 50.0));

    const struct
    {
        const Tebik::StepTable *table;
        double value;
        double step;
    } cases[] = {
        {&Tebik::spinBoxStepTable, 99.9, 5.0},   {&Tebik::spinBoxStepTable, 100.0, 10.0},
        {&Tebik::spinBoxStepTable, -50.0, 5.0},  {&Tebik::spinBoxStepTable, 10000.0, 1000.0},
        {&Tebik::spinBoxStepTable, 1e300, 1000.0}, {&Tebik::eqSpinBoxStepTable, 0.5, 0.05},
        {&Tebik::eqSpinBoxStepTable, 1.0, 0.1},  {&Tebik::eqSpinBoxStepTable, 600.0, 50.0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Tebik::stepFromTable(*c.table, c.value), c.step) << c.value;
}

TEST(ConstantsNumeric, StandardFrequencyGrid)
{
    ASSERT_EQ(Tebik::standardFrequencyGrid.size(), 1000);
    EXPECT_DOUBLE_EQ(Tebik::standardFrequencyGrid.first(), 20.0);
    // Positions 333 and 666 add up to 999, the last index, so in a log spaced grid their product
    // equals first times last, 400000.
    EXPECT_DOUBLE_EQ(Tebik::standardFrequencyGrid.last(), 20000.0);
    // Log spacing: the geometric middle of 20 Hz..20 kHz sits halfway.
    EXPECT_TRUE(ZuvTest::nearRel(Tebik::standardFrequencyGrid.at(333) * Tebik::standardFrequencyGrid.at(666),
                                 20.0 * 20000.0, 1e-9));
}

TEST(ConstantsNumeric, LogSpacedFrequenciesEdgeCounts)
{
    // The list starts filled so that the call with count 0 has to empty it.
    QList<double> list{1.0, 2.0};
    Tebik::logSpacedFrequencies(list, 0, 20.0, 200.0);
    EXPECT_TRUE(list.isEmpty());
    // One point has no spacing to compute, as count - 1 is 0; the start value alone is expected.
    Tebik::logSpacedFrequencies(list, 1, 20.0, 200.0);
    EXPECT_EQ(list, QList<double>{20.0});
    // From 20 to 2000 is a factor of 100 in two steps, so each step multiplies by 10 and the
    // middle is 200.
    Tebik::logSpacedFrequencies(list, 3, 20.0, 2000.0);
    ASSERT_EQ(list.size(), 3);
    EXPECT_TRUE(ZuvTest::nearRel(list.at(1), 200.0, 1e-12));
    EXPECT_DOUBLE_EQ(list.at(2), 2000.0);
}

TEST(ConstantsNumeric, MarkersAndEpoch)
{
    EXPECT_EQ(Tebik::blockTransferMarker, QByteArray("\xDE\xAD\xBA\xBE\x08\x15\xFF", 7));
    EXPECT_EQ(Tebik::bootloaderHeaderMarker.size(), 32);
    EXPECT_EQ(Tebik::monoIconPlaceholderColour, QByteArray("#0D0D0D"));
    // The trailing Z appears only when the epoch is held in UTC.
    EXPECT_EQ(Tebik::presetTimestampEpoch.toString(Qt::ISODateWithMs), QStringLiteral("2024-01-01T00:00:00.000Z"));
    // Qt leaves User to MaxUser to applications; a number outside could collide with one of Qt's
    // own events.
    EXPECT_GE(Tebik::taskbarEventType, int(QEvent::User));
    EXPECT_LE(Tebik::taskbarEventType, int(QEvent::MaxUser));
}

TEST(ConstantsNumeric, SaltsComeFromSettingsWithBuiltInDefault)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());

    // Read before any override exists, to compare with after the key is removed again.
    const QByteArray builtIn = Tebik::definitionSignatureSalt();
    EXPECT_EQ(builtIn.size(), 20);
    for (const char c : builtIn)
        EXPECT_TRUE(c > ' ' && c < 127) << c;
    const QByteArray powerAmp = Tebik::powerAmpSignatureSalt();
    EXPECT_EQ(powerAmp.size(), 14);
    for (const char c : powerAmp)
        EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || c == '_') << c;
    {
        QSettings settings;
        settings.setValue(QStringLiteral("security/definitionSignatureSalt"), QStringLiteral("site-salt"));
    }
    // The new value shows at once, so the salt is not kept from the first call.
    EXPECT_EQ(Tebik::definitionSignatureSalt(), QByteArray("site-salt"));
    {
        QSettings settings;
        settings.remove(QStringLiteral("security/definitionSignatureSalt"));
    }
    EXPECT_EQ(Tebik::definitionSignatureSalt(), builtIn);
    QSettings::setDefaultFormat(QSettings::NativeFormat);
}

} // namespace

TEST(SampleRateCodes, NameAndRateOfEveryCode)
{
    // Codes 0, 6 and -1 lie just outside the valid range 1 to 5: they give a name holding the
    // code, and rate 0.
    const struct
    {
        int code;
        const char *name;
        double hertz;
    } rows[] = {
        {1, "48 kHz", 48000.0},  {2, "88.2 kHz", 88200.0},         {3, "96 kHz", 96000.0},
        {4, "176.4 kHz", 176400.0}, {5, "192 kHz", 192000.0},      {0, "Unsupported (0)", 0.0},
        {6, "Unsupported (6)", 0.0}, {-1, "Unsupported (-1)", 0.0},
    };
    for (const auto &row : rows) {
        EXPECT_EQ(Tebik::Samplerate_::name(row.code), QString::fromLatin1(row.name)) << row.code;
        EXPECT_EQ(Tebik::Samplerate_::hertz(row.code), row.hertz) << row.code;
    }
}
