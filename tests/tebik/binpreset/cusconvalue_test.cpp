/*
 * Checks the value types behind device controls: gain, mute and EQ values, the variant wrapper
 * that carries one of them with its control type, and the list of such values whose differences
 * can be asked for. It covers equality, defaults, the type and length head, and the conversion of
 * EQ bands to device records and to a preset and back. Conversions that depend on the device
 * configuration use one repository shared by the fixture.
 */
#include "testutil.h"

#include "tebik/binpreset/cuscon/cuscongainvalue.h"
#include "tebik/binpreset/cuscon/cusconmutevalue.h"
#include "tebik/binpreset/cuscon/cusconvalues.h"
#include "tebik/config/dcruniversal.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/util/exception.h"
#include "tebik/preset/signal/illegalcusconvalue.h"
#include "tebik/preset/tree/tiaddr.h"
#include "tebik/preset/tree/treeitem.h"

#include <QtEndian>

namespace {

using namespace Tebik;

CusConEqValue eqOf(std::initializer_list<EqBand> bands)
{
    return CusConEqValue(std::make_shared<CusConEqValue::Bands>(bands));
}

EqBand band(double frequency, int type, double quality, double gain, bool active)
{
    return {BiquadParam{frequency, type, quality, gain}, active};
}

// Starts from the default so that the control type is set to Gain, and then replaces the payload
// in the variant.
CusConValue gainValue(double gain, bool mute = false)
{
    CusConValue v = CusConValue::defaultFor(CusConCtlType::Gain, {});
    CusConGainValue g;
    g.isMute = mute;
    g.gain = gain;
    v.value = QVariant::fromValue(g);
    return v;
}

TEST(CusConValueKinds, GainAndEqEquality)
{
    CusConGainValue a;
    a.gain = 1.0;
    CusConGainValue b = a;
    // A rounding difference of 1e-14 still counts as equal, while 0.001 does not.
    b.gain = 1.0 + 1e-14;
    EXPECT_EQ(a, b);
    b.gain = 1.001;
    EXPECT_NE(a, b);
    b = a;
    b.isMute = true;
    EXPECT_NE(a, b);

    // A value without a band list is not equal to another one like it, although both report zero
    // bands. With lists, the contents decide, including the active flag and the number of bands.
    EXPECT_NE(CusConEqValue(), CusConEqValue());
    EXPECT_EQ(CusConEqValue().nBands(), 0);
    const CusConEqValue x = eqOf({band(100, 4, 1, 2, true)});
    EXPECT_EQ(x, eqOf({band(100, 4, 1, 2, true)}));
    EXPECT_NE(x, eqOf({band(100, 4, 1, 2, false)}));
    EXPECT_NE(x, eqOf({band(100, 4, 1, 2, true), band(100, 4, 1, 2, true)}));
    EXPECT_EQ(x.nBands(), 1);
}

TEST(CusConValueKinds, MuteValueIsAByteWithNames)
{
    EXPECT_EQ(sizeof(CusConMuteValue), 1u);
    EXPECT_LT(CusConMuteValue::NotMuted, CusConMuteValue::NoState);
    QString text;
    QDebug(&text) << CusConMuteValue::PartiallyMuted << CusConMuteValue(9);
    EXPECT_TRUE(text.contains(QStringLiteral("PartiallyMuted"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("9")));

    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << CusConMuteValue::Muted;
    }
    // The stream carries the mute state as a single byte, with 1 for Muted.
    EXPECT_EQ(bytes, QByteArray("\x01", 1));
    QDataStream in(bytes);
    CusConMuteValue read = CusConMuteValue::NoState;
    in >> read;
    EXPECT_EQ(read, CusConMuteValue::Muted);
}

TEST(CusConValueKinds, VariantsCompareByKind)
{
    registerCusConMetaTypes();
    EXPECT_STREQ(QMetaType(qMetaTypeId<CusConEqValue>()).name(), "Tebik::CusConEqValue");
    // The two values sit in separate variants, so equality has to come from the contents, with the
    // same tolerance as for plain gain values.
    EXPECT_EQ(gainValue(1.0), gainValue(1.0 + 1e-14));
    EXPECT_NE(gainValue(1.0), gainValue(1.0, true));
    CusConValue bypassed = gainValue(1.0);
    bypassed.isBypass = true;
    EXPECT_NE(gainValue(1.0), bypassed);
    const CusConValue eq = CusConValue::defaultFor(CusConCtlType::EqParametric, eqOf({band(1, 1, 1, 1, true)}));
    EXPECT_EQ(eq, CusConValue::defaultFor(CusConCtlType::EqParametric, eqOf({band(1, 1, 1, 1, true)})));
}

// The EQ argument is used for EqParametric; the other types get their own default. LevelMeter and
// NOTSET carry no payload, so their variant stays invalid.
TEST(CusConValueDefaults, DefaultPerType)
{
    const CusConEqValue eq = eqOf({band(1, 1, 1, 1, true)});
    const CusConValue gain = CusConValue::defaultFor(CusConCtlType::Gain, eq);
    EXPECT_FALSE(gain.isBypass);
    EXPECT_EQ(gain.value.value<CusConGainValue>(), CusConGainValue{});
    EXPECT_EQ(CusConValue::defaultFor(CusConCtlType::Delay, eq).value.toDouble(), 0.0);
    EXPECT_EQ(CusConValue::defaultFor(CusConCtlType::Mute, eq).value.value<CusConMuteValue>(), CusConMuteValue::NoState);
    // The EQ value is shared, not copied.
    EXPECT_EQ(CusConValue::defaultFor(CusConCtlType::EqParametric, eq).value.value<CusConEqValue>().bands(), eq.bands());
    EXPECT_FALSE(CusConValue::defaultFor(CusConCtlType::LevelMeter, eq).value.isValid());
    EXPECT_FALSE(CusConValue::defaultFor(CusConCtlType::NOTSET, eq).value.isValid());
}

TEST(CusConValueHead, TypeAndLength)
{
    const CusConEqValue three = eqOf({band(1, 1, 1, 1, true), band(1, 1, 1, 1, true), band(1, 1, 1, 1, true)});
    struct Case
    {
        CusConValue value;
        QByteArray head;
    };
    // The first byte is the control type and the last one the payload length. Three EQ bands of 12
    // bytes each give 36, or 0x24; mute takes one byte, gain three and delay four. An EQ value
    // without a band list is allowed here and has length 0.
    const QList<Case> cases{
        {CusConValue::defaultFor(CusConCtlType::EqParametric, three), QByteArray::fromHex("040024")},
        {CusConValue::defaultFor(CusConCtlType::Mute, {}), QByteArray::fromHex("020001")},
        {CusConValue::defaultFor(CusConCtlType::LevelMeter, {}), QByteArray::fromHex("030000")},
        {CusConValue::defaultFor(CusConCtlType::Gain, {}), QByteArray::fromHex("000003")},
        {CusConValue::defaultFor(CusConCtlType::Delay, {}), QByteArray::fromHex("010004")},
        {CusConValue::defaultFor(CusConCtlType::EqParametric, {}), QByteArray::fromHex("040000")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.value.tlvHead().toHex(), c.head.toHex());
}

TEST(CusConValueHead, TooManyEqBandsAreRefused)
{
    // 21 bands need 21 * 12 = 252 bytes, and a 22nd would need 264, more than the last byte of the
    // head can hold.
    auto bands = std::make_shared<CusConEqValue::Bands>(21, EqBand{});
    CusConValue value = CusConValue::defaultFor(CusConCtlType::EqParametric, CusConEqValue(bands));
    EXPECT_EQ(quint8(value.tlvHead().at(2)), 252);
    // The value shares this band list, so adding a band here changes the value that was built
    // above.
    bands->push_back(EqBand{});
    EXPECT_THROW(value.tlvHead(), IllegalCusConValue);
}

TEST(CusConValueChanges, ChangedPositions)
{
    CusConValues a;
    a.ctlValues = {gainValue(0.0), CusConValue::defaultFor(CusConCtlType::Delay, {}),
                   CusConValue::defaultFor(CusConCtlType::Mute, {}),
                   CusConValue::defaultFor(CusConCtlType::EqParametric, eqOf({band(1, 1, 1, 1, true)})),
                   CusConValue::defaultFor(CusConCtlType::LevelMeter, {})};
    EXPECT_TRUE(CusConValues::changedPositions(a, a).isEmpty());

    // Position -1 stands for the bypass of the whole set and -2 for a different number of
    // controls. Other entries are indices into the control list.
    CusConValues b = a;
    b.isBypass = true;
    EXPECT_EQ(CusConValues::changedPositions(a, b), QSet<int>{-1});

    b = a;
    // A different mute state is not reported as a change, so it is also absent from the set
    // expected further down.
    b.ctlValues[2].value = QVariant::fromValue(CusConMuteValue::Muted);
    EXPECT_TRUE(CusConValues::changedPositions(a, b).isEmpty());
    b.ctlValues[0] = gainValue(3.0);
    b.ctlValues[1].value = 5.0;
    b.ctlValues[3].value = QVariant::fromValue(eqOf({band(2, 1, 1, 1, true)}));
    EXPECT_EQ(CusConValues::changedPositions(a, b), (QSet<int>{0, 1, 3}));

    b = a;
    b.ctlValues.removeLast();
    b.isBypass = true;
    EXPECT_EQ(CusConValues::changedPositions(a, b), (QSet<int>{-1, -2}));

    // EQ values without band lists never compare equal.
    CusConValues nulls;
    nulls.ctlValues = {CusConValue::defaultFor(CusConCtlType::EqParametric, {})};
    // Even a set compared with itself therefore reports this position.
    EXPECT_EQ(CusConValues::changedPositions(nulls, nulls), QSet<int>{0});
}

TEST(CusConValueAddress, DeviceInput)
{
    EXPECT_EQ(deviceInputAddr(2).toString(), QStringLiteral("/device[0]/input[2]"));
}

// The repository is created once for the suite and shared by its tests, which just pass it on to
// conversions. It is a raw static pointer, so the teardown has to delete it.
class CusConEqValueDevice : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { sRepo = new Tebil::DCRUniversal; }
    static void TearDownTestSuite()
    {
        delete sRepo;
        sRepo = nullptr;
    }
    static Tebil::DCRUniversal *sRepo;
};

Tebil::DCRUniversal *CusConEqValueDevice::sRepo = nullptr;

TEST_F(CusConEqValueDevice, BandRecordsCarryFlagsAndBinaryValues)
{
    const CusConEqValue eq = eqOf({band(1000, 2, 0.5, -3, true), band(20, 2, 2, 6, false)});
    const std::vector<QByteArray> records = eq.toDeviceBands(*sRepo);
    ASSERT_EQ(records.size(), 2u);
    // A record has 12 bytes, with a little-endian flag word at offset 4. Here that word is 0xD200;
    // the band below has the same type 2 but is inactive, which gives 0xC200, so bit 0x1000
    // carries the active state.
    EXPECT_EQ(records[0].toHex(), QByteArray("c8000000" "00d2" "0203" "d007" "0000"));
    EXPECT_EQ(qFromLittleEndian<quint16>(records[1].constData() + 4), 0xC200);
    EXPECT_EQ(CusConEqValue::fromDeviceBands(records, *sRepo), eq);
    EXPECT_TRUE(CusConEqValue().toDeviceBands(*sRepo).empty());
    EXPECT_EQ(CusConEqValue::fromDeviceBands({}, *sRepo).nBands(), 0);
}

TEST_F(CusConEqValueDevice, BadRecordsAreRefused)
{
    QByteArray invalid = eqOf({band(1000, 2, 0.5, -3, true)}).toDeviceBands(*sRepo)[0];
    // Type 2 is kept but the top bit of the flag word is cleared, and the record is then refused
    // as invalid.
    qToLittleEndian<quint16>(0x4200, invalid.data() + 4);
    try {
        CusConEqValue::fromDeviceBands({invalid}, *sRepo);
        ADD_FAILURE();
    } catch (const IllegalCusConValue &e) {
        EXPECT_STREQ(e.what(), "IllegalCusConValue: tBiquad invalid");
    }
    // The top bit is set again, so reading gets as far as the type, the low four bits of the upper
    // byte: 0xB is 11, which is not supported.
    qToLittleEndian<quint16>(0x8B00, invalid.data() + 4);
    try {
        CusConEqValue::fromDeviceBands({invalid}, *sRepo);
        ADD_FAILURE();
    } catch (const IllegalCusConValue &e) {
        EXPECT_STREQ(e.what(), "IllegalCusConValue: Unsupported EqType 11");
    }
    // One byte short of a full record.
    EXPECT_THROW(CusConEqValue::fromDeviceBands({invalid.left(11)}, *sRepo), IllegalCusConValue);
}

TEST_F(CusConEqValueDevice, PresetRoundTrip)
{
    // Uses types from 0 up to 10, active and inactive bands, and negative, zero and fractional
    // gains, so a field that is lost or rounded on the way breaks the equality.
    const CusConEqValue eq = eqOf({band(1000, 4, 0.5, -3, true), band(250, 7, 2, 6, false),
                                   band(8000, 0, 0.75, 0, true), band(40, 10, 1, 1.5, false)});
    const std::unique_ptr<DPreset> preset = eq.toPreset(*sRepo);
    ASSERT_TRUE(preset);
    EXPECT_EQ(preset->configTypeId(), 6502);
    // The bands are stored below input 0 of the device.
    EXPECT_EQ(preset->childCount(deviceInputAddr(0), QStringLiteral("eq")), 4);
    EXPECT_EQ(CusConEqValue::fromPreset(*preset), eq);
}

} // namespace
