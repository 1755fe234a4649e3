/*
 * Interpolates gain, delay, phase and an optional taper between knots over log angular frequency
 * and turns them into a complex response. mKnots stays sorted, and entry i of mGain, mDelay and
 * mPhase belongs to knot i; the taper rows line up only when knots come in as BeamPatch records.
 * responsesAt() does the evaluation: it locates each frequency among the knots once, interpolates
 * the rows at that place and combines the results. At least one knot has to be inserted before
 * that, or interpolate() throws.
 */
#include "tebik/dsp/filters/beamsteeringpatchedmodulationfilter.h"

#include "tebik/dsp/kernels/dspmath.h"

#include <boost/math/interpolators/barycentric_rational.hpp>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace Tebik {

namespace {

const char *const kIndexError = "Mat::operator(): index out of bounds";

double at(const std::vector<double> &v, std::size_t i)
{
    if (i >= v.size())
        throw std::out_of_range(kIndexError);
    return v[i];
}

void insertAt(std::vector<double> &v, std::size_t position, double value)
{
    if (position > v.size())
        throw std::out_of_range(kIndexError);
    v.insert(v.begin() + static_cast<std::ptrdiff_t>(position), value);
}

double sgn(double x)
{
    return x > 0.0 ? 1.0 : (x < 0.0 ? -1.0 : 0.0);
}

/*!
 * Slope at knot i of a monotone cubic (Steffen's form). The third candidate
 * counts by its magnitude: taken with its sign it turns the slope of falling
 * data upwards and the curve overshoots. Two knots at one frequency make a
 * step, not an interval: that side counts as an end (width 1, secant 0), so
 * its secant never divides by zero.
 */
double monotoneSlope(const std::vector<double> &knots, const std::vector<double> &v, std::size_t i)
{
    double ha = 1.0;
    double sa = 0.0;
    double hb = 1.0;
    double sb = 0.0;
    if (i > 0 && knots[i] > knots[i - 1]) {
        ha = knots[i] - knots[i - 1];
        sa = (at(v, i) - at(v, i - 1)) / ha;
    }
    if (i + 1 < knots.size() && knots[i + 1] > knots[i]) {
        hb = knots[i + 1] - knots[i];
        sb = (at(v, i + 1) - at(v, i)) / hb;
    }
    const double third = std::abs((sa * hb + sb * ha) / (2.0 * (ha + hb)));
    // The sign sum is 2 or -2 when both secants agree and 0 at a peak or dip, so no overshoot
    // arises there. Knots 0, 1, 2 with values 0, 1, 3 give secants 1 and 2 and a third candidate
    // of 0.75, hence slope 1.5 at the middle knot. An end has a zero secant and so slope 0.
    return (sgn(sa) + sgn(sb)) * std::min({std::abs(sa), std::abs(sb), third});
}

} // namespace

BeamsteeringPatchedModulationFilter::BeamsteeringPatchedModulationFilter(int interpolationMode,
                                                                         const SamplingMetaData &grid)
    : Filter(grid)
    , mInterpolationMode(interpolationMode)
{
}

// Counts the knots at or below kappa, so a new knot goes behind those with the same frequency. For
// lookups this means mKnots[p - 1] <= u < mKnots[p], an interval that never has zero width even
// with doubled knots; exactly at a doubled knot the later one applies.
std::size_t BeamsteeringPatchedModulationFilter::positionOf(double kappa) const
{
    return static_cast<std::size_t>(std::upper_bound(mKnots.begin(), mKnots.end(), kappa) - mKnots.begin());
}

// Adds no taper entries; afterwards taperRowsAlongKnots() is false and setKnot() with a BeamPatch
// refuses.
void BeamsteeringPatchedModulationFilter::insertKnot(double f, double gain, double delay, double phase)
{
    const double kappa = std::log(2.0 * kPi * f);
    const std::size_t position = positionOf(kappa);
    insertAt(mKnots, position, kappa);
    insertAt(mGain, position, gain);
    insertAt(mDelay, position, delay);
    insertAt(mPhase, position, phase);
}

