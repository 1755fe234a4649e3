#pragma once

#include "tebil/scenario/beam/optimizerparams.h"

namespace Zuv {
namespace Dad {

/*!
 * The optimiser settings of the beam-steering window's quality level: 0
 * ("Quick") and the split-beam levels 4 and 5 share one set whatever the
 * contrast; 1 ("Medium") and 2 ("Best") weight the silent areas by the
 * contrast 0 .. 4. Other levels, and other contrasts for 1 and 2, throw
 * std::out_of_range.
 */
Tebil::Mom::OptimizerParams qualityPresetParams(int quality, int contrast);

} // namespace Dad
} // namespace Zuv
