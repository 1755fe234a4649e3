#pragma once

#include "tebik/dsp/filters/filter.h"

#include <memory>

namespace Tebik {

class RealFft;

/*!
 * A FIR filter: its taps and their response on the grid, computed once at
 * construction. Point responses take the nearest stored value.
 */
class FirFilter : public Filter
{
public:
    //! fft must belong to a grid with the same number of points (else std::invalid_argument).
    FirFilter(const SamplingMetaData &grid, std::vector<float> taps, const RealFft &fft, int latencySamples);

    //! Nearest stored value; outside the grid a warning on stderr and 0.
    std::complex<double> response(double omega) const override;
    std::vector<std::complex<float>> responses() const override;
    //! latencySamples / sr.
    double latency() const override;

    /*!
     * Response between grid points, interpolated in log magnitude and
     * unwrapped phase; a zero neighbour gives the nearer value instead.
     * Beyond the stored values std::out_of_range.
     */
    std::complex<double> interpolatedResponse(double omega) const;
    //! Sum i*t_i^2 / sum t_i^2 over the taps, in samples, computed in float; NaN for all-zero taps.
    double energyCentroid() const;
    //! Largest magnitude of the stored response.
    float peakMagnitude() const;

    const std::vector<float> &taps() const { return mTaps; }
    const std::vector<float> &window() const { return mWindow; }
    void setWindow(const std::vector<float> &window);
    int latencySamples() const { return mLatencySamples; }

private:
    std::vector<std::complex<float>> mValues;
    std::vector<float> mTaps;
    std::vector<float> mWindow;
    int mLatencySamples;
};

//! n taps forming a unit impulse, latency 0; n = 0 throws std::out_of_range.
std::unique_ptr<FirFilter> makeIdentityFir(unsigned n, const SamplingMetaData &grid);

//! A copy of the taps; latency taps/2 samples unless zeroLatency. A non-empty window is attached.
std::unique_ptr<FirFilter> firFromTaps(const std::vector<float> &taps, const SamplingMetaData &grid,
                                       bool zeroLatency, const std::vector<float> &window = {});

} // namespace Tebik
