#pragma once
// Not part of the API: interpolation, azimuth mapping and SPK loading shared
// by the directivity measurements.

#include "tebik/dsp/kernels/dspmath.h"
#include "tebik/dsp/radiators/spkchannelreader.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

namespace Tebik {
namespace MeasurementDetail {

//! 1 / 398.91833, the factor that turns summed squared magnitudes into power.
inline constexpr double kPowerFactor = 0.0025067787684762443;

//! The two samples around a fractional coordinate and the weight of the upper one.
struct Lerp
{
    std::size_t k;
    double t;
};

/*!
 * Coordinate x over count >= 2 samples: beyond the last sample gives the last
 * one, below the first the first. Clamped in double so no coordinate, however
 * far out, becomes an index outside the data.
 */
inline Lerp lerpAt(double x, std::size_t count)
{
    const double last = static_cast<double>(count - 2);
    double k = std::floor(x);
    if (!(k <= last))
        k = last;
    if (!(k >= 0.0))
        k = 0.0;
    double t = x - k;
    t = t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t);
    return {static_cast<std::size_t>(k), t};
}

template<typename T>
double lerp(const Lerp &l, const T &lower, const T &upper)
{
    return (1.0 - l.t) * static_cast<double>(lower) + l.t * static_cast<double>(upper);
}

//! The bin nearest to x, halves rounded away from zero, limited to the data.
inline std::size_t nearestAt(double x, std::size_t count)
{
    double k = std::round(x);
    const double last = static_cast<double>(count - 1);
    if (!(k <= last))
        k = last;
    if (!(k >= 0.0))
        k = 0.0;
    return static_cast<std::size_t>(k);
}

/*!
 * Maps the azimuth phi (-pi..pi) into the stored V range of a measurement
 * whose V angles run from A to B degrees, mirroring what is not stored.
 */
template<int A, int B>
double mapAzimuth(double phi)
{
    if constexpr (A == -90 && B == 90) {
        if (phi < -kPi / 2.0)
            return -kPi / 2.0 - phi;
        if (phi > kPi / 2.0)
            return 3.0 * kPi / 2.0 - phi;
        return phi + kPi / 2.0;
    } else if constexpr (A == 0 && B == 360) {
        return phi < 0.0 ? phi + 2.0 * kPi : phi;
    } else {
        static_assert(A == 0 && B == 90, "measured V ranges are -90..90, 0..360 and 0..90");
        const double a = std::abs(phi);
        return a > kPi / 2.0 ? kPi - a : a;
    }
}

//! Unwraps the phases of equally long rows across the rows, bin by bin; row 0 stays.
void unwrapAcrossRows(std::vector<std::vector<float>> &rows);

//! Throws MeasurementInconsistency unless both steps are positive.
void checkSteps(int vStep, int hStep);
//! Number of H rows 0, h, ... 180; throws MeasurementInconsistency below two.
std::size_t hRowCount(int hStep);

/*!
 * Reads the SPK rows of one plane through the registered reader, appending
 * magnitude and phase rows. The first file of a load fixes the bin count
 * (bins == 0 on entry) and the bin step; a later one with another count
 * throws MeasurementInconsistency with mismatchMessage.
 */
class SpkPlaneReader
{
public:
    SpkPlaneReader(const SpkStreamGetter &getter, float voltage, std::string mismatchMessage);

    void readRow(int v, int h, std::vector<std::vector<float>> &magnitudes,
                 std::vector<std::vector<float>> &phases);

    double binStep() const { return mBinStep; }

private:
    const SpkStreamGetter &mGetter;
    SpkChannelReader mReader;
    float mVoltage;
    std::string mMismatch;
    std::size_t mBins = 0;
    double mBinStep = 0.0;
};

} // namespace MeasurementDetail
} // namespace Tebik
