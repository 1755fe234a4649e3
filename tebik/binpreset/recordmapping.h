#pragma once

#include "tebik/binpreset/bandlimiterblock.h"

#include <functional>

namespace Tebik {

class TreeItem;

// Conversions of the records every family shares, between a tree item and
// its record in an image. Values go through the item descriptions' binary
// values; fields take the low bits of the result and are read back zero-extended.

//! An "eq" item from its band; throws TreeImportFailure for a band not marked valid or not an EQ.
void readBiquad(TreeItem *eqItem, const BiquadView &band);
//! An "eq" item into its (zeroed) band; children of other tags are skipped with a warning.
void writeBiquad(const TreeItem *eqItem, const BiquadView &band);

//! Replaces the item's "eq" children by the bands among the first \a count that are marked valid EQs.
void readEqBands(TreeItem *item, int count, const std::function<BiquadView(int)> &band);

void readFilter(TreeItem *filterItem, const FilterView &record);
void writeFilter(const TreeItem *filterItem, const FilterView &record);
//! Replaces the item's "filter" children by the records among the first \a count that are marked in use.
void readFilters(TreeItem *item, int count, const std::function<FilterView(int)> &filter);

//! Reads nothing unless the record is marked valid.
void readLimiter(TreeItem *limiterItem, const LimiterView &record);
//! Writes the peak form for "peaklimiter", the RMS form for "rmslimiter", kind 1 otherwise.
void writeLimiter(const TreeItem *limiterItem, const LimiterView &record);

/*!
 * Reads a band limiter (nothing unless marked valid): its values, then its
 * "eq" children are replaced by the valid ones of the first \a bandCount bands.
 */
void readBandLimiter(TreeItem *item, const BandLimiterBlock &block, int bandCount);
/*!
 * Writes a band limiter and its "eq" children into its bands. The block owns
 * \a bandCount bands; more "eq" children than that throw TreeExportFailure
 * before anything is written.
 */
void writeBandLimiter(const TreeItem *item, const BandLimiterBlock &block, int bandCount);

//! Biquad stages the item's "filter" children occupy: the sum of ceil(order / 2).
uint filterBiquadCount(const TreeItem *item);

} // namespace Tebik
