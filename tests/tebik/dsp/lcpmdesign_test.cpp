/*
 * Checks the crossover FIR design from the layout of its search parameters up to the finished
 * taps. Helpers build synthetic bands, a frequency grid from 0 to half of 48 kHz, and channels
 * with a flat source, so the target alone shapes the result. Tests then turn these into an
 * LcpmProblem, rate hand-picked vectors through costTerms() and cost(), or run the seeded search
 * and build FIRs from what it returns. Channel sources and the grid must have the same number of
 * points. Several expectations are exact to the bit, so a change in the order of arithmetic can
 * fail them even when the design is just as good.
 */
#include "tebik/dsp/design/crossovertarget.h"
#include "tebik/dsp/filters/firfilter.h"
#include "tebik/dsp/filters/iirfilter.h"
#include "tebik/dsp/design/lcpmdesign.h"
#include "tebik/dsp/kernels/realfft.h"

#include "tapsfingerprint.h"
#include "testutil.h"

#include <omp.h>

#include <cmath>
#include <limits>
#include <functional>

using namespace Tebik;
using namespace Tebil;

namespace {

constexpr double kPi = 3.14159265358979323846;

// Wraps a plain function as a target. The two edges are in hertz, while the function takes angular
// frequency in rad/s, so a new target must convert as brickBand does.
class BandTarget : public CrossoverTarget
{
public:
    BandTarget(double lo, double hi, std::function<std::complex<double>(double)> f)
        : mLo(lo)
        , mHi(hi)
        , mF(std::move(f))
    {
    }
    std::complex<double> response(double omega) const override { return mF(omega); }
    double lowerFrequency() const override { return mLo; }
    double upperFrequency() const override { return mHi; }

private:
    double mLo;
    double mHi;
    std::function<std::complex<double>(double)> mF;
};

// A Linkwitz-Riley band at 48 kHz.
std::shared_ptr<CrossoverTarget> lrBand(double lo, double hi)
{
    // 8193 points make 8192 steps, so the grid ends exactly at 48000π rad/s, which is 24 kHz.
    const SamplingMetaData g(48000.0, 8193, 48000.0 * kPi / 8192, 0.0);
    auto hp = std::make_shared<IirFilter>(lo, 1, 3, 4, g);
    auto lp = std::make_shared<IirFilter>(hi, 0, 3, 4, g);
    // The filters are captured by shared pointer, so they live as long as the target that calls
    // them.
    return std::make_shared<BandTarget>(lo, hi, [hp, lp](double w) { return hp->response(w) * lp->response(w); });
}

// Magnitude 1 inside [lo, hi] Hz, 0 outside, with a phase of its own.
std::shared_ptr<CrossoverTarget> brickBand(double lo, double hi)
{
    return std::make_shared<BandTarget>(lo, hi, [lo, hi](double w) {
        const double f = w / (2 * kPi);
        // Both edges count as inside. The phase is that of a 1 ms delay, which lets a test tell
        // the target's own phase from the one the design imposes.
        return f >= lo && f <= hi ? std::polar(1.0, -w * 1e-3) : std::complex<double>();
    });
}

SamplingMetaData gridOf(quint64 points)
{
    // The first point sits at 0 and the last at half the sample rate, hence points - 1 steps: 513
    // points give 48000π / 512 rad/s, or 46.875 Hz. At least two points are needed.
    return SamplingMetaData(48000.0, points, 48000.0 * kPi / double(points - 1), 0.0);
}

//! Linear phase above 3 kHz, the rest of the bands' phases free.
LcpmSettings phaseFreeBelow3k(double targetDelay)
{
    LcpmSettings settings;
    settings.targetDelay = targetDelay;
    // The limit is an angular frequency, so 3000 Hz has to be multiplied by 2π. Band edges below
    // it give free parameters, and edges above it don't.
    settings.hfPhaseFixed = 2 * kPi * 3000;
    return settings;
}

// The points must equal those of the grid the problem is built on, because the source holds one
// value per grid point.
LcpmChannelInput channel(std::shared_ptr<CrossoverTarget> target, quint64 points, int taps)
{
    LcpmChannelInput c;
    c.source.assign(points, std::complex<double>(1.0, 0.0));
    c.target = std::move(target);
    c.taps = taps;
    return c;
}

} // namespace

