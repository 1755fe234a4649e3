/*
 * Builds the lower edges of a run of fractional-octave bands around 1 kHz and maps angular
 * frequencies back to positions among them. The constructor and bandPosition use inverse formulas,
 * so a change to one must be mirrored in the other.
 */
#include "tebik/preset/signal/octavebandset.h"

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
        // Odd divisions put the edge half a band below index k, even ones at k / perOctave: k =
        // -133 with 24 gives 1000 * 10^(-1.6625), about 21.75 Hz.
        const double y = (perOctave % 2 != 0) ? (k - 0.5) / perOctave : (2 * (k - 0.5) + 1) / (2.0 * perOctave);
        omegas.push_back(twoPi * 1000.0 * std::pow(10.0, 0.3 * y));
    }
}

double OctaveBandSet::bandPosition(double omega) const
{
    constexpr double twoPi = 6.283185307179586;
    double position = std::log10(omega / (twoPi * 1000.0)) * bandsPerOctave / 0.3 - firstBandIndex;
    if (bandsPerOctave % 2 != 0)
        position += 0.5;
    return position;
}

std::optional<std::pair<int, int>> OctaveBandSet::rangeOf(const OctaveBandSet &other) const
{
    if (other.bandsPerOctave != bandsPerOctave)
        return std::nullopt;
    // Widened to 64 bits so that the index difference cannot overflow.
    const std::int64_t d = static_cast<std::int64_t>(other.firstBandIndex) - firstBandIndex;
    const std::int64_t otherEdges = static_cast<std::int64_t>(other.omegas.size());
    if (d < 0 || d + otherEdges > static_cast<std::int64_t>(omegas.size()))
        return std::nullopt;
    return std::make_pair(static_cast<int>(d), static_cast<int>(d + otherEdges - 1));
}

const OctaveBandSet defaultBandSet(242, -133, 24);

} // namespace Tebik
