#include "tebik/config/frequencygrid.h"

#include "tebik/config/dcruniversal.h"
#include "tebik/config/presetcipher.h"
#include "tebik/config/sharedpresetfunctions.h"
#include "tebik/preset/signal/biquadparam.h"
#include "tebik/preset/tree/dpreset.h"

#include "testutil.h"

#include <QDir>

#include <cmath>
#include <memory>

using Tebik::FrequencyGrid;
using Tebik::TIAddr;

TEST(FrequencyGrid, PointsAndStepBySampleRate)
{
    const struct
    {
        double rate;
        quint64 points;
    } cases[] = {{8000.0, 8193},    {44100.0, 8193},   {48000.0, 8193},  {48000.5, 16385},
                 {88200.0, 16385},  {96000.0, 16385},  {96000.1, 32769}, {192000.0, 32769}};
    for (const auto &c : cases) {
        const FrequencyGrid grid(c.rate);
        EXPECT_EQ(grid.points, c.points) << c.rate;
        EXPECT_EQ(grid.sampleRate, c.rate);
        EXPECT_DOUBLE_EQ(grid.angularStep, c.rate * M_PI / double(c.points - 1)) << c.rate;
        EXPECT_EQ(grid.reserved, 0u);
        // The last point is the Nyquist frequency.
        EXPECT_DOUBLE_EQ(double(grid.points - 1) * grid.angularStep / (2.0 * M_PI), c.rate / 2.0);
    }
}

TEST(FrequencyGridShared, PayloadPlainOrEnciphered)
{
    const QByteArray plain = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<configuration preset-type-id=\"6500\"/>\n";
    EXPECT_EQ(Tebil::presetXmlFromPayload(plain), plain);

    const QByteArray otherCase = "<?XML version=\"1.0\"?><configuration/>";
    const QByteArray enciphered = Tebik::PresetCipher::encrypt(otherCase);
    EXPECT_EQ(Tebil::presetXmlFromPayload(enciphered), otherCase);
    EXPECT_EQ(Tebil::presetXmlFromPayload(Tebik::PresetCipher::encrypt(plain)), plain);
    // Not XML and no envelope either: nothing comes out, not the input.
    EXPECT_TRUE(Tebil::presetXmlFromPayload(otherCase).isNull());
    EXPECT_TRUE(Tebil::presetXmlFromPayload(QByteArray()).isNull());
}

TEST(FrequencyGridShared, EqBandSummaries)
{
    const auto band = [](int type, double f, double g, double q, bool on) {
        Tebik::BiquadParam p;
        p.eqtype = type;
        p.frequency = f;
        p.gain = g;
        p.quality = q;
        return Tebik::EqBand(p, on);
    };
    EXPECT_EQ(Tebil::eqBandSummary(band(4, 1000.0, -3.0, 0.7, true)), QStringLiteral("Bell  (on): f=1000.0Hz, g=-3.0dB, q=0.70"));
    EXPECT_EQ(Tebil::eqBandSummary(band(0, 80.24, 0.0, 0.5, false)), QStringLiteral("LP6  (off): f=80.2Hz, g=0.0dB, q=0.50"));
    EXPECT_EQ(Tebil::eqBandSummary(band(10, 20000.0, 12.34, 10.0, true)), QStringLiteral("AP12  (on): f=20000.0Hz, g=12.3dB, q=10.00"));
    EXPECT_EQ(Tebil::eqBandSummary(band(11, 100.0, 1.0, 1.0, true)), QStringLiteral("  (on): f=100.0Hz, g=1.0dB, q=1.00"));
    EXPECT_EQ(Tebil::eqBandSummary(band(-1, 100.0, 1.0, 1.0, false)), QStringLiteral(" (off): f=100.0Hz, g=1.0dB, q=1.00"));
    const char *names[] = {"LP6 ", "LP12", "HP6 ", "HP12", "Bell", "LS6 ", "LS12", "HS6 ", "HS12", "AP6 ", "AP12"};
    for (int t = 0; t <= 10; ++t)
        EXPECT_TRUE(Tebil::eqBandSummary(band(t, 1, 1, 1, true)).startsWith(QLatin1String(names[t]) + QLatin1String("  (on)")));
}

TEST(FrequencyGridShared, DefaultModelIdByVendorLowByte)
{
    const struct
    {
        int vendor;
        int expected;
    } cases[] = {{0xFF, 0xFFFF}, {1, 0xFFFF}, {0x1FF, 0xFFFF}, {0x101, 0xFFFF}, {4, 1}, {0, 1}, {0x100, 1}, {29, 1}};
    for (const auto &c : cases)
        EXPECT_EQ(Tebil::defaultModelIdForVendor(c.vendor), c.expected) << c.vendor;
}

TEST(FrequencyGridShared, DelaysInSeconds)
{
    Tebil::DCRUniversal::clearRegistrations();
    const Tebil::DCRUniversal repo;
    const std::unique_ptr<Tebik::DPreset> preset = repo.createOwnedPreset(6500);
    const TIAddr delay = TIAddr::fromString(QStringLiteral("/device/input[0]/delay"));
    const double c = 343.21462268256795;
    EXPECT_DOUBLE_EQ(Tebil::speedOfSoundAt20C(), c);

    const struct
    {
        int value;
        int unit;
        double seconds;
    } cases[] = {{96, 4, 0.002}, {1, 2, 1.0 / c},       {3, 0, 3.0},          {250, 1, 0.25},
                 {10, 3, 3.048 / c}, {500, 5, 0.5 / c}, {96, 6, 0.0},         {96, -1, 0.0}};
    for (const auto &row : cases) {
        preset->setValue(delay, row.value);
        const Tebil::DelayValue v = Tebil::delayValueInSeconds(*preset, delay, row.unit);
        EXPECT_TRUE(ZuvTest::nearRel(v.seconds, row.seconds, 1e-14)) << row.unit;
        EXPECT_EQ(v.temperature, 20.0);
        EXPECT_EQ(v.sampleRate, 48000.0);
    }

    preset->setValue(TIAddr::fromString(QStringLiteral("/device/samplerate")), 96000);
    EXPECT_EQ(Tebil::presetSampleRate(*preset), 96000.0);
    preset->setValue(delay, 96);
    EXPECT_DOUBLE_EQ(Tebil::delayValueInSeconds(*preset, delay, 4).seconds, 0.001);

    // A preset kind without a sample rate counts at 48 kHz.
    const std::unique_ptr<Tebik::DPreset> amp = repo.createOwnedPreset(4002);
    EXPECT_EQ(Tebil::presetSampleRate(*amp), 48000.0);
}
