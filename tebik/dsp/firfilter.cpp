/*
 * Holds FIR taps together with their spectrum, which the constructor computes once; response then
 * looks up the nearest bin. The two factories size the transform by the grid's nSamples and set
 * the latency the filter reports.
 */
#include "tebik/dsp/firfilter.h"

#include "tebik/dsp/realfft.h"

#include <cmath>
#include <iostream>
#include <stdexcept>
#include <utility>

namespace Tebik {

// mValues must be declared before mTaps in the class: members are initialised in declaration
// order, and moving taps first would leave the transform an empty vector.
FirFilter::FirFilter(const SamplingMetaData &grid, std::vector<float> taps, const RealFft &fft,
                     int latencySamples)
    : Filter(grid)
    , mValues(fft.forward(taps)) // taps beyond the transform size do not enter the response
    , mTaps(std::move(taps))
    , mLatencySamples(latencySamples)
{
}

std::complex<double> FirFilter::response(double omega) const
{
    // Rounded half away from zero; tested as a double so that huge or
    // non-finite frequencies cannot wrap into a valid index.
    const double index = std::round(omega / grid().angularStep);
    // Written as a negated range test so that NaN, which fails both comparisons, lands in the
    // warning branch too.
    if (!(index >= 0.0 && index < static_cast<double>(mValues.size()))) {
        std::cerr << "WARNING: requested filter frequency " << omega << " out of range." << std::endl;
        return {0.0, 0.0};
    }
    const std::complex<float> v = mValues[static_cast<std::size_t>(index)];
    return {v.real(), v.imag()};
}

std::vector<std::complex<float>> FirFilter::responses() const
{
    return mValues;
}

double FirFilter::latency() const
{
    return mLatencySamples / grid().sr;
}

// Only keeps the window with the filter; taps and spectrum stay as they are.
void FirFilter::setWindow(const std::vector<float> &window)
{
    mWindow = window;
}

std::unique_ptr<FirFilter> makeIdentityFir(unsigned n, const SamplingMetaData &grid)
{
    // Checked first because taps[0] below needs at least one element.
    if (n == 0)
        throw std::out_of_range("invalid vector subscript");
    std::vector<float> taps(n, 0.0f);
    // A single 1 at time zero has a response of 1 at all frequencies.
    taps[0] = 1.0f;
    const RealFft fft(grid.nSamples);
    return std::make_unique<FirFilter>(grid, std::move(taps), fft, 0);
}

std::unique_ptr<FirFilter> firFromTaps(const std::vector<float> &taps, const SamplingMetaData &grid,
                                       bool zeroLatency, const std::vector<float> &window)
{
    const RealFft fft(grid.nSamples);
    // The middle of the taps, 511 for 1023 of them, which is the delay of a symmetric filter. The
    // flag changes the reported number, not the taps.
    const int latency = zeroLatency ? 0 : static_cast<int>(taps.size() / 2);
    auto fir = std::make_unique<FirFilter>(grid, taps, fft, latency);
    if (!window.empty())
        fir->setWindow(window);
    return fir;
}

} // namespace Tebik
