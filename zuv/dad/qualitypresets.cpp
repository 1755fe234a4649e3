#include "zuv/dad/qualitypresets.h"

namespace Zuv {
namespace Dad {

Tebil::Mom::OptimizerParams qualityPresetParams(int quality, int contrast)
{
    return Tebil::Mom::OptimizerParams::forAlgorithm(quality, contrast, false);
}

} // namespace Dad
} // namespace Zuv
