#include "tebik/dsp/design/lcpmdesign.h"

#include "tebik/dsp/design/crossoverfirdesign.h"
#include "tebik/dsp/design/crossovertarget.h"
#include "tebik/dsp/design/firdesign.h"
#include "tebik/dsp/filters/firfilter.h"
#include "tebik/dsp/kernels/realfft.h"
#include "tebik/dsp/kernels/simdloop.h"
#include "tebik/dsp/kernels/vectormath.h"

#include <QDebug>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Tebik {

namespace {
constexpr double kTwoPi = 6.283185307179586476925;
} // namespace

PolarSpectrum::PolarSpectrum(const std::vector<std::complex<double>> &t, const SamplingMetaData &g)
    : magnitude(t.size())
    , phase(t.size())
    , grid(g)
{
    int turns = 0;
    for (std::size_t i = 0; i < t.size(); ++i) {
        magnitude[i] = std::abs(t[i]);
        const double p = std::atan2(t[i].imag(), t[i].real());
        if (i > 0) {
            const double u = kTwoPi * turns + p - phase[i - 1];
            if (u > kTwoPi / 2)
                --turns;
            else if (u < -kTwoPi / 2)
                ++turns;
        }
        phase[i] = p + kTwoPi * turns;
    }
}

} // namespace Tebik

