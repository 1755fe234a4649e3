/*
 * Checks the signal chains, sound levels and headroom of an audio system against hand-worked
 * results or a second way of computing them. Handles name an input or output by its element's
 * address and a number, and connections maps an input to the output that feeds it. A chain
 * therefore runs back from a speaker input through output filter, routing sum and input filters to
 * whatever feeds those. Copies of a DSP share one internal object, so handles made from a local
 * DSP also fit its copy in the system.
 */
#include "tebik/dsp/audiosystem/audiosystem.h"
#include "tebik/dsp/audiosystem/audiosystemexcited.h"
#include "tebik/dsp/kernels/dspmath.h"
#include "tebik/dsp/audiosystem/excitationspectrum.h"
#include "tebik/dsp/filters/gaindelayphasefilter.h"
#include "tebik/dsp/filters/parallelfilter.h"
#include "tebik/dsp/radiators/pistonradiator.h"
#include "tebik/dsp/radiators/radiatorenvironment.h"
#include "tebik/dsp/filters/serialfilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <future>
#include <string>

using namespace Tebik;

namespace {

using System = AudioSystem;

// Takes the gain first, since most callers need nothing else; the filter's constructor wants the
// delay before the gain, so the two are swapped here.
std::shared_ptr<Filter> gdp(double gain, double delay = 0.0, double phase = 0.0)
{
    return std::make_shared<GainDelayPhaseFilter>(standardGrid(), delay, gain, phase);
}

// Without a maximum the radiator has no power limit defined, which is fine for chains and levels
// but makes minHeadroom() throw. The 0.1 must match the reference piston of the placement test.
System::Speaker pistonSpeaker(double x, double y, std::optional<double> maximum = std::nullopt)
{
    System::Speaker s;
    auto piston = std::make_shared<PistonRadiator>(0.1);
    piston->setMaxSquaredVoltage(maximum);
    s.radiators.push_back(piston);
    s.setPosition(x, y, 0.0);
    return s;
}

//! A DSP with the given input and output filters and routing.
System::DSP dspOf(std::vector<std::shared_ptr<Filter>> inputs, std::vector<std::shared_ptr<Filter>> outputs,
                  std::vector<std::vector<std::size_t>> routing)
{
    // routing holds one list per output, with the indexes of the input filters summed into it.
    // {{0, 2}} means that output 0 adds inputs 0 and 2.
    System::DSP d;
    d.internal->inputFilters = std::move(inputs);
    d.internal->outputFilters = std::move(outputs);
    d.internal->routing = std::move(routing);
    // One empty limit list per output, so a test can push a limit to outputLimits[0] directly.
    // inputLimits is left empty, which sets no input limit.
    d.internal->outputLimits.resize(d.internal->outputFilters.size());
    return d;
}

// Gives the message of the exception f throws, or an empty string when it throws nothing, so
// comparing with the expected text also catches a missing exception.
std::string whatOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const std::exception &e) {
        return e.what();
    }
    return {};
}

// All 8193 bins have magnitude 1, so the share of power in a frequency range is simply its share
// of the bins. The headroom test builds its expected values on that.
std::shared_ptr<const ExcitationSpectrum> flatSpectrum()
{
    return std::make_shared<const ExcitationSpectrum>(
        std::vector<std::complex<float>>(8193, std::complex<float>(1.0f, 0.0f)), standardGrid());
}

// Angular frequencies, starting at 0 so that the steady-state case is covered, where delays have
// no effect.
const std::vector<double> kOmegas = {0.0, 300.0, 1570.0, 5000.0, 60000.0};

} // namespace

