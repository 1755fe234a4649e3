/*
 * Turns a crossover target and, if there is one, a speaker measurement into FIR taps.
 * designCrossoverFir drives the rest: it samples the target on a dense grid, gives it a linear
 * phase, divides by the smoothed measurement, scales the quotient to a peak of 1 and then takes
 * one of three ways to the taps: minimum phase, plain inverse transform, or inverse transform
 * followed by a search. The peak is kept aside and multiplied back in at the end, so the steps
 * between work on relative levels.
 */
#include "tebik/dsp/design/crossoverfirdesign.h"

#include "tebik/dsp/design/crossovertarget.h"
#include "tebik/dsp/design/firdesign.h"
#include "tebik/dsp/design/firdesignsettings.h"
#include "tebik/dsp/filters/firfilter.h"
#include "tebik/dsp/optim/neldermead.h"
#include "tebik/dsp/kernels/realfft.h"
#include "tebik/dsp/design/taperwindow.h"

#include <QDebug>

#include <algorithm>
#include <cmath>

namespace Tebik {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kLogFloor = 2.220446049250313e-16;
constexpr double kDbToNeper = 0.1151292546497023;
constexpr double kPascalPerUnitSpl = 2e-5;
constexpr int kLegendreShapes = 9;

double dbOf(double y)
{
    // The floor of 1e-4 is -80 dB, so a silent bin gives a finite error in the search instead of
    // an infinite one.
    return 20.0 * std::log10(std::max(y, 1e-4));
}

// Phase difference into (-pi, pi].
double wrapPi(double d)
{
    while (d > kPi)
        d -= 2.0 * kPi;
    while (d <= -kPi)
        d += 2.0 * kPi;
    return d;
}

std::vector<double> magnitudes(const std::vector<std::complex<double>> &x)
{
    std::vector<double> m(x.size());
    for (std::size_t i = 0; i < x.size(); ++i)
        m[i] = std::abs(x[i]);
    return m;
}

} // namespace

SamplingMetaData crossoverDesignGrid(double sr)
{
    // 8192 steps of sr * pi / 8192 rad/s end at sr * pi, the Nyquist frequency. At 48000 Hz the
    // bins lie about 2.93 Hz apart.
    return SamplingMetaData(sr, 8193, sr * kPi / 8192.0, 0.0);
}

std::vector<std::complex<double>> resampleCurve(const std::vector<std::complex<float>> &values,
                                                const SamplingMetaData &curveGrid, const SamplingMetaData &grid)
{
    std::vector<std::complex<double>> out(grid.nSamples);
    const double ratio = grid.angularStep / curveGrid.angularStep;
    // lround sends x.5 upwards, so this limit keeps the index at size - 1 or below: with 4 curve
    // points e = 3.4 reads index 3 and e = 3.5 ends the loop. An empty curve ends it at once.
    const double end = static_cast<double>(values.size()) - 0.5;
    for (quint64 i = 0; i < grid.nSamples; ++i) {
        const double e = ratio * static_cast<double>(i);
        if (!(e < end))
            break;
        out[i] = std::complex<double>(values[static_cast<std::size_t>(std::lround(e))]);
    }
    return out;
}

std::vector<double> smoothFractionalOctave(const std::vector<double> &x, double /*binHz*/, double fraction)
{
    const std::size_t n = x.size();
    std::vector<double> out(n);
    if (n == 0)
        return out;
    std::vector<double> sums(n + 1, 0.0);
    for (std::size_t i = 0; i < n; ++i)
        sums[i + 1] = sums[i] + x[i];
    // With fraction 1, c is 2 and point 100 averages points 50 to 200. Point 0 averages itself
    // alone, and near the top the range is cut at n - 1.
    const double c = std::pow(2.0, 1.0 / fraction);
    for (std::size_t i = 0; i < n; ++i) {
        const auto lo = static_cast<std::size_t>(std::min<long>(std::lround(i / c), static_cast<long>(n - 1)));
        const auto hi = std::max(lo, static_cast<std::size_t>(std::min<long>(std::lround(i * c), static_cast<long>(n - 1))));
        out[i] = (sums[hi + 1] - sums[lo]) / static_cast<double>(hi - lo + 1);
    }
    return out;
}

