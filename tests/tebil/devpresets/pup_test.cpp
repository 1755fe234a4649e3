/*
 * Checks the functions that shape a user preset after a base preset, compare the two and carry
 * values between them in both directions. The fixture builds and adapts a pair for each test,
 * which then fills or breaks it. applyToBasePreset writes user values into the base and
 * restoreDefaultValues goes the other way; both refuse shapes that do not match, so
 * adaptUserPreset has to run again when the base releases other items. Refusals are tested by
 * comparing text dumps of the whole target tree. The later tests cover the base reference, biquad
 * slots, input types and the round trip through the image.
 */
#include "userpresetfixture.h"

#include "tebil/devpresets/userpresets/pup.h"

#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/util/exception.h"
#include "tebik/preset/tree/treeitem.h"

#include <QRegularExpression>

using namespace DevPresetTest;

namespace {

int count(const Tebik::DPreset &preset, const char *parent, const char *tag)
{
    return preset.childCount(addr(parent), QString::fromLatin1(tag));
}

//! The whole tree, for checking that a failed operation changed nothing.
QString treeText(const Tebik::DPreset &preset)
{
    // Depth-first walk with its own stack. Siblings come out last to first, which does no harm
    // because both dumps of a comparison use the same order. Addresses and values are compared; a
    // changed context or config type would not show.
    QString text;
    QList<const Tebik::TreeItem *> stack{preset.root()};
    while (!stack.isEmpty()) {
        const Tebik::TreeItem *item = stack.takeLast();
        text += item->address().toString() + QLatin1Char('=') + item->value().toString() + QLatin1Char('\n');
        for (const Tebik::TreeItem *child : item->childItems())
            stack.append(child);
    }
    return text;
}

} // namespace

// SetUp gives each test a new pair. Changing mBase afterwards does not touch mUser: a test that
// wants them to match again calls adaptUserPreset itself, and one that wants a mismatch leaves the
// call out.
class Pup : public UserPresets
{
protected:
    //! Two inputs (input 0 releases 3 of 5 eqs), two outputs: output 0 released
    //! with 2 of 3 eqs and 1 of 2 filters, output 1 not released but with
    //! configurable limiters. The user preset is adapted to it.
    void SetUp() override
    {
        mBase = basePreset(2, 2);
        // The position in a flag string is the item's index and 's' marks a released one: "s-ss-"
        // releases eqs 0, 2 and 3, which become user eqs 0, 1 and 2.
        shapeEqs(*mBase, "/device/input[0]", "s-ss-");
        shapeEqs(*mBase, "/device/output[0]", "-ss");
        shapeFilters(*mBase, "/device/output[0]", "-s", {4, 6});
        set(*mBase, "/device/output[0]/is-special", true);
        set(*mBase, "/device/output[1]/limiter-configurable", true);
        mUser = userPreset();
        Tebil::Pup::adaptUserPreset(*mUser, *mBase);
    }

    std::unique_ptr<Tebik::DPreset> mBase;
    std::unique_ptr<Tebik::DPreset> mUser;
};

TEST_F(Pup, AdaptationShapesTheUserPresetAfterItsBase)
{
    EXPECT_EQ(count(*mUser, "/device", "input"), 2);
    EXPECT_EQ(count(*mUser, "/device", "stereo-link"), 1);
    EXPECT_EQ(count(*mUser, "/device/input[0]", "eq"), 3);
    EXPECT_EQ(count(*mUser, "/device/input[1]", "eq"), 0);
    EXPECT_EQ(count(*mUser, "/device", "output"), 2);

    EXPECT_TRUE(get(*mUser, "/device/output[0]/active").toBool());
    EXPECT_EQ(count(*mUser, "/device/output[0]", "eq"), 2);
    EXPECT_EQ(count(*mUser, "/device/output[0]", "filter"), 1);
    EXPECT_FALSE(get(*mUser, "/device/output[1]/active").toBool());
    // Limiters depend on limiter-configurable and not on the release: output 0 is released yet has
    // none of the five items, output 1 is not released yet has one of each.
    for (const char *tag : {"peaklimiter", "rmslimiter", "impedance", "maxw", "extgain"}) {
        EXPECT_EQ(count(*mUser, "/device/output[0]", tag), 0) << tag;
        EXPECT_EQ(count(*mUser, "/device/output[1]", tag), 1) << tag;
    }
    EXPECT_EQ(Tebil::Pup::verifyStructure(*mUser, *mBase), QString());
}

