#pragma once

#include "tebik/dsp/filters/firfilter.h"

#include <complex>
#include <memory>
#include <utility>
#include <vector>

namespace Tebik {

struct FirGrid;

/*!
 * Steps shared by the FIR designs. Size errors (a window longer than the
 * transform, a band without bins or beyond the spectrum, a spectrum of fewer
 * than two points) throw std::out_of_range or std::invalid_argument; nothing
 * reads past a buffer.
 */

//! One-sided real values m (N >= 2) to the 2N - 2 values of the full spectrum.
std::vector<double> mirrorMagnitude(const std::vector<double> &m);

//! One-sided complex spectrum X (N >= 2) to the 2N - 2 bins of the Hermitian full spectrum.
std::vector<std::complex<double>> hermitianExtension(const std::vector<std::complex<double>> &x);

/*!
 * The minimum-phase spectrum whose log magnitude is the given full-spectrum
 * (mirrored) log magnitude, by the cepstral method: the Hilbert transform of
 * the log magnitude is its phase.
 */
std::vector<std::complex<double>> minimumPhaseSpectrum(const std::vector<double> &logMagnitude);

/*!
 * The minimum phase, in radians, of one-sided linear magnitudes (N >= 2)
 * floored at 2^-52, as designMinimumPhaseFir gives it: N values, continuous
 * (not wrapped to a turn).
 */
std::vector<double> minimumPhaseOfMagnitudes(const std::vector<double> &magnitudes);

/*!
 * Windowed taps of the full spectrum x: tap i = w[i] * Re(ifft(x)[i]) / b.
 * With band.first > 0, b is the mean |x| over the bins from band.first to
 * band.second Hz (the grid gives the bin spacing); otherwise b = 1.
 */
std::vector<float> tapsFromSpectrum(const std::vector<std::complex<double>> &x, const SamplingMetaData &grid,
                                    const std::vector<float> &window, std::pair<double, double> band);

/*!
 * The minimum-phase FIR of n taps whose magnitude follows the linear,
 * one-sided magnitudes on magnitudeGrid, normalised to unity gain between
 * 750 and 1500 Hz. Zero magnitudes are floored at 2^-52. The result lies on
 * firGrid with latency 0 and no window.
 */
std::unique_ptr<FirFilter> designMinimumPhaseFir(const std::vector<double> &magnitudes,
                                                 const SamplingMetaData &magnitudeGrid, unsigned n,
                                                 const SamplingMetaData &firGrid);

/*!
 * An n-tap linear-phase FIR realising the product of the filters' responses,
 * latency n/2 samples, its polarity flipped when invert is set. The filters'
 * grids must have as many points as the target grid.
 */
std::unique_ptr<FirFilter> linearPhaseFirFromFilters(const FirGrid &target, const std::vector<Filter *> &filters,
                                                     unsigned n, bool invert);

/*!
 * The FIR that carries a channel's whole chain: the same design as
 * linearPhaseFirFromFilters (product of the responses, time 0 on tap n/2,
 * Tukey window of ratio 0.5, negated when inverted, latency n/2), under the
 * name the filter-set writers use. The grid's transform is planned once and
 * serves every FIR designed on it.
 */
inline std::unique_ptr<FirFilter> designFirFromChain(const FirGrid &grid, const std::vector<Filter *> &filters,
                                                     unsigned n, bool inverted)
{
    return linearPhaseFirFromFilters(grid, filters, n, inverted);
}

} // namespace Tebik
