/*
 * Checks what a user preset (6501) does with a write beyond storing it. A value written to one
 * input spreads to directly linked inputs, a filter characteristic corrects the filter order, a
 * value out of range throws, and added inputs get a low starting gain. The tests prepare the tree
 * through its items or the set helper and then trigger the behaviour through setValue or
 * setChildCount of the preset itself.
 */
#include "userpresetfixture.h"

#include "tebil/devpresets/userpresets/userpresetdescription.h"

#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/util/exception.h"
#include "tebik/preset/tree/treeitem.h"

using namespace DevPresetTest;

TEST_F(UserPresets, TheRepositoryServesUserPresetsWithTheirDescriptionClass)
{
    // The cast gives null for a description of another class, so this fails if 6501 is served by a
    // plain base description.
    EXPECT_NE(dynamic_cast<const UserPresetDescription *>(sRepo->presetDescription(6501)), nullptr);
    const auto user = userPreset();
    EXPECT_EQ(user->configTypeId(), 6501);
    EXPECT_EQ(user->value(addr("/device/name")).toString(), QStringLiteral("NoName"));
}

// One row of the link test: links[k] joins inputs k and k + 1, and written is the address that
// receives -6.
struct StereoLinkCase
{
    const char *name;
    QList<bool> links;
    const char *written;
    QList<double> gains; // of inputs 0 to 3 afterwards
};

class UserPresetStereoLinks : public UserPresets, public ::testing::WithParamInterface<StereoLinkCase>
{
};

// A link carries a value one step and no further. With all three links on, a write to input 1
// reaches 0 and 2, while input 3 keeps 0 because it is linked to input 2 only.
TEST_P(UserPresetStereoLinks, AValueReachesTheDirectlyLinkedInputsOnly)
{
    const StereoLinkCase &c = GetParam();
    auto user = userPreset();
    user->deviceItem()->setChildCount(QStringLiteral("input"), 4);
    user->deviceItem()->setChildCount(QStringLiteral("stereo-link"), 3);
    for (int k = 0; k < 3; ++k)
        user->deviceItem()->child(QStringLiteral("stereo-link"), k)->setValue(c.links.at(k));
    // All inputs get the same 0.0, so links that are already on cannot leave different starting
    // gains.
    for (int i = 0; i < 4; ++i)
        set(*user, qPrintable(QStringLiteral("/device/input[%1]/gain").arg(i)), 0.0);

    EXPECT_TRUE(user->setValue(addr(c.written), -6.0));

    QList<double> gains;
    for (int i = 0; i < 4; ++i)
        gains.append(get(*user, qPrintable(QStringLiteral("/device/input[%1]/gain").arg(i))).toDouble());
    EXPECT_EQ(gains, c.gains);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UserPresetStereoLinks,
    ::testing::Values(StereoLinkCase{"NoLinks", {false, false, false}, "/device/input[1]/gain", {0, -6, 0, 0}},
                      StereoLinkCase{"LowerNeighbour", {true, false, false}, "/device/input[1]/gain", {-6, -6, 0, 0}},
                      StereoLinkCase{"UpperNeighbour", {false, true, false}, "/device/input[1]/gain", {0, -6, -6, 0}},
                      StereoLinkCase{"ChainFromTheEnd", {true, true, false}, "/device/input[0]/gain", {-6, -6, 0, 0}},
                      StereoLinkCase{"ChainFromTheMiddle", {true, true, true}, "/device/input[1]/gain",
                                     {-6, -6, -6, 0}},
                      StereoLinkCase{"LastInput", {false, false, true}, "/device/input[3]/gain", {0, 0, -6, -6}}),
    [](const ::testing::TestParamInfo<StereoLinkCase> &info) { return std::string(info.param.name); });