TEST_F(Pup, AdaptationKeepsValuesAndShrinks)
{
    set(*mUser, "/device/input[0]/eq[0]/frequency", 123.0);
    shapeEqs(*mBase, "/device/input[0]", "s");
    set(*mBase, "/device/output[1]/limiter-configurable", false);

    // The user preset already holds values here: eqs past the new count of one are dropped, while
    // eq 0 stays in place with its 123.
    Tebil::Pup::adaptUserPreset(*mUser, *mBase);

    EXPECT_EQ(count(*mUser, "/device/input[0]", "eq"), 1);
    EXPECT_DOUBLE_EQ(get(*mUser, "/device/input[0]/eq[0]/frequency").toDouble(), 123.0);
    EXPECT_EQ(count(*mUser, "/device/output[1]", "rmslimiter"), 0);
    EXPECT_EQ(Tebil::Pup::verifyStructure(*mUser, *mBase), QString());
}

TEST_F(Pup, ABaseWithMoreInputsThanAUserPresetHoldsIsRefusedBeforeAnyChange)
{
    const QString before = treeText(*mUser);
    // Four inputs are accepted in the restoring test, so five is the first count past that. The
    // refusal has to come before outputs or eqs are shaped, hence the comparison of whole trees.
    mBase->deviceItem()->setChildCount(QStringLiteral("input"), 5);
    EXPECT_THROW(Tebil::Pup::adaptUserPreset(*mUser, *mBase), Tebil::Pup::UserPresetError);
    EXPECT_EQ(treeText(*mUser), before);
}

struct VerifyCase
{
    const char *name;
    // A plain function pointer, so the lambdas in the case list must not capture anything. Both
    // presets are passed because a mismatch can be made on either side: Outputs enlarges the base,
    // the other cases change the user preset.
    void (*spoil)(Tebik::DPreset &user, Tebik::DPreset &base);
    const char *message;
};

// The fixture is combined with the parameter interface, so each case runs on its own newly adapted
// pair and a spoiled preset does not reach the next one.
class PupVerify : public Pup, public ::testing::WithParamInterface<VerifyCase>
{
};

TEST_P(PupVerify, TheFirstMismatchIsReported)
{
    GetParam().spoil(*mUser, *mBase);
    EXPECT_EQ(Tebil::Pup::verifyStructure(*mUser, *mBase), QString::fromLatin1(GetParam().message));
}

namespace {
void resize(Tebik::DPreset &preset, const char *parent, const char *tag, int n)
{
    preset.item(addr(parent))->setChildCount(QString::fromLatin1(tag), n);
}
void put(Tebik::DPreset &preset, const char *address, const QVariant &value)
{
    preset.item(addr(address))->setValue(value);
}
} // namespace

