#include "tebil/devpresets/rules/inputrouting.h"

#include "tebik/preset/util/exception.h"
#include "tebik/preset/signal/inputtype.h"
#include "tebik/preset/tree/treeitem.h"

#include "devpresetfixture.h"
#include "testutil.h"

using namespace DevPresetTest;
using Tebik::TIAddr;

namespace {

QList<TIAddr> inputs(std::initializer_list<int> indices)
{
    QList<TIAddr> result;
    for (int i : indices)
        result.append(Tebik::deviceInputAddr(i));
    return result;
}

QList<TIAddr> outputs(std::initializer_list<int> indices)
{
    QList<TIAddr> result;
    for (int i : indices)
        result.append(Tebik::deviceOutputAddr(i));
    return result;
}

} // namespace

TEST(InputTypeSets, CompatibilityKnowsFivePairsMembershipEveryCombination)
{
    const QList<std::pair<int, QSet<int>>> compatible{
        {E::User1, {0, 2}},  {E::User2, {1, 2}},        {E::UserSum, {2}},       {E::Analog2, {4, 5}},
        {E::Aes1, {7, 9}},   {E::Dante2, {11, 14}},     {E::Dante4, {13, 15}},   {E::Off, {16}},
        {E::User3, {17}},    {E::UserSum34, {19}},      {E::DanteSum1234, {38}}, {E::Hdmi1, {29}}};
    for (const auto &row : compatible)
        EXPECT_EQ(Tebil::compatibleInputTypes(row.first), row.second) << row.first;

    const QList<std::pair<int, QSet<int>>> members{
        {E::UserSum, {0, 1}},          {E::Off, {}},         {E::UserSum34, {17, 18}},
        {E::DanteSum1234, {10, 11, 12, 13}}, {E::DanteSum5678, {32, 33, 34, 35}},
        {E::ToslinkSum12, {28}},       {E::Aes3, {23}}};
    for (const auto &row : members)
        EXPECT_EQ(Tebil::memberInputTypes(row.first), row.second) << row.first;
}

TEST_F(DevPresets, InputsFeedingAnOutputFollowTheMembersOfItsType)
{
    auto p = preset(6500);
    setInputTypes(*p, {E::Dante4, E::Aes1, E::Dante2, E::Dante1, E::Dante1});
    setOutputTypes(*p, {E::DanteSum1234, E::DanteSum12, E::Off, E::Aes1, E::User1});
    {
        WarningRecorder warnings;
        EXPECT_EQ(Tebil::inputsFeedingOutput(*p, Tebik::deviceOutputAddr(0)), inputs({0, 2, 3}));
        ASSERT_EQ(warnings.lines().size(), 1);
        EXPECT_TRUE(warnings.lines().at(0).startsWith(QStringLiteral("dph: preset inconsistent:")));
        EXPECT_TRUE(warnings.lines().at(0).contains(QStringLiteral("Dante3")));
        EXPECT_TRUE(warnings.lines().at(0).endsWith(QStringLiteral("not found in inputs!")));
    }
    EXPECT_EQ(Tebil::inputsFeedingOutput(*p, Tebik::deviceOutputAddr(1)), inputs({2, 3}));
    EXPECT_TRUE(Tebil::inputsFeedingOutput(*p, Tebik::deviceOutputAddr(2)).isEmpty());
    EXPECT_EQ(Tebil::inputsFeedingOutput(*p, Tebik::deviceOutputAddr(3)), inputs({1}));
    EXPECT_TRUE(Tebil::inputsFeedingOutput(*p, Tebik::deviceOutputAddr(9)).isEmpty());

    // Single-input types and unknown types.
    auto single = preset(2000);
    EXPECT_EQ(Tebil::inputsFeedingOutput(*single, Tebik::deviceOutputAddr(0)), inputs({0}));
    p->setConfigTypeId(6501);
    EXPECT_TRUE(Tebil::inputsFeedingOutput(*p, Tebik::deviceOutputAddr(0)).isEmpty());
}

TEST_F(DevPresets, OutputsFedByAnInputAreThoseItsTypeCanFeed)
{
    auto p = preset(6401);
    setInputTypes(*p, {E::User1, E::User2, E::User3});
    setOutputTypes(*p, {E::User1, E::UserSum, E::User2, E::UserSum34, E::Off, E::User1});
    EXPECT_EQ(Tebil::outputsFedByInput(*p, Tebik::deviceInputAddr(0)), outputs({0, 1, 5}));
    EXPECT_EQ(Tebil::outputsFedByInput(*p, Tebik::deviceInputAddr(1)), outputs({1, 2}));
    EXPECT_TRUE(Tebil::outputsFedByInput(*p, Tebik::deviceInputAddr(2)).isEmpty());

    auto single = preset(2000);
    single->deviceItem()->setChildCount(QStringLiteral("output"), 3);
    EXPECT_EQ(Tebil::outputsFedByInput(*single, Tebik::deviceInputAddr(0)), outputs({0, 1, 2}));

    EXPECT_TRUE(Tebil::inputTypesCompatible(*p, Tebik::deviceInputAddr(0), Tebik::deviceOutputAddr(1)));
    EXPECT_FALSE(Tebil::inputTypesCompatible(*p, Tebik::deviceInputAddr(2), Tebik::deviceOutputAddr(3)));
    EXPECT_FALSE(Tebil::inputTypesCompatible(*p, Tebik::deviceInputAddr(7), Tebik::deviceOutputAddr(0)));
    EXPECT_TRUE(Tebil::inputTypesCompatible(*single, Tebik::deviceInputAddr(0), Tebik::deviceOutputAddr(2)));
}

// An input type outside the 40 known ones can only come from a description
// whose inputtype is a plain number.
TEST(InputRouting, InputTypeOutsideTheTableThrows)
{
    const auto d = describe({{"configuration", "device", QMetaType::Void},
                             {"device", "input", QMetaType::Void},
                             {"device", "output", QMetaType::Void},
                             {"input", "inputtype", QMetaType::Int},
                             {"output", "inputtype", QMetaType::Int}});
    Tebik::DPreset p(d.get());
    p.setConfigTypeId(6500);
    p.item(addr("/device/output/inputtype"))->setValue(40);
    try {
        Tebil::inputsFeedingOutput(p, Tebik::deviceOutputAddr(0));
        FAIL() << "no exception";
    } catch (const Tebik::TreeItemDataOutOfRange &e) {
        EXPECT_STREQ(e.what(), "Illegal value 40 on item of tag inputtype");
    }
    p.item(addr("/device/output/inputtype"))->setValue(-1);
    EXPECT_THROW(Tebil::inputsFeedingOutputByType(p, Tebik::deviceOutputAddr(0)), Tebik::TreeItemDataOutOfRange);
}
