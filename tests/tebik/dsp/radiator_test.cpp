/*
 * The tests pin down what radiators return: the piston's closed-form pressure and its correction
 * to a target response, and the way composites combine, place, copy and share state with their
 * members. ConstantRadiator stands in as a member with a known answer, so that a composite's own
 * arithmetic shows in the result. The speaker-maximum tests follow an optional squared voltage
 * from leaves up through composites, first as a state and then as a level relative to the excited
 * power. Expected values are worked out in the tests or written as constants.
 */
#include "tebik/dsp/radiators/compositeradiator.h"
#include "tebik/dsp/kernels/dspmath.h"
#include "tebik/dsp/audiosystem/excitationspectrum.h"
#include "tebik/dsp/filters/gaindelayphasefilter.h"
#include "tebik/dsp/radiators/pistonradiator.h"
#include "tebik/dsp/radiators/radiatorenvironment.h"

#include "logcapture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Tebik;

namespace {

//! A leaf with a fixed pressure and power, to see what a composite does with its members.
class ConstantRadiator : public Radiator
{
public:
    // Pressure and power are independent here, so a test can tell which of the two a composite has
    // scaled or filtered.
    ConstantRadiator(std::complex<double> pressure, double power)
        : mPressure(pressure)
        , mPower(power)
    {
    }
    double power(double) const override { return mPower; }
    std::unique_ptr<Radiator> clone() const override { return std::make_unique<ConstantRadiator>(*this); }
    using Radiator::responses;
    // This override would hide other base overloads of the same name, which is why the
    // using-declaration above is there. Frequency and position do not affect the value; only the
    // number of frequencies sets the result's length.
    std::vector<std::complex<double>> responses(const std::vector<double> &omegas, const Point3d &) const override
    {
        return std::vector<std::complex<double>>(omegas.size(), mPressure);
    }

private:
    std::complex<double> mPressure;
    double mPower;
};

// Without an argument the leaf has no maximum, which is a different state from having a maximum of
// zero.
std::unique_ptr<Radiator> leaf(std::optional<double> maximum = std::nullopt)
{
    auto r = std::make_unique<ConstantRadiator>(std::complex<double>(1.0, 0.0), 1.0);
    r->setMaxSquaredVoltage(maximum);
    return r;
}

//! The point at distance r in the direction theta from the axis.
Point3d direction(double r, double theta)
{
    // The axis is local x, and the point stays in the x-y plane at distance r for every theta.
    return {r * std::cos(theta), r * std::sin(theta), 0.0};
}

constexpr double kRadius = 0.1;

} // namespace

TEST(PistonRadiator, OnAxisMagnitudeFollowsTheClosedForm)
{
    // With the radius of 0.1, the first case expects 0.025 * 100 * 0.01 / 1 = 0.025. The
    // absorption factor is taken from the piston's own environment, so the same formula serves the
    // cases with and without absorption.
    struct Case
    {
        double omega;
        double r;
        bool absorption;
    };
    for (const Case &c : {Case{100.0, 1.0, false}, Case{6283.0, 4.0, false}, Case{60000.0, 25.0, true},
                          Case{20000.0, 0.5, true}}) {
        PistonRadiator piston(kRadius);
        piston.environment()->airAbsorption = c.absorption;
        const double att = piston.environment()->absorption(c.omega, c.r);
        const std::complex<double> p = piston.modelResponse(c.omega, {c.r, 0.0, 0.0});
        EXPECT_NEAR(std::abs(p), 0.025 * c.omega * kRadius * kRadius * att / c.r, 1e-12)
            << c.omega << " rad/s at " << c.r << " m";
        // p = -j * |p| * e^(-jkr)
        const double k = c.omega / piston.environment()->speedOfSound();
        // The phase is checked separately from the magnitude: the measured magnitude is reused
        // here, so only a wrong phase can make the difference large.
        const std::complex<double> expected = std::complex<double>(0.0, -1.0) * std::abs(p)
                                              * std::exp(std::complex<double>(0.0, -k * c.r));
        EXPECT_NEAR(std::abs(p - expected), 0.0, 1e-12);
    }
}