INSTANTIATE_TEST_SUITE_P(
    Cases, PupVerify,
    ::testing::Values(
        VerifyCase{"Inputs", [](Tebik::DPreset &u, Tebik::DPreset &) { resize(u, "/device", "input", 3); },
                   "verifyStructure: Input number mismatch"},
        VerifyCase{"Outputs", [](Tebik::DPreset &, Tebik::DPreset &b) { resize(b, "/device", "output", 3); },
                   "verifyStructure: Output number mismatch"},
        VerifyCase{"InputEqs", [](Tebik::DPreset &u, Tebik::DPreset &) { resize(u, "/device/input[1]", "eq", 1); },
                   "verifyStructure: EQ number mismatch on /device[0]/input[1]"},
        VerifyCase{"Released",
                   [](Tebik::DPreset &u, Tebik::DPreset &) { put(u, "/device/output[1]/active", true); },
                   "verifyStructure: active/user mismatch on /device[0]/output[1]"},
        VerifyCase{"OutputEqs", [](Tebik::DPreset &u, Tebik::DPreset &) { resize(u, "/device/output[0]", "eq", 3); },
                   "verifyStructure: EQ number mismatch on /device[0]/output[0]"},
        VerifyCase{"Filters",
                   [](Tebik::DPreset &u, Tebik::DPreset &) { resize(u, "/device/output[1]", "filter", 1); },
                   "verifyStructure: Filter number mismatch on /device[0]/output[1]"},
        VerifyCase{"FiltersBeforeLimiters",
                   [](Tebik::DPreset &u, Tebik::DPreset &) {
                       // Output 1 now has two mismatches, the filter count (1 against 0) and the
                       // missing extgain. The filter message shows that filters are compared
                       // before the limiter items.
                       resize(u, "/device/output[1]", "filter", 1);
                       resize(u, "/device/output[1]", "extgain", 0);
                   },
                   "verifyStructure: Filter number mismatch on /device[0]/output[1]"},
        VerifyCase{"InputsBeforeOutputs",
                   [](Tebik::DPreset &u, Tebik::DPreset &) {
                       // The output is spoiled first, but the message names the input: the order
                       // of checking decides, not the order of the changes.
                       resize(u, "/device/output[0]", "filter", 0);
                       resize(u, "/device/input[0]", "eq", 0);
                   },
                   "verifyStructure: EQ number mismatch on /device[0]/input[0]"},
        VerifyCase{"PeakLimiter",
                   [](Tebik::DPreset &u, Tebik::DPreset &) { resize(u, "/device/output[0]", "peaklimiter", 1); },
                   "verifyStructure: nPeaklimiter mismatch on /device[0]/output[0]"},
        VerifyCase{"RmsLimiter",
                   [](Tebik::DPreset &u, Tebik::DPreset &) { resize(u, "/device/output[1]", "rmslimiter", 0); },
                   "verifyStructure: nRmslimiter mismatch on /device[0]/output[1]"},
        VerifyCase{"Impedance",
                   [](Tebik::DPreset &u, Tebik::DPreset &) { resize(u, "/device/output[1]", "impedance", 0); },
                   "verifyStructure: nImpedance mismatch on /device[0]/output[1]"},
        VerifyCase{"Maxw", [](Tebik::DPreset &u, Tebik::DPreset &) { resize(u, "/device/output[1]", "maxw", 0); },
                   "verifyStructure: nMaxw mismatch on /device[0]/output[1]"},
        VerifyCase{"Extgain",
                   [](Tebik::DPreset &u, Tebik::DPreset &) { resize(u, "/device/output[1]", "extgain", 0); },
                   "verifyStructure: nExtgain mismatch on /device[0]/output[1]"}),
    [](const ::testing::TestParamInfo<VerifyCase> &info) { return std::string(info.param.name); });

