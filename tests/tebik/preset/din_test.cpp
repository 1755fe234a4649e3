/*
 * Checks band names, centres, grid points and band edges against fixed numbers. They all lie on
 * one logarithmic scale, where an octave is a factor of 10^0.3 split into 24 steps of 10^0.0125,
 * with 1000 Hz at grid index 132. The later tests turn to OctaveBandSet, which holds its edges as
 * angular frequencies, and map a frequency or another set back to edge indexes. The tests share no
 * mutable state, so their order does not matter.
 */
#include "tebik/preset/signal/din.h"
#include "tebik/preset/signal/octavebandset.h"

#include "testutil.h"

#include <cmath>
#include <optional>
#include <stdexcept>
#include <utility>

namespace {

using namespace Tebik::Din;

// An empty head or tail compares an empty slice with an empty list, so such a row still checks the
// count.
struct LabelCase
{
    int type;
    int count;
    QStringList head;
    QStringList tail;
};

class BandsLabels : public ::testing::TestWithParam<LabelCase>
{
};

TEST_P(BandsLabels, FirstLastAndCount)
{
    const LabelCase &c = GetParam();
    const QStringList names = bandNames(c.type);
    // A wrong count ends the test here, because the tail slice below starts at an offset computed
    // from the size.
    ASSERT_EQ(names.size(), c.count);
    EXPECT_EQ(bandCount(c.type), c.count);
    EXPECT_EQ(names.mid(0, c.head.size()), c.head);
    EXPECT_EQ(names.mid(names.size() - c.tail.size()), c.tail);
}

// The narrow bands are aligned to the top of the grid. A sixth-octave band takes 4 steps, so 59 of
// them ending at step 240 begin at step 4, and the first centre is step 6: 22.387 * 10^0.075 =
// 26.6 Hz. Types 7 and -1 are unknown and give an empty list.
INSTANTIATE_TEST_SUITE_P(
    BandsTypes, BandsLabels,
    ::testing::Values(
        LabelCase{Broadband, 1, {QStringLiteral("20 Hz - 20 kHz")}, {}},
        LabelCase{ThreeOctaves, 3, {QStringLiteral("125 Hz")}, {QStringLiteral("8 kHz")}},
        LabelCase{Octave, 10, {QStringLiteral("31.5 Hz")}, {QStringLiteral("16 kHz")}},
        LabelCase{ThirdOctave, 30, {QStringLiteral("25 Hz")}, {QStringLiteral("20 kHz")}},
        LabelCase{SixthOctave,
                  59,
                  {QStringLiteral("26.6 Hz"), QStringLiteral("29.9 Hz"), QStringLiteral("33.5 Hz")},
                  {QStringLiteral("16800 Hz"), QStringLiteral("18800 Hz"), QStringLiteral("21100 Hz")}},
        LabelCase{TwelfthOctave,
                  119,
                  {QStringLiteral("24.4 Hz"), QStringLiteral("25.9 Hz"), QStringLiteral("27.4 Hz"),
                   QStringLiteral("29 Hz")},
                  {QStringLiteral("20500 Hz"), QStringLiteral("21800 Hz")}},
        LabelCase{TwentyFourthOctave,
                  239,
                  {QStringLiteral("23.4 Hz"), QStringLiteral("24.1 Hz")},
                  {QStringLiteral("21400 Hz"), QStringLiteral("22100 Hz")}},
        LabelCase{7, 0, {}, {}}, LabelCase{-1, 0, {}, {}}));

// Band 31 covers grid steps 128 to 132, so its centre is 1000 * 10^-0.025 = 944 Hz, labelled 940
// Hz. 1000 Hz is the edge it shares with band 32.
TEST(Bands, SixthOctaveLabelsAroundOneKilohertz)
{
    // Even band counts per octave centre no band on 1000 Hz.
    EXPECT_EQ(bandNames(SixthOctave).mid(31, 3),
              (QStringList{QStringLiteral("940 Hz"), QStringLiteral("1060 Hz"), QStringLiteral("1190 Hz")}));
}

TEST(Bands, LabelAndCentreDescribeTheSameBand)
{
    // Wider types have labels such as "8 kHz", where cutting off three characters does not leave a
    // value in hertz, so the loop starts at SixthOctave.
    for (int type = SixthOctave; type <= TwentyFourthOctave; ++type) {
        const QStringList names = bandNames(type);
        for (int n = 0; n < names.size(); ++n) {
            const double labelled = names.at(n).chopped(3).toDouble();
            EXPECT_TRUE(ZuvTest::nearRel(labelled, centerFrequency(type, n), 0.03)) << type << " " << n;
        }
    }
}

TEST(Bands, CentreFrequencies)
{
    // A third-octave band spans 8 grid steps, so band 16 covers steps 128 to 136 and has its
    // centre at 132. Octave band 5 covers 120 to 144 and has the same centre.
    EXPECT_DOUBLE_EQ(centerFrequency(ThirdOctave, 16), 1000.0);
    EXPECT_DOUBLE_EQ(centerFrequency(Octave, 5), 1000.0);
    EXPECT_DOUBLE_EQ(centerFrequency(ThreeOctaves, 1), 1000.0);
    EXPECT_EQ(centerFrequency(Broadband, 0), 2000.0);
    // Broadband ignores the band number. An unknown type is reported as -1, whereas bandTypeName()
    // throws for it.
    EXPECT_EQ(centerFrequency(Broadband, 77), 2000.0);
    EXPECT_EQ(centerFrequency(7, 0), -1.0);
    EXPECT_TRUE(ZuvTest::nearRel(centerFrequency(ThreeOctaves, 0), 125.9, 1e-3));
    EXPECT_TRUE(ZuvTest::nearRel(centerFrequency(TwentyFourthOctave, 238), 22100.0, 2e-3));
}

TEST(Bands, GridFrequencies)
{
    const QList<double> whole = bandGridFrequencies(Broadband, 5);
    // Ten octaves of 24 steps need 241 points because both ends count. 132 steps below 1000 Hz
    // lies 22.387 Hz, 108 steps above it 22387.2 Hz.
    ASSERT_EQ(whole.size(), 241);
    EXPECT_TRUE(ZuvTest::nearRel(whole.first(), 22.387, 1e-4));
    EXPECT_TRUE(ZuvTest::nearRel(whole.at(132), 1000.0, 1e-12));
    EXPECT_TRUE(ZuvTest::nearRel(whole.last(), 22387.2, 1e-5));

    const QList<double> octave0 = bandGridFrequencies(Octave, 0);
    ASSERT_EQ(octave0.size(), 25);
    EXPECT_TRUE(ZuvTest::nearRel(octave0.first(), 22.39, 1e-3));
    EXPECT_TRUE(ZuvTest::nearRel(octave0.last(), 44.67, 1e-3));

    const QList<double> three2 = bandGridFrequencies(ThreeOctaves, 2);
    ASSERT_EQ(three2.size(), 73);
    // The comparison is exact, so a band must return the same doubles as the broadband grid. Band
    // 2 spans 72 steps, from point 168 to point 240.
    EXPECT_EQ(three2.first(), whole.at(168));
    EXPECT_EQ(three2.last(), whole.at(240));

    EXPECT_EQ(bandGridFrequencies(TwentyFourthOctave, 238), (QList<double>{whole.at(239), whole.at(240)}));
    EXPECT_TRUE(bandGridFrequencies(9, 0).isEmpty());

    // The last band of every type ends on the last grid point.
    for (int type = ThreeOctaves; type <= TwentyFourthOctave; ++type)
        EXPECT_EQ(bandGridFrequencies(type, bandCount(type) - 1).last(), whole.last()) << type;
}

TEST(Bands, TypeNamesAndMetaObject)
{
    EXPECT_STREQ(Tebik::Din::staticMetaObject.className(), "Tebik::Din");
    EXPECT_EQ(bandTypeName(ThirdOctave), QStringLiteral("third"));
    EXPECT_EQ(bandTypeName(Broadband), QStringLiteral("broadband"));
    EXPECT_EQ(bandTypeName(TwentyFourthOctave), QStringLiteral("1/24 octave"));
    EXPECT_THROW(bandTypeName(7), std::out_of_range);
    EXPECT_THROW(bandTypeName(-1), std::out_of_range);
    EXPECT_EQ(bandComboMinimumLength(), 12);
    EXPECT_DOUBLE_EQ(bandsPerOctave(ThreeOctaves), 1.0 / 3.0);
    EXPECT_EQ(bandsPerOctave(TwentyFourthOctave), 24.0);
}

TEST(Bands, EveryBandTypeHasAPositiveBandsPerOctave)
{
    // A band-level step divides by this count: broadband and unknown types count as octaves.
    const QList<std::pair<int, double>> rows{{Broadband, 1.0},   {ThreeOctaves, 1.0 / 3.0}, {Octave, 1.0},
                                             {ThirdOctave, 3.0}, {SixthOctave, 6.0},        {TwelfthOctave, 12.0},
                                             {TwentyFourthOctave, 24.0}, {7, 1.0},          {-1, 1.0}};
    for (const auto &row : rows)
        EXPECT_DOUBLE_EQ(bandsPerOctave(row.first), row.second) << row.first;
}

TEST(Bands, OctaveBandSets)
{
    constexpr double twoPi = 6.283185307179586;
    const Tebik::OctaveBandSet &def = Tebik::defaultBandSet;
    // Edge -133 lies one step below the broadband grid, at 1000 * 10^-1.6625 = 21.75 Hz. The 242
    // edges run up to edge 108.
    EXPECT_EQ(def.firstBandIndex, -133);
    EXPECT_EQ(def.bandsPerOctave, 24);
    ASSERT_EQ(def.omegas.size(), 242u);
    EXPECT_TRUE(ZuvTest::nearRel(def.omegas.front() / twoPi, 21.75, 1e-3));
    EXPECT_TRUE(ZuvTest::nearRel(def.omegas.back() / twoPi, 22387.2, 1e-5));
    // Element n of an even-b set is the lower edge 1000 * G^(k/b).
    EXPECT_TRUE(ZuvTest::nearRel(def.omegas.at(133) / twoPi, 1000.0, 1e-12));

    // The arguments are the number of edges, the first edge index and the bands per octave. An odd
    // number of bands moves the edges down by half a band, here to 891.25 Hz.
    const Tebik::OctaveBandSet third(3, 0, 3);
    ASSERT_EQ(third.omegas.size(), 3u);
    EXPECT_TRUE(ZuvTest::nearRel(third.omegas.front() / twoPi, 1000.0 * std::pow(10.0, -0.05), 1e-12));

    EXPECT_TRUE(Tebik::OctaveBandSet(0, -133, 24).omegas.empty());
    EXPECT_TRUE(Tebik::OctaveBandSet(-4, 0, 3).omegas.empty());
    EXPECT_TRUE(Tebik::OctaveBandSet(5, 0, 0).omegas.empty());
}

} // namespace