namespace Tebil {

using namespace Tebik;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr float kPiF = 3.14159265358979323846f;
constexpr double kDbToNeper = 0.1151292546497023;
constexpr quint64 kSeed = 4242;

int ceilHalf(int v)
{
    return (v + 1) / 2;
}

float wrapPiF(float d)
{
    // Within three turns of the range, which is where phase differences lie,
    // the remainder is a subtraction that is exact; fmod gives the same value
    // the slow way and stays for the rest.
    const float turn = 2.0f * kPiF;
    const float y = d + kPiF;
    if (y >= 0.0f && y < turn)
        return y - kPiF;
    if (y >= turn && y < 2.0f * turn)
        return (y - turn) - kPiF;
    if (y < 0.0f && y > -turn)
        return (y + turn) - kPiF;
    d = std::fmod(y, turn);
    if (d < 0.0f)
        d += turn;
    return d - kPiF;
}

/*!
 * The band's phase (see lcpmChannelSpectrum) at every bin of the grid, as
 * the plain sum: neither wrapped nor rounded below double.
 */
void fillChannelPhase(const LcpmChannel &channel, double lo, double hi, double t, double tau, double a, double b,
                      std::vector<double> &out)
{
    double g = 0.0;
    double c = a;
    if (hi > lo) {
        g = (b - a) / (hi - lo);
        c = (hi * a - lo * b) / (hi - lo);
    }
    const PolarSpectrum &polar = channel.polarTarget;
    const double dw = polar.grid.angularStep;
    out.resize(polar.magnitude.size());
    // Grids stay far below 2^31 points (RealFft takes at most 2^29); an int
    // index converts to double in vector registers, a 64-bit one does not.
    // The blend's three pieces run as three loops: an ordered comparison may
    // trap, so the compiler would not turn a select on it into vector code.
    const int n = static_cast<int>(out.size());
    const auto firstAtOrAbove = [n, dw](double edge) {
        int first = 0;
        int last = n;
        while (first < last) {
            const int middle = first + (last - first) / 2;
            if (static_cast<double>(middle) * dw < edge)
                first = middle + 1;
            else
                last = middle;
        }
        return first;
    };
    const int rampStart = firstAtOrAbove(lo);
    const int rampEnd = std::max(rampStart, firstAtOrAbove(hi));
    double *psi = out.data();
    const double *phase = polar.phase.data();
    ZUV_SIMD_LOOP
    for (int i = 0; i < rampStart; ++i) {
        const double w = static_cast<double>(i) * dw;
        psi[i] = a * phase[i] - w * tau + t;
    }
    ZUV_SIMD_LOOP
    for (int i = rampStart; i < rampEnd; ++i) {
        const double w = static_cast<double>(i) * dw;
        psi[i] = (g * w + c) * phase[i] - w * tau + t;
    }
    ZUV_SIMD_LOOP
    for (int i = rampEnd; i < n; ++i) {
        const double w = static_cast<double>(i) * dw;
        psi[i] = b * phase[i] - w * tau + t;
    }
}

/*!
 * x rounded to the nearest integer (ties to even), for |x| below 2^51: adding
 * and taking away 1.5 2^52 leaves no fraction bits, without a call or branch.
 */
inline double lcpmNearestInteger(double x)
{
    // Without fast-math the compiler keeps both roundings.
    constexpr double shift = 6755399441055744.0;
    return (x + shift) - shift;
}

//! Scratch space of one rating thread, kept between calls of the objective.
struct LcpmScratch
{
    std::unique_ptr<RealFft> fft;
    //! Per band: its phase at every bin, padded with zeros to whole vector lanes.
    std::vector<std::vector<double>> phases;
    std::vector<double> sines;
    std::vector<double> cosines;
};

/*!
 * The relative energy error of realising the band whose phases are psi with
 * the windowed FIR (see firTruncationError), through the transform's own
 * buffers: the quotient |T| / S turned by psi is the FIR's spectrum.
 */
double lcpmTruncationError(const LcpmTruncationBins &bins, const std::vector<double> &psi, LcpmScratch &scratch)
{
    if (!(bins.wantedSum > 0.0))
        return 0.0; // a silent band has nothing to truncate
    const int n = static_cast<int>(bins.quotientReal.size());
    const std::size_t padded = VectorMath::paddedLength(bins.quotientReal.size());
    scratch.sines.resize(padded);
    scratch.cosines.resize(padded);
    VectorMath::sinCos(psi.data(), bins.quotientReal.size(), scratch.sines.data(), scratch.cosines.data());
    const double *sines = scratch.sines.data();
    const double *cosines = scratch.cosines.data();
    RealFft &fft = *scratch.fft;
    std::complex<float> *spectrum = fft.binBuffer();
    // Parts written one by one: a complex<float> assembled in registers went
    // through the stack and stalled each bin.
    float *parts = reinterpret_cast<float *>(spectrum);
    ZUV_SIMD_LOOP
    for (int i = 0; i < n; ++i) {
        const double c = cosines[i];
        const double s = sines[i];
        const double qr = bins.quotientReal[i];
        const double qi = bins.quotientImag[i];
        parts[2 * i] = static_cast<float>(qr * c - qi * s);
        parts[2 * i + 1] = static_cast<float>(qr * s + qi * c);
    }
    spectrum[0].imag(0.0f);
    spectrum[n - 1].imag(0.0f);
    fft.inverseInPlace();
    float *h = fft.sampleBuffer();
    const std::size_t size = fft.transformSize();
    const std::size_t kept = std::min(bins.window.size(), size);
    for (std::size_t k = 0; k < kept; ++k)
        h[k] *= bins.window[k];
    std::fill(h + kept, h + size, 0.0f);
    fft.forwardInPlace();
    const float *wanted = bins.wanted.data();
    const float *sourcePower = bins.sourcePower.data();
    double num = 0.0;
    ZUV_SIMD_SUM(num)
    for (int i = 0; i < n; ++i) {
        const double re = parts[2 * i];
        const double im = parts[2 * i + 1];
        const double e = double(wanted[i]) - (re * re + im * im) * double(sourcePower[i]);
        num += e * e;
    }
    return num / bins.wantedSum;
}

//! The thread's scratch space for one more rating of channels on grids of points.
LcpmScratch &lcpmScratch(quint64 points, std::size_t channels)
{
    static thread_local LcpmScratch scratch;
    if (!scratch.fft || scratch.fft->points() != points)
        scratch.fft = std::make_unique<RealFft>(points);
    if (scratch.phases.size() < channels)
        scratch.phases.resize(channels);
    return scratch;
}

LcpmChannel prepareChannel(const LcpmChannelInput &input, const SamplingMetaData &grid, const LcpmSettings &settings)
{
    LcpmChannel c;
    c.target = input.target->responseOnGrid(grid);
    c.delayScale = settings.targetDelay - input.preFirDelay + input.sourceOffset;
    c.preFirDelay = input.preFirDelay;
    const double v = spectrumEnergyCentroid(input.source);
    c.window = firDesignWindow(input.windowing, input.window, input.taps, grid.sr * c.delayScale - v);
    c.band = {2.0 * kPi * input.target->lowerFrequency(), 2.0 * kPi * input.target->upperFrequency()};

    std::vector<double> s(input.source.size());
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = std::abs(input.source[i]);
    s = smoothFractionalOctave(s, grid.angularStep / (2.0 * kPi), input.smoothing);
    const double floorLevel = s.empty() ? 0.0 : *std::max_element(s.begin(), s.end()) / 100.0;
    c.smoothedSource.resize(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double level = std::max(s[i], floorLevel);
        const double m = std::abs(input.source[i]);
        c.smoothedSource[i] = m == 0.0 ? std::complex<double>(level) : level * input.source[i] / m;
    }
    c.polarTarget = PolarSpectrum(c.target, grid);
    return c;
}

} // namespace

