/*
 * Checks the byte form of custom control values in both directions, with bytes written out by
 * hand. A value list is a two-byte prefix followed by entries, each with a type byte, a bypass
 * byte, a length byte and its value. The fixture shares one repository and one converter among its
 * tests and builds gain and EQ values for them. Malformed structure gives an empty result, while
 * an invalid EQ band or an EQ value that is too long throws.
 */
#include "testutil.h"

#include "tebik/binpreset/binaryconverter.h"
#include "tebik/binpreset/binaryexceptions.h"
#include "tebik/binpreset/cuscon/cuscongainvalue.h"
#include "tebik/binpreset/cuscon/cusconmutevalue.h"
#include "tebik/binpreset/cuscon/cusconvalues.h"
#include "tebik/config/dcruniversal.h"
#include "tebik/preset/signal/illegalcusconvalue.h"

#include <QtEndian>

namespace {

using namespace Tebik;

class CusConDevice : public ::testing::Test
{
protected:
    // Created once for the whole suite. The converter keeps working with the repository it is
    // given, so the repository is created first and deleted last.
    static void SetUpTestSuite()
    {
        sRepo = new Tebil::DCRUniversal;
        sConverter = new BinaryConverter(sRepo);
    }
    static void TearDownTestSuite()
    {
        delete sConverter;
        delete sRepo;
        sConverter = nullptr;
        sRepo = nullptr;
    }

    // Starts from the default for the type, then replaces the value; the variant has to hold a
    // CusConGainValue, not a plain number.
    static CusConValue gain(double dB, bool mute, bool bypass = false)
    {
        CusConValue v = CusConValue::defaultFor(CusConCtlType::Gain, {});
        CusConGainValue g;
        g.isMute = mute;
        g.gain = dB;
        v.value = QVariant::fromValue(g);
        v.isBypass = bypass;
        return v;
    }
    // Builds bands that differ in their first two numbers, with every second one switched on, so a
    // swapped or skipped band is noticed. The modulo keeps the second number between 0 and 10
    // however many bands are asked for.
    static CusConEqValue eq(int bands)
    {
        auto list = std::make_shared<CusConEqValue::Bands>();
        for (int i = 0; i < bands; ++i)
            list->push_back({BiquadParam{100.0 * (i + 1), i % 11, 1.0, -1.0}, i % 2 == 0});
        return CusConEqValue(list);
    }

    static Tebil::DCRUniversal *sRepo;
    static BinaryConverter *sConverter;
};

Tebil::DCRUniversal *CusConDevice::sRepo = nullptr;
BinaryConverter *CusConDevice::sConverter = nullptr;

TEST_F(CusConDevice, EncodesPrefixHeadsAndValues)
{
    CusConValues values;
    values.isBypass = true;
    // Without entries only the prefix remains; the bypass of the whole list turns 01 into 03.
    EXPECT_EQ(sConverter->cusConValuesToTlv(values).toHex(), QByteArray("0300"));

    values.isBypass = false;
    CusConValue delay = CusConValue::defaultFor(CusConCtlType::Delay, {});
    delay.value = 192;
    CusConValue mute = CusConValue::defaultFor(CusConCtlType::Mute, {});
    mute.value = QVariant::fromValue(CusConMuteValue::PartiallyMuted);
    values.ctlValues = {gain(-3.0, true, true), delay, mute, CusConValue::defaultFor(CusConCtlType::LevelMeter, {}),
                        CusConValue::defaultFor(CusConCtlType::EqParametric, eq(1))};
    const QByteArray bytes = sConverter->cusConValuesToTlv(values);
    // Numbers are stored low byte first. The gain entry reads as type 0, bypass 1, length 3, then
    // mute 01 and 02 03 for 0x0302, which is 770; a delay of 192 becomes c0 00 00 00. The level
    // meter has no value and therefore length 0.
    EXPECT_EQ(bytes.left(25).toHex(), QByteArray("0100"
                                                 "000103" "010203"
                                                 "010004" "c0000000"
                                                 "020001" "02"
                                                 "030000"
                                                 "04000c"));
    // The prefix and five heads with the first four values take 2 + 6 + 7 + 4 + 3 + 3 = 25 bytes,
    // followed by one band of 12.
    EXPECT_EQ(bytes.size(), 25 + 12);

    const std::optional<CusConValues> back = sConverter->cusConValuesFromTlv(bytes);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, values);
}

