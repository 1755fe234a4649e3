/*
 * Makes FIR taps from spectra, with minimum or linear phase. One-sided input of N points, from 0
 * Hz to Nyquist, is first completed to 2N - 2 points; the minimum phase is then derived from the
 * log magnitude alone, and tapsFromSpectrum transforms back, cuts and windows the impulse and can
 * scale it to the mean level of a band. designMinimumPhaseFir chains these steps, while
 * linearPhaseFirFromFilters multiplies filter responses and centres the resulting impulse. Unfit
 * lengths and bands are answered with exceptions.
 */
#include "tebik/dsp/design/firdesign.h"

#include "tebik/dsp/design/firgrid.h"
#include "tebik/dsp/kernels/realfft.h"
#include "tebik/dsp/design/taperwindow.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace Tebik {

namespace {

constexpr double kPi = 3.14159265358979323846;
// 2^-52: the floor of a magnitude before its logarithm (about -313 dB).
constexpr double kMagnitudeFloor = 2.220446049250313e-16;

std::size_t fullLength(std::size_t oneSided)
{
    if (oneSided < 2)
        throw std::invalid_argument("a one-sided spectrum needs at least two points");
    // 0 Hz and Nyquist have no mirror image, so 8193 points give 16384. Below two points the
    // unsigned result would be 0 or wrap round.
    return 2 * oneSided - 2;
}

} // namespace

std::vector<double> mirrorMagnitude(const std::vector<double> &m)
{
    const std::size_t n = m.size();
    const std::size_t k = fullLength(n);
    std::vector<double> out(k);
    for (std::size_t i = 0; i < n - 1; ++i)
        out[i] = m[i];
    for (std::size_t i = n - 1; i < k; ++i)
        out[i] = m[2 * n - 2 - i];
    return out;
}

std::vector<std::complex<double>> hermitianExtension(const std::vector<std::complex<double>> &x)
{
    const std::size_t n = x.size();
    const std::size_t k = fullLength(n);
    std::vector<std::complex<double>> out(k);
    for (std::size_t i = 0; i < n - 1; ++i)
        out[i] = x[i];
    // Points a, b, c become a, b, conj c, conj b, the symmetry of a real signal's spectrum. An
    // imaginary part at 0 Hz or Nyquist lands in the imaginary part of the impulse, which the
    // callers drop.
    for (std::size_t i = n - 1; i < k; ++i)
        out[i] = std::conj(x[2 * n - 2 - i]);
    return out;
}

namespace {

//! conj of the analytic signal of the log magnitude: the real part is the log magnitude, the imaginary part the minimum phase.
std::vector<std::complex<double>> logMinimumPhaseSpectrum(const std::vector<double> &logMagnitude)
{
    const std::size_t k = logMagnitude.size();
    if (k < 2 || k % 2 != 0)
        throw std::invalid_argument("minimumPhaseSpectrum: the spectrum length must be even and at least 2");
    const ComplexFft fft(k);
    std::vector<std::complex<double>> f(logMagnitude.begin(), logMagnitude.end());
    f = fft.forward(f);
    // Analytic signal: double the positive frequencies, drop the negative ones.
    for (std::size_t i = 1; i < k / 2; ++i)
        f[i] *= 2.0;
    // Bins 0 and k / 2 belong to neither side and stay as they are: with k = 4, bin 1 is doubled
    // and bin 3 cleared. An odd length has no such middle bin, hence the check above.
    for (std::size_t i = k / 2 + 1; i < k; ++i)
        f[i] = 0.0;
    std::vector<std::complex<double>> a = fft.inverse(f);
    // The conjugate gives the phase its sign; without it the impulse would be the time-reversed,
    // maximum-phase one.
    for (std::complex<double> &value : a)
        value = std::conj(value);
    return a;
}

//! The mirrored log of one-sided magnitudes, floored at 2^-52 so that no zero reaches the logarithm.
std::vector<double> flooredLogMirror(const std::vector<double> &magnitudes)
{
    std::vector<double> logMagnitude = mirrorMagnitude(magnitudes);
    for (double &v : logMagnitude)
        v = std::log(std::max(v, kMagnitudeFloor));
    return logMagnitude;
}

} // namespace

std::vector<std::complex<double>> minimumPhaseSpectrum(const std::vector<double> &logMagnitude)
{
    const std::vector<std::complex<double>> c = logMinimumPhaseSpectrum(logMagnitude);
    std::vector<std::complex<double>> e(c.size());
    for (std::size_t i = 0; i < c.size(); ++i)
        e[i] = std::exp(c[i].real()) * std::complex<double>(std::cos(c[i].imag()), std::sin(c[i].imag()));
    return e;
}

std::vector<double> minimumPhaseOfMagnitudes(const std::vector<double> &magnitudes)
{
    const std::vector<std::complex<double>> c = logMinimumPhaseSpectrum(flooredLogMirror(magnitudes));
    std::vector<double> phase(magnitudes.size());
    // c has the mirrored length, so its points up to Nyquist already hold the whole phase, in
    // radians.
    for (std::size_t i = 0; i < phase.size(); ++i)
        phase[i] = c[i].imag();
    return phase;
}