LcpmLayout LcpmLayout::of(const std::vector<std::pair<double, double>> &bands, double hfPhaseFixed)
{
    LcpmLayout l;
    l.n = static_cast<int>(bands.size());
    for (const auto &band : bands) {
        if (band.second <= hfPhaseFixed)
            l.r += 2;
        else if (band.first < hfPhaseFixed)
            l.r += 1;
    }
    l.f = 2 * l.n - l.r;
    l.mw = l.f != 0 ? l.n - ceilHalf(l.f) : l.n - 1;
    l.mt = l.f != 0 ? l.n - ceilHalf(l.f) : l.n;
    l.length = l.r + l.mw + l.mt;
    return l;
}

LcpmChannelParams LcpmLayout::params(const std::vector<double> &x, int k) const
{
    LcpmChannelParams p;
    if (2 * k < r - 1) {
        p.a = x[2 * k];
        p.b = x[2 * k + 1];
    } else if (2 * k == r - 1) {
        p.a = x[2 * k];
    }
    if (k < mw)
        p.d = x[r + k];
    if (k < mt)
        p.t = x[r + mw + k];
    return p;
}

std::vector<std::complex<double>> lcpmChannelSpectrum(const LcpmChannel &channel, double lo, double hi, double t,
                                                      double tau, double a, double b)
{
    std::vector<double> psi;
    fillChannelPhase(channel, lo, hi, t, tau, a, b, psi);
    std::vector<std::complex<double>> d(psi.size());
    for (std::size_t i = 0; i < d.size(); ++i)
        d[i] = channel.polarTarget.magnitude[i] * std::complex<double>(std::cos(psi[i]), std::sin(psi[i]));
    return d;
}

double firTruncationError(const std::vector<std::complex<float>> &d, const std::vector<float> &window,
                          const std::vector<std::complex<float>> &smoothedSource, const RealFft &fft)
{
    std::vector<std::complex<float>> x(d.size());
    for (std::size_t i = 0; i < d.size(); ++i) {
        // A real divisor divides each part: the complex division's value, without its long way round.
        const std::complex<float> s = smoothedSource[i];
        x[i] = s.imag() == 0.0f && s.real() != 0.0f ? std::complex<float>(d[i].real() / s.real(), d[i].imag() / s.real())
                                                    : d[i] / s;
    }
    std::vector<float> h = fft.inverse(x);
    const std::size_t kept = std::min(window.size(), h.size());
    for (std::size_t k = 0; k < h.size(); ++k)
        h[k] = k < kept ? window[k] * h[k] : 0.0f;
    const std::vector<std::complex<float>> y = fft.forward(h);
    float num = 0.0f;
    float den = 0.0f;
    for (std::size_t i = 0; i < d.size(); ++i) {
        const float wanted = std::norm(d[i]);
        const float got = std::norm(y[i] * smoothedSource[i]);
        num += (wanted - got) * (wanted - got);
        den += wanted;
    }
    // A silent band has nothing to truncate.
    return den > 0.0f ? static_cast<double>(num / den) : 0.0;
}

