// Radiator and audio system evaluation as the simulation's maps use them.
#include "tebik/dsp/audiosystem/audiosystemexcited.h"
#include "tebik/dsp/audiosystem/excitationspectrum.h"
#include "tebik/dsp/filters/gaindelayphasefilter.h"
#include "tebik/dsp/radiators/measuredradiator.h"
#include "tebik/dsp/radiators/pistonradiator.h"
#include "tebik/dsp/radiators/radiatormeasurementdat.h"

#include <benchmark/benchmark.h>

#include <QtEndian>

#include <cmath>
#include <cstring>
#include <sstream>

using namespace Tebik;

namespace {

//! A full 5 degree by 5 degree DAT measurement on the standard band set (72 stored planes), built once.
std::shared_ptr<const RadiatorMeasurement> fullDat()
{
    // Built on the first call, which the benchmarks make before their timed loops. Later calls
    // share the same read-only object.
    static const std::shared_ptr<const RadiatorMeasurement> measurement = [] {
        const std::size_t rows = standardBandSet.omegas.size();
        // 360 / 5 = 72 planes and 180 / 5 + 1 = 37 angles, twice over: 5328 values per band row.
        // The first half swings between 0.5 and 1.5, the second is a sawtooth from 0 to 0.96 that
        // repeats every 97 values.
        const std::size_t values = 2 * 72 * 37 * rows;
        std::string bytes(values * 4, '\0');
        for (std::size_t n = 0; n < values; ++n) {
            const float v = n < values / 2 ? 1.0f + 0.5f * float(std::sin(0.001 * double(n))) : float(n % 97) * 0.01f;
            // The bits are copied with memcpy, since reading a float through an integer pointer is
            // undefined, and then stored low byte first on any host. The first value, 1.0f,
            // becomes the bytes 00 00 80 3F.
            quint32 bits = 0;
            std::memcpy(&bits, &v, 4);
            qToLittleEndian(bits, &bytes[4 * n]);
        }
        return std::make_shared<const RadiatorMeasurementDat<0, 360>>(
            std::make_unique<std::istringstream>(std::move(bytes)), 5, 5, 1.0f, OctaveBandSet(standardBandSet), 0.0f);
    }();
    return measurement;
}

void pistonResponses(benchmark::State &state)
{
    PistonRadiator piston(0.08);
    piston.setTargetResponse(std::make_shared<GainDelayPhaseFilter>(standardGrid(), 0.0, 1.0, 0.0));
    std::vector<double> omegas(standardGrid().nSamples);
    for (std::size_t i = 0; i < omegas.size(); ++i)
        omegas[i] = double(i) * standardGrid().angularStep;
    // Stay just inside the target's grid, so no frequency takes the warning path.
    omegas.back() = std::nextafter(omegas.back(), 0.0);
    for (auto _ : state)
        benchmark::DoNotOptimize(piston.responseAt(omegas, {4.0, 1.5, -0.7}));
    // Counts frequencies, not calls, so the rate is the number of frequencies evaluated per
    // second.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(omegas.size()));
}

// Argument 1: the standard band set (rows taken directly); 0: a twelfth-octave set (interpolated per frequency).
void measuredRadiatorBands(benchmark::State &state)
{
    const MeasuredRadiator radiator(fullDat());
    const OctaveBandSet bands = state.range(0) != 0 ? standardBandSet : OctaveBandSet(120, -66, 12);
    for (auto _ : state)
        benchmark::DoNotOptimize(radiator.responseAt(bands, {6.0, 2.5, 1.0}));
    // Counted in bands, so the two sets can be compared per band even where their sizes differ.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(bands.omegas.size()));
}

// Argument: number of speakers, each one measured radiator behind a gain.
void bandedSplAtPoint(benchmark::State &state)
{
    // Excitation and speakers go in first, because the system is moved into the banded object
    // below and must not be used afterwards.
    AudioSystemExcited system;
    system.setExcitation(std::make_shared<const ExcitationSpectrum>(
        std::vector<std::complex<float>>(standardGrid().nSamples, std::complex<float>(1.0f, 0.0f)), standardGrid()));
    for (std::int64_t s = 0; s < state.range(0); ++s) {
        AudioSystem::Speaker speaker;
        // Every speaker gets its own radiator, but all of them share one measurement. Position and
        // gain vary: of 32 speakers the last stands at y = 12.4 with -3.1 dB.
        speaker.radiators.push_back(std::make_shared<MeasuredRadiator>(fullDat()));
        speaker.setPosition(0.0, 0.4 * double(s), 0.0);
        speaker.setGainDb(-0.1 * double(s));
        system.addSpeaker(std::move(speaker));
    }
    const AudioSystemExcitedBanded banded(std::move(system), OctaveBandSet(standardBandSet));
    double x = 5.0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(banded.splAt({x, 3.0, 1.2}));
        // Walks x from 5 to 50 in steps of 0.25, 181 points, then starts again, so consecutive
        // calls ask for different points. The step is exact in binary, so 50.0 is hit exactly.
        x = x < 50.0 ? x + 0.25 : 5.0;
    }
    // One item is one point, however many speakers contribute to it.
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(pistonResponses)->Unit(benchmark::kMicrosecond);
BENCHMARK(measuredRadiatorBands)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(bandedSplAtPoint)->Arg(1)->Arg(8)->Arg(32)->Unit(benchmark::kMicrosecond);