// The phase falls by 0.7 rad per point, less than π, so the unwrapping has one answer. At point 5
// std::arg would give about 2.78, while the expected value is -3.5; at the last point it is
// -139.3.
TEST(LcpmDesign, PolarSpectrumUnwrapsThePhase)
{
    std::vector<std::complex<double>> t(200);
    for (std::size_t i = 0; i < t.size(); ++i)
        t[i] = 2.0 * std::polar(1.0, -0.7 * double(i));
    const PolarSpectrum p(t, gridOf(200));
    for (std::size_t i = 0; i < t.size(); ++i) {
        ASSERT_NEAR(p.phase[i], -0.7 * double(i), 1e-9) << i;
        ASSERT_NEAR(p.magnitude[i], 2.0, 1e-12);
    }
}

// The vector holds r blend factors, then mw delay fractions, then mt phase angles, so its length
// is r + mw + mt. Every band has two edges, and r + f counts them: with the limit at 1000 Hz, the
// bands 40-300, 300-2000 and 2000-16000 have three edges below it and three above.
TEST(LcpmDesign, LayoutOfTheParameterVector)
{
    const double hf = 2 * kPi * 1000;
    struct Case
    {
        std::vector<std::pair<double, double>> bandsHz;
        int r, f, mw, mt, length;
    };
    const Case cases[] = {
        {{{40, 300}, {300, 2000}, {2000, 16000}}, 0, 6, 0, 0, 0}, // hf 0 below
        {{{40, 300}, {300, 900}}, 4, 0, 1, 2, 7},
        {{{40, 300}, {300, 2000}, {2000, 16000}}, 3, 3, 1, 1, 5},
    };
    bool first = true;
    for (const Case &c : cases) {
        std::vector<std::pair<double, double>> bands;
        for (const auto &b : c.bandsHz)
            bands.push_back({2 * kPi * b.first, 2 * kPi * b.second});
        // Only the first case runs with a limit of 0, which leaves nothing to search: all six
        // edges are fixed and the vector is empty.
        const LcpmLayout l = LcpmLayout::of(bands, first ? 0.0 : hf);
        first = false;
        EXPECT_EQ(l.r, c.r);
        EXPECT_EQ(l.f, c.f);
        EXPECT_EQ(l.mw, c.mw);
        EXPECT_EQ(l.mt, c.mt);
        EXPECT_EQ(l.length, c.length);
    }

    const LcpmLayout three = LcpmLayout::of({{2 * kPi * 40, 2 * kPi * 300}, {2 * kPi * 300, 2 * kPi * 2000},
                                             {2 * kPi * 2000, 2 * kPi * 16000}},
                                            hf);
    // The distinct values show where each parameter is read from: 10 to 12 are factors, 13 the
    // delay fraction, 14 the angle. Band 0 takes 10, 11, 13 and 14. Band 1 has only its lower edge
    // free and takes 12; the rest falls back to b = 0, d = 1, t = 0, as does the whole of band 2.
    const std::vector<double> x{10, 11, 12, 13, 14};
    const LcpmChannelParams expected[] = {{10, 11, 13, 14}, {12, 0, 1, 0}, {0, 0, 1, 0}};
    for (int k = 0; k < 3; ++k) {
        const LcpmChannelParams p = three.params(x, k);
        EXPECT_EQ(p.a, expected[k].a) << k;
        EXPECT_EQ(p.b, expected[k].b) << k;
        EXPECT_EQ(p.d, expected[k].d) << k;
        EXPECT_EQ(p.t, expected[k].t) << k;
    }

    const LcpmLayout two = LcpmLayout::of({{2 * kPi * 40, 2 * kPi * 300}, {2 * kPi * 300, 2 * kPi * 900}}, hf);
    // Both bands lie below the limit, yet there is just one delay fraction, the 5, and it belongs
    // to the first band. The second keeps d = 1 but has its own angle, the 7.
    EXPECT_EQ(two.params({1, 2, 3, 4, 5, 6, 7}, 1).d, 1.0);
    EXPECT_EQ(two.params({1, 2, 3, 4, 5, 6, 7}, 1).t, 7.0);
}

