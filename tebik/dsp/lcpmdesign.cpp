/*
 * Designs one FIR filter per band so that neighbouring bands agree in phase where they overlap.
 * computeFirs drives the run: LcpmProblem prepares each channel once, LcpmLayout says which slots
 * of one flat parameter vector belong to which band, a differential evolution searches that
 * vector, and firs turns the winner into taps. Each candidate becomes one spectrum per band, rated
 * for what the FIR window cuts off, for phase mismatch between neighbours and for parameters out
 * of range. Ratings run in float on several threads, so they write only to thread-local scratch
 * space; the final filters come from the double-precision spectra.
 */
#include "tebik/dsp/lcpmdesign.h"

#include "tebik/dsp/crossoverfirdesign.h"
#include "tebik/dsp/crossovertarget.h"
#include "tebik/dsp/firdesign.h"
#include "tebik/dsp/firfilter.h"
#include "tebik/dsp/realfft.h"

#include <QDebug>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Tebik {

namespace {
constexpr double kTwoPi = 6.283185307179586476925;
} // namespace

// Splits t into magnitude and continuous phase. The phase must be unwrapped because
// fillChannelSpectrum multiplies it by a factor: a leftover jump of 2 pi times 0.5 would become a
// real jump of pi.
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
            // The step from the previous unwrapped value decides the turn count. After 3.0 a raw
            // angle of -3.0 gives u = -6.0, below -pi, so turns becomes 1 and the stored phase is
            // 3.283. One correction per bin is enough, since p and the last raw angle differ by at
            // most 2 pi.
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

// Wraps an angle into [-pi, pi). An input of 4.0 gives y = 7.142, one turn too high, and returns
// -2.283.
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
    // fmod keeps the sign of its dividend, so a negative remainder needs one more turn.
    if (d < 0.0f)
        d += turn;
    return d - kPiF;
}

/*!
 * The band's spectrum (see lcpmChannelSpectrum) into out, each value computed
 * in double and then stored as Value: the search rates in float.
 */
template<class Value>
void fillChannelSpectrum(const LcpmChannel &channel, double lo, double hi, double t, double tau, double a, double b,
                         std::vector<Value> &out)
{
    // The phase factor is a up to lo, b from hi on, and the line g * w + c between them. With lo
    // 100, hi 300, a 1 and b 0, g is -0.005 and c is 1.5, so w = 200 gives 0.5. When hi does not
    // exceed lo the line is never reached and the factor steps from a to b at lo.
    double g = 0.0;
    double c = a;
    if (hi > lo) {
        g = (b - a) / (hi - lo);
        c = (hi * a - lo * b) / (hi - lo);
    }
    const PolarSpectrum &polar = channel.polarTarget;
    const double dw = polar.grid.angularStep;
    out.resize(polar.magnitude.size());
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double w = static_cast<double>(i) * dw;
        const double f = w < lo ? a : (w < hi ? g * w + c : b);
        // The factor scales only the target's own phase; the delay tau and the constant offset t
        // are added unscaled.
        const double psi = f * polar.phase[i] - w * tau + t;
        out[i] = Value(polar.magnitude[i] * std::complex<double>(std::cos(psi), std::sin(psi)));
    }
}

//! Scratch space of one rating thread, kept between calls of the objective.
struct LcpmScratch
{
    std::unique_ptr<RealFft> fft;
    std::vector<std::vector<std::complex<float>>> spectra;
    //! Per band and bin: the phase, and the rating that computed it.
    std::vector<std::vector<float>> phases;
    // A phase is valid only while its stamp equals rating, so raising rating discards the old
    // phases without clearing the arrays.
    std::vector<std::vector<quint64>> phaseRating;
    quint64 rating = 0;
};

//! The thread's scratch space for one more rating of channels on grids of points.
LcpmScratch &lcpmScratch(quint64 points, std::size_t channels)
{
    // One instance per thread lets parallel ratings share nothing. The reference stays valid on
    // that thread, but the next call there starts a new rating and so outdates the cached phases.
    static thread_local LcpmScratch scratch;
    if (!scratch.fft || scratch.fft->points() != points)
        scratch.fft = std::make_unique<RealFft>(points);
    // The three vectors grow together and never shrink, so a problem with fewer bands leaves the
    // surplus entries unused.
    if (scratch.spectra.size() < channels) {
        scratch.spectra.resize(channels);
        scratch.phases.resize(channels);
        scratch.phaseRating.resize(channels);
    }
    for (std::size_t k = 0; k < channels; ++k) {
        if (scratch.phases[k].size() != points) {
            scratch.phases[k].assign(points, 0.0f);
            scratch.phaseRating[k].assign(points, 0);
        }
    }
    // Raised before use: fresh stamps are 0 and the first rating is 1, so a new entry never passes
    // for computed.
    ++scratch.rating;
    return scratch;
}