TEST(AudioSystem, ChainOfASpeakerFedThroughRouting)
{
    System system;
    // Input filter 1 with gain 5 is left out of the routing, so it would show up in the result if
    // the chain summed all inputs.
    const System::DSP dsp = dspOf({gdp(1.0, 0.001), gdp(5.0), gdp(2.0, 0.0, 0.7)}, {gdp(3.0, 0.0005)}, {{0, 2}});
    system.dsps.push_back(dsp);
    System::Speaker speaker = pistonSpeaker(0.0, 0.0);
    // Sets the linear factor directly, where setGainDb() takes decibels.
    speaker.internal->gain = 0.5;
    // Taken before the speaker is moved into the system; the handle still identifies it
    // afterwards.
    const System::Input in = speaker.input(0);
    system.addSpeaker(std::move(speaker));
    system.connections[in] = dsp.output(0);

    const std::unique_ptr<SerialFilter> chain = system.signalChain(in);
    for (double omega : kOmegas) {
        // Output filter times the sum of the two routed inputs times the speaker gain.
        const std::complex<double> expected = gdp(3.0, 0.0005)->response(omega)
                                              * (gdp(1.0, 0.001)->response(omega) + gdp(2.0, 0.0, 0.7)->response(omega))
                                              * 0.5;
        EXPECT_NEAR(std::abs(chain->response(omega) - expected), 0.0, 1e-12) << omega;
    }
    EXPECT_EQ(chain->grid(), standardGrid());
}

TEST(AudioSystem, UnconnectedSpeakerAtUnitGainHasAnEmptyChain)
{
    System system;
    System::Speaker speaker = pistonSpeaker(0.0, 0.0);
    // 0 dB is a factor of exactly 1, for which no gain filter is added. A serial filter without
    // children responds with 1.
    speaker.setGainDb(0.0);
    const System::Input in = speaker.input(0);
    system.addSpeaker(std::move(speaker));
    const std::unique_ptr<SerialFilter> chain = system.signalChain(in);
    EXPECT_TRUE(chain->children().empty());
    EXPECT_EQ(chain->response(1000.0), std::complex<double>(1.0, 0.0));
    system.speakers[0].setGainDb(-6.0);
    // The chain is built anew per call, so it picks up the changed gain: 10^(-6/20) is about
    // 0.5012.
    EXPECT_EQ(system.signalChain(in)->children().size(), 1u);
    EXPECT_NEAR(system.signalChain(in)->response(1000.0).real(), 0.5011872336272722, 1e-15);
}

TEST(AudioSystem, LookupsAndTheirErrors)
{
    System system;
    const System::DSP inSystem = dspOf({gdp(1.0)}, {gdp(1.0)}, {{0}});
    // Never added to the system, so a connection to its output is a broken one even though the DSP
    // itself is complete.
    const System::DSP stray = dspOf({gdp(1.0)}, {gdp(1.0)}, {{0}});
    system.dsps.push_back(inSystem);
    system.addSpeaker(pistonSpeaker(0.0, 0.0));
    system.addSpeaker(pistonSpeaker(1.0, 0.0));
    system.addSpeaker(pistonSpeaker(2.0, 0.0));
    const System::Input a = system.speakers[0].input(0);
    const System::Input b = system.speakers[1].input(0);
    const System::Input c = system.speakers[2].input(0);
    system.connections[a] = inSystem.output(0);
    system.connections[b] = inSystem.output(0);
    system.connections[c] = stray.output(0);

    EXPECT_EQ(system.inputsConnectedTo(inSystem.output(0)).size(), 2u);
    // The DSP has no output 1, yet asking for what is connected to it gives an empty list rather
    // than an error.
    EXPECT_TRUE(system.inputsConnectedTo(inSystem.output(1)).empty());
    EXPECT_EQ(whatOf([&] { system.signalChain(c); }), "AudioSystemInconsistency:Broken Output Connection");
    // For the input of a DSP, speakerOf() throws while radiatorOf() returns null, so callers of
    // the latter must check the result. A radiator number beyond the speaker's list throws in both
    // the handle's use and no earlier.
    EXPECT_EQ(whatOf([&] { system.speakerOf(inSystem.input(0)); }),
              "AudioSystemInconsistency:Input doesn't belong to speaker");
    EXPECT_EQ(system.radiatorOf(inSystem.input(0)), nullptr);
    EXPECT_EQ(system.radiatorOf(a), system.speakers[0].radiators[0].get());
    EXPECT_THROW(system.radiatorOf(system.speakers[0].input(1)), std::out_of_range);
    // Every radiator took the system's environment.
    EXPECT_EQ(system.speakers[2].radiators[0]->environment(), system.environment);

    // Numbers beyond a DSP's lists.
    system.connections[c] = inSystem.output(3);
    EXPECT_THROW(system.signalChain(c), std::out_of_range);
    system.connections[c] = inSystem.output(0);
    // Output 0 now refers to input filter 4 of a DSP that has one input filter.
    system.dsps[0].internal->routing[0] = {4};
    EXPECT_THROW(system.signalChain(c), std::out_of_range);
}

