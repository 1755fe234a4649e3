/*
 * Turns a seed into uniform numbers and indices with one of two generators, fixed at construction.
 * FifteenBitPairs builds both from pair, Wide from the 64-bit engine. Draws advance the state, so
 * results depend on the order of calls.
 */
#include "tebik/dsp/optim/optimrandom.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace Tebik {

namespace {
constexpr double kPairMax = 1073741823.0; // 2^30 - 1, the largest v of two 15-bit draws
}

OptimRandom::OptimRandom(quint64 seed, Kind kind)
    : mKind(kind)
    , mEngine(seed)
    , mState(static_cast<std::uint32_t>(seed))
{
}

int OptimRandom::draw15()
{
    if (mKind == Kind::Wide)
        return static_cast<int>(mEngine() >> 49);
    // Unsigned arithmetic wraps modulo 2^32: state 1 becomes 1103527590 and draws 16838.
    mState = mState * 1103515245u + 12345u;
    return static_cast<int>((mState >> 16) & 0x7fffu);
}

std::uint32_t OptimRandom::pair()
{
    // Separate statements fix which draw becomes the high half.
    const std::uint32_t r1 = static_cast<std::uint32_t>(draw15());
    const std::uint32_t r2 = static_cast<std::uint32_t>(draw15());
    return (r1 << 15) | r2;
}

double OptimRandom::uniform()
{
    if (mKind == Kind::FifteenBitPairs)
        return static_cast<double>(pair()) / kPairMax;
    return static_cast<double>(mEngine() >> 11) * (1.0 / 9007199254740992.0);
}

double OptimRandom::uniform(double a, double b)
{
    // An empty range consumes no draw.
    return b <= a ? a : a + (b - a) * uniform();
}

std::size_t OptimRandom::index(std::size_t count)
{
    if (count == 0)
        throw std::invalid_argument("OptimRandom::index needs a positive count");
    if (mKind == Kind::FifteenBitPairs) {
        const double v = static_cast<double>(pair());
        const std::size_t i = static_cast<std::size_t>(std::floor(v * static_cast<double>(count) / kPairMax));
        // The largest v gives count itself, 10 for a count of 10, hence the cap.
        return std::min(i, count - 1);
    }
    const std::size_t i = static_cast<std::size_t>(uniform() * static_cast<double>(count));
    return std::min(i, count - 1);
}

} // namespace Tebik