LcpmProblem::LcpmProblem(const std::vector<LcpmChannelInput> &channels, const SamplingMetaData &designGrid,
                         const LcpmSettings &settings)
    : mGrid(designGrid)
    , mSettings(settings)
{
    std::vector<std::pair<double, double>> bands;
    for (const LcpmChannelInput &input : channels) {
        mChannels.push_back(prepareChannel(input, designGrid, settings));
        bands.push_back(mChannels.back().band);
    }
    mLayout = LcpmLayout::of(bands, settings.hfPhaseFixed);

    const std::size_t points = static_cast<std::size_t>(designGrid.nSamples);
    const double transformSize = points > 1 ? 2.0 * static_cast<double>(points - 1) : 1.0;
    for (const LcpmChannel &c : mChannels) {
        LcpmTruncationBins t;
        t.quotientReal.resize(points);
        t.quotientImag.resize(points);
        t.wanted.resize(points);
        t.sourcePower.resize(points);
        for (std::size_t i = 0; i < points; ++i) {
            const double m = c.polarTarget.magnitude[i];
            const std::complex<double> s = c.smoothedSource[i];
            const std::complex<double> q = m / s;
            t.quotientReal[i] = q.real();
            t.quotientImag[i] = q.imag();
            t.wanted[i] = static_cast<float>(m * m);
            t.sourcePower[i] = static_cast<float>(std::norm(s));
            t.wantedSum += m * m;
        }
        t.window.resize(c.window.size());
        for (std::size_t k = 0; k < c.window.size(); ++k)
            t.window[k] = static_cast<float>(c.window[k] / transformSize);
        mTruncation.push_back(std::move(t));
    }

    const std::size_t n = mChannels.size();
    for (std::size_t k = 1; k < n; ++k) {
        const LcpmChannel &lower = mChannels[k - 1];
        const LcpmChannel &upper = mChannels[k];
        NeighbourBins pair;
        pair.preFirDifference = lower.preFirDelay - upper.preFirDelay;
        // Bin 0 and the bins where either band is silent weigh nothing; the
        // phase weight is 100 dw / w.
        pair.weight.assign(points, 0.0);
        for (std::size_t l = 1; l < points; ++l) {
            const double q = 4.0 * std::min(std::norm(lower.target[l]), std::norm(upper.target[l]));
            pair.weight[l] = q * (100.0 / static_cast<double>(l));
        }
        mNeighbours.push_back(std::move(pair));
    }
}

std::vector<std::complex<double>> LcpmProblem::channelSpectrum(const std::vector<double> &x, int k) const
{
    const LcpmChannel &c = mChannels[static_cast<std::size_t>(k)];
    const LcpmChannelParams p = mLayout.params(x, k);
    return lcpmChannelSpectrum(c, c.band.first, std::min(c.band.second, mSettings.hfPhaseFixed), p.t,
                               p.d * c.delayScale, p.a, p.b);
}

LcpmCostTerms LcpmProblem::costTerms(const std::vector<double> &x) const
{
    LcpmCostTerms terms;
    addTerms(x, std::numeric_limits<double>::infinity(), terms);
    return terms;
}