TEST(LcpmDesign, ChannelSpectrumBlendsTheTargetPhase)
{
    const SamplingMetaData grid = gridOf(513);
    LcpmSettings settings;
    const LcpmProblem problem({channel(lrBand(200, 2000), 513, 256)}, grid, settings);
    const LcpmChannel &c = problem.channels()[0];
    // With both factors 0 the target's phase is dropped: its magnitude remains, with a 2 ms delay
    // and a constant 0.3 rad.
    const auto linear = lcpmChannelSpectrum(c, c.band.first, c.band.second, 0.3, 0.002, 0, 0);
    // With both factors 1 the target's own phase comes back unchanged, so delay and angle are left
    // at 0.
    const auto own = lcpmChannelSpectrum(c, c.band.first, c.band.second, 0.0, 0.0, 1, 1);
    for (std::size_t i = 1; i < 513; i += 37) {
        const double w = double(i) * grid.angularStep;
        EXPECT_NEAR(std::abs(linear[i] - std::abs(c.target[i]) * std::polar(1.0, -w * 0.002 + 0.3)), 0, 1e-12);
        EXPECT_NEAR(std::abs(own[i] - c.target[i]), 0, 1e-9);
    }
}

TEST(LcpmDesign, CostTermsPenaliseFactorsBeyondOneAndIgnoreSeparateBands)
{
    const SamplingMetaData grid = gridOf(513);
    LcpmSettings settings;
    settings.targetDelay = 0.002;
    // The limit lies above both bands, so all four edges are free: 4 factors, 1 delay fraction and
    // 2 angles make the 7 parameters.
    settings.hfPhaseFixed = 2 * kPi * 20000;
    const LcpmProblem problem({channel(brickBand(40, 300), 513, 256), channel(brickBand(3000, 15000), 513, 256)},
                              grid, settings);
    ASSERT_EQ(problem.layout().length, 7);
    const std::vector<double> x{1.2, 0.5, 0.1, 0.3, 1.0, 0.4, -2.0};
    const LcpmCostTerms terms = problem.costTerms(x);
    // Only 1.2 exceeds 1. A factor pays on its square: 1.2² - 1 = 0.44, and 10000 · 0.44⁴ is about
    // 374.8. A delay fraction pays on its plain excess instead, so 1.5 gives 0.5⁴ below.
    EXPECT_NEAR(terms.penalty, 10000 * std::pow(0.44, 4), 1e-9);
    EXPECT_NEAR(terms.penalty, 374.8, 0.05);
    EXPECT_NEAR(terms.factors, 0.003 * (1.44 + 0.25 + 0.01 + 0.09), 1e-12);
    // The angles 0.4 and -2.0 differ, but the bands end at 300 Hz and start at 3000 Hz, so no
    // point has both of them sounding and the mismatch has no weight.
    EXPECT_EQ(terms.phase, 0.0);
    EXPECT_DOUBLE_EQ(lcpmCost(problem, x), terms.total());
    // A delay fraction above 1 pays as well.
    EXPECT_NEAR(problem.costTerms({0, 0, 0, 0, 1.5, 0, 0}).penalty, 10000 * std::pow(0.5, 4), 1e-9);
}

