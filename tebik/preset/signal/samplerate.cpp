#include "tebik/preset/signal/samplerate.h"

#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/tiaddr.h"

#include <cmath>

namespace Tebik {

double sampleRateOf(const DPreset *preset)
{
    const TIAddr address{QStringLiteral("device"), QStringLiteral("samplerate")};
    if (preset && preset->contains(address))
        return preset->value(address).toDouble();
    return 48000.0;
}

double speedOfSound(double temperatureCelsius)
{
    return 331.3 * std::sqrt(1.0 + temperatureCelsius / 273.15);
}

} // namespace Tebik
