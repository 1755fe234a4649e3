/*
 * Gives the sample rate held in a preset, translates rate codes into display text or hertz, and
 * computes the speed of sound. name and hertz each switch over the same codes, so a new code has
 * to go into both.
 */
#include "tebik/preset/signal/samplerate.h"

#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/tiaddr.h"

#include <QCoreApplication>

#include <cmath>

namespace Tebik {

double sampleRateOf(const DPreset *preset)
{
    const TIAddr address{QStringLiteral("device"), QStringLiteral("samplerate")};
    // contains comes first because DPreset::value uses the item it looks up without a null check.
    if (preset && preset->contains(address))
        return preset->value(address).toDouble();
    return 48000.0;
}

namespace Samplerate_ {

QString name(int code)
{
    switch (code) {
    case 1:
        return QCoreApplication::translate("Tebik::Samplerate_", "48 kHz");
    case 2:
        return QCoreApplication::translate("Tebik::Samplerate_", "88.2 kHz");
    case 3:
        return QCoreApplication::translate("Tebik::Samplerate_", "96 kHz");
    case 4:
        return QCoreApplication::translate("Tebik::Samplerate_", "176.4 kHz");
    case 5:
        return QCoreApplication::translate("Tebik::Samplerate_", "192 kHz");
    default:
        return QCoreApplication::translate("Tebik::Samplerate_", "Unsupported (%1)").arg(code);
    }
}

double hertz(int code)
{
    switch (code) {
    case 1:
        return 48000.0;
    case 2:
        return 88200.0;
    case 3:
        return 96000.0;
    case 4:
        return 176400.0;
    case 5:
        return 192000.0;
    default:
        return 0.0;
    }
}

} // namespace Samplerate_

double speedOfSound(double temperatureCelsius)
{
    // Scales the 0 degree value by the square root of the absolute temperature ratio: 20 degrees
    // gives 331.3 * sqrt(1.0732), about 343.2 m/s.
    return 331.3 * std::sqrt(1.0 + temperatureCelsius / 273.15);
}

} // namespace Tebik
