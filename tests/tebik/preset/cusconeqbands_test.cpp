/*
 * Decodes hand-built binary equaliser records into a vector of bands and checks values, order and
 * errors. The fixture holds the three descriptions that turn raw integers into physical values,
 * record() builds the bytes, and decode() passes both to the decoder. Each band is a pair of the
 * filter parameters and an active flag.
 */
#include "testutil.h"

#include "tebik/preset/signal/cusconeqbands.h"
#include "tebik/preset/signal/illegalcusconvalue.h"
#include "tebik/preset/tree/treeitemdescription.h"

#include <QtEndian>

namespace {

using Tebik::EqBand;

class CusConEqBands : public ::testing::Test
{
protected:
    CusConEqBands()
    {
        // With these settings a raw quality of 707 gives 707 / 1000 = 0.707, and a raw gain of 460
        // gives (460 - 400) / 10 = 6.0. The frequency keeps its default transform, so 2500 stays
        // 2500.
        mQuality.setTransformFactor(1000.0);
        mGain.setTransformFactor(10.0);
        mGain.setTransformOffset(400.0);
    }

    // Builds one record of 12 bytes in little-endian order: quality at 0, flags at 4, gain at 6
    // and frequency at 8. The last two bytes keep the filler 0x55, so a decoder that took them for
    // data would give wrong values.
    static QByteArray record(quint32 quality, quint16 flags, quint16 gain, quint16 frequency)
    {
        QByteArray r(12, '\x55');
        qToLittleEndian<quint32>(quality, r.data());
        qToLittleEndian<quint16>(flags, r.data() + 4);
        qToLittleEndian<quint16>(gain, r.data() + 6);
        qToLittleEndian<quint16>(frequency, r.data() + 8);
        return r;
    }

    // The decoder gets only the start of the output, so out must already hold a band for each
    // complete record. The returned iterator points behind the last band written.
    std::vector<EqBand>::iterator decode(const QByteArray &bytes, std::vector<EqBand> &out)
    {
        return Tebik::eqBandsFromBinary(bytes.constData(), bytes.constData() + bytes.size(), out.begin(), mFrequency,
                                        mQuality, mGain);
    }

    Tebik::TreeItemDescription mFrequency{QStringLiteral("frequency"), QStringLiteral("frequency"), QMetaType::Double};
    Tebik::TreeItemDescription mQuality{QStringLiteral("quality"), QStringLiteral("quality"), QMetaType::Double};
    Tebik::TreeItemDescription mGain{QStringLiteral("gain"), QStringLiteral("gain"), QMetaType::Double};
};

TEST_F(CusConEqBands, EmptyRunWritesNothing)
{
    // The one band is there to show that it keeps its default values when no bytes come in.
    std::vector<EqBand> bands(1);
    EXPECT_EQ(decode(QByteArray(), bands), bands.begin());
    EXPECT_EQ(bands[0].first.frequency, 1000.0);
    EXPECT_EQ(bands[0].first.quality, 0.577315);
}

TEST_F(CusConEqBands, DecodesActiveAndInactiveBandsInOrder)
{
    // The two records differ only in the bit 0x1000, which makes the first band active and the
    // second inactive. The digit 4 in 0x9400 and 0x8400 is the filter type.
    const QByteArray bytes = record(707, 0x9400, 460, 2500) + record(707, 0x8400, 460, 2500);
    std::vector<EqBand> bands(2);
    EXPECT_EQ(decode(bytes, bands), bands.end());
    EXPECT_EQ(bands[0].first.eqtype, 4);
    EXPECT_TRUE(bands[0].second);
    EXPECT_DOUBLE_EQ(bands[0].first.frequency, 2500.0);
    EXPECT_DOUBLE_EQ(bands[0].first.quality, 0.707);
    EXPECT_DOUBLE_EQ(bands[0].first.gain, 6.0);
    EXPECT_FALSE(bands[1].second);
    EXPECT_EQ(bands[1].first.frequency, bands[0].first.frequency);
    EXPECT_EQ(bands[1].first.quality, bands[0].first.quality);
    EXPECT_EQ(bands[1].first.gain, bands[0].first.gain);
}

TEST_F(CusConEqBands, RejectsBadRecordsKeepingEarlierBands)
{
    struct Case
    {
        quint16 flags;
        const char *message;
    };
    // The type is checked before the valid marker.
    const Case cases[] = {{0x8B00, "IllegalCusConValue: Unsupported EqType 11"},
                          {0x0B00, "IllegalCusConValue: Unsupported EqType 11"},
                          {0x0400, "IllegalCusConValue: tBiquad invalid"},
                          {0x4200, "IllegalCusConValue: tBiquad invalid"}};
    for (const Case &c : cases) {
        std::vector<EqBand> bands(2);
        // A good record of type 2 comes first, so the exception is thrown after one band has
        // already been stored; the checks after the catch show that it stays.
        const QByteArray bytes = record(707, 0x9200, 460, 100) + record(707, c.flags, 460, 100);
        try {
            decode(bytes, bands);
            ADD_FAILURE() << "no exception for flags " << c.flags;
        } catch (const Tebik::IllegalCusConValue &e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        EXPECT_EQ(bands[0].first.eqtype, 2);
        EXPECT_DOUBLE_EQ(bands[0].first.frequency, 100.0);
    }
}

TEST_F(CusConEqBands, IgnoresATrailingPartialRecord)
{
    // 12 + 7 bytes hold one complete record, so the second band must keep its default frequency of
    // 1000.
    const QByteArray bytes = record(707, 0x9400, 460, 2500) + QByteArray(7, '\xFF');
    std::vector<EqBand> bands(2);
    EXPECT_EQ(decode(bytes, bands), bands.begin() + 1);
    EXPECT_EQ(bands[1].first.frequency, 1000.0);
}

} // namespace
