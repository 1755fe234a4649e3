/*
 * Converts vectors between a box and the unbounded line so that a search can step freely and still
 * end inside the box. The constructor checks the bounds once; the conversions then rely on them
 * and check only the vector length.
 */
#include "tebik/dsp/optim/boundedmap.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace Tebik {

namespace {
constexpr double kEpsilon = 2.220446049250313e-16; // 2^-52
}

BoundedMap::BoundedMap(std::vector<double> lower, std::vector<double> upper)
    : mLower(std::move(lower))
    , mUpper(std::move(upper))
{
    if (mLower.size() != mUpper.size())
        throw std::invalid_argument("BoundedMap: the bound vectors differ in length");
    for (std::size_t i = 0; i < mLower.size(); ++i) {
        // Written as a negated comparison so that a NaN bound is rejected too.
        if (!(mLower[i] <= mUpper[i]))
            throw std::invalid_argument("BoundedMap: a lower bound lies above its upper bound");
    }
}

void BoundedMap::clamp(std::vector<double> &x) const
{
    if (x.size() != mLower.size())
        throw std::invalid_argument("BoundedMap: vector length differs from the bounds");
    // std::clamp would let a NaN through, so it is replaced by the lower bound.
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = std::isnan(x[i]) ? mLower[i] : std::clamp(x[i], mLower[i], mUpper[i]);
}

std::vector<double> BoundedMap::toUnbounded(const std::vector<double> &x) const
{
    std::vector<double> y = x;
    clamp(y);
    // The epsilon keeps both logarithms finite on the bounds: in a box from 0 to 1, x = 0 gives
    // about -36.04 and x = 0.5 gives 0.
    for (std::size_t i = 0; i < y.size(); ++i)
        y[i] = std::log(y[i] - mLower[i] + kEpsilon) - std::log(mUpper[i] - y[i] + kEpsilon);
    return y;
}

std::vector<double> BoundedMap::toBounded(const std::vector<double> &y) const
{
    if (y.size() != mLower.size())
        throw std::invalid_argument("BoundedMap: vector length differs from the bounds");
    std::vector<double> x(y.size());
    for (std::size_t i = 0; i < y.size(); ++i) {
        const double lo = mLower[i];
        const double hi = mUpper[i];
        const double e = std::exp(y[i]);
        // An infinite e would make the quotient below inf / inf, which is NaN.
        if (std::isinf(e) || std::isnan(y[i]))
            x[i] = std::isnan(y[i]) ? lo : hi - kEpsilon;
        else
            x[i] = (lo + kEpsilon + (hi - kEpsilon) * e) / (1.0 + e);
        // Rounding can step a hair past a bound; the box is a promise.
        x[i] = std::clamp(x[i], lo, hi);
    }
    return x;
}

} // namespace Tebik
