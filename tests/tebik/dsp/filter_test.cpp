#include "tebik/dsp/filters/bypassfilter.h"
#include "tebik/dsp/complexcurve.h"
#include "tebik/dsp/filters/gaindelayphasefilter.h"
#include "tebik/dsp/filters/measuredfilter.h"
#include "tebik/dsp/filters/mutefilter.h"
#include "tebik/dsp/filters/parallelfilter.h"
#include "tebik/dsp/filters/serialfilter.h"

#include "testutil.h"

#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>
#include <thread>

using namespace Tebik;

namespace {
constexpr double kPi = 3.14159265358979323846;

std::shared_ptr<Filter> gdp(double delay, double gain = 1.0, double phase = 0.0)
{
    return std::make_shared<GainDelayPhaseFilter>(standardGrid(), delay, gain, phase);
}
} // namespace

TEST(FilterContainers, EmptySerialAndParallel)
{
    const SerialFilter serial(standardGrid());
    EXPECT_EQ(serial.response(1234.5), std::complex<double>(1.0, 0.0));
    EXPECT_EQ(serial.latency(), 0.0);

    const ParallelFilter parallel(standardGrid());
    EXPECT_EQ(parallel.response(1234.5), std::complex<double>(0.0, 0.0));
    EXPECT_EQ(parallel.latency(), 1.7976931348623157e308);
    EXPECT_EQ(parallel.latency(), std::numeric_limits<double>::max());
}

TEST(FilterContainers, ProductSumAndLatencies)
{
    SerialFilter serial(standardGrid());
    ParallelFilter parallel(standardGrid());
    const auto a = gdp(0.002, 2.0, 0.3);
    const auto b = gdp(0.001, 0.5, -1.1);
    EXPECT_EQ(serial.appendFilter(a), 0);
    EXPECT_EQ(serial.appendFilter(b), 1);
    EXPECT_EQ(serial.appendFilter(std::make_shared<BypassFilter>(standardGrid())), 2);
    parallel.appendFilter(a);
    parallel.appendFilter(b);

    EXPECT_DOUBLE_EQ(serial.latency(), 0.003);
    EXPECT_DOUBLE_EQ(parallel.latency(), 0.001);

    for (const double w : {0.0, 100.0, 6283.0, 150000.0}) {
        const std::complex<double> ra = a->response(w);
        const std::complex<double> rb = b->response(w);
        const std::complex<double> p = serial.response(w);
        const std::complex<double> s = parallel.response(w);
        EXPECT_TRUE(ZuvTest::nearRel(p.real(), (ra * rb).real(), 1e-12, 1e-12)) << w;
        EXPECT_TRUE(ZuvTest::nearRel(p.imag(), (ra * rb).imag(), 1e-12, 1e-12)) << w;
        EXPECT_TRUE(ZuvTest::nearRel(s.real(), (ra + rb).real(), 1e-12, 1e-12)) << w;
        EXPECT_TRUE(ZuvTest::nearRel(s.imag(), (ra + rb).imag(), 1e-12, 1e-12)) << w;
    }

    ParallelFilter withMute(standardGrid());
    withMute.appendFilter(std::make_shared<MuteFilter>(standardGrid()));
    withMute.appendFilter(std::make_shared<BypassFilter>(standardGrid()));
    EXPECT_EQ(withMute.response(500.0), std::complex<double>(1.0, 0.0));
    EXPECT_EQ(withMute.latency(), 0.0);
}