void LcpmProblem::addTerms(const std::vector<double> &x, double bound, LcpmCostTerms &terms) const
{
    // The objective of every candidate of the search: it reuses the thread's
    // scratch space and the parameter-free parts made in the constructor.
    // Every term adds zero or more, and a rounded sum never falls when a
    // summand grows: the total so far is at most the final one, so once it is
    // above bound the candidate has lost and the rest is not rated. The cheap
    // terms come first: the phase term needs only the bands' phases, the
    // truncation term a sine, a cosine and two transforms per bin.
    LcpmScratch &scratch = lcpmScratch(mGrid.nSamples, mChannels.size());
    for (int k = 0; k < mLayout.n; ++k) {
        const LcpmChannel &c = mChannels[static_cast<std::size_t>(k)];
        const LcpmChannelParams p = mLayout.params(x, k);
        std::vector<double> &phases = scratch.phases[static_cast<std::size_t>(k)];
        fillChannelPhase(c, c.band.first, std::min(c.band.second, mSettings.hfPhaseFixed), p.t, p.d * c.delayScale,
                         p.a, p.b, phases);
        phases.resize(VectorMath::paddedLength(phases.size()), 0.0);
        terms.factors += 0.003 * (p.a * p.a + p.b * p.b);
        if (p.a * p.a > 1.0)
            terms.penalty += 10000.0 * std::pow(p.a * p.a - 1.0, 4);
        if (p.b * p.b > 1.0)
            terms.penalty += 10000.0 * std::pow(p.b * p.b - 1.0, 4);
        if (mLayout.hasDelayFraction(k) && p.d > 1.0)
            terms.penalty += 10000.0 * std::pow(p.d - 1.0, 4);
    }
    if (terms.total() > bound)
        return;
    // Where both bands are loud, each band's phase is its spectrum's
    // argument: the difference is wrapped once instead of taking two
    // arguments of rounded spectra. Bins of weight 0 add an exact 0.
    const double dw = mGrid.angularStep;
    constexpr double turn = 2.0 * kPi;
    constexpr int boundCheckBins = 256;
    for (int k = 1; k < mLayout.n; ++k) {
        const NeighbourBins &pair = mNeighbours[static_cast<std::size_t>(k - 1)];
        const std::vector<double> &lower = scratch.phases[static_cast<std::size_t>(k - 1)];
        const std::vector<double> &upper = scratch.phases[static_cast<std::size_t>(k)];
        const int count = static_cast<int>(pair.weight.size());
        const double *weight = pair.weight.data();
        const double *lowerPhase = lower.data();
        const double *upperPhase = upper.data();
        for (int start = 0; start < count; start += boundCheckBins) {
            const int end = std::min(count, start + boundCheckBins);
            double block = 0.0;
            ZUV_SIMD_SUM(block)
            for (int l = start; l < end; ++l) {
                const double d = lowerPhase[l] - upperPhase[l] - static_cast<double>(l) * dw * pair.preFirDifference;
                const double delta = d - turn * lcpmNearestInteger(d * (1.0 / turn));
                block += delta * delta * weight[l];
            }
            terms.phase += block;
            if (terms.total() > bound)
                return;
        }
    }
    for (int k = 0; k < mLayout.n; ++k) {
        if (terms.total() > bound)
            return;
        terms.truncation += 10.0
            * lcpmTruncationError(mTruncation[static_cast<std::size_t>(k)], scratch.phases[static_cast<std::size_t>(k)],
                                  scratch);
    }
}

double LcpmProblem::cost(const std::vector<double> &x) const
{
    return cost(x, std::numeric_limits<double>::infinity());
}

double LcpmProblem::cost(const std::vector<double> &x, double bound) const
{
    if (mSettings.cancel && mSettings.cancel->load())
        return 0.0;
    LcpmCostTerms terms;
    addTerms(x, bound, terms);
    return terms.total();
}

double lcpmCost(const LcpmProblem &problem, const std::vector<double> &x)
{
    return problem.cost(x);
}

std::vector<double> LcpmProblem::startVector() const
{
    std::vector<double> x(static_cast<std::size_t>(mLayout.length), 0.0);
    for (int k = 0; k < mLayout.mw; ++k)
        x[static_cast<std::size_t>(mLayout.r + k)] = 1.0;
    return x;
}

