#include "tebik/dsp/kernels/vectormath.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

// Compiled on its own, fully optimised and without errno or trapping for the
// math functions (the library's CMakeLists says so): a square root that may
// set errno, or a comparison that may trap, keeps the compiler from turning a
// lane loop into vector instructions.

namespace Tebik {
namespace VectorMath {

namespace {

constexpr std::size_t L = kLanes;

// The lane loops must see every helper's body to become vector code.
#define ZUV_LANE_INLINE inline __attribute__((always_inline))

// The entry points are compiled three times on x86-64 with GCC, for the
// baseline, for processors with AVX2 and for those with AVX-512, and the
// loader picks one: more lanes per instruction where the processor has them,
// and with AVX-512 registers enough for a block's polynomials.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define ZUV_LANE_CLONES __attribute__((target_clones("arch=x86-64-v4", "arch=x86-64-v3", "default")))
#else
#define ZUV_LANE_CLONES
#endif

// x + 1.5 * 2^52 rounds x to an integer (ties to even) and leaves it in the
// low bits of the sum's pattern, for |x| below 2^51.
constexpr double kRoundingShift = 6755399441055744.0;

// pi/2 in three parts; the first two have 33 significant bits, so that q
// times them is exact for |q| below 2^20.
constexpr double kTwoOverPi = 0.63661977236758134308;
constexpr double kHalfPi1 = 1.5707963267341256;
constexpr double kHalfPi2 = 6.077100506303966e-11;
constexpr double kHalfPi3 = 2.0222662487959506e-21;
constexpr double kLargestReduced = 1048576.0;

// ln 2 in two parts; the first has 32 significant bits.
constexpr double kLog2E = 1.4426950408889634074;
constexpr double kLn2High = 0.6931471803691238;
constexpr double kLn2Low = 1.9082149292705877e-10;

ZUV_LANE_INLINE std::uint64_t bitsOf(double x)
{
    std::uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

ZUV_LANE_INLINE double fromBits(std::uint64_t b)
{
    double x;
    std::memcpy(&x, &b, sizeof x);
    return x;
}

template<std::size_t N>
ZUV_LANE_INLINE double polynomial(const double (&c)[N], double z)
{
    double p = c[N - 1];
    for (std::size_t k = N - 1; k > 0; --k)
        p = p * z + c[k - 1];
    return p;
}

// Taylor coefficients of sin(r)/r - 1 over r^2 and (cos(r) - 1 + r^2/2) over r^4, in powers of r^2:
// on |r| <= pi/4 the first omitted terms are below 1e-19.
constexpr double kSinTerms[] = {
    -1.0 / 6.0,
    1.0 / 120.0,
    -1.0 / 5040.0,
    1.0 / 362880.0,
    -1.0 / 39916800.0,
    1.0 / 6227020800.0,
    -1.0 / 1307674368000.0,
    1.0 / 355687428096000.0,
};
constexpr double kCosTerms[] = {
    1.0 / 24.0,
    -1.0 / 720.0,
    1.0 / 40320.0,
    -1.0 / 3628800.0,
    1.0 / 479001600.0,
    -1.0 / 87178291200.0,
    1.0 / 20922789888000.0,
    -1.0 / 6402373705728000.0,
};

// exp(r) on |r| <= ln(2)/2 to degree 13: the first omitted term is below 1e-17.
constexpr double kExpTerms[] = {
    1.0,
    1.0,
    1.0 / 2.0,
    1.0 / 6.0,
    1.0 / 24.0,
    1.0 / 120.0,
    1.0 / 720.0,
    1.0 / 5040.0,
    1.0 / 40320.0,
    1.0 / 362880.0,
    1.0 / 3628800.0,
    1.0 / 39916800.0,
    1.0 / 479001600.0,
    1.0 / 6227020800.0,
};

ZUV_LANE_INLINE void sinCosLanes(const double *x, double *s, double *c)
{
    for (std::size_t i = 0; i < L; ++i) {
        const double shifted = x[i] * kTwoOverPi + kRoundingShift;
        const double q = shifted - kRoundingShift;
        const std::uint64_t quadrant = bitsOf(shifted);
        const double r = ((x[i] - q * kHalfPi1) - q * kHalfPi2) - q * kHalfPi3;
        const double z = r * r;
        const double sr = r + r * z * polynomial(kSinTerms, z);
        const double cr = 1.0 - 0.5 * z + z * z * polynomial(kCosTerms, z);
        // Odd quadrants swap sine and cosine; quadrants 2 and 3 negate the sine, 1 and 2 the cosine.
        const std::uint64_t swap = std::uint64_t(0) - (quadrant & 1u);
        const std::uint64_t sb = (bitsOf(sr) & ~swap) | (bitsOf(cr) & swap);
        const std::uint64_t cb = (bitsOf(cr) & ~swap) | (bitsOf(sr) & swap);
        s[i] = fromBits(sb ^ ((quadrant & 2u) << 62));
        c[i] = fromBits(cb ^ (((quadrant + 1u) & 2u) << 62));
    }
}

ZUV_LANE_INLINE void expLanes(const double *x, double *y)
{
    for (std::size_t i = 0; i < L; ++i) {
        const double v = x[i] < -700.0 ? -700.0 : x[i];
        const double shifted = v * kLog2E + kRoundingShift;
        const double n = shifted - kRoundingShift;
        const double r = (v - n * kLn2High) - n * kLn2Low;
        const double p = polynomial(kExpTerms, r);
        // Adds n to the exponent: n is the difference of the shifted patterns, in two's complement.
        const std::uint64_t scale = (bitsOf(shifted) - bitsOf(kRoundingShift)) << 52;
        y[i] = fromBits(bitsOf(p) + scale);
    }
}

// The double-precision rational approximations of J1 of Boost.Math
// (Boost Software License 1.0), which the point-by-point piston model calls:
// (0, 4] and (4, 8] around the first two zeros, and the asymptotic form above.
constexpr double kJ1NearP[] = {-1.4258509801366645672e+11, 6.6781041261492395835e+09, -1.1548696764841276794e+08,
                               9.8062904098958257677e+05,  -4.4615792982775076130e+03, 1.0650724020080236441e+01,
                               -1.0767857011487300348e-02};
constexpr double kJ1NearQ[] = {4.1868604460820175290e+12, 4.2091902282580133541e+10, 2.0228375140097033958e+08,
                               5.9117614494174794095e+05, 1.0742272239517380498e+03, 1.0};
constexpr double kJ1MidP[] = {-1.7527881995806511112e+16, 1.6608531731299018674e+15, -3.6658018905416665164e+13,
                              3.5580665670910619166e+11,  -1.8113931269860667829e+09, 5.0793266148011179143e+06,
                              -7.5023342220781607561e+03, 4.6179191852758252278e+00};
constexpr double kJ1MidQ[] = {1.7253905888447681194e+18, 1.7128800897135812012e+16, 8.4899346165481429307e+13,
                              2.7622777286244082666e+11, 6.4872502899596389593e+08, 1.1267125065029138050e+06,
                              1.3886978985861357615e+03, 1.0};
constexpr double kJ1FarPC[] = {-4.4357578167941278571e+06, -9.9422465050776411957e+06, -6.6033732483649391093e+06,
                               -1.5235293511811373833e+06, -1.0982405543459346727e+05, -1.6116166443246101165e+03};
constexpr double kJ1FarQC[] = {-4.4357578167941278568e+06, -9.9341243899345856590e+06, -6.5853394797230870728e+06,
                               -1.5118095066341608816e+06, -1.0726385991103820119e+05, -1.4550094401904961825e+03,
                               1.0};
constexpr double kJ1FarPS[] = {3.3220913409857223519e+04, 8.5145160675335701966e+04, 6.6178836581270835179e+04,
                               1.8494262873223866797e+04, 1.7063754290207680021e+03, 3.5265133846636032186e+01};
constexpr double kJ1FarQS[] = {7.0871281941028743574e+05, 1.8194580422439972989e+06, 1.4194606696037208929e+06,
                               4.0029443582266975117e+05, 3.7890229745772202641e+04, 8.6383677696049909675e+02,
                               1.0};
constexpr double kJ1Zero1 = 3.8317059702075123156e+00;
constexpr double kJ1Zero1High = 9.810e+02 / 256.0;
constexpr double kJ1Zero1Low = -3.2527979248768438556e-04;
constexpr double kJ1Zero2 = 7.0155866698156187535e+00;
constexpr double kJ1Zero2High = 1.7960e+03 / 256.0;
constexpr double kJ1Zero2Low = -3.8330184381246462950e-05;
constexpr double kRootPi = 1.7724538509055160273;

// 2 J1(u)/u = 2 (u + z) (u - z) P(u^2)/Q(u^2) near the origin: no division by u, so u = 0 needs only its limit.
ZUV_LANE_INLINE void nearDirectivity(const double *u, double *d)
{
    for (std::size_t i = 0; i < L; ++i) {
        const double y = u[i] * u[i];
        const double value = 2.0 * (u[i] + kJ1Zero1) * ((u[i] - kJ1Zero1High) - kJ1Zero1Low)
                             * (polynomial(kJ1NearP, y) / polynomial(kJ1NearQ, y));
        // Exactly 1 on the axis, without a branch that would keep the loop from vector code: value is
        // about 1 there, so 1 - value is exact.
        d[i] = value + static_cast<double>(u[i] == 0.0) * (1.0 - value);
    }
}

ZUV_LANE_INLINE void middleDirectivity(const double *u, double *d)
{
    for (std::size_t i = 0; i < L; ++i) {
        const double y = u[i] * u[i];
        d[i] = 2.0 * (u[i] + kJ1Zero2) * ((u[i] - kJ1Zero2High) - kJ1Zero2Low)
               * (polynomial(kJ1MidP, y) / polynomial(kJ1MidQ, y));
    }
}

ZUV_LANE_INLINE void farDirectivity(const double *u, double *d)
{
    double s[L];
    double c[L];
    sinCosLanes(u, s, c);
    for (std::size_t i = 0; i < L; ++i) {
        const double y = 8.0 / u[i];
        const double y2 = y * y;
        const double rc = polynomial(kJ1FarPC, y2) / polynomial(kJ1FarQC, y2);
        const double rs = polynomial(kJ1FarPS, y2) / polynomial(kJ1FarQS, y2);
        const double factor = 1.0 / (std::sqrt(u[i]) * kRootPi);
        const double j1 = factor * (rc * (s[i] - c[i]) + y * rs * (s[i] + c[i]));
        d[i] = 2.0 * j1 / u[i];
    }
}

ZUV_LANE_INLINE void sinCosBlock(const double *x, double *s, double *c)
{
    double largest = 0.0;
    for (std::size_t j = 0; j < L; ++j)
        largest = std::max(largest, std::abs(x[j]));
    if (largest < kLargestReduced) {
        sinCosLanes(x, s, c);
        return;
    }
    // The reduction by three parts of pi/2 loses precision this far out (or the lane is not finite).
    for (std::size_t j = 0; j < L; ++j) {
        s[j] = std::sin(x[j]);
        c[j] = std::cos(x[j]);
    }
}

ZUV_LANE_INLINE void directivityBlock(const double *u, double *d)
{
    double lowest = u[0];
    double highest = u[0];
    for (std::size_t j = 1; j < L; ++j) {
        lowest = std::min(lowest, u[j]);
        highest = std::max(highest, u[j]);
    }
    // Most lanes of a block lie in one range of the approximation; only a block across a border pays for two.
    if (highest <= 4.0) {
        nearDirectivity(u, d);
    } else if (lowest > 4.0 && highest <= 8.0) {
        middleDirectivity(u, d);
    } else if (lowest > 8.0) {
        farDirectivity(u, d);
    } else {
        double near[L];
        double middle[L];
        double far[L];
        nearDirectivity(u, near);
        middleDirectivity(u, middle);
        farDirectivity(u, far);
        for (std::size_t j = 0; j < L; ++j)
            d[j] = u[j] <= 4.0 ? near[j] : (u[j] <= 8.0 ? middle[j] : far[j]);
    }
}

} // namespace

ZUV_LANE_CLONES void sinCos(const double *__restrict x, std::size_t n, double *__restrict s, double *__restrict c)
{
    const std::size_t padded = paddedLength(n);
    for (std::size_t i = 0; i < padded; i += L)
        sinCosBlock(x + i, s + i, c + i);
}

ZUV_LANE_CLONES void expOfNonPositive(const double *__restrict x, std::size_t n, double *__restrict y)
{
    const std::size_t padded = paddedLength(n);
    for (std::size_t i = 0; i < padded; i += L)
        expLanes(x + i, y + i);
}

ZUV_LANE_CLONES void pistonDirectivity(const double *__restrict u, std::size_t n, double *__restrict d)
{
    const std::size_t padded = paddedLength(n);
    for (std::size_t i = 0; i < padded; i += L)
        directivityBlock(u + i, d + i);
}

ZUV_LANE_CLONES void pistonGeometry(const double *__restrict frames, std::size_t stride, double x, double y, double z,
                                    std::size_t n, double *__restrict r, double *__restrict sinTheta)
{
    const std::size_t padded = paddedLength(n);
    const double *const f = frames;
    for (std::size_t i = 0; i < padded; ++i) {
        const double lx = f[i] * x + f[stride + i] * y + f[2 * stride + i] * z + f[9 * stride + i];
        const double ly = f[3 * stride + i] * x + f[4 * stride + i] * y + f[5 * stride + i] * z + f[10 * stride + i];
        const double lz = f[6 * stride + i] * x + f[7 * stride + i] * y + f[8 * stride + i] * z + f[11 * stride + i];
        const double distance = std::sqrt(lx * lx + ly * ly + lz * lz);
        const bool away = distance > 1e-7;
        const double divisor = away ? distance : 1.0;
        r[i] = distance;
        sinTheta[i] = away ? std::sqrt(ly * ly + lz * lz) / divisor : 0.0;
    }
}

ZUV_LANE_CLONES void pistonPressures(const double *__restrict r, const double *__restrict sinTheta,
                                     const double *__restrict radius, const double *__restrict amplitudeRe,
                                     const double *__restrict amplitudeIm, double k, double absorption, std::size_t n,
                                     double *__restrict re, double *__restrict im, double *__restrict scratch)
{
    constexpr double kHalfPi = 1.5707963267948966;
    const std::size_t padded = paddedLength(n);
    double *const u = scratch;
    double *const phase = scratch + padded;
    double *const d = scratch + 2 * padded;
    double *const s = scratch + 3 * padded;
    double *const c = scratch + 4 * padded;
    // Pass after pass over whole arrays: each loop alone becomes vector code, where one loop doing all for a
    // block of lanes is unrolled into scalar code.
    for (std::size_t i = 0; i < padded; ++i) {
        u[i] = k * radius[i] * sinTheta[i];
        phase[i] = kHalfPi - k * r[i];
    }
    for (std::size_t i = 0; i < padded; i += L)
        directivityBlock(u + i, d + i);
    for (std::size_t i = 0; i < padded; i += L)
        sinCosBlock(phase + i, s + i, c + i);
    if (absorption != 0.0) {
        for (std::size_t i = 0; i < padded; ++i)
            u[i] = -absorption * r[i];
        for (std::size_t i = 0; i < padded; i += L)
            expLanes(u + i, phase + i);
        for (std::size_t i = 0; i < padded; ++i)
            d[i] *= phase[i];
    }
    for (std::size_t i = 0; i < padded; ++i) {
        // At the centre itself there is no usable pressure: the lane gives 0 instead of dividing by 0.
        const bool away = r[i] != 0.0;
        const double scale = away ? d[i] / r[i] : 0.0;
        re[i] = (amplitudeRe[i] * c[i] - amplitudeIm[i] * s[i]) * scale;
        im[i] = (amplitudeRe[i] * s[i] + amplitudeIm[i] * c[i]) * scale;
    }
}

} // namespace VectorMath
} // namespace Tebik
