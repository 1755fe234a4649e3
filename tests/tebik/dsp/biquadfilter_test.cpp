/*
 * Checks BiquadFilter against an independent statement of the same filters. analogPrototype
 * computes the expected transfer function in s, and the parameterised suite evaluates it at the
 * prewarped point that belongs to a digital frequency and compares it with response(). The
 * remaining tests pin down closed-form values: gain at f0, at DC and at Nyquist, the flat shortcut
 * for tiny gains, coefficients of the first-order types, and the error for unknown types. The
 * tests share no mutable state and can run in any order.
 */
#include "tebik/dsp/filters/biquadfilter.h"

#include "testutil.h"

#include <cmath>
#include <cstring>
#include <utility>

using namespace Tebik;

namespace {

constexpr double kPi = 3.14159265358979323846;

// The analog prototype of a band, s normalised so that s = j lies at f0.
std::complex<double> analogPrototype(const BiquadParam &p, double sr, std::complex<double> s)
{
    const double theta = kPi * p.frequency / sr;
    // The magnitude of the gain is used, so A is never below 1 and +6 dB and -6 dB both give about
    // 1.995. The sign comes back at the end, where a cut is formed as a reciprocal.
    const double A = std::pow(10.0, std::abs(p.gain) / 20.0);
    const double Q = p.quality;
    const double c = std::cos(theta);
    double n[3] = {0, 0, 0};
    double d[3] = {1, 0, 0};
    // Arguments run from the highest power of s down, while n and d are indexed by the power
    // itself.
    auto set = [&](double b2, double b1, double b0, double a2, double a1, double a0) {
        n[2] = b2, n[1] = b1, n[0] = b0, d[2] = a2, d[1] = a1, d[0] = a0;
    };
    switch (p.eqtype) {
    case 0: set(0, 0, 1, 0, 1, 1); break;
    case 1: set(0, 0, 1, 1, 1 / Q, 1); break;
    case 2: set(0, 1, 0, 0, 1, 1); break;
    case 3: set(1, 0, 0, 1, 1 / Q, 1); break;
    // Q is scaled by cos(theta), which widens the analog bell as f0 nears Nyquist. For 15 kHz at
    // 44.1 kHz the cosine is about 0.481, so Q 0.3 acts as 0.144. At s = j the outer terms cancel
    // and the quotient is exactly A.
    case 4: set(1, A / (Q * c), 1, 1, 1 / (Q * c), 1); break;
    case 5: set(0, 1, A, 0, 1, 1); break;
    case 6: set(1, std::sqrt(A) / Q, A, 1, 1 / Q, 1); break;
    case 7: set(0, A, 1, 0, 1, 1); break;
    case 8: set(A, std::sqrt(A) / Q, 1, 1, 1 / Q, 1); break;
    // On the imaginary axis the numerator is the conjugate of the denominator, hence unit
    // magnitude.
    case 9: set(0, -1, 1, 0, 1, 1); break;
    case 10: set(1, -1 / Q, 1, 1, 1 / Q, 1); break;
    }
    const std::complex<double> num = n[2] * s * s + n[1] * s + n[0];
    const std::complex<double> den = d[2] * s * s + d[1] * s + d[0];
    // Inverting the boost for types 4 to 8 makes equal boost and cut multiply to one. Scaling A
    // below 1 instead would change the bandwidth of the cut.
    const bool cut = p.eqtype >= 4 && p.eqtype <= 8 && p.gain < 0;
    return cut ? den / num : num / den;
}

struct Design
{
    double sr;
    double f0;
    double q;
    double gain;
};

} // namespace

class BiquadBilinear : public ::testing::TestWithParam<int>
{
};

