/*
 * Checks how the mutes of the outputs fed by one input channel are condensed into a MuteStates
 * value, and how a mute is spread back over those outputs. The tests build a preset, route outputs
 * to inputs with setRouting, write mutes at the output and input addresses, and then let
 * MuteStates::fromPreset read them for input 0. An output whose routing names another input takes
 * no part. The gadget tests add the Qt side: properties, storage in a QVariant and comparison.
 */
#include "tebik/binpreset/da/mutestates.h"

#include "dachannelpresets.h"
#include "testutil.h"

#include <QMetaProperty>
#include <QVariant>

#include <gtest/gtest.h>

using namespace ZuvTest;
using Tebil::Amp2::MuteStates;

namespace {

// refs, channelIds and outputMutes run in parallel, one element per output j, so the three lists
// must be equally long.
struct MuteCase
{
    const char *what;
    QList<int> refs;
    QList<int> channelIds;
    QList<bool> outputMutes;
    bool channelMute;
    // expected for channel 0
    QList<bool> mutesInMapOrder;
    // True as soon as one routed output is muted, so it also holds when all of them are.
    bool partly;
    // With no routed output, all and none are both true, since there is nothing to contradict
    // either.
    bool all;
    bool none;
};

class MuteStatesFromPreset : public ::testing::TestWithParam<MuteCase>
{
};

TEST_P(MuteStatesFromPreset, SummarisesRoutedOutputs)
{
    const MuteCase &c = GetParam();
    const auto description = makeDaGlobalDescription();
    Tebik::DPreset preset(description.get());
    setRouting(preset, 2, c.refs);
    for (int j = 0; j < c.refs.size(); ++j) {
        preset.setValue(outAddr(j).child(QStringLiteral("speaker-component-channel-id")), c.channelIds.at(j));
        preset.setValue(outAddr(j).child(QStringLiteral("mute")), c.outputMutes.at(j));
    }
    preset.setValue(inAddr(0).child(QStringLiteral("mute")), c.channelMute);

    const MuteStates states = MuteStates::fromPreset(preset, inAddr(0));
    EXPECT_EQ(states.outputMutes(), c.mutesInMapOrder);
    // One copy of the channel's own mute is expected per routed output, not per output of the
    // preset.
    QList<bool> channelMutes;
    for (int i = 0; i < c.mutesInMapOrder.size(); ++i)
        channelMutes.append(c.channelMute);
    EXPECT_EQ(states.channelMutes(), channelMutes);
    EXPECT_EQ(states.isChanExplicitlyMuted(), c.channelMute);
    EXPECT_EQ(states.isChanPartiallyMuted(), c.partly);
    EXPECT_EQ(states.areAllOutputsMuted(), c.all);
    EXPECT_EQ(states.areNoOutputsMuted(), c.none);
}

// In the map order case the outputs 0, 1, 2 have ids 2, 0, 2, so they are listed as 1, 0, 2 and
// the mutes true, false, false come out as false, true, false.
INSTANTIATE_TEST_SUITE_P(
    MuteStates, MuteStatesFromPreset,
    ::testing::Values(
        MuteCase{"nothing routed", {1, 255}, {0, 0}, {true, true}, true, {}, false, true, true},
        MuteCase{"one of two muted", {0, 0}, {0, 1}, {false, true}, false, {false, true}, true, false, false},
        MuteCase{"all muted", {0, 1, 0}, {0, 0, 1}, {true, false, true}, false, {true, true}, true, true, false},
        MuteCase{"none muted, channel muted", {0, 0}, {1, 0}, {false, false}, true, {false, false}, false, false, true},
        // Map order: by speaker channel, equal ids by output.
        MuteCase{"map order", {0, 0, 0}, {2, 0, 2}, {true, false, false}, false, {false, true, false}, true, false,
                 false}),
    [](const ::testing::TestParamInfo<MuteCase> &info) { return "case" + std::to_string(info.index); });

TEST(MuteStatesGadget, PropertiesAndVariant)
{
    const auto description = makeDaGlobalDescription();
    Tebik::DPreset preset(description.get());
    setRouting(preset, 1, {0, 0});
    preset.setValue(outAddr(1).child(QStringLiteral("mute")), true);
    MuteStates states = MuteStates::fromPreset(preset, inAddr(0));

    const QMetaObject &mo = MuteStates::staticMetaObject;
    // The lookups below go by position, so the count and the declaration order of the properties
    // are both part of the contract.
    ASSERT_EQ(mo.propertyCount(), 3);
    EXPECT_STREQ(mo.property(0).name(), "isChanPartiallyMuted");
    EXPECT_STREQ(mo.property(1).name(), "isChanExplicitlyMuted");
    EXPECT_STREQ(mo.property(2).name(), "areAllOutputsMuted");
    EXPECT_FALSE(mo.property(2).isWritable());
    EXPECT_TRUE(mo.property(0).readOnGadget(&states).toBool());
    EXPECT_TRUE(mo.property(1).writeOnGadget(&states, true));
    EXPECT_TRUE(states.isChanExplicitlyMuted());

    const QVariant v = QVariant::fromValue(states);
    EXPECT_EQ(v.value<MuteStates>(), states);
    EXPECT_STREQ(v.typeName(), "Tebil::Amp2::MuteStates");
}

TEST(MuteStatesGadget, SetChannelOutputsMuteLeavesChannelMute)
{
    const auto description = makeDaGlobalDescription();
    Tebik::DPreset preset(description.get());
    setRouting(preset, 2, {0, 1, 0, 255});
    // Outputs 0 and 2 refer to input 0 and get muted; outputs 1 and 3 refer elsewhere and keep
    // their state.
    Tebil::Amp2::setChannelOutputsMute(preset, inAddr(0), true);
    QList<bool> mutes;
    for (int j = 0; j < 4; ++j)
        mutes.append(preset.value(outAddr(j).child(QStringLiteral("mute"))).toBool());
    EXPECT_EQ(mutes, (QList<bool>{true, false, true, false}));
    EXPECT_FALSE(preset.value(inAddr(0).child(QStringLiteral("mute"))).toBool());
    EXPECT_TRUE(MuteStates::fromPreset(preset, inAddr(0)).areAllOutputsMuted());

    Tebil::Amp2::setChannelOutputsMute(preset, inAddr(0), false);
    EXPECT_TRUE(MuteStates::fromPreset(preset, inAddr(0)).areNoOutputsMuted());
}

} // namespace
