#pragma once

#include "tebil/scenario/beam/optimizerparams.h"

namespace Zuv {
namespace Dad {

/*!
 * The optimiser settings of the beam-steering window's algorithm at a
 * priority (Tebil::Mom::OptimizerParams::forAlgorithm, side lobes not
 * suppressed); Custom and unknown codes throw std::out_of_range.
 */
Tebil::Mom::OptimizerParams qualityPresetParams(int quality, int contrast);

} // namespace Dad
} // namespace Zuv
