#pragma once

#include <QtGlobal>

#include <cstddef>
#include <random>

namespace Tebik {

/*!
 * The random source of one search run: a seeded 64-bit Mersenne twister with
 * its own conversions, so a seed gives the same numbers on every standard
 * library. Never shared between runs; the process-wide rand() is not touched.
 */
class OptimRandom
{
public:
    explicit OptimRandom(quint64 seed);

    //! Uniform in [0, 1), 53 random bits.
    double uniform();
    //! Uniform in [a, b]; a when b <= a.
    double uniform(double a, double b);
    //! Uniform integer in [0, count); count must be positive.
    std::size_t index(std::size_t count);

private:
    std::mt19937_64 mEngine;
};

} // namespace Tebik
