#include "zuv/dad/qualitypresets.h"

#include <stdexcept>
#include <string>

namespace Zuv {
namespace Dad {

Tebil::Mom::OptimizerParams qualityPresetParams(int quality, int /*contrast*/)
{
    if (quality != 0)
        throw std::out_of_range("No optimiser preset for quality level " + std::to_string(quality));
    Tebil::Mom::OptimizerParams p;
    p.order = 2;
    p.silence_weighting = 0.3;
    p.use_2step_pre_optim = true;
    p.n_freq_nodes = 10;
    p.not_below = 200.0;
    p.go_population = 200;
    return p;
}

} // namespace Dad
} // namespace Zuv