TEST(FilterGainDelayPhase, GainPhaseAndDelay)
{
    const GainDelayPhaseFilter defaults(standardGrid());
    EXPECT_EQ(defaults.response(777.0), std::complex<double>(1.0, 0.0));

    const GainDelayPhaseFilter gainOnly(standardGrid(), 0.0, 0.25);
    for (const double w : {0.0, 10.0, 1e5})
        EXPECT_EQ(gainOnly.response(w), std::complex<double>(0.25, 0.0));

    const double tau = 0.0015;
    const GainDelayPhaseFilter delayed(standardGrid(), tau, 3.0);
    EXPECT_EQ(delayed.latency(), tau);
    for (const double w : {50.0, 700.0, 2000.0}) {
        const std::complex<double> h = delayed.response(w);
        EXPECT_TRUE(ZuvTest::nearRel(std::abs(h), 3.0, 1e-12));
        EXPECT_TRUE(ZuvTest::nearRel(std::arg(h), std::remainder(-w * tau, 2 * kPi), 1e-9, 1e-12)) << w;
    }

    const GainDelayPhaseFilter inverted(standardGrid(), 0.0, 1.0, kPi);
    EXPECT_TRUE(ZuvTest::nearRel(inverted.response(0.0).real(), -1.0, 1e-15));
}

TEST(FilterGainDelayPhase, ResponsesCoverTheStandardGrid)
{
    const GainDelayPhaseFilter f(standardGrid(), 1e-4, 0.5, 0.2);
    const std::vector<std::complex<float>> r = f.responses();
    ASSERT_EQ(r.size(), 8193u);
    const std::complex<double> last = f.response(48000.0 * kPi);
    EXPECT_FLOAT_EQ(r.back().real(), static_cast<float>(last.real()));
    EXPECT_FLOAT_EQ(r.back().imag(), static_cast<float>(last.imag()));
    const std::complex<double> mid = f.response(4096 * standardGrid().angularStep);
    EXPECT_FLOAT_EQ(r[4096].real(), static_cast<float>(mid.real()));
    EXPECT_FLOAT_EQ(r[4096].imag(), static_cast<float>(mid.imag()));
}

TEST(FilterMeasured, NearestPointAndRangeCheck)
{
    const SamplingMetaData grid(48000.0, 4);
    const std::vector<std::complex<float>> values{{0.0f, 0.5f}, {1.0f, -1.0f}, {2.0f, 0.0f}, {3.0f, 3.0f}};
    const MeasuredFilter f(values, grid);
    const double step = grid.angularStep;

    EXPECT_EQ(f.grid(), grid);
    EXPECT_EQ(f.responses(), values);
    EXPECT_EQ(f.latency(), 0.0);
    EXPECT_EQ(f.response(0.0), std::complex<double>(0.0, 0.5));
    EXPECT_EQ(f.response(1.49 * step), std::complex<double>(1.0, -1.0));
    EXPECT_EQ(f.response(1.5 * step), std::complex<double>(2.0, 0.0)); // halves go away from zero
    EXPECT_EQ(f.response(3.4 * step), std::complex<double>(3.0, 3.0));
    EXPECT_THROW(f.response(3.5 * step), std::out_of_range);
    EXPECT_THROW(f.response(-1.0 * step), std::out_of_range);
    EXPECT_THROW(f.response(std::numeric_limits<double>::infinity()), std::out_of_range);

    const ComplexCurve curve(QList<std::complex<float>>{{4.0f, 0.0f}, {5.0f, 1.0f}}, SamplingMetaData(44100.0, 2));
    const MeasuredFilter fromCurve(curve);
    EXPECT_EQ(fromCurve.grid(), curve.samplingData);
    EXPECT_EQ(fromCurve.response(fromCurve.grid().angularStep), std::complex<double>(5.0, 1.0));
}

TEST(FilterContainers, EvaluationFromManyThreadsMatches)
{
    auto chain = std::make_shared<SerialFilter>(standardGrid());
    chain->appendFilter(gdp(0.001, 0.9, 0.1));
    auto sum = std::make_shared<ParallelFilter>(standardGrid());
    sum->appendFilter(gdp(0.0005, 0.5));
    sum->appendFilter(gdp(0.0002, 0.5));
    chain->appendFilter(sum);

    const std::vector<std::complex<float>> reference = chain->responses();
    std::vector<int> same(8, 0);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < same.size(); ++t)
        threads.emplace_back([&, t] { same[t] = chain->responses() == reference ? 1 : 0; });
    for (auto &thread : threads)
        thread.join();
    for (const int s : same)
        EXPECT_EQ(s, 1);
}
