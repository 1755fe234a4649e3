/*
 * Checks the routing between the inputs and outputs of an amplifier preset. Each output stores the
 * index of its input, with 255 for unrouted, so anything that moves or removes inputs must
 * renumber these references. The tests set a routing, call one operation and compare the
 * references, names, channel ids and mutes that result. Most run on a small handmade description,
 * and the last one chains several operations on the shipped global preset.
 */
#include "tebik/binpreset/da/channelrouting.h"
#include "tebik/binpreset/da/mutestates.h"
#include "tebik/binpreset/infolists/xoverpresetrefs.h"
#include "tebik/config/dcruniversal.h"
#include "tebik/config/defaultpresets.h"
#include "tebik/preset/util/exception.h"
#include "tebik/preset/tree/treeitem.h"

#include "dachannelpresets.h"
#include "testutil.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace ZuvTest;
using Tebik::TIAddr;

namespace {

class OutputRouting : public ::testing::Test
{
protected:
    // The preset is built from a raw pointer to the description, so the description has to be
    // declared first: it is then created before the preset and destroyed after it.
    std::unique_ptr<Tebik::PresetDescription> mDescription = makeDaGlobalDescription();
    Tebik::DPreset mPreset{mDescription.get()};

    int channelId(int j) const
    {
        return mPreset.value(outAddr(j).child(QStringLiteral("speaker-component-channel-id"))).toInt();
    }
    bool outputMuted(int j) const { return mPreset.value(outAddr(j).child(QStringLiteral("mute"))).toBool(); }
};

TEST_F(OutputRouting, CountsTextsAndAddresses)
{
    // Outputs 0 and 3 share input 0, output 1 uses input 2, output 2 is unrouted, and output 4
    // holds the dangling reference 7, beyond the four inputs.
    setRouting(mPreset, 4, {0, 2, 255, 0, 7});
    EXPECT_EQ(Tebil::inputCount(mPreset), 4);
    // Just the 255 counts as unrouted; the dangling 7 does not.
    EXPECT_EQ(Tebil::Amp2::countUnroutedEntries(mPreset), 1);
    EXPECT_EQ(Tebil::routedOutputCount(mPreset, inAddr(0)), 2);
    EXPECT_EQ(Tebil::routedOutputCount(mPreset, inAddr(1)), 0);
    // The outputs a channel already has count as available to it: input 0 has two of its own plus
    // one unrouted, so three are enough and four are not. Input 1 has none of its own and can get
    // one.
    EXPECT_TRUE(Tebil::hasEnoughFreeOutputs(mPreset, inAddr(0), 3));
    EXPECT_FALSE(Tebil::hasEnoughFreeOutputs(mPreset, inAddr(0), 4));
    EXPECT_TRUE(Tebil::hasEnoughFreeOutputs(mPreset, inAddr(1), 1));
    EXPECT_FALSE(Tebil::hasEnoughFreeOutputs(mPreset, inAddr(1), 2));

    EXPECT_EQ(Tebil::outputInputAddr(mPreset, 1), inAddr(2));
    EXPECT_TRUE(Tebil::outputInputAddr(mPreset, 2).isEmpty());
    // An unrouted output gives an empty address, but an output index that does not exist is an
    // error.
    EXPECT_THROW(Tebil::outputInputAddr(mPreset, 9), Tebik::ChildNotFoundError);

    mPreset.setValue(outAddr(3).child(QStringLiteral("amp-ref")), 2);
    mPreset.setValue(outAddr(3).child(QStringLiteral("amp-channel")), 1);
    EXPECT_EQ(Tebil::contextAmpChannelAddr(mPreset, 3).toString(),
              QStringLiteral("/context[0]/amp-ref[2]/amp-channel[1]"));

    EXPECT_EQ(Tebil::makeIntRange(3, 6), (QList<int>{3, 4, 5}));
    EXPECT_TRUE(Tebil::makeIntRange(4, 4).isEmpty());
    // Neither 255 nor the dangling 7 refers to one of the four inputs, so both are skipped and 1
    // and 3 remain.
    EXPECT_EQ(Tebil::unreferencedIndices({0, 2, 255, 0, 7}, 4), (QList<int>{1, 3}));
    EXPECT_EQ(Tebil::unreferencedInputAddresses(mPreset), (QList<TIAddr>{inAddr(1), inAddr(3)}));

    EXPECT_EQ(Tebil::routedOutputsPerInput(&mPreset), (QList<QList<int>>{{0, 3}, {}, {1}, {}}));
    EXPECT_TRUE(Tebil::routedOutputsPerInput(nullptr).isEmpty());
    EXPECT_EQ(Tebil::joinOneBased({0, 1}), QStringLiteral("1/2"));
    EXPECT_EQ(Tebil::joinOneBased({}), QString());
    EXPECT_EQ(Tebil::routedOutputsTexts(&mPreset),
              (QStringList{QStringLiteral("1/4"), QString(), QStringLiteral("2"), QString()}));
    EXPECT_EQ(Tebil::routedOutputsText(mPreset, inAddr(0)), QStringLiteral("1/4"));
}

TEST_F(OutputRouting, ChannelOutputMapOrder)
{
    setRouting(mPreset, 2, {0, 0, 0, 1, 0});
    // Input 0 gets outputs 0, 1, 2 and 4. Three of them share component channel 1, so the order
    // among equal keys can be observed.
    const int ids[] = {1, 0, 1, 0, 1};
    for (int j = 0; j < 5; ++j)
        mPreset.setValue(outAddr(j).child(QStringLiteral("speaker-component-channel-id")), ids[j]);

    const QMultiMap<int, TIAddr> map = Tebil::Amp2::channelOutputMap(mPreset, inAddr(0));
    QList<std::pair<int, TIAddr>> entries;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        entries.append({it.key(), it.value()});
    // Outputs with the same key are expected in ascending order. QMultiMap iterates the latest
    // inserted value of a key first, so inserting the outputs in ascending order would give the
    // reverse.
    const QList<std::pair<int, TIAddr>> expected{{0, outAddr(1)}, {1, outAddr(0)}, {1, outAddr(2)}, {1, outAddr(4)}};
    EXPECT_EQ(entries, expected);

    const QMap<int, TIAddr> single = Tebil::Amp2::componentChannelOutputs(mPreset, inAddr(0));
    // With one output per component channel, the highest output wins: channel 1 gives output 4,
    // not 0 or 2.
    EXPECT_EQ(single, (QMap<int, TIAddr>{{0, outAddr(1)}, {1, outAddr(4)}}));
    EXPECT_TRUE(Tebil::Amp2::channelOutputMap(mPreset, inAddr(1)).contains(0));
}

TEST_F(OutputRouting, AlignInputsToOutputs)
{
    struct Case
    {
        int inputs;
        QList<int> refs;
        QList<int> order;
        QList<int> refsAfter;
        QStringList names;
    };
    // Entry j of the order is the old index of the input that ends up at position j. An input goes
    // to the first output that refers to it, and the other positions take unused inputs from the
    // highest index down. In the first row input 0 goes to position 0 and input 1 to position 3,
    // so positions 1 and 2 take the unused 3 and 2. In the last row four inputs are cut to the two
    // outputs before that, which gives 1, 0.
    const Case cases[] = {
        {2, {0, 0, 255, 1}, {0, 3, 2, 1}, {0, 0, 255, 3}, {"in0", "", "", "in1"}},
        // A dangling reference keeps its value but takes a free input.
        {3, {2, 9, 2, 0}, {2, 3, 1, 0}, {0, 9, 0, 3}, {"in2", "", "in1", "in0"}},
        {4, {255, 255}, {1, 0}, {255, 255}, {"in1", "in0"}},
    };
    for (const Case &c : cases) {
        Tebik::DPreset preset(mDescription.get());
        setRouting(preset, c.inputs, c.refs);
        // The names show that the contents of an input move with it and not just its index.
        nameInputs(preset);
        EXPECT_EQ(Tebil::alignInputsToOutputs(preset), c.order);
        EXPECT_EQ(refsOf(preset), c.refsAfter);
        EXPECT_EQ(inputNames(preset), c.names);
    }
}

TEST_F(OutputRouting, RemoveUnreferencedInputs)
{
    setRouting(mPreset, 4, {1, 3, 255, 1});
    nameInputs(mPreset);
    QSignalSpy structure(&mPreset, &Tebik::DPreset::structureChanged);
    // Input 0 is the one removed: 1 and 3 are referenced, and 2 is protected by the argument. The
    // rest move down by one, so references 1 and 3 become 0 and 2, and the returned address is the
    // new place of the kept input.
    EXPECT_EQ(Tebil::removeUnreferencedInputs(mPreset, inAddr(2)), inAddr(1));
    EXPECT_EQ(refsOf(mPreset), (QList<int>{0, 2, 255, 0}));
    EXPECT_EQ(inputNames(mPreset), (QStringList{"in1", "in2", "in3"}));
    // The removal must reach listeners as one structure change.
    EXPECT_EQ(structure.count(), 1);

    // Nothing to remove: kept comes back unchanged, and an empty kept is allowed.
    EXPECT_EQ(Tebil::removeUnreferencedInputs(mPreset, inAddr(1)), inAddr(1));
    // Without a protected input, the unreferenced "in2" is removed as well, and reference 2 drops
    // to 1.
    EXPECT_EQ(Tebil::removeUnreferencedInputs(mPreset, TIAddr()), TIAddr());
    EXPECT_EQ(refsOf(mPreset), (QList<int>{0, 1, 255, 0}));
    EXPECT_EQ(inputNames(mPreset), (QStringList{"in1", "in3"}));
}

TEST_F(OutputRouting, ResetChannelUnroutesItsOutputs)
{
    setRouting(mPreset, 2, {1, 0, 1});
    nameInputs(mPreset);
    mPreset.setValue(inAddr(1).child(QStringLiteral("mute")), true);
    Tebil::resetChannel(mPreset, inAddr(1));
    // The input stays in place with its values reset, so the indices of the other inputs and the
    // reference to input 0 remain valid.
    EXPECT_EQ(refsOf(mPreset), (QList<int>{255, 0, 255}));
    EXPECT_EQ(inputNames(mPreset), (QStringList{"in0", ""}));
    EXPECT_FALSE(mPreset.value(inAddr(1).child(QStringLiteral("mute"))).toBool());
}

// One assignment of a speaker's channels to outputs: the references before it, the input and the
// number of speaker channels, then the expected result, references and component channel ids.
struct XoverCase
{
    const char *what;
    QList<int> refs;
    int channel;
    int speakerChannels;
    bool routed;
    QList<int> refsAfter;
    QList<int> idsAfter;
};

// The base is already a test fixture, so the parameter comes in through WithParamInterface;
// TestWithParam would bring in a second Test base.
class OutputRoutingXover : public OutputRouting, public ::testing::WithParamInterface<XoverCase>
{
};

TEST_P(OutputRoutingXover, AssignsOutputGroup)
{
    const XoverCase &c = GetParam();
    setRouting(mPreset, 3, c.refs);
    // Ids start at 3, so an output that is not touched can be told from one that was assigned or
    // released, except where the fourth channel itself gets id 3.
    for (int j = 0; j < c.refs.size(); ++j)
        mPreset.setValue(outAddr(j).child(QStringLiteral("speaker-component-channel-id")), 3);
    Tebik::XoverPresetInfoProvider::Info info;
    // The number of categories stands for the number of speaker channels.
    for (int k = 0; k < c.speakerChannels; ++k)
        info.channelCategories.append(3);
    EXPECT_EQ(Tebil::assignOutputsForXover(mPreset, inAddr(c.channel), info, false), c.routed);
    EXPECT_EQ(refsOf(mPreset), c.refsAfter);
    QList<int> ids;
    for (int j = 0; j < c.refs.size(); ++j)
        ids.append(channelId(j));
    EXPECT_EQ(ids, c.idsAfter);
    for (int j = 0; j < c.refs.size(); ++j)
        EXPECT_FALSE(outputMuted(j));
}

// The channel's own outputs and unrouted ones are available, and a group that includes an owned
// output is preferred: owning output 2 selects 2 and 3 although 0 and 1 are free. Owned outputs
// outside the new group are released, which sets the reference to 255 and the id to 0. This
// release also happens when no group fits, as in the row with five channels, while outputs of
// other inputs keep their values.
INSTANTIATE_TEST_SUITE_P(
    OutputRouting, OutputRoutingXover,
    ::testing::Values(
        XoverCase{"owned 2 only, two channels", {255, 255, 0, 255}, 0, 2, true, {255, 255, 0, 0}, {3, 3, 0, 1}},
        XoverCase{"outside owned by the channel", {255, 1, 0, 255}, 0, 2, true, {255, 1, 0, 0}, {3, 3, 0, 1}},
        XoverCase{"owns 0 and 1, one channel", {0, 0, 255, 255}, 0, 1, true, {0, 255, 255, 255}, {0, 0, 3, 3}},
        XoverCase{"first free single", {1, 255, 255, 2}, 0, 1, true, {1, 0, 255, 2}, {3, 0, 3, 3}},
        XoverCase{"four into four", {0, 255, 0, 255}, 0, 4, true, {0, 0, 0, 0}, {0, 1, 2, 3}},
        XoverCase{"five channels", {0, 0, 1, 255}, 0, 5, false, {255, 255, 1, 255}, {0, 0, 3, 3}},
        XoverCase{"no channels", {0, 255}, 0, 0, false, {255, 255}, {0, 3}},
        XoverCase{"all taken", {1, 2, 1, 2}, 0, 2, false, {1, 2, 1, 2}, {3, 3, 3, 3}},
        // Groups naming outputs the preset lacks are skipped, nothing is written.
        XoverCase{"two outputs, two channels, taken", {1, 1}, 0, 2, false, {1, 1}, {3, 3}},
        XoverCase{"two outputs, four channels", {0, 255}, 0, 4, false, {255, 255}, {0, 3}},
        XoverCase{"three outputs, three channels", {255, 0, 255}, 0, 3, true, {0, 0, 0}, {0, 1, 2}},
        XoverCase{"one output, one channel", {1}, 0, 1, false, {1}, {3}},
        XoverCase{"one output, free", {255}, 2, 1, true, {2}, {0}}),
    [](const ::testing::TestParamInfo<XoverCase> &info) { return "case" + std::to_string(info.index); });

TEST_F(OutputRouting, AssignWithMuteMutesRoutedOutputs)
{
    // Output 1 belongs to the other input, which blocks the pair 0 and 1, so the speaker gets
    // outputs 2 and 3. The mute reaches just these two.
    setRouting(mPreset, 2, {255, 1, 255, 255});
    Tebik::XoverPresetInfoProvider::Info info;
    info.channelCategories = {3, 7};
    EXPECT_TRUE(Tebil::assignOutputsForXover(mPreset, inAddr(0), info, true));
    EXPECT_EQ(refsOf(mPreset), (QList<int>{255, 1, 0, 0}));
    EXPECT_EQ((QList<bool>{outputMuted(0), outputMuted(1), outputMuted(2), outputMuted(3)}),
              (QList<bool>{false, false, true, true}));
}

TEST_F(OutputRouting, ChannelDisplayName)
{
    setRouting(mPreset, 3, {2, 0, 2});
    // The prefix is either the letter of the input or the one-based numbers of its outputs. An
    // input without outputs keeps the colon after an empty prefix, and without a preset the letter
    // still appears but the name is empty.
    EXPECT_EQ(Tebil::channelDisplayName(&mPreset, inAddr(2), false), QStringLiteral("C: "));
    EXPECT_EQ(Tebil::channelDisplayName(&mPreset, inAddr(2), true), QStringLiteral("1/3: "));
    nameInputs(mPreset);
    EXPECT_EQ(Tebil::channelDisplayName(&mPreset, inAddr(0), false), QStringLiteral("A: in0"));
    EXPECT_EQ(Tebil::channelDisplayName(&mPreset, inAddr(1), true), QStringLiteral(": in1"));
    EXPECT_EQ(Tebil::channelDisplayName(nullptr, inAddr(1), false), QStringLiteral("B: "));
}

TEST_F(OutputRouting, CopyEqBandsUpToTheAllowedCount)
{
    setRouting(mPreset, 1, {0});
    Tebik::DPreset source(mDescription.get());
    setRouting(source, 1, {0});
    // The source output has 30 bands but the input takes 24, so the last six are dropped. The band
    // values depend on the index, which would expose a shifted or reordered copy.
    source.setChildCount(outAddr(0), QStringLiteral("eq"), 30);
    for (int b = 0; b < 30; ++b) {
        const TIAddr band = outAddr(0).child(QStringLiteral("eq"), b);
        source.setValue(band.child(QStringLiteral("frequency")), 100.0 + b);
        source.setValue(band.child(QStringLiteral("eqtype")), b % 11);
        source.setValue(band.child(QStringLiteral("active")), b % 2 == 0);
    }
    Tebil::copyEqBandsFrom(source, outAddr(0), mPreset, inAddr(0));
    ASSERT_EQ(mPreset.childCount(inAddr(0), QStringLiteral("eq")), 24);
    for (int b = 0; b < 24; ++b) {
        const TIAddr band = inAddr(0).child(QStringLiteral("eq"), b);
        EXPECT_DOUBLE_EQ(mPreset.value(band.child(QStringLiteral("frequency"))).toDouble(), 100.0 + b);
        EXPECT_EQ(mPreset.value(band.child(QStringLiteral("eqtype"))).toInt(), b % 11);
        EXPECT_EQ(mPreset.value(band.child(QStringLiteral("active"))).toBool(), b % 2 == 0);
    }

    // Fewer bands shrink the destination.
    Tebil::copyEqBands(source.item(outAddr(0))->children(QStringLiteral("eq")).mid(0, 3), mPreset, inAddr(0));
    EXPECT_EQ(mPreset.childCount(inAddr(0), QStringLiteral("eq")), 3);
}

} // namespace


