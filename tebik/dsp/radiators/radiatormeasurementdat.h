#pragma once

#include "tebik/dsp/radiators/radiatormeasurement.h"
#include "tebik/preset/signal/octavebandset.h"

#include <istream>
#include <memory>

namespace Tebik {

/*!
 * A directivity read from one ".dat" file: raw little-endian float32
 * magnitudes, then phases, on a fractional-octave band set, for V planes
 * from A to B degrees (right half, full or quarter) and H from 0 to 180.
 * The radiated power per band edge is computed at load time; requests on the
 * same band set, or a contiguous part of it, take the rows directly.
 */
template<int A, int B>
class RadiatorMeasurementDat : public RadiatorMeasurement
{
public:
    /*!
     * Reads the whole file; the stream is consumed. Steps are whole degrees,
     * \a delay in seconds. Throws MeasurementInconsistency for steps below one
     * degree, fewer than two V planes, H angles or frequencies, and "Could
     * not read dat file" for a stream shorter than both blocks (checked
     * before allocating when the stream can tell its size).
     */
    RadiatorMeasurementDat(std::unique_ptr<std::istream> stream, int vStep, int hStep, float voltage,
                           OctaveBandSet &&bands, float delay);

    std::pair<double, double> value(double omega, double theta, double phi) const override;
    Spectra values(const OctaveBandSet &bands, double theta, double phi) const override;
    //! Power table interpolated at omega's band position, limited to the measured range.
    double power(double omega) const override;
    std::vector<double> powers(const OctaveBandSet &bands) const override;

    double hStep() const { return mHStep; }
    double vStep() const { return mVStep; }
    const OctaveBandSet &bands() const { return mBands; }
    std::size_t rows() const { return mRows; }
    std::size_t columns() const { return mColumns; }
    std::size_t slices() const { return mSlices; }
    //! Value at frequency row k, H column i, V slice s.
    float magnitude(std::size_t k, std::size_t i, std::size_t s) const { return mMagnitudes[index(k, i, s)]; }
    float phase(std::size_t k, std::size_t i, std::size_t s) const { return mPhases[index(k, i, s)]; }
    const std::vector<double> &powerTable() const { return mPowerTable; }

private:
    std::size_t index(std::size_t k, std::size_t i, std::size_t s) const { return (s * mColumns + i) * mRows + k; }
    //! Magnitude and phase at one stored row, interpolated across H and V.
    std::pair<double, double> atRow(std::size_t k, double theta, double phi) const;

    double mHStep = 0.0;
    double mVStep = 0.0;
    OctaveBandSet mBands;
    std::size_t mRows = 0;
    std::size_t mColumns = 0;
    std::size_t mSlices = 0;
    //! Frequency fastest, then H column, then V slice, as in the file.
    std::vector<float> mPhases;
    std::vector<float> mMagnitudes;
    std::vector<double> mPowerTable;
};

extern template class RadiatorMeasurementDat<-90, 90>;
extern template class RadiatorMeasurementDat<0, 360>;
extern template class RadiatorMeasurementDat<0, 90>;

} // namespace Tebik
