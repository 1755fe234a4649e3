// Address sets of presets and the comparisons and merges built on them, on
// presets of the embedded descriptions.

#include "tebil/scenario/presets/presetaddresssets.h"

#include "tebil/devpresets/outputlayout.h"
#include "tebil/devpresets/userpresets/pup.h"

#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/util/exception.h"
#include "tebik/preset/tree/treeitem.h"
#include "tebik/preset/tree/treeitemdescription.h"

#include "userpresetfixture.h"
#include "logcapture.h"
#include "testutil.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>

using namespace DevPresetTest;
using Tebik::DPreset;

namespace {

class PresetAddressSets : public DevPresets
{
protected:
    //! A preset of the type whose input 0 and output 0 hold n EQ bands each where their count may vary,
    //! and output 0 one crossover filter where it may have one.
    std::unique_ptr<DPreset> withEqs(int configType, int n = 4)
    {
        auto p = preset(configType);
        const auto resize = [&p](const char *channel, const QString &tag, int count) {
            if (!p->contains(addr(channel)))
                return;
            // Only a count that may vary is changed, and it is capped at the maximum of the
            // description. A type with a fixed number of children keeps it, and a kind of child
            // the channel does not have is left alone.
            const auto spec = p->item(addr(channel))->description()->childSpec(tag);
            if (spec.child && spec.minElements < spec.maxElements)
                p->setChildCount(addr(channel), tag, std::min(count, spec.maxElements));
        };
        resize("/device/input", QStringLiteral("eq"), n);
        resize("/device/output", QStringLiteral("eq"), n);
        resize("/device/output", QStringLiteral("filter"), 1);
        return p;
    }

    //! A value other than the one at the address, of the item's kind.
    static QVariant otherValue(const DPreset &p, const char *address)
    {
        const QVariant v = get(p, address);
        // The result has to differ from the stored value for each kind: false becomes true, text
        // gains an x, and a number goes up by one, so -3 gives -2. Numbers come back as double
        // whatever their stored type.
        switch (v.userType()) {
        case QMetaType::Bool:
            return !v.toBool();
        case QMetaType::QString:
            return v.toString() + QStringLiteral("x");
        default:
            return v.toDouble() + 1.0;
        }
    }
};

} // namespace

// Presets are compatible when they agree at the user preset addresses of their type, so the same
// change can fall either way: muting output 0 matters for 6501 but not for 252.
TEST_F(PresetAddressSets, CompatibilityFollowsTheUserPresetAddressesOfTheType)
{
    const struct
    {
        int type;
        const char *changed;
        bool compatible;
    } cases[] = {
        {6501, "/device/input[0]/eq[3]/gain", false},
        {6501, "/device/output[0]/mute", false},
        {6501, "/device/input[0]/delay", false},
        {6501, "/device/base/preset-idx", false},
        {6501, "/device/name", true},
        {6501, "/device/output[0]/filter[0]/frequency", true},
        {4001, "/device/name", false},
        {4001, "/device/analog-gain", false},
        {252, "/device/filterset-id", false},
        {252, "/device/output[0]/band-peaklimiter[1]/powerthreshold", false},
        {252, "/device/input/fir", false},
        {252, "/device/name", true},
        {252, "/device/output[0]/mute", true},
        {251, "/device/beam-blob", false},
        {251, "/device/output[0]/eq[2]/frequency", false},
        {251, "/device/xhardwareinput[0]/gain", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.type << " " << c.changed);
        // Four bands make eq[3] exist for the case that changes it, as the last one.
        const auto a = withEqs(c.type);
        const auto b = a->clone();
        // The clone has to start out compatible, so that a false result afterwards can come only
        // from the one changed value.
        ASSERT_TRUE(Tebil::Dad::presetCompatibility(*a, *b));
        set(*b, c.changed, otherValue(*b, c.changed));
        EXPECT_EQ(Tebil::Dad::presetCompatibility(*a, *b), c.compatible);
        EXPECT_EQ(Tebil::Dad::presetCompatibility(*b, *a), c.compatible);
    }

    // A missing EQ band is a difference too, and so is another configuration type.
    const auto a = withEqs(6501);
    const auto fewer = withEqs(6501, 3);
    EXPECT_FALSE(Tebil::Dad::presetCompatibility(*a, *fewer));
    const auto relabelled = a->clone();
    // The trees are identical and only the type id differs, so comparing the values alone would
    // not be enough.
    relabelled->setConfigTypeId(6500);
    EXPECT_FALSE(Tebil::Dad::presetCompatibility(*a, *relabelled));
}

