#include "tebik/config/frequencygrid.h"

#include <cmath>

namespace Tebik {

quint64 FrequencyGrid::pointsFor(double sampleRate)
{
    if (sampleRate <= 48000.0)
        return 8193;
    if (sampleRate <= 96000.0)
        return 16385;
    return 32769;
}

FrequencyGrid::FrequencyGrid(double rate)
    : sampleRate(rate)
    , points(pointsFor(rate))
    , angularStep(rate * M_PI / double(points - 1))
{
}

} // namespace Tebik
