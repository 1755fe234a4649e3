#pragma once

#include "tebik/preset/signal/biquadparam.h"
#include "tebik/preset/tree/treeitemhelpers.h"

#include <vector>

namespace Tebik {

class TreeItemDescription;

//! Size of one EQ band record as devices store it.
constexpr int eqBandRecordSize = 12;

/*!
 * Decodes the 12-byte EQ band records in [begin, end) into consecutive bands
 * starting at out, which must already hold one band per record; a trailing
 * partial record is not read. The numeric fields go through the descriptions
 * of "frequency", "quality" and "gain". Returns the position after the last
 * band written. Throws IllegalCusConValue for an EQ type above 10 or a
 * record without its valid bit; bands written before stay written.
 */
std::vector<EqBand>::iterator eqBandsFromBinary(const char *begin, const char *end,
                                                std::vector<EqBand>::iterator out,
                                                const TreeItemDescription &frequency,
                                                const TreeItemDescription &quality,
                                                const TreeItemDescription &gain);

} // namespace Tebik
