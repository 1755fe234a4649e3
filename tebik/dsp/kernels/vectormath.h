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

} // namespace VectorMath

} // namespace Tebik
