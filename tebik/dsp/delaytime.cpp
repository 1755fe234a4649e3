/*
 * Converts delays between time, distance and sample counts by way of seconds. The constructor
 * turns the given value into seconds once, and reading it in a unit applies the inverse factor
 * with the stored temperature and rate, so the two switches must stay mirror images of each other.
 */
#include "tebik/dsp/delaytime.h"

#include "tebik/preset/signal/samplerate.h"

#include <cmath>

namespace Tebik {

DelayTime::DelayTime(double value, DelayUnit unit, double temperature, double fs)
    : seconds(0.0)
    , temperature(temperature)
    , sampleRate(fs)
{
    const double c = speedOfSound(temperature);
    switch (unit) {
    case DelayUnit::Seconds:
        seconds = value;
        break;
    case DelayUnit::Milliseconds:
        seconds = value / 1000.0;
        break;
    case DelayUnit::Metres:
        seconds = value / c;
        break;
    case DelayUnit::Feet:
        seconds = value / c * 0.3048;
        break;
    case DelayUnit::Samples:
        // For example 48 samples at 48000 Hz are 0.001 s.
        seconds = value / fs;
        break;
    case DelayUnit::Millimetres:
        seconds = value / (c * 1000.0);
        break;
    }
}

double DelayTime::in(DelayUnit unit) const
{
    const double c = speedOfSound(temperature);
    switch (unit) {
    case DelayUnit::Seconds:
        return seconds;
    case DelayUnit::Milliseconds:
        return seconds * 1000.0;
    case DelayUnit::Metres:
        return seconds * c;
    case DelayUnit::Feet:
        return seconds * c / 0.3048;
    case DelayUnit::Samples:
        return seconds * sampleRate;
    case DelayUnit::Millimetres:
        return seconds * c * 1000.0;
    }
    return 0.0;
}

double DelayTime::speedOfSound(double temperature)
{
    // The qualified name reaches the free function; unqualified, the call would find this member
    // and recurse without end.
    return Tebik::speedOfSound(temperature);
}

} // namespace Tebik
