#include "tebik/dsp/optim/optimrandom.h"

#include <algorithm>
#include <stdexcept>

namespace Tebik {

OptimRandom::OptimRandom(quint64 seed)
    : mEngine(seed)
{
}

double OptimRandom::uniform()
{
    return static_cast<double>(mEngine() >> 11) * (1.0 / 9007199254740992.0);
}

double OptimRandom::uniform(double a, double b)
{
    return b <= a ? a : a + (b - a) * uniform();
}

std::size_t OptimRandom::index(std::size_t count)
{
    if (count == 0)
        throw std::invalid_argument("OptimRandom::index needs a positive count");
    const std::size_t i = static_cast<std::size_t>(uniform() * static_cast<double>(count));
    return std::min(i, count - 1);
}

} // namespace Tebik
