/*
 * Transforms the taps once in the constructor and answers later frequency queries from the stored
 * spectrum. response() picks the nearest stored value, while interpolatedResponse() blends the two
 * around the frequency. The FFT object is needed only during construction and is not kept, so the
 * factory functions at the end can use a local one.
 */
#include "tebik/dsp/filters/firfilter.h"

#include "tebik/dsp/kernels/realfft.h"

#include <QDebug>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace Tebik {

FirFilter::FirFilter(const SamplingMetaData &grid, std::vector<float> taps, const RealFft &fft,
                     int latencySamples)
    : Filter(grid)
    , mTaps(std::move(taps))
    , mLatencySamples(latencySamples)
{
    // Stored value i is later read as the response at i * angularStep, so the transform has to
    // match the grid.
    if (fft.points() != grid.nSamples)
        throw std::invalid_argument("FirFilter: the FFT belongs to a grid of another size");
    mValues = fft.forward(mTaps); // taps beyond the transform size do not enter the response
}

std::complex<double> FirFilter::response(double omega) const
{
    // Rounded half away from zero; tested as a double so that huge or
    // non-finite frequencies cannot wrap into a valid index.
    const double index = std::round(omega / grid().angularStep);
    // Negating the whole range test sends NaN into this branch too, since its comparisons are
    // false.
    if (!(index >= 0.0 && index < static_cast<double>(mValues.size()))) {
        qWarning().nospace() << "requested filter frequency " << omega << " out of range.";
        return {0.0, 0.0};
    }
    const std::complex<float> v = mValues[static_cast<std::size_t>(index)];
    return {v.real(), v.imag()};
}

std::vector<std::complex<float>> FirFilter::responses() const
{
    return mValues;
}

std::complex<double> FirFilter::interpolatedResponse(double omega) const
{
    const double p = omega / grid().angularStep;
    // Truncation toward zero, as an unsigned index: (-1, 0) maps to 0, lower
    // or non-finite positions to an index that fails the range check.
    const std::size_t i0 = (p > -1.0 && p < 1.8e19) ? static_cast<std::size_t>(p) : static_cast<std::size_t>(-1);
    if (i0 >= mValues.size())
        throw std::out_of_range("FirFilter::interpolatedResponse: frequency beyond the stored response");
    const std::complex<float> c0 = mValues[i0];
    // The last stored value has no right neighbour and is blended with itself.
    const std::complex<float> c1 = i0 + 1 < mValues.size() ? mValues[i0 + 1] : c0;
    const double f = p - static_cast<double>(i0);
    const auto isZero = [](std::complex<float> c) { return c.real() == 0.0f && c.imag() == 0.0f; };
    std::complex<float> result;
    // The logarithm of a zero magnitude would be minus infinity, so zeros take the other branch.
    if (!isZero(c0) && !isZero(c1)) {
        constexpr float kPi = 3.14159265358979323846f;
        const float ff = static_cast<float>(f);
        const float m0 = std::log(std::abs(c0));
        const float m1 = std::log(std::abs(c1));
        const float phi0 = std::atan2(c0.imag(), c0.real());
        float phi1 = std::atan2(c1.imag(), c1.real());
        // Takes the shorter way round the circle: phases 3.0 and -3.0 differ by -6, so the second
        // becomes 3.283 and the midpoint is 3.14 instead of 0.
        if (phi1 - phi0 > kPi)
            phi1 -= 2.0f * kPi;
        else if (phi1 - phi0 < -kPi)
            phi1 += 2.0f * kPi;
        // Blending logarithms gives the geometric mean halfway: magnitudes 1 and 4 yield 2.
        const float m = m1 * ff + m0 * (1.0f - ff);
        const float phi = phi1 * ff + phi0 * (1.0f - ff);
        result = std::exp(m) * std::complex<float>(std::cos(phi), std::sin(phi));
    } else {
        result = f < 0.5 ? c0 : c1;
    }
    return {result.real(), result.imag()};
}

double FirFilter::energyCentroid() const
{
    // Taps 0, 1, 1 give (1 + 2) / 2 = 1.5.
    float weighted = 0.0f;
    float total = 0.0f;
    for (std::size_t i = 0; i < mTaps.size(); ++i) {
        const float square = mTaps[i] * mTaps[i];
        weighted += static_cast<float>(i) * square;
        total += square;
    }
    return weighted / total;
}

float FirFilter::peakMagnitude() const
{
    float peak = 0.0f;
    for (const auto &v : mValues)
        peak = std::max(peak, std::abs(v));
    return peak;
}

double FirFilter::latency() const
{
    return mLatencySamples / grid().sr;
}

void FirFilter::setWindow(const std::vector<float> &window)
{
    // Only stored beside the taps; neither they nor the computed response change.
    mWindow = window;
}

std::unique_ptr<FirFilter> makeIdentityFir(unsigned n, const SamplingMetaData &grid)
{
    // Has to precede the write to taps[0], which an empty vector does not have.
    if (n == 0)
        throw std::out_of_range("invalid vector subscript");
    std::vector<float> taps(n, 0.0f);
    taps[0] = 1.0f;
    const RealFft fft(grid.nSamples);
    return std::make_unique<FirFilter>(grid, std::move(taps), fft, 0);
}

std::unique_ptr<FirFilter> firFromTaps(const std::vector<float> &taps, const SamplingMetaData &grid,
                                       bool zeroLatency, const std::vector<float> &window)
{
    const RealFft fft(grid.nSamples);
    // Integer division: 5 taps count as 2 samples. The figure is only recorded, the taps are not
    // shifted.
    const int latency = zeroLatency ? 0 : static_cast<int>(taps.size() / 2);
    auto fir = std::make_unique<FirFilter>(grid, taps, fft, latency);
    if (!window.empty())
        fir->setWindow(window);
    return fir;
}

} // namespace Tebik
