#pragma once

#include "tebik/dsp/radiators/radiatormeasurement.h"
#include "tebik/dsp/radiators/spkchannelreader.h"

namespace Tebik {

/*!
 * An axially symmetric directivity: one plane of SPK files, H from 0 to 180
 * degrees, used for every azimuth. Data are linear in frequency.
 */
class RadiatorMeasurement2D : public RadiatorMeasurement
{
public:
    /*!
     * Reads the files (vAngle, 0), (vAngle, hStep), ... up to H 180 through
     * getter. Throws MeasurementInconsistency for steps below one degree,
     * fewer than two H rows or bins, and files of differing bin counts; the
     * SPK reader's and getter's errors propagate.
     */
    RadiatorMeasurement2D(const SpkStreamGetter &getter, int vAngle, int hStep, float voltage);

    std::pair<double, double> value(double omega, double theta, double phi) const override;
    double power(double omega) const override;

    double hStep() const { return mHStep; }
    double binStep() const { return mBinStep; }
    const std::vector<std::vector<float>> &phases() const { return mPhases; }
    const std::vector<std::vector<float>> &magnitudes() const { return mMagnitudes; }

private:
    double mHStep = 0.0;
    double mBinStep = 0.0;
    std::vector<std::vector<float>> mPhases;
    std::vector<std::vector<float>> mMagnitudes;
};

} // namespace Tebik
