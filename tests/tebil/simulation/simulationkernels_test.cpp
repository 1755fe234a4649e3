/*
 * Checks the band, spectrum, broadband and arrival-time functions against a closed-form model of
 * circular pistons. PistonWorld keeps one list of pistons and turns it into an audio system, so
 * the functions under test and the closed form describe the same sources. pistonPressure gives the
 * pressure of one source, power combines the sources at one frequency, and bandLevel averages that
 * over a band. The tests compare these levels with the results of the kernels; the arrival tests
 * use the travel time plus the chain delay instead.
 */
#include "tebil/simulation/simulationkernels.h"

#include "tebik/dsp/audiosystem/audiosystem.h"
#include "tebik/dsp/kernels/dspmath.h"
#include "tebik/dsp/filters/gaindelayphasefilter.h"
#include "tebik/dsp/filters/measuredfilter.h"
#include "tebik/dsp/radiators/pistonradiator.h"
#include "tebik/dsp/radiators/radiatorenvironment.h"
#include "tebik/dsp/filters/serialfilter.h"
#include "tebik/preset/signal/din.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <stdexcept>

namespace Tebil {
namespace {

using System = Tebik::AudioSystem;
constexpr double kTwoPi = 6.283185307179586;
// Used by the closed form and by every PistonRadiator built below; the levels agree only while
// both take the same radius.
constexpr double kRadius = 0.1;

//! The piston's pressure in closed form at a point in its own coordinates (axis along x, no air absorption).
std::complex<double> pistonPressure(double omega, double x, double y, double z, double c)
{
    // The point must not be the piston's own centre, because r divides here and in the final
    // amplitude.
    const double r = std::sqrt(x * x + y * y + z * z);
    const double sinTheta = std::sqrt(y * y + z * z) / r;
    const double k = omega / c;
    const double u = k * kRadius * sinTheta;
    // 2 J1(u) / u tends to 1 as u goes to 0, but evaluated on the axis it would be 0 / 0, hence
    // the separate case. At 1000 Hz, 30 degrees off axis and c = 343 m/s, u is about 0.92 and d
    // about 0.90.
    const double d = u > 0.0 ? 2.0 * std::cyl_bessel_j(1.0, u) / u : 1.0;
    const double a = 0.05 * (kRadius * kRadius * (-0.5 * omega)) * d;
    // The term -k r is the travel time r / c as a phase, with the same sign as the chain delay in
    // PistonWorld::power, so the two add up when sources interfere.
    return std::polar(a / r, M_PI / 2.0 - k * r);
}

//! A system of pistons at the given positions along y, each behind a gain-delay filter on its own DSP.
struct PistonWorld
{
    // The gain is a linear factor and the delay is in seconds, as power() multiplies them directly
    // into the pressure.
    struct Piston
    {
        double y;
        double gain;
        double delay;
    };

    //! Pistons scaled to the target's magnitude when one is given, as speaker definitions scale them.
    explicit PistonWorld(const std::vector<Piston> &pistons, std::shared_ptr<Tebik::Filter> target = nullptr)
        : pistons(pistons)
    {
        for (const Piston &p : pistons) {
            System::DSP dsp;
            // The input stage adds no delay; the piston's own delay and gain sit in the output
            // filter.
            dsp.internal->inputFilters = {std::make_shared<Tebik::GainDelayPhaseFilter>(Tebik::standardGrid(), 0.0)};
            dsp.internal->outputFilters = {
                std::make_shared<Tebik::GainDelayPhaseFilter>(Tebik::standardGrid(), p.delay, p.gain)};
            dsp.internal->routing = {{0}};
            dsp.internal->outputLimits.resize(1);
            System::Speaker speaker;
            auto piston = std::make_shared<Tebik::PistonRadiator>(kRadius);
            // The closed form knows nothing of a target, so power() and bandLevel() describe the
            // system only when none is given.
            if (target)
                piston->setTargetResponse(target);
            speaker.radiators.push_back(std::move(piston));
            speaker.setPosition(0.0, p.y, 0.0);
            // Taken before the speaker is moved into the system, since the connection below needs
            // this input as its key.
            const System::Input in = speaker.input(0);
            system.dsps.push_back(dsp);
            system.addSpeaker(std::move(speaker));
            system.connections[in] = dsp.output(0);
        }
    }

