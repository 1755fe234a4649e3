/*
 * These tests check the air model and the geometry that radiators rely on. RadiatorEnvironment
 * derives the speed of sound and an absorption factor from temperature and humidity, and its
 * attenuation is compared with a separate implementation of the standard's formula. Placement is
 * checked against hand-traced points, explicit rotation matrices and its own inverse. The random
 * tests use fixed seeds, so a failure can be repeated.
 */
#include "tebik/dsp/geometry/placement.h"
#include "tebik/dsp/radiators/radiatorenvironment.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>

using namespace Tebik;

namespace {

constexpr double kPi = 3.14159265358979323846;

// absorption() returns an amplitude factor, so the level uses 20 * log10, and the minus sign makes
// a loss positive. A factor of about 0.999447 over one metre is 0.0048 dB. With airAbsorption off
// the result is zero at any frequency.
double attenuationDbPerMetre(const RadiatorEnvironment &env, double f)
{
    return -20.0 * std::log10(env.absorption(2 * kPi * f, 1.0));
}

//! ISO 9613-1 at the reference pressure, with the standard's own saturation pressure.
double isoAttenuation(double temperature, double humidity, double f)
{
    // Takes degrees Celsius and percent relative humidity and returns dB per metre. At 20 degrees
    // and 60 percent, tau is 1 and h about 1.38, so frO is about 44.2 kHz and frN about 396 Hz. At
    // 1 kHz that yields about 4.80e-3, the constant checked in the test below.
    const double tK = temperature + 273.15;
    const double tau = tK / 293.15;
    const double c = -6.8346 * std::pow(273.16 / tK, 1.261) + 4.6151;
    const double h = humidity * std::pow(10.0, c);
    const double frO = 24.0 + 4.04e4 * h * (0.02 + h) / (0.391 + h);
    const double frN = std::pow(tau, -0.5) * (9.0 + 280.0 * h * std::exp(-4.170 * (std::pow(tau, -1.0 / 3.0) - 1.0)));
    return 8.686 * f * f
           * (1.84e-11 * std::sqrt(tau)
              + std::pow(tau, -2.5)
                    * (0.01275 * std::exp(-2239.1 / tK) / (frO + f * f / frO)
                       + 0.1068 * std::exp(-3352.0 / tK) / (frN + f * f / frN)));
}

} // namespace

TEST(RadiatorEnvironment, DerivedValuesAt20Degrees)
{
    // 20 degrees is the reference temperature, so powers of the temperature ratio are 1 and the
    // classical term equals its bare coefficient. The humidity of 60 and the disabled absorption
    // are defaults; tests that need absorption must switch it on first.
    const RadiatorEnvironment env(20.0);
    EXPECT_DOUBLE_EQ(env.speedOfSound(), 343.21462268256795);
    EXPECT_DOUBLE_EQ(env.temperatureRatio52(), 1.0);
    EXPECT_DOUBLE_EQ(env.classical(), 1.84e-11);
    EXPECT_EQ(env.humidity(), 60.0);
    EXPECT_FALSE(env.airAbsorption);
}

TEST(RadiatorEnvironment, AbsorptionFollowsTheStandard)
{
    RadiatorEnvironment env(20.0);
    env.airAbsorption = true;
    EXPECT_NEAR(attenuationDbPerMetre(env, 1000.0), 4.80352e-3, 1e-8);
    EXPECT_NEAR(attenuationDbPerMetre(env, 8000.0), 8.88863e-2, 1e-7);
    for (int band = -13; band <= 9; ++band) { // 63 Hz to 8 kHz in third octaves
        const double f = 1000.0 * std::pow(10.0, band / 10.0);
        // The 60 percent must match the environment's default, since this test never sets the
        // humidity.
        const double reference = isoAttenuation(20.0, 60.0, f);
        // Compared as a ratio because the attenuation grows steeply, by a factor of about 18.5
        // from 1 kHz to 8 kHz alone. An absolute tolerance could not suit both ends.
        EXPECT_NEAR(attenuationDbPerMetre(env, f) / reference, 1.0, 0.002) << f;
    }
}

