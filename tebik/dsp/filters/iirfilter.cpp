/*
 * Builds a high or low pass as a cascade of biquad sections whose responses are multiplied. For
 * each section the constructor asks sectionPolynomial() for a normalised pair (a, b), converts it
 * to a frequency and a quality, and creates a BiquadFilter from them. The pairs come from closed
 * formulas, except for Bessel filters, which use a table for low orders and numerically found
 * poles for higher ones. Those higher orders are computed together on first use and shared from
 * then on.
 */
#include "tebik/dsp/filters/iirfilter.h"

#include "tebik/dsp/kernels/dspmath.h"
#include "tebik/preset/tree/treeitem.h"

#include <armadillo>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <stdexcept>
#include <string>

namespace Tebik {

namespace {

// Row n - 1, column k - 1 of the table holds a and b of section k in 1 + a s + b s^2; b = 0 marks
// the first-order section of odd orders. isValidOrder() stops at this order, while
// sectionPolynomial() goes on to maxBesselOrder.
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

using LongComplex = std::complex<long double>;

//! The reverse Bessel polynomial of order n in x = s / sigma, made monic:
//! coefficient k is c_k sigma^(k - n), c_k = (2n - k)! / (2^(n - k) k! (n - k)!).
//! sigma = c_0^(1/n) keeps the roots near the unit circle for every order.
std::vector<long double> scaledBesselPolynomial(int n, long double &sigma)
{
    std::vector<long double> c(static_cast<size_t>(n) + 1);
    c[static_cast<size_t>(n)] = 1.0L;
    // Each coefficient follows from the one above it, so no factorials are formed. Order 2 gives
    // 1, 3, 3 from the top down; with sigma = sqrt(3) these become 1, 1.732, 1.
    for (int k = n - 1; k >= 0; --k)
        c[static_cast<size_t>(k)] = c[static_cast<size_t>(k) + 1] * (2.0L * n - k) * (k + 1.0L) / (2.0L * (n - k));
    sigma = std::pow(c[0], 1.0L / n);
    for (int k = 0; k <= n; ++k)
        c[static_cast<size_t>(k)] *= std::pow(sigma, static_cast<long double>(k - n));
    return c;
}

LongComplex evaluate(const std::vector<long double> &coefficients, LongComplex x, LongComplex &derivative)
{
    LongComplex value = 0.0L;
    derivative = 0.0L;
    for (auto c = coefficients.rbegin(); c != coefficients.rend(); ++c) {
        // Horner's scheme for both results; the derivative must be updated first because it needs
        // the value from before this step.
        derivative = derivative * x + value;
        value = value * x + *c;
    }
    return value;
}

//! log |H(j w)| of the all-pole low pass with these poles and H(0) = 1.
double logMagnitude(const std::vector<std::complex<double>> &poles, double w)
{
    double sum = 0.0;
    // The log |p| term makes each pole's factor 1 at w = 0.
    for (const std::complex<double> &p : poles)
        sum += std::log(std::abs(p)) - std::log(std::abs(std::complex<double>(0.0, w) - p));
    return sum;
}

std::vector<std::pair<double, double>> computeBesselSections(int n)
{
    long double sigma = 1.0L;
    const std::vector<long double> polynomial = scaledBesselPolynomial(n, sigma);
    // Companion matrix: the negated coefficients in the first row and ones below the diagonal make
    // its eigenvalues the roots of the monic polynomial.
    arma::mat companion(static_cast<arma::uword>(n), static_cast<arma::uword>(n), arma::fill::zeros);
    for (int k = 0; k < n; ++k)
        companion(0, static_cast<arma::uword>(k)) = -static_cast<double>(polynomial[static_cast<size_t>(n - 1 - k)]);
    for (int k = 1; k < n; ++k)
        companion(static_cast<arma::uword>(k), static_cast<arma::uword>(k - 1)) = 1.0;
    arma::cx_vec roots;
    if (!arma::eig_gen(roots, companion))
        throw std::domain_error("The poles of the Bessel filter of order " + std::to_string(n)
                                + " could not be computed");

    std::vector<std::complex<double>> poles;
    for (const std::complex<double> &root : roots) {
        // Newton steps in extended precision take the eigenvalues to the roots.
        LongComplex x(root.real(), root.imag());
        for (int step = 0; step < 8; ++step) {
            LongComplex derivative;
            const LongComplex value = evaluate(polynomial, x, derivative);
            // Stops rather than divide by zero, keeping the root reached so far.
            if (derivative == LongComplex(0.0L))
                break;
            x -= value / derivative;
        }
        // The roots were found in x = s / sigma; this returns them to s.
        x *= sigma;
        poles.emplace_back(static_cast<double>(x.real()), static_cast<double>(x.imag()));
    }

    // Bisection for the 3.01 dB point, which the sections are scaled to.
    const double target = -0.5 * std::log(2.0);
    // The magnitude at low stays above the target and at high at or below it. high is doubled
    // until that holds, and the step limit ends the loop even if rounding keeps the interval from
    // shrinking enough.
    double low = 0.0;
    double high = 1.0;
    while (logMagnitude(poles, high) > target)
        high *= 2.0;
    for (int step = 0; step < 200 && high - low > 1e-15 * high; ++step) {
        const double middle = 0.5 * (low + high);
        (logMagnitude(poles, middle) > target ? low : high) = middle;
    }
    const double cutoff = 0.5 * (low + high);

    std::vector<std::pair<double, double>> sections;
    std::vector<std::pair<double, double>> pairs;
    // An odd order has one real pole. Rounding may leave it a small imaginary part, so the pole
    // nearest the real axis is taken instead of testing for zero. The pointer refers into poles,
    // which must not change while it is in use.
    const std::complex<double> *realPole = nullptr;
    for (const std::complex<double> &pole : poles) {
        if (n % 2 == 1 && (!realPole || std::abs(pole.imag()) < std::abs(realPole->imag())))
            realPole = &pole;
    }
    for (const std::complex<double> &pole : poles) {
        // One pole stands for its conjugate pair, so the lower half is skipped.
        if (&pole == realPole || pole.imag() <= 0.0)
            continue;
        const std::complex<double> p = pole / cutoff;
        const double magnitude2 = std::norm(p);
        // Multiplying (1 - s/p) by its conjugate factor gives a = -2 Re(p) / |p|^2 and b = 1 /
        // |p|^2. Order 2 has |p|^2 = 3 before scaling and a cutoff of 1.3617, hence a = 1.3617 and
        // b = 0.618, as in the table.
        pairs.emplace_back(-2.0 * p.real() / magnitude2, 1.0 / magnitude2);
    }
    if (realPole)
        sections.emplace_back(-cutoff / realPole->real(), 0.0);
    // Ascending quality sqrt(b) / a, with the real pole ahead of the pairs, is the table's order
    // too.
    std::sort(pairs.begin(), pairs.end(), [](const std::pair<double, double> &x, const std::pair<double, double> &y) {
        return std::sqrt(x.second) / x.first < std::sqrt(y.second) / y.first;
    });
    sections.insert(sections.end(), pairs.begin(), pairs.end());
    // Catches a pole put in the wrong group, which would leave too few or too many sections.
    if (static_cast<int>(sections.size()) != (n + 1) / 2)
        throw std::domain_error("The poles of the Bessel filter of order " + std::to_string(n)
                                + " do not form its sections");
    return sections;
}

//! The computed sections of the orders above the table, built once.
const std::vector<std::pair<double, double>> &computedBesselSections(int n)
{
    // The language makes this initialisation run once even with concurrent callers. Entries up to
    // the table's last order stay empty, so callers must ask only for higher ones.
    static const std::array<std::vector<std::pair<double, double>>, IirFilter::maxBesselOrder + 1> sections = [] {
        std::array<std::vector<std::pair<double, double>>, IirFilter::maxBesselOrder + 1> all;
        for (int order = kMaxBesselOrder + 1; order <= IirFilter::maxBesselOrder; ++order)
            all[static_cast<size_t>(order)] = computeBesselSections(order);
        return all;
    }();
    return sections[static_cast<size_t>(n)];
}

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
    const double tanTheta = std::tan(kPi * frequency / sr);
    const bool lowPass = passType == 0;
    // Rounds up so that an odd order gets its first-order section: order 5 gives 3 sections. Below
    // order 1 the cascade stays empty and response() returns 1.
    for (int k = 1; k <= (order + 1) / 2; ++k) {
        const auto [a, b] = sectionPolynomial(order, k, characteristic);
        double w;
        double q;
        if (b > 0 && a > 0) {
            w = std::sqrt(b);
            q = std::sqrt(b) / a;
        } else {
            // For b = 0 the corner depends on a alone, and q becomes 0, which the first-order
            // prototypes do not read.
            w = a;
            q = std::sqrt(b) / a;
        }
        // BiquadFilter prewarps its own frequency, so the shift by w is made on the tangent and
        // converted back. A high pass mirrors the low pass, so it multiplies where the low pass
        // divides: for w = 0.786 the tangent is scaled by 1.272 or 0.786.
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
    // Stores the parameters of the design, not the sections, which follow from them.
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
        // This type is two equal Butterworth filters of half the order in series, so the order
        // must be even.
        return order % 2 == 0;
    }
    return false;
}

std::pair<double, double> IirFilter::sectionPolynomial(int order, int section, int characteristic)
{
    const int n = order;
    const int k = section;
    switch (static_cast<CrossoverCharacteristic>(characteristic)) {
    case CrossoverCharacteristic::Critical: {
        // All n real poles coincide, and (1 + c^2)^n = 2 puts the 3 dB point at the cutoff. For n
        // = 2, c = 0.644 and the section is 1.287, 0.414.
        const double c = std::sqrt(std::pow(2.0, 1.0 / n) - 1.0);
        if (n % 2 == 1 && k == 1)
            return {c, 0.0};
        return {2 * c, c * c};
    }
    case CrossoverCharacteristic::Bessel:
        if (n > maxBesselOrder)
            throw std::domain_error("Bessel filters above order " + std::to_string(maxBesselOrder)
                                    + " cannot be built");
        if (n < 1 || k < 1 || k > (n + 1) / 2)
            return {0.0, 0.0};
        // The editors offer the tabulated orders; definitions may ask for higher ones.
        if (n > kMaxBesselOrder)
            return computedBesselSections(n)[static_cast<size_t>(k - 1)];
        return {kBessel[n - 1][k - 1][0], kBessel[n - 1][k - 1][1]};
    case CrossoverCharacteristic::Butterworth:
        // Even orders have only pole pairs: n = 4 gives a = 1.848 and 0.765. Odd orders start with
        // the real pole: n = 3 gives (1, 0), then a = 1.
        if (n % 2 == 0)
            return {2 * std::cos((2 * k - 1) * kPi / (2 * n)), 1.0};
        if (k == 1)
            return {1.0, 0.0};
        return {2 * std::cos((k - 1) * kPi / n), 1.0};
    case CrossoverCharacteristic::LinkwitzRiley: {
        // An even half order repeats its sections: for n = 4 both k = 1 and k = 2 map to kk = 1, a
        // = 1.414.
        if (n % 4 == 0) {
            const int kk = k <= n / 4 ? k : k - n / 4;
            return {2 * std::cos((2 * kk - 1) * kPi / n), 1.0};
        }
        // An odd half order has one real pole in each half, and the two merge into (1 + s)^2. The
        // rest repeat: for n = 6, k = 2 and k = 3 both give a = 1.
        if (k == 1)
            return {2.0, 1.0};
        const int kk = k <= (n + 2) / 4 ? k : k - n / 4;
        return {2 * std::cos((2 * kk - 2) * kPi / n), 1.0};
    }
    }
    throw "Logical error: Unknown filter type!";
}

std::vector<std::pair<double, double>> IirFilter::besselSections(int order)
{
    if (order < 1 || order > maxBesselOrder)
        throw std::domain_error("No Bessel filter of order " + std::to_string(order));
    if (order > kMaxBesselOrder)
        return computedBesselSections(order);
    // Tabulated orders are computed afresh here, so the results carry more digits than the table
    // sectionPolynomial() reads.
    return computeBesselSections(order);
}

} // namespace Tebik
