#pragma once

namespace Tebik {

enum class DelayUnit : int {
    Seconds = 0,
    Milliseconds = 1,
    Metres = 2,
    Feet = 3,
    Samples = 4,
    Millimetres = 5,
};

//! A delay given in some unit, converted to seconds.
struct DelayTime
{
    //! Distances use the speed of sound at temperature (deg C), samples the rate fs;
    //! an unknown unit gives 0 s.
    DelayTime(double value, DelayUnit unit, double temperature, double fs);

    //! The delay in a unit, with the temperature and rate it was made with;
    //! an unknown unit gives 0.
    double in(DelayUnit unit) const;

    //! Speed of sound in m/s at the temperature in deg C.
    static double speedOfSound(double temperature);

    double seconds;
    double temperature;
    double sampleRate;
};

} // namespace Tebik