TEST(RadiatorEnvironment, AbsorptionFactorLimits)
{
    RadiatorEnvironment env(20.0);
    // With absorption off the factor is exactly 1 even over 100 m.
    for (double omega : {0.0, 2 * kPi * 1000.0, 2 * kPi * 16000.0})
        EXPECT_EQ(env.absorption(omega, 100.0), 1.0);

    env.airAbsorption = true;
    // Zero frequency and zero distance each give exactly 1 with absorption on. Beyond that, the
    // factor must fall with both frequency and distance.
    EXPECT_EQ(env.absorption(0.0, 100.0), 1.0);
    EXPECT_EQ(env.absorption(2 * kPi * 8000.0, 0.0), 1.0);
    const double near = env.absorption(2 * kPi * 4000.0, 10.0);
    EXPECT_LT(env.absorption(2 * kPi * 8000.0, 10.0), near);
    EXPECT_LT(env.absorption(2 * kPi * 4000.0, 20.0), near);
    EXPECT_LT(near, 1.0);
}

TEST(RadiatorEnvironment, HumidityLeavesSpeedOfSoundAndTemperatureChangesBoth)
{
    RadiatorEnvironment env(20.0);
    env.airAbsorption = true;
    const double c = env.speedOfSound();
    const double a = env.absorption(2 * kPi * 4000.0, 10.0);

    env.setHumidity(20.0);
    EXPECT_EQ(env.speedOfSound(), c);
    EXPECT_NE(env.absorption(2 * kPi * 4000.0, 10.0), a);

    env.setHumidity(60.0);
    // Going back to 60 percent restores the identical value, so the derived values depend on the
    // current settings and not on the path taken to them.
    EXPECT_EQ(env.absorption(2 * kPi * 4000.0, 10.0), a);
    env.setTemperature(30.0);
    EXPECT_GT(env.speedOfSound(), c);
    EXPECT_NE(env.absorption(2 * kPi * 4000.0, 10.0), a);
    EXPECT_EQ(env.temperature(), 30.0);
}

TEST(Placement, ZeroAnglesTranslateAndZInversionMirrors)
{
    const Point3d position{1.0, -2.0, 3.0};
    Point3d p{4.0, 5.0, 6.0};
    // toLocal subtracts the position first: (4, 5, 6) - (1, -2, 3) = (3, 7, 3). The mirrored case
    // below then only flips the sign of z.
    Placement(0, 0, 0, position, false).toLocal(p);
    EXPECT_DOUBLE_EQ(p.x, 3.0);
    EXPECT_DOUBLE_EQ(p.y, 7.0);
    EXPECT_DOUBLE_EQ(p.z, 3.0);

    Point3d q{4.0, 5.0, 6.0};
    Placement(0, 0, 0, position, true).toLocal(q);
    EXPECT_DOUBLE_EQ(q.x, 3.0);
    EXPECT_DOUBLE_EQ(q.z, -3.0);

    Point3d r{1.0, -1.0, 3.0};
    // The offset is (0, 1, 0), and the quarter turn about z takes it to (-1, 0, 0). Small
    // tolerances are needed because the cosine of the rounded kPi / 2 is not exactly zero.
    Placement(0, kPi / 2, 0, position, false).toLocal(r);
    EXPECT_NEAR(r.x, -1.0, 1e-15);
    EXPECT_NEAR(r.y, 0.0, 1e-15);
    EXPECT_NEAR(r.z, 0.0, 1e-15);
}

