#pragma once

#include "tebik/dsp/radiators/radiator.h"

namespace Tebik {

class RadiatorMeasurement;

/*!
 * A radiator reproducing a measured directivity: the measured magnitude is
 * the pressure at 1 m, spread by 1/r with the propagation phase added.
 * Many radiators may share one measurement.
 */
class MeasuredRadiator : public Radiator
{
public:
    explicit MeasuredRadiator(std::shared_ptr<const RadiatorMeasurement> measurement);
    ~MeasuredRadiator() override;

    double power(double omega) const override;
    std::vector<double> powers(const OctaveBandSet &bands) const override;
    std::unique_ptr<Radiator> clone() const override;
    //! Zero closer than 1 mm to the radiator's origin.
    std::vector<std::complex<double>> responses(const std::vector<double> &omegas,
                                                const Point3d &local) const override;
    std::vector<std::complex<double>> responses(const OctaveBandSet &bands, const Point3d &local) const override;

    const std::shared_ptr<const RadiatorMeasurement> &measurement() const { return mMeasurement; }

private:
    MeasuredRadiator(const MeasuredRadiator &) = default;

    std::shared_ptr<const RadiatorMeasurement> mMeasurement;
};

} // namespace Tebik
