/*
 * Precomputes one angular frequency per band, in rad/s and rising order, from band indices
 * relative to 1000 Hz.
 */
#include "tebik/preset/octavebandset.h"

#include <cmath>

namespace Tebik {

OctaveBandSet::OctaveBandSet(int count, int first, int perOctave)
    : firstBandIndex(first)
    , bandsPerOctave(perOctave)
{
    if (count <= 0 || perOctave <= 0)
        return;
    constexpr double twoPi = 6.283185307179586;
    omegas.reserve(static_cast<std::size_t>(count));
    for (int n = 0; n < count; ++n) {
        const double k = static_cast<double>(first) + n;
        // Both forms give the lower band edge: for k = 0, 24 bands per octave give y = 0 and 1000
        // Hz, 3 bands give y = -1/6 and about 891 Hz.
        const double y = (perOctave % 2 != 0) ? (k - 0.5) / perOctave : (2 * (k - 0.5) + 1) / (2.0 * perOctave);
        omegas.push_back(twoPi * 1000.0 * std::pow(10.0, 0.3 * y));
    }
}

const OctaveBandSet defaultBandSet(242, -133, 24);

} // namespace Tebik