void BeamsteeringPatchedModulationFilter::insertKnot(double f, const BeamPatch &patch)
{
    const double kappa = std::log(2.0 * kPi * f);
    const std::size_t position = positionOf(kappa);
    // Checked first, so a failed insertion leaves every vector as it was.
    for (const std::vector<double> *v : {&mGain, &mDelay, &mPhase, &mWidthX, &mCenterX, &mWidthY, &mCenterY}) {
        if (position > v->size())
            throw std::out_of_range(kIndexError);
    }
    insertAt(mKnots, position, kappa);
    insertAt(mGain, position, patch.gain);
    insertAt(mWidthX, position, patch.widthX);
    insertAt(mCenterX, position, patch.centerX);
    insertAt(mDelay, position, patch.delay);
    insertAt(mPhase, position, patch.phase);
    insertAt(mWidthY, position, patch.widthY);
    insertAt(mCenterY, position, patch.centerY);
}

// Exact comparison works because the same f goes through the same log expression as on insertion.
// A doubled knot counts as not found, since f alone cannot tell the two apart; mKnots.size()
// stands for not found.
std::size_t BeamsteeringPatchedModulationFilter::onlyKnotAt(double f) const
{
    const double kappa = std::log(2.0 * kPi * f);
    const auto first = std::lower_bound(mKnots.begin(), mKnots.end(), kappa);
    if (first == mKnots.end() || *first != kappa || (first + 1 != mKnots.end() && first[1] == kappa))
        return mKnots.size();
    return static_cast<std::size_t>(first - mKnots.begin());
}

bool BeamsteeringPatchedModulationFilter::setKnot(double f, double gain, double delay, double phase)
{
    const std::size_t i = onlyKnotAt(f);
    if (i >= mKnots.size())
        return false;
    mGain[i] = gain;
    mDelay[i] = delay;
    mPhase[i] = phase;
    return true;
}

bool BeamsteeringPatchedModulationFilter::setKnot(double f, const BeamPatch &patch)
{
    const std::size_t i = onlyKnotAt(f);
    if (i >= mKnots.size() || !taperRowsAlongKnots())
        return false;
    mGain[i] = patch.gain;
    mWidthX[i] = patch.widthX;
    mCenterX[i] = patch.centerX;
    mDelay[i] = patch.delay;
    mPhase[i] = patch.phase;
    mWidthY[i] = patch.widthY;
    mCenterY[i] = patch.centerY;
    return true;
}

bool BeamsteeringPatchedModulationFilter::taperRowsAlongKnots() const
{
    const std::size_t n = mKnots.size();
    return mWidthX.size() == n && mCenterX.size() == n && mWidthY.size() == n && mCenterY.size() == n;
}

void BeamsteeringPatchedModulationFilter::setAnchor(bool on)
{
    if (on == mAnchor)
        return;
    // Taken before any change: once a knot is erased from mKnots, the sizes would no longer match
    // and the taper rows would keep a stale first entry.
    const bool alongside = taperRowsAlongKnots();
    mAnchor = on;
    if (on) {
        if (alongside)
            insertKnot(10.0, BeamPatch{1.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0});
        else
            insertKnot(10.0, 1.0, 0.0, 0.0);
        return;
    }
    if (mKnots.empty())
        throw std::out_of_range(kIndexError);
    for (std::vector<double> *v : {&mKnots, &mGain, &mDelay, &mPhase})
        v->erase(v->begin());
    if (alongside) {
        for (std::vector<double> *v : {&mWidthX, &mCenterX, &mWidthY, &mCenterY})
            v->erase(v->begin());
    }
}

void BeamsteeringPatchedModulationFilter::setTaper(bool on, double x, double y)
{
    mTaper = on;
    mX = x;
    mY = y;
}

