#include "tebik/dsp/radiators/pistonradiator.h"

#include "tebik/dsp/design/firdesign.h"
#include "tebik/dsp/kernels/dspmath.h"
#include "tebik/dsp/filters/filter.h"
#include "tebik/dsp/radiators/radiatorenvironment.h"
#include "tebik/dsp/kernels/vectormath.h"

#include <QDebug>

#include <boost/math/policies/policy.hpp>
#include <boost/math/special_functions/bessel.hpp>

#include <algorithm>
#include <cmath>
#include <optional>

namespace Tebik {

namespace {
constexpr float kMaxCorrection = 1e6f;

// The directivity is evaluated for every receiver, band point and piston, so
// it dominates every sound-field computation. The integer-order J1 uses
// rational approximations at double precision: about twenty times faster than
// the general Bessel function of real order, to within a few ulp of it.
double besselJ1(double u)
{
    using Policy = boost::math::policies::policy<boost::math::policies::promote_double<false>>;
    return boost::math::cyl_bessel_j(1, u, Policy());
}
} // namespace

PistonRadiator::PistonRadiator(double radius)
    : mRadius(radius)
{
}

PistonRadiator::~PistonRadiator() = default;

std::unique_ptr<Radiator> PistonRadiator::clone() const
{
    return std::unique_ptr<Radiator>(new PistonRadiator(*this));
}

std::vector<std::complex<double>> PistonRadiator::responses(const std::vector<double> &omegas,
                                                            const Point3d &local) const
{
    // The distance and angle do not depend on the frequency: taken once for
    // all of them, as a band evaluator asks for many frequencies at a point.
    const Geometry geometry = geometryOf(local);
    std::vector<std::complex<double>> result;
    result.reserve(omegas.size());
    for (double omega : omegas)
        result.push_back(corrected(omega, modelResponse(omega, geometry)));
    return result;
}

void PistonRadiator::setTargetResponse(std::shared_ptr<Filter> target)
{
    mTargetResponse = std::move(target);
    mBinStep = mTargetResponse->grid().angularStep;
    const std::vector<std::complex<float>> values = mTargetResponse->responses();
    auto correction = std::make_shared<std::vector<float>>(values.size(), 0.0f);
    const Point3d onAxis{1.0, 0.0, 0.0};
    for (std::size_t i = 0; i < values.size(); ++i) {
        const double m = std::abs(modelResponse(static_cast<double>(i) * mBinStep, onAxis));
        const float t = std::abs(values[i]);
        const double q = t / m;
        // A zero model (at omega 0) or 0/0 takes the cap, so the correction never divides by zero again.
        (*correction)[i] = q < kMaxCorrection ? static_cast<float>(q) : kMaxCorrection;
    }
    mPhaseCorrection = std::make_shared<const std::vector<float>>(minimumPhaseOf(*correction));
    mGainCorrection = std::move(correction);
}

std::vector<float> PistonRadiator::minimumPhaseOf(const std::vector<float> &correction)
{
    const std::size_t n = correction.size();
    if (n < 2)
        return std::vector<float>(n, 0.0f);
    // The capped factor at 0 Hz stands for a model that gives nothing there; its neighbour's
    // value keeps that one bin from bending the phase of all the others.
    std::vector<double> magnitude(correction.begin(), correction.end());
    magnitude[0] = magnitude[1];
    const std::vector<double> phase = minimumPhaseOfMagnitudes(magnitude);
    return std::vector<float>(phase.begin(), phase.end());
}

const std::vector<float> &PistonRadiator::gainCorrection() const
{
    static const std::vector<float> none;
    return mGainCorrection ? *mGainCorrection : none;
}

const std::vector<float> &PistonRadiator::phaseCorrection() const
{
    static const std::vector<float> none;
    return mPhaseCorrection ? *mPhaseCorrection : none;
}

PistonRadiator::Geometry PistonRadiator::geometryOf(const Point3d &p)
{
    Geometry g;
    g.r = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
    g.sinTheta = std::abs(g.r) > 1e-7 ? std::sqrt(p.y * p.y + p.z * p.z) / g.r : 0.0;
    return g;
}

std::complex<double> PistonRadiator::modelResponse(double omega, const Point3d &p) const
{
    return modelResponse(omega, geometryOf(p));
}

std::complex<double> PistonRadiator::modelResponse(double omega, const Geometry &g) const
{
    const double r = g.r;
    // The 1/r law has no reference distance; at the origin itself there is no usable pressure.
    if (r == 0.0)
        return {0.0, 0.0};
    const RadiatorEnvironment &env = *environment();
    const double k = omega / env.speedOfSound();
    const double att = env.absorption(omega, r);
    const double u = k * mRadius * g.sinTheta;
    const double d = u > 0.0 ? 2.0 * besselJ1(u) / u : 1.0;
    const double a = att * 0.05 * (mRadius * mRadius * (-0.5 * omega)) * d;
    const double phi = kPi / 2.0 - k * r;
    return {a / r * std::cos(phi), a / r * std::sin(phi)};
}

std::complex<double> PistonRadiator::response(double omega, const Point3d &local) const
{
    return corrected(omega, modelResponse(omega, local));
}

std::complex<double> PistonRadiator::corrected(double omega, std::complex<double> p) const
{
    return p * std::polar(correctionAt(omega), phaseCorrectionAt(omega));
}

double PistonRadiator::correctionAt(double omega) const
{
    if (!mGainCorrection || mGainCorrection->empty())
        return 1.0;
    const std::optional<double> g = interpolated(*mGainCorrection, omega);
    if (!g) {
        qWarning().nospace() << "Value out of recorded frequency range (w=" << omega << ") requested! Returning 0.";
        return 0.0;
    }
    return *g;
}

double PistonRadiator::phaseCorrectionAt(double omega) const
{
    if (!mPhaseCorrection || mPhaseCorrection->empty())
        return 0.0;
    return interpolated(*mPhaseCorrection, omega).value_or(0.0);
}

std::optional<double> PistonRadiator::interpolated(const std::vector<float> &table, double omega) const
{
    const double x = omega / mBinStep;
    const std::size_t n = table.size();
    // Compared in double first: a frequency far beyond the table must not wrap the index. A negative
    // frequency has no bin either.
    if (!(x >= 0.0 && x < static_cast<double>(n)))
        return std::nullopt;
    const std::size_t i = static_cast<std::size_t>(x);
    const double f = x - static_cast<double>(i);
    const float lower = table[i];
    const float upper = i + 1 < n ? table[i + 1] : lower;
    const float g = (1.0f - static_cast<float>(f)) * lower + static_cast<float>(f) * upper;
    return static_cast<double>(g);
}

PistonRadiator::FrequencyPlan PistonRadiator::frequencyPlan(const std::vector<double> &omegas) const
{
    const RadiatorEnvironment &env = *environment();
    const std::size_t padded = VectorMath::paddedLength(omegas.size());
    FrequencyPlan plan;
    plan.count = omegas.size();
    plan.waveNumbers.assign(padded, 0.0);
    plan.radiusWaveNumbers.assign(padded, 0.0);
    plan.amplitudes.assign(padded, 0.0);
    plan.phases.assign(padded, 0.0);
    if (env.airAbsorption)
        plan.absorptionDb.assign(padded, 0.0);
    for (std::size_t j = 0; j < omegas.size(); ++j) {
        const double omega = omegas[j];
        const double k = omega / env.speedOfSound();
        plan.waveNumbers[j] = k;
        plan.radiusWaveNumbers[j] = k * mRadius;
        plan.amplitudes[j] = 0.05 * (mRadius * mRadius * (-0.5 * omega)) * correctionAt(omega);
        plan.phases[j] = phaseCorrectionAt(omega);
        if (env.airAbsorption)
            plan.absorptionDb[j] = env.absorptionDbPerMetre(omega);
    }
    return plan;
}

void PistonRadiator::planResponses(const FrequencyPlan &plan, const Point3d &local, double *re, double *im,
                                   double *scratch)
{
    const std::size_t padded = VectorMath::paddedLength(plan.count);
    const Geometry g = geometryOf(local);
    if (g.r == 0.0) {
        std::fill(re, re + padded, 0.0);
        std::fill(im, im + padded, 0.0);
        return;
    }
    double *const argument = scratch;
    double *const directivity = scratch + padded;
    double *const phase = scratch + 2 * padded;
    for (std::size_t j = 0; j < padded; ++j)
        argument[j] = plan.radiusWaveNumbers[j] * g.sinTheta;
    VectorMath::pistonDirectivity(argument, plan.count, directivity);
    for (std::size_t j = 0; j < padded; ++j)
        phase[j] = kPi / 2.0 - plan.waveNumbers[j] * g.r + plan.phases[j];
    VectorMath::sinCos(phase, plan.count, im, re);
    if (!plan.absorptionDb.empty()) {
        for (std::size_t j = 0; j < padded; ++j)
            argument[j] = -plan.absorptionDb[j] * g.r * kAbsorptionDbToNeper;
        VectorMath::expOfNonPositive(argument, plan.count, phase);
        for (std::size_t j = 0; j < padded; ++j)
            directivity[j] *= phase[j];
    }
    for (std::size_t j = 0; j < padded; ++j) {
        const double a = plan.amplitudes[j] * directivity[j] / g.r;
        re[j] *= a;
        im[j] *= a;
    }
}

} // namespace Tebik
