// The modelling data of placed loudspeaker systems, on a speaker library read
// from an archive the test writes.

#include "tebil/scenario/loudspeakers/speakersystemdata.h"
#include "tebil/speakerdefs/rigging/riggingsummary.h"

#include "speakersystemfixture.h"

#include <gtest/gtest.h>

using SpeakerSystemFixture::Library;
using Tebil::Dad::SpeakerSystemData;

namespace {

class SystemData : public ::testing::Test
{
protected:
    static const Library &lib()
    {
        // Built on the first call and kept until the program ends, so that the tests share one
        // loaded archive. It is const, which keeps one test from changing what the next one sees.
        static const Library library;
        return library;
    }
};

} // namespace

TEST_F(SystemData, TakesIdentityAndCopiesTheDescription)
{
    // The parts stand in the order of the elements of the "closed" setup: two boxes, then the
    // frame. identity() puts "sd." before each id, hence the full ids expected below.
    const Tebil::DeviceIdentity identity =
        Library::identity("cluster", {{"box", 10.0}, {"box", 0.0}, {"fly", 0.0}}, "closed", {{"h", 0.5}});
    const SpeakerSystemData data(&lib().library(), identity);
    EXPECT_EQ(data.library(), &lib().library());
    EXPECT_EQ(data.systemId(), QStringLiteral("sd.cluster"));
    EXPECT_EQ(data.setupId(), QStringLiteral("closed"));
    EXPECT_EQ(data.componentIds(), (QStringList{"sd.box", "sd.box", "sd.fly"}));
    EXPECT_EQ(data.componentAngles(), (std::vector<double>{10.0, 0.0, 0.0}));
    EXPECT_EQ(data.description().id(), QStringLiteral("sd.cluster"));
    EXPECT_EQ(data.description().name(), QStringLiteral("Cluster"));
    EXPECT_EQ(data.currentSetup().name, QStringLiteral("Closed"));
    // Both sides are shared pointers, so this compares addresses: a second map that also held h =
    // 0.5 would fail.
    EXPECT_EQ(data.parameterValues(), identity.parameterValues) << "shared, not copied";
    EXPECT_EQ(data.componentDescription(0).id(), QStringLiteral("sd.box"));
    EXPECT_TRUE(data.componentDescription(2).id().isEmpty()) << "a frame is no loudspeaker component";
    // The same index gave no component description above, yet the info has the frame's name:
    // componentInfo() answers for boxes and frames alike.
    EXPECT_EQ(data.componentInfo(2).name, QStringLiteral("Fly"));

    // Gain, placement, flip, candidates and component states are not part of the identity, so they
    // start at neutral values, with one state for each of the three parts.
    EXPECT_EQ(data.gainDb(), 0.0);
    EXPECT_EQ(data.dirPhi(), 0.0);
    EXPECT_EQ(data.position(), QVector3D(0, 0, 0));
    EXPECT_FALSE(data.isFlipped());
    EXPECT_TRUE(data.topAngleCandidates().isEmpty());
    EXPECT_FALSE(data.balanceTop());
    ASSERT_EQ(data.componentStates().size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(data.componentGainDb(i), 0.0);
        EXPECT_EQ(data.filterSettingIndex(i), 0);
        EXPECT_FALSE(data.isElementMuted(i, 0));
    }

    // The setters work on a copy, and the last line of the test shows that the original did not
    // follow. The parameter values are still the shared object afterwards.
    SpeakerSystemData copy = data;
    copy.setGainDb(-6.0);
    copy.setPlacement(QVector3D(1.0f, 2.0f, 3.0f), 45.0, true);
    SpeakerSystemData::ComponentState muted;
    muted.gainDb = -3.0;
    muted.filterSettingIndex = 1;
    muted.mutedElements = {2};
    // One state for each part. Only the first is changed, so element 2 counts as muted on part 0
    // and not on part 1.
    copy.setComponentStates({muted, {}, {}});
    EXPECT_EQ(copy.parameterValues(), data.parameterValues());
    EXPECT_EQ(copy.gainDb(), -6.0);
    EXPECT_EQ(copy.position(), QVector3D(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(copy.dirPhi(), 45.0);
    EXPECT_TRUE(copy.isFlipped());
    EXPECT_EQ(copy.componentGainDb(0), -3.0);
    EXPECT_EQ(copy.filterSettingIndex(0), 1);
    EXPECT_TRUE(copy.isElementMuted(0, 2));
    EXPECT_FALSE(copy.isElementMuted(1, 2));
    EXPECT_EQ(data.gainDb(), 0.0) << "the original keeps its values";
}

TEST_F(SystemData, UnknownIdsGiveDefaultDescriptions)
{
    const SpeakerSystemData data = lib().system("nothing", {{"nobox", 0.0}});
    EXPECT_TRUE(data.description().id().isEmpty());
    EXPECT_FALSE(data.description().hasSetups());
    EXPECT_TRUE(data.frameHeader().id().isEmpty());
    EXPECT_TRUE(data.componentDescription(0).id().isEmpty());
    EXPECT_TRUE(data.componentInfo(0).id.isEmpty());
    // With no setup to count from, the answer is 1 and not 0, the same as for the arrays in the
    // table of the next test.
    EXPECT_EQ(data.setupElementCount(), 1);

    // A default object has no library and no identity at all, unlike the one above, whose ids are
    // merely unknown. Asking it for its frame must still work and give an empty header.
    const SpeakerSystemData empty;
    EXPECT_TRUE(empty.isNull());
    EXPECT_EQ(empty.componentCount(), 0);
    EXPECT_TRUE(empty.frameHeader().id().isEmpty());
}

TEST_F(SystemData, FrameSetupCountAndStacking)
{
    const struct
    {
        const char *name;
        QString system;
        QList<QPair<QString, double>> components;
        QString setup;
        QString frame;
        int setupElements;
        // Held as 0 or 1 and compared with a bool, which is promoted to the same numbers.
        int stacked;
    } cases[] = {
        {"flown array", "line", {{"fly", 0}, {"box", 0}}, {}, "sd.fly", 1, 0},
        {"array on a ground stack", "line", {{"stack", 0}, {"box", 0}}, {}, "sd.stack", 1, 1},
        {"array without frame", "line", {{"box", 0}}, {}, "", 1, 0},
        {"closed setup on a flown frame", "cluster", {{"box", 0}, {"box", 0}, {"fly", 0}}, "closed", "sd.fly", 3, 1},
        {"open setup on a flown frame", "cluster", {{"box", 0}, {"fly", 0}, {"box", 0}}, "open", "sd.fly", 2, 0},
        {"setup the system lacks", "cluster", {{"box", 0}}, "none", "", 1, 1},
        {"single loudspeaker", "single", {{"box", 0}}, {}, "", 1, 1},
    };
    // The frame is found wherever it stands in the list: first in the arrays, last in the closed
    // setup, in the middle of the open one. The count is that of the setup's elements and not of
    // the parts: the open setup has two elements, so its third part is left out. A closed setup
    // counts as stacked even with a flown frame, while an array does so with the ground-stack
    // frame.
    for (const auto &c : cases) {
        const SpeakerSystemData data = lib().system(c.system, c.components, c.setup);
        EXPECT_EQ(data.frameHeader().id(), c.frame) << c.name;
        EXPECT_EQ(data.setupElementCount(), c.setupElements) << c.name;
        EXPECT_EQ(data.isStackedChain(), c.stacked) << c.name;
    }
}

TEST_F(SystemData, FewerAnglesChangeOnlyTheFirstComponents)
{
    // The frame takes part in the numbering: 5.0 goes to "fly" and 6.0 to the first box, while the
    // last box keeps its 3.0. An empty list therefore changes nothing, and does not reset the
    // angles to zero.
    SpeakerSystemData data = lib().system("line", {{"fly", 1.0}, {"box", 2.0}, {"box", 3.0}});
    data.setComponentValues({5.0, 6.0});
    EXPECT_EQ(data.componentAngles(), (std::vector<double>{5.0, 6.0, 3.0}));
    data.setComponentValues({});
    EXPECT_EQ(data.componentAngles(), (std::vector<double>{5.0, 6.0, 3.0}));
}

TEST_F(SystemData, RiggingSummaryText)
{
    const Tebil::SpeakerLibrary &library = lib().library();
    Tebil::RiggingSummary summary;
    summary.system = library.system("sd.line");
    summary.manualPinpoint = true;
    summary.pinpoint = 3;
    // Each entry holds a component or a frame, then angle, gain and filter index. Index 1 is "cut"
    // in the box's settings {"flat", "cut"}, and 7 lies outside that list and has to be printed as
    // unknown. The fixed box has a single setting, which is printed without its name, and the
    // frame's line has neither gain nor filter.
    summary.components = {
        {library.component("sd.box"), std::nullopt, 2.5, 2.0, 1},
        {library.component("sd.box"), std::nullopt, -1.0, -1.5, 7},
        {library.component("sd.fixed"), std::nullopt, 0.3, 0.0, 0},
        {{}, library.frameDescription("sd.fly"), 0.0, 0.0, -1},
    };
    EXPECT_EQ(summary.debugText(), QStringLiteral("Line (Maker)\n"
                                                  "pinpoint set to 3\n"
                                                  "---\n"
                                                  "Box @ 2.5\u00B0 (2.0 dB, cut)\n"
                                                  "Box @ -1.0\u00B0 (-1.5 dB, UNKNOWN FILTER SETTING)\n"
                                                  "Fixed @ 0.3\u00B0 (0.0 dB)\n"
                                                  "Fly @ 0.0\u00B0"));
    // The angles come in the order of the entries, with the frame's 0.0 included.
    EXPECT_EQ(summary.componentAngles(), (std::vector<double>{2.5, -1.0, 0.3, 0.0}));

    QString printed;
    // The temporary QDebug writes its text out at the latest when it is destroyed at the end of
    // this statement, so the string is complete on the next line. QDebug may add a space at the
    // end, hence the trimming on both sides.
    QDebug(&printed) << summary;
    EXPECT_EQ(printed.trimmed(), summary.debugText().trimmed());

    // The entries stay as they were, so what disappears from the text comes from the system having
    // its own DSP. The pinpoint is still 3 too, but is not printed once it is no longer manual.
    summary.system = library.system("sd.dspline");
    summary.manualPinpoint = false;
    EXPECT_EQ(summary.debugText(), QStringLiteral("Line (Maker)\n---\nBox @ 2.5\u00B0\nBox @ -1.0\u00B0\n"
                                                  "Fixed @ 0.3\u00B0\nFly @ 0.0\u00B0"))
        << "no gains with a DSP of its own";

    Tebil::RiggingSummary unknown;
    // The "single" system has a name and an empty manufacturer, so only the second half falls back
    // to the placeholder; the default summary in the next check falls back in both.
    unknown.system = library.system("sd.single");
    EXPECT_EQ(unknown.debugText(), QStringLiteral("Single (-- unknown --)\n---"));
    EXPECT_EQ(Tebil::RiggingSummary().debugText(), QStringLiteral("-- unknown -- (-- unknown --)\n---"));
}