double spectrumEnergyCentroid(const std::vector<std::complex<double>> &x)
{
    const std::vector<std::complex<double>> full = hermitianExtension(x);
    const ComplexFft fft(full.size());
    const std::vector<std::complex<double>> h = fft.inverse(full);
    double weighted = 0.0;
    double total = 0.0;
    for (std::size_t k = 0; k < h.size(); ++k) {
        const double e = h[k].real() * h[k].real();
        weighted += static_cast<double>(k) * e;
        total += e;
    }
    return weighted / total;
}

std::vector<std::complex<double>> linearizeTargetPhase(const std::vector<std::complex<double>> &t,
                                                       const SamplingMetaData &grid, double delay)
{
    const long n = static_cast<long>(t.size());
    const double dw = grid.angularStep;
    std::vector<double> phi(t.size());
    for (long i = 0; i < n; ++i)
        phi[i] = std::atan2(t[i].imag(), t[i].real());

    // Group delay, leaving out the top 1 %; differences read as positive up to pi/2 per bin.
    const long a = static_cast<long>(grid.nSamples / 100);
    long c = 0;
    for (long i = n - a - 2; i >= 0; --i) {
        // phi is wrapped, so a jump shows up as almost a full turn: -3.1 followed by 3.1 gives d =
        // -6.2, which becomes about 0.08. The corrected d is at most pi / 2, so the longest delay
        // this can detect is about 85 ms on the 48000 Hz design grid.
        double d = phi[i] - phi[i + 1];
        if (d > kPi / 2)
            d -= 2.0 * kPi;
        else if (d <= -1.5 * kPi)
            d += 2.0 * kPi;
        if (d / dw > delay) {
            c = i + 1;
            break;
        }
    }

    std::vector<std::complex<double>> out(t.size());
    // Subtracting one constant keeps the group delay of the lower part and makes both parts meet
    // at c, where phi[c] - shift equals -c * dw * delay. The test on n covers an empty t.
    const double shift = c < n ? phi[c] + static_cast<double>(c) * dw * delay : 0.0;
    for (long i = 0; i < n; ++i) {
        const double p = i < c ? phi[i] - shift : -static_cast<double>(i) * dw * delay;
        out[i] = std::abs(t[i]) * std::complex<double>(std::cos(p), std::sin(p));
    }
    return out;
}

std::vector<float> firDesignWindow(bool windowing, const std::vector<float> &customWindow, int taps,
                                   double peakPosition)
{
    const unsigned n = static_cast<unsigned>(std::max(taps, 0));
    if (!windowing)
        return std::vector<float>(n, 1.0f);
    // A manual window is returned with its own length, whatever taps says; the design takes its
    // tap count from the window's size.
    if (!customWindow.empty())
        return customWindow;
    // The fades share 0.5 in the ratio of the room before and after the peak: 1000 taps with the
    // peak at 250 give 0.125 and 0.375. A peak outside the taps gives one side 0 and the other
    // 0.5.
    const double r = n > 0 ? peakPosition / n : 0.0;
    const double fadeIn = 0.5 * std::clamp(r, 0.0, 1.0);
    const double fadeOut = 0.5 * std::clamp(1.0 - r, 0.0, 1.0);
    return makeTaperWindow(n, 0, static_cast<float>(fadeIn), 0, static_cast<float>(fadeOut));
}

double associatedLegendreP1(int l, double u)
{
    if (l <= 0)
        return 0.0;
    // Upward recurrence in the degree: l P_{l+1} = (2l + 1) u P_l - (l + 1) P_{l-1}.
    double previous = 0.0;
    double current = -std::sqrt(std::max(0.0, 1.0 - u * u));
    for (int k = 1; k < l; ++k) {
        // previous starts as P_0^1 = 0, so the first step needs no special case: at u = 0.5, P_1^1
        // is -0.866 and P_2^1 becomes 3 * 0.5 * -0.866 = -1.299.
        const double next = ((2.0 * k + 1.0) * u * current - (k + 1.0) * previous) / k;
        previous = current;
        current = next;
    }
    return current;
}