TEST(PistonRadiator, OffAxisRatioIsTheBesselDirectivityAtReferenceValues)
{
    // A row is compared in decibels when ratioDb is a number. Otherwise the linear ratio is used,
    // and a ratio of exactly 0.0 selects the upper-limit check for a null.
    struct Case
    {
        double u;
        double ratioDb; // NaN: a null
        double ratio;
    };
    const double theta = kPi / 6.0;
    // The reference is 2 * J1(u) / u: 0.8801 at u = 1, half power near 1.616, and the first zero
    // of J1 near 3.8317. That last u is rounded, so the response there is tiny rather than exactly
    // zero.
    for (const Case &c : {Case{1.0, NAN, 0.8801011715}, Case{1.61634, -3.01, NAN}, Case{3.8317060, NAN, 0.0}}) {
        PistonRadiator piston(kRadius);
        const double c0 = piston.environment()->speedOfSound();
        // Solves u = k * a * sin(theta) for omega. With sin(30 degrees) = 0.5 and a = 0.1, u = 1
        // gives omega = 20 * c0.
        const double omega = c.u * c0 / (kRadius * std::sin(theta));
        // Both points are at 3 m and the same frequency, so level, distance and any absorption
        // cancel and the directivity remains.
        const double ratio = std::abs(piston.modelResponse(omega, direction(3.0, theta)))
                             / std::abs(piston.modelResponse(omega, direction(3.0, 0.0)));
        if (!std::isnan(c.ratioDb))
            EXPECT_NEAR(20.0 * std::log10(ratio), c.ratioDb, 0.005) << "u = " << c.u;
        else if (c.ratio == 0.0)
            EXPECT_LT(ratio, 1e-6) << "u = " << c.u;
        else
            EXPECT_NEAR(ratio, c.ratio, 1e-9) << "u = " << c.u;
    }
}

TEST(PistonRadiator, NearTheOriginCountsAsOnAxisAndTheOriginItselfIsSilent)
{
    PistonRadiator piston(kRadius);
    const double omega = 30000.0;
    // This point is about 59 degrees off the x axis. At this frequency the directivity would cut
    // the pressure to a few percent, so the full on-axis value shows that the angle is disregarded
    // so close in.
    const Point3d near{3e-8, 5e-8, 0.0};
    const double r = std::sqrt(3e-8 * 3e-8 + 5e-8 * 5e-8);
    // The pressure itself is above 1e8 here; multiplying by r brings it back to 0.025 * 30000 *
    // 0.01 = 7.5, where an absolute tolerance of 1e-9 makes sense.
    EXPECT_NEAR(std::abs(piston.modelResponse(omega, near)) * r, 0.025 * omega * kRadius * kRadius, 1e-9);
    EXPECT_EQ(piston.modelResponse(omega, {0.0, 0.0, 0.0}), std::complex<double>(0.0, 0.0));
    EXPECT_EQ(piston.modelResponse(0.0, {2.0, 1.0, 0.0}), std::complex<double>(0.0, 0.0));
}

TEST(PistonRadiator, TargetCorrectionScalesToTheTargetAndStopsAtItsGrid)
{
    PistonRadiator piston(kRadius);
    const Point3d axis{1.0, 0.0, 0.0};
    EXPECT_EQ(piston.response(1000.0, axis), piston.modelResponse(1000.0, axis)); // no target yet

    const SamplingMetaData grid(8000.0, 9);
    // The target has no delay, a gain of 2 and no phase, so the corrected magnitude at a bin
    // should be 2 whatever the model gives there.
    piston.setTargetResponse(std::make_shared<GainDelayPhaseFilter>(grid, 0.0, 2.0, 0.0));
    const std::size_t n = 9;
    ASSERT_EQ(piston.gainCorrection().size(), n);
    EXPECT_EQ(piston.binStep(), grid.angularStep);
    // Target over model has no finite value at bin 0, so the table holds a cap instead. The
    // corrected response there is still 0, which is why the loop below starts at bin 1.
    EXPECT_EQ(piston.gainCorrection()[0], 1e6f); // the model is 0 at omega 0

    // At the bins the corrected on-axis magnitude is the target's, up to the last bin.
    for (std::size_t i = 1; i < n; ++i)
        EXPECT_NEAR(std::abs(piston.response(double(i) * grid.angularStep, axis)), 2.0, 1e-6) << i;

    // Between bins the factor and its phase are interpolated in single precision.
    const double omega = 2.25 * grid.angularStep;
    // 2.25 steps lies a quarter of the way from bin 2 to bin 3, hence the weights 0.75 and 0.25.
    // The comparison below is exact, so these sums must stay in float and be widened only in
    // std::polar.
    const float g = 0.75f * piston.gainCorrection()[2] + 0.25f * piston.gainCorrection()[3];
    const float phase = 0.75f * piston.phaseCorrection()[2] + 0.25f * piston.phaseCorrection()[3];
    EXPECT_EQ(piston.response(omega, axis), piston.modelResponse(omega, axis) * std::polar(double(g), double(phase)));

    // From N * binStep on: zero and a warning, other frequencies of the call unaffected.
    ZuvTest::LogCapture log;
    // Only the third of the four frequencies has a bin. The other three each return zero and log
    // one warning, which gives the count of 3 below.
    const std::vector<std::complex<double>> p =
        piston.responses(std::vector<double>{double(n) * grid.angularStep, 1e12, 3.0 * grid.angularStep, -1.0}, axis);
    EXPECT_EQ(p[0], std::complex<double>(0.0, 0.0));
    EXPECT_EQ(p[1], std::complex<double>(0.0, 0.0));
    EXPECT_NEAR(std::abs(p[2]), 2.0, 1e-6);
    EXPECT_EQ(p[3], std::complex<double>(0.0, 0.0)); // no bin below 0 either
    // Through Qt's logging, once per frequency without a bin.
    EXPECT_EQ(log.count(QtWarningMsg, QStringLiteral("Value out of recorded frequency range (w=")), 3);
    EXPECT_EQ(log.count(QtWarningMsg, QStringLiteral(") requested! Returning 0.")), 3);
}

