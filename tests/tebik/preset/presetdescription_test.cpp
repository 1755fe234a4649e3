/*
 * Checks the rules a preset description sets for a preset tree: which child tags an item may hold
 * and how many, which values it accepts, and what happens to a request that breaks a rule. Most
 * tests start from the shared test description; the error test fills one by hand to reach the
 * failures of addItemDescription, connectChild and inheritFrom. Later tests build a DPreset on the
 * description and change it through setValue and setChildCount, then look at the tree and the
 * routing matrix. The preset holds the description by pointer, so the description is created first
 * and outlives it.
 */
#include "tebik/preset/tree/presetdescription.h"

#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/util/exception.h"
#include "tebik/preset/signal/routingmatrix.h"
#include "tebik/preset/tree/treeitem.h"

#include "testpresetdescription.h"
#include "testutil.h"

using namespace Tebik;

namespace {

struct AddressCase
{
    const char *address;
    bool valid;
};

class PresetDescriptionAddresses : public ::testing::TestWithParam<AddressCase>
{
};

// An address is judged by tags and maximum counts alone, with no preset involved. An empty text
// takes a default constructed TIAddr instead of going through the parser.
TEST_P(PresetDescriptionAddresses, FollowsChildRulesAndMaximumCounts)
{
    const auto pd = ZuvTest::makeTestPresetDescription();
    const QString text = QString::fromLatin1(GetParam().address);
    EXPECT_EQ(pd->isValidAddress(text.isEmpty() ? TIAddr() : TIAddr::fromString(text)), GetParam().valid) << text.toStdString();
}

// The cases sit on both sides of the limits: a device holds up to four outputs, so index 3 passes
// and 4 fails, and an output holds three eq items, so eq[2] passes and eq[3] fails. A known tag in
// the wrong place fails too: gain directly below a device, or output directly below the root.
INSTANTIATE_TEST_SUITE_P(All, PresetDescriptionAddresses,
                         ::testing::Values(AddressCase{"", true}, AddressCase{"/device[0]/output[3]", true},
                                           AddressCase{"/device[0]/output[4]", false},
                                           AddressCase{"/device[0]/nosuchtag[0]", false},
                                           AddressCase{"/device[1]/output[0]/eq[2]/gain[0]", true},
                                           AddressCase{"/device[0]/output[0]/eq[3]", false},
                                           AddressCase{"/device[0]/gain[0]", false},
                                           AddressCase{"/output[0]", false}));

TEST(PresetDescriptionBuilding, ErrorsWhileFilling)
{
    PresetDescription pd;
    // The name goes in first because the error texts quote it, as in "in amp".
    pd.setName(QStringLiteral("amp"));
    pd.addItemDescription(QStringLiteral("Device"), QStringLiteral("device"), QMetaType::Void);
    // Turns an expected exception into its text. When nothing is thrown the result is empty, which
    // fails the comparison with the expected message. Other exception types pass through and fail
    // the test.
    const auto message = [](const std::function<void()> &f) {
        try {
            f();
        } catch (const PresetDescriptionError &e) {
            return QString::fromUtf8(e.what());
        }
        return QString();
    };
    // The tag alone decides what is a duplicate: name and type differ from the first definition
    // here.
    EXPECT_EQ(message([&] { pd.addItemDescription(QStringLiteral("D"), QStringLiteral("device"), QMetaType::Int); }),
              QStringLiteral("PresetDescriptionError in amp: Duplicate definition of device"));
    EXPECT_EQ(message([&] { pd.connectChild(QStringLiteral("device"), QStringLiteral("device"), 0, 1); }),
              QStringLiteral("PresetDescriptionError in amp: Can't connect device to itself"));
    // The parent comes first in the arguments but last in the text. An unknown parent and an
    // unknown child, tested next, give the same wording.
    EXPECT_EQ(message([&] { pd.connectChild(QStringLiteral("nothing"), QStringLiteral("device"), 0, 1); }),
              QStringLiteral("PresetDescriptionError in amp: Can't add <child> device to <parent> nothing."));
    EXPECT_EQ(message([&] { pd.connectChild(QStringLiteral("device"), QStringLiteral("gain"), 0, 1); }),
              QStringLiteral("PresetDescriptionError in amp: Can't add <child> gain to <parent> device."));
    PresetDescription base;
    // The base is empty, so the refusal comes from the device already added to pd, not from a
    // clash of tags.
    EXPECT_EQ(message([&] { pd.inheritFrom(base); }),
              QStringLiteral("PresetDescriptionError in amp: inheritFrom can't be called after descriptions are assigned"));
}

TEST(PresetDescriptionBuilding, InheritanceSharesItemDescriptions)
{
    const auto base = ZuvTest::makeTestPresetDescription();
    // A new description has a routing matrix by default, so a false flag in the derived one can
    // only come from the base.
    base->setHasRoutingMatrix(false);
    PresetDescription derived(nullptr);
    derived.setName(QStringLiteral("derived"));
    derived.inheritFrom(*base);
    EXPECT_EQ(derived.name(), QStringLiteral("derived"));
    EXPECT_EQ(derived.rootTag(), QStringLiteral("configuration"));
    EXPECT_FALSE(derived.hasRoutingMatrix());
    // The pointers are compared: the derived description refers to the very same item description,
    // not to a copy.
    EXPECT_EQ(derived.itemDescription(QStringLiteral("gain")), base->itemDescription(QStringLiteral("gain")));

    // The table of tags is separate for each description, so the base does not learn of delay. The
    // item description of output is shared, though, so connecting delay below it changes what the
    // base reports for output as well.
    derived.addItemDescription(QStringLiteral("Delay"), QStringLiteral("delay"), QMetaType::Double);
    derived.connectChild(QStringLiteral("output"), QStringLiteral("delay"), 0, 1);
    EXPECT_EQ(base->itemDescription(QStringLiteral("delay")), nullptr);
    EXPECT_EQ(base->maxChildren(QStringLiteral("output"), QStringLiteral("delay")), 1)
        << "a family added to an inherited item is seen by the base";
    // Inherited tags count as defined, so redefining gain is a duplicate.
    EXPECT_THROW(derived.addItemDescription(QStringLiteral("Gain"), QStringLiteral("gain"), QMetaType::Double),
                 PresetDescriptionError);
    EXPECT_THROW(derived.inheritFrom(*base), PresetDescriptionError);
}

TEST(PresetDescriptionBuilding, Queries)
{
    const auto pd = ZuvTest::makeTestPresetDescription();
    EXPECT_EQ(pd->maxChildren(QStringLiteral("device"), QStringLiteral("output")), 4);
    // A child that is not allowed and a parent that is not known both give 0 instead of an
    // exception.
    EXPECT_EQ(pd->maxChildren(QStringLiteral("device"), QStringLiteral("gain")), 0);
    EXPECT_EQ(pd->maxChildren(QStringLiteral("nothing"), QStringLiteral("gain")), 0);
    EXPECT_EQ(pd->valueRange(QStringLiteral("gain")), std::make_pair(-100.0, 20.0));
    EXPECT_TRUE(pd->hasRoutingMatrix()) << "on by default";
    EXPECT_EQ(pd->hardwareConfiguration(), nullptr);
    DPreset preset(pd.get());
    // Without a hardware configuration the recommended range is the plain value range of the tag,
    // and no other items depend on it.
    EXPECT_EQ(pd->recommendedRange(&preset, TIAddr::fromString(QStringLiteral("/device/input[1]/gain"))),
              std::make_pair(-100.0, 20.0));
    EXPECT_TRUE(pd->recommendedRangeDependents(TIAddr::fromString(QStringLiteral("/device/input[1]/gain"))).isEmpty());
}

// GoogleTest creates a new fixture object per test, so a test may change the description, such as
// its routing matrix flag, without affecting the next one.
class PresetDescriptionRules : public ::testing::Test
{
protected:
    std::unique_ptr<PresetDescription> pd = ZuvTest::makeTestPresetDescription();
};

TEST_F(PresetDescriptionRules, SetValueRejectsInvalidValuesUnchanged)
{
    DPreset preset(pd.get());
    const TIAddr count = TIAddr::fromString(QStringLiteral("/device/count"));
    // The result tells whether the value changed: true for the first 7, false when 7 is set again.
    EXPECT_TRUE(pd->setValue(&preset, count, 7));
    EXPECT_FALSE(pd->setValue(&preset, count, 7));
    try {
        pd->setValue(&preset, count, 11);
        FAIL() << "no exception";
    } catch (const IllegalItemData &e) {
        EXPECT_STREQ(e.what(), "Illegal data 11 (int) for item of tag count.");
    }
    // The refused 11 left the earlier 7 in place. QVariant compares numbers across types, so 7.0
    // would equal an integer 7 too.
    EXPECT_EQ(preset.value(count), QVariant(7.0));
    // Setting a value does not create missing items on the way to the address.
    EXPECT_THROW(pd->setValue(&preset, TIAddr::fromString(QStringLiteral("/device/output[5]/gain")), 1.0),
                 ChildNotFoundError);
}

TEST_F(PresetDescriptionRules, SetChildCountResizesMatrixOnlyForDeviceInputsAndOutputs)
{
    DPreset preset(pd.get());
    // Adds a second device, so that /device[1] exists further down.
    preset.root()->addChild(QStringLiteral("device"));
    const TIAddr device = TIAddr::fromString(QStringLiteral("/device"));
    pd->setChildCount(&preset, device, QStringLiteral("output"), 4);
    EXPECT_EQ(preset.matrix()->outputCount(), 4);
    pd->setChildCount(&preset, device, QStringLiteral("input"), 5);
    EXPECT_EQ(preset.matrix()->inputCount(), 5);

    // The matrix follows the first device: three outputs on the second leave it at 4.
    pd->setChildCount(&preset, TIAddr::fromString(QStringLiteral("/device[1]")), QStringLiteral("output"), 3);
    EXPECT_EQ(preset.matrix()->outputCount(), 4);
    pd->setChildCount(&preset, TIAddr::fromString(QStringLiteral("/device/output[0]")), QStringLiteral("eq"), 2);
    EXPECT_EQ(preset.childCount(TIAddr::fromString(QStringLiteral("/device/output[0]")), QStringLiteral("eq")), 2);

    // The maximum is 4; the refused call must leave the old count untouched.
    EXPECT_THROW(pd->setChildCount(&preset, device, QStringLiteral("output"), 5), IllegalChildArraySizeError);
    EXPECT_EQ(preset.childCount(device, QStringLiteral("output")), 4);

    // With the flag off the tree still shrinks to 2 outputs while the matrix keeps 4.
    pd->setHasRoutingMatrix(false);
    pd->setChildCount(&preset, device, QStringLiteral("output"), 2);
    EXPECT_EQ(preset.childCount(device, QStringLiteral("output")), 2);
    EXPECT_EQ(preset.matrix()->outputCount(), 4) << "the matrix is not resized without the flag";
}

TEST_F(PresetDescriptionRules, ValidateReportsInvalidItemsInTreeOrder)
{
    DPreset preset(pd.get());
    EXPECT_TRUE(pd->validate(&preset).isEmpty());
    preset.setChildCount(TIAddr::fromString(QStringLiteral("/device/output[1]")), QStringLiteral("eq"), 2);
    TreeItem *deep = preset.item(TIAddr::fromString(QStringLiteral("/device/output[1]/eq[1]/eqtype")));
    deep->setValue(12); // tree items do not check ranges
    const QList<PresetIssue> issues = pd->validate(&preset);
    ASSERT_EQ(issues.size(), 1);
    EXPECT_EQ(issues.first().code, 0);
    EXPECT_EQ(issues.first().addresses, QList<TIAddr>{deep->address()});

    // This item is broken after the eqtype one but is still reported second, and it would be even
    // if broken first: the order follows the place in the tree, where output comes before count.
    preset.item(TIAddr::fromString(QStringLiteral("/device/count")))->setValue(-1);
    // Validating through the preset gives the same kind of result as asking its description.
    const QList<PresetIssue> two = preset.validate();
    ASSERT_EQ(two.size(), 2);
    EXPECT_EQ(two.at(0).addresses.first().toString(), QStringLiteral("/device[0]/output[1]/eq[1]/eqtype[0]"));
    EXPECT_EQ(two.at(1).addresses.first().toString(), QStringLiteral("/device[0]/count[0]"));
}

} // namespace