TEST_F(PresetAddressSets, SpeakerPartsCoverTheComponentIdentityExceptForArrays)
{
    // A multi-component tree, compared once as its own type and once relabelled as an array preset.
    for (const int type : {252, 251}) {
        SCOPED_TRACE(type);
        const auto a = withEqs(252);
        // The tree is built as 252 in both rounds, so that the component identity is there to be
        // changed. The new type id changes only which addresses are compared, not the content.
        a->setConfigTypeId(type);
        const auto identity = a->clone();
        set(*identity, "/device/component-spec-mini/vendor-id", 7);
        EXPECT_EQ(Tebil::Dad::speakerPartsEqual(*a, *identity), type == 251);

        // Each change is made on a fresh clone, so an earlier difference cannot decide the next
        // comparison.
        const auto output = a->clone();
        set(*output, "/device/output[0]/maxw", 321.0);
        EXPECT_FALSE(Tebil::Dad::speakerPartsEqual(*a, *output));
        const auto beam = a->clone();
        set(*beam, "/device/filterset-id", QStringLiteral("other"));
        EXPECT_TRUE(Tebil::Dad::speakerPartsEqual(*a, *beam)) << "the filter set is not a speaker part";
    }
}

// A longer address does not match: output[3]/mute is in the set for 6501, but mute/x is not. A
// parent in the set does not make its children match either: for 4001 only /device itself matches,
// although a change below it, such as the name, still breaks compatibility.
TEST_F(PresetAddressSets, UserPresetAddressesMatchWholeAddressesOnly)
{
    const struct
    {
        int type;
        const char *address;
        bool matches;
    } cases[] = {
        {6501, "/device/output[3]/mute", true},         {6501, "/device/output[3]/mute/x", false},
        {6501, "/device/input[2]/eq[5]", true},         {6501, "/device/input[2]/eq[5]/gain", false},
        {6501, "/device/base/preset-idx", true},        {6501, "/device/base/name", false},
        {6501, "/device/output[0]/delay", true},        {6501, "/device/output[0]/fir", false},
        {4001, "/device", true},                        {4001, "/device/input[0]/gain", false},
        {251, "/device/input/fir", true},               {251, "/device/input[1]/fir", false},
        {251, "/device/component-spec-mini", false},    {252, "/device/component-spec-mini", true},
        {252, "/device/output[7]/band-peaklimiter[1]", true}, {252, "/device/output[7]/mute", false},
        {252, "/device/algorithm-version", true},       {360, "/device/input[1]/gain", true},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(Tebil::Dad::isUserPresetAddress(c.type, addr(c.address)), c.matches) << c.type << " " << c.address;
        EXPECT_EQ(Tebil::Dad::isSyncedAddress(c.type, addr(c.address)), c.matches);
    }
}

// --- user presets against their base ------------------------------------------------

namespace {

class UserPresetStatus : public UserPresets
{
protected:
    void SetUp() override
    {
        auto base = basePreset(2, 2);
        shapeEqs(*base, "/device/output[0]", "ss");
        set(*base, "/device/input[0]/gain", -3.0);
        mUser = userPreset();
        Tebil::Pup::adaptUserPreset(*mUser, *base);
        Tebil::Pup::restoreDefaultValues(*mUser, *base);
        // Ownership of the base passes to the context here, so this has to follow the two calls
        // that read it. The tests then reach it through basePreset() and can drop it with
        // setPreset(nullptr).
        mUserContext->setPreset(std::move(base));
    }

    std::unique_ptr<DPreset> mUser;
};

} // namespace

TEST_F(UserPresetStatus, StatusNameShowsTheBasePresetAndWhetherTheUserChangedIt)
{
    EXPECT_EQ(Tebil::Dad::presetStatusName(nullptr), QStringLiteral("UNAVAILABLE"));
    EXPECT_FALSE(Tebil::Dad::isModifiedFromBase(*mUser));
    EXPECT_EQ(Tebil::Dad::presetStatusName(mUser.get()), QStringLiteral("Base"));

    set(*mUser, "/device/output[0]/eq[1]/gain", 5.0);
    // From the first difference on, the status shows the name of the base with a star added.
    EXPECT_TRUE(Tebil::Dad::isModifiedFromBase(*mUser));
    EXPECT_EQ(Tebil::Dad::presetStatusName(mUser.get()), QStringLiteral("Base*"));
    EXPECT_DOUBLE_EQ(get(*mUser, "/device/output[0]/eq[1]/gain").toDouble(), 5.0) << "the check works on a clone";

    // A difference outside what a user preset holds does not count.
    set(*mUser, "/device/output[0]/eq[1]/gain", get(*mUserContext->basePreset(), "/device/output[0]/eq[1]/gain"));
    set(*mUser, "/device/name", QStringLiteral("renamed"));
    EXPECT_EQ(Tebil::Dad::presetStatusName(mUser.get()), QStringLiteral("Base"));

    // An inconsistent preset counts as modified: a third EQ where the base releases two.
    mUser->setChildCount(addr("/device/output[0]"), QStringLiteral("eq"), 3);
    // The capture starts before the check because the check itself writes the warning. The
    // mismatch of three bands against two ends in a plain true, not in an exception that reaches
    // the caller.
    ZuvTest::LogCapture log;
    EXPECT_TRUE(Tebil::Dad::isModifiedFromBase(*mUser));
    EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("Trying to check dirty state, but device is inconsistent: "
                                                          "UP has 3 filters, 2 expected")))
        << log.lines().join('\n').toStdString();
    EXPECT_EQ(Tebil::Dad::presetStatusName(mUser.get()), QStringLiteral("Base*"));

    // Without a base preset nothing shows as modified.
    mUserContext->setPreset(nullptr);
    // The third EQ is still there, so the result is false because there is nothing to compare
    // with, not because the preset matches again.
    EXPECT_FALSE(Tebil::Dad::isModifiedFromBase(*mUser));
    EXPECT_EQ(Tebil::Dad::presetStatusName(mUser.get()), QStringLiteral("NO BASE PRESET"));
}

