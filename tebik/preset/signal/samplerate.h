#pragma once

#include <QString>

namespace Tebik {

class DPreset;

//! The value of /device/samplerate as a number, or 48000 Hz when the preset
//! is null or has no such item.
double sampleRateOf(const DPreset *preset);

//! The sampling rates a preset stores as a code: 1 48 kHz, 2 88.2 kHz, 3 96 kHz, 4 176.4 kHz, 5 192 kHz.
namespace Samplerate_ {
//! "48 kHz" ... "192 kHz"; "Unsupported (<code>)" for any other code.
QString name(int code);
//! The rate in Hz; 0 for an unsupported code.
double hertz(int code);
} // namespace Samplerate_

//! Speed of sound in air in m/s at the given temperature in degrees Celsius.
double speedOfSound(double temperatureCelsius);

} // namespace Tebik
