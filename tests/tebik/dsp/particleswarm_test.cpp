/*
 * These tests run particleSwarm on a cheap quadratic whose minimum is known, so both the position
 * found and its value can be checked. The start vector is passed in and overwritten with the best
 * point, while the returned record carries the value, the generation count and the convergence
 * flag. An objective that yields NaN over half the box and two sets of invalid input cover the
 * edges.
 */
#include "tebik/dsp/optim/particleswarm.h"

#include "testutil.h"

#include <cmath>
#include <limits>
#include <stdexcept>

using namespace Tebik;

namespace {

const std::vector<double> kCentre{0.3, -0.6, 0.45, 0.1, -0.25};

// Zero exactly at kCentre. The loop runs over x, so x must not have more than the five entries of
// kCentre.
double shiftedSphere(const std::vector<double> &x)
{
    double sum = 0.0;
    for (std::size_t i = 0; i < x.size(); ++i)
        sum += (x[i] - kCentre[i]) * (x[i] - kCentre[i]);
    return sum;
}

// The beam-steering stages' swarm: limit 2000, a check every 200 with
// tolerance 0.01, damped inertia from 0.74, neighbourhood 2 and 0.1, box +-1.
ParticleSwarmSettings beamSettings()
{
    ParticleSwarmSettings s;
    s.population = 40;
    s.generationLimit = 2000;
    s.checkInterval = 200;
    s.tolerance = 0.01;
    s.initialInertia = 0.74;
    s.inertiaDamping = 0.999;
    s.neighbourhoodSize = 2;
    s.neighbourhoodWeight = 0.1;
    s.lowerBounds = std::vector<double>(5, -1.0);
    s.upperBounds = std::vector<double>(5, 1.0);
    s.parallelRating = false; // a cheap objective; the parallel rating is tested with the differential evolution
    return s;
}

} // namespace

TEST(ParticleSwarm, FindsAShiftedSphereMinimum)
{
    ParticleSwarmSettings s = beamSettings();
    s.seed = 99;
    std::vector<double> x(5, 0.0);
    int lastGeneration = 0;
    const auto r = particleSwarm(shiftedSphere, x, s,
                                 [&](int g, const std::vector<std::vector<double>> &rows, const std::vector<double> &) {
                                     lastGeneration = g;
                                     EXPECT_EQ(rows.size(), 40u);
                                 });
    EXPECT_TRUE(r.converged);
    // Convergence is judged at the checks, so a run ends on a multiple of 200, whether early or at
    // the limit.
    EXPECT_EQ(r.generations % 200, 0);
    EXPECT_EQ(lastGeneration, r.generations);
    EXPECT_LT(r.bestValue, 1e-8);
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_NEAR(x[i], kCentre[i], 1e-4) << i;
    EXPECT_DOUBLE_EQ(r.bestValue, shiftedSphere(x));
}

TEST(ParticleSwarm, NonFiniteValuesRankLastAndBadSettingsThrow)
{
    ParticleSwarmSettings s = beamSettings();
    s.generationLimit = 400;
    std::vector<double> x(5, 0.0);
    const auto r = particleSwarm(
        [](const std::vector<double> &v) {
            // NaN covers half the range of v[0]; the minimum at 0.3 lies in the finite half.
            return v[0] < 0.0 ? std::numeric_limits<double>::quiet_NaN() : shiftedSphere(v);
        },
        x, s);
    EXPECT_TRUE(std::isfinite(r.bestValue));
    EXPECT_NEAR(x[0], kCentre[0], 1e-3);

    s.population = 1;
    EXPECT_THROW(particleSwarm(shiftedSphere, x, s), std::invalid_argument);
    std::vector<double> empty;
    EXPECT_THROW(particleSwarm(shiftedSphere, empty, ParticleSwarmSettings()), std::invalid_argument);
}
