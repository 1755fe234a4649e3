/*
 * Checks filters that sum beams, where a beam contributes its gain at an angle of phase minus
 * delay times angular frequency. A patched filter keeps gain, delay and phase at knots on a
 * logarithmic frequency axis and interpolates between them; the multi-beam filter holds one
 * patched filter per beam, passes new knots on to them and adds up their responses. An optional
 * taper scales the gain by position and needs width and center rows parallel to the knots, so
 * inserting, setting and anchoring knots must keep these rows in step.
 */
#include "tebik/dsp/filters/beamsteeringmultibeamfilter.h"
#include "tebik/dsp/kernels/dspmath.h"
#include "tebik/dsp/filters/multigaindelayphasefilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

using namespace Tebik;

namespace {

using Patched = BeamsteeringPatchedModulationFilter;

//! Angular frequency whose logarithm is u.
double omegaAt(double u)
{
    return std::exp(u);
}

//! Frequency in Hz of the knot at u = ln(2*pi*f).
double hzAt(double u)
{
    return std::exp(u) / (2.0 * kPi);
}

//! A filter with gain knots (delay and phase 0) at the given u.
Patched gainKnots(int mode, const std::vector<double> &us, const std::vector<double> &gains)
{
    Patched f(mode, standardGrid());
    // Knots are entered in Hz but stored as ln(2*pi*f), so hzAt makes the stored position come out
    // as u, up to rounding. gains must be at least as long as us.
    for (std::size_t i = 0; i < us.size(); ++i)
        f.insertKnot(hzAt(us[i]), gains[i], 0.0, 0.0);
    return f;
}

} // namespace

TEST(MultiGainDelayPhaseFilter, BeamsSumWithTaperedGains)
{
    MultiGainDelayPhaseFilter filter;
    BeamPatch plain;
    plain.gain = 2.0;
    plain.delay = 0.002;
    plain.phase = 0.3;
    filter.addBeam(plain, 5.0, 7.0); // no widths: the plain gain
    BeamPatch tapered;
    tapered.gain = 1.0;
    tapered.delay = 0.001;
    tapered.widthX = 2.0;
    tapered.centerX = 0.5;
    tapered.widthY = 1.0;
    tapered.centerY = -1.0;
    filter.addBeam(tapered, 1.5, 0.0);
    ASSERT_EQ(filter.beams().size(), 2u);
    EXPECT_EQ(filter.beams()[0]->gain(), 2.0);
    // The position is 1 away from the center in x and in y, so the exponent is -(2 * 1 + 1 * 1)
    // and the gain e^-3, about 0.05.
    EXPECT_NEAR(filter.beams()[1]->gain(), std::exp(-2.0 - 1.0), 1e-15);
    const double omega = 3000.0;
    // A delay turns the angle backwards: 0.002 s at 3000 rad/s takes 6 rad off the phase of 0.3.
    const std::complex<double> expected = std::polar(2.0, 0.3 - 0.002 * omega) + std::polar(std::exp(-3.0), -0.001 * omega);
    EXPECT_NEAR(std::abs(filter.response(omega) - expected), 0.0, 1e-12);
    EXPECT_EQ(filter.latency(), 0.001);
}

