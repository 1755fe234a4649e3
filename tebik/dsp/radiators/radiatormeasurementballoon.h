#pragma once

#include "tebik/dsp/radiators/radiatormeasurement.h"
#include "tebik/dsp/radiators/spkchannelreader.h"

namespace Tebik {

/*!
 * A directivity balloon of SPK files, one per V plane from A to B degrees
 * and H angle from 0 to 180. The azimuths that are not stored are mirrored
 * into the stored range: right half (-90, 90), full (0, 360, the last plane
 * repeating the first) and quarter (0, 90).
 */
template<int A, int B>
class RadiatorMeasurementBalloon : public RadiatorMeasurement
{
public:
    /*!
     * Reads the files V, H for V = A, A + vStep, ... up to B (named 0..359)
     * and every H. Throws MeasurementInconsistency for steps below one degree,
     * fewer than two V rows, H rows or bins, and files of differing bin
     * counts; the SPK reader's and getter's errors propagate.
     */
    RadiatorMeasurementBalloon(const SpkStreamGetter &getter, int vStep, int hStep, float voltage);

    std::pair<double, double> value(double omega, double theta, double phi) const override;
    double power(double omega) const override;

    double hStep() const { return mHStep; }
    double vStep() const { return mVStep; }
    double binStep() const { return mBinStep; }
    //! Per V row, per H row, one value per bin.
    const std::vector<std::vector<std::vector<float>>> &phases() const { return mPhases; }
    const std::vector<std::vector<std::vector<float>>> &magnitudes() const { return mMagnitudes; }

private:
    double mHStep = 0.0;
    double mVStep = 0.0;
    double mBinStep = 0.0;
    std::vector<std::vector<std::vector<float>>> mPhases;
    std::vector<std::vector<std::vector<float>>> mMagnitudes;
};

extern template class RadiatorMeasurementBalloon<-90, 90>;
extern template class RadiatorMeasurementBalloon<0, 360>;
extern template class RadiatorMeasurementBalloon<0, 90>;

} // namespace Tebik
