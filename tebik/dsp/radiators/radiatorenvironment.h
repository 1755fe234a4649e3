#pragma once

namespace Tebik {

//! ln(10)/20: the absorption in dB times it is the exponent of the amplitude factor.
inline constexpr double kAbsorptionDbToNeper = 0.1151292546497023;

/*!
 * The air around the radiators of one audio system: temperature and humidity
 * with the speed of sound and the air absorption coefficients derived from
 * them (ISO 9613-1 at the reference pressure). Both setters keep the derived
 * members consistent.
 */
class RadiatorEnvironment
{
public:
    //! Humidity 60 %, no air absorption.
    explicit RadiatorEnvironment(double temperature);

    void setTemperature(double temperature);
    void setHumidity(double humidity);

    //! Amplitude factor of air absorption over \a distance (m) at the angular frequency \a omega.
    double absorption(double omega, double distance) const;
    //! Air absorption in dB per metre at \a omega; 0 without absorption.
    double absorptionDbPerMetre(double omega) const;

    double temperature() const { return mTemperature; }
    double humidity() const { return mHumidity; }
    double speedOfSound() const { return mSpeedOfSound; }
    double frO() const { return mFrO; }
    double frN() const { return mFrN; }
    double classical() const { return mClassical; }
    double oxygen() const { return mOxygen; }
    double nitrogen() const { return mNitrogen; }
    double temperatureRatio52() const { return mTemperatureRatio52; }

    //! Whether absorption applies; set directly by the simulation.
    bool airAbsorption = false;

private:
    void recompute();

    double mTemperature;
    double mHumidity = 60.0;
    double mSpeedOfSound = 0.0;
    double mFrO = 0.0;
    double mFrN = 0.0;
    double mClassical = 0.0;
    double mOxygen = 0.0;
    double mNitrogen = 0.0;
    double mTemperatureRatio52 = 0.0;
};

} // namespace Tebik