//! The phase of band k at bin l in this rating, computed on first use.
float lcpmBandPhase(LcpmScratch &scratch, std::size_t k, std::size_t l)
{
    if (scratch.phaseRating[k][l] != scratch.rating) {
        const std::complex<float> v = scratch.spectra[k][l];
        scratch.phases[k][l] = std::atan2(v.imag(), v.real());
        scratch.phaseRating[k][l] = scratch.rating;
    }
    return scratch.phases[k][l];
}

// Collects what does not depend on the search parameters. input.target has to be set, as it is
// dereferenced here.
LcpmChannel prepareChannel(const LcpmChannelInput &input, const SamplingMetaData &grid, const LcpmSettings &settings)
{
    LcpmChannel c;
    c.target = input.target->responseOnGrid(grid);
    // Full scale of the band's delay: the searched fraction p.d is multiplied by it, so 1.0 means
    // the whole delay left after the pre-FIR delay and source offset are accounted for.
    c.delayScale = settings.targetDelay - input.preFirDelay + input.sourceOffset;
    c.preFirDelay = input.preFirDelay;
    const double v = spectrumEnergyCentroid(input.source);
    c.window = firDesignWindow(input.windowing, input.window, input.taps, grid.sr * c.delayScale - v);
    // Band edges are kept as angular frequencies, the unit of the grid's bins and of hfPhaseFixed
    // in the comparisons below.
    c.band = {2.0 * kPi * input.target->lowerFrequency(), 2.0 * kPi * input.target->upperFrequency()};

    std::vector<double> s(input.source.size());
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = std::abs(input.source[i]);
    s = smoothFractionalOctave(s, grid.angularStep / (2.0 * kPi), input.smoothing);
    // Levels under a hundredth of the smoothed peak are raised to it, which limits the gain when
    // the target is later divided by the source. A peak of 2.0 gives a floor of 0.02.
    const double floorLevel = s.empty() ? 0.0 : *std::max_element(s.begin(), s.end()) / 100.0;
    c.smoothedSource.resize(s.size());
    c.smoothedSourceF.resize(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double level = std::max(s[i], floorLevel);
        const double m = std::abs(input.source[i]);
        // Takes the smoothed level but keeps the source's phase. A bin of exactly zero has no
        // phase and would divide by zero, so it becomes a real number.
        c.smoothedSource[i] = m == 0.0 ? std::complex<double>(level) : level * input.source[i] / m;
        c.smoothedSourceF[i] = std::complex<float>(c.smoothedSource[i]);
    }
    c.polarTarget = PolarSpectrum(c.target, grid);
    return c;
}

} // namespace

// Counts the free parameters. A band ending at or below hfPhaseFixed has two free phase factors,
// one straddling it has one, and one starting at or above it has none. params hands the factors
// out by band index, so the bands must come in ascending order.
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
    // f counts the factors that are not free, and every two of them, rounded up, cost one delay
    // fraction and one offset. Three bands with only the last straddling give r = 5, f = 1, mw =
    // 2, mt = 2 and length 9. With f = 0 only one delay fraction is dropped: r = 6, mw = 2, mt =
    // 3, length 11.
    l.f = 2 * l.n - l.r;
    l.mw = l.f != 0 ? l.n - ceilHalf(l.f) : l.n - 1;
    l.mt = l.f != 0 ? l.n - ceilHalf(l.f) : l.n;
    l.length = l.r + l.mw + l.mt;
    return l;
}

// Reads band k's values from x, stored as r factors, then mw delay fractions, then mt offsets.
// Values without a slot keep the defaults of LcpmChannelParams. For the nine-slot case above, band
// 0 reads slots 0, 1, 5 and 7, while band 2 reads only slot 4.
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
    std::vector<std::complex<double>> d;
    fillChannelSpectrum(channel, lo, hi, t, tau, a, b, d);
    return d;
}