TEST_F(Pup, ApplyingWritesTheUserValuesIntoTheReleasedItems)
{
    set(*mUser, "/device/name", QStringLiteral("Mine"));
    set(*mUser, "/device/input[1]/gain", -7.0);
    set(*mUser, "/device/output[0]/phase-inversion", true);
    set(*mUser, "/device/input[0]/eq[1]/frequency", 440.0);
    set(*mUser, "/device/input[0]/eq[2]/gain", 3.0);
    set(*mUser, "/device/output[0]/eq[0]/quality", 2.5);
    set(*mUser, "/device/output[0]/filter[0]/order", 3);
    set(*mUser, "/device/output[1]/rmslimiter/powerthreshold", 250.0);
    set(*mUser, "/device/output[1]/peaklimiter/active", true);
    set(*mUser, "/device/output[1]/maxw", 1234.0);
    set(*mUser, "/device/output[1]/impedance", 8.0);
    set(*mUser, "/device/output[1]/peaklimiter/powerthreshold", 400.0);
    set(*mBase, "/device/input[0]/eq[1]/frequency", 99.0);

    Tebil::Pup::applyToBasePreset(*mUser, *mBase);

    EXPECT_EQ(get(*mBase, "/device/name").toString(), QStringLiteral("Mine"));
    EXPECT_DOUBLE_EQ(get(*mBase, "/device/input[1]/gain").toDouble(), -7.0);
    EXPECT_TRUE(get(*mBase, "/device/output[0]/phase-inversion").toBool());
    // User eq k sits on the base's k-th released eq; the others keep their values.
    EXPECT_DOUBLE_EQ(get(*mBase, "/device/input[0]/eq[2]/frequency").toDouble(), 440.0);
    EXPECT_DOUBLE_EQ(get(*mBase, "/device/input[0]/eq[3]/gain").toDouble(), 3.0);
    // Base eq 1 is withheld, so its 99 has to survive although user eq 1 carries 440; that one
    // lands on base eq 2.
    EXPECT_DOUBLE_EQ(get(*mBase, "/device/input[0]/eq[1]/frequency").toDouble(), 99.0);
    // The flags "-ss" withhold eq 0, so user eq 0 lands on base eq 1. Filter 0 is withheld by "-s"
    // and shifts in the same way.
    EXPECT_DOUBLE_EQ(get(*mBase, "/device/output[0]/eq[1]/quality").toDouble(), 2.5);
    EXPECT_EQ(get(*mBase, "/device/output[0]/filter[1]/order").toInt(), 3);
    // The user's single limiters stand for band 0 of the base. The RMS threshold is carried over
    // as a power, 250 to 250, unlike the peak threshold checked last.
    EXPECT_DOUBLE_EQ(get(*mBase, "/device/output[1]/band-rmslimiter[0]/powerthreshold").toDouble(), 250.0);
    EXPECT_TRUE(get(*mBase, "/device/output[1]/band-peaklimiter[0]/active").toBool());
    EXPECT_DOUBLE_EQ(get(*mBase, "/device/output[1]/maxw").toDouble(), 1234.0);
    // The base band keeps its threshold as a peak voltage into the output's load.
    EXPECT_DOUBLE_EQ(get(*mBase, "/device/output[1]/impedance").toDouble(), 8.0);
    // A power of 400 into an impedance of 8 becomes sqrt(2 * 400 * 8) = sqrt(6400) = 80.
    EXPECT_DOUBLE_EQ(get(*mBase, "/device/output[1]/band-peaklimiter[0]/threshold-vpk").toDouble(), 80.0);
}

TEST_F(Pup, RestoringGivesTheUserPresetTheBaseValues)
{
    set(*mBase, "/device/input[0]/gain", -2.0);
    set(*mBase, "/device/input[1]/gain", -5.0);
    set(*mBase, "/device/input[0]/eq[3]/gain", -4.0);
    set(*mBase, "/device/output[0]/filter[1]/frequency", 80.0);
    set(*mBase, "/device/output[1]/band-peaklimiter[0]/threshold-vpk", 80.0);
    set(*mBase, "/device/output[1]/impedance", 8.0);
    set(*mBase, "/device/output[1]/extgain", 32.0);
    set(*mUser, "/device/input[0]/eq[2]/gain", 6.0);

    // Runs the mapping backwards over the same released items and overwrites what the user had
    // set: user eq 2 takes the -4 of base eq 3 in place of its own 6.
    Tebil::Pup::restoreDefaultValues(*mUser, *mBase);

    EXPECT_EQ(get(*mUser, "/device/name").toString(), QStringLiteral("Base"));
    EXPECT_DOUBLE_EQ(get(*mUser, "/device/input[0]/gain").toDouble(), -2.0);
    EXPECT_DOUBLE_EQ(get(*mUser, "/device/input[1]/gain").toDouble(), -5.0);
    EXPECT_DOUBLE_EQ(get(*mUser, "/device/input[0]/eq[2]/gain").toDouble(), -4.0);
    EXPECT_DOUBLE_EQ(get(*mUser, "/device/output[0]/filter[0]/frequency").toDouble(), 80.0);
    // The reverse conversion: 80 * 80 / (2 * 8) = 400, so restoring undoes what applying does to
    // this pair of numbers.
    EXPECT_DOUBLE_EQ(get(*mUser, "/device/output[1]/peaklimiter/powerthreshold").toDouble(), 400.0);
    EXPECT_DOUBLE_EQ(get(*mUser, "/device/output[1]/extgain").toDouble(), 32.0);
}

