// The mean level of a target curve over the band within 20 dB of its
// smoothed peak, which the target response editor brings to 0 dB.
#include "tebil/curves/meanmagnitude.h"

#include "tebik/dsp/complexcurve.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

QList<float> repeated(int count, float value)
{
    QList<float> list;
    for (int i = 0; i < count; ++i)
        list << value;
    return list;
}

Tebik::ComplexCurve magnitudeCurve(const QList<float> &magnitudes)
{
    QList<std::complex<float>> values;
    for (float m : magnitudes)
        values.append(std::complex<float>(0.0f, m)); // |H| must not depend on the phase
    return Tebik::ComplexCurve(values, Tebik::SamplingMetaData(48000.0, quint64(values.size())));
}

} // namespace

TEST(AboveLevelBand, FindsTheFirstAndLastValueAboveTheRatioOfThePeak)
{
    struct Case
    {
        std::vector<double> values;
        std::optional<std::pair<std::size_t, std::size_t>> band;
    };
    const Case cases[] = {
        {{}, std::nullopt},
        {{0.0, 0.0, 0.0}, std::nullopt},
        {{1.0, 1.0, 1.0}, std::make_pair(std::size_t(0), std::size_t(2))},
        {{0.05, 0.2, 1.0, 0.1, 0.5, 0.09}, std::make_pair(std::size_t(1), std::size_t(4))},
        // Exactly a tenth of the peak is not above it.
        {{0.1, 1.0, 0.1}, std::make_pair(std::size_t(1), std::size_t(1))},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Tebil::aboveLevelBand(c.values, 0.1), c.band) << c.values.size();
}

TEST(InverseMeanMagnitude, BringsAFlatCurveToUnity)
{
    const std::optional<double> g = Tebil::inverseMeanMagnitude(magnitudeCurve(repeated(17, 2.0f)));
    ASSERT_TRUE(g);
    EXPECT_NEAR(*g, 0.5, 1e-7);
    EXPECT_NEAR(20.0 * std::log10(*g), -6.0206, 1e-4);
}

TEST(InverseMeanMagnitude, AveragesOnlyTheBandWithin20DbOfTheSmoothedPeak)
{
    // 60 dB down at both ends, a level of 1 and then of 4 in between.
    QList<float> magnitudes = repeated(4, 0.001f);
    magnitudes << repeated(28, 1.0f) << repeated(8, 4.0f) << repeated(25, 0.001f);
    const Tebik::ComplexCurve curve = magnitudeCurve(magnitudes);

    std::vector<double> plain;
    for (float m : magnitudes)
        plain.push_back(m);
    const auto band = Tebil::aboveLevelBand(plain, 0.1);
    ASSERT_TRUE(band);

    const std::optional<double> g = Tebil::inverseMeanMagnitude(curve);
    ASSERT_TRUE(g);
    // The mean over a band that starts at the first 1.0 and stops before the
    // last 4.0 lies strictly between the two levels.
    EXPECT_GT(*g, 0.25);
    EXPECT_LT(*g, 1.0);
    // Scaling the curve scales the result inversely: only the mean counts.
    QList<float> louder;
    for (float m : magnitudes)
        louder << m * 10.0f;
    EXPECT_NEAR(*Tebil::inverseMeanMagnitude(magnitudeCurve(louder)), *g / 10.0, 1e-6);
}

TEST(InverseMeanMagnitude, HasNoMeanWithoutABandOfAtLeastTwoBins)
{
    EXPECT_FALSE(Tebil::inverseMeanMagnitude(Tebik::ComplexCurve()));
    EXPECT_FALSE(Tebil::inverseMeanMagnitude(magnitudeCurve(repeated(9, 0.0f))));
    // A lone bin low enough that its smoothing window holds only itself: c == d.
    QList<float> spike = repeated(200, 0.0f);
    spike[3] = 1.0f;
    EXPECT_FALSE(Tebil::inverseMeanMagnitude(magnitudeCurve(spike)));
}