TEST(AudioSystem, WalkVisitsUpstreamFirstAndSeesTheChainSoFar)
{
    System system;
    const System::DSP upstream = dspOf({gdp(2.0)}, {gdp(3.0)}, {{0}});
    const System::DSP downstream = dspOf({gdp(5.0)}, {gdp(7.0)}, {{0}});
    system.dsps = {upstream, downstream};
    system.addSpeaker(pistonSpeaker(0.0, 0.0));
    const System::Input in = system.speakers[0].input(0);
    system.connections[in] = downstream.output(0);
    // Puts the DSPs in series, so the walk must go through upstream before it reaches downstream.
    system.connections[downstream.input(0)] = upstream.output(0);

    std::vector<std::pair<std::string, double>> seen;
    system.walkSignalChain(
        in,
        [&](const System::Input &q, const SerialFilter *chain) {
            // Elements are told apart by address, which works because the copies in system.dsps
            // share their internal objects with the local ones.
            seen.emplace_back(q.isSpeaker ? "speaker" : (q.element == upstream.internal.get() ? "up in" : "down in"),
                              chain->response(0.0).real());
        },
        [&](const System::Output &o, const SerialFilter *chain) {
            seen.emplace_back(o.element == upstream.internal.get() ? "up out" : "down out", chain->response(0.0).real());
        });
    const std::vector<std::pair<std::string, double>> expected = {
        {"up in", 1.0},          // nothing upstream, its own filter not yet
        {"up out", 3.0 * 2.0},   // up to and including the output filter
        {"down in", 6.0},        // upstream chain without the input's own filter
        {"down out", 7.0 * 5.0 * 6.0},
        {"speaker", 210.0},
    };
    // Exact comparison is possible because at frequency 0 the gains are small whole numbers, and
    // their products, up to 2 * 3 * 5 * 7 = 210, have no rounding.
    EXPECT_EQ(seen, expected);
    // The first callback is an empty std::function, so calling it throws; an absent callback is
    // not skipped.
    EXPECT_THROW(system.walkSignalChain(in, {}, [](const System::Output &, const SerialFilter *) {}),
                 std::bad_function_call);
}

TEST(AudioSystem, ConnectionCycleIsReportedNotRecursedForever)
{
    System system;
    const System::DSP a = dspOf({gdp(1.0)}, {gdp(1.0)}, {{0}});
    const System::DSP b = dspOf({gdp(1.0)}, {gdp(1.0)}, {{0}});
    system.dsps = {a, b};
    system.addSpeaker(pistonSpeaker(0.0, 0.0));
    const System::Input in = system.speakers[0].input(0);
    // The speaker is fed by a, a by b, and b by a again, so following the feeds would never reach
    // an end.
    system.connections[in] = a.output(0);
    system.connections[a.input(0)] = b.output(0);
    system.connections[b.input(0)] = a.output(0);
    EXPECT_THROW(system.signalChain(in), AudioSystemInconsistency);
    // Two branches fed by the same output are no cycle.
    system.connections.erase(b.input(0));
    // Both inputs of a are now fed by the one output of b, giving 1 + 1 = 2. Cycle detection must
    // look at the current path, since b is rightly visited twice.
    system.dsps[0].internal->inputFilters.push_back(gdp(1.0));
    system.dsps[0].internal->routing[0] = {0, 1};
    system.connections[a.input(1)] = b.output(0);
    EXPECT_NEAR(system.signalChain(in)->response(0.0).real(), 2.0, 1e-15);
}

