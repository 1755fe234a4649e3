/*
 * Converts a delay of 1 ms at 20 degrees and 48000 Hz into each listed unit and back to seconds;
 * the speed of sound comes from the class itself and is pinned separately near 343.2 m/s.
 */
#include "tebik/dsp/delaytime.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Tebik;

TEST(DelayTime, RoundTripsEveryUnitThroughSeconds)
{
    const double c = DelayTime::speedOfSound(20.0);
    const DelayTime oneMs(1.0, DelayUnit::Milliseconds, 20.0, 48000.0);
    struct Case {
        DelayUnit unit;
        double expected;
    } cases[] = {
        {DelayUnit::Seconds, 0.001},          {DelayUnit::Milliseconds, 1.0},
        {DelayUnit::Metres, c / 1000.0},      {DelayUnit::Feet, c / 1000.0 / 0.3048},
        {DelayUnit::Samples, 48.0},           {DelayUnit::Millimetres, c},
    };
    for (const Case &t : cases) {
        EXPECT_NEAR(oneMs.in(t.unit), t.expected, 1e-9) << int(t.unit);
        const DelayTime back(t.expected, t.unit, 20.0, 48000.0);
        EXPECT_NEAR(back.seconds, 0.001, 1e-12) << int(t.unit);
    }
    EXPECT_NEAR(c, 343.2, 0.05);
    // 9 matches none of the units tried above, and an unknown unit converts to 0.
    EXPECT_EQ(oneMs.in(DelayUnit(9)), 0.0);
}