TEST_F(CusConDevice, RefusesEqValuesBeyondTheLengthByte)
{
    CusConValues values;
    values.ctlValues = {CusConValue::defaultFor(CusConCtlType::EqParametric, eq(21))};
    const QByteArray fits = sConverter->cusConValuesToTlv(values);
    // Byte 4 is the length of the first entry, after two prefix bytes, type and bypass. 21 bands
    // of 12 bytes make 252, the largest whole number of bands that a byte can count.
    EXPECT_EQ(quint8(fits.at(4)), 252);
    EXPECT_EQ(sConverter->cusConValuesFromTlv(fits)->ctlValues.at(0).value.value<CusConEqValue>().nBands(), 21);

    values.ctlValues = {CusConValue::defaultFor(CusConCtlType::EqParametric, eq(22))};
    // 22 bands would need 264, which must be refused and not stored as the remainder 8.
    EXPECT_THROW(sConverter->cusConValuesToTlv(values), IllegalCusConValue);
    // Without the entry head the length byte is no limit.
    EXPECT_EQ(sConverter->eqValueToBytes(eq(22)).size(), 22 * 12);
}

TEST_F(CusConDevice, PrefixDecides)
{
    struct Case
    {
        const char *hex;
        bool valid;
        bool bypass;
    };
    // In the first byte, 01 has to be present and 02 marks the bypass; the extra 04 in 0500 is
    // refused, as is a second byte other than zero. A prefix that is cut short or absent is
    // invalid too.
    const Case cases[] = {{"0100", true, false}, {"0300", true, true}, {"0500", false, false},
                          {"0200", false, false}, {"0101", false, false}, {"01", false, false}, {"", false, false}};
    for (const Case &c : cases) {
        const auto result = sConverter->cusConValuesFromTlv(QByteArray::fromHex(c.hex));
        // ASSERT_EQ leaves the test at the first mismatch, so the value is read only when one was
        // expected.
        ASSERT_EQ(result.has_value(), c.valid) << c.hex;
        if (result) {
            EXPECT_EQ(result->isBypass, c.bypass) << c.hex;
            EXPECT_TRUE(result->ctlValues.isEmpty());
        }
    }
}

TEST_F(CusConDevice, MalformedEntriesFailTheWholeParse)
{
    // The literals are split into prefix, entry head and value. One bad entry gives no result at
    // all, not the entries read before it.
    const char *cases[] = {
        "0100" "020002" "0101",        // mute of two bytes
        "0100" "00000a" "01020304",    // length beyond the data
        "0100" "000002" "0102",        // gain of two bytes
        "0100" "010003" "010203",      // delay of three bytes
        "0100" "04000b" "0102030405060708090a0b", // EQ not a multiple of 12
    };
    for (const char *hex : cases)
        EXPECT_FALSE(sConverter->cusConValuesFromTlv(QByteArray::fromHex(hex)).has_value()) << hex;
}

