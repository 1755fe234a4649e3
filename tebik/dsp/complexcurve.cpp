/*
 * Moves a complex frequency curve to another grid and derives timing and level figures from it.
 * resample copies bins when the step ratio is an integer; otherwise it interpolates magnitude and
 * phase between two phase shifts by the stored offset. The impulse response, energy centre and
 * onset start from the inverse FFT in timeSignal, the last two working on squared samples.
 * passbandNormalisation uses only magnitudes.
 */
#include "tebik/dsp/complexcurve.h"

#include "tebik/dsp/kernels/realfft.h"
#include "tebik/preset/signal/logspacedfrequencies.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace Tebik {

namespace {
constexpr double kCurvePi = 3.14159265358979323846;

bool isIntegerRatio(double r)
{
    // Relative tolerance of 1e-12: 3 + 2e-12 counts as an integer, 3 + 1e-11 doesn't.
    const double rounded = std::round(r);
    return std::abs(r - rounded) * 1e12 <= std::max(std::abs(rounded), std::abs(r));
}

std::complex<float> interpolate(const std::vector<std::complex<float>> &old, double x)
{
    // x must be at least 0 and below the size, as old[k] isn't checked; the limit in resample sees
    // to that. Past the last point its value is held.
    const std::size_t k = static_cast<std::size_t>(std::floor(x));
    const double g = x - static_cast<double>(k);
    const std::complex<float> a = old[k];
    const std::complex<float> b = k + 1 < old.size() ? old[k + 1] : a;
    if (g == 0.0)
        return a;
    // The phase of a zero point is meaningless; take the nearer neighbour instead.
    if (a == std::complex<float>() || b == std::complex<float>())
        return g < 0.5 ? a : b;
    const double magA = std::abs(std::complex<double>(a));
    const double magB = std::abs(std::complex<double>(b));
    const double phaseA = std::arg(std::complex<double>(a));
    double phaseB = std::arg(std::complex<double>(b));
    // Takes the shorter way round the circle. From 3.0 to -3.0, phaseB becomes 3.28, so halfway is
    // about 3.14 and not 0.
    while (phaseB - phaseA > kCurvePi)
        phaseB -= 2 * kCurvePi;
    while (phaseB - phaseA < -kCurvePi)
        phaseB += 2 * kCurvePi;
    const double mag = magA + (magB - magA) * g;
    const double phase = phaseA + (phaseB - phaseA) * g;
    return std::complex<float>(std::polar(mag, phase));
}

//! Real impulse response of the curve, unscaled by the transform size; empty below two values.
std::vector<float> timeSignal(const ComplexCurve &curve)
{
    const quint64 n = static_cast<quint64>(curve.values.size());
    // The empty result makes both energyCentreMs and onsetMs return 0.
    if (n < 2)
        return {};
    RealFft fft(n);
    return fft.inverse(std::vector<std::complex<float>>(curve.values.cbegin(), curve.values.cend()));
}

std::vector<float> energies(const std::vector<float> &h)
{
    std::vector<float> e(h.size());
    std::transform(h.cbegin(), h.cend(), e.begin(), [](float v) { return v * v; });
    return e;
}

} // namespace

ComplexCurve::ComplexCurve()
{
}

ComplexCurve::ComplexCurve(QList<std::complex<float>> values, const SamplingMetaData &samplingData)
    : values(std::move(values))
    , samplingData(samplingData)
{
}

void ComplexCurve::resample(const SamplingMetaData &target)
{
    // Takes only rate and sample count from target; the step is computed from them, and the offset
    // stays that of this curve.
    const SamplingMetaData newData(target.sr, target.nSamples,
                                   SamplingMetaData::angularStepFor(target.sr, target.nSamples),
                                   samplingData.offset);
    // Old bins per new bin: steps of 10 and 20 give 2, so new bin 3 reads old bin 6.
    const double r = newData.angularStep / samplingData.angularStep;
    const std::size_t oldCount = static_cast<std::size_t>(values.size());
    // New bins up to half a bin past the last old one are filled and the rest stay 0. With 5
    // values the limit is 4.5, so rounding can't reach index 5.
    const double limit = static_cast<double>(oldCount) - 0.5;
    std::vector<std::complex<float>> result(static_cast<std::size_t>(target.nSamples));

    if (isIntegerRatio(r)) {
        for (std::size_t i = 0; i < result.size(); ++i) {
            const double x = r * static_cast<double>(i);
            if (x >= limit)
                break;
            result[i] = values.at(static_cast<int>(std::lround(x)));
        }
    } else {
        std::vector<std::complex<float>> old(values.cbegin(), values.cend());
        const double t0 = samplingData.offset / 1000.0;
        // A large delay can turn the phase by more than half a cycle between bins, which the
        // interpolation would take the wrong way round. The offset, converted from ms to seconds,
        // is therefore applied with opposite signs before and after it.
        applyLinearPhase(old, -t0, samplingData.angularStep);
        for (std::size_t i = 0; i < result.size(); ++i) {
            const double x = r * static_cast<double>(i);
            if (x >= limit)
                break;
            result[i] = interpolate(old, x);
        }
        applyLinearPhase(result, t0, newData.angularStep);
    }
    // Replaced last, because the steps above still need the old step and offset.
    values = QList<std::complex<float>>(result.cbegin(), result.cend());
    samplingData = newData;
}