TEST(Placement, AgreesWithTheRotationMatrices)
{
    using Matrix = std::array<std::array<double, 3>, 3>;
    const auto multiply = [](const Matrix &a, const Matrix &b) {
        // The braces zero the matrix, which the inner loop needs because it accumulates into it.
        Matrix m{};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                for (int k = 0; k < 3; ++k)
                    m[i][j] += a[i][k] * b[k][j];
        return m;
    };
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> angle(-kPi, kPi);
    std::uniform_real_distribution<double> coordinate(-10.0, 10.0);
    for (int run = 0; run < 50; ++run) {
        const double a1 = angle(rng), a2 = angle(rng), a3 = angle(rng);
        // The constructor's angles are not in axis order: the first turns about y, the second
        // about z and the third about x. In the product rx * ry * rz the z rotation acts on the
        // vector first, so swapping factors changes the result.
        const Matrix rx{{{1, 0, 0}, {0, std::cos(a3), -std::sin(a3)}, {0, std::sin(a3), std::cos(a3)}}};
        const Matrix ry{{{std::cos(a1), 0, std::sin(a1)}, {0, 1, 0}, {-std::sin(a1), 0, std::cos(a1)}}};
        const Matrix rz{{{std::cos(a2), -std::sin(a2), 0}, {std::sin(a2), std::cos(a2), 0}, {0, 0, 1}}};
        const Matrix m = multiply(multiply(rx, ry), rz);

        const Point3d position{coordinate(rng), coordinate(rng), coordinate(rng)};
        const Point3d point{coordinate(rng), coordinate(rng), coordinate(rng)};
        const std::array<double, 3> d{point.x - position.x, point.y - position.y, point.z - position.z};
        std::array<double, 3> expected{};
        for (int i = 0; i < 3; ++i)
            expected[i] = m[i][0] * d[0] + m[i][1] * d[1] + m[i][2] * d[2];

        const bool inverted = run % 2 == 1;
        Point3d local = point;
        Placement(a1, a2, a3, position, inverted).toLocal(local);
        EXPECT_NEAR(local.x, expected[0], 1e-12);
        EXPECT_NEAR(local.y, expected[1], 1e-12);
        // The mirror comes after the rotation, so it negates only the finished local z. Odd runs
        // cover it.
        EXPECT_NEAR(local.z, inverted ? -expected[2] : expected[2], 1e-12);
    }
}

TEST(Placement, MapUndoesToLocalWithMirrorAndAllThreeAngles)
{
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> angle(-kPi, kPi);
    std::uniform_real_distribution<double> coordinate(-10.0, 10.0);
    for (int n = 0; n < 20; ++n) {
        // The language leaves open in which order the three angle arguments draw from the
        // generator. That does no harm here, as the round trip must hold for any angles.
        const Placement placement(angle(rng), angle(rng), angle(rng), {coordinate(rng), coordinate(rng), coordinate(rng)},
                                  n % 2 == 1);
        const Point3d local{coordinate(rng), coordinate(rng), coordinate(rng)};
        Point3d back = placement.map(local);
        placement.toLocal(back);
        EXPECT_NEAR(back.x, local.x, 1e-12) << n;
        EXPECT_NEAR(back.y, local.y, 1e-12) << n;
        EXPECT_NEAR(back.z, local.z, 1e-12) << n;
        // The rotation pair leaves the position out, so it suits directions and must cancel
        // without it.
        Point3d v = local;
        placement.rotateToLocal(v);
        placement.rotateToParent(v);
        EXPECT_NEAR(v.x, local.x, 1e-12) << n;
        EXPECT_NEAR(v.z, local.z, 1e-12) << n;
    }
    // A quarter turn about z carries the local x axis onto -y; a mirror flips z before the rotation.
    const Point3d turned = Placement(0, kPi / 2, 0, {1.0, 2.0, 3.0}, true).map({1.0, 0.0, 0.5});
    // Traced: the mirror turns (1, 0, 0.5) into (1, 0, -0.5), the rotation gives (0, -1, -0.5),
    // and adding the position (1, 2, 3) gives (1, 1, 2.5).
    EXPECT_NEAR(turned.x, 1.0, 1e-15);
    EXPECT_NEAR(turned.y, 1.0, 1e-15);
    EXPECT_NEAR(turned.z, 2.5, 1e-15);
}
