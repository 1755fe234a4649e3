#pragma once

#include <vector>

namespace Tebik {

/*!
 * A window of n ones with a rising slope over the fraction0 share of the
 * start and a falling slope over the fraction1 share of the end. Slope type
 * 0 is a raised cosine (Tukey), 1 a Planck taper; other types leave ones.
 */
std::vector<float> makeTaperWindow(unsigned n, int type0, float fraction0, int type1, float fraction1);

/*!
 * The falling half of a 2n-sample window with raised-cosine slopes over the
 * given fraction: ones first, then a fall to 0 at the last sample. n = 0
 * throws std::out_of_range.
 */
std::vector<float> halfTaperWindow(unsigned n, float fraction);

} // namespace Tebik
