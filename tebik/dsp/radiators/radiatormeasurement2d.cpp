/*
 * Fills one magnitude row and one phase row per H angle, then answers queries by weighting the two
 * rows and bins around the requested point. The constructor does the loading and unwrapping; value
 * and power only read the finished tables.
 */
#include "tebik/dsp/radiators/radiatormeasurement2d.h"

#include "tebik/dsp/radiators/radiatormeasurement_p.h"

namespace Tebik {

using namespace MeasurementDetail;

RadiatorMeasurement2D::RadiatorMeasurement2D(const SpkStreamGetter &getter, int vAngle, int hStep, float voltage)
{
    checkSteps(1, hStep);
    const std::size_t rows = hRowCount(hStep);
    mHStep = hStep * kPi / 180.0;
    SpkPlaneReader reader(getter, voltage, "Failed reading spk-files: Expecting the same number of samples in each file!");
    mMagnitudes.reserve(rows);
    mPhases.reserve(rows);
    for (int h = 0; h <= 180; h += hStep)
        reader.readRow(vAngle, h, mMagnitudes, mPhases);
    mBinStep = reader.binStep();
    // Needs the complete set of rows: without it a 2 pi jump between neighbouring angles would be
    // interpolated as if it were real phase.
    unwrapAcrossRows(mPhases);
}

std::pair<double, double> RadiatorMeasurement2D::value(double omega, double theta, double phi) const
{
    static_cast<void>(phi); // one plane serves every azimuth
    const std::size_t bins = mMagnitudes.front().size();
    // With 10 degree steps, a theta of 25 degrees gives coordinate 2.5, so rows 2 and 3 weigh half
    // each.
    const Lerp h = lerpAt(theta / mHStep, mMagnitudes.size());
    const Lerp b = lerpAt(omega / mBinStep, bins);
    const std::vector<float> &m0 = mMagnitudes[h.k];
    const std::vector<float> &m1 = mMagnitudes[h.k + 1];
    const double magnitude = (1.0 - h.t) * lerp(b, m0[b.k], m0[b.k + 1]) + h.t * lerp(b, m1[b.k], m1[b.k + 1]);
    // Phases are unwrapped from row to row, not from bin to bin, so blending two bins could
    // average across a 2 pi jump.
    const std::size_t nearest = nearestAt(omega / mBinStep, bins);
    const double phase = lerp(h, mPhases[h.k][nearest], mPhases[h.k + 1][nearest]);
    return {magnitude, phase};
}

double RadiatorMeasurement2D::power(double omega) const
{
    const Lerp b = lerpAt(omega / mBinStep, mMagnitudes.front().size());
    double sum = 0.0;
    for (std::size_t i = 0; i < mMagnitudes.size(); ++i) {
        const double m = lerp(b, mMagnitudes[i][b.k], mMagnitudes[i][b.k + 1]) * std::sin(i * mHStep);
        sum += m * m;
    }
    return mHStep * kPi / 398.91833 * sum;
}

} // namespace Tebik