TEST_F(CusConDevice, SkipsUnknownEntriesAndIgnoresATrailingTail)
{
    // The level meter entry announces five bytes although it has no value. They are stepped over
    // by their length, which lets the mute entry behind them be read, and the entry is kept with
    // its bypass. The last two bytes are too few for a head of three and end the parse without an
    // error.
    const QByteArray bytes = QByteArray::fromHex("0100" "030105" "0102030405" "020001" "01" "abcd");
    const auto result = sConverter->cusConValuesFromTlv(bytes);
    ASSERT_TRUE(result.has_value());
    ASSERT_EQ(result->ctlValues.size(), 2);
    EXPECT_EQ(result->ctlValues.at(0).type, CusConCtlType::LevelMeter);
    EXPECT_TRUE(result->ctlValues.at(0).isBypass);
    EXPECT_FALSE(result->ctlValues.at(0).value.isValid());
    EXPECT_EQ(result->ctlValues.at(1).value.value<CusConMuteValue>(), CusConMuteValue::Muted);
}

TEST_F(CusConDevice, InvalidEqBandThrows)
{
    QByteArray bytes = QByteArray::fromHex("0100" "04000c") + sConverter->eqValueToBytes(eq(1));
    // The band starts at byte 5, after the prefix and the entry head, and its flags lie 4 bytes
    // further on. The length stays right, so only the content is wrong, and that throws instead of
    // giving an empty result.
    qToLittleEndian<quint16>(0x4000, bytes.data() + 5 + 4);
    try {
        sConverter->cusConValuesFromTlv(bytes);
        ADD_FAILURE();
    } catch (const IllegalCusConValue &e) {
        EXPECT_STREQ(e.what(), "IllegalCusConValue: tBiquad invalid");
    }
}

TEST_F(CusConDevice, SingleValuesConsumeTheirBytes)
{
    // A gain takes three bytes: mute 00, then f4 01 for 500. At ten steps per dB, with 770
    // standing for -3 dB in the encoding test, 500 is 27 dB lower, at -30. The byte ff belongs to
    // whatever follows and must stay.
    QByteArray bytes = QByteArray::fromHex("00f401" "ff");
    const auto g = sConverter->cusConValueFromBytes(bytes, CusConCtlType::Gain, 6502);
    ASSERT_TRUE(g.has_value());
    EXPECT_DOUBLE_EQ(g->value<CusConGainValue>().gain, -30.0);
    EXPECT_EQ(bytes, QByteArray("\xff", 1));

    QByteArray shortGain = QByteArray::fromHex("0001");
    EXPECT_FALSE(sConverter->cusConValueFromBytes(shortGain, CusConCtlType::Gain, 6502).has_value());
    QByteArray shortDelay = QByteArray::fromHex("000102");
    EXPECT_FALSE(sConverter->cusConValueFromBytes(shortDelay, CusConCtlType::Delay, 6502).has_value());
    QByteArray none;
    EXPECT_FALSE(sConverter->cusConValueFromBytes(none, CusConCtlType::Mute, 6502).has_value());
    // One byte is still there, but a level meter has no value to read from it.
    EXPECT_FALSE(sConverter->cusConValueFromBytes(bytes, CusConCtlType::LevelMeter, 6502).has_value());

    QByteArray delay = QByteArray::fromHex("40000000");
    EXPECT_EQ(sConverter->cusConValueFromBytes(delay, CusConCtlType::Delay, 6502)->toInt(), 64);
    EXPECT_TRUE(delay.isEmpty());

    // Takes as many whole bands as there are, 24 of the 29 bytes, and leaves the rest. Within an
    // entry the same odd length would fail the parse.
    QByteArray bands = sConverter->eqValueToBytes(eq(2)) + QByteArray(5, '\0');
    const auto eqValue = sConverter->cusConValueFromBytes(bands, CusConCtlType::EqParametric, 6502);
    EXPECT_EQ(eqValue->value<CusConEqValue>(), eq(2));
    EXPECT_EQ(bands.size(), 5);

    QByteArray oneBand = sConverter->eqValueToBytes(eq(1));
    // Asking for two bands with 12 bytes at hand throws, unlike the calls above, which return
    // nothing when bytes are missing.
    EXPECT_THROW(sConverter->eqValueFromBytes(oneBand, 2), SplitOffParseFailed);
}

} // namespace
