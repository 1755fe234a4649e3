/*
 * Derives the speed of sound and the absorption coefficients from temperature and humidity, then
 * evaluates absorption per frequency from the stored results. The constructor and both setters end
 * in recompute(), so evaluation repeats no temperature terms. The airAbsorption flag gates
 * evaluation only; the coefficients stay current while it is off, so it can be switched without
 * recomputing.
 */
#include "tebik/dsp/radiators/radiatorenvironment.h"

#include <cmath>

namespace Tebik {

namespace {
constexpr double kZeroCelsius = 273.15;
constexpr double kReferenceTemperature = 293.15;
constexpr double kReferencePressureKpa = 101.325;
constexpr double kAirTwoPi = 6.283185307179586;
} // namespace

RadiatorEnvironment::RadiatorEnvironment(double temperature)
    : mTemperature(temperature)
{
    recompute();
}

void RadiatorEnvironment::setTemperature(double temperature)
{
    mTemperature = temperature;
    recompute();
}

void RadiatorEnvironment::setHumidity(double humidity)
{
    mHumidity = humidity;
    recompute();
}

void RadiatorEnvironment::recompute()
{
    const double t = mTemperature;
    const double tK = t + kZeroCelsius;
    const double tau = tK / kReferenceTemperature;
    // At 20 degrees this gives about 343.2 m/s.
    mSpeedOfSound = 331.3 * std::sqrt(1.0 + t / kZeroCelsius);

    // Molar concentration of water vapour (%) from a Magnus-type saturation pressure.
    const double h = mHumidity * 0.61078 * std::exp(17.27 * t / (t + 237.3)) / kReferencePressureKpa;
    // At 20 degrees and 60 % humidity h is about 1.38 and tau is 1, which puts mFrO near 44 kHz
    // and mFrN near 397 Hz.
    mFrO = 24.0 + 40400.0 * h * (0.02 + h) / (0.391 + h);
    mFrN = (9.0 + 280.0 * h * std::exp(-4.17 * (std::pow(tau, -1.0 / 3.0) - 1.0))) / std::sqrt(tau);
    mClassical = 1.84e-11 * std::sqrt(tau);
    mOxygen = 0.01275 * std::exp(-2239.1 / tK);
    mNitrogen = 0.1068 * std::exp(-3352.0 / tK);
    mTemperatureRatio52 = tau * tau * std::sqrt(tau);
}

double RadiatorEnvironment::absorptionDbPerMetre(double omega) const
{
    if (!airAbsorption)
        return 0.0;
    // The formula below works in Hz, while callers pass angular frequency.
    const double f = omega / kAirTwoPi;
    const double ff = f * f;
    // 8.686 is 20/ln(10), from nepers to dB; absorption() converts back with kAbsorptionDbToNeper.
    return 8.686 * ff
           * ((mOxygen / (ff / mFrO + mFrO) + mNitrogen / (ff / mFrN + mFrN)) / mTemperatureRatio52 + mClassical);
}

double RadiatorEnvironment::absorption(double omega, double distance) const
{
    if (!airAbsorption)
        return 1.0;
    // 10^(-alpha*d/20) with ln(10)/20.
    return std::exp(-absorptionDbPerMetre(omega) * distance * kAbsorptionDbToNeper);
}

} // namespace Tebik