TEST(PistonRadiator, CloneSharesTargetFilterAndEnvironment)
{
    PistonRadiator piston(kRadius);
    piston.setTargetResponse(std::make_shared<GainDelayPhaseFilter>(SamplingMetaData(8000.0, 5), 0.0, 1.0, 0.0));
    piston.setFilter(std::make_shared<GainDelayPhaseFilter>(standardGrid(), 0.0, 3.0, 0.0));
    const std::unique_ptr<Radiator> copy = piston.clone();
    // The cast to a reference throws std::bad_cast if clone() returned another type, so a sliced
    // copy would fail here.
    const auto &clone = dynamic_cast<const PistonRadiator &>(*copy);
    EXPECT_EQ(clone.targetResponse(), piston.targetResponse());
    EXPECT_EQ(clone.filter(), piston.filter());
    EXPECT_EQ(clone.environment(), piston.environment());
    EXPECT_EQ(clone.gainCorrection(), piston.gainCorrection());
    // The correction table is shared, not copied: a speaker model clones thousands of pistons.
    EXPECT_EQ(clone.gainCorrection().data(), piston.gainCorrection().data());
    EXPECT_EQ(clone.radius(), kRadius);
    // The piston reports zero power even with a filter of gain 3 set.
    EXPECT_EQ(piston.power(1000.0), 0.0);

    // A clone given a target of its own leaves the original's correction as it was.
    const std::vector<float> before = piston.gainCorrection();
    // The vector saved above is a copy by value, so a write into the shared table would show up as
    // a difference. Setting a target must therefore give the clone a new table instead of
    // refilling the common one.
    const std::unique_ptr<Radiator> other = piston.clone();
    dynamic_cast<PistonRadiator &>(*other).setTargetResponse(
        std::make_shared<GainDelayPhaseFilter>(SamplingMetaData(8000.0, 5), 0.0, 2.0, 0.0));
    EXPECT_EQ(piston.gainCorrection(), before);
    EXPECT_NE(dynamic_cast<const PistonRadiator &>(*other).gainCorrection(), before);
}

TEST(CompositeRadiator, SumsFilteredMembersTimesGainButPowerIgnoresFilters)
{
    CompositeRadiator composite;
    // The filter on this member delays by 0.001 s and multiplies by 3. The second member has none,
    // so the sum shows that a filter acts on its own member alone.
    auto filtered = std::make_unique<ConstantRadiator>(std::complex<double>(1.0, 1.0), 2.0);
    filtered->setFilter(std::make_shared<GainDelayPhaseFilter>(standardGrid(), 0.001, 3.0, 0.0));
    composite.addRadiator(std::move(filtered));
    composite.addRadiator(std::make_unique<ConstantRadiator>(std::complex<double>(0.5, 0.0), 5.0));
    composite.setGainDb(-6.0);
    EXPECT_NEAR(composite.gain(), 0.5011872336272722, 1e-15);

    const std::vector<double> omegas = {0.0, 1000.0, 5000.0};
    const std::vector<std::complex<double>> p = composite.responseAt(omegas, {1.0, 2.0, 3.0});
    for (std::size_t i = 0; i < omegas.size(); ++i) {
        // At omega = 1000 the delay turns the phase by -1 rad, so the first member contributes 3 *
        // e^(-j) * (1 + j) and the second 0.5. The composite gain then scales the whole sum.
        const std::complex<double> f = 3.0 * std::exp(std::complex<double>(0.0, -0.001 * omegas[i]));
        EXPECT_NEAR(std::abs(p[i] - composite.gain() * (f * std::complex<double>(1.0, 1.0) + 0.5)), 0.0, 1e-12);
    }
    // Powers add as 2 + 5 = 7 and are scaled by the gain squared, about 0.251, which gives about
    // 1.76. Had the member's filter counted, the sum would be 9 * 2 + 5 = 23.
    EXPECT_NEAR(composite.power(1000.0), composite.gain() * composite.gain() * 7.0, 1e-12);
    const std::vector<double> powers = composite.powers(standardBandSet);
    ASSERT_EQ(powers.size(), 242u);
    EXPECT_NEAR(powers[100], composite.gain() * composite.gain() * 7.0, 1e-12);

    composite.setGainDb(0.0);
    EXPECT_EQ(composite.gain(), 1.0);
    composite.mute();
    EXPECT_EQ(composite.responseAt(omegas, {1.0, 0.0, 0.0})[1], std::complex<double>(0.0, 0.0));
    EXPECT_EQ(composite.power(1000.0), 0.0);

    CompositeRadiator empty;
    // Without members the results keep their full length and hold zeros: three pressures, and
    // below 242 band powers.
    EXPECT_EQ(empty.responseAt(omegas, {1.0, 0.0, 0.0}), std::vector<std::complex<double>>(3));
    EXPECT_EQ(empty.powers(standardBandSet), std::vector<double>(242, 0.0));
}