TEST(LcpmDesign, OverlappingBandsOutOfPhasePayThePhaseTerm)
{
    const SamplingMetaData grid = gridOf(513);
    LcpmSettings settings;
    settings.targetDelay = 0.002;
    settings.hfPhaseFixed = 2 * kPi * 20000;
    const LcpmProblem problem({channel(lrBand(40, 1000), 513, 256), channel(lrBand(1000, 15000), 513, 256)}, grid,
                              settings);
    // Zero factors, a full delay fraction and zero angles make both bands linear-phase with a
    // common delay, so they agree where they overlap.
    const double inPhase = problem.costTerms({0, 0, 0, 0, 1, 0, 0}).phase;
    const double shifted = problem.costTerms({0, 0, 0, 0, 1, 0, kPi / 2}).phase;
    EXPECT_LT(inPhase, 1e-6);
    // The added 1e-6 keeps the comparison demanding even when the in-phase term is exactly 0.
    EXPECT_GT(shifted, 100 * (inPhase + 1e-6));
}

TEST(LcpmDesign, WithoutHfPhaseFixedEveryBandIsLinearPhase)
{
    const SamplingMetaData grid = gridOf(8193);
    LcpmSettings settings;
    settings.targetDelay = 0.005;
    std::vector<LcpmChannelInput> channels{channel(lrBand(100, 1000), 8193, 1024),
                                           channel(lrBand(1000, 8000), 8193, 1024)};
    const auto firs = computeFirs(channels, grid, settings, grid);
    ASSERT_EQ(firs.size(), 2u);
    const double centres[] = {2 * kPi * 316, 2 * kPi * 2800};
    for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(firs[k]->latencySamples(), 0);
        EXPECT_EQ(firs[k]->taps().size(), 1024u);
        EXPECT_EQ(firs[k]->window().size(), 1024u);
        const auto &t = firs[k]->taps();
        const auto peak = std::max_element(t.begin(), t.end(), [](float a, float b) { return std::abs(a) < std::abs(b); });
        // The delay is carried by the taps and not reported as latency: 0.005 s · 48000 Hz puts
        // the peak at tap 240. The search for it compares absolute values, so a negative peak
        // would be found too.
        EXPECT_NEAR(double(peak - t.begin()), 240.0, 1.0);
        const double w = centres[k];
        // The FIRs carry the target's magnitude scaled by 2e-5. The error is taken relative to
        // that small value, since an absolute tolerance of 0.05 would pass for nearly anything.
        const auto wanted = 2e-5 * std::abs(channels[k].target->response(w)) * std::polar(1.0, -w * 0.005);
        EXPECT_NEAR(std::abs(firs[k]->response(w) - wanted) / std::abs(wanted), 0.0, 0.05) << k;
    }
}

TEST(LcpmDesign, CancelledSearchRatesZeroAndBuildsFromTheZeroVector)
{
    const SamplingMetaData grid = gridOf(513);
    LcpmSettings settings;
    settings.targetDelay = 0.002;
    settings.hfPhaseFixed = 2 * kPi * 20000;
    // The flag is raised before the problem is built, so neither the ratings nor the search below
    // ever see it lowered.
    settings.cancel->store(true);
    std::vector<LcpmChannelInput> channels{channel(lrBand(40, 1000), 513, 256), channel(lrBand(1000, 15000), 513, 256)};
    const LcpmProblem problem(channels, grid, settings);
    // The factors alone would cost 0.003 · (0.09 + 0.81 + 0.04 + 0.16) = 0.0033, so an exact 0
    // shows that the rating was skipped.
    EXPECT_EQ(lcpmCost(problem, {0.3, 0.9, 0.2, 0.4, 0.7, 1.0, -1.0}), 0.0);
    // Hundreds of generations of zero rows: a thread team per generation would only spin.
    const int previous = omp_get_max_threads();
    omp_set_num_threads(1);
    EXPECT_EQ(problem.search(problem.searchSettings()), std::vector<double>(7, 0.0));
    const auto firs = computeFirs(channels, grid, settings, grid);
    const auto expected = problem.firs(std::vector<double>(7, 0.0), grid);
    ASSERT_EQ(firs.size(), 2u);
    omp_set_num_threads(previous);
    for (int k = 0; k < 2; ++k)
        EXPECT_EQ(firs[k]->taps(), expected[k]->taps());
}

