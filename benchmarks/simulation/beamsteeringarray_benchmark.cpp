// The beam-steering array model at the optimiser's sizes: per-frequency set-up
// of the transfer and gradient matrices, and the rating of one candidate,
// against plain Armadillo products of the same sizes.
#include "tebil/simulation/beamsteeringarray.h"
#include "tebil/simulation/beamsteeringarray_p.h"

#include "tebil/speakerdefs/components/channelfilterstack.h"

#include "tebik/dsp/filters/bypassfilter.h"
#include "tebik/dsp/filters/gaindelayphasefilter.h"
#include "tebik/dsp/radiators/pistonradiator.h"

#include <benchmark/benchmark.h>

#include <armadillo>

#include <cmath>

namespace {

// Sizes the model, the candidate and the plain matrices alike. Change it here only, or the plain
// products no longer compare with the model.
constexpr int kChannels = 32;
constexpr int kPoints = 2000;
constexpr double kFrequency = 1000.0;

//! A column of 32 pistons, 5 cm apart, each fed by its own output through its own stack.
Tebil::BeamsteeringArray columnArray()
{
    Tebik::AudioSystem system;
    Tebik::AudioSystem::DSP dsp;
    std::vector<Tebil::BeamsteeringArray::ChannelSlot> slots;
    // Gain and delay grow with the index, so no two channels are alike: channel 31 has -6.2 dB and
    // 0.62 ms.
    for (int i = 0; i < kChannels; ++i) {
        auto stack = std::make_shared<Tebil::ChannelFilterStack>();
        stack->setGainDb(-0.2 * i);
        stack->setDelay(2e-5 * i);
        slots.push_back({stack, false, false});
        // The DSP gets its own copy of the stack, taken after gain and delay are set, so both
        // start with the same values while the slot keeps the original object.
        dsp.internal->outputFilters.push_back(std::make_shared<Tebil::ChannelFilterStack>(*stack));
        dsp.internal->inputFilters.push_back(std::make_shared<Tebik::BypassFilter>(Tebik::standardGrid()));
        dsp.internal->routing.push_back({std::size_t(i)});
    }
    // One entry for each output filter added above.
    dsp.internal->outputLimits.resize(kChannels);
    system.dsps.push_back(dsp);
    for (int i = 0; i < kChannels; ++i) {
        Tebik::AudioSystem::Speaker s;
        s.radiators.push_back(std::make_shared<Tebik::PistonRadiator>(0.02));
        s.setPosition(0.0, 0.0, 0.05 * i);
        // Taken before the speaker is moved into the system, since the local object must not be
        // relied on afterwards.
        const Tebik::AudioSystem::Input in = s.input(0);
        system.addSpeaker(std::move(s));
        system.connections[in] = dsp.output(std::size_t(i));
    }
    return Tebil::BeamsteeringArray(std::move(system), std::move(dsp), std::move(slots), 1);
}

//! 2000 listening points on an audience plane 5 to 30 m in front of the column.
std::vector<Tebik::Point3d> audience()
{
    std::vector<Tebik::Point3d> points;
    // The integer division gives 50 rows of 40 points, 0.5 m apart both ways. Point 1999 has row
    // 49 and column 39, which puts it at x = 29.5, y = 9.5.
    for (int i = 0; i < kPoints; ++i)
        points.push_back({5.0 + 25.0 * (i / 40) / 50.0, -10.0 + 20.0 * (i % 40) / 40.0, 1.2});
    return points;
}

// One filter per channel, as the array has one slot per channel. The delay rises to 0.31 ms at
// channel 31, and the other two arguments run from 1.0 to 0.69 and from 0 to 3.1, so each channel
// gets a different drive.
Tebil::BeamsteeringArray::FilterList candidate()
{
    Tebil::BeamsteeringArray::FilterList filters;
    for (int i = 0; i < kChannels; ++i)
        filters.push_back(std::make_shared<Tebik::GainDelayPhaseFilter>(Tebik::standardGrid(), 1e-5 * i,
                                                                         1.0 - 0.01 * i, 0.1 * i));
    return filters;
}

void setFrequencyAndGradients(benchmark::State &state)
{
    Tebil::BeamsteeringArray array = columnArray();
    const std::vector<Tebik::Point3d> points = audience();
    for (auto _ : state) {
        // Both steps run anew in each iteration, in the order the other cases use for their
        // set-up: first the frequency, then the gradients at the same points.
        array.setFrequency(kFrequency, points);
        array.computeGradients(points);
        benchmark::DoNotOptimize(array.matrices().gradientZ.memptr());
    }
}

void acousticField(benchmark::State &state)
{
    Tebil::BeamsteeringArray array = columnArray();
    const std::vector<Tebik::Point3d> points = audience();
    // The set-up stays outside the timed loop, so the case shows what one more candidate costs
    // once the matrices exist.
    array.setFrequency(kFrequency, points);
    array.computeGradients(points);
    const Tebil::BeamsteeringArray::FilterList beam = candidate();
    for (auto _ : state) {
        Tebil::BeamsteeringArray::AcousticField field = array.acousticField(beam);
        benchmark::DoNotOptimize(field);
    }
    // Here the total number of iterations is divided by the time, one candidate each: 1000
    // iterations in 0.5 s show as 2000 per second.
    state.counters["candidates_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void pressureSquared(benchmark::State &state)
{
    Tebil::BeamsteeringArray array = columnArray();
    const std::vector<Tebik::Point3d> points = audience();
    // No gradients are computed for this case, unlike for acousticField: it asks for the squared
    // pressure alone.
    array.setFrequency(kFrequency, points);
    const Tebil::BeamsteeringArray::FilterList beam = candidate();
    for (auto _ : state) {
        std::vector<double> squared = array.pressureSquared(beam);
        benchmark::DoNotOptimize(squared);
    }
}

//! The reference: one complex matrix-vector product of the transfer matrix's size, and |p|^2.
void plainProduct(benchmark::State &state)
{
    // 2000 x 32 complex doubles of 16 bytes, about 1 MB to read for each product.
    const arma::cx_mat transfer(kPoints, kChannels, arma::fill::randu);
    const arma::cx_vec v(kChannels, arma::fill::randu);
    for (auto _ : state) {
        // Naming the result type makes Armadillo evaluate the product here. With auto it would
        // stay a delayed expression, evaluated again wherever it is used.
        const arma::cx_vec p = transfer * v;
        // Summing the squared parts avoids the square root that taking the magnitude first would
        // cost.
        arma::vec squared = arma::square(arma::real(p)) + arma::square(arma::imag(p));
        benchmark::DoNotOptimize(squared.memptr());
    }
}

//! The products acousticField needs: transfer and the three gradients times the drive.
void plainFourProducts(benchmark::State &state)
{
    // Four separate matrices, so that each product reads its own memory, about 4 MB per iteration
    // in all.
    const arma::cx_mat transfer(kPoints, kChannels, arma::fill::randu);
    const arma::cx_mat gx(kPoints, kChannels, arma::fill::randu);
    const arma::cx_mat gy(kPoints, kChannels, arma::fill::randu);
    const arma::cx_mat gz(kPoints, kChannels, arma::fill::randu);
    const arma::cx_vec v(kChannels, arma::fill::randu);
    for (auto _ : state) {
        const arma::cx_vec p = transfer * v;
        const arma::cx_vec a = gx * v;
        const arma::cx_vec b = gy * v;
        const arma::cx_vec c = gz * v;
        // Each result is handed over, because the compiler could otherwise drop a product that
        // nobody reads.
        benchmark::DoNotOptimize(p.memptr());
        benchmark::DoNotOptimize(a.memptr());
        benchmark::DoNotOptimize(b.memptr());
        benchmark::DoNotOptimize(c.memptr());
    }
}

} // namespace

// The set-up is shown in milliseconds, the cases per candidate in microseconds. Read acousticField
// against plainFourProducts, and pressureSquared against plainProduct.
BENCHMARK(setFrequencyAndGradients)->Unit(benchmark::kMillisecond);
BENCHMARK(acousticField)->Unit(benchmark::kMicrosecond);
BENCHMARK(pressureSquared)->Unit(benchmark::kMicrosecond);
BENCHMARK(plainProduct)->Unit(benchmark::kMicrosecond);
BENCHMARK(plainFourProducts)->Unit(benchmark::kMicrosecond);
