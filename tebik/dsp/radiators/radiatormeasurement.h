#pragma once

#include <utility>
#include <vector>

namespace Tebik {

class OctaveBandSet;

/*!
 * Measured directivity of a radiator: magnitude (pressure at 1 m per volt)
 * and phase per direction and frequency. In the radiator's frame the axis is
 * +x; theta (H) runs from it, 0 to pi, and phi (V) from +y towards +z,
 * -pi to pi. Built completely by its constructor and immutable afterwards,
 * so any number of threads may read one.
 */
class RadiatorMeasurement
{
public:
    //! One magnitude and one phase per frequency, of equal length.
    struct Spectra
    {
        std::vector<double> magnitude;
        std::vector<double> phase;
    };

    virtual ~RadiatorMeasurement();

    //! (magnitude, phase) at the angular frequency omega in the direction (theta, phi).
    virtual std::pair<double, double> value(double omega, double theta, double phi) const = 0;
    virtual Spectra values(const OctaveBandSet &bands, double theta, double phi) const;
    //! Power integrated over the measured directions.
    virtual double power(double omega) const = 0;
    virtual std::vector<double> powers(const OctaveBandSet &bands) const;

protected:
    RadiatorMeasurement() = default;
};

} // namespace Tebik
