#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace Tebik {

/*!
 * A run of fractional-octave bands of the base-ten system, held as the lower
 * band-edge angular frequencies (rad/s), one per band: element n belongs to
 * band index firstBandIndex + n.
 */
class OctaveBandSet
{
public:
    OctaveBandSet() = default;
    //! \a count bands from \a firstBandIndex; a count of 0 or less gives none.
    OctaveBandSet(int count, int firstBandIndex, int bandsPerOctave);

    //! Position of \a omega among the edges: edge n gives exactly n, values between edges are fractional.
    double bandPosition(double omega) const;
    /*!
     * Positions of \a other's first and last edge among this set's edges, when
     * other has the same bands per octave and lies wholly within this set.
     */
    std::optional<std::pair<int, int>> rangeOf(const OctaveBandSet &other) const;

    std::int32_t firstBandIndex = 0;
    std::int32_t bandsPerOctave = 0;
    std::vector<double> omegas;
};

//! 242 twenty-fourth-octave bands from index -133 (21.75 Hz to 22.39 kHz).
extern const OctaveBandSet defaultBandSet;

} // namespace Tebik