std::vector<float> tapsFromSpectrum(const std::vector<std::complex<double>> &x, const SamplingMetaData &grid,
                                    const std::vector<float> &window, std::pair<double, double> band)
{
    const std::size_t k = x.size();
    if (window.size() > k)
        throw std::out_of_range("Mat::operator(): index out of bounds");
    double b = 1.0;
    // A first value of 0 or less leaves b at 1, which keeps the level of x.
    if (band.first > 0.0) {
        const double binHz = grid.angularStep / (2.0 * kPi);
        const double k0 = band.first / binHz;
        const double k1 = band.second / binHz;
        if (!(k0 >= 0.0 && k1 > 0.0 && k1 <= static_cast<double>(k)))
            throw std::out_of_range("Col::subvec(): indices out of bounds or incorrectly used");
        // The limits are cut to whole bins and the last is left out: with 10 Hz bins, 750 to 1500
        // Hz averages bins 75 to 149. A band inside one bin throws, as its mean would be 0 / 0.
        const std::size_t first = static_cast<std::size_t>(k0);
        const std::size_t last = static_cast<std::size_t>(k1);
        if (first >= last)
            throw std::out_of_range("Col::subvec(): indices out of bounds or incorrectly used");
        double sum = 0.0;
        for (std::size_t i = first; i < last; ++i)
            sum += std::abs(x[i]);
        b = sum / static_cast<double>(last - first);
    }
    std::vector<float> taps(window.size());
    if (taps.empty())
        return taps;
    const ComplexFft fft(k);
    const std::vector<std::complex<double>> h = fft.inverse(x);
    // Reads from time zero on, so the part of the impulse beyond the window's length is cut off.
    for (std::size_t i = 0; i < taps.size(); ++i)
        taps[i] = static_cast<float>(static_cast<double>(window[i]) * h[i].real() / b);
    return taps;
}

std::unique_ptr<FirFilter> designMinimumPhaseFir(const std::vector<double> &magnitudes,
                                                 const SamplingMetaData &magnitudeGrid, unsigned n,
                                                 const SamplingMetaData &firGrid)
{
    const std::vector<std::complex<double>> e = minimumPhaseSpectrum(flooredLogMirror(magnitudes));
    const std::vector<float> window = halfTaperWindow(n, 0.5f);
    // The mean level from 750 to 1500 Hz is scaled to 1 before windowing, so the overall level of
    // magnitudes is not kept. The taps go to firGrid without resampling, which calls for equal
    // rates of both grids.
    std::vector<float> taps = tapsFromSpectrum(e, magnitudeGrid, window, {750.0, 1500.0});
    const RealFft fft(firGrid.nSamples);
    return std::make_unique<FirFilter>(firGrid, std::move(taps), fft, 0);
}

std::unique_ptr<FirFilter> linearPhaseFirFromFilters(const FirGrid &target, const std::vector<Filter *> &filters,
                                                     unsigned n, bool invert)
{
    if (filters.empty())
        throw std::out_of_range("invalid vector subscript");
    for (const Filter *filter : filters) {
        if (!filter)
            throw std::invalid_argument("linearPhaseFirFromFilters: null filter");
    }
    const std::size_t points = static_cast<std::size_t>(filters.front()->grid().nSamples);
    if (points != target.fft.points())
        throw std::invalid_argument("linearPhaseFirFromFilters: the filters' grid differs from the target grid");
    std::vector<std::complex<float>> product(points, std::complex<float>(1.0f, 0.0f));
    for (const Filter *filter : filters) {
        const std::vector<std::complex<float>> r = filter->responses();
        // The grid check above covers the first filter; this one keeps the other responses from
        // being read past their end.
        if (r.size() < points)
            throw std::out_of_range("linearPhaseFirFromFilters: a response is shorter than the grid");
        for (std::size_t i = 0; i < points; ++i)
            product[i] *= r[i];
    }
    std::vector<float> x = target.fft.inverse(product);
    if (n > x.size())
        throw std::out_of_range("Mat::operator(): index out of bounds");
    const std::size_t half = n / 2;
    // The inverse transform puts time zero at index 0 and negative times at the end. Moving the
    // last half samples to the front puts time zero at index half: five taps hold times -2 to 2.
    // The filter therefore gets half as its latency.
    if (n >= 2)
        std::rotate(x.begin(), x.end() - static_cast<std::ptrdiff_t>(half), x.end());
    const std::vector<float> w = makeTaperWindow(n, 0, 0.5f, 0, 0.5f);
    const float sign = invert ? -1.0f : 1.0f;
    std::vector<float> taps(n);
    for (std::size_t i = 0; i < n; ++i)
        taps[i] = sign * x[i] * w[i];
    return std::make_unique<FirFilter>(target.grid, std::move(taps), target.fft, static_cast<int>(half));
}

} // namespace Tebik