TEST(BeamsteeringPatchedModulationFilter, LinearInterpolation)
{
    // One knot: the same response everywhere.
    Patched one(Patched::Linear, standardGrid());
    one.insertKnot(1000.0, 2.0, 0.001, 0.0);
    for (double omega : {10.0, 6283.0, 1e5})
        EXPECT_NEAR(std::abs(one.response(omega) - std::polar(2.0, -0.001 * omega)), 0.0, 1e-12);

    Patched two(Patched::Linear, standardGrid());
    two.insertKnot(1000.0, 2.0, 0.0, 0.0);
    two.insertKnot(100.0, 1.0, 0.0, 0.0); // inserted below: knots stay sorted
    EXPECT_LT(two.knots()[0], two.knots()[1]);
    // The geometric mean of the knots, about 316 Hz, is their midpoint on the logarithmic axis, so
    // the gain is halfway between 1 and 2. Beyond the ends the nearest knot's value holds.
    EXPECT_NEAR(two.response(2.0 * kPi * std::sqrt(100.0 * 1000.0)).real(), 1.5, 1e-12);
    EXPECT_NEAR(two.response(2.0 * kPi * 10.0).real(), 1.0, 1e-12);
    EXPECT_NEAR(two.response(2.0 * kPi * 20000.0).real(), 2.0, 1e-12);

    const Patched negative = gainKnots(Patched::Linear, {5.0, 6.0}, {-1.0, 0.5});
    // A straight line gives -1 + 0.2 * 1.5 = -0.7 here. A negative gain is cut to 0 instead of
    // reversing the beam's sign.
    EXPECT_EQ(negative.response(omegaAt(5.2)), std::complex<double>(0.0, 0.0));

    Patched empty(Patched::Linear, standardGrid());
    EXPECT_THROW(empty.response(1000.0), std::logic_error);
    EXPECT_EQ(empty.latency(), 0.0);
}

TEST(BeamsteeringPatchedModulationFilter, TaperAppliesOnlyWhenOn)
{
    // The barycentric mode needs four knots and would throw with the two inserted here.
    for (int mode : {Patched::MonotoneCubic, Patched::Linear}) {
        Patched f(mode, standardGrid());
        BeamPatch p;
        p.gain = 1.0;
        p.widthX = 2.0;
        f.insertKnot(500.0, p);
        f.insertKnot(900.0, p);
        // 3000 rad/s is about 477 Hz, below the first knot, so that knot's values hold. Its width
        // of 2 is stored while the taper is off and takes effect with setTaper: at x = 1 the gain
        // drops to e^-2, about 0.135.
        EXPECT_NEAR(f.response(3000.0).real(), 1.0, 1e-12);
        f.setTaper(true, 1.0, 0.0);
        EXPECT_NEAR(f.response(3000.0).real(), std::exp(-2.0), 1e-12) << mode;
    }
    // Filled from plain beams there are no taper rows: evaluating works with the taper off in every mode.
    for (int mode : {Patched::MonotoneCubic, Patched::BarycentricRational, Patched::Linear}) {
        const Patched f = gainKnots(mode, {4.0, 5.0, 6.0, 7.0}, {1.0, 1.0, 1.0, 1.0});
        EXPECT_NEAR(f.response(omegaAt(5.5)).real(), 1.0, 1e-12) << mode;
        Patched tapered = f;
        tapered.setTaper(true, 1.0, 0.0);
        // Turning the taper on succeeds even without taper rows; only the evaluation throws.
        EXPECT_THROW(tapered.response(omegaAt(5.5)), std::logic_error) << mode;
    }
}

namespace {

//! Every row of the filter, knots first, for comparing two filters bit for bit.
std::vector<std::vector<double>> rowsOf(const Patched &f)
{
    return {f.knots(), f.gain(), f.delay(), f.phase(), f.widthX(), f.centerX(), f.widthY(), f.centerY()};
}

} // namespace