// Measures what limiting the filter to the window's length costs: divide the wanted spectrum by
// the source, go to the time domain, apply the window, come back and multiply by the source again.
// The result is the summed squared error of the power over the summed wanted power, so phase
// errors do not count here.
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
    // Samples past the window are zeroed rather than removed, because the forward transform needs
    // the full length.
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
    // The layout needs every band's edges, so it follows the channel loop.
    mLayout = LcpmLayout::of(bands, settings.hfPhaseFixed);
    mOmegaF.resize(designGrid.nSamples);
    for (quint64 i = 0; i < designGrid.nSamples; ++i)
        mOmegaF[i] = static_cast<float>(static_cast<double>(i) * designGrid.angularStep);

    const double dw = mGrid.angularStep;
    mPhaseWeight.assign(mOmegaF.size(), 0.0);
    // The weight falls as 100 / l, so each octave counts about equally although higher ones hold
    // more bins: bin 10 weighs 10, bin 100 weighs 1. Bin 0 would divide by zero and keeps weight
    // 0.
    for (std::size_t l = 1; l < mOmegaF.size(); ++l)
        mPhaseWeight[l] = 100.0 * dw / (static_cast<double>(l) * dw);
    const std::size_t n = mChannels.size();
    for (std::size_t k = 1; k < n; ++k) {
        const LcpmChannel &lower = mChannels[k - 1];
        const LcpmChannel &upper = mChannels[k];
        NeighbourBins pair;
        pair.preFirDifference = static_cast<float>(lower.preFirDelay - upper.preFirDelay);
        for (std::size_t l = 1; l < mOmegaF.size(); ++l) {
            // The quieter of the two bands sets the loudness, so phase mismatch matters only where
            // both contribute. Bins where either is silent are left out of the list.
            const double q = 4.0 * std::min(std::norm(lower.target[l]), std::norm(upper.target[l]));
            if (q == 0.0)
                continue;
            pair.bins.push_back(l);
            pair.loudness.push_back(q);
        }
        mNeighbours.push_back(std::move(pair));
    }
}

std::vector<std::complex<double>> LcpmProblem::channelSpectrum(const std::vector<double> &x, int k) const
{
    const LcpmChannel &c = mChannels[static_cast<std::size_t>(k)];
    const LcpmChannelParams p = mLayout.params(x, k);
    // The factor's ramp ends at hfPhaseFixed even if the band goes on; above that the factor stays
    // at b. The search must use the same arguments as this call, or firs would build something
    // other than what was rated.
    return lcpmChannelSpectrum(c, c.band.first, std::min(c.band.second, mSettings.hfPhaseFixed), p.t,
                               p.d * c.delayScale, p.a, p.b);
}

// An infinite bound switches off the early return, so each term is complete.
LcpmCostTerms LcpmProblem::costTerms(const std::vector<double> &x) const
{
    LcpmCostTerms terms;
    addTerms(x, std::numeric_limits<double>::infinity(), terms);
    return terms;
}

void LcpmProblem::addTerms(const std::vector<double> &x, double bound, LcpmCostTerms &terms) const
{
    // The objective of every candidate of the search: it reuses the thread's
    // scratch space and the parameter-free parts made in the constructor, and
    // reads each band's phase once where two pairs of neighbours need it.
    // Every term adds zero or more, and a rounded sum never falls when a
    // summand grows: the total so far is at most the final one, so once it is
    // above bound the candidate has lost and the rest is not rated.
    LcpmScratch &scratch = lcpmScratch(mGrid.nSamples, mChannels.size());
    std::vector<std::vector<std::complex<float>>> &spectra = scratch.spectra;
    // This loop must fill the spectra of all bands before the phase loop, which reads them through
    // lcpmBandPhase.
    for (int k = 0; k < mLayout.n; ++k) {
        const LcpmChannel &c = mChannels[static_cast<std::size_t>(k)];
        const LcpmChannelParams p = mLayout.params(x, k);
        fillChannelSpectrum(c, c.band.first, std::min(c.band.second, mSettings.hfPhaseFixed), p.t,
                             p.d * c.delayScale, p.a, p.b, spectra[static_cast<std::size_t>(k)]);
        terms.truncation +=
            10.0 * firTruncationError(spectra[static_cast<std::size_t>(k)], c.window, c.smoothedSourceF, *scratch.fft);
        terms.factors += 0.003 * (p.a * p.a + p.b * p.b);
        // The search itself is not confined to its box, so a steep penalty holds the factors
        // within -1 to 1. At a = 1.1 the excess is 0.21 and the penalty about 19.4; at a = 1 it is
        // zero.
        if (p.a * p.a > 1.0)
            terms.penalty += 10000.0 * std::pow(p.a * p.a - 1.0, 4);
        if (p.b * p.b > 1.0)
            terms.penalty += 10000.0 * std::pow(p.b * p.b - 1.0, 4);
        if (mLayout.hasDelayFraction(k) && p.d > 1.0)
            terms.penalty += 10000.0 * std::pow(p.d - 1.0, 4);
        if (terms.total() > bound)
            return;
    }
    constexpr std::size_t boundCheckBins = 256;
    for (int k = 1; k < mLayout.n; ++k) {
        const NeighbourBins &pair = mNeighbours[static_cast<std::size_t>(k - 1)];
        const std::size_t lower = static_cast<std::size_t>(k - 1);
        const std::size_t upper = static_cast<std::size_t>(k);
        for (std::size_t j = 0; j < pair.bins.size(); ++j) {
            const std::size_t l = pair.bins[j];
            // The pre-FIR delays are not part of the spectra, so their phase difference is
            // subtracted here. Wrapping makes a mismatch of 2 pi count as none.
            const float delta = wrapPiF(lcpmBandPhase(scratch, lower, l) - lcpmBandPhase(scratch, upper, l)
                                        - mOmegaF[l] * pair.preFirDifference);
            terms.phase += double(delta) * delta * pair.loudness[j] * mPhaseWeight[l];
            // Checked after each 256 bins only, to keep the summing loop cheap. A return here
            // leaves a partial sum that is already above bound.
            if (j % boundCheckBins == boundCheckBins - 1 && terms.total() > bound)
                return;
        }
    }
}