TEST_F(Pup, ALegacyPowerThresholdOfTheBaseIsCopiedAsItIs)
{
    mBase->item(addr("/device/output[1]/band-peaklimiter[0]"))->addChild(QStringLiteral("powerthreshold"));
    set(*mBase, "/device/output[1]/band-peaklimiter[0]/powerthreshold", 600.0);
    set(*mBase, "/device/output[1]/band-peaklimiter[0]/threshold-vpk", 80.0);
    Tebil::Pup::restoreDefaultValues(*mUser, *mBase);
    // The base band now has both items and the power wins: 600 is taken over unconverted and the
    // 80 in threshold-vpk is not used.
    EXPECT_DOUBLE_EQ(get(*mUser, "/device/output[1]/peaklimiter/powerthreshold").toDouble(), 600.0);

    set(*mUser, "/device/output[1]/peaklimiter/powerthreshold", 700.0);
    Tebil::Pup::applyToBasePreset(*mUser, *mBase);
    EXPECT_DOUBLE_EQ(get(*mBase, "/device/output[1]/band-peaklimiter[0]/powerthreshold").toDouble(), 700.0);
    EXPECT_DOUBLE_EQ(get(*mBase, "/device/output[1]/band-peaklimiter[0]/threshold-vpk").toDouble(), 80.0);
}

TEST_F(Pup, RestoringClearsLinksTheBaseLacksAndCopiesInputsOneToOne)
{
    // Four inputs, the user links all three pairs; the base has a single link, which is on.
    mBase->deviceItem()->setChildCount(QStringLiteral("input"), 4);
    mBase->deviceItem()->setChildCount(QStringLiteral("stereo-link"), 1);
    set(*mBase, "/device/stereo-link[0]", true);
    for (int i = 0; i < 4; ++i)
        set(*mBase, qPrintable(QStringLiteral("/device/input[%1]/gain").arg(i)), -1.0 - i);
    // Gives the user preset its two further inputs and their links; the base's single link does
    // not limit the three that the user gets.
    Tebil::Pup::adaptUserPreset(*mUser, *mBase);
    for (int k = 0; k < 3; ++k)
        set(*mUser, qPrintable(QStringLiteral("/device/stereo-link[%1]").arg(k)), true);

    Tebil::Pup::restoreDefaultValues(*mUser, *mBase);

    EXPECT_TRUE(get(*mUser, "/device/stereo-link[0]").toBool());
    // Links 1 and 2 have no counterpart in the base, so they are switched off instead of keeping
    // the user's true.
    EXPECT_FALSE(get(*mUser, "/device/stereo-link[1]").toBool());
    EXPECT_FALSE(get(*mUser, "/device/stereo-link[2]").toBool());
    for (int i = 0; i < 4; ++i)
        EXPECT_DOUBLE_EQ(mUser->value(Tebik::deviceInputAddr(i).child(QStringLiteral("gain"))).toDouble(), -1.0 - i);
}

TEST_F(Pup, ASpecialItemMismatchLeavesTheTargetUnchanged)
{
    // Output 0 of the user preset has 3 eqs where its base releases 2; input 0 comes first and would be copied.
    resize(*mUser, "/device/output[0]", "eq", 3);
    set(*mUser, "/device/input[0]/gain", -9.0);
    set(*mUser, "/device/input[0]/eq[0]/gain", 9.0);

    const QString baseBefore = treeText(*mBase);
    try {
        Tebil::Pup::applyToBasePreset(*mUser, *mBase);
        // FAIL ends the test at once, so a call that wrongly succeeds cannot slip past the catch
        // block unnoticed.
        FAIL() << "no exception";
    } catch (const Tebil::Pup::UserPresetError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("UP has 3 filters, 2 expected"));
    }
    // A check made channel by channel during the copy would have left -9 in input 0 by now; equal
    // dumps rule that out.
    EXPECT_EQ(treeText(*mBase), baseBefore);

    const QString userBefore = treeText(*mUser);
    resize(*mUser, "/device/output[0]", "eq", 1); // fewer than released is refused the same way
    const QString userShrunk = treeText(*mUser);
    try {
        Tebil::Pup::restoreDefaultValues(*mUser, *mBase);
        FAIL() << "no exception";
    } catch (const Tebil::Pup::UserPresetError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("UP has 1 filters, 2 expected"));
    }
    EXPECT_EQ(treeText(*mUser), userShrunk);
    // Proves that the dump notices a removed eq; if it did not, the equality checks above would
    // mean nothing.
    EXPECT_NE(userBefore, userShrunk);
}