namespace {

// The same operations on the shipped global preset description.
TEST(OutputRoutingShipped, GlobalPresetRoundOfChanges)
{
    static const Tebil::DCRUniversal repo;
    const std::unique_ptr<Tebik::DPreset> preset = Tebil::createDefaultPresetForType(
        &repo, Tebik::DeviceSpecMini(1, Tebik::DeviceTypeId(176), {1}));
    ASSERT_EQ(ZuvTest::refsOf(*preset), (QList<int>{255, 255, 255, 255, 255, 255, 255, 255, 255, 255}));
    // With all outputs unrouted, the positions are filled from the highest input down, which gives
    // the reversed order. The steps below build on each other, so their sequence matters.
    EXPECT_EQ(Tebil::alignInputsToOutputs(*preset), (QList<int>{9, 8, 7, 6, 5, 4, 3, 2, 1, 0}));
    EXPECT_EQ(Tebil::inputCount(*preset), 10);

    Tebik::XoverPresetInfoProvider::Info twoWay;
    twoWay.channelCategories = {3, 7};
    EXPECT_TRUE(Tebil::assignOutputsForXover(*preset, ZuvTest::inAddr(1), twoWay, true));
    // Outputs 0 and 1 are the first free pair. They now refer to input 1, which the mute, name and
    // removal checks below rely on.
    EXPECT_EQ(ZuvTest::refsOf(*preset).mid(0, 3), (QList<int>{1, 1, 255}));
    const Tebil::Amp2::MuteStates states = Tebil::Amp2::MuteStates::fromPreset(*preset, ZuvTest::inAddr(1));
    EXPECT_TRUE(states.areAllOutputsMuted());
    EXPECT_EQ(states.outputMutes().size(), 2);

    Tebil::writeSpeakerPresetRef(*preset, ZuvTest::inAddr(1).child(QStringLiteral("speaker-preset-ref")),
                                 {QStringLiteral("p"), QStringLiteral("c"), QStringLiteral("b.l")});
    EXPECT_EQ(Tebil::speakerPresetRefs(*preset),
              (QList<Tebik::XoverPresetId>{{QStringLiteral("p"), QStringLiteral("c"), QStringLiteral("b.l")}}));
    preset->setValue(ZuvTest::inAddr(1).child(QStringLiteral("name")), QStringLiteral("Main"));
    EXPECT_EQ(Tebil::channelDisplayName(preset.get(), ZuvTest::inAddr(1), true), QStringLiteral("1/2: Main"));

    // Nine of the ten inputs have no output and are removed. Input 1 becomes input 0, and the two
    // references follow it from 1 to 0.
    EXPECT_EQ(Tebil::removeUnreferencedInputs(*preset, Tebik::TIAddr()), Tebik::TIAddr());
    EXPECT_EQ(Tebil::inputCount(*preset), 1);
    EXPECT_EQ(ZuvTest::refsOf(*preset).mid(0, 3), (QList<int>{0, 0, 255}));
}

} // namespace
