#pragma once

#include <cstddef>

namespace Tebik {

/*!
 * Elementary functions over arrays, written so that the compiler turns them
 * into vector instructions: the arrays are processed in whole lanes of
 * kLanes values without branches inside a lane, where the standard library
 * evaluates one value at a time. Every array holds paddedLength(n) values;
 * the values past n are computed like the others, so padding must hold
 * harmless finite numbers (zeros). Results never overlap the arguments.
 */
namespace VectorMath {

//! Values processed together; arrays are padded to a multiple of it.
inline constexpr std::size_t kLanes = 8;

//! n rounded up to whole lanes.
constexpr std::size_t paddedLength(std::size_t n)
{
    return (n + kLanes - 1) / kLanes * kLanes;
}

/*!
 * s = sin(x) and c = cos(x), within a few 1e-16 of the exact values for |x|
 * below 2^20 (about a million radians); a group of lanes with a value
 * beyond falls back to the standard functions.
 */
void sinCos(const double *__restrict x, std::size_t n, double *__restrict s, double *__restrict c);

//! y = exp(x) for x up to 0, to a few units in the last place; x below -700 gives exp(-700).
void expOfNonPositive(const double *__restrict x, std::size_t n, double *__restrict y);

/*!
 * d = 2 J1(u) / u, the directivity of a circular piston, for u >= 0, and 1
 * at u = 0 (the limit on the piston's axis). J1 is the double-precision
 * rational approximation of the integer-order Bessel function that the
 * point-by-point piston model uses, so both agree to a few units in the last
 * place.
 */
void pistonDirectivity(const double *__restrict u, std::size_t n, double *__restrict d);

/*!
 * Where a point lies from each of n pistons: r its distance from the
 * piston's centre and sinTheta the sine of its angle off the piston's axis
 * (x), 0 within 1e-7 of the centre. frames holds twelve rows of stride
 * values each: the rotation of every piston's frame row after row, then its
 * offset, so that local = rotation * point + offset. Zero frames, as
 * padding, give r = 0.
 */
void pistonGeometry(const double *__restrict frames, std::size_t stride, double x, double y, double z, std::size_t n,
                    double *__restrict r, double *__restrict sinTheta);

/*!
 * The pressures of n pistons at one wave number k, from their geometry and
 * radii, each scaled by a complex amplitude:
 * amplitude * 2 J1(k a sinTheta) / (k a sinTheta) * exp(-absorption r) / r
 * * exp(i (pi/2 - k r)), and 0 at r = 0. absorption is in neper per metre
 * (0: none). The pistons fill the lanes, so one frequency at a time costs no
 * more per piston than many frequencies of one piston. scratch holds five
 * times paddedLength(n) values.
 */
void pistonPressures(const double *__restrict r, const double *__restrict sinTheta, const double *__restrict radius,
                     const double *__restrict amplitudeRe, const double *__restrict amplitudeIm, double k,
                     double absorption, std::size_t n, double *__restrict re, double *__restrict im,
                     double *__restrict scratch);

} // namespace VectorMath

} // namespace Tebik
