// The channel answers of custom-control connections, read from the live
// presets that the real device manager's sync managers hold for a simulated
// second-generation amplifier and a type-154 amplifier module.
#include "localampfixture.h"

#include "tebil/cus/presethelper.h"

#include "tebik/preset/util/exception.h"
#include "tebik/preset/tree/presetdescription.h"

using namespace LocalAmps;
using Tebil::Cus::makePresetHelper;
using Tebil::Cus::PresetHelper;

namespace {

class PresetHelperTest : public LocalAmpFixture
{
protected:
    // Base classes are constructed before these members, so add can already register the devices
    // here.
    Tebik::Device &amp2 = add(makeAmp2(0x5EED0401u));
    ManagerTest::Module &module = add(makeModule(0x5EED0402u));

    // ASSERT_TRUE leaves the function it stands in and cannot be used in a constructor. When it
    // fails here, GoogleTest skips the test body.
    void SetUp() override
    {
        ASSERT_TRUE(syncPreset(amp2));
        // The module's manager rebuilds its preset from a stored base preset the simulation lacks;
        // it is given the running preset directly.
        ampManager(module)->preset()->assign(*module.livePreset(), true);
    }
};

TEST_F(PresetHelperTest, IsMadeOnlyForTheTwoAmplifierFamilies)
{
    // The temporary helper lives until the end of the full expression, long enough for the cast
    // result to be turned into a bool.
    EXPECT_TRUE(dynamic_cast<Tebil::Cus::PresetHelperAmp2 *>(makePresetHelper(amp2Manager(amp2)).get()));
    EXPECT_TRUE(dynamic_cast<Tebil::Cus::PresetHelperAmp *>(makePresetHelper(ampManager(module)).get()));
    // The result can be null, for no manager as well as for an object that is neither amplifier
    // family's sync manager, so callers have to check it before use.
    EXPECT_EQ(makePresetHelper(nullptr), nullptr);
    EXPECT_EQ(makePresetHelper(&cus), nullptr);
}

TEST_F(PresetHelperTest, ModuleOutputsCountOnlyWhileSwitchedActiveAndInputsWheneverTheyExist)
{
    Tebik::DPreset *preset = ampManager(module)->preset();
    // The shipped module description gives outputs no "active" item: a missing one counts as switched off.
    ASSERT_TRUE(preset->contains(outputAddr(0)));
    // This guards the precondition of the first row: if the description gained the item, output 0
    // could be switched on and the expected false would no longer follow.
    ASSERT_FALSE(preset->contains(outputAddr(0).child(QStringLiteral("active"))));
    const std::unique_ptr<PresetHelper> helper = makePresetHelper(ampManager(module));

    // For a module, usable and active always agree in these rows, so one column serves both
    // checks. Index 60 and the made-up path are channels the preset lacks, and they answer false
    // instead of throwing.
    const struct
    {
        Tebik::TIAddr channel;
        bool usable;
    } cases[] = {
        {outputAddr(0), false},
        {inputAddr(0), true},
        {inputAddr(60), false},
        {outputAddr(60), false},
        {Tebik::TIAddr{QStringLiteral("device"), QStringLiteral("nothing")}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.channel.toString().toStdString());
        EXPECT_EQ(helper->isChannelUsable(c.channel), c.usable);
        EXPECT_EQ(helper->isChannelActive(c.channel), c.usable);
    }
    // Indexes count from 0 and the names from 1, so input 2 is "Input 3".
    EXPECT_EQ(helper->channelName(inputAddr(2)), "Input 3");
    EXPECT_EQ(helper->channelName(outputAddr(0)), "Output 1");
    // A module offers the bands its preset already holds, so the answer is the plain child count.
    // The second-generation helper answers with what is still free instead.
    EXPECT_EQ(helper->availableEqBands(inputAddr(0)), preset->childCount(inputAddr(0), QStringLiteral("eq")));
}

TEST_F(PresetHelperTest, ModuleChannelsAreWatchedThroughTheBasePresetOnly)
{
    Tebik::DPreset *preset = ampManager(module)->preset();
    const std::unique_ptr<PresetHelper> helper = makePresetHelper(ampManager(module));
    QObject context;
    int calls = 0;
    const QList<QMetaObject::Connection> connections = helper->watchChannels(&context, [&] { ++calls; });
    ASSERT_EQ(connections.size(), 1);
    // Only the first of these two signals may reach the callback. A change of gain says nothing
    // about which channels exist, so the count stays at 1.
    Q_EMIT preset->valueChanged(Tebik::TIAddr{QStringLiteral("device"), QStringLiteral("base-preset")});
    Q_EMIT preset->valueChanged(inputAddr(0).child(QStringLiteral("gain")));
    EXPECT_EQ(calls, 1);
}

TEST_F(PresetHelperTest, SecondGenerationInputsAreNamedByRoutingAndNameUnlessInactiveOrNameless)
{
    Tebik::DPreset *preset = amp2Manager(amp2)->preset();
    // The routing below names input 3 and fills four outputs, so the preset needs at least four of
    // each.
    ASSERT_GE(preset->childCount(Tebik::TIAddr{QStringLiteral("device")}, QStringLiteral("input")), 4);
    ASSERT_GE(preset->childCount(Tebik::TIAddr{QStringLiteral("device")}, QStringLiteral("output")), 4);
    // Outputs 1 and 2 from input 0, output 3 from input 1 and output 4 from input 3: input 2 is inactive.
    route(amp2, {0, 0, 1, 3});
    preset->setValue(inputAddr(0).child(QStringLiteral("name")), QStringLiteral("Left"), false);
    preset->setValue(inputAddr(3).child(QStringLiteral("name")), QStringLiteral("Sub"), false);
    const std::unique_ptr<PresetHelper> helper = makePresetHelper(amp2Manager(amp2));

    // The prefix lists the outputs an input feeds, counted from 1. The first two routing entries
    // are 0, so input 0 becomes "1/2", and the fourth entry is 3, so input 3 becomes "4".
    EXPECT_EQ(helper->channelName(inputAddr(0)), "1/2: Left");
    EXPECT_EQ(helper->channelName(inputAddr(3)), "4: Sub");
    EXPECT_EQ(helper->channelName(inputAddr(2)), "<inactive channel #3>");
    // Usable and active differ here: input 2 exists but feeds no output, so it is usable without
    // being active. Input 40 does not exist and is neither.
    EXPECT_TRUE(helper->isChannelUsable(inputAddr(2)));
    EXPECT_FALSE(helper->isChannelActive(inputAddr(2)));
    EXPECT_TRUE(helper->isChannelActive(inputAddr(1)));
    EXPECT_FALSE(helper->isChannelUsable(inputAddr(40)));
    EXPECT_FALSE(helper->isChannelActive(inputAddr(40)));

    // The description requires a name on every input: only a channel the preset lacks has none.
    EXPECT_EQ(helper->channelName(inputAddr(40)), "<channel #41>");
}

TEST_F(PresetHelperTest, SecondGenerationEqBandsAreWhatTheDescriptionLeavesAndAMissingChannelThrows)
{
    Tebik::DPreset *preset = amp2Manager(amp2)->preset();
    // The limit comes from the description rather than from a number in the test. With 2 bands in
    // use, max - 2 are left, and with all in use, 0.
    const int max = preset->description()->maxChildren(QStringLiteral("input"), QStringLiteral("eq"));
    ASSERT_GT(max, 0);
    const std::unique_ptr<PresetHelper> helper = makePresetHelper(amp2Manager(amp2));
    // The same helper answers after each change, so it has to read the preset anew on every call.
    for (int used : {0, 2, max}) {
        preset->setChildCount(inputAddr(1), QStringLiteral("eq"), used);
        EXPECT_EQ(helper->availableEqBands(inputAddr(1)), max - used) << used;
    }
    // Unlike isChannelUsable, which answers false for a missing channel, this call throws, so
    // callers have to make sure the channel exists first.
    EXPECT_THROW(helper->availableEqBands(inputAddr(40)), Tebik::ChildNotFoundError);
}

TEST_F(PresetHelperTest, SecondGenerationChannelsAreWatchedThroughWholeAndStructuralChanges)
{
    Tebik::DPreset *preset = amp2Manager(amp2)->preset();
    // The callback holds a reference to the counter, which therefore has to outlive the context
    // and its connections.
    int calls = 0;
    {
        QObject context;
        const std::unique_ptr<PresetHelper> helper = makePresetHelper(amp2Manager(amp2));
        const QList<QMetaObject::Connection> connections = helper->watchChannels(&context, [&] { ++calls; });
        EXPECT_EQ(connections.size(), 2);
        preset->setChildCount(inputAddr(0), QStringLiteral("eq"), 1);
        // A single change of the child count may call back more than once, so the total is taken
        // here and the following steps are measured from it.
        const int afterStructure = calls;
        EXPECT_GE(afterStructure, 1);
        Q_EMIT preset->presetChanged();
        EXPECT_EQ(calls, afterStructure + 1);
        // A plain value change does not call back, not even a new name, although channelName shows
        // it.
        preset->setValue(inputAddr(0).child(QStringLiteral("name")), QStringLiteral("x"), false);
        EXPECT_EQ(calls, afterStructure + 1);
    }
    // The connections end with their context.
    const int before = calls;
    // Qt drops a connection when its context object is destroyed, which happened at the end of the
    // block. Without that, this signal would still run the callback.
    Q_EMIT preset->presetChanged();
    EXPECT_EQ(calls, before);
}

} // namespace
