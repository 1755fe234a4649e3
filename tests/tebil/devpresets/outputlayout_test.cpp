/*
 * Compares the split of a preset's outputs into virtual ones before the physical block, the block
 * itself and virtual ones after it with hand-written tables. A string of 'v' and 'p' shapes the
 * outputs first and the layout is built from the preset afterwards, so these two steps must keep
 * their order. The other tests cover indices beyond the outputs, input names and outputs whose
 * input is off.
 */
#include "tebil/devpresets/outputlayout.h"

#include "tebik/preset/signal/inputtype.h"

#include "devpresetfixture.h"
#include "testutil.h"

using namespace DevPresetTest;
using Tebik::TIAddr;

namespace {

// The three lists hold one entry per character of kinds, and before, physical and after add up to
// its length.
struct LayoutRow
{
    const char *kinds;
    int before, physical, after;
    QStringList names;
    QStringList shortNames;
    QList<int> physicalIndices;
};

class OutputLayouts : public DevPresets, public ::testing::WithParamInterface<LayoutRow>
{
};

} // namespace

TEST_P(OutputLayouts, GroupAndNameOutputs)
{
    const LayoutRow row = GetParam();
    auto p = preset(6500);
    shapeOutputs(*p, row.kinds);
    const Tebil::OutputLayout layout(*p);
    EXPECT_EQ(layout.virtualBefore(), row.before);
    EXPECT_EQ(layout.physicalCount(), row.physical);
    EXPECT_EQ(layout.virtualAfter(), row.after);
    EXPECT_EQ(layout.totalOutputs(), int(qstrlen(row.kinds)));
    QStringList names, shortNames;
    QList<int> indices;
    for (int i = 0; i < layout.totalOutputs(); ++i) {
        names.append(layout.outputName(Tebik::deviceOutputAddr(i)));
        shortNames.append(layout.shortOutputName(Tebik::deviceOutputAddr(i)));
        indices.append(layout.physicalIndex(Tebik::deviceOutputAddr(i)));
        EXPECT_EQ(Tebil::channelName(*p, Tebik::deviceOutputAddr(i)), names.last());
    }
    EXPECT_EQ(names, row.names);
    EXPECT_EQ(shortNames, row.shortNames);
    EXPECT_EQ(indices, row.physicalIndices);
    // Only the middle slice is physical: for vvppv, mid(2, 2) leaves Out 1 and Out 2.
    EXPECT_EQ(layout.physicalOutputNames(), row.names.mid(row.before, row.physical));
}

// Virtual outputs are numbered outwards from the physical block, so in vvppv index 0 is LF 2 and
// index 1, next to the block, is LF 1. Without a physical output, as in vvv, they all count as
// lying before it. Virtual outputs have the physical index -1.
INSTANTIATE_TEST_SUITE_P(
    Kinds, OutputLayouts,
    ::testing::Values(
        LayoutRow{"vvppv", 2, 2, 1,
                  {"Virtual LF 2", "Virtual LF 1", "Out 1", "Out 2", "Virtual HF 1"},
                  {"Virt LF 2", "Virt LF 1", "1", "2", "Virt HF 1"},
                  {-1, -1, 0, 1, -1}},
        LayoutRow{"vvv", 3, 0, 0, {"Virtual LF 3", "Virtual LF 2", "Virtual LF 1"},
                  {"Virt LF 3", "Virt LF 2", "Virt LF 1"}, {-1, -1, -1}},
        LayoutRow{"pppv", 0, 3, 1, {"Out 1", "Out 2", "Out 3", "Virtual HF 1"}, {"1", "2", "3", "Virt HF 1"},
                  {0, 1, 2, -1}}));

TEST_F(DevPresets, NamesOfMissingOutputsAndOfInputs)
{
    auto p = preset(6500);
    shapeOutputs(*p, "pp");
    const Tebil::OutputLayout layout(*p);
    // Index 2 is one past the two outputs: the full name is empty, while the short name shows a
    // placeholder. A negative index and an empty address get a different placeholder.
    EXPECT_EQ(layout.outputName(Tebik::deviceOutputAddr(2)), QString());
    EXPECT_EQ(layout.shortOutputName(Tebik::deviceOutputAddr(2)), QStringLiteral("???"));
    EXPECT_EQ(layout.shortOutputName(Tebik::deviceOutputAddr(-1)), QStringLiteral("-?-"));
    EXPECT_EQ(layout.shortOutputName(TIAddr()), QStringLiteral("-?-"));

    set(*p, "/device/input[0]/inputtype", int(E::Aes1));
    EXPECT_EQ(Tebil::devPresetInputName(*p, 0), QStringLiteral("AES 1"));
    EXPECT_EQ(Tebil::channelName(*p, Tebik::deviceInputAddr(0)), QStringLiteral("AES 1"));
    set(*p, "/device/input[0]/inputtype", int(E::DanteSum1234));
    EXPECT_EQ(Tebil::devPresetInputName(*p, 0), QStringLiteral("Dante \u03a3" "1..4"));

    // This preset type names its inputs by position, counted from 1, so index 4 becomes In 5.
    auto single = preset(2000);
    EXPECT_EQ(Tebil::devPresetInputName(*single, 0), QStringLiteral("In 1"));
    EXPECT_EQ(Tebil::devPresetInputName(*single, 4), QStringLiteral("In 5"));
}

TEST_F(DevPresets, OutputInputOffOnlyWhereOutputsHaveInputTypes)
{
    auto p = preset(6500);
    shapeOutputs(*p, "pp");
    set(*p, "/device/output[1]/inputtype", int(E::Off));
    EXPECT_FALSE(Tebil::isOutputInputOff(*p, 0));
    EXPECT_TRUE(Tebil::isOutputInputOff(*p, 1));
    EXPECT_FALSE(Tebil::isOutputInputOff(*p, 5)); // known to the description, not in the preset

    auto single = preset(2000);
    EXPECT_FALSE(Tebil::isOutputInputOff(*single, 0));
    EXPECT_TRUE(Tebil::isPhysicalOutput(*single, 0));
}