TEST(Bands, BandPositionAndRange)
{
    constexpr double twoPi = 6.283185307179586;
    const Tebik::OctaveBandSet &def = Tebik::defaultBandSet;
    EXPECT_DOUBLE_EQ(def.bandPosition(twoPi * 1000.0), 133.0);
    for (std::size_t n : {0u, 1u, 57u, 241u})
        EXPECT_NEAR(def.bandPosition(def.omegas[n]), static_cast<double>(n), 1e-9) << n;
    // The geometric mean of two edges is their midpoint on a logarithmic scale, hence 10.5.
    const double between = def.bandPosition(std::sqrt(def.omegas[10] * def.omegas[11]));
    EXPECT_NEAR(between, 10.5, 1e-9);
    // Odd bands per octave: the edges sit half a band lower, positions still count edges.
    const Tebik::OctaveBandSet third(6, -2, 3);
    for (std::size_t n = 0; n < third.omegas.size(); ++n)
        EXPECT_NEAR(third.bandPosition(third.omegas[n]), static_cast<double>(n), 1e-9) << n;

    struct Case { Tebik::OctaveBandSet other; std::optional<std::pair<int, int>> range; };
    // The default set covers edges -133 to 108, and a range holds the first and last index, both
    // inclusive. Ten edges from -100 start at -100 + 133 = 33 and end at 42. Nine edges from 100
    // just reach 108, while ten would run past it. A set with other bands per octave has no range
    // even if its first index agrees.
    const Case cases[] = {
        {def, std::make_pair(0, 241)},
        {Tebik::OctaveBandSet(10, -100, 24), std::make_pair(33, 42)},
        {Tebik::OctaveBandSet(10, -133, 12), std::nullopt},
        {Tebik::OctaveBandSet(10, -134, 24), std::nullopt},
        {Tebik::OctaveBandSet(10, 100, 24), std::nullopt},
        {Tebik::OctaveBandSet(9, 100, 24), std::make_pair(233, 241)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(def.rangeOf(c.other), c.range) << c.other.firstBandIndex << " " << c.other.omegas.size();
}