    // Read from the system's own environment, so that travel times in the closed form match those
    // of the kernels.
    double c() const { return system.environment->speedOfSound(); }

    //! Mean-square pressure at (x, y, 0), summed coherently up to 250 Hz and by power above.
    double power(double omega, double x, double y) const
    {
        std::complex<double> sum;
        double powers = 0.0;
        for (const Piston &p : pistons) {
            // Shifting y by p.y moves the point into the piston's own coordinates. The delay turns
            // the phase by -omega * delay: 1.3 ms at 100 Hz gives about -0.82 rad.
            const std::complex<double> v =
                p.gain * std::polar(1.0, -omega * p.delay) * pistonPressure(omega, x, y - p.y, 0.0, c());
            sum += v;
            powers += std::norm(v);
        }
        // Exactly 250 Hz still counts as coherent. Two equal sources in phase give four times the
        // power of one below the limit (6 dB more), but only twice above it (3 dB more).
        return omega > kTwoPi * 250.0 ? powers : std::norm(sum);
    }

    //! Level of the trapezoid mean of the powers over the band's span.
    double bandLevel(const Tebik::OctaveBandSet &band, double x, double y) const
    {
        const std::vector<double> &w = band.omegas;
        // A single point has no span, and the mean below would divide by zero.
        if (w.size() < 2)
            return Tebik::splLevel(power(w.front(), x, y));
        double area = 0.0;
        for (std::size_t i = 0; i + 1 < w.size(); ++i)
            area += 0.5 * (power(w[i], x, y) + power(w[i + 1], x, y)) * (w[i + 1] - w[i]);
        // Dividing by the span makes this a mean, so a constant power gives the same level
        // whatever the width of the band.
        return Tebik::splLevel(area / (w.back() - w.front()));
    }