DifferentialEvolutionSettings LcpmProblem::searchSettings() const
{
    DifferentialEvolutionSettings s;
    s.tolerance = 1e-6;
    s.generationLimit = 3000;
    s.checkInterval = 200;
    s.secondThreshold = 0.1;
    s.seed = kSeed;
    s.lowerBounds.assign(static_cast<std::size_t>(mLayout.length), 0.0);
    s.upperBounds.assign(static_cast<std::size_t>(mLayout.length), 1.0);
    for (int k = 0; k < mLayout.mt; ++k) {
        s.lowerBounds[static_cast<std::size_t>(mLayout.r + mLayout.mw + k)] = -kPi;
        s.upperBounds[static_cast<std::size_t>(mLayout.r + mLayout.mw + k)] = kPi;
    }
    return s;
}

std::vector<double> LcpmProblem::search(const DifferentialEvolutionSettings &settings) const
{
    std::vector<double> x = startVector();
    if (x.empty())
        return x;
    const LcpmLayout layout = mLayout;
    const std::shared_ptr<std::atomic<bool>> cancel = mSettings.cancel;
    const bool wrapOffsets = layout.mt > 0 && layout.n != ceilHalf(layout.f);
    const OptimCandidateFixUp fixUp = [layout, cancel, wrapOffsets](std::vector<double> &row) {
        if (cancel && cancel->load()) {
            std::fill(row.begin(), row.end(), 0.0);
            return;
        }
        if (!wrapOffsets)
            return;
        for (int k = 0; k < layout.mt; ++k) {
            double &t = row[static_cast<std::size_t>(layout.r + layout.mw + k)];
            t = wrapPiF(static_cast<float>(t));
        }
    };
    const OptimBoundedObjective objective = [this](const std::vector<double> &v, double bound) {
        return cost(v, bound);
    };
    differentialEvolution(objective, x, settings, fixUp,
                          [](int, const std::vector<std::vector<double>> &, const std::vector<double> &) {});
    return x;
}

std::vector<std::unique_ptr<FirFilter>> LcpmProblem::firs(const std::vector<double> &x,
                                                          const SamplingMetaData &firGrid) const
{
    std::vector<std::unique_ptr<FirFilter>> result;
    const double splFactor = std::exp(mSettings.targetSpl * kDbToNeper) * 2e-5;
    for (int k = 0; k < mLayout.n; ++k) {
        const LcpmChannel &c = mChannels[static_cast<std::size_t>(k)];
        std::vector<std::complex<double>> d = channelSpectrum(x, k);
        double peak = 0.0;
        for (std::size_t i = 0; i < d.size(); ++i) {
            d[i] /= c.smoothedSource[i];
            peak = std::max(peak, std::abs(d[i]));
        }
        std::vector<float> taps;
        if (!(peak > 0.0) || !std::isfinite(peak)) {
            qWarning() << "computeFirs: band" << k << "has no target level; its FIR is silent";
            taps.assign(c.window.size(), 0.0f);
        } else {
            for (auto &v : d)
                v /= peak;
            taps = tapsFromSpectrum(hermitianExtension(d), mGrid, c.window, {-1.0, -1.0});
            const float scale = static_cast<float>(peak * splFactor);
            for (float &t : taps)
                t *= scale;
        }
        result.push_back(firFromTaps(taps, firGrid, true, c.window));
    }
    return result;
}

std::vector<std::unique_ptr<FirFilter>> computeFirs(std::vector<LcpmChannelInput> channels,
                                                    const SamplingMetaData &designGrid, const LcpmSettings &settings,
                                                    const SamplingMetaData &firGrid)
{
    qDebug() << "computeFirs: " << channels.size() << "channels...";
    const LcpmProblem problem(channels, designGrid, settings);
    std::vector<double> x = problem.startVector();
    if (problem.layout().length > 0)
        x = problem.search(problem.searchSettings());
    return problem.firs(x, firGrid);
}

} // namespace Tebil
