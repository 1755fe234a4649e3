#include "tebik/binpreset/mapperhelpers.h"

#include "tebik/binpreset/binarycrc.h"
#include "tebik/binpreset/binaryexceptions.h"
#include "tebik/binpreset/da/daampaddressschemer.h"
#include "tebik/binpreset/hmx/hmxaddressschemer.h"
#include "tebik/binpreset/recordbits.h"
#include "tebik/binpreset/tkro/tkroaddressschemer.h"

#include "testutil.h"

#include <QStringList>
#include <QVariantList>

#include <functional>

using namespace Tebik;

namespace {

// The message of the TreeExportFailure or TreeImportFailure that \a call throws; empty when it throws none.
QString failureOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const TreeExportFailure &e) {
        return e.message();
    } catch (const TreeImportFailure &e) {
        return e.message();
    }
    return QString();
}

} // namespace

TEST(MapperHelpers, NextSlotHandsOutEachRecordOnceThenRefuses)
{
    int counter = 0;
    EXPECT_EQ(nextSlot(counter, 2, "inputs"), 0);
    EXPECT_EQ(nextSlot(counter, 2, "inputs"), 1);
    EXPECT_EQ(failureOf([&counter] { nextSlot(counter, 2, "inputs"); }),
              QStringLiteral("More inputs than the 2 the image holds"));
    EXPECT_EQ(counter, 2);
}

TEST(MapperHelpers, CheckedListCountRefusesCountsBeyondTheArea)
{
    EXPECT_EQ(checkedListCount(0, 0, "filters"), 0);
    EXPECT_EQ(checkedListCount(16, 16, "biquad slots"), 16);
    EXPECT_EQ(failureOf([] { checkedListCount(17, 16, "biquad slots"); }),
              QStringLiteral("17 biquad slots exceed the 16 the image holds"));
}

TEST(MapperHelpers, TapsOfEveryListFormAndTheirWords)
{
    const FloatVector taps{1.0f, -0.5f, 0.0f};
    EXPECT_EQ(tapsOfValue(QVariant::fromValue(taps)), taps);
    EXPECT_EQ(tapsOfValue(QVariantList{1.0, -0.5, 0}), taps);
    EXPECT_EQ(tapsOfValue(QStringList{"1", "-0.5", "0"}), taps);
    EXPECT_TRUE(firTapsOf(nullptr).isEmpty());

    const QVector<quint32> words = tapWords(taps);
    EXPECT_EQ(words, (QVector<quint32>{0x3F800000u, 0xBF000000u, 0u}));
    EXPECT_EQ(tapsOfWords(words), taps);
    EXPECT_EQ(unscrambledTaps(scrambledWords(taps)), taps);
    EXPECT_NE(scrambledWords(taps), words);

    const QByteArray bytes = QByteArray::fromHex("0000803f000000bf00000000");
    EXPECT_EQ(tapCrc(words), crc16CcittFalse(bytes));
}

TEST(MapperHelpers, CrcLengthMatchesOnlyACrcThatHolds)
{
    QByteArray image(100, '\0');
    for (int i = 0; i < image.size(); ++i)
        image[i] = char(i * 7 + 3);
    const auto *data = reinterpret_cast<const uchar *>(image.constData());
    // The CRC field itself counts as zero, whatever it holds.
    QByteArray zeroed = image;
    zeroed[44] = 0;
    zeroed[45] = 0;
    const quint16 crc80 = crc16CcittFalse(zeroed.left(80));
    EXPECT_EQ(imageCrc(data, 80), crc80);

    EXPECT_EQ(matchingCrcLength(data, image.size(), crc80, 80), 80u);
    EXPECT_EQ(matchingCrcLength(data, image.size(), quint16(crc80 ^ 1), 80), 0u);
    EXPECT_EQ(matchingCrcLength(data, image.size(), crc80, 81), 0u);
    EXPECT_EQ(matchingCrcLength(data, 79, crc80, 80), 0u);
    EXPECT_EQ(matchingCrcLength(data, image.size(), imageCrc(data, 46), 46), 0u);
}

TEST(MapperHelpers, BitsAndMasksOfRecordWords)
{
    quint16 word = 0;
    setBitOf(word, 15, true);
    setBitOf(word, 1, true);
    EXPECT_EQ(word, 0x8002);
    EXPECT_TRUE(bitOf(word, 15));
    EXPECT_FALSE(bitOf(word, 0));
    setBitOf(word, 15, false);
    EXPECT_EQ(word, 0x0002);

    quint8 flags = 0xF0;
    setBitsOf(flags, quint8(0x81), true);
    EXPECT_EQ(flags, 0xF1);
    setBitsOf(flags, 0x30, false);
    EXPECT_EQ(flags, 0xC1);
}

TEST(MapperHelpers, SchemersKeepTheirOwnCountTexts)
{
    // The amplifier modules and the beam-steering modules share one check; the power amplifiers word theirs apart.
    QVector<quint16> taps;
    EXPECT_EQ(failureOf([&taps] { HmxBin::AddressSchemer(nullptr, 256, 0, 0, taps); }),
              QStringLiteral("256 inputs does not fit the image"));
    QVector<quint8> peak;
    QVector<quint8> rms;
    EXPECT_EQ(failureOf([&] { TkroBin::AddressSchemer(nullptr, 256, taps, 0, 0, peak, rms, 16); }),
              QStringLiteral("256 outputs does not fit the image"));
    EXPECT_EQ(failureOf([] { DAAmpBin::AddressSchemer(nullptr, 256, 0, 0, 0); }),
              QStringLiteral("256 operation modes do not fit the image"));

    QVector<quint16> tooMany{0xFFFF, 1};
    EXPECT_EQ(failureOf([&tooMany] { HmxBin::AddressSchemer(nullptr, 1, 2, 0, tooMany); }),
              QStringLiteral("65536 FIR coefficients do not fit the image (at most 65535)"));
}
