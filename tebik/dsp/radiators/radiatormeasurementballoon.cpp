/*
 * Loads SPK files plane by plane into tables nested as V row, H row and bin, and interpolates
 * between the planes, angles and bins around a query. The constructor does all the writing through
 * one reader, which holds every plane to the same bin count. value first folds the azimuth into
 * the stored range, while power runs over the stored rows directly.
 */
#include "tebik/dsp/radiators/radiatormeasurementballoon.h"

#include "tebik/dsp/radiators/measurementinconsistency.h"
#include "tebik/dsp/radiators/radiatormeasurement_p.h"

namespace Tebik {

using namespace MeasurementDetail;

template<int A, int B>
RadiatorMeasurementBalloon<A, B>::RadiatorMeasurementBalloon(const SpkStreamGetter &getter, int vStep, int hStep,
                                                             float voltage)
{
    checkSteps(vStep, hStep);
    const std::size_t hRows = hRowCount(hStep);
    // The division relies on checkSteps having refused a zero step. From -90 to 90 in steps of 10
    // this gives 19 rows.
    const std::size_t vRows = static_cast<std::size_t>((B - A) / vStep + 1);
    if (vRows < 2)
        throw MeasurementInconsistency("Expecting at least two V angles!");
    mHStep = hStep * kPi / 180.0;
    mVStep = vStep * kPi / 180.0;
    SpkPlaneReader reader(getter, voltage, "Expecting the same number of samples in each file!");
    mMagnitudes.reserve(vRows);
    mPhases.reserve(vRows);
    for (int v = A; v <= B; v += vStep) {
        // File names have no negative angles and no 360: plane -90 is read from 270, and the
        // closing plane 360 from 0 again.
        const int named = v < 0 ? v + 360 : (v >= 360 ? v - 360 : v);
        std::vector<std::vector<float>> magnitudes;
        std::vector<std::vector<float>> phases;
        magnitudes.reserve(hRows);
        phases.reserve(hRows);
        for (int h = 0; h <= 180; h += hStep)
            reader.readRow(named, h, magnitudes, phases);
        unwrapAcrossRows(phases);
        mMagnitudes.push_back(std::move(magnitudes));
        mPhases.push_back(std::move(phases));
    }
    mBinStep = reader.binStep();
}

template<int A, int B>
std::pair<double, double> RadiatorMeasurementBalloon<A, B>::value(double omega, double theta, double phi) const
{
    const std::size_t bins = mMagnitudes.front().front().size();
    // In the right half balloon a phi of 120 degrees maps to 270 - 120 = 150, the same place as
    // its mirror image 60 (60 + 90).
    const Lerp v = lerpAt(mapAzimuth<A, B>(phi) / mVStep, mMagnitudes.size());
    const Lerp h = lerpAt(theta / mHStep, mMagnitudes.front().size());
    const Lerp b = lerpAt(omega / mBinStep, bins);
    const std::size_t nearest = nearestAt(omega / mBinStep, bins);
    double magnitude[2];
    double phase[2];
    for (int side = 0; side < 2; ++side) {
        // lerpAt returns at most count - 2, so the row after v.k exists even at the end of the
        // range.
        const std::vector<std::vector<float>> &m = mMagnitudes[v.k + side];
        const std::vector<std::vector<float>> &p = mPhases[v.k + side];
        magnitude[side] = (1.0 - h.t) * lerp(b, m[h.k][b.k], m[h.k][b.k + 1])
                          + h.t * lerp(b, m[h.k + 1][b.k], m[h.k + 1][b.k + 1]);
        phase[side] = lerp(h, p[h.k][nearest], p[h.k + 1][nearest]);
    }
    return {lerp(v, magnitude[0], magnitude[1]), lerp(v, phase[0], phase[1])};
}

template<int A, int B>
double RadiatorMeasurementBalloon<A, B>::power(double omega) const
{
    const Lerp b = lerpAt(omega / mBinStep, mMagnitudes.front().front().size());
    const std::size_t hRows = mMagnitudes.front().size();
    double sum = 0.0;
    for (std::size_t i = 0; i < hRows; ++i) {
        // The sine accounts for the rings of directions shrinking towards the axis; the row at H 0
        // therefore adds nothing.
        const double weight = mHStep * mVStep * std::sin(i * mHStep) * kPowerFactor;
        for (const std::vector<std::vector<float>> &row : mMagnitudes) {
            const double m = lerp(b, row[i][b.k], row[i][b.k + 1]);
            sum += m * m * weight;
        }
    }
    return sum;
}

// The header declares these extern, so their code is generated here. Another range also needs a
// branch in mapAzimuth, whose static_assert refuses it otherwise.
template class RadiatorMeasurementBalloon<-90, 90>;
template class RadiatorMeasurementBalloon<0, 360>;
template class RadiatorMeasurementBalloon<0, 90>;

} // namespace Tebik