TEST(CompositeRadiator, PlacementsNest)
{
    // A piston turned by 90 degrees about z inside a composite moved along x.
    auto piston = std::make_unique<PistonRadiator>(kRadius);
    // The placement has to be set before the pointer is moved into the composite. Traced for the
    // point below, (5, -2, 0) less the outer position is (0, -2, 0), and the quarter turn takes
    // (x, y) to (-y, x), which gives (2, 0, 0).
    piston->setPlacement(Placement(0.0, kPi / 2.0, 0.0, {0.0, 0.0, 0.0}, false));
    PistonRadiator reference(kRadius);
    CompositeRadiator composite;
    composite.addRadiator(std::move(piston));
    composite.setPlacement(Placement(0.0, 0.0, 0.0, {5.0, 0.0, 0.0}, false));
    // (5, 2, 0) is 2 m in front of the turned piston: its local point is (2, 0, 0) after both placements.
    const std::vector<std::complex<double>> p = composite.responseAt({4000.0}, {5.0, -2.0, 0.0});
    const std::complex<double> expected = reference.modelResponse(4000.0, {2.0, 0.0, 0.0});
    EXPECT_NEAR(std::abs(p[0] - expected), 0.0, 1e-12);
}

// Covers both orders of building: an environment set after the members were added is passed down
// through every level, and a member added afterwards picks it up on entry. The pointers must be
// identical, so that a change to the environment is seen by the whole tree.
TEST(CompositeRadiator, EnvironmentReachesNestedMembers)
{
    auto inner = std::make_unique<CompositeRadiator>();
    inner->addRadiator(std::make_unique<PistonRadiator>(kRadius));
    CompositeRadiator outer;
    outer.addRadiator(std::move(inner));
    auto shared = std::make_shared<RadiatorEnvironment>(30.0);
    outer.setEnvironment(shared);
    const auto &nested = dynamic_cast<const CompositeRadiator &>(*outer.radiators()[0]);
    EXPECT_EQ(nested.environment(), shared);
    EXPECT_EQ(nested.radiators()[0]->environment(), shared);

    // A member added later takes the composite's environment.
    outer.addRadiator(std::make_unique<PistonRadiator>(kRadius));
    EXPECT_EQ(outer.radiators()[1]->environment(), shared);
}

TEST(CompositeRadiator, CopyClonesMembersAndKeepsGain)
{
    CompositeRadiator source;
    source.addRadiator(leaf(4.0));
    source.mute();
    // Copying clones the members but shares the environment. The new maximum of 9 on the copy's
    // member must therefore leave the source's at 4.
    CompositeRadiator copy(source);
    EXPECT_EQ(copy.gain(), 0.0);
    ASSERT_EQ(copy.radiators().size(), 1u);
    EXPECT_NE(copy.radiators()[0].get(), source.radiators()[0].get());
    copy.radiators()[0]->setMaxSquaredVoltage(9.0);
    EXPECT_EQ(*source.radiators()[0]->maxSquaredVoltage(), 4.0);
    EXPECT_EQ(copy.environment(), source.environment());

    CompositeRadiator moved(std::move(copy));
    EXPECT_EQ(moved.radiators().size(), 1u);
    EXPECT_EQ(moved.gain(), 0.0);
    // takeRadiators hands over the members themselves and leaves the composite empty.
    EXPECT_EQ(moved.takeRadiators().size(), 1u);
    EXPECT_TRUE(moved.radiators().empty());
}

