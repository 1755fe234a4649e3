/*
 * Turns a band's frequency, type, quality and gain into digital coefficients and evaluates them at
 * a frequency. design() picks an analog prototype, swaps its two halves for a cut, applies the
 * bilinear transform, and finally reduces first-order types or replaces nearly flat bands. The
 * constructors run it once, so response() only forms two phasors and passes them with the stored
 * coefficients to responseAt().
 */
#include "tebik/dsp/filters/biquadfilter.h"

#include "tebik/dsp/kernels/dspmath.h"
#include "tebik/preset/tree/treeitem.h"
#include "tebik/preset/tree/treeitemhelpers.h"

#include <cmath>
#include <limits>
#include <utility>

namespace Tebik {

namespace {

// A nominally flat band is not exactly 1; stored filters depend on this value.
constexpr double kFlatGain = 1.000000238;
constexpr double kFlatThresholdDb = 0.01;

struct Prototype
{
    // Numerator B2 s^2 + B1 s + B0 over denominator A2 s^2 + A1 s + A0.
    double B2, B1, B0, A2, A1, A0;
};

bool hasGain(int type)
{
    switch (static_cast<BiquadType>(type)) {
    case BiquadType::Bell:
    case BiquadType::LSH6:
    case BiquadType::LSH12:
    case BiquadType::HSH6:
    case BiquadType::HSH12:
        return true;
    default:
        return false;
    }
}

bool isFirstOrder(int type)
{
    switch (static_cast<BiquadType>(type)) {
    case BiquadType::LP6:
    case BiquadType::HP6:
    case BiquadType::LSH6:
    case BiquadType::HSH6:
    case BiquadType::AP6:
        return true;
    default:
        return false;
    }
}

// Analog prototype, s normalised so that s = j lies at f0.
Prototype prototype(int type, double Q, double A, double cosTheta)
{
    // A, at least 1 here, is reached at s = 0 by low shelves, at infinite s by high shelves and at
    // s = j by the bell.
    switch (type) {
    case 0: return {0, 0, 1, 0, 1, 1};
    case 1: return {0, 0, 1, 1, 1 / Q, 1};
    case 2: return {0, 1, 0, 0, 1, 1};
    case 3: return {1, 0, 0, 1, 1 / Q, 1};
    case 4: return {1, A / (Q * cosTheta), 1, 1, 1 / (Q * cosTheta), 1};
    case 5: return {0, 1, A, 0, 1, 1};
    case 6: return {1, std::sqrt(A) / Q, A, 1, 1 / Q, 1};
    case 7: return {0, A, 1, 0, 1, 1};
    case 8: return {A, std::sqrt(A) / Q, 1, 1, 1 / Q, 1};
    case 9: return {0, -1, 1, 0, 1, 1};
    case 10: return {1, -1 / Q, 1, 1, 1 / Q, 1};
    default: throw "Illegal Biquad Type";
    }
}

} // namespace

BiquadFilter::BiquadFilter(const BiquadParam &param, const SamplingMetaData &grid)
    : Filter(grid)
    , mParam(param)
    , mCoefficients(design(param, grid.sr))
{
}

BiquadFilter::BiquadFilter(double frequency, int eqtype, double quality, double gain,
                           const SamplingMetaData &grid)
    : BiquadFilter(BiquadParam{frequency, eqtype, quality, gain}, grid)
{
}

BiquadFilter::Coefficients BiquadFilter::design(const BiquadParam &param, double sr)
{
    const int type = param.eqtype;
    const double theta = kPi * param.frequency / sr;
    const double A = std::pow(10.0, std::abs(param.gain) / 20.0);
    const double t = std::tan(theta);

    Prototype p = prototype(type, param.quality, A, std::cos(theta));
    // A was taken from the absolute gain, so the sign takes effect only here: -6 dB gives A =
    // 1.995, and the swapped bell has 1 / 1.995 = 0.501 at its centre.
    if (hasGain(type) && param.gain < 0) {
        // A cut is the exact inverse of the boost of the same size.
        std::swap(p.B2, p.A2);
        std::swap(p.B1, p.A1);
        std::swap(p.B0, p.A0);
    }

    // Substitutes s = (1 - z^-1) / (t (1 + z^-1)) and multiplies out; dividing by N makes the
    // leading denominator coefficient 1.
    const double t2 = t * t;
    const double N = p.A0 * t2 + p.A1 * t + p.A2;
    Coefficients c;
    c.a1 = 2 * (p.A0 * t2 - p.A2) / N;
    c.a2 = (p.A0 * t2 - p.A1 * t + p.A2) / N;
    c.b0 = (p.B0 * t2 + p.B1 * t + p.B2) / N;
    c.b1 = 2 * (p.B0 * t2 - p.B2) / N;
    c.b2 = (p.B0 * t2 - p.B1 * t + p.B2) / N;

    // With B2 = A2 = 0, b1 equals b0 + b2, hence the factor. LP6 at t = 1 goes from b = 0.5, 1,
    // 0.5 to 0.5, 0.5. The second-order terms must be copied before they are zeroed.
    if (isFirstOrder(type)) {
        // The second-order form holds the common factor (1 + z^-1); drop it.
        c.b1 = c.b2;
        c.a1 = c.a2;
        c.b2 = 0.0;
        c.a2 = 0.0;
    }

    // The type test matters: passes and all-passes ignore gain and would otherwise turn flat at 0
    // dB.
    if (hasGain(type) && std::abs(param.gain) < kFlatThresholdDb)
        c = {0.0, 0.0, kFlatGain, 0.0, 0.0};
    return c;
}

std::complex<double> BiquadFilter::response(double omega) const
{
    const double x = omega / grid().sr;
    const std::complex<double> z1 = std::polar(1.0, -x);
    const std::complex<double> z2 = std::polar(1.0, -2 * x);
    return responseAt(mCoefficients, z1, z2);
}

std::complex<double> BiquadFilter::responseAt(const Coefficients &c, std::complex<double> z1, std::complex<double> z2)
{
    const std::complex<double> num = c.b0 + c.b1 * z1 + c.b2 * z2;
    const std::complex<double> den = 1.0 + c.a1 * z1 + c.a2 * z2;
    if (std::isnan(den.real()) || std::isnan(den.imag()) || den == 0.0) {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        return {nan, nan};
    }
    return num / den;
}

void BiquadFilter::writeToItem(TreeItem *item) const
{
    eqBandToItem({mParam, true}, *item);
}

} // namespace Tebik
