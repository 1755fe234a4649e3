/*
 * Puts the class name before the reason, which std::runtime_error then stores.
 */
#include "tebik/dsp/audiosystem/audiosysteminconsistency.h"

namespace Tebik {

AudioSystemInconsistency::AudioSystemInconsistency(const std::string &reason)
    : std::runtime_error("AudioSystemInconsistency:" + reason)
{
}

} // namespace Tebik
