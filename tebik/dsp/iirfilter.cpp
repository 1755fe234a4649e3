/*
 * Builds a crossover as a cascade of biquads and multiplies their responses. For each section the
 * constructor takes the prototype coefficients a and b from sectionPolynomial, turns them into a
 * corner frequency and a quality, and appends a BiquadFilter. sectionPolynomial works on a cutoff
 * of 1, so the real frequency and the pass type enter only in the constructor.
 */
#include "tebik/dsp/iirfilter.h"

#include "tebik/dsp/dspmath.h"
#include "tebik/preset/tree/treeitem.h"

#include <cmath>

namespace Tebik {

namespace {

// Also limits isValidOrder, so it must grow together with the table rows; order 11 would need six
// sections, more than the second dimension holds.
constexpr int kMaxBesselOrder = 10;

// Bessel sections normalised for 3.01 dB attenuation at the cutoff.
constexpr double kBessel[kMaxBesselOrder][5][2] = {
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

} // namespace

IirFilter::IirFilter(double frequency, int passType, int characteristic, int order,
                     const SamplingMetaData &grid)
    : Filter(grid)
    , mFrequency(frequency)
    , mPassType(passType)
    , mCharacteristic(characteristic)
    , mOrder(order)
{
    const double sr = grid.sr;
    // Prewarps the cutoff for the bilinear transform. The frequency must stay below sr / 2, where
    // the tangent has its pole; at sr / 4 the value is 1.
    const double tanTheta = std::tan(kPi * frequency / sr);
    const bool lowPass = passType == 0;
    // Rounds up, so that order 5 gives three sections, one of them first order.
    for (int k = 1; k <= (order + 1) / 2; ++k) {
        const auto [a, b] = sectionPolynomial(order, k, characteristic);
        double w;
        double q;
        if (b > 0 && a > 0) {
            // 1 + a s + b s^2 has its corner at 1 / sqrt(b). Second-order Butterworth, with a =
            // 1.414 and b = 1, gives w = 1 and q = 0.707.
            w = std::sqrt(b);
            q = std::sqrt(b) / a;
        } else {
            // With b = 0 the section is 1 + a s, its corner at 1 / a, and q becomes 0.
            w = a;
            q = std::sqrt(b) / a;
        }
        // A high pass replaces s by 1 / s, so w multiplies instead of dividing. For second-order
        // Bessel (w = 0.786) at 12000 Hz and sr = 48000, the corner is about 13821 Hz as a low
        // pass and 10179 Hz as a high pass.
        const double fk = lowPass ? sr / kPi * std::atan(tanTheta / w) : sr / kPi * std::atan(w * tanTheta);
        BiquadType type;
        if (lowPass)
            type = b != 0 ? BiquadType::LP12 : BiquadType::LP6;
        else
            type = b != 0 ? BiquadType::HP12 : BiquadType::HP6;
        mSections.push_back(std::make_unique<BiquadFilter>(fk, static_cast<int>(type), q, 0.0, grid));
    }
}

IirFilter::~IirFilter() = default;

std::complex<double> IirFilter::response(double omega) const
{
    double a = 1.0;
    double b = 0.0;
    for (const auto &section : mSections) {
        const std::complex<double> v = section->response(omega);
        const double re = a * v.real() - b * v.imag();
        const double im = a * v.imag() + b * v.real();
        a = re;
        b = im;
    }
    return {a, b};
}

void IirFilter::writeToItem(TreeItem *item) const
{
    // These are the tags crossoverIirFromItem reads; the order is stored as the number itself.
    item->setChildValue(QStringLiteral("order"), mOrder);
    item->setChildValue(QStringLiteral("filtertype"), mPassType);
    item->setChildValue(QStringLiteral("characteristic"), mCharacteristic);
    item->setChildValue(QStringLiteral("frequency"), mFrequency);
    item->setChildValue(QStringLiteral("active"), true);
}

bool IirFilter::isValidOrder(int characteristic, int order)
{
    if (order < 1)
        return false;
    switch (static_cast<CrossoverCharacteristic>(characteristic)) {
    case CrossoverCharacteristic::Critical:
    case CrossoverCharacteristic::Butterworth:
        return true;
    case CrossoverCharacteristic::Bessel:
        return order <= kMaxBesselOrder;
    case CrossoverCharacteristic::LinkwitzRiley:
        // Linkwitz-Riley is a Butterworth filter of half the order applied twice, so the order
        // must be even.
        return order % 2 == 0;
    }
    // Reached for a number outside the enumeration, for which sectionPolynomial throws instead.
    return false;
}

std::pair<double, double> IirFilter::sectionPolynomial(int order, int section, int characteristic)
{
    const int n = order;
    const int k = section;
    switch (static_cast<CrossoverCharacteristic>(characteristic)) {
    case CrossoverCharacteristic::Critical: {
        // n equal real poles share the 3.01 dB at the cutoff: (1 + c^2)^n = 2. A pair is (1 + c
        // s)^2; for n = 2, c is 0.644 and the section (1.287, 0.414).
        const double c = std::sqrt(std::pow(2.0, 1.0 / n) - 1.0);
        if (n % 2 == 1 && k == 1)
            return {c, 0.0};
        return {2 * c, c * c};
    }
    case CrossoverCharacteristic::Bessel:
        // Orders without a table row are rejected by isValidOrder; never read past the table.
        if (n < 1 || n > kMaxBesselOrder || k < 1 || k > (n + 1) / 2)
            return {0.0, 0.0};
        return {kBessel[n - 1][k - 1][0], kBessel[n - 1][k - 1][1]};
    case CrossoverCharacteristic::Butterworth:
        // Even orders have only pole pairs: n = 4 gives a = 1.848 for k = 1 and 0.765 for k = 2.
        // Odd orders put the real pole first.
        if (n % 2 == 0)
            return {2 * std::cos((2 * k - 1) * kPi / (2 * n)), 1.0};
        if (k == 1)
            return {1.0, 0.0};
        return {2 * std::cos((k - 1) * kPi / n), 1.0};
    case CrossoverCharacteristic::LinkwitzRiley: {
        if (n % 4 == 0) {
            // The second half of the sections repeats the first: for n = 4 both k = 1 and k = 2
            // give a = 1.414.
            const int kk = k <= n / 4 ? k : k - n / 4;
            return {2 * std::cos((2 * kk - 1) * kPi / n), 1.0};
        }
        // The half order is odd here, so the two real poles merge into (1 + s)^2.
        if (k == 1)
            return {2.0, 1.0};
        // Maps the repeated pairs onto the same index: for n = 6, k = 2 and k = 3 both give kk = 2
        // and a = 1.
        const int kk = k <= (n + 2) / 4 ? k : k - n / 4;
        return {2 * std::cos((2 * kk - 2) * kPi / n), 1.0};
    }
    }
    // The thrown type is const char *, which a handler for std::exception does not catch.
    throw "Logical error: Unknown filter type!";
}

} // namespace Tebik
