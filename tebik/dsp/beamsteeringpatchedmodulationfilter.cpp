/*
 * Builds a complex response by interpolating gain, delay and phase over the logarithm of angular
 * frequency. insertKnot keeps the rows sorted along one shared knot vector, so an index means the
 * same knot in every filled row. response reads each row at log(omega), clips the gain, applies
 * the taper if setTaper switched it on, and turns delay and phase into an angle. At least one knot
 * must exist before response is called, and the taper also needs rows inserted from a BeamPatch.
 */
#include "tebik/dsp/beamsteeringpatchedmodulationfilter.h"

#include "tebik/dsp/dspmath.h"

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

// A position equal to the size appends; anything beyond it throws.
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
 * data upwards and the curve overshoots.
 */
double monotoneSlope(const std::vector<double> &knots, const std::vector<double> &v, std::size_t i)
{
    // At either end the missing side keeps a slope of 0, which makes the result 0, so the curve
    // starts and ends flat.
    double ha = 1.0;
    double sa = 0.0;
    double hb = 1.0;
    double sb = 0.0;
    if (i > 0) {
        ha = knots[i] - knots[i - 1];
        sa = (at(v, i) - at(v, i - 1)) / ha;
    }
    if (i + 1 < knots.size()) {
        hb = knots[i + 1] - knots[i];
        sb = (at(v, i + 1) - at(v, i)) / hb;
    }
    // Half the weighted mean of both slopes, since two equal signs add up to 2 below. With unit
    // spacing and slopes 1 and 3 it is 1, giving 2 * 1 = 2. Slopes of opposite sign give 0, which
    // keeps a peak at its knot.
    const double third = std::abs((sa * hb + sb * ha) / (2.0 * (ha + hb)));
    return (sgn(sa) + sgn(sb)) * std::min({std::abs(sa), std::abs(sb), third});
}

} // namespace

BeamsteeringPatchedModulationFilter::BeamsteeringPatchedModulationFilter(int interpolationMode,
                                                                         const SamplingMetaData &grid)
    : Filter(grid)
    , mInterpolationMode(interpolationMode)
{
}

// Index of the first knot strictly above kappa, so an equal knot is inserted after the existing
// one, and the knot before the result is at or below kappa.
std::size_t BeamsteeringPatchedModulationFilter::positionOf(double kappa) const
{
    return static_cast<std::size_t>(std::upper_bound(mKnots.begin(), mKnots.end(), kappa) - mKnots.begin());
}

// Fills only gain, delay and phase; the taper rows stay as they are. f is in Hz and must be
// positive for the logarithm: 10 Hz becomes ln(62.83) = 4.14.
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

bool BeamsteeringPatchedModulationFilter::taperRowsAlongKnots() const
{
    // Also true for an empty filter, so an anchor set before any knot gets taper rows as well.
    const std::size_t n = mKnots.size();
    return mWidthX.size() == n && mCenterX.size() == n && mWidthY.size() == n && mCenterY.size() == n;
}

void BeamsteeringPatchedModulationFilter::setAnchor(bool on)
{
    // Setting the same state twice must not insert a second anchor or remove another knot.
    if (on == mAnchor)
        return;
    // Has to be read before the knots change, because it compares row lengths with the knot count.
    const bool alongside = taperRowsAlongKnots();
    mAnchor = on;
    if (on) {
        // The anchor is a knot at 10 Hz with gain 1 and no delay or phase. It extends the taper
        // rows only if they match the knots, so they stay aligned.
        if (alongside)
            insertKnot(10.0, BeamPatch{1.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0});
        else
            insertKnot(10.0, 1.0, 0.0, 0.0);
        return;
    }
    if (mKnots.empty())
        throw std::out_of_range(kIndexError);
    // Removes the front entry, which is the anchor when the other knots lie above 10 Hz.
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

double BeamsteeringPatchedModulationFilter::interpolate(const std::vector<double> &v, double u) const
{
    const std::size_t n = mKnots.size();
    if (n == 0)
        throw std::out_of_range(kIndexError);
    switch (mInterpolationMode) {
    case Linear:
    case MonotoneCubic: {
        // Outside the knots the end values are held. Inside, knot p - 1 is at or below u and knot
        // p strictly above, so h is positive even with duplicate knots.
        const std::size_t p = positionOf(u);
        if (p == 0)
            return at(v, 0);
        if (p >= n)
            return at(v, n - 1);
        const double h = mKnots[p] - mKnots[p - 1];
        const double d = u - mKnots[p - 1];
        const double lower = at(v, p - 1);
        const double upper = at(v, p);
        if (mInterpolationMode == Linear) {
            const double t = d / h;
            return lower * (1.0 - t) + upper * t;
        }
        const double s = (upper - lower) / h;
        const double slopeLower = monotoneSlope(mKnots, v, p - 1);
        const double slopeUpper = monotoneSlope(mKnots, v, p);
        // Cubic that equals lower at d = 0 and upper at d = h, with the two limited slopes as its
        // derivatives there, so neighbouring pieces join smoothly.
        return lower + slopeLower * d + (3.0 * s - 2.0 * slopeLower - slopeUpper) / h * d * d
               + (slopeUpper + slopeLower - 2.0 * s) / (h * h) * d * d * d;
    }
    case BarycentricRational: {
        // The interpolator gets raw pointers and n, so a short row must be caught here. Its order
        // of 3 needs at least four knots.
        if (v.size() < n)
            throw std::out_of_range(kIndexError);
        const boost::math::barycentric_rational<double> interpolator(mKnots.data(), v.data(), n, 3);
        const double value = interpolator(u);
        // A NaN from the interpolator is replaced by the first value below the knots and by the
        // last one otherwise.
        if (std::isnan(value))
            return u < mKnots.front() ? v.front() : v[n - 1];
        return value;
    }
    default:
        // An unknown mode makes every row 0, so the response is 0 as well.
        return 0.0;
    }
}

std::complex<double> BeamsteeringPatchedModulationFilter::response(double omega) const
{
    // At omega 0 this is minus infinity, for which the linear and monotone modes return the values
    // of the first knot.
    const double u = std::log(omega);
    const double gain = interpolate(mGain, u);
    const double delay = interpolate(mDelay, u);
    const double phase = interpolate(mPhase, u);
    // A negative amplitude would turn the phase by half a cycle, so interpolation that dips below
    // zero is cut off.
    double amplitude = gain < 0.0 ? 0.0 : gain;
    // Taper rows are read only with the taper on: filters filled from plain beams have none.
    if (mTaper) {
        const BeamPatch taper{0.0,
                              interpolate(mWidthX, u),
                              interpolate(mCenterX, u),
                              0.0,
                              0.0,
                              interpolate(mWidthY, u),
                              interpolate(mCenterY, u)};
        amplitude *= taper.taperAt(mX, mY);
    }
    // Delay grows into phase with frequency: a delay of 0.001 at omega 1000 subtracts 1 radian.
    const double arg = phase - delay * omega;
    return {amplitude * std::cos(arg), amplitude * std::sin(arg)};
}

double BeamsteeringPatchedModulationFilter::latency() const
{
    // The delay is part of the response's phase and isn't reported as latency.
    return 0.0;
}

} // namespace Tebik
