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
#include <iterator>
#include <limits>
#include <memory>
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

TEST(VectorMath, PistonsInLanesGiveEachPistonsPointResponse)
{
    // Pistons of several radii in frames of their own, so that the lanes of one block lie in different ranges of
    // the directivity; one point on a piston's axis, one at a piston's centre and one far away, at a low, a middle
    // and a high frequency, in still air and in air that absorbs.
    const double radii[] = {0.02, 0.05, 0.08, 0.12, 0.2, 0.03, 0.15, 0.38, 0.06, 0.1, 0.25};
    const std::size_t n = std::size(radii);
    ASSERT_NE(n % VectorMath::kLanes, 0u); // the last lanes are padding
    const std::size_t stride = VectorMath::paddedLength(n);
    // Piston 5 is only moved, so that a point at its centre lies exactly there in its frame.
    std::vector<Placement> placements;
    for (std::size_t t = 0; t < n; ++t) {
        const double turn = t == 5 ? 0.0 : 1.0;
        placements.emplace_back(turn * 0.1 * double(t), turn * (-0.3 + 0.07 * double(t)), turn * 0.2 * double(t % 3),
                                Point3d{0.1 * double(t), -0.5 + 0.1 * double(t), 2.0 + 0.3 * double(t)}, t % 4 == 1);
    }
    // The frames as rows: the rotation's columns are the axes turned into the frame, the offset the origin's image.
    std::vector<double> frames(12 * stride, 0.0);
    for (std::size_t t = 0; t < n; ++t) {
        for (int column = 0; column < 3; ++column) {
            Point3d axis{column == 0 ? 1.0 : 0.0, column == 1 ? 1.0 : 0.0, column == 2 ? 1.0 : 0.0};
            placements[t].rotateToLocal(axis);
            frames[std::size_t(column) * stride + t] = axis.x;
            frames[std::size_t(3 + column) * stride + t] = axis.y;
            frames[std::size_t(6 + column) * stride + t] = axis.z;
        }
        Point3d origin;
        placements[t].toLocal(origin);
        frames[9 * stride + t] = origin.x;
        frames[10 * stride + t] = origin.y;
        frames[11 * stride + t] = origin.z;
    }
    Point3d onAxis{1.5, 0.0, 0.0};
    placements[2].rotateToParent(onAxis);
    onAxis = {onAxis.x + placements[2].position.x, onAxis.y + placements[2].position.y,
              onAxis.z + placements[2].position.z};
    const Point3d points[] = {{4.0, 1.0, 1.2}, onAxis, placements[5].position, {60.0, -25.0, 1.2}};

    for (const bool absorbing : {false, true}) {
        for (const double hertz : {63.0, 1000.0, 12500.0}) {
            SCOPED_TRACE(testing::Message() << hertz << " Hz" << (absorbing ? ", absorbing" : ""));
            const double omega = 2.0 * kPi * hertz;
            std::vector<std::unique_ptr<PistonRadiator>> pistons;
            auto environment = std::make_shared<RadiatorEnvironment>(14.0);
            environment->airAbsorption = absorbing;
            std::vector<double> radius(stride, 0.0), amplitudeRe(stride, 0.0), amplitudeIm(stride, 0.0);
            double k = 0.0;
            double absorption = 0.0;
            for (std::size_t t = 0; t < n; ++t) {
                pistons.push_back(std::make_unique<PistonRadiator>(radii[t]));
                pistons.back()->setEnvironment(environment);
                const PistonRadiator::FrequencyPlan plan = pistons.back()->frequencyPlan({omega});
                radius[t] = radii[t];
                // A complex factor per piston, as a chain gives it.
                amplitudeRe[t] = plan.amplitudes[0] * std::cos(0.4 * double(t));
                amplitudeIm[t] = plan.amplitudes[0] * std::sin(0.4 * double(t));
                k = plan.waveNumbers[0];
                absorption = absorbing ? plan.absorptionDb[0] * kAbsorptionDbToNeper : 0.0;
            }
            for (const Point3d &p : points) {
                SCOPED_TRACE(testing::Message() << p.x << " " << p.y << " " << p.z);
                std::vector<double> r(stride), sinTheta(stride), re(stride, -1.0), im(stride, -1.0);
                std::vector<double> scratch(5 * stride);
                VectorMath::pistonGeometry(frames.data(), stride, p.x, p.y, p.z, n, r.data(), sinTheta.data());
                VectorMath::pistonPressures(r.data(), sinTheta.data(), radius.data(), amplitudeRe.data(),
                                            amplitudeIm.data(), k, absorption, n, re.data(), im.data(),
                                            scratch.data());
                for (std::size_t t = 0; t < n; ++t) {
                    const auto row = [&](int i) {
                        return frames[std::size_t(3 * i) * stride + t] * p.x
                               + frames[std::size_t(3 * i + 1) * stride + t] * p.y
                               + frames[std::size_t(3 * i + 2) * stride + t] * p.z
                               + frames[std::size_t(9 + i) * stride + t];
                    };
                    const Point3d local{row(0), row(1), row(2)};
                    const std::complex<double> expected =
                        pistons[t]->response(omega, local) * std::polar(1.0, 0.4 * double(t));
                    // A phase of thousands of radians carries the rounding of the distance.
                    const double tolerance = 1e-11 * std::abs(expected) + 1e-300;
                    EXPECT_NEAR(re[t], expected.real(), tolerance) << "piston " << t;
                    EXPECT_NEAR(im[t], expected.imag(), tolerance) << "piston " << t;
                }
                // A piston's own centre has no pressure, and padding lanes add nothing.
                if (p.x == placements[5].position.x && p.y == placements[5].position.y) {
                    EXPECT_EQ(r[5], 0.0);
                    EXPECT_EQ(std::complex<double>(re[5], im[5]), std::complex<double>(0.0, 0.0));
                }
                for (std::size_t t = n; t < stride; ++t) {
                    EXPECT_EQ(re[t], 0.0);
                    EXPECT_EQ(im[t], 0.0);
                }
            }
        }
    }
}
