#pragma once

#include <QtGlobal>

#include <cstddef>
#include <cstdint>
#include <random>

namespace Tebik {

/*!
 * The random source of one search run, never shared between runs; the
 * process-wide rand() is not touched.
 *
 * Wide: a seeded 64-bit Mersenne twister with its own conversions, so a seed
 * gives the same numbers on every standard library.
 *
 * FifteenBitPairs: a linear congruential generator with 15-bit draws (the
 * sample generator of the C standard). Each number combines two successive
 * draws r1, r2 into v = r1 * 32768 | r2; a uniform number is v / 1073741823
 * (so 1 is reachable), an integer in [a, b] is a + floor(v (b - a + 1) /
 * 1073741823), capped at b. The beam-steering optimiser's results are defined
 * on these draws.
 */
class OptimRandom
{
public:
    enum class Kind { Wide, FifteenBitPairs };

    explicit OptimRandom(quint64 seed, Kind kind = Kind::Wide);

    Kind kind() const { return mKind; }

    //! Wide: uniform in [0, 1), 53 random bits. FifteenBitPairs: v / 1073741823, in [0, 1].
    double uniform();
    //! a + (b - a) * uniform(); a when b <= a.
    double uniform(double a, double b);
    //! Uniform integer in [0, count); count must be positive.
    std::size_t index(std::size_t count);
    //! One raw 15-bit draw, 0 ... 32767 (FifteenBitPairs only; Wide gives its top 15 bits).
    int draw15();

private:
    //! v = r1 * 32768 | r2 of two successive 15-bit draws.
    std::uint32_t pair();

    Kind mKind;
    std::mt19937_64 mEngine;
    std::uint32_t mState = 0;
};

} // namespace Tebik
