#include "tebik/dsp/kernels/vectormath.h"

#include "tebik/dsp/kernels/dspmath.h"
#include "tebik/dsp/filters/gaindelayphasefilter.h"
#include "tebik/dsp/radiators/pistonradiator.h"
#include "tebik/dsp/radiators/radiatorenvironment.h"

#include "logcapture.h"

#include <boost/math/policies/policy.hpp>
#include <boost/math/special_functions/bessel.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

using namespace Tebik;

namespace {

//! Values in an array padded to whole lanes with zeros, as the functions want them.
std::vector<double> padded(std::vector<double> values)
{
    values.resize(VectorMath::paddedLength(values.size()), 0.0);
    return values;
}

//! 2 J1(u)/u as the point-by-point piston model computes it.
double referenceDirectivity(double u)
{
    using Policy = boost::math::policies::policy<boost::math::policies::promote_double<false>>;
    return u > 0.0 ? 2.0 * boost::math::cyl_bessel_j(1, u, Policy()) / u : 1.0;
}

} // namespace

TEST(VectorMath, PaddingRoundsUpToWholeLanes)
{
    EXPECT_EQ(VectorMath::paddedLength(0), 0u);
    EXPECT_EQ(VectorMath::paddedLength(1), VectorMath::kLanes);
    EXPECT_EQ(VectorMath::paddedLength(VectorMath::kLanes), VectorMath::kLanes);
    EXPECT_EQ(VectorMath::paddedLength(241), 248u);
}

TEST(VectorMath, SinCosFollowTheStandardFunctionsInEveryQuadrantAndFarOut)
{
    // Around the quadrant borders, both signs, the phases of a large venue, and beyond the reduction's
    // range, where the lanes fall back to the standard functions.
    std::vector<double> x = {0.0, -0.0, 1e-300, kPi / 4.0, kPi / 2.0, std::nextafter(kPi / 2.0, 0.0), 3.0 * kPi / 4.0,
                             kPi, -kPi, 5.0 * kPi / 4.0, 3.0 * kPi / 2.0, -3.0 * kPi / 2.0, 2.0 * kPi, 1.0, -1.0,
                             100.0, -1234.5678, 16493.25, 1048575.0, 1048577.0, -3.0e6, 1e12};
    for (int i = 0; i < 200; ++i)
        x.push_back(-20000.0 + 217.3 * i);
    const std::size_t n = x.size();
    ASSERT_NE(n % VectorMath::kLanes, 0u); // the last lanes are padding
    const std::vector<double> in = padded(x);
    std::vector<double> s(in.size()), c(in.size());
    VectorMath::sinCos(in.data(), n, s.data(), c.data());
    for (std::size_t i = 0; i < n; ++i) {
        EXPECT_NEAR(s[i], std::sin(x[i]), 4e-16) << x[i];
        EXPECT_NEAR(c[i], std::cos(x[i]), 4e-16) << x[i];
    }
    EXPECT_EQ(s[0], 0.0);
    EXPECT_EQ(c[0], 1.0);
}

TEST(VectorMath, ExpOfNonPositiveValuesIsExactToTheLastPlaces)
{
    const std::vector<double> x = {0.0, -1e-300, -1e-9, -0.34657359, -0.5, -1.0, -2.5, -10.0, -100.0, -699.0};
    const std::vector<double> in = padded(x);
    std::vector<double> y(in.size());
    VectorMath::expOfNonPositive(in.data(), x.size(), y.data());
    for (std::size_t i = 0; i < x.size(); ++i)
        EXPECT_NEAR(y[i] / std::exp(x[i]), 1.0, 4e-16) << x[i];
    EXPECT_EQ(y[0], 1.0);

    // Far below, the result stops at exp(-700): an amplitude no one hears, never a broken number.
    const std::vector<double> far = padded({-700.0, -800.0, -1e6});
    std::vector<double> z(far.size());
    VectorMath::expOfNonPositive(far.data(), 3, z.data());
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(z[i] / std::exp(-700.0), 1.0, 4e-16) << far[i];
}

