#pragma once

#include <vector>

namespace Tebik {

/*!
 * Maps a box [lower, upper] onto the whole real line per coordinate:
 * y = ln(x - lo + e) - ln(hi - x + e) with e = 2^-52, and back
 * x = (lo + e + (hi - e) * exp(y)) / (1 + exp(y)), hi - e when exp(y)
 * overflows. A search in y can never leave the box in x.
 */
class BoundedMap
{
public:
    //! Throws std::invalid_argument when the vectors differ in length or a lower bound exceeds its upper one.
    BoundedMap(std::vector<double> lower, std::vector<double> upper);

    std::size_t size() const { return mLower.size(); }
    const std::vector<double> &lower() const { return mLower; }
    const std::vector<double> &upper() const { return mUpper; }

    //! Box to line; x is clamped into the box first.
    std::vector<double> toUnbounded(const std::vector<double> &x) const;
    //! Line to box.
    std::vector<double> toBounded(const std::vector<double> &y) const;
    //! x clamped into the box, in place.
    void clamp(std::vector<double> &x) const;

private:
    std::vector<double> mLower;
    std::vector<double> mUpper;
};

} // namespace Tebik
