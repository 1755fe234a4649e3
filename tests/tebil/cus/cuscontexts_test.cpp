/*
 * Checks the texts that custom-control values, addresses and devices are shown with. The first two
 * tests walk tables of input and exact expected text, the third calls deviceText directly. Two
 * small builders wrap raw numbers into the variant-based value type, whose type field decides how
 * the variant is read.
 */
#include "tebil/cus/cuscontexts.h"

#include "tebik/binpreset/cuscon/cusconeqvalue.h"
#include "tebik/binpreset/cuscon/cuscongainvalue.h"
#include "tebik/binpreset/cuscon/cusconmutevalue.h"
#include "tebik/preset/tree/tiaddr.h"

#include "testdevice.h"
#include "testutil.h"

namespace {

using Tebik::CusConCtlType;

// The control type and the variant are set independently, so a table row can pair a type with any
// payload, such as a Mute with a plain bool.
Tebik::CusConValue value(CusConCtlType type, const QVariant &v, bool isBypass = false)
{
    Tebik::CusConValue result;
    result.type = type;
    result.value = v;
    result.isBypass = isBypass;
    return result;
}

// Wraps the gain struct, since a Gain control holds level and mute state together in one variant.
QVariant gain(double dB, bool isMute)
{
    Tebik::CusConGainValue g;
    g.gain = dB;
    g.isMute = isMute;
    return QVariant::fromValue(g);
}

// Bypass is put around the finished text in brackets, so a muted gain of 0.0 reads "Bypass [Mute
// (0.0 dB)]". Of the mute states only NotMuted gives "Mute Off"; NoState and PartiallyMuted count
// as on.
TEST(CusTexts, ValueTexts)
{
    // Band fields are frequency, type, quality and gain, followed by the active flag. Type 4 is
    // shown as "Bell" and type 2 as "HP6".
    const QVariant bands = QVariant::fromValue(Tebik::CusConEqValue(std::make_shared<Tebik::CusConEqValue::Bands>(
        Tebik::CusConEqValue::Bands{{Tebik::BiquadParam{1000.0, 4, 0.7, -3.0}, true},
                                    {Tebik::BiquadParam{80.0, 2, 0.5, 0.0}, false}})));
    // The gain 6.25 is exact in binary, so the expected 6.3 pins a tie rounding away from zero. A
    // delay held as the double 0.0 still prints without decimals.
    const struct
    {
        Tebik::CusConValue value;
        const char *text;
    } cases[] = {
        {value(CusConCtlType::Gain, gain(-3.04, false)), "-3.0 dB"},
        {value(CusConCtlType::Gain, gain(6.25, true)), "Mute (6.3 dB)"},
        {value(CusConCtlType::Gain, gain(0.0, true), true), "Bypass [Mute (0.0 dB)]"},
        {value(CusConCtlType::Delay, QVariant(96)), "96 smp (192 kHz)"},
        {value(CusConCtlType::Delay, QVariant(0.0)), "0 smp (192 kHz)"},
        {value(CusConCtlType::Delay, QVariant(1920), true), "Bypass [1920 smp (192 kHz)]"},
        {value(CusConCtlType::Mute, QVariant::fromValue(Tebik::CusConMuteValue::Muted)), "Mute On"},
        {value(CusConCtlType::Mute, QVariant::fromValue(Tebik::CusConMuteValue::PartiallyMuted)), "Mute On"},
        {value(CusConCtlType::Mute, QVariant::fromValue(Tebik::CusConMuteValue::NoState)), "Mute On"},
        {value(CusConCtlType::Mute, QVariant::fromValue(Tebik::CusConMuteValue::NotMuted)), "Mute Off"},
        {value(CusConCtlType::Mute, QVariant(true)), "Mute On"},
        {value(CusConCtlType::Mute, QVariant(0)), "Mute Off"},
        {value(CusConCtlType::EqParametric, bands),
         "Bell  (on): f=1000.0Hz, g=-3.0dB, q=0.70\nHP6  (off): f=80.0Hz, g=0.0dB, q=0.50"},
        {value(CusConCtlType::EqParametric, bands, true),
         "Bypass [Bell  (on): f=1000.0Hz, g=-3.0dB, q=0.70\nHP6  (off): f=80.0Hz, g=0.0dB, q=0.50]"},
        {value(CusConCtlType::LevelMeter, QVariant()), "?"},
        {value(CusConCtlType::NOTSET, QVariant(), true), "Bypass [?]"},
    };
    // The expected text is also the failure message, which tells the rows apart.
    for (const auto &c : cases)
        EXPECT_EQ(Tebil::Cus::valueText(c.value), QString::fromUtf8(c.text)) << c.text;
}

TEST(CusTexts, AddressTexts)
{
    // Indexes count from 0 but are shown from 1, so input index 2 reads "Input 3". The tag match
    // is case-sensitive, and a lone input element is not shortened. Other addresses keep their
    // full path with the stored index, and an empty address gives an empty text.
    const struct
    {
        Tebik::TIAddr address;
        const char *text;
    } cases[] = {
        {Tebik::TIAddr{QStringLiteral("device"), QStringLiteral("input"), 2}, "Input 3"},
        {Tebik::TIAddr{QStringLiteral("device"), QStringLiteral("output"), 0}, "Output 1"},
        // Only the last element's tag counts.
        {Tebik::TIAddr{QStringLiteral("other"), 4, QStringLiteral("output"), 11}, "Output 12"},
        {Tebik::TIAddr{QStringLiteral("device"), QStringLiteral("Output"), 0}, "/device[0]/Output[0]"},
        {Tebik::TIAddr{QStringLiteral("device"), QStringLiteral("input"), 1, QStringLiteral("gain")},
         "/device[0]/input[1]/gain[0]"},
        {Tebik::TIAddr{QStringLiteral("input"), 1}, "/input[1]"},
        {Tebik::TIAddr(), ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Tebil::Cus::addressText(c.address), QString::fromUtf8(c.text)) << c.text;
}

// Without a device the id is shown in lower-case hex padded to eight digits: 42 gives 0x0000002a.
// With a device its name is used and the id does not appear.
TEST(CusTexts, DeviceTexts)
{
    EXPECT_EQ(Tebil::Cus::deviceText(nullptr, 42), QStringLiteral("ID 0x0000002a (not found)"));
    EXPECT_EQ(Tebil::Cus::deviceText(nullptr, 0xDEADBEEF), QStringLiteral("ID 0xdeadbeef (not found)"));
    ZuvTest::TestDevice device(nullptr, Tebik::ConnectionInfo());
    device.data.setName(QStringLiteral("Stage left"));
    EXPECT_EQ(Tebil::Cus::deviceText(&device, 42), QStringLiteral("Stage left"));
}

} // namespace