TEST(AudioSystem, ReplacedDspTakesOverOutputsAndInputs)
{
    System system;
    const System::DSP source = dspOf({gdp(2.0)}, {gdp(3.0)}, {{0}});
    const System::DSP old = dspOf({gdp(5.0)}, {gdp(7.0)}, {{0}});
    system.dsps = {source, old};
    system.addSpeaker(pistonSpeaker(0.0, 0.0));
    const System::Input in = system.speakers[0].input(0);
    system.connections[in] = old.output(0);
    system.connections[old.input(0)] = source.output(0);
    EXPECT_NEAR(system.signalChain(in)->response(0.0).real(), 7.0 * 5.0 * 6.0, 1e-12);

    // The copy has its own lists and connections but still shares the DSP internals, so the
    // replacement must swap the object and leave the old one unchanged.
    System copy(system);
    // Starts from the old contents, so the input filter of gain 5 and the routing stay and only
    // the output gain goes from 7 to 11.
    auto replacement = std::make_shared<System::DSP::Internal>(*old.internal);
    replacement->outputFilters = {gdp(11.0)};
    // Noted before the move empties the pointer, to check that the new object takes the old one's
    // slot in dsps.
    const void *replacementAddress = replacement.get();
    copy.replaceDsp(old, std::move(replacement));
    EXPECT_EQ(copy.dsps[1].internal.get(), replacementAddress);
    // The upstream feed of the replaced DSP's input is kept.
    EXPECT_NEAR(copy.signalChain(in)->response(0.0).real(), 11.0 * 5.0 * 6.0, 1e-12);
    // A handle to the old object left on either side of a connection would point at a DSP the copy
    // no longer has.
    for (const auto &entry : copy.connections) {
        EXPECT_NE(entry.first.element, old.internal.get());
        EXPECT_NE(entry.second.element, old.internal.get());
    }
    // The original system still uses the old DSP.
    EXPECT_NEAR(system.signalChain(in)->response(0.0).real(), 210.0, 1e-12);
    // The DSP to be replaced has to be in the system.
    EXPECT_THROW(copy.replaceDsp(dspOf({}, {}, {}), std::make_shared<System::DSP::Internal>()), AudioSystemInconsistency);
}

TEST(AudioSystemEvaluation, TwoInPhaseSpeakersAddCoherentlyUpToTheThreshold)
{
    System one;
    one.addSpeaker(pistonSpeaker(0.0, 1.0));
    System two;
    two.addSpeaker(pistonSpeaker(0.0, 1.0));
    two.addSpeaker(pistonSpeaker(0.0, -1.0));
    // Up to and including this frequency pressures are added, above it powers. Two equal sources
    // give 20*log10(2), about 6.02 dB, in the first case and 10*log10(2), about 3.01 dB, in the
    // second.
    const double threshold = 2.0 * kPi * 250.0;
    EXPECT_EQ(two.coherentThreshold, threshold);
    // nextafter() gives the closest double above the threshold, so the switch is checked on both
    // sides of the exact boundary.
    const std::vector<double> omegas = {500.0, threshold, std::nextafter(threshold, 1e9), 8000.0};
    // On the x axis, at the same distance from the speakers at y = 1 and y = -1, so their
    // pressures are equal in size and phase.
    const Point3d point{8.0, 0.0, 0.0};
    const std::vector<double> single = one.splSpectrumAt(omegas, point);
    const std::vector<double> pair = two.splSpectrumAt(omegas, point);
    const double plus6 = 20.0 * std::log10(2.0);
    const double plus3 = 10.0 * std::log10(2.0);
    for (std::size_t j = 0; j < omegas.size(); ++j)
        EXPECT_NEAR(pair[j] - single[j], omegas[j] <= threshold ? plus6 : plus3, 1e-9) << omegas[j];
    // The band-set path agrees with the list path.
    const std::vector<double> banded = two.bandValuesAt(standardBandSet, point);
    const std::vector<double> listed = two.powerAt(standardBandSet.omegas, point);
    // The tolerance is relative, because powers differ widely in size between bands.
    for (std::size_t j = 0; j < banded.size(); ++j)
        EXPECT_NEAR(banded[j], listed[j], 1e-12 * listed[j]);
    // The mean for one speaker leaves the other out, so it must equal the level of the system
    // holding that speaker alone.
    EXPECT_NEAR(two.speakerSplMean(standardBandSet, point, two.speakers[0]),
                splLevel(trapezoidMean(standardBandSet.omegas, one.powerAt(standardBandSet.omegas, point))), 1e-9);
}

