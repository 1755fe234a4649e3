#pragma once

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

namespace Tebik {
struct ComplexCurve;
}

namespace Tebil {

/*!
 * The first and the last index whose value exceeds \a ratio times the
 * largest value; none when no value does (no values, all zero, or NaN).
 */
std::optional<std::pair<std::size_t, std::size_t>> aboveLevelBand(const std::vector<double> &values, double ratio);

/*!
 * The factor that brings the mean magnitude of the curve over its band within
 * 20 dB of the 1/6-octave smoothed peak to 1: the band's width in bins c to d
 * divided by the single-precision sum of |H| of the bins c to d - 1. None
 * when there is no such mean: no bins, a band of one bin, or a zero sum.
 */
std::optional<double> inverseMeanMagnitude(const Tebik::ComplexCurve &curve);

} // namespace Tebil