// Setting the knot at a frequency leaves the filter as inserting those values
// there would have; without exactly one knot there it changes nothing.
TEST(BeamsteeringPatchedModulationFilter, SettingAKnotActsAsInsertingItThere)
{
    BeamPatch first;
    first.gain = 0.8;
    first.delay = 0.002;
    first.phase = 0.4;
    first.widthX = 1.5;
    first.centerX = 0.2;
    BeamPatch second;
    second.gain = 1.3;
    second.delay = -0.001;
    second.phase = -0.7;
    second.widthX = 0.5;
    second.centerX = -0.1;
    second.widthY = 0.25;
    second.centerY = 0.3;
    // The 300 Hz knot goes in after the 1000 Hz one but sorts below it, so the knot to be set has
    // moved up one place, taper row included, by the time setKnot looks for it.
    const auto tapered = [](const BeamPatch &at1k) {
        Patched f(Patched::MonotoneCubic, standardGrid());
        f.setAnchor(true);
        f.setTaper(true, 0.4, 0.1);
        f.insertKnot(1000.0, at1k);
        BeamPatch low;
        low.gain = 0.6;
        f.insertKnot(300.0, low);
        return f;
    };
    const auto plain = [](double gain, double delay, double phase) {
        Patched f(Patched::Linear, standardGrid());
        f.insertKnot(1000.0, gain, delay, phase);
        f.insertKnot(3000.0, 1.0, 0.0, 0.0);
        return f;
    };
    // These are 50, 500, 1000 and 2000 Hz: between knots, on the set knot and above it. For the
    // tapered filter 2000 Hz lies past the last knot, for the plain one between 1000 and 3000 Hz.
    const std::vector<double> omegas = {2.0 * kPi * 50.0, 2.0 * kPi * 500.0, 2.0 * kPi * 1000.0, 2.0 * kPi * 2000.0};
    const auto expectSame = [&omegas](const Patched &a, const Patched &b) {
        EXPECT_EQ(rowsOf(a), rowsOf(b));
        for (const double omega : omegas)
            EXPECT_EQ(a.response(omega), b.response(omega)) << omega;
    };

    Patched set = tapered(first);
    ASSERT_TRUE(set.setKnot(1000.0, second));
    expectSame(set, tapered(second));
    Patched setPlain = plain(2.0, 0.001, 0.2);
    ASSERT_TRUE(setPlain.setKnot(1000.0, 0.5, 0.003, -0.1));
    expectSame(setPlain, plain(0.5, 0.003, -0.1));

    // No knot at the frequency, two knots there, or a patch for a filter without taper rows.
    Patched none = tapered(first);
    EXPECT_FALSE(none.setKnot(2000.0, second));
    EXPECT_FALSE(none.setKnot(2000.0, 1.0, 0.0, 0.0));
    expectSame(none, tapered(first));
    Patched twice = tapered(first);
    // Inserting at a frequency that already has a knot adds a second one. setKnot then has no
    // unique target and must refuse without changing a row.
    twice.insertKnot(1000.0, first);
    const std::vector<std::vector<double>> rows = rowsOf(twice);
    EXPECT_FALSE(twice.setKnot(1000.0, second));
    EXPECT_FALSE(twice.setKnot(1000.0, 1.0, 0.0, 0.0));
    EXPECT_EQ(rowsOf(twice), rows);
    Patched noTaperRows = plain(2.0, 0.001, 0.2);
    EXPECT_FALSE(noTaperRows.setKnot(1000.0, second));
    expectSame(noTaperRows, plain(2.0, 0.001, 0.2));
}