TEST(AudioSystemEvaluation, EmptySystemGivesTheFloorLevel)
{
    const System system;
    EXPECT_EQ(system.powerAt(kOmegas, {1.0, 0.0, 0.0}), std::vector<double>(kOmegas.size(), 0.0));
    // A power of 0 has no logarithm, so the ratio is held at the smallest normal double, about
    // 2.225e-308, whose 10*log10 is about -3076.53.
    EXPECT_NEAR(system.splSpectrumAt(kOmegas, {1.0, 0.0, 0.0})[2], -3076.526555685888, 1e-9);
    EXPECT_NEAR(system.splMeanAt(kOmegas, {1.0, 0.0, 0.0}), -3076.526555685888, 1e-9);
    // 4e-10 is the square of the 2e-5 Pa reference pressure and gives 0 dB; a power 100 times as
    // large gives 20 dB.
    EXPECT_NEAR(splLevel(4e-10), 0.0, 1e-12);
    EXPECT_NEAR(splLevel(4e-8), 20.0, 1e-12);
}

TEST(AudioSystemEvaluation, SpeakerPlacementAndRadiatorFilter)
{
    // A speaker turned by 90 degrees about z faces +y; its radiator's filter scales the pressure.
    System system;
    System::Speaker speaker = pistonSpeaker(1.0, 2.0);
    // A negative azimuth turns the speaker from +x towards +y. The point (1, 5, 0) then lies 3
    // straight ahead of the speaker at (1, 2, 0), which is (3, 0, 0) for the unturned reference.
    speaker.setAzimuth(-kPi / 2.0);
    speaker.radiators[0]->setFilter(gdp(4.0));
    system.addSpeaker(std::move(speaker));
    const PistonRadiator reference(0.1);
    const std::vector<std::complex<double>> p = system.radiatorPressure(system.speakers[0].input(0), {3000.0}, {1.0, 5.0, 0.0});
    EXPECT_NEAR(std::abs(p[0] - 4.0 * reference.modelResponse(3000.0, {3.0, 0.0, 0.0})), 0.0, 1e-12);
    EXPECT_EQ(system.radiatorPower(system.speakers[0].input(0), 3000.0), 0.0);
}

TEST(AudioSystemEvaluation, PressuresOfManyPointsAtOneFrequency)
{
    System system;
    System::Speaker speaker = pistonSpeaker(1.0, 2.0);
    speaker.setAzimuth(0.4);
    speaker.radiators[0]->setFilter(gdp(2.0, 0.001));
    system.addSpeaker(std::move(speaker));
    const System::Input in = system.speakers[0].input(0);
    // The points lie in different directions from the turned speaker, one of them behind the
    // origin, so both position and rotation matter for the result.
    const std::vector<Point3d> points = {{5.0, 2.0, 0.0}, {4.0, 5.0, 1.0}, {-3.0, 1.0, 2.0}};
    // Results come in the order of the points and must equal the single-point calls exactly, not
    // just within a tolerance.
    const std::vector<std::complex<double>> many = system.radiatorPressures(in, 2500.0, points);
    ASSERT_EQ(many.size(), points.size());
    for (std::size_t k = 0; k < points.size(); ++k)
        EXPECT_EQ(many[k], system.radiatorPressure(in, {2500.0}, points[k]).front()) << k;
    EXPECT_TRUE(system.radiatorPressures(in, 2500.0, {}).empty());
}