std::vector<float> legendreShapedTaps(const std::vector<float> &t0, const std::vector<double> &x)
{
    const std::size_t n = t0.size();
    std::vector<float> taps = t0;
    for (std::size_t k = 0; k < n; ++k) {
        // Five taps get u = -1, -0.5, 0, 0.5 and 1. The shapes vanish at both ends, so the first
        // and last tap keep their value, and so does a lone tap.
        const float u = n > 1 ? static_cast<float>(-1.0 + 2.0 * static_cast<double>(k) / static_cast<double>(n - 1))
                              : 1.0f;
        for (std::size_t l = 1; l <= x.size() && l <= static_cast<std::size_t>(kLegendreShapes); ++l)
            taps[k] += static_cast<float>(x[l - 1] * associatedLegendreP1(static_cast<int>(l), u));
    }
    return taps;
}

std::vector<float> optimiseFirTaps(const std::vector<std::complex<double>> &g, const SamplingMetaData &designGrid,
                                   const std::vector<float> &window, const std::vector<std::complex<double>> &s,
                                   double delay)
{
    const std::vector<float> t0 = tapsFromSpectrum(hermitianExtension(g), designGrid, window, {-1.0, -1.0});
    const std::size_t n = g.size();
    const double dw = designGrid.angularStep;
    const double df = dw / (2.0 * kPi);
    const std::vector<double> a = magnitudes(g);
    std::vector<double> wanted(n);
    std::vector<double> inverseFrequency(n);
    for (std::size_t j = 0; j < n; ++j) {
        wanted[j] = dbOf(a[j]);
        inverseFrequency[j] = 1.0 / std::clamp(static_cast<double>(j) * df, 20.0, 20000.0);
    }
    const RealFft fft(designGrid.nSamples);

    const OptimObjective cost = [&](const std::vector<double> &x) {
        const FirFilter fir(designGrid, legendreShapedTaps(t0, x), fft, 0);
        const std::vector<std::complex<float>> f = fir.responses();
        double level = 0.0;
        double slope = 0.0;
        double previousPhase = 0.0;
        for (std::size_t j = 0; j < n; ++j) {
            const std::complex<double> fj(f[j]);
            const double fm = std::abs(fj);
            // Taking the larger of wanted and actual level makes a bin count that should be quiet
            // but is loud; the wanted level alone would give its error hardly any weight.
            const double w = std::abs(s[j]) * std::max(a[j], fm) * inverseFrequency[j];
            const double e = wanted[j] - dbOf(fm);
            level += w * e * e;
            const std::complex<double> r = fj * s[j];
            const double phase = std::atan2(r.imag(), r.real());
            if (j > 0) {
                // A delay of tau seconds has the phase slope -tau: compare with that.
                const double q = wrapPi(phase - previousPhase) / dw;
                slope += w * (q + delay) * (q + delay);
            }
            previousPhase = phase;
        }
        // The factor sets dB squared against seconds squared: at equal weight a delay error of
        // about 32 ms costs as much as a level error of 1 dB.
        return std::sqrt(level + 1000.0 * slope);
    };

    // The kit's defaults are the refinement settings this search uses.
    const NelderMeadSettings settings;
    std::vector<double> x(kLegendreShapes, 0.0);
    nelderMead(cost, x, settings);
    return legendreShapedTaps(t0, x);
}