TEST(LcpmDesign, SilentBandGivesZeroTaps)
{
    const SamplingMetaData grid = gridOf(513);
    LcpmSettings settings;
    settings.targetDelay = 0.002;
    auto silent = std::make_shared<BandTarget>(100, 1000, [](double) { return std::complex<double>(); });
    const auto firs = computeFirs({channel(silent, 513, 128)}, grid, settings, grid);
    ASSERT_EQ(firs.size(), 1u);
    // The comparison with 0.0f also fails on NaN, so it catches a division by the zero magnitude.
    EXPECT_EQ(firs[0]->taps(), std::vector<float>(128, 0.0f));
}

TEST(LcpmDesign, SeedGivesTheSameSearchAtAnyThreadCount)
{
    const SamplingMetaData grid = gridOf(513);
    const LcpmSettings settings = phaseFreeBelow3k(0.002);
    const LcpmProblem problem({channel(lrBand(40, 400), 513, 256), channel(lrBand(400, 2500), 513, 256),
                               channel(lrBand(2500, 16000), 513, 256)},
                              grid, settings);
    DifferentialEvolutionSettings s = problem.searchSettings();
    EXPECT_EQ(s.seed, 4242u);
    // Few generations and a small population keep the two runs short; the equality must hold for
    // any length of search.
    s.generationLimit = 15;
    s.population = 40;
    const int previous = omp_get_max_threads();
    omp_set_num_threads(1);
    const std::vector<double> one = problem.search(s);
    omp_set_num_threads(4);
    const std::vector<double> four = problem.search(s);
    omp_set_num_threads(previous);
    // Exact equality is meant: random draws and choices of winners must not depend on which thread
    // rates a candidate first.
    EXPECT_EQ(one, four);
    EXPECT_TRUE(std::isfinite(problem.cost(one)));
}

TEST(LcpmDesign, SeededTwoWayDesignIsPinned)
{
    // The search is seeded: a faster objective must find the same parameters and the same taps.
    const SamplingMetaData grid = gridOf(1025);
    const LcpmSettings settings = phaseFreeBelow3k(0.005);
    const std::vector<LcpmChannelInput> channels{channel(lrBand(60, 1200), 1025, 512),
                                                 channel(lrBand(1200, 16000), 1025, 512)};
    const LcpmProblem problem(channels, grid, settings);
    DifferentialEvolutionSettings s = problem.searchSettings();
    s.generationLimit = 40;
    const std::vector<double> x = problem.search(s);
    // Three edges lie below 3 kHz (60, 1200 and 1200 Hz), so these are three factors, a delay
    // fraction of about 0.998 and an angle of about -0.407 rad.
    const std::vector<double> expected{0x1.c3841e2fcb15p-6, 0x1.74957593f6e62p-5, 0x1.0b50890272ecp-2,
                                       0x1.fed9840a380fep-1, -0x1.a080dp-2};
    EXPECT_EQ(x, expected);
    // Another optimisation level (the sanitized build) moves the rating's
    // last bits, though not the search's course.
    EXPECT_NEAR(problem.cost(x), 0x1.af5c9fdd2e7e6p-2, 1e-12 * 0x1.af5c9fdd2e7e6p-2);
    // The rating through the C library's sine, cosine and float arguments gave
    // 0x1.af5c99c5bd205p-2 for the same parameters.
    EXPECT_NEAR(problem.cost(x), 0x1.af5c99c5bd205p-2, 1e-6 * 0x1.af5c99c5bd205p-2);
    // The fingerprint is pinned to one value, so unlike the cost above it leaves no tolerance for
    // changed taps.
    EXPECT_EQ(DspTest::tapsFingerprint(problem.firs(x, grid)), 0x6fc012013149295dull);
}

