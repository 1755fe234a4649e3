// Band levels drawn as staircases: the band edges per band type and the order of the points.

#include "zuv/dad/bandsteps.h"

#include <gtest/gtest.h>

namespace {

// The factors multiply a band's centre frequency. They are powers of ten: an octave reaches from
// 10^-0.15 to 10^0.15, a third octave from 10^-0.05 to 10^0.05. Broadband is expected to have the
// edges of an octave.
struct EdgeCase
{
    Tebik::Din::BandType type;
    double lowerFactor;
    double upperFactor;
};

TEST(BandLevelsToSteps, EveryBandBecomesItsLowerAndUpperEdgeAtItsLevel)
{
    const EdgeCase cases[] = {
        {Tebik::Din::Broadband, 0.70795, 1.41254},
        {Tebik::Din::ThreeOctaves, 0.35481, 2.81838},
        {Tebik::Din::Octave, 0.70795, 1.41254},
        {Tebik::Din::ThirdOctave, 0.89125, 1.12202},
        {Tebik::Din::TwelfthOctave, 0.97163, 1.02920},
    };
    for (const EdgeCase &c : cases) {
        SCOPED_TRACE(int(c.type));
        const QList<QPointF> steps = Zuv::Dad::bandLevelsToSteps(c.type, {{1000.0, 80.0}, {2000.0, -3.5}});
        // Fatal, because the lines below index four points, two per band; a wrong count also ends
        // the remaining cases.
        ASSERT_EQ(steps.size(), 4);
        EXPECT_NEAR(steps[0].x(), 1000.0 * c.lowerFactor, 0.01);
        EXPECT_NEAR(steps[1].x(), 1000.0 * c.upperFactor, 0.01);
        // Twice the tolerance of the first band, as the rounding of the factors doubles at 2000
        // Hz.
        EXPECT_NEAR(steps[2].x(), 2000.0 * c.lowerFactor, 0.02);
        EXPECT_NEAR(steps[3].x(), 2000.0 * c.upperFactor, 0.02);
        EXPECT_EQ(steps[0].y(), 80.0);
        EXPECT_EQ(steps[1].y(), 80.0);
        EXPECT_EQ(steps[2].y(), -3.5);
        EXPECT_EQ(steps[3].y(), -3.5);
    }
}

TEST(BandLevelsToSteps, TheOctaveAround1000HzSpansFrom707_95To1412_54)
{
    const QList<QPointF> steps = Zuv::Dad::bandLevelsToSteps(Tebik::Din::Octave, {{1000.0, 80.0}});
    ASSERT_EQ(steps.size(), 2);
    // Tight enough to tell 10^-0.15 from 1/sqrt(2), which would give 707.11.
    EXPECT_NEAR(steps[0].x(), 707.95, 0.005);
    EXPECT_NEAR(steps[1].x(), 1412.54, 0.005);
}

TEST(BandLevelsToSteps, NoBandsGiveNoPoints)
{
    EXPECT_TRUE(Zuv::Dad::bandLevelsToSteps(Tebik::Din::ThirdOctave, {}).isEmpty());
}

} // namespace
