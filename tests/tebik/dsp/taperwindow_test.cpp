#include "tebik/dsp/design/taperwindow.h"

#include "testutil.h"

#include <cmath>

using namespace Tebik;

namespace {
constexpr double kPi = 3.14159265358979323846;
}

TEST(FilterTaperWindow, FullTukeySlopesAreHann)
{
    const unsigned n = 513;
    const auto w = makeTaperWindow(n, 0, 1.0f, 0, 1.0f);
    ASSERT_EQ(w.size(), n);
    for (unsigned i = 0; i < n; ++i)
        ASSERT_NEAR(w[i], (1 - std::cos(2 * kPi * i / (n - 1))) / 2, 1e-6) << i;
}

TEST(FilterTaperWindow, ZeroFractionsLeaveOneZeroAtEachEnd)
{
    for (const int type : {0, 1}) {
        const auto w = makeTaperWindow(64, type, 0.0f, type, 0.0f);
        ASSERT_EQ(w.size(), 64u);
        EXPECT_EQ(w.front(), 0.0f);
        EXPECT_EQ(w.back(), 0.0f);
        for (std::size_t i = 1; i + 1 < w.size(); ++i)
            ASSERT_EQ(w[i], 1.0f) << type << " " << i;
    }
}

TEST(FilterTaperWindow, PlanckAndMixedSlopes)
{
    const unsigned n = 101;
    const auto w = makeTaperWindow(n, 1, 0.4f, 0, 0.2f);
    // Rising Planck slope over the first 20 samples, falling raised cosine over the last 10.
    EXPECT_EQ(w[0], 0.0f);
    EXPECT_NEAR(w[10], 0.5f, 1e-6f); // the Planck taper is 1/2 in the middle of its slope
    EXPECT_GT(w[19], 0.99f);
    EXPECT_EQ(w[20], 1.0f);
    EXPECT_EQ(w[89], 1.0f);
    EXPECT_NEAR(w[95], 0.5f, 1e-6f);
    EXPECT_EQ(w[100], 0.0f);
    for (unsigned i = 1; i < 20; ++i)
        EXPECT_GT(w[i], w[i - 1]) << i;

    // An unknown slope type leaves the ones.
    const auto flat = makeTaperWindow(16, 7, 0.5f, -1, 0.5f);
    for (const float v : flat)
        EXPECT_EQ(v, 1.0f);
    EXPECT_TRUE(makeTaperWindow(0, 0, 0.5f, 0, 0.5f).empty());
}