ImpulseResponse ComplexCurve::impulseResponse() const
{
    const std::vector<float> h = timeSignal(*this);
    return ImpulseResponse{QList<float>(h.cbegin(), h.cend()), samplingData};
}

double ComplexCurve::energyCentreMs() const
{
    const std::vector<float> e = energies(timeSignal(*this));
    float weighted = 0.0f;
    float total = 0.0f;
    // Mean sample index weighted by energy: energies 0, 1, 3 give 7 / 4 = 1.75 samples, or 1.75 ms
    // at 1000 Hz.
    for (std::size_t i = 0; i < e.size(); ++i) {
        weighted += static_cast<float>(i) * e[i];
        total += e[i];
    }
    // Catches silence, an empty response and NaN before the division.
    if (!(total > 0.0f))
        return 0.0;
    return static_cast<double>(weighted / total) / samplingData.sr * 1000.0;
}

double ComplexCurve::onsetMs() const
{
    constexpr double thresholdDb = 30.0;
    const std::vector<float> e = energies(timeSignal(*this));
    const float peak = e.empty() ? 0.0f : *std::max_element(e.cbegin(), e.cend());
    // 30 dB below the peak in energy, which is peak * 0.001. If every sample is 0, none exceeds
    // the limit and the result is the full length of the response.
    const double limit = peak * std::exp(-2.0 * thresholdDb * std::log(10.0) / 20.0);
    std::size_t i0 = 0;
    while (i0 < e.size() && !(e[i0] > limit))
        ++i0;
    return static_cast<double>(i0) / samplingData.sr * 1000.0;
}

double passbandNormalisation(const ComplexCurve &curve)
{
    const std::size_t n = static_cast<std::size_t>(curve.values.size());
    if (n == 0)
        return 1.0;
    std::vector<float> a(n);
    for (std::size_t i = 0; i < n; ++i)
        a[i] = std::abs(curve.values[static_cast<int>(i)]);

    // Running sum over a third-octave window: prefix[k] holds a_0 + ... + a_(k-1).
    std::vector<double> prefix(n + 1, 0.0);
    for (std::size_t i = 0; i < n; ++i)
        prefix[i + 1] = prefix[i] + a[i];
    const double sixthOctave = std::pow(2.0, 1.0 / 6.0);
    std::vector<double> s(n);
    for (std::size_t i = 0; i < n; ++i) {
        // The window reaches a sixth of an octave to each side: bin 100 averages bins 89 to 112,
        // 24 values, if the curve is that long. Bin 0 averages only itself.
        const std::size_t lo = std::min<std::size_t>(static_cast<std::size_t>(std::lround(i / sixthOctave)), i);
        const std::size_t hi = std::min<std::size_t>(static_cast<std::size_t>(std::lround(i * sixthOctave)), n - 1);
        s[i] = (prefix[hi + 1] - prefix[lo]) / static_cast<double>(hi - lo + 1);
    }
    // The passband runs from the first to the last bin whose smoothed magnitude exceeds a tenth of
    // the maximum. An all-zero curve has no such bin and yields 1.
    const double threshold = 0.1 * *std::max_element(s.cbegin(), s.cend());
    std::size_t c = 0;
    while (c < n && !(s[c] > threshold))
        ++c;
    if (c == n)
        return 1.0;
    std::size_t d = n - 1;
    // Needs no lower bound, since it stops at c at the latest.
    while (!(s[d] > threshold))
        --d;
    float sum = 0.0f;
    // Bin d is left out of the sum and of the count d - c alike. A passband of one bin therefore
    // sums to 0 and yields 1.
    for (std::size_t i = c; i < d; ++i)
        sum += a[i];
    if (!(sum > 0.0f))
        return 1.0;
    // Reciprocal of the mean magnitude: a passband averaging 0.5 gives a factor of 2.
    return static_cast<double>(static_cast<float>(d - c) / sum);
}

QList<double> logSpacedFrequencies(int n, double fmin, double fmax)
{
    // The overload called here fills the list it is given; this one returns it by value.
    QList<double> frequencies;
    logSpacedFrequencies(frequencies, n, fmin, fmax);
    return frequencies;
}

} // namespace Tebik
