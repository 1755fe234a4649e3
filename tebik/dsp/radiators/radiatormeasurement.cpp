/*
 * Holds the band-wise lookups built on the per-frequency value() and power(), and the helpers for
 * loading measured data. SpkPlaneReader turns each channel into one magnitude row and one phase
 * row, and unwrapAcrossRows() makes such phases continuous from row to row. checkSteps() has to
 * pass before hRowCount(), which divides by the step.
 */
#include "tebik/dsp/radiators/radiatormeasurement.h"

#include "tebik/dsp/radiators/measurementinconsistency.h"
#include "tebik/dsp/radiators/radiatormeasurement_p.h"
#include "tebik/preset/signal/octavebandset.h"

namespace Tebik {

RadiatorMeasurement::~RadiatorMeasurement() = default;

RadiatorMeasurement::Spectra RadiatorMeasurement::values(const OctaveBandSet &bands, double theta, double phi) const
{
    Spectra s;
    s.magnitude.reserve(bands.omegas.size());
    s.phase.reserve(bands.omegas.size());
    for (double omega : bands.omegas) {
        const std::pair<double, double> v = value(omega, theta, phi);
        s.magnitude.push_back(v.first);
        s.phase.push_back(v.second);
    }
    return s;
}

std::vector<double> RadiatorMeasurement::powers(const OctaveBandSet &bands) const
{
    std::vector<double> result;
    result.reserve(bands.omegas.size());
    for (double omega : bands.omegas)
        result.push_back(power(omega));
    return result;
}

namespace MeasurementDetail {

void unwrapAcrossRows(std::vector<std::vector<float>> &rows)
{
    if (rows.size() < 2)
        return;
    const std::size_t bins = rows.front().size();
    // Each frequency bin is unwrapped on its own, with its value in row 0 as the reference.
    for (std::size_t i = 0; i < bins; ++i) {
        int cycles = 0;
        for (std::size_t j = 1; j < rows.size(); ++j) {
            const float c = rows[j][i];
            const float s = rows[j - 1][i];
            // The previous row is already unwrapped, so c needs the turns counted so far before
            // the two are compared. Phases of 3.0 and then -3.0 give d = -6.0, so cycles becomes 1
            // and about 3.28 is stored. For phases from atan2 the difference stays within one
            // turn, so a single step per row is enough.
            const float d = static_cast<float>(2.0 * kPi * cycles) + c - s;
            if (d > kPi)
                --cycles;
            else if (d < -kPi)
                ++cycles;
            rows[j][i] = static_cast<float>(2.0 * kPi * cycles) + c;
        }
    }
}

void checkSteps(int vStep, int hStep)
{
    // A step of 0 would never leave the angle loop, a negative one would count down forever.
    if (vStep <= 0 || hStep <= 0)
        throw MeasurementInconsistency("Angle steps must be positive!");
}

std::size_t hRowCount(int hStep)
{
    // Integer division drops a remainder: a step of 50 gives 4 rows, the last at 150. A step of
    // 180 still gives 2, while anything larger gives 1 and throws.
    const std::size_t rows = static_cast<std::size_t>(180 / hStep + 1);
    if (rows < 2)
        throw MeasurementInconsistency("Expecting at least two H angles!");
    return rows;
}

SpkPlaneReader::SpkPlaneReader(const SpkStreamGetter &getter, float voltage, std::string mismatchMessage)
    : mGetter(getter)
    , mReader(spkChannelReader())
    , mVoltage(voltage)
    , mMismatch(std::move(mismatchMessage))
{
}

void SpkPlaneReader::readRow(int v, int h, std::vector<std::vector<float>> &magnitudes,
                             std::vector<std::vector<float>> &phases)
{
    const SpkChannel channel = mReader(mGetter(v, h));
    const std::size_t n = channel.values.size();
    // The first row read fixes the bin count and bin step; later rows must match that count.
    if (mBins == 0) {
        // Interpolation in frequency needs two bins, and the bin step divides by N - 1.
        if (n < 2)
            throw MeasurementInconsistency("Expecting at least two samples in each file!");
        mBins = n;
        // The bins span 0 to half the sample rate inclusive, in rad/s: with sr = 48000 and n =
        // 1025 the step is about 147.3.
        mBinStep = channel.sampling.sr * kPi / static_cast<double>(n - 1);
    } else if (n != mBins) {
        throw MeasurementInconsistency(mMismatch);
    }
    std::vector<float> magnitude(n);
    std::vector<float> phase(n);
    for (std::size_t i = 0; i < n; ++i) {
        const float re = channel.values[i].real();
        const float im = channel.values[i].imag();
        phase[i] = std::atan2(im, re);
        // Scales the magnitude to one volt of input: data taken at 2 V is halved.
        magnitude[i] = std::hypot(re, im) / mVoltage;
    }
    // Rows are added only after the length checks, so a rejected channel leaves both tables as
    // they were.
    magnitudes.push_back(std::move(magnitude));
    phases.push_back(std::move(phase));
}

} // namespace MeasurementDetail

} // namespace Tebik