TEST(VectorMath, PistonDirectivityFollowsTheBesselModelInEachRangeAndOnTheAxis)
{
    // Whole lanes in one range of the approximation, and lanes across the borders at 4 and 8.
    struct Case
    {
        const char *name;
        std::vector<double> u;
    };
    const Case cases[] = {
        {"on the axis and near it", {0.0, 1e-300, 1e-12, 1e-6, 0.01, 0.5, 1.0, 1.61634}},
        {"around the first zero", {3.5, 3.8317059702075123, 3.9, 4.0, 3.999999, 3.0, 2.0, 0.0}},
        {"middle range", {4.000001, 4.5, 5.0, 5.5, 6.0, 7.0155866698156188, 7.5, 8.0}},
        {"far range", {8.000001, 9.0, 10.0, 13.3236919, 20.0, 50.0, 400.0, 1e4}},
        {"across both borders", {0.0, 2.0, 4.0, std::nextafter(4.0, 5.0), 6.0, 8.0, std::nextafter(8.0, 9.0), 12.0}},
        {"an odd remainder", {0.0, 3.0, 7.0, 9.0, 11.0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<double> u = padded(c.u);
        std::vector<double> d(u.size());
        VectorMath::pistonDirectivity(u.data(), c.u.size(), d.data());
        for (std::size_t i = 0; i < c.u.size(); ++i)
            EXPECT_NEAR(d[i], referenceDirectivity(c.u[i]), 2e-15) << "u = " << c.u[i];
        // The limit on the axis exactly, as the point model has it.
        if (c.u.front() == 0.0) {
            EXPECT_EQ(d.front(), 1.0);
        }
    }
}

TEST(PistonRadiator, PlanGivesThePointResponsesOfEveryFrequency)
{
    // A piston with a target whose grid ends below the highest frequency, in air that absorbs:
    // every factor of the point model takes part.
    PistonRadiator piston(0.05);
    piston.environment()->airAbsorption = true;
    piston.environment()->setTemperature(14.0);
    const SamplingMetaData grid(32000.0, 1025);
    piston.setTargetResponse(std::make_shared<GainDelayPhaseFilter>(grid, 0.0, 3.0, 0.0));
    std::vector<double> omegas;
    for (int j = 0; j < 21; ++j)
        omegas.push_back(2.0 * kPi * 20.0 * std::pow(2.0, j / 2.0));
    ASSERT_GT(omegas.back(), 2.0 * kPi * 16000.0);

    ZuvTest::LogCapture log;
    const PistonRadiator::FrequencyPlan plan = piston.frequencyPlan(omegas);
    // Frequencies beyond the target's grid are silent, with the point model's warning once each.
    const int beyond = int(std::count_if(omegas.begin(), omegas.end(), [&](double w) { return w >= 1025 * grid.angularStep; }));
    EXPECT_GT(beyond, 0);
    EXPECT_EQ(log.count(QtWarningMsg, QStringLiteral("Value out of recorded frequency range")), beyond);
    ASSERT_EQ(plan.count, omegas.size());

    const std::size_t lanes = VectorMath::paddedLength(omegas.size());
    std::vector<double> re(lanes, -1.0), im(lanes, -1.0), scratch(3 * lanes);
    // On the axis (the J1 limit), off it at several angles, near the origin (counted as on the axis), far away.
    const Point3d points[] = {{3.0, 0.0, 0.0}, {2.0, 1.5, -0.7}, {0.3, 4.0, 0.0}, {-1.0, 0.2, 0.1},
                              {3e-8, 5e-8, 0.0}, {40.0, -12.0, 3.0}};
    for (const Point3d &p : points) {
        SCOPED_TRACE(testing::Message() << p.x << " " << p.y << " " << p.z);
        PistonRadiator::planResponses(plan, p, re.data(), im.data(), scratch.data());
        for (std::size_t j = 0; j < omegas.size(); ++j) {
            const std::complex<double> expected = piston.response(omegas[j], p);
            const double tolerance = 1e-12 * std::abs(expected) + 1e-300;
            EXPECT_NEAR(re[j], expected.real(), tolerance) << omegas[j];
            EXPECT_NEAR(im[j], expected.imag(), tolerance) << omegas[j];
        }
        for (std::size_t j = omegas.size(); j < lanes; ++j) {
            EXPECT_EQ(re[j], 0.0);
            EXPECT_EQ(im[j], 0.0);
        }
    }
    // The piston's own origin has no pressure.
    PistonRadiator::planResponses(plan, {0.0, 0.0, 0.0}, re.data(), im.data(), scratch.data());
    for (std::size_t j = 0; j < lanes; ++j)
        EXPECT_EQ(std::complex<double>(re[j], im[j]), std::complex<double>(0.0, 0.0));
}
