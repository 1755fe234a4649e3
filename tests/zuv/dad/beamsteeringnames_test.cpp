// The display texts of beam-steering settings, as the dialog, the scripts
// and the preset-library windows show them.

#include "zuv/dad/beamsteeringnames.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

TEST(BeamsteeringNamesTest, AlgorithmsAndLevelDecaysByCodeWithUnknownOutside)
{
    // The position in the list is the code, so a new text belongs at the end; inserted earlier, it
    // would shift the code of each text after it.
    const QStringList algorithms{"OLD: Quick",
                                 "OLD: Medium",
                                 "OLD: Best",
                                 "Custom...",
                                 "OLD: Split Beam",
                                 "Special: Split Beam (~10 mins)",
                                 "Special: Enforce Symmetry (~10 mins)",
                                 "Experimental: Retries (~10 mins)",
                                 "3 Stage Optimization (~1 h)",
                                 "2 Stage Optimization (~1 min)",
                                 "MOM 2D: Basic (~10 mins)",
                                 "MOM 2D: Serious (~1 h)"};
    for (int code = 0; code < algorithms.size(); ++code)
        EXPECT_EQ(Zuv::Dad::algorithmName(code), algorithms.at(code)) << code;
    // The list covers codes 0 to 11, so 12 and -1 are the nearest codes outside it on either side.
    EXPECT_EQ(Zuv::Dad::algorithmName(12), QStringLiteral("Unknown"));
    EXPECT_EQ(Zuv::Dad::algorithmName(-1), QStringLiteral("Unknown"));

    // The codes do not follow the steepness: 0 is -3dB, 1 is constant and 2 is -1dB, so the order
    // here must not be sorted.
    const QStringList decays{"-3dB per distance doubling", "Constant", "-1dB per distance doubling",
                             "-2dB per distance doubling", "-4dB per distance doubling", "-5dB per distance doubling",
                             "-6dB per distance doubling"};
    for (int code = 0; code < decays.size(); ++code)
        EXPECT_EQ(Zuv::Dad::levelDecayName(code), decays.at(code)) << code;
    EXPECT_EQ(Zuv::Dad::levelDecayName(7), QStringLiteral("Unknown"));
}

TEST(BeamsteeringNamesTest, PrioritiesAndMutedAreas)
{
    struct Case
    {
        int priority;
        const char *text;
    };
    // Each step moves 25% from SPL to contrast, so 3 reads 75% to 25%. At the ends only the part
    // with 100% is named. Values outside 0 to 4 read as the nearest end: -1 as 0, and 9 as 4.
    for (const Case &c : {Case{-1, "100% SPL"}, Case{0, "100% SPL"}, Case{1, "25% contrast, 75% SPL"},
                          Case{2, "50% contrast, 50% SPL"}, Case{3, "75% contrast, 25% SPL"}, Case{4, "100% contrast"},
                          Case{9, "100% contrast"}})
        EXPECT_EQ(Zuv::Dad::priorityText(c.priority), QString::fromLatin1(c.text)) << c.priority;

    // The flags stand for ceiling, floor and wall in that order, and the text keeps it. An unset
    // flag leaves no gap or stray comma.
    EXPECT_EQ(Zuv::Dad::virtualAreasText(true, false, true), QStringLiteral("Ceiling, Wall"));
    EXPECT_EQ(Zuv::Dad::virtualAreasText(true, true, true), QStringLiteral("Ceiling, Floor, Wall"));
    EXPECT_EQ(Zuv::Dad::virtualAreasText(false, true, false), QStringLiteral("Floor"));
    // With no flag set the text is a word, not an empty string.
    EXPECT_EQ(Zuv::Dad::virtualAreasText(false, false, false), QStringLiteral("None"));
}

} // namespace