TEST(AudioSystem, OutputChainIsTheOutputFilterAndItsRoutingSum)
{
    System system;
    // Output 0 sums both inputs and output 1 takes input 1 alone. No connections are made, so the
    // chain starts at the input filters.
    const System::DSP dsp = dspOf({gdp(1.0, 0.001), gdp(5.0)}, {gdp(3.0, 0.0005), gdp(2.0)}, {{0, 1}, {1}});
    system.dsps.push_back(dsp);
    for (double omega : kOmegas) {
        const std::complex<double> expected =
            gdp(3.0, 0.0005)->response(omega) * (gdp(1.0, 0.001)->response(omega) + gdp(5.0)->response(omega));
        EXPECT_NEAR(std::abs(system.outputChain(dsp.output(0))->response(omega) - expected), 0.0, 1e-12) << omega;
    }
    // Output gain 2 times input gain 5.
    EXPECT_NEAR(std::abs(system.outputChain(dsp.output(1))->response(300.0) - 10.0), 0.0, 1e-12);
    EXPECT_THROW(system.outputChain(dsp.output(2)), std::out_of_range);
}

TEST(AudioSystemExcited, MinHeadroomAlongTheChain)
{
    AudioSystemExcited system;
    system.setExcitation(flatSpectrum());
    const System::DSP dsp = dspOf({gdp(1.0)}, {gdp(1.0)}, {{0}});
    system.dsps.push_back(dsp);
    system.addSpeaker(pistonSpeaker(0.0, 0.0, 100.0));
    const System::Input in = system.speakers[0].input(0);
    system.connections[in] = dsp.output(0);

    const std::vector<double> &e = standardBandSet.omegas;
    // The share of the flat spectrum's power inside the band range: the width of the range in grid
    // steps, divided by the 8193 bins.
    const double flat = (e.back() - e.front()) / standardGrid().angularStep / 8193.0;
    // The unity chain delivers power flat to the speaker, whose maximum is 100, so the headroom is
    // the ratio of the two in dB.
    const double m = 10.0 * std::log10(100.0 / flat);
    AudioSystemExcited::Headroom h = system.minHeadroom(in);
    EXPECT_NEAR(h.headroomDb, m, 1e-9);
    EXPECT_EQ(h.limitedBy, AudioSystemExcited::Headroom::SpeakerPower);

    // A smaller DSP input limit wins; the chain seen there ends before the input's own filter.
    system.dsps[0].internal->inputFilters[0] = gdp(10.0);
    system.dsps[0].internal->inputLimits = {m - 30.0};
    h = system.minHeadroom(in);
    EXPECT_NEAR(h.headroomDb, m - 30.0 - 10.0 * std::log10(flat), 1e-9);
    EXPECT_EQ(h.limitedBy, AudioSystemExcited::Headroom::DspInput);

    // An output limit through a weighting of gain 2: 10*log10(maxPower / (4 * chain power)).
    system.dsps[0].internal->inputLimits.clear();
    // The power at the output is 100 * flat because of the input gain of 10, and the weighting of
    // gain 2 multiplies it by 2 * 2 = 4.
    system.dsps[0].internal->outputLimits[0].push_back({0, 1e-6, gdp(2.0)});
    h = system.minHeadroom(in);
    EXPECT_NEAR(h.headroomDb, 10.0 * std::log10(1e-6 / (4.0 * 100.0 * flat)), 1e-9);
    EXPECT_EQ(h.limitedBy, AudioSystemExcited::Headroom::DspOutput);

    // With no maximum for the speaker the call throws, even though the output limit alone could
    // still give a number.
    system.speakers[0].radiators[0]->setMaxSquaredVoltage(std::nullopt);
    EXPECT_EQ(whatOf([&] { system.minHeadroom(in); }), "AudioSystemInconsistency:Speaker power undefined");
}