TEST(RadiatorSpeakerMax, StatesOfLeavesAndComposites)
{
    using State = Radiator::SpeakerMaxState;
    EXPECT_EQ(leaf()->speakerMaxState(), State::Undefined);
    EXPECT_EQ(leaf(1.0)->speakerMaxState(), State::Defined);
    EXPECT_EQ(PistonRadiator(kRadius).speakerMaxState(), State::Undefined);

    struct Case
    {
        std::optional<double> own;
        std::vector<std::optional<double>> members;
        State expected;
    };
    // Without a maximum of its own a composite is Defined when all its members are, which holds
    // trivially for none. With its own maximum it is Overdefined in those same cases, and Defined
    // once at least one member lacks a maximum.
    const Case cases[] = {
        {std::nullopt, {}, State::Defined},
        {std::nullopt, {1.0, 2.0}, State::Defined},
        {std::nullopt, {1.0, std::nullopt}, State::Undefined},
        {3.0, {1.0, 2.0}, State::Overdefined},
        {3.0, {1.0, std::nullopt}, State::Defined},
        {3.0, {}, State::Overdefined},
    };
    for (const Case &c : cases) {
        CompositeRadiator composite;
        composite.setMaxSquaredVoltage(c.own);
        for (const std::optional<double> &m : c.members)
            composite.addRadiator(leaf(m));
        EXPECT_EQ(composite.speakerMaxState(), c.expected) << c.members.size() << " members";
    }
    // Overdefined below propagates upwards.
    CompositeRadiator inner;
    inner.setMaxSquaredVoltage(1.0);
    inner.addRadiator(leaf(1.0));
    CompositeRadiator outer;
    // The inner composite has both its own maximum and a fully defined member. The outer one sets
    // nothing itself, so its state can only come from below.
    outer.addRadiator(std::make_unique<CompositeRadiator>(inner));
    EXPECT_EQ(outer.speakerMaxState(), State::Overdefined);
}

TEST(RadiatorSpeakerMax, LevelOfTheMaximumAgainstTheExcitedPower)
{
    ExcitationSpectrumFilter excitation(standardGrid(), OctaveBandSet(standardBandSet));
    excitation.setSpectrum(std::make_shared<const ExcitationSpectrum>(
        std::vector<std::complex<float>>(8193, std::complex<float>(1.0f, 0.0f)), standardGrid()));
    const GainDelayPhaseFilter chain(standardGrid(), 0.0, 1.0, 0.0);
    const ExcitationContext context{&excitation, &chain, &standardBandSet};
    const std::vector<double> &e = standardBandSet.omegas;
    // The spectrum is 1 in all 8193 bins, so the excited power is the share of bins between the
    // first and last entry of the band set. The expected levels are 10 * log10(maximum / power).
    const double flatPower = (e.back() - e.front()) / standardGrid().angularStep / 8193.0;

    const std::unique_ptr<Radiator> plain = leaf(100.0);
    EXPECT_NEAR(*plain->speakerMax(context), 10.0 * std::log10(100.0 / flatPower), 1e-9);
    // The radiator's own filter weights the power: gain 2 takes 6.02 dB.
    const std::unique_ptr<Radiator> filtered = leaf(100.0);
    filtered->setFilter(std::make_shared<GainDelayPhaseFilter>(standardGrid(), 0.0, 2.0, 0.0));
    // Gain 2 multiplies the power by 4, so the maximum of 100 counts like 100 / 4 = 25.
    EXPECT_NEAR(*filtered->speakerMax(context), 10.0 * std::log10(25.0 / flatPower), 1e-9);
    EXPECT_FALSE(leaf()->speakerMax(context));

    CompositeRadiator composite;
    EXPECT_FALSE(composite.speakerMax(context)); // no members
    composite.addRadiator(leaf(100.0));
    composite.addRadiator(leaf(10.0));
    // The smallest member maximum limits the composite: 10 out of 100 and 10. One member without a
    // maximum, added next, leaves the composite without a level.
    EXPECT_NEAR(*composite.speakerMax(context), 10.0 * std::log10(10.0 / flatPower), 1e-9);
    composite.addRadiator(leaf());
    EXPECT_FALSE(composite.speakerMax(context));
    // Its own maximum takes precedence over the members'.
    composite.setMaxSquaredVoltage(1000.0);
    EXPECT_NEAR(*composite.speakerMax(context), 10.0 * std::log10(1000.0 / flatPower), 1e-9);
}