std::unique_ptr<FirFilter> designCrossoverFir(const std::vector<std::complex<float>> &measurementValues,
                                              const SamplingMetaData &measurementGrid,
                                              const FirDesignSettings &settings, const CrossoverTarget &target,
                                              const SamplingMetaData &outputGrid)
{
    const SamplingMetaData grid = crossoverDesignGrid(outputGrid.sr);
    const double df = grid.angularStep / (2.0 * kPi);
    const std::size_t points = grid.nSamples;
    const int n = settings.taps;
    // An equalizeMeasurement of 2 ignores the measurement, 1 divides by its magnitude alone, and
    // other values divide by magnitude and phase.
    const bool useMeasurement = settings.equalizeMeasurement != 2 && !measurementValues.empty();

    // With a delay of 0 or less the phase made here has no effect, since the minimum-phase branch
    // reads just the magnitudes of g.
    std::vector<std::complex<double>> g =
        linearizeTargetPhase(target.responseOnGrid(grid), grid, settings.targetDelay);
    std::vector<std::complex<double>> s(points, 1.0);
    double v = 0.0;

    if (useMeasurement) {
        const std::vector<std::complex<double>> c = resampleCurve(measurementValues, measurementGrid, grid);
        v = spectrumEnergyCentroid(c);
        std::vector<double> d = magnitudes(c);
        // Keeps the division below from boosting bass the speaker hardly delivers. The bins before
        // the first one above the floor are set to the floor. The scan starts at bin 1, so bin 0
        // is overwritten in any case, and if no bin passes, the whole curve becomes the floor.
        if (settings.lowPassOnly) {
            const std::vector<double> smoothed = smoothFractionalOctave(d, df, 1.0);
            // About 10 dB below the smoothed peak: the usable range of the speaker starts there.
            const double floorLevel = *std::max_element(smoothed.begin(), smoothed.end()) / double(3.1627767f);
            std::size_t p = 1;
            while (p < d.size() && !(static_cast<float>(d[p]) > floorLevel))
                ++p;
            std::fill(d.begin(), d.begin() + static_cast<long>(std::min(p, d.size())), floorLevel);
        }
        d = smoothFractionalOctave(d, df, settings.smoothingOctFraction);
        // Limits the boost: no bin counts as more than 40 dB below the smoothed peak, which also
        // covers grid points beyond the measured curve, where c is 0.
        const double floorLevel = *std::max_element(d.begin(), d.end()) / 100.0;
        for (double &x : d)
            x = std::max(x, floorLevel);
        for (std::size_t i = 0; i < points; ++i) {
            const double cm = std::abs(c[i]);
            // s takes its magnitude from the smoothed curve and its phase from the raw one. Where
            // c is 0 it has no phase and c / cm would be NaN, so s stays real.
            if (settings.equalizeMeasurement == 1 || cm == 0.0)
                s[i] = d[i];
            else
                s[i] = d[i] * c[i] / cm;
            g[i] /= s[i];
        }
    }

    double peak = 0.0;
    for (const auto &x : g)
        peak = std::max(peak, std::abs(x));

    std::vector<float> window;
    std::vector<float> taps;
    if (settings.targetDelay <= 0.0) {
        if (!settings.windowing)
            window.assign(static_cast<std::size_t>(std::max(n, 0)), 1.0f);
        else if (!settings.window.empty())
            window = settings.window;
        else
            window = halfTaperWindow(static_cast<unsigned>(std::max(n, 0)), 0.5f);
    } else {
        // Dividing out the speaker's phase moves the FIR's impulse earlier by the speaker's own
        // delay v: at 48000 Hz, a 10 ms target delay and v = 100 put it near sample 480 - 100 =
        // 380.
        window = firDesignWindow(settings.windowing, settings.window, n, grid.sr * settings.targetDelay - v);
    }

    // The negation catches a NaN too. The window has to be made before this point, because the
    // silent FIR takes its length from it.
    if (!(peak > 0.0) || !std::isfinite(peak)) {
        qWarning() << "designCrossoverFir: the target has no level to design from; the FIR is silent";
        taps.assign(window.size(), 0.0f);
    } else {
        for (auto &x : g)
            x /= peak;
        if (settings.targetDelay <= 0.0) {
            std::vector<double> logMagnitude(points);
            for (std::size_t i = 0; i < points; ++i)
                logMagnitude[i] = std::log(std::max(std::abs(g[i]), kLogFloor));
            const std::vector<std::complex<double>> e = minimumPhaseSpectrum(mirrorMagnitude(logMagnitude));
            // The negative band switches off the level scaling in tapsFromSpectrum; the level
            // comes back through peak below.
            taps = tapsFromSpectrum(e, grid, window, {-1.0, -1.0});
        } else if (settings.useOptimizer) {
            taps = optimiseFirTaps(g, grid, window, s, settings.targetDelay);
        } else {
            taps = tapsFromSpectrum(hermitianExtension(g), grid, window, {-1.0, -1.0});
        }
        // With a measurement the level is absolute: 94 dB gives a factor of about 50119 * 2e-5 =
        // 1.002. Without one the target's own level is restored.
        if (useMeasurement)
            peak *= std::exp(settings.targetSpl * kDbToNeper) * kPascalPerUnitSpl;
        const float scale = static_cast<float>(peak);
        for (float &t : taps)
            t *= scale;
    }

    const RealFft fft(outputGrid.nSamples);
    auto fir = std::make_unique<FirFilter>(outputGrid, std::move(taps), fft, 0);
    fir->setWindow(window);
    return fir;
}

} // namespace Tebik