TEST(AudioSystemExcited, SplAtWeightsWithTheSpectrumOrTakesTheTrapezoidMean)
{
    AudioSystemExcited system;
    system.addSpeaker(pistonSpeaker(0.0, 0.0));
    system.addSpeaker(pistonSpeaker(0.0, 1.5));
    const Point3d point{6.0, 1.0, 0.5};
    // Computed before the excitation is set and used for both expectations, so the two levels
    // differ just in how the bands are averaged.
    const std::vector<double> values = system.bandValuesAt(standardBandSet, point);
    EXPECT_NEAR(system.splAt(standardBandSet, point), splLevel(trapezoidMean(standardBandSet.omegas, values)), 1e-9);
    system.setExcitation(flatSpectrum());
    EXPECT_NEAR(system.splAt(standardBandSet, point),
                splLevel(system.excitation->weightedPower(standardBandSet, values)), 1e-9);
}

TEST(AudioSystemPrecomputed, CachedChainsEqualDirectEvaluation)
{
    AudioSystemExcited excited;
    excited.setExcitation(flatSpectrum());
    const System::DSP dsp = dspOf({gdp(0.8, 0.0003), gdp(1.2, 0.0, 0.4)}, {gdp(2.0, 0.001), gdp(0.5)}, {{0, 1}, {1}});
    excited.dsps.push_back(dsp);
    for (int s = 0; s < 4; ++s) {
        System::Speaker speaker = pistonSpeaker(0.0, 0.7 * s);
        speaker.setAzimuth(0.1 * s);
        // s % 2 alternates the two outputs, so speakers 0 and 2 share one chain and 1 and 3 the
        // other. The handle is taken before the speaker is moved away.
        excited.connections[speaker.input(0)] = dsp.output(std::size_t(s % 2));
        excited.addSpeaker(std::move(speaker));
    }
    const std::vector<Point3d> points = {{5.0, 0.0, 0.0}, {3.0, -2.0, 1.0}, {12.0, 4.0, -0.5}};
    std::vector<double> direct;
    std::vector<std::vector<double>> directSpectra;
    for (const Point3d &p : points) {
        direct.push_back(excited.splAt(standardBandSet, p));
        directSpectra.push_back(excited.splSpectrumAt(kOmegas, p));
    }

    // Both precomputed forms get their own copy of the system. The first takes just the
    // AudioSystem part, without the excitation, and a fixed frequency list; the second keeps the
    // excitation and works on the bands.
    const AudioSystemSampled sampled{AudioSystem(excited), std::vector<double>(kOmegas)};
    const AudioSystemExcitedBanded banded{AudioSystemExcited(excited), OctaveBandSet(standardBandSet)};
    for (std::size_t i = 0; i < points.size(); ++i) {
        EXPECT_NEAR(banded.splAt(points[i]), direct[i], 1e-9);
        const std::vector<double> spectrum = sampled.splSpectrumAt(points[i]);
        for (std::size_t j = 0; j < kOmegas.size(); ++j)
            EXPECT_NEAR(spectrum[j], directSpectra[i][j], 1e-9);
    }
    // A DSP input has no cached chain, and asking for one throws.
    EXPECT_THROW(sampled.cached(dsp.input(0)), std::out_of_range);

    // Many tasks reading one system at once see what one reader sees.
    std::vector<std::future<std::vector<double>>> tasks;
    for (int t = 0; t < 4; ++t) {
        // The async policy forces a thread per task. Capturing by reference works because the
        // futures wait for their tasks before the captured locals go away.
        tasks.push_back(std::async(std::launch::async, [&] {
            std::vector<double> levels;
            for (int round = 0; round < 20; ++round)
                for (const Point3d &p : points)
                    levels.push_back(banded.splAt(p) + excited.splAt(standardBandSet, p));
            return levels;
        }));
    }
    for (auto &task : tasks) {
        const std::vector<double> levels = task.get();
        // A task appends 20 rounds of the three points in order, 60 levels in all, so k % 3 gives
        // the point: level 4 belongs to point 1. Equality is exact, as concurrent reads may not
        // change any bit of the result.
        for (std::size_t k = 0; k < levels.size(); ++k)
            EXPECT_EQ(levels[k], banded.splAt(points[k % points.size()]) + excited.splAt(standardBandSet, points[k % points.size()]));
    }
}
