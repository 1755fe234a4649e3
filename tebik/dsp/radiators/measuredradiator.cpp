/*
 * Turns a measured magnitude and phase into the complex pressure at a point. Both responses()
 * overloads reduce the local point to one distance and two angles, look those angles up in the
 * shared measurement, and hand each magnitude and phase pair to pressure(). Power queries go
 * straight to the measurement. The environment is read on each call, so a replaced one takes
 * effect at the next evaluation.
 */
#include "tebik/dsp/radiators/measuredradiator.h"

#include "tebik/dsp/radiators/radiatorenvironment.h"
#include "tebik/dsp/radiators/radiatormeasurement.h"
#include "tebik/preset/signal/octavebandset.h"

#include <cmath>

namespace Tebik {

namespace {

struct Direction
{
    double r;
    double theta;
    double phi;
};

Direction directionOf(const Point3d &p)
{
    const double r = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
    // theta is the angle off the x axis and phi the turn around it from y towards z: (0, 0, 2)
    // gives r = 2, theta = pi/2 and phi = pi/2.
    return {r, std::atan2(std::sqrt(p.y * p.y + p.z * p.z), p.x), std::atan2(p.z, p.y)};
}

std::complex<double> pressure(double magnitude, double phase, double omega, double r, const RadiatorEnvironment &env)
{
    // Travelling r turns the phase back by wave number times distance, one full 2 pi per
    // wavelength.
    const double alpha = phase - omega / env.speedOfSound() * r;
    const double a = magnitude * env.absorption(omega, r) / r;
    return {a * std::cos(alpha), a * std::sin(alpha)};
}

constexpr double kNearest = 0.001;

} // namespace

MeasuredRadiator::MeasuredRadiator(std::shared_ptr<const RadiatorMeasurement> measurement)
    : mMeasurement(std::move(measurement))
{
}

MeasuredRadiator::~MeasuredRadiator() = default;

double MeasuredRadiator::power(double omega) const
{
    return mMeasurement->power(omega);
}

std::vector<double> MeasuredRadiator::powers(const OctaveBandSet &bands) const
{
    return mMeasurement->powers(bands);
}

std::unique_ptr<Radiator> MeasuredRadiator::clone() const
{
    // The copy constructor is private, so std::make_unique could not call it. The copy shares the
    // measurement.
    return std::unique_ptr<Radiator>(new MeasuredRadiator(*this));
}

std::vector<std::complex<double>> MeasuredRadiator::responses(const std::vector<double> &omegas,
                                                              const Point3d &local) const
{
    std::vector<std::complex<double>> result(omegas.size());
    const Direction d = directionOf(local);
    // Has to come before pressure(), which divides by r; the result already holds one zero per
    // frequency.
    if (d.r < kNearest)
        return result;
    const RadiatorEnvironment &env = *environment();
    for (std::size_t i = 0; i < omegas.size(); ++i) {
        const std::pair<double, double> v = mMeasurement->value(omegas[i], d.theta, d.phi);
        result[i] = pressure(v.first, v.second, omegas[i], d.r, env);
    }
    return result;
}

std::vector<std::complex<double>> MeasuredRadiator::responses(const OctaveBandSet &bands, const Point3d &local) const
{
    std::vector<std::complex<double>> result(bands.omegas.size());
    const Direction d = directionOf(local);
    if (d.r < kNearest)
        return result;
    const RadiatorEnvironment &env = *environment();
    const RadiatorMeasurement::Spectra s = mMeasurement->values(bands, d.theta, d.phi);
    for (std::size_t i = 0; i < result.size(); ++i)
        result[i] = pressure(s.magnitude[i], s.phase[i], bands.omegas[i], d.r, env);
    return result;
}

} // namespace Tebik
