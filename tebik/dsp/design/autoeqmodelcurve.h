#pragma once

#include "tebik/dsp/samplingmetadata.h"

#include <QList>

#include <vector>

namespace Tebik {

struct AutoEqConfig;

/*!
 * The curves of automatic EQ. A source is the magnitude of the response at
 * a listener object, one value per bin of its grid; its reference level is
 * its mean between 750 Hz and 1500 Hz (bins floor(750 / df) inclusive to
 * floor(1500 / df) exclusive, df the bin spacing in Hz). A source that does
 * not reach the end of that band throws std::out_of_range.
 */

/*!
 * Each value replaced by the mean of the values from 1/fraction octave below
 * to 1/fraction octave above it: bins round(i / c) to round(i * c), the upper
 * one at most the last bin, c = 2^(1 / fraction). Linear in the number of
 * values, however wide the windows are. A fraction that is not a positive
 * finite number leaves the values unsmoothed.
 */
std::vector<double> fractionalOctaveSmoothing(const std::vector<double> &values, double fraction);

//! The source relative to its reference level.
QList<double> autoEqSourceCurve(const std::vector<float> &source, const SamplingMetaData &grid);

/*!
 * The correction that turns the source into the configuration's target
 * response, one gain per bin of the source: the reference level divided by
 * the smoothed source (non-finite magnitudes count as 0), times the target
 * response (on the standard grid, at each bin's frequency of the source
 * grid), boosts limited to maxBoost_dB; a bin that gives no number takes the
 * limit. A source normalised to its reference gives the same curve as the
 * raw one. The cut-offs must have a known characteristic (IirFilter throws
 * otherwise).
 */
std::vector<double> autoEqModelCurve(const AutoEqConfig &config, const std::vector<float> &source,
                                     const SamplingMetaData &grid);

} // namespace Tebik
