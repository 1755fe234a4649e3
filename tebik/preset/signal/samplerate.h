#pragma once

namespace Tebik {

class DPreset;

//! The value of /device/samplerate as a number, or 48000 Hz when the preset
//! is null or has no such item.
double sampleRateOf(const DPreset *preset);

//! Speed of sound in air in m/s at the given temperature in degrees Celsius.
double speedOfSound(double temperatureCelsius);

} // namespace Tebik
