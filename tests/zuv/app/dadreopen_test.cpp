// The demo hall in the array designer's window of the program, with the plan
// view simulating: each of the edits a user makes to it (beams of the side
// column steered and applied, a listener position added, a subwoofer added),
// saved under a new name through "Save Project as..." and opened again through
// "Open Project...", comes back unmodified once what opening starts has run.
#include "demohallwindow.h"

#include <QSet>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class DadReopen : public AppTest::DemoHallWindow
{
};

// Each curve of the spectrum reports its end as a new project replaces the
// simulated hall's listener objects; none may be left behind, nor any of the
// new ones missing.
TEST_F(DadReopen, ANewProjectReplacesEverySpectrumCurve)
{
    ASSERT_TRUE(levelsComputed());
    ASSERT_TRUE(settled());
    Zuv::Dad::Spectrum *spectrum = dad->spectrum();
    const QList<Zuv::Dad::ListenerCurve *> hall = spectrum->curvesOfKind(Tebil::ListenerObject::staticMetaObject);
    ASSERT_FALSE(hall.isEmpty());
    EXPECT_TRUE(std::any_of(hall.cbegin(), hall.cend(), [](const Zuv::Dad::ListenerCurve *curve) {
        return curve->curveState() == Zuv::Dad::ListenerCurve::Ready;
    })) << "the hall's curves are computed";

    QAction *fresh = menuEntry(dad->menuBar(), QStringLiteral("&File"), QStringLiteral("New Project"));
    ASSERT_TRUE(fresh);
    fresh->trigger();
    EXPECT_TRUE(prompt.questions.isEmpty()) << "the unmodified hall is left without a question";
    ASSERT_TRUE(settled());
    EXPECT_EQ(dad->windowTitle(), QStringLiteral("DAD"));
    Tebil::ListenerObjectsModel *listeners = scenario()->listenerObjectsModel();
    QSet<Tebil::ListenerObject *> shown;
    for (Zuv::Dad::ListenerCurve *curve : spectrum->curvesOfKind(Tebil::ListenerObject::staticMetaObject))
        shown.insert(curve->listenerObject());
    QSet<Tebil::ListenerObject *> objects;
    for (int row = 0; row < listeners->rowCount(); ++row)
        objects.insert(listeners->listenerObjectAt(row));
    EXPECT_EQ(shown, objects);
    EXPECT_FALSE(projects->projectDirty());
}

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
