/*
 * Checks IirFilter against independent formulas for four low-pass and high-pass families. The
 * helpers map a test frequency onto a normalised analog axis, where the cutoff is 1, and give the
 * squared magnitude expected there. Butterworth, critical and Linkwitz-Riley filters are compared
 * through that closed form, Bessel filters through products of section polynomials. The remaining
 * tests look at how a filter splits into sections, at cutoffs close to Nyquist, and at orders and
 * characteristics outside the accepted set. Each test builds its own filters, so no state passes
 * between them.
 */
#include "tebik/dsp/filters/iirfilter.h"

#include "testutil.h"

#include <cmath>
#include <cstring>

using namespace Tebik;

namespace {

constexpr double kPi = 3.14159265358979323846;
// These numbers go to IirFilter as its third argument and pick the prototype, so they have to
// agree with the numbering used there.
constexpr int kCritical = 0;
constexpr int kBessel = 1;
constexpr int kButterworth = 2;
constexpr int kLinkwitzRiley = 3;

// Normalised analog frequency seen by the bilinear map prewarped at fc.
double omegaRatio(double w, double fc, double sr)
{
    // The result is 1 at w = 2 * pi * fc, where both tangents are equal, so the prototypes can be
    // written for a cutoff of 1. w must stay below pi * sr, where the upper tangent has its pole.
    return std::tan(w / (2 * sr)) / std::tan(kPi * fc / sr);
}

// |H|^2 of the low-pass prototypes in closed form.
double lowPassPowerClosedForm(int characteristic, int n, double x)
{
    // Bessel has no case and ends in NAN, so only the other three can be checked through this
    // function.
    switch (characteristic) {
    case kButterworth:
        return 1 / (1 + std::pow(x, 2 * n));
    case kLinkwitzRiley:
        // Two Butterworth filters of order n / 2 in series, which is why n should be even. At x =
        // 1 this gives (1/2)^2 = 1/4, or -6.02 dB.
        return std::pow(1 / (1 + std::pow(x, n)), 2);
    case kCritical: {
        // n equal real poles, scaled so that half the power is left at the cutoff: at x = 1 the
        // base is 1 / 2^(1/n), and its n-th power is 1/2 whatever n is.
        const double c2 = std::pow(2.0, 1.0 / n) - 1;
        return std::pow(1 / (1 + c2 * x * x), n);
    }
    }
    return NAN;
}

double db(std::complex<double> h)
{
    // h is an amplitude, hence the factor 20; a power such as std::norm returns would need 10.
    return 20 * std::log10(std::abs(h));
}

struct Characteristic
{
    int id;
    int maxOrder;
    // Distance between tested orders and also the first order tested; 2 keeps Linkwitz-Riley at
    // even orders.
    int step;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Characteristic. Without it a failing parameter is printed as raw bytes.
void PrintTo(const Characteristic &c, std::ostream *os)
{
    *os << "characteristic " << c.id << " up to order " << c.maxOrder;
}

} // namespace

class IirCrossoverClosedForm : public ::testing::TestWithParam<Characteristic>
{
};

TEST_P(IirCrossoverClosedForm, MagnitudeFollowsThePrototype)
{
    const Characteristic c = GetParam();
    for (const double sr : {48000.0, 96000.0}) {
        const SamplingMetaData grid(sr, 8193);
        for (const double fc : {100.0, 1000.0, 12000.0}) {
            for (int n = c.step; n <= c.maxOrder; n += c.step) {
                const IirFilter lp(fc, 0, c.id, n, grid);
                const IirFilter hp(fc, 1, c.id, n, grid);
                // An odd order needs one first-order section besides its second-order ones, so
                // order 5 has 3 sections, just as order 6 has.
                ASSERT_EQ(static_cast<int>(lp.sections().size()), (n + 1) / 2);
                // Fractions of the sampling rate, kept below 0.5 because omegaRatio has its pole
                // there. At 48000 they run from 96 Hz to 21600 Hz, which puts points on both sides
                // of each cutoff.
                for (const double fraction : {0.002, 0.01, 0.05, 0.2, 0.45}) {
                    const double w = 2 * kPi * fraction * sr;
                    const double x = omegaRatio(w, fc, sr);
                    const double lpPower = lowPassPowerClosedForm(c.id, n, x);
                    // A high pass is the low pass with s replaced by 1 / s, so its power at x is
                    // the low-pass power at 1 / x.
                    const double hpPower = lowPassPowerClosedForm(c.id, n, 1 / x);
                    EXPECT_TRUE(ZuvTest::nearRel(std::norm(lp.response(w)), lpPower, 1e-8, 1e-14))
                        << "lp n " << n << " fc " << fc << " sr " << sr << " f " << fraction;
                    EXPECT_TRUE(ZuvTest::nearRel(std::norm(hp.response(w)), hpPower, 1e-8, 1e-14))
                        << "hp n " << n << " fc " << fc << " sr " << sr << " f " << fraction;
                }
                const double expectedDb = c.id == kLinkwitzRiley ? -6.0206 : -3.0103;
                EXPECT_NEAR(db(lp.response(2 * kPi * fc)), expectedDb, 1e-4) << n;
                EXPECT_NEAR(db(hp.response(2 * kPi * fc)), expectedDb, 1e-4) << n;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(IirCrossover, IirCrossoverClosedForm,
                         ::testing::Values(Characteristic{kButterworth, 16, 1}, Characteristic{kCritical, 16, 1},
                                           Characteristic{kLinkwitzRiley, 16, 2}));

TEST(IirCrossover, BesselFollowsItsTable)
{
    // Denominator polynomials of the Bessel table rows.
    const double table[10][5][2] = {
        {{1.0, 0.0}},
        {{1.3617, 0.618}},
        {{0.756, 0.0}, {0.9996, 0.4772}},
        {{1.3397, 0.4889}, {0.7743, 0.389}},
        {{0.6656, 0.0}, {1.1402, 0.4128}, {0.6216, 0.3245}},
        {{1.2217, 0.3887}, {0.9686, 0.3505}, {0.5131, 0.2756}},
        {{0.5937, 0.0}, {1.0944, 0.3395}, {0.8304, 0.3011}, {0.4332, 0.2381}},
        {{1.1112, 0.3162}, {0.9754, 0.2979}, {0.7202, 0.2621}, {0.3728, 0.2087}},
        {{0.5386, 0.0}, {1.0244, 0.2834}, {0.871, 0.2636}, {0.632, 0.2311}, {0.3257, 0.1854}},
        {{1.0215, 0.265}, {0.9393, 0.2549}, {0.7815, 0.2351}, {0.5604, 0.2059}, {0.2883, 0.1665}},
    };
    const double sr = 48000.0;
    const double fc = 2000.0;
    const SamplingMetaData grid(sr, 8193);
    for (int n = 1; n <= 10; ++n) {
        const IirFilter lp(fc, 0, kBessel, n, grid);
        const IirFilter hp(fc, 1, kBessel, n, grid);
        for (const double fraction : {0.001, 0.03, fc / sr, 0.3, 0.49}) {
            const double w = 2 * kPi * fraction * sr;
            // On the frequency axis s is purely imaginary; the fraction fc / sr gives s = j, the
            // cutoff itself.
            const std::complex<double> s(0.0, omegaRatio(w, fc, sr));
            std::complex<double> lpExpected = 1.0;
            std::complex<double> hpExpected = 1.0;
            // Row n - 1 belongs to order n, and each pair stands for 1 + a * s + b * s^2, with b =
            // 0 for a first-order section. Entries from (n + 1) / 2 on are only zero padding and
            // are not read.
            for (int k = 0; k < (n + 1) / 2; ++k) {
                const double a = table[n - 1][k][0];
                const double b = table[n - 1][k][1];
                lpExpected /= 1.0 + a * s + b * s * s;
                hpExpected /= 1.0 + a / s + b / (s * s);
            }
            // The complex difference is tested, so a phase error fails as well, which a comparison
            // of magnitudes would miss.
            EXPECT_LE(std::abs(lp.response(w) - lpExpected), 1e-9) << n << " " << fraction;
            EXPECT_LE(std::abs(hp.response(w) - hpExpected), 1e-9) << n << " " << fraction;
        }
        // The table is normalised to about 3 dB down at the cutoff.
        EXPECT_NEAR(db(lp.response(2 * kPi * fc)), -3.0103, 0.01) << n;
    }
}

TEST(IirCrossover, ComputedBesselSectionsMatchTheTextbookAndTheTable)
{
    // Textbook values of the 3 dB normalised Bessel low passes of orders 2 to 4.
    const std::vector<std::vector<std::pair<double, double>>> textbook = {
        {{1.3617, 0.6180}},
        {{0.7560, 0.0}, {0.9996, 0.4772}},
        {{1.3397, 0.4889}, {0.7743, 0.3890}},
    };
    for (int n = 2; n <= 4; ++n) {
        const auto sections = IirFilter::besselSections(n);
        ASSERT_EQ(sections.size(), textbook[size_t(n - 2)].size()) << n;
        for (size_t k = 0; k < sections.size(); ++k) {
            EXPECT_NEAR(sections[k].first, textbook[size_t(n - 2)][k].first, 1e-4) << n << " " << k;
            EXPECT_NEAR(sections[k].second, textbook[size_t(n - 2)][k].second, 1e-4) << n << " " << k;
        }
    }
    // The tabulated orders agree with the computation to the table's digits.
    for (int n = 1; n <= 10; ++n) {
        const auto sections = IirFilter::besselSections(n);
        // sectionPolynomial counts sections from 1 while the vector starts at 0, hence k - 1
        // below. Both list the first-order section of an odd order first.
        for (int k = 1; k <= (n + 1) / 2; ++k) {
            const auto [a, b] = IirFilter::sectionPolynomial(n, k, kBessel);
            EXPECT_NEAR(sections[size_t(k - 1)].first, a, 2e-4) << n << " " << k;
            EXPECT_NEAR(sections[size_t(k - 1)].second, b, 2e-4) << n << " " << k;
        }
    }
    EXPECT_THROW(IirFilter::besselSections(0), std::domain_error);
    EXPECT_THROW(IirFilter::besselSections(33), std::domain_error);
}

TEST(IirCrossover, BesselFiltersOfEveryDefinitionOrderAreFinite)
{
    const double sr = 48000.0;
    const double fc = 1000.0;
    const SamplingMetaData grid(sr, 8193);
    // Orders 1 to 10 are covered by the table test, so this loop goes on from 11.
    for (int n = 11; n <= IirFilter::maxBesselOrder; ++n) {
        SCOPED_TRACE(n);
        const IirFilter lp(fc, 0, kBessel, n, grid);
        const IirFilter hp(fc, 1, kBessel, n, grid);
        ASSERT_EQ(lp.sections().size(), size_t((n + 1) / 2));
        for (const double f : {10.0, 100.0, 999.0, 5000.0, 20000.0}) {
            const std::complex<double> l = lp.response(2 * kPi * f);
            const std::complex<double> h = hp.response(2 * kPi * f);
            EXPECT_TRUE(std::isfinite(l.real()) && std::isfinite(l.imag())) << f;
            EXPECT_TRUE(std::isfinite(h.real()) && std::isfinite(h.imag())) << f;
        }
        // The normalisation puts 3.01 dB of attenuation at the cutoff, for both passes.
        EXPECT_NEAR(db(lp.response(2 * kPi * fc)), -3.0103, 1e-3);
        // At the cutoff s = j, and 1 / s = -j gives the same magnitude, so both passes share one
        // expected value.
        EXPECT_NEAR(db(hp.response(2 * kPi * fc)), -3.0103, 1e-3);
        EXPECT_NEAR(std::abs(lp.response(2 * kPi * 10.0)), 1.0, 1e-3);
    }
    EXPECT_THROW(IirFilter(fc, 0, kBessel, 33, grid), std::domain_error);
}

TEST(IirCrossover, SectionLayout)
{
    const SamplingMetaData grid = standardGrid();
    struct Case
    {
        int characteristic;
        int order;
        int passType;
        // In the cases below 0 and 1 are the first- and second-order low pass, 2 and 3 the first-
        // and second-order high pass.
        std::vector<int> types;
        // Equals sqrt(b) / a of the section polynomial, so a first-order section with b = 0 has
        // quality 0.
        std::vector<double> qualities;
    };
    // Linkwitz-Riley 6 is a third-order Butterworth filter used twice: the two first-order
    // sections merge into one second-order section of quality 0.5, and the section of quality 1
    // appears twice.
    const Case cases[] = {
        {kButterworth, 2, 0, {1}, {1 / std::sqrt(2.0)}},
        {kButterworth, 3, 0, {0, 1}, {0.0, 1.0}},
        {kLinkwitzRiley, 4, 0, {1, 1}, {1 / std::sqrt(2.0), 1 / std::sqrt(2.0)}},
        {kLinkwitzRiley, 2, 1, {3}, {0.5}},
        {kLinkwitzRiley, 6, 0, {1, 1, 1}, {0.5, 1.0, 1.0}},
        {kBessel, 3, 1, {2, 3}, {0.0, std::sqrt(0.4772) / 0.9996}},
        {kCritical, 2, 0, {1}, {0.5}},
    };
    for (const Case &c : cases) {
        const IirFilter f(1000.0, c.passType, c.characteristic, c.order, grid);
        ASSERT_EQ(f.sections().size(), c.types.size()) << c.characteristic << " " << c.order;
        for (std::size_t i = 0; i < c.types.size(); ++i) {
            EXPECT_EQ(f.sections()[i]->param().eqtype, c.types[i]) << c.characteristic << " " << c.order;
            EXPECT_NEAR(f.sections()[i]->param().quality, c.qualities[i], 1e-12) << c.characteristic << " " << c.order;
            EXPECT_EQ(f.sections()[i]->grid(), grid);
        }
    }
    // Critical order 2 is (1 + c s)^2 with c = sqrt(sqrt(2) - 1).
    const auto [a, b] = IirFilter::sectionPolynomial(2, 1, kCritical);
    // c is about 0.6436, which makes a about 1.2872 and b about 0.4142.
    const double c = std::sqrt(std::sqrt(2.0) - 1);
    EXPECT_NEAR(a, 2 * c, 1e-15);
    EXPECT_NEAR(b, c * c, 1e-15);
}

TEST(IirCrossover, LinkwitzRileyPairSumsToAllPass)
{
    // For orders divisible by 4 both passes are in phase. At order 2 the plain sum would be (1 +
    // s^2) / (1 + s)^2, which vanishes at the cutoff s = j.
    for (const int n : {4, 8}) {
        const IirFilter lp(1000.0, 0, kLinkwitzRiley, n, standardGrid());
        const IirFilter hp(1000.0, 1, kLinkwitzRiley, n, standardGrid());
        const auto rl = lp.responses();
        const auto rh = hp.responses();
        // Comparing i + 1 with the size leaves out the last grid point and cannot wrap around for
        // an empty vector, as size() - 1 would.
        for (std::size_t i = 0; i + 1 < rl.size(); ++i)
            ASSERT_NEAR(std::abs(rl[i] + rh[i]), 1.0f, 1e-5f) << n << " " << i;
        EXPECT_NEAR(std::abs(lp.response(2 * kPi * 1000.0)), 0.5, 1e-12);
    }
}

TEST(IirCrossover, CutoffNearNyquistKeepsSectionsBelowIt)
{
    const double sr = 48000.0;
    for (const int characteristic : {kCritical, kBessel, kButterworth, kLinkwitzRiley}) {
        for (const int passType : {0, 1}) {
            // Sections have corner frequencies of their own. For critical order 8, b is 2^(1/8) -
            // 1 = 0.0905, and scaling 23999 Hz directly by 1 / sqrt(b) would give about 79.8 kHz,
            // far above Nyquist.
            const IirFilter f(23999.0, passType, characteristic, 8, SamplingMetaData(sr, 8193));
            for (const auto &section : f.sections()) {
                EXPECT_LT(section->param().frequency, sr / 2);
                EXPECT_GT(section->param().frequency, 0.0);
            }
        }
    }
}

TEST(IirCrossover, OrderBelowOneIsFlat)
{
    const IirFilter f(1000.0, 0, kButterworth, 0, standardGrid());
    EXPECT_TRUE(f.sections().empty());
    // With no sections the response is an empty product, exactly 1, so no tolerance is needed.
    EXPECT_EQ(f.response(1234.0), std::complex<double>(1.0, 0.0));
    EXPECT_EQ(f.latency(), 0.0);
    EXPECT_EQ(f.order(), 0);
    EXPECT_EQ(f.frequency(), 1000.0);
    EXPECT_EQ(f.characteristic(), kButterworth);
    EXPECT_EQ(f.passType(), 0);
}

TEST(IirCrossover, IsValidOrder)
{
    struct Case
    {
        int characteristic;
        int order;
        bool valid;
    };
    // Bessel ends at 10 here although the constructor also builds higher orders, so a false result
    // does not mean that construction throws. Linkwitz-Riley accepts only even orders.
    const Case cases[] = {
        {kBessel, 11, false}, {kBessel, 10, true}, {kBessel, 1, true},
        {kLinkwitzRiley, 3, false}, {kLinkwitzRiley, 2, true}, {kLinkwitzRiley, 16, true},
        {kButterworth, 0, false}, {kButterworth, 16, true}, {kButterworth, -2, false},
        {kCritical, 7, true}, {4, 2, false}, {-1, 2, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IirFilter::isValidOrder(c.characteristic, c.order), c.valid) << c.characteristic << " " << c.order;
}

TEST(IirCrossover, UnknownCharacteristicThrowsPlainString)
{
    for (const int characteristic : {4, -1}) {
        // The exception is a plain string, not a std::exception, so callers need a handler for
        // const char * to catch it.
        try {
            IirFilter f(1000.0, 0, characteristic, 2, standardGrid());
            ADD_FAILURE() << "no throw for " << characteristic;
        } catch (const char *message) {
            EXPECT_STREQ(message, "Logical error: Unknown filter type!");
        }
    }
}