TEST_F(Pup, AMissingLimiterItemLeavesTheTargetUnchanged)
{
    resize(*mUser, "/device/output[1]", "rmslimiter", 0);
    set(*mUser, "/device/input[0]/gain", -9.0);
    const QString baseBefore = treeText(*mBase);
    // A missing child is reported as ChildNotFoundError, while a wrong eq count gives
    // UserPresetError, so a caller that handles failures meets both.
    EXPECT_THROW(Tebil::Pup::applyToBasePreset(*mUser, *mBase), Tebik::ChildNotFoundError);
    EXPECT_EQ(treeText(*mBase), baseBefore);
}

TEST_F(Pup, ChannelCountMismatchesAreRefusedBeforeAnyWrite)
{
    // The base now has three outputs against the user's two. The same mismatch is tried in both
    // directions, and each function puts its own name in the message.
    resize(*mBase, "/device", "output", 3);
    set(*mUser, "/device/input[0]/gain", -9.0);
    const QString baseBefore = treeText(*mBase);
    const QString userBefore = treeText(*mUser);
    try {
        Tebil::Pup::applyToBasePreset(*mUser, *mBase);
        FAIL() << "no exception";
    } catch (const Tebil::Pup::UserPresetError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("applyToBasePreset failed due to preset structure mismatch"));
    }
    try {
        Tebil::Pup::restoreDefaultValues(*mUser, *mBase);
        FAIL() << "no exception";
    } catch (const Tebil::Pup::UserPresetError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("restoreDefaultValues failed due to preset structure mismatch"));
    }
    EXPECT_EQ(treeText(*mBase), baseBefore);
    EXPECT_EQ(treeText(*mUser), userBefore);
}

TEST_F(Pup, TheBasePresetReferenceAndName)
{
    Tebil::Pup::setBasePresetName(*mUser, QStringLiteral("Factory 3"), 17);
    EXPECT_EQ(get(*mUser, "/device/base/name").toString(), QStringLiteral("Factory 3"));
    EXPECT_EQ(Tebil::Pup::basePresetRef(*mUser), Tebik::PresetInfoList::Index(17, false, 0));
}

TEST_F(Pup, UserPresetStructureComparesWhatUserPresetsDependOn)
{
    auto other = mBase->clone();
    EXPECT_TRUE(Tebil::Pup::sameUserPresetStructure(*mBase, *other));
    set(*other, "/device/output[0]/gain", -10.0); // a plain value does not matter
    EXPECT_TRUE(Tebil::Pup::sameUserPresetStructure(*mBase, *other));
    set(*other, "/device/output[0]/filter[1]/max-order", 8);
    // Filter 1 is the released one with a maximum order of 6. Raising it to 8 changes the number
    // of biquads reserved for the user's filter from three to four, so the structure differs.
    EXPECT_FALSE(Tebil::Pup::sameUserPresetStructure(*mBase, *other));
    auto relabelled = mBase->clone();
    relabelled->setConfigTypeId(6401);
    EXPECT_FALSE(Tebil::Pup::sameUserPresetStructure(*mBase, *relabelled));
}

