// The demo hall in the array designer's window of the program, with the plan
// view simulating: each of the edits a user makes to it (beams of the side
// column steered and applied, a listener position added, a subwoofer added),
// saved under a new name through "Save Project as..." and opened again through
// "Open Project...", comes back unmodified once what opening starts has run.
#include "demohallwindow.h"

#include <gtest/gtest.h>

namespace {

class DadReopen : public AppTest::DemoHallWindow
{
};

using Edit = void (DadReopen::*)();

struct ReopenCase
{
    const char *name;
    QList<Edit> edits;
};

class DadReopenAfter : public DadReopen, public ::testing::WithParamInterface<ReopenCase>
{
};

TEST_P(DadReopenAfter, TheSavedProjectOpensUnmodified)
{
    for (const Edit edit : GetParam().edits) {
        (this->*edit)();
        if (HasFatalFailure())
            return;
    }
    ASSERT_TRUE(settled());
    ASSERT_TRUE(projects->projectDirty());
    saveAndReopen(QStringLiteral("tour-hall2"));
    if (HasFatalFailure())
        return;
    // What opening starts (the simulation among it) has run.
    ASSERT_TRUE(levelsComputed());
    ASSERT_TRUE(settled());
    EXPECT_FALSE(projects->projectDirty());
    EXPECT_EQ(dad->windowTitle(), QStringLiteral("tour-hall2 - DAD"));
    // The next "Open Project..." asks nothing about the project just opened.
    prompt.openAnswer.clear();
    menuEntry(dad->menuBar(), QStringLiteral("&File"), QStringLiteral("Open Project..."))->trigger();
    EXPECT_TRUE(prompt.questions.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Edits, DadReopenAfter,
    ::testing::Values(ReopenCase{"BeamsSteeredAndApplied", {&DadReopen::steerAndApply}},
                      ReopenCase{"ListenerPositionAdded", {&DadReopen::addListenerPosition}},
                      ReopenCase{"SubwooferAdded", {&DadReopen::addSubwoofer}},
                      ReopenCase{"AllThree",
                                 {&DadReopen::steerAndApply, &DadReopen::addListenerPosition,
                                  &DadReopen::addSubwoofer}}),
    [](const ::testing::TestParamInfo<ReopenCase> &info) { return std::string(info.param.name); });

} // namespace