TEST(BeamsteeringPatchedModulationFilter, MonotoneCubicSlopes)
{
    struct Case
    {
        std::vector<double> values;
        // Knots are 1 apart, so the secants are the differences: 1 and 1 give a slope of 1 at the
        // middle, -1 and -1 give -1, while 1 and -1 meet at a peak and give 0.
        double middleSlope;
    };
    // Falling data must fall at the middle knot; the signed third candidate would give +1 and overshoot.
    for (const Case &c : {Case{{0.0, 1.0, 2.0}, 1.0}, Case{{2.0, 1.0, 0.0}, -1.0}, Case{{0.0, 1.0, 0.0}, 0.0}}) {
        const Patched f = gainKnots(Patched::MonotoneCubic, {0.0, 1.0, 2.0}, c.values);
        // Small enough that curvature adds only about 3e-6 to the one-sided end slope, inside the
        // tolerance of 1e-5, yet large enough that rounding in gains near 10 stays far below it.
        const double h = 1e-6;
        // The gain is clamped at 0, so measure on data shifted well above it.
        Patched shifted = gainKnots(Patched::MonotoneCubic, {0.0, 1.0, 2.0},
                                    {c.values[0] + 10.0, c.values[1] + 10.0, c.values[2] + 10.0});
        const double slope = (shifted.response(omegaAt(1.0 + h)).real() - shifted.response(omegaAt(1.0 - h)).real())
                             / (2.0 * h);
        EXPECT_NEAR(slope, c.middleSlope, 1e-5);
        const double endSlope = (shifted.response(omegaAt(h)).real() - 10.0 - c.values[0]) / h;
        EXPECT_NEAR(endSlope, 0.0, 1e-5);
        // Monotone data stay within the knot values between the knots.
        for (double u = 0.05; u < 2.0; u += 0.1) {
            const double v = f.response(omegaAt(u)).real();
            EXPECT_GE(v, std::min({c.values[0], c.values[1], c.values[2]}) - 1e-12);
            EXPECT_LE(v, std::max({c.values[0], c.values[1], c.values[2]}) + 1e-12);
        }
    }
    const Patched ends = gainKnots(Patched::MonotoneCubic, {1.0, 2.0}, {3.0, 4.0});
    EXPECT_EQ(ends.response(omegaAt(0.5)).real(), 3.0);
    EXPECT_EQ(ends.response(omegaAt(2.5)).real(), 4.0);
}

TEST(BeamsteeringPatchedModulationFilter, MonotoneCubicOverTwoKnotsAtOneFrequencyStaysFiniteAndMonotone)
{
    // Equal values across the doubled knot gave 0/0 in its secant, different ones an infinite secant.
    for (const std::vector<double> &values : {std::vector<double>{1.0, 2.0, 2.0, 3.0}, {1.0, 2.0, 2.5, 3.0},
                                              {3.0, 2.0, 1.5, 1.0}}) {
        // hzAt(2.0) gives the same double twice, so the two middle knots coincide exactly and
        // their spacing is 0.
        const Patched f = gainKnots(Patched::MonotoneCubic, {1.0, 2.0, 2.0, 3.0}, values);
        const double low = std::min(values.front(), values.back());
        const double high = std::max(values.front(), values.back());
        // The change since the last step times the overall rise is not negative for a curve that
        // runs the right way: falling data give a drop times a negative rise, say -0.1 * -2 = 0.2.
        double previous = values.front();
        for (double u = 0.95; u < 3.1; u += 0.05) {
            const double v = f.response(omegaAt(u)).real();
            ASSERT_TRUE(std::isfinite(v)) << values[2] << " at " << u;
            EXPECT_GE(v, low - 1e-12) << u;
            EXPECT_LE(v, high + 1e-12) << u;
            // The curve runs the way the data run, the step included.
            EXPECT_GE((v - previous) * (values.back() - values.front()), -1e-12) << u;
            previous = v;
        }
    }
}

TEST(BeamsteeringPatchedModulationFilter, BarycentricRationalReproducesCubicsAndKnots)
{
    const auto cubic = [](double u) { return 0.1 * u * u * u - 0.5 * u * u + u + 2.0; };
    std::vector<double> us = {1.0, 1.7, 2.5, 3.0, 4.2, 5.0};
    std::vector<double> gains;
    for (double u : us)
        gains.push_back(cubic(u));
    const Patched f = gainKnots(Patched::BarycentricRational, us, gains);
    // Interpolation of order 3 must reproduce a polynomial of degree 3 even on uneven knots. 1.0
    // and 3.0 are knots themselves, where the barycentric quotient has distances of zero, or
    // nearly zero, in its denominators.
    for (double u : {1.0, 1.3, 2.2, 3.0, 3.9, 4.99})
        EXPECT_NEAR(f.response(omegaAt(u)).real(), cubic(u), 1e-9) << u;

    // Order 3 needs four knots; the interpolator's error passes through.
    const Patched few = gainKnots(Patched::BarycentricRational, {1.0, 2.0, 3.0}, {1.0, 2.0, 3.0});
    EXPECT_ANY_THROW(few.response(omegaAt(1.5)));
    Patched none(Patched::BarycentricRational, standardGrid());
    EXPECT_THROW(none.response(100.0), std::logic_error);
    // An unknown mode gives gain 0.
    Patched other = gainKnots(Patched::Linear, {1.0}, {1.0});
    other.setInterpolationMode(7);
    EXPECT_EQ(other.response(100.0), std::complex<double>(0.0, 0.0));
}

