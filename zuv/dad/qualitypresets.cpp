#include "zuv/dad/qualitypresets.h"

#include <stdexcept>
#include <string>

namespace Zuv {
namespace Dad {

namespace {

//! How much the silent areas count at contrast 0 .. 4 for the "Medium" and "Best" levels.
constexpr double qualitySilenceWeights[] = {0.0, 0.13, 0.13, 0.27, 0.4};

} // namespace

Tebil::Mom::OptimizerParams qualityPresetParams(int quality, int contrast)
{
    Tebil::Mom::OptimizerParams p;
    switch (quality) {
    case 1:
    case 2:
        if (contrast < 0 || contrast > 4)
            throw std::out_of_range("No contrast " + std::to_string(contrast) + " for quality level "
                                    + std::to_string(quality));
        p.n_freq_nodes = quality == 1 ? 30 : 100;
        if (quality == 2)
            p.inertia_weight = 1.0;
        p.silence_weighting = qualitySilenceWeights[contrast];
        p.go_population = (quality == 1 && contrast < 2) ? 200 : 300;
        return p;
    case 0:
    case 4:
    case 5:
        // The quick level and both split-beam levels share one set, whatever the contrast.
        p.order = 2;
        p.silence_weighting = 0.3;
        p.use_2step_pre_optim = true;
        p.n_freq_nodes = 10;
        p.not_below = 200.0;
        p.go_population = 200;
        return p;
    default:
        throw std::out_of_range("No optimiser preset for quality level " + std::to_string(quality));
    }
}

} // namespace Dad
} // namespace Zuv