// --- user settings carried into another preset --------------------------------------

TEST_F(PresetAddressSets, UserSettingsReplaceEqsAndLevelsOnlyWhenTheyDiffer)
{
    const auto source = withEqs(6501);
    const auto target = source->clone();
    set(*target, "/device/name", QStringLiteral("device"));
    set(*target, "/device/output[0]/filter[0]/frequency", 140.0);

    // The target already differs in name and filter frequency, yet both calls must report no
    // change, since neither value is carried over. The spy shows that no change was even
    // announced.
    QSignalSpy aboutToChange(target.get(), &DPreset::presetAboutToChange);
    EXPECT_FALSE(Tebil::Dad::applyUserSettings(*source, *target));
    EXPECT_FALSE(Tebil::Dad::mergeIntoDevicePreset(*source, *target));
    EXPECT_EQ(aboutToChange.count(), 0) << "an equal source leaves the target untouched";

    // The source now has six bands against the target's four, so bands have to be added and not
    // only values copied: band 5, whose gain is set next, does not exist in the target yet.
    source->setChildCount(addr("/device/output[0]"), QStringLiteral("eq"), 6);
    set(*source, "/device/output[0]/eq[5]/gain", 4.5);
    set(*source, "/device/input[0]/mute", true);
    set(*source, "/device/output[0]/gain", -7.0);
    set(*source, "/device/name", QStringLiteral("scenario"));
    EXPECT_TRUE(Tebil::Dad::applyUserSettings(*source, *target));
    EXPECT_GT(aboutToChange.count(), 0);
    // The name and the filter frequency still differ, but neither is a user preset address of
    // 6501.
    EXPECT_TRUE(Tebil::Dad::presetCompatibility(*source, *target));
    EXPECT_EQ(target->childCount(addr("/device/output[0]"), QStringLiteral("eq")), 6);
    EXPECT_DOUBLE_EQ(get(*target, "/device/output[0]/eq[5]/gain").toDouble(), 4.5);
    EXPECT_TRUE(get(*target, "/device/input[0]/mute").toBool());
    EXPECT_EQ(get(*target, "/device/name").toString(), QStringLiteral("device")) << "outside the EQs and levels";
    EXPECT_DOUBLE_EQ(get(*target, "/device/output[0]/filter[0]/frequency").toDouble(), 140.0);
}

TEST_F(PresetAddressSets, ChannelGroupNamesFollowTheConfigurationType)
{
    const auto multi = preset(252);
    EXPECT_EQ(Tebil::Dad::channelGroupName(*multi, addr("/device/output[0]"), true), QStringLiteral("Speaker DSP"));

    const auto amplifier = preset(4001);
    // The second input has to exist before it can be named. Its index 1 shows as the letter B in
    // front of that name.
    amplifier->setChildCount(addr("/device"), QStringLiteral("input"), 2);
    set(*amplifier, "/device/input[1]/name", QStringLiteral("Sub"));
    EXPECT_EQ(Tebil::Dad::channelGroupName(*amplifier, addr("/device/input[1]"), false), QStringLiteral("B: Sub"));

    const auto user = preset(6501);
    EXPECT_EQ(Tebil::Dad::channelGroupName(*user, addr("/device/input[0]"), true),
              Tebil::channelName(*user, addr("/device/input[0]")));
    // Two empty names would also pass the comparison above, so the name is checked to hold some
    // text.
    EXPECT_FALSE(Tebil::Dad::channelGroupName(*user, addr("/device/input[0]"), true).isEmpty());
}