TEST(BeamsteeringMultiBeamFilter, BuildsBeamsKnotByKnot)
{
    BeamsteeringMultiBeamFilter filter(Patched::Linear, 2, standardGrid());
    ASSERT_EQ(filter.patches().size(), 2u);
    ASSERT_EQ(filter.children().size(), 2u);
    filter.setAnchor(true);
    // The second call must not add another anchor: one knot at 10 Hz with gain 1 remains in each
    // patch, stored at ln(62.83), about 4.14.
    filter.setAnchor(true);
    for (const auto &p : filter.patches()) {
        ASSERT_EQ(p->knots().size(), 1u);
        EXPECT_NEAR(p->knots()[0], std::log(2.0 * kPi * 10.0), 1e-15);
        EXPECT_EQ(p->gain()[0], 1.0);
    }

    MultiGainDelayPhaseFilter beams;
    BeamPatch a;
    a.gain = 2.0;
    a.delay = 0.001;
    BeamPatch b;
    b.gain = 3.0;
    b.phase = 0.5;
    beams.addBeam(a, 0.0, 0.0);
    beams.addBeam(b, 0.0, 0.0);
    // Beam i goes to patch i. The anchor holds index 0, so the 1000 Hz knot is at index 1 until
    // the anchor is removed, and then moves to 0.
    filter.updateBeams(1000.0, beams);
    EXPECT_EQ(filter.patches()[1]->knots().size(), 2u);
    EXPECT_EQ(filter.patches()[1]->gain()[1], 3.0);
    EXPECT_EQ(filter.patches()[1]->phase()[1], 0.5);
    const double omega = 2.0 * kPi * 2000.0; // above the last knot
    const std::complex<double> expected = std::polar(2.0, -0.001 * omega) + std::polar(3.0, 0.5);
    EXPECT_NEAR(std::abs(filter.response(omega) - expected), 0.0, 1e-12);
    EXPECT_EQ(filter.latency(), 0.0);

    filter.setAnchor(false);
    EXPECT_EQ(filter.patches()[0]->knots().size(), 1u);
    EXPECT_EQ(filter.patches()[0]->gain()[0], 2.0);

    MultiGainDelayPhaseFilter single;
    single.addBeam(a, 0.0, 0.0);
    // The number of beams must match the two patches: one is too few and three are too many, and
    // both are rejected with std::out_of_range.
    EXPECT_THROW(filter.updateBeams(500.0, single), std::out_of_range);
    EXPECT_THROW(filter.updatePatches(500.0, {a, b, a}), std::out_of_range);
    filter.setInterpolationMode(Patched::MonotoneCubic);
    EXPECT_EQ(filter.patches()[1]->interpolationMode(), Patched::MonotoneCubic);
}