TEST(LcpmDesign, RatingAgreesWithTheSpectraItRates)
{
    // The objective computes the bands' sines and cosines and the phase
    // mismatch its own way; the same terms from the channel spectra, their
    // arguments and firTruncationError must agree to float accuracy.
    const SamplingMetaData grid = gridOf(1025);
    const LcpmSettings settings = phaseFreeBelow3k(0.005);
    const LcpmProblem problem({channel(lrBand(60, 600), 1025, 512), channel(lrBand(600, 2400), 1025, 512),
                               channel(lrBand(2400, 16000), 1025, 512)},
                              grid, settings);
    const RealFft fft(1025);
    for (const std::vector<double> &x : {std::vector<double>{0.2, 0.7, 0.1, 0.9, 0.5, 0.8, 0.6, 0.3, -2.9},
                                         std::vector<double>{0.9, 0.1, 0.4, 0.2, 0.95, 0.05, 0.99, 3.1, 1.7}}) {
        ASSERT_EQ(x.size(), std::size_t(problem.layout().length));
        std::vector<std::vector<std::complex<double>>> spectra;
        double truncation = 0.0;
        for (int k = 0; k < 3; ++k) {
            const LcpmChannel &c = problem.channels()[std::size_t(k)];
            const LcpmChannelParams p = problem.layout().params(x, k);
            // The blend ends at the band's upper edge or the phase limit, whichever is lower: 3000
            // Hz instead of 16000 for the last band. The delay fraction times delayScale gives the
            // delay in seconds.
            spectra.push_back(lcpmChannelSpectrum(c, c.band.first, std::min(c.band.second, settings.hfPhaseFixed), p.t,
                                                  p.d * c.delayScale, p.a, p.b));
            // firTruncationError works on single precision, which is why the truncation term is
            // compared to 1e-5 and the phase term to 1e-12.
            const std::vector<std::complex<float>> d(spectra.back().begin(), spectra.back().end());
            const std::vector<std::complex<float>> s(c.smoothedSource.begin(), c.smoothedSource.end());
            truncation += 10.0 * firTruncationError(d, c.window, s, fft);
        }
        double phase = 0.0;
        for (std::size_t k = 1; k < 3; ++k) {
            const LcpmChannel &lower = problem.channels()[k - 1];
            const LcpmChannel &upper = problem.channels()[k];
            for (std::size_t l = 1; l < 1025; ++l) {
                const double w = double(l) * grid.angularStep;
                // Delays applied ahead of the FIRs shift the bands against each other as well, so
                // their difference enters the mismatch.
                const double d = std::arg(spectra[k - 1][l]) - std::arg(spectra[k][l])
                    - w * (lower.preFirDelay - upper.preFirDelay);
                // Brings the difference into [-π, π], so a wrap doesn't count as a mismatch: 6.0
                // rad becomes about -0.28.
                const double delta = std::remainder(d, 2 * kPi);
                // The quieter band sets the weight, so a point where either is silent costs
                // nothing. Two bands at magnitude 0.5 give 4 · 0.25 = 1.
                const double loudness = 4 * std::min(std::norm(lower.target[l]), std::norm(upper.target[l]));
                // Dividing by the point number gives octaves about equal weight on a linear grid;
                // the loop starts at 1 because of it.
                phase += delta * delta * loudness * 100.0 / double(l);
            }
        }
        const LcpmCostTerms terms = problem.costTerms(x);
        // Both terms must be clearly above 0, otherwise the relative tolerances below would
        // compare next to nothing.
        ASSERT_GT(phase, 1.0);
        ASSERT_GT(truncation, 1e-3);
        EXPECT_NEAR(terms.phase, phase, 1e-12 * phase);
        EXPECT_NEAR(terms.truncation, truncation, 1e-5 * truncation);
    }
}