// For every type the digital section is the analog prototype under the
// bilinear map prewarped at f0: s = j tan(w / 2sr) / tan(pi f0 / sr).
TEST_P(BiquadBilinear, MatchesPrewarpedAnalogPrototype)
{
    const int type = GetParam();
    // Three settings appear with both gain signs, so the boost and the reciprocal branch are
    // compared at the same f0 and Q.
    const Design designs[] = {
        {48000, 1000, 0.7, 6}, {48000, 1000, 0.7, -6}, {48000, 80, 4.0, 12}, {48000, 80, 4.0, -12},
        {44100, 15000, 0.3, 3}, {44100, 15000, 0.3, -3}, {96000, 250, 10.0, -18}, {192000, 20000, 1.5, 9},
    };
    for (const Design &d : designs) {
        const BiquadParam p{d.f0, type, d.q, d.gain};
        const BiquadFilter f(p, SamplingMetaData(d.sr, 8193));
        // Fractions are of the sample rate and must stay below 0.5, where the tangent in s has its
        // pole.
        for (const double fraction : {0.0, 0.001, 0.013, 0.1, 0.25, 0.4, 0.48}) {
            const double w = 2 * kPi * fraction * d.sr;
            // At w = 2 pi f0 the two tangents are equal and s = j. A fraction of 0.25 with f0 =
            // 1000 at 48 kHz gives 1 / 0.0655, so s is about 15.26j.
            const std::complex<double> s(0.0, std::tan(w / (2 * d.sr)) / std::tan(kPi * d.f0 / d.sr));
            const std::complex<double> expected = analogPrototype(p, d.sr, s);
            const std::complex<double> actual = f.response(w);
            // Absolute below magnitude 1 and relative above it, so that points near a zero of the
            // response are not held to an impossible relative accuracy.
            const double tol = 1e-9 * std::max(1.0, std::abs(expected));
            EXPECT_LE(std::abs(actual - expected), tol)
                << "type " << type << " sr " << d.sr << " f0 " << d.f0 << " q " << d.q << " g " << d.gain
                << " fraction " << fraction << ": " << actual << " vs " << expected;
        }
    }
}

// The upper bound is exclusive: types 0 to 10 are run.
INSTANTIATE_TEST_SUITE_P(BiquadTypes, BiquadBilinear, ::testing::Range(0, 11));

TEST(BiquadFilter, BellBoostAndCutAreInverse)
{
    const SamplingMetaData grid = standardGrid();
    const BiquadFilter boost(1000.0, 4, 1.0, 6.0, grid);
    const BiquadFilter cut(1000.0, 4, 1.0, -6.0, grid);
    const double w0 = 2 * kPi * 1000.0;
    // The literal has nine digits, which is why this check is looser than the next one.
    EXPECT_TRUE(ZuvTest::nearRel(std::abs(boost.response(w0)), 1.99526231, 1e-8));
    EXPECT_TRUE(ZuvTest::nearRel(std::abs(boost.response(w0)), std::pow(10.0, 6.0 / 20.0), 1e-12));
    EXPECT_TRUE(ZuvTest::nearRel(std::abs(cut.response(w0)), std::pow(10.0, -6.0 / 20.0), 1e-12));

    const std::vector<std::complex<float>> rb = boost.responses();
    const std::vector<std::complex<float>> rc = cut.responses();
    ASSERT_EQ(rb.size(), 8193u);
    for (std::size_t i = 0; i < rb.size(); ++i) {
        const std::complex<double> product = boost.response(i * grid.angularStep) * cut.response(i * grid.angularStep);
        ASSERT_LE(std::abs(product - 1.0), 1e-12) << i;
        // responses() holds floats, so the product is checked to 1e-6 rather than the 1e-12 used
        // for the double values.
        ASSERT_LE(std::abs(std::complex<double>(rb[i]) * std::complex<double>(rc[i]) - 1.0), 1e-6) << i;
    }
}

TEST(BiquadFilter, NearlyFlatGainBandsAreTheFixedFlatValue)
{
    for (const int type : {4, 5, 6, 7, 8}) {
        for (const double gain : {0.005, -0.005, 0.0}) {
            const BiquadFilter f(2000.0, type, 2.0, gain, standardGrid());
            const BiquadFilter::Coefficients c = f.coefficients();
            // Exact equality is intended: below the gain threshold the section is a constant, not
            // the rounded result of a design.
            EXPECT_EQ(c.b0, 1.000000238);
            EXPECT_EQ(c.a1, 0.0);
            EXPECT_EQ(c.a2, 0.0);
            EXPECT_EQ(c.b1, 0.0);
            EXPECT_EQ(c.b2, 0.0);
            for (const double w : {0.0, 12566.0, 48000.0 * kPi})
                EXPECT_TRUE(ZuvTest::nearRel(f.response(w).real(), 1.000000238, 1e-15)) << type << " " << w;
        }
    }
    // Just above the threshold the band is designed normally.
    const BiquadFilter designed(2000.0, 4, 2.0, 0.011, standardGrid());
    EXPECT_NE(designed.coefficients().a1, 0.0);
}