TEST(BeamsteeringMultiBeamFilter, AnchorKeepsPatchTaperRowsAligned)
{
    BeamsteeringMultiBeamFilter filter(Patched::Linear, 1, standardGrid());
    BeamPatch low;
    low.gain = 1.0;
    low.widthX = 1.0;
    BeamPatch high;
    high.gain = 1.0;
    high.widthX = 3.0;
    filter.updatePatches(100.0, {low});
    filter.updatePatches(1000.0, {high});
    filter.setTaper(true, 1.0, 0.0);
    const double omega = 2.0 * kPi * 1000.0;
    const std::complex<double> before = filter.response(omega);
    EXPECT_NEAR(before.real(), std::exp(-3.0), 1e-12);

    filter.setAnchor(true);
    // This reference stays in use across the later setAnchor(false), which therefore has to alter
    // the patch in place and not replace it.
    const Patched &p = *filter.patches()[0];
    ASSERT_EQ(p.knots().size(), 3u);
    ASSERT_EQ(p.widthX().size(), 3u);
    // The anchor goes in front with a row of its own of width 0, so it is not tapered and 10 Hz
    // gives 1. Without that row the widths 1 and 3 would fall to the anchor and the 100 Hz knot.
    EXPECT_EQ(p.widthX()[0], 0.0);
    EXPECT_EQ(p.widthX()[2], 3.0); // the 1000 Hz row still belongs to the 1000 Hz knot
    EXPECT_NEAR(filter.response(omega).real(), std::exp(-3.0), 1e-12);
    EXPECT_NEAR(filter.response(2.0 * kPi * 10.0).real(), 1.0, 1e-12);

    filter.setAnchor(false);
    EXPECT_EQ(p.widthX(), (std::vector<double>{1.0, 3.0}));
    EXPECT_EQ(filter.response(omega), before);
}

// A rating evaluates a candidate's filters at all its frequencies in one pass,
// sharing the look-ups and slopes of neighbouring frequencies; each value must
// still be the one a single evaluation gives, in any order of frequencies.
TEST(BeamsteeringMultiBeamFilter, ResponsesAtGiveEachFrequencysResponseBitForBit)
{
    std::vector<double> omegas;
    for (int i = 0; i < 40; ++i)
        omegas.push_back(2.0 * kPi * 5.0 * std::pow(10.0, 3.8 * i / 39.0)); // below the first knot to above the last
    // Repeated and falling frequencies would expose an interval or slope wrongly carried over from
    // the preceding one.
    for (const double f : {700.0, 90.0, 700.0, 12000.0, 90.0, 3000.0, 3000.0})
        omegas.push_back(2.0 * kPi * f); // back and forth between intervals
    for (const int mode : {Patched::Linear, Patched::MonotoneCubic, Patched::BarycentricRational}) {
        SCOPED_TRACE(testing::Message() << "interpolation mode " << mode);
        BeamsteeringMultiBeamFilter filter(mode, 2, standardGrid());
        const double knots[] = {40.0, 150.0, 600.0, 2500.0, 9000.0};
        for (int k = 0; k < 5; ++k) {
            // The values follow BeamPatch's member order, so reordering its members would change
            // this data and could still compile.
            BeamPatch first{1.0 + 0.3 * k, 0.2 * k, -0.1 * k, 0.0004 * k, 0.5 - 0.2 * k, 0.1, 0.05 * k};
            BeamPatch second{2.0 - 0.4 * k, 0.1, 0.3, -0.0002 * k, 0.1 * k * k, 0.2 * k, -0.1};
            filter.updatePatches(knots[k], {first, second});
        }
        for (const bool taper : {false, true}) {
            // The taper is switched on in the filter already evaluated without it, so nothing
            // computed for the first pass may survive into the second.
            filter.setTaper(taper, 0.3, -0.2);
            std::vector<std::complex<double>> batch(omegas.size());
            filter.responsesAt(omegas.data(), omegas.size(), batch.data());
            for (std::size_t j = 0; j < omegas.size(); ++j)
                EXPECT_EQ(batch[j], filter.response(omegas[j])) << "taper " << taper << ", omega " << omegas[j];
        }
    }
    // The batch form reports a missing knot as std::out_of_range, which derives from the
    // std::logic_error that the single form is tested for.
    const Patched empty(Patched::Linear, standardGrid());
    std::complex<double> out;
    EXPECT_THROW(empty.responsesAt(omegas.data(), 1, &out), std::out_of_range);
}