TEST(LcpmDesign, BoundedCostIsExactUpToTheBoundAndAboveItBeyond)
{
    const SamplingMetaData grid = gridOf(1025);
    const LcpmSettings settings = phaseFreeBelow3k(0.005);
    const LcpmProblem problem({channel(lrBand(60, 600), 1025, 512), channel(lrBand(600, 2400), 1025, 512),
                               channel(lrBand(2400, 16000), 1025, 512)},
                              grid, settings);
    // The start vector turned by 0.3 rad in the last band: at the start
    // vector itself both bands are linear-phase and the phase term is 0.
    std::vector<double> turned = problem.startVector();
    turned.back() = 0.3;
    for (const std::vector<double> &x : {turned, std::vector<double>{0.2, 0.7, 0.1, 0.9, 0.5, 0.8, 0.6, 0.3, 0.4}}) {
        ASSERT_EQ(x.size(), std::size_t(problem.layout().length));
        const double full = problem.cost(x);
        const LcpmCostTerms terms = problem.costTerms(x);
        EXPECT_EQ(full, terms.total());
        ASSERT_GT(terms.phase, 0.0);
        ASSERT_GT(terms.truncation, 0.0);
        // Bounds the total reaches, or passes before the phase term, or inside it.
        for (double bound : {std::numeric_limits<double>::infinity(), full, 2 * full}) {
            // A total equal to the bound isn't beyond it, so bound == full must still give the
            // exact cost.
            EXPECT_EQ(problem.cost(x, bound), full) << bound;
        }
        // These fall before, within the truncation term, within the phase term, and one
        // representable step below the total. In the last case the two checks below leave full as
        // the only possible answer.
        for (double bound : {0.0, terms.factors + terms.truncation / 2, full - terms.phase / 2, std::nextafter(full, 0.0)}) {
            const double answer = problem.cost(x, bound);
            EXPECT_GT(answer, bound);
            // A rating that stops early may return a partial sum, but never more than the true
            // cost.
            EXPECT_LE(answer, full);
        }
    }
}

TEST(LcpmDesign, FullSeededSearchKeepsItsQuality)
{
    // The whole seeded search of a two-way channel: its result is pinned, its
    // cost stays within a small distance of what a rating in the C library's sine,
    // cosine and float arguments reached, and the bands sum in phase.
    const SamplingMetaData grid = gridOf(1025);
    const LcpmSettings settings = phaseFreeBelow3k(0.005);
    const std::vector<LcpmChannelInput> channels{channel(lrBand(60, 1200), 1025, 512),
                                                 channel(lrBand(1200, 16000), 1025, 512)};
    const LcpmProblem problem(channels, grid, settings);
    // The search runs to its own limits here and reaches a cost of about 0.037, against about 0.42
    // after the 40 generations of the shorter pinned test.
    const std::vector<double> x = problem.search(problem.searchSettings());
    const double cost = problem.cost(x);
    const auto firs = problem.firs(x, grid);
    EXPECT_NEAR(cost, 0x1.320f36f5212c4p-5, 1e-12 * cost);
    EXPECT_EQ(DspTest::tapsFingerprint(firs), 0x3deec3899aebf493ull);
    EXPECT_NEAR(cost, 0x1.320f3e71eb31ap-5, 1e-5 * cost);
    ASSERT_EQ(firs.size(), 2u);
    // Below, at and above the crossover the two FIRs sum to the bands' levels added.
    for (double hz : {300.0, 1200.0, 2000.0, 6000.0}) {
        const double w = 2 * kPi * hz;
        // Adding magnitudes gives the largest sum two bands can reach, and only with equal phases.
        // Equal levels 90 degrees apart would reach 0.71 of it, far outside the 3 percent allowed.
        const double wanted = 2e-5 * (std::abs(channels[0].target->response(w)) + std::abs(channels[1].target->response(w)));
        EXPECT_NEAR(std::abs(firs[0]->response(w) + firs[1]->response(w)) / wanted, 1.0, 0.03) << hz;
    }
}