    std::vector<Piston> pistons;
    Tebik::AudioSystemExcited system;
};

// Valid types run from 0 to 6, with more and narrower bands as the type grows. Where there are
// several bands, the last must be the first one to reach 20 kHz.
TEST(SimulationKernels, BandsOfEachTypeEndWithTheBandReaching20kHz)
{
    struct Case
    {
        int type;
        int count;
        int points;
        double lowest; //!< lowest point of the first band, Hz
    };
    // Points lie 0.0125 decades apart around 1 kHz, so -132 is 1000 * 10^-1.65, about 22.4 Hz. For
    // type 5, 118 adjoining bands of two steps from -130 end at 106, about 21.1 kHz, and the band
    // before ends at 104, about 19.95 kHz, just short of the limit.
    const Case cases[] = {
        {0, 1, 241, 1000.0 * std::pow(10.0, 0.0125 * -132)}, {1, 3, 73, 1000.0 * std::pow(10.0, 0.0125 * -108)},
        {2, 10, 25, 1000.0 * std::pow(10.0, 0.0125 * -132)}, {3, 30, 9, 1000.0 * std::pow(10.0, 0.0125 * -132)},
        {4, 59, 5, 1000.0 * std::pow(10.0, 0.0125 * -128)},  {5, 118, 3, 1000.0 * std::pow(10.0, 0.0125 * -130)},
        {6, 236, 2, 1000.0 * std::pow(10.0, 0.0125 * -131)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        const QList<Tebik::OctaveBandSet> sets = bandSetsOf(c.type);
        // Fatal on failure, because first() and last() below need a list that is not empty.
        ASSERT_EQ(sets.size(), c.count);
        EXPECT_EQ(static_cast<int>(sets.first().omegas.size()), c.points);
        EXPECT_NEAR(sets.first().omegas.front() / kTwoPi, c.lowest, 1e-9 * c.lowest);
        EXPECT_GE(sets.last().omegas.back() / kTwoPi, 20000.0);
        // Type 0 has one band, so there is no band before the last to look at.
        if (sets.size() > 1) {
            EXPECT_LT(sets.at(sets.size() - 2).omegas.back() / kTwoPi, 20000.0);
        }
    }
    // These are the neighbours of the valid range. The second call uses an empty system, so a bad
    // type must be refused even with nothing to evaluate.
    for (int bad : {-1, 7}) {
        EXPECT_THROW(bandSetsOf(bad), std::invalid_argument);
        EXPECT_THROW(bandSpectrumAt(Tebik::AudioSystemExcited(), QVector3D(), bad), std::invalid_argument);
    }
}

TEST(SimulationKernels, BandSpectrumHasTheNominalCentresAndClosedFormLevels)
{
    // Two pistons 0.7 m apart, one attenuated and delayed: below 250 Hz they interfere, above they add by power.
    const PistonWorld world({{0.0, 1.0, 0.0}, {0.7, 0.5, 0.0013}});
    // The float 0.3 is about 1e-8 away from the double handed to bandLevel, a difference far below
    // the tolerance of the levels.
    const QVector3D point(4.0f, 0.3f, 0.0f);
    struct Case
    {
        int type;
        int count;
        double firstCentre;
        double lastCentre;
    };
    for (const Case &c : {Case{0, 1, 2000.0, 2000.0}, Case{2, 10, 31.5, 16000.0}, Case{3, 30, 25.0, 20000.0}}) {
        SCOPED_TRACE(c.type);
        const QList<QPointF> spectrum = bandSpectrumAt(world.system, point, c.type);
        ASSERT_EQ(spectrum.size(), c.count);
        // The exact base-ten centres, within 1 % of the nominal ones.
        EXPECT_NEAR(spectrum.first().x(), c.firstCentre, 0.01 * c.firstCentre);
        // The last octave centre is 1000 * 10^1.2, about 15849 Hz, which is 0.94 % below 16000, so
        // the 1 % tolerance is nearly used up here.
        EXPECT_NEAR(spectrum.last().x(), c.lastCentre, 0.01 * c.lastCentre);
        const QList<Tebik::OctaveBandSet> sets = bandSetsOf(c.type);
        // The same levels are taken by three routes: directly from the system, from evaluators
        // built beforehand, and as a weighted spectrum. All must agree with the closed form on the
        // same band sets.
        const QList<BandEvaluator> evaluators = bandEvaluatorsOf(world.system, c.type);
        const QList<double> levels = bandLevelsAt(evaluators, point);
        const Dad::WeightedSpectrum weighted = positionBandSpectrum(evaluators, {point, 0.25});
        // The weight is only carried along with the spectrum; the levels themselves stay
        // unweighted, as the comparison with levels below shows.
        EXPECT_EQ(weighted.second, 0.25);
        for (int n = 0; n < c.count; ++n) {
            const double expected = world.bandLevel(sets.at(n), 4.0, 0.3);
            EXPECT_NEAR(spectrum.at(n).y(), expected, 1e-6) << n;
            EXPECT_EQ(spectrum.at(n).x(), Tebik::Din::centerFrequency(c.type, n));
            EXPECT_NEAR(levels.at(n), expected, 1e-6) << n;
            EXPECT_EQ(weighted.first.at(n), QPointF(spectrum.at(n).x(), levels.at(n)));
        }
    }
}

TEST(SimulationKernels, SilenceIsBoundedBelow)
{
    const Tebik::AudioSystemExcited silent;
    // The logarithm of zero power would be minus infinity. The level is bounded at the smallest
    // positive normal double instead, about -3076.5 dB, so silence stays a finite number.
    const double floor = 10.0 * std::log10(2.2250738585072014e-308);
    for (const QPointF &p : bandSpectrumAt(silent, QVector3D(1, 2, 3), 2))
        EXPECT_NEAR(p.y(), floor, 1e-9);
    const Dad::BroadbandResponse levels = broadbandLevelsAt(silent, QVector3D(1, 2, 3));
    for (double level : {levels.total, levels.aWeighted, levels.cWeighted})
        EXPECT_NEAR(level, -3076.5, 0.1);
    for (const QPointF &p : frequencySplAt(silent, {100.0, 1000.0}, QVector3D(1, 0, 0)))
        EXPECT_NEAR(p.y(), floor, 1e-9);
}

TEST(SimulationKernels, BroadbandLevelsWeightTheWholeRange)
{
    EXPECT_NEAR(aWeightingAmplitude(1000.0), 1.0, 1e-12);
    EXPECT_NEAR(cWeightingAmplitude(1000.0), 1.0, 1e-12);
    // The standard's table values at 100 Hz: A -19.1 dB, C -0.3 dB.
    EXPECT_NEAR(20.0 * std::log10(aWeightingAmplitude(100.0)), -19.1, 0.05);
    EXPECT_NEAR(20.0 * std::log10(cWeightingAmplitude(100.0)), -0.3, 0.05);

    const PistonWorld world({{0.0, 1.0, 0.0}, {0.4, 1.0, 0.0}});
    // One band over the whole range, from about 22.4 Hz, serves as the integration grid for all
    // three levels.
    const Tebik::OctaveBandSet whole(241, -132, 24);
    const std::vector<double> &w = whole.omegas;
    double flat = 0.0;
    double a = 0.0;
    double c = 0.0;
    for (std::size_t i = 0; i + 1 < w.size(); ++i) {
        // A null function means no weighting. The amplitude factor is squared because power() is a
        // mean-square value: -19.1 dB at 100 Hz is a factor of 0.11 in amplitude and 0.0123 in
        // power.
        const auto weighted = [&](std::size_t j, double (*amp)(double)) {
            const double r = amp ? amp(w[j] / kTwoPi) : 1.0;
            return world.power(w[j], 3.0, 0.1) * r * r;
        };
        const double span = w[i + 1] - w[i];
        flat += 0.5 * (weighted(i, nullptr) + weighted(i + 1, nullptr)) * span;
        a += 0.5 * (weighted(i, aWeightingAmplitude) + weighted(i + 1, aWeightingAmplitude)) * span;
        c += 0.5 * (weighted(i, cWeightingAmplitude) + weighted(i + 1, cWeightingAmplitude)) * span;
    }
    // The weighted sums are divided by the same plain frequency span as the flat one, not by the
    // integral of the weighting.
    const double range = w.back() - w.front();
    const Dad::BroadbandResponse levels = broadbandLevelsAt(world.system, QVector3D(3.0f, 0.1f, 0.0f));
    EXPECT_NEAR(levels.total, Tebik::splLevel(flat / range), 1e-6);
    EXPECT_NEAR(levels.aWeighted, Tebik::splLevel(a / range), 1e-6);
    EXPECT_NEAR(levels.cWeighted, Tebik::splLevel(c / range), 1e-6);
    EXPECT_LT(levels.aWeighted, levels.total);
}

TEST(SimulationKernels, FrequencySpectrumKeepsTheInputOrder)
{
    const PistonWorld world({{0.0, 1.0, 0.0}, {0.5, 2.0, 0.001}});
    // Deliberately unsorted, so a sorted result would fail. The values also cover both ways of
    // summing: 63 and 250 Hz are coherent, 1000 and 4000 Hz add by power.
    const QList<double> frequencies = {4000.0, 63.0, 250.0, 1000.0};
    const Dad::WeightedSpectrum spectrum =
        positionFrequencySpl(world.system, frequencies, {QVector3D(2.0f, 0.2f, 0.0f), 0.5});
    EXPECT_EQ(spectrum.second, 0.5);
    ASSERT_EQ(spectrum.first.size(), frequencies.size());
    for (int i = 0; i < frequencies.size(); ++i) {
        EXPECT_EQ(spectrum.first.at(i).x(), frequencies.at(i));
        EXPECT_NEAR(spectrum.first.at(i).y(), Tebik::splLevel(world.power(frequencies.at(i) * kTwoPi, 2.0, 0.2)),
                    1e-6);
    }
}

TEST(SimulationKernels, ArrivalTimeIncludesDistanceAndChainDelay)
{
    // The piston differentiates, so its band-limited impulse rings: the 20 dB onset lies a few samples
    // before the direct sound. What must hold exactly is that distance and chain delay move it one to one.
    const auto arrivalOf = [](double chainDelay, double distance) {
        const PistonWorld world({{0.0, 1.0, chainDelay}});
        const double latency = world.system.signalChain(world.system.speakers.front().input(0))->latency();
        EXPECT_NEAR(latency, chainDelay, 1e-12);
        const double direct = distance / world.c() + latency;
        // The last argument and the expected time add up to 8192 samples at 48 kHz, about 171 ms,
        // whatever the delay and distance.
        const std::optional<double> arrival =
            arrivalTimeAt(world.system, world.system.speakers.front(), QVector3D(float(distance), 0.0f, 0.0f),
                          8192.0 / 48000.0 - direct);
        // A fatal assertion cannot be used in a lambda that returns a value, so a missing arrival
        // is recorded here and replaced by zero below.
        EXPECT_TRUE(arrival.has_value());
        return std::make_pair(arrival.value_or(0.0), direct);
    };
    const auto [base, direct] = arrivalOf(0.002, 10.0);
    EXPECT_LE(base, direct + 1.0 / 48000.0);
    // Twelve samples are 0.25 ms, the room left for the onset that precedes the direct sound.
    EXPECT_GE(base, direct - 12.0 / 48000.0);
    // The first case changes only the delay, by 5 ms, and the second only the distance, by 15 m.
    // Comparing differences from the base cancels the early onset.
    for (const auto &[delay, distance] : {std::make_pair(0.007, 10.0), std::make_pair(0.002, 25.0)}) {
        const auto [arrival, expected] = arrivalOf(delay, distance);
        EXPECT_NEAR(arrival - base, expected - direct, 1.0 / 48000.0) << delay << " " << distance;
    }

    // With a gain of zero there is no onset to find, and the result is empty rather than some
    // time.
    const PistonWorld muted({{0.0, 0.0, 0.0}});
    EXPECT_FALSE(arrivalTimeAt(muted.system, muted.system.speakers.front(), QVector3D(10.0f, 0.0f, 0.0f), 0.1));
}

TEST(SimulationKernels, ABandLimitedPointSourceArrivesWhenItsDistanceSays)
{
    // A measured magnitude of a subwoofer (Butterworth band pass, 32 to 140 Hz, order 2) with no phase, as
    // pistons of speaker definitions take their responses. Its sound cannot arrive before it has travelled:
    // at d / c plus the chain delay, the closed form of a point source.
    const Tebik::SamplingMetaData grid = Tebik::standardGrid();
    std::vector<std::complex<float>> magnitude(grid.nSamples);
    for (std::size_t i = 0; i < magnitude.size(); ++i) {
        const double f = double(i) * grid.angularStep / kTwoPi;
        // An order of 2 means the fourth power in the squared magnitude. At 32 Hz hp is 1 and lp
        // about 0.003, so the magnitude is about 0.706; at i = 0 hp is 0 and the magnitude is
        // simply 0.
        const double hp = std::pow(f / 32.0, 4);
        const double lp = std::pow(f / 140.0, 4);
        magnitude[i] = float(std::sqrt(hp / (1.0 + hp) / (1.0 + lp)));
    }
    const auto target = std::make_shared<Tebik::MeasuredFilter>(magnitude, grid);
    for (const auto &[delay, distance] : {std::make_pair(0.0, 8.0), std::make_pair(0.0, 16.0), std::make_pair(0.005, 8.0)}) {
        SCOPED_TRACE(distance);
        const PistonWorld world({{0.0, 1.0, delay}}, target);
        const double direct = distance / world.c() + delay;
        const std::optional<double> arrival =
            arrivalTimeAt(world.system, world.system.speakers.front(), QVector3D(float(distance), 0.0f, 0.0f),
                          8192.0 / 48000.0 - direct);
        ASSERT_TRUE(arrival.has_value());
        // Half a millisecond is 24 samples at 48 kHz, or about 17 cm of travel, while one period
        // at 32 Hz lasts about 31 ms.
        EXPECT_NEAR(*arrival, direct, 0.0005);
    }
}

} // namespace
} // namespace Tebil