void BeamsteeringPatchedModulationFilter::interpolate(const std::vector<double> &v, const double *u,
                                                      const std::size_t *positions, std::size_t count,
                                                      double *out) const
{
    const std::size_t n = mKnots.size();
    if (n == 0)
        throw std::out_of_range(kIndexError);
    switch (mInterpolationMode) {
    case Linear:
    case MonotoneCubic: {
        // Neighbouring frequencies mostly share an interval, whose slopes then come once.
        std::size_t slopesAt = 0;
        double slopeLower = 0.0;
        double slopeUpper = 0.0;
        for (std::size_t j = 0; j < count; ++j) {
            const std::size_t p = positions[j];
            if (p == 0) {
                out[j] = at(v, 0);
                continue;
            }
            if (p >= n) {
                out[j] = at(v, n - 1);
                continue;
            }
            const double h = mKnots[p] - mKnots[p - 1];
            const double d = u[j] - mKnots[p - 1];
            const double lower = at(v, p - 1);
            const double upper = at(v, p);
            if (mInterpolationMode == Linear) {
                // Linear in log frequency: midway between knots at 100 Hz and 400 Hz is 200 Hz,
                // where values 1 and 3 give 2.
                const double t = d / h;
                out[j] = lower * (1.0 - t) + upper * t;
                continue;
            }
            const double s = (upper - lower) / h;
            // p is at least 1 here, so the initial 0 of slopesAt matches no interval.
            if (slopesAt != p) {
                slopeLower = monotoneSlope(mKnots, v, p - 1);
                slopeUpper = monotoneSlope(mKnots, v, p);
                slopesAt = p;
            }
            // Cubic through both knot values with the given slopes; neighbouring intervals share
            // the slope at their common knot, so the curve has no kink.
            out[j] = lower + slopeLower * d + (3.0 * s - 2.0 * slopeLower - slopeUpper) / h * d * d
                     + (slopeUpper + slopeLower - 2.0 * s) / (h * h) * d * d * d;
        }
        return;
    }
    case BarycentricRational: {
        // The interpolator gets bare pointers and reads n values, so a short row must be caught
        // here.
        if (v.size() < n)
            throw std::out_of_range(kIndexError);
        const boost::math::barycentric_rational<double> interpolator(mKnots.data(), v.data(), n, 3);
        for (std::size_t j = 0; j < count; ++j) {
            const double value = interpolator(u[j]);
            // Beyond the knots the rational function keeps being evaluated, unlike the held end
            // values of the other modes; only NaN is replaced by an end value.
            out[j] = std::isnan(value) ? (u[j] < mKnots.front() ? v.front() : v[n - 1]) : value;
        }
        return;
    }
    default:
        std::fill(out, out + count, 0.0);
        return;
    }
}

std::complex<double> BeamsteeringPatchedModulationFilter::response(double omega) const
{
    std::complex<double> value;
    responsesAt(&omega, 1, &value);
    return value;
}

void BeamsteeringPatchedModulationFilter::responsesAt(const double *omegas, std::size_t count,
                                                      std::complex<double> *out) const
{
    // Work goes in blocks so that the buffers can live on the stack: 40 frequencies run as 16, 16
    // and 8.
    constexpr std::size_t kBlock = 16;
    double u[kBlock];
    std::size_t positions[kBlock];
    double gain[kBlock];
    double delay[kBlock];
    double phase[kBlock];
    double widthX[kBlock];
    double centerX[kBlock];
    double widthY[kBlock];
    double centerY[kBlock];
    for (std::size_t first = 0; first < count; first += kBlock) {
        const std::size_t n = std::min(kBlock, count - first);
        const double *omega = omegas + first;
        for (std::size_t j = 0; j < n; ++j) {
            // Omega 0 gives minus infinity and position 0, so the linear and cubic modes yield the
            // lowest knot's values.
            u[j] = std::log(omega[j]);
            positions[j] = positionOf(u[j]);
        }
        interpolate(mGain, u, positions, n, gain);
        interpolate(mDelay, u, positions, n, delay);
        interpolate(mPhase, u, positions, n, phase);
        // Taper rows are read only with the taper on: filters filled from plain beams have none.
        if (mTaper) {
            interpolate(mWidthX, u, positions, n, widthX);
            interpolate(mCenterX, u, positions, n, centerX);
            interpolate(mWidthY, u, positions, n, widthY);
            interpolate(mCenterY, u, positions, n, centerY);
        }
        for (std::size_t j = 0; j < n; ++j) {
            // Rational interpolation can dip below zero between positive knots; a negative
            // amplitude would turn the phase by pi, so it becomes 0.
            double amplitude = gain[j] < 0.0 ? 0.0 : gain[j];
            if (mTaper) {
                // BeamPatch is filled by field position, and its fields are all doubles, so
                // reordering them would compile and mix up widths and centres.
                const BeamPatch taper{0.0, widthX[j], centerX[j], 0.0, 0.0, widthY[j], centerY[j]};
                amplitude *= taper.taperAt(mX, mY);
            }
            // A positive delay turns the phase back: 1 ms at 250 Hz is a quarter period, so arg is
            // phase - pi/2.
            const double arg = phase[j] - delay[j] * omega[j];
            out[first + j] = {amplitude * std::cos(arg), amplitude * std::sin(arg)};
        }
    }
}

// The knots' delays are already part of response() as phase; none of them is reported here.
double BeamsteeringPatchedModulationFilter::latency() const
{
    return 0.0;
}

} // namespace Tebik
