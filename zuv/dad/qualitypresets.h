#pragma once

#include "tebil/scenario/beam/optimizerparams.h"

namespace Zuv {
namespace Dad {

/*!
 * The optimiser settings of the beam-steering window's quality level. Level
 * 0 is the same whatever the contrast; the other levels come with the
 * window's own presets and throw std::out_of_range here.
 */
Tebil::Mom::OptimizerParams qualityPresetParams(int quality, int contrast);

} // namespace Dad
} // namespace Zuv