TEST_F(UserPresets, LinkedInputsShareValuesDeepInTheirEqs)
{
    auto user = userPreset();
    user->deviceItem()->setChildCount(QStringLiteral("input"), 2);
    user->deviceItem()->setChildCount(QStringLiteral("stereo-link"), 1);
    set(*user, "/device/stereo-link[0]", true);
    // Both inputs need the second eq, so that a write to eq[1] of one has a counterpart in the
    // other.
    for (int i = 0; i < 2; ++i)
        user->item(Tebik::deviceInputAddr(i))->setChildCount(QStringLiteral("eq"), 2);

    user->setValue(addr("/device/input[0]/eq[1]/frequency"), 250.0);

    EXPECT_DOUBLE_EQ(get(*user, "/device/input[1]/eq[1]/frequency").toDouble(), 250.0);
    // Only the eq with the same index follows; eq[0] was not written and still has its 1000.0.
    EXPECT_DOUBLE_EQ(get(*user, "/device/input[1]/eq[0]/frequency").toDouble(), 1000.0);
}

TEST_F(UserPresets, AFilterCharacteristicFitsItsOrder)
{
    struct Case
    {
        int order;
        int characteristic;
        int expected;
    };
    // Order 3 is raised to 4 for characteristic 3, and order 12 is lowered to 10 for
    // characteristic 1. The other rows already fit and keep their order.
    const Case cases[] = {{3, 3, 4}, {4, 3, 4}, {12, 1, 10}, {8, 1, 8}, {3, 2, 3}};
    auto user = userPreset();
    user->item(addr("/device/output"))->setChildCount(QStringLiteral("filter"), 2);
    // The rows share one preset, so from the second row on, a row begins with the characteristic
    // that the row before it left behind.
    for (const Case &c : cases) {
        set(*user, "/device/output/filter[1]/order", c.order);
        user->setValue(addr("/device/output/filter[1]/characteristic"), c.characteristic);
        EXPECT_EQ(get(*user, "/device/output/filter[1]/order").toInt(), c.expected)
            << c.order << " " << c.characteristic;
        EXPECT_EQ(user->item(addr("/device/output/filter[1]/characteristic"))->value().toInt(), c.characteristic);
    }
}

TEST_F(UserPresets, InvalidValuesOutsideInputsAreRefused)
{
    auto user = userPreset();
    EXPECT_THROW(user->setValue(addr("/device/base/preset-idx"), 256), Tebik::IllegalItemData);
    // The refused write must leave the old value in place.
    EXPECT_EQ(get(*user, "/device/base/preset-idx").toInt(), 0);
}

TEST_F(UserPresets, AddedInputsStartAtMinus48Decibels)
{
    auto user = userPreset();
    user->setChildCount(addr("/device"), QStringLiteral("input"), 2);
    user->setChildCount(addr("/device"), QStringLiteral("stereo-link"), 1);
    set(*user, "/device/stereo-link[0]", true);
    set(*user, "/device/input[0]/gain", -3.0);
    set(*user, "/device/input[1]/gain", -4.0);

    // Inputs 0 and 1 are linked but hold different gains, -3 and -4. Reading both back unchanged
    // shows that adding inputs sends no gain over the link and resets no existing input.
    user->setChildCount(addr("/device"), QStringLiteral("input"), 4);

    const double expected[] = {-3.0, -4.0, -48.0, -48.0};
    for (int i = 0; i < 4; ++i)
        EXPECT_DOUBLE_EQ(user->value(Tebik::deviceInputAddr(i).child(QStringLiteral("gain"))).toDouble(),
                         expected[i])
            << i;

    // Shrinking and resizing other children adds nothing.
    user->setChildCount(addr("/device"), QStringLiteral("input"), 3);
    // Eqs are children of an input, not inputs, so the starting gain must not be applied and input
    // 0 keeps -3.
    user->setChildCount(addr("/device/input[0]"), QStringLiteral("eq"), 2);
    EXPECT_DOUBLE_EQ(get(*user, "/device/input[0]/gain").toDouble(), -3.0);
}