TEST_F(Pup, UserFiltersOccupyBiquadSlotsAfterTheEqs)
{
    // The filter field counts the user preset's filters, while flags and maxOrders are indexed by
    // the base's filters. An empty slots list is expected where the user preset has no such
    // filter.
    struct Case
    {
        int eqs;
        const char *flags;
        QList<int> maxOrders;
        int filter;
        QList<int> slots;
    };
    // A filter takes half its maximum order in slots, after one slot per eq and after the released
    // filters before it. Third case: the eqs use 0 to 2, order 4 uses 3 and 4, order 6 uses 5 to
    // 7. Fourth case: base filter 0 is withheld and takes none, order 4 uses 0 and 1, so the order
    // 2 filter sits in 2. In the last case the user has a single filter, so index 1 gives an empty
    // list.
    const Case cases[] = {
        {5, "s", {2}, 0, {5}},
        {3, "ss", {4, 6}, 0, {3, 4}},
        {3, "ss", {4, 6}, 1, {5, 6, 7}},
        {0, "-ss", {8, 4, 2}, 1, {2}},
        {2, "s-", {4, 4}, 1, {}},
    };
    for (const Case &c : cases) {
        auto base = basePreset(1, 1);
        set(*base, "/device/output[0]/is-special", true);
        shapeEqs(*base, "/device/output[0]", QByteArray(c.eqs, 's').constData());
        shapeFilters(*base, "/device/output[0]", c.flags, c.maxOrders);
        auto user = userPreset();
        Tebil::Pup::adaptUserPreset(*user, *base);
        // The slots are worked out from the base in the user preset's context. It is moved in
        // after the adaptation, since base is null from here on.
        mUserContext->setPreset(std::move(base));
        const Tebik::TIAddr filter = Tebik::deviceOutputAddr(0).child(QStringLiteral("filter"), c.filter);
        EXPECT_EQ(Tebil::Pup::userFilterBiquadIndices(*user, filter), c.slots) << c.flags << " " << c.filter;
    }
    // Without a base in the context the slots cannot be worked out and the list is empty, although
    // mUser does have this filter.
    mUserContext->setPreset(nullptr);
    EXPECT_TRUE(Tebil::Pup::userFilterBiquadIndices(*mUser, addr("/device/output[0]/filter[0]")).isEmpty());
}

TEST_F(Pup, UserInputTypesAreRecognised)
{
    // One listed type is enough: {3, 12} is false and {3, 0} is true, so 0 alone makes the
    // difference. 19 is listed, its neighbour 20 is not.
    const std::pair<QList<int>, bool> cases[] = {
        {{3, 12}, false}, {{3, 0}, true}, {{19}, true}, {{17, 4}, true}, {{20, 16}, false}};
    for (const auto &c : cases) {
        auto base = basePreset(1, 1);
        setInputTypes(*base, c.first);
        EXPECT_EQ(Tebil::Pup::usesListedInputType(*base), c.second) << c.first.first();
    }
}

TEST_F(Pup, ListedChildrenAreCopiedBetweenAddresses)
{
    set(*mBase, "/device/output[1]/band-rmslimiter[0]/timeconstant", 7.0);
    set(*mBase, "/device/output[1]/band-rmslimiter[0]/release-rate", 3.0);
    Tebil::Pup::copyChildValues(*mBase, addr("/device/output[1]/band-rmslimiter[0]"), *mUser,
                                addr("/device/output[1]/rmslimiter"), {QStringLiteral("timeconstant"),
                                                                       QStringLiteral("release-rate")});
    EXPECT_DOUBLE_EQ(get(*mUser, "/device/output[1]/rmslimiter/timeconstant").toDouble(), 7.0);
    EXPECT_DOUBLE_EQ(get(*mUser, "/device/output[1]/rmslimiter/release-rate").toDouble(), 3.0);
}

TEST_F(Pup, NormalisingKeepsWhatTheImageHoldsAndTheContext)
{
    set(*mUser, "/device/input[0]/gain", -3.04); // the image holds tenths of a decibel
    set(*mUser, "/device/output[1]/maxw", 1000.0);
    // Kept for the comparison below: the values take a trip through the image, but the preset must
    // stay tied to the same context.
    const auto context = mUser->context();

    Tebil::Pup::normalizeThroughImage(*mUser, *sRepo);

    EXPECT_NEAR(get(*mUser, "/device/input[0]/gain").toDouble(), -3.0, 1e-9);
    EXPECT_DOUBLE_EQ(get(*mUser, "/device/output[1]/maxw").toDouble(), 1000.0);
    EXPECT_EQ(mUser->context(), context);
    EXPECT_EQ(mUser->configTypeId(), 6501);
}

TEST(PupNames, TheDefaultNameCarriesTheCurrentTime)
{
    // Anchored at both ends and checks the layout alone, since the name depends on the clock;
    // "Preset 12-34-56 78:90" would match too.
    static const QRegularExpression pattern(QStringLiteral("^Preset \\d\\d-\\d\\d-\\d\\d \\d\\d:\\d\\d$"));
    const QString name = Tebil::Pup::defaultPresetName();
    EXPECT_TRUE(pattern.match(name).hasMatch()) << qPrintable(name);
}