TEST(BiquadFilter, DcAndNyquistValues)
{
    struct Case
    {
        int type;
        double gain;
        double atDc;
        double atNyquist;
    };
    const double A = std::pow(10.0, 6.0 / 20.0);
    // Both ends of the spectrum are independent of Q and f0, since the bilinear map sends DC to s
    // = 0 and Nyquist to infinity. A shelf therefore shows its full gain at one end and exactly 1
    // at the other.
    const Case cases[] = {
        {0, 0, 1, 0}, {1, 0, 1, 0}, {2, 0, 0, 1}, {3, 0, 0, 1},
        {5, 6, A, 1}, {6, 6, A, 1}, {7, 6, 1, A}, {8, 6, 1, A},
        {5, -6, 1 / A, 1}, {7, -6, 1, 1 / A},
    };
    for (const double sr : {48000.0, 96000.0}) {
        const SamplingMetaData grid(sr, 8193);
        for (const Case &c : cases) {
            const BiquadFilter f(700.0, c.type, 0.9, c.gain, grid);
            EXPECT_LE(std::abs(f.response(0.0) - c.atDc), 1e-12) << c.type << " " << c.gain;
            EXPECT_LE(std::abs(f.response(kPi * sr) - c.atNyquist), 1e-9) << c.type << " " << c.gain;
        }
    }
}

TEST(BiquadFilter, AllPassHasUnitMagnitude)
{
    for (const int type : {9, 10}) {
        const BiquadFilter f(3000.0, type, 0.6, 0.0, standardGrid());
        for (const std::complex<float> &v : f.responses())
            ASSERT_NEAR(std::abs(v), 1.0f, 1e-6f) << type;
        // The phase turns: -90 degrees (first order) or -180 degrees (second order) at f0.
        const double phase = std::arg(f.response(2 * kPi * 3000.0));
        // A phase of 180 degrees may come out as +pi or -pi depending on rounding, so the sign is
        // dropped. For type 9, (1 - j) / (1 + j) = -j.
        EXPECT_NEAR(std::abs(phase), type == 9 ? kPi / 2 : kPi, 1e-9);
    }
}

TEST(BiquadFilter, FirstOrderTypesHaveNoSecondOrderTerms)
{
    for (const int type : {0, 2, 5, 7, 9}) {
        // The gain of 4 dB keeps the shelves 5 and 7 out of the flat shortcut, which would make
        // zero second-order terms meaningless.
        const BiquadFilter f(500.0, type, 0.7, 4.0, standardGrid());
        EXPECT_EQ(f.coefficients().a2, 0.0) << type;
        EXPECT_EQ(f.coefficients().b2, 0.0) << type;
    }
    // LP6: b0 = b1 = t / (1 + t), a1 = (t - 1) / (t + 1).
    const double t = std::tan(kPi * 500.0 / 48000.0);
    // Here t is about 0.0327, giving b0 = b1 = 0.0317 and a1 = -0.937. At DC that is 0.0634 /
    // 0.0634 = 1.
    const BiquadFilter lp6(500.0, 0, 0.7, 0.0, standardGrid());
    EXPECT_TRUE(ZuvTest::nearRel(lp6.coefficients().b0, t / (1 + t), 1e-13));
    EXPECT_TRUE(ZuvTest::nearRel(lp6.coefficients().b1, t / (1 + t), 1e-13));
    EXPECT_TRUE(ZuvTest::nearRel(lp6.coefficients().a1, (t - 1) / (t + 1), 1e-13));
}

TEST(BiquadFilter, IllegalTypeThrowsPlainString)
{
    // 11 is the first value past the valid range and -1 the last one before it.
    for (const int type : {11, -1, 1000}) {
        try {
            BiquadFilter f(1000.0, type, 1.0, 0.0, standardGrid());
            ADD_FAILURE() << "no throw for " << type;
        } catch (const char *message) {
            EXPECT_STREQ(message, "Illegal Biquad Type");
        }
    }
}

TEST(BiquadFilter, KeepsItsParameters)
{
    const BiquadParam p{123.0, 6, 2.5, -3.5};
    const SamplingMetaData grid(96000.0, 8193);
    const BiquadFilter f(p, grid);
    EXPECT_EQ(f.param().frequency, 123.0);
    EXPECT_EQ(f.param().eqtype, 6);
    EXPECT_EQ(f.param().quality, 2.5);
    EXPECT_EQ(f.param().gain, -3.5);
    EXPECT_EQ(f.grid(), grid);
    EXPECT_EQ(f.latency(), 0.0);
}