double LcpmProblem::cost(const std::vector<double> &x) const
{
    return cost(x, std::numeric_limits<double>::infinity());
}

double LcpmProblem::cost(const std::vector<double> &x, double bound) const
{
    // Zero is the lowest possible cost, so after a cancel the zero rows from the fix-up in search
    // replace every member and the evolution soon sees neither improvement nor spread.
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

// Factors and offsets start at 0 and delay fractions at 1, the full delay. The evolution takes
// only the dimension from this vector, because searchSettings supplies the box.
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
    // With this threshold a check stops the run only if the population has also drawn together,
    // not merely because the best value stood still.
    s.secondThreshold = 0.1;
    s.seed = kSeed;
    // Factors and delay fractions are drawn from 0 to 1, offsets from -pi to pi. The box shapes
    // just the initial population, since boundedSearch stays off; later the penalties and the
    // fix-up hold candidates back.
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
    // Empty when a single band starts at or above hfPhaseFixed: r = 0, f = 2, mw = mt = 0. The
    // evolution would throw on it.
    if (x.empty())
        return x;
    const LcpmLayout layout = mLayout;
    const std::shared_ptr<std::atomic<bool>> cancel = mSettings.cancel;
    const bool wrapOffsets = layout.mt > 0 && layout.n != ceilHalf(layout.f);
    // Runs on the rating threads, so it changes only its own row and otherwise reads copies and an
    // atomic flag.
    const OptimCandidateFixUp fixUp = [layout, cancel, wrapOffsets](std::vector<double> &row) {
        if (cancel && cancel->load()) {
            std::fill(row.begin(), row.end(), 0.0);
            return;
        }
        if (!wrapOffsets)
            return;
        for (int k = 0; k < layout.mt; ++k) {
            double &t = row[static_cast<std::size_t>(layout.r + layout.mw + k)];
            // Offsets a full turn apart give the same spectrum, so a trial that drifts out is
            // brought back: 3.7 becomes -2.583. The wrapped value also becomes the member, which
            // keeps the spread meaningful.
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

// Returns one filter per band, in band order, for a vector laid out as params reads it.
std::vector<std::unique_ptr<FirFilter>> LcpmProblem::firs(const std::vector<double> &x,
                                                          const SamplingMetaData &firGrid) const
{
    std::vector<std::unique_ptr<FirFilter>> result;
    // Equals 10^(targetSpl / 20) * 2e-5, so a targetSpl of 94 gives about 1.002.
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
        // A band whose quotients are all zero or NaN leaves peak at 0, and an infinite quotient
        // fails isfinite. Silent taps keep the band's place, so indices in the result still match
        // the channels.
        if (!(peak > 0.0) || !std::isfinite(peak)) {
            qWarning() << "computeFirs: band" << k << "has no target level; its FIR is silent";
            taps.assign(c.window.size(), 0.0f);
        } else {
            // The spectrum is brought to a peak of 1 for the tap design, and the peak is
            // multiplied back into the taps afterwards.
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
    // Without free parameters there is nothing to search, and the empty start vector goes straight
    // to firs.
    if (problem.layout().length > 0)
        x = problem.search(problem.searchSettings());
    return problem.firs(x, firGrid);
}

} // namespace Tebil
