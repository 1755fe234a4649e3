#include "tebik/preset/device/devicetypeconstants.h"

#include "testutil.h"

#include <algorithm>

using namespace Tebik;

TEST(DeviceTypeConstants, FixedTypeIds)
{
    EXPECT_EQ(typeIdV4T176M1.toString(), QStringLiteral("0x04:00b0:0001"));
    EXPECT_EQ(typeIdV49T176M1.toString(), QStringLiteral("0x31:00b0:0001"));
    EXPECT_EQ(typeIdV1T177M1.toString(), QStringLiteral("0x01:00b1:0001"));
    EXPECT_EQ(typeIdV1T177M2.toString(), QStringLiteral("0x01:00b1:0002"));
    EXPECT_EQ(typeIdV1T176M1.toString(), QStringLiteral("0x01:00b0:0001"));
    for (const DeviceSpecMini *id : {&typeIdV4T176M1, &typeIdV49T176M1, &typeIdV1T177M1, &typeIdV1T177M2,
                                     &typeIdV1T176M1})
        EXPECT_EQ(id->modelIds.size(), 1);
}

TEST(DeviceTypeConstants, ModelListsCopyTheIds)
{
    // Filled during static initialisation: a list built before its id would hold the empty id.
    ASSERT_EQ(builtInDeviceModels.size(), 1u);
    const BuiltInDeviceModel &m = builtInDeviceModels.front();
    EXPECT_EQ(m.typeId, typeIdV4T176M1);
    EXPECT_STREQ(m.actionText, "... XW315K");
    EXPECT_STREQ(m.proposedName, "My XW315K");
    EXPECT_STREQ(m.modelName, "XW315K");
    EXPECT_STREQ(m.description, "XW315K");

    ASSERT_EQ(demoDeviceTypes.size(), 1u);
    EXPECT_EQ(demoDeviceTypes.front().typeId, typeIdV4T176M1);
    EXPECT_STREQ(demoDeviceTypes.front().name, "DEMO Amp");
    EXPECT_FALSE(demoDeviceTypes.front().flag);
}

TEST(DeviceTypeConstants, BeamSteeringModelIndex)
{
    EXPECT_EQ(bsaModelIndex.size(), 3);
    for (quint16 model : {1, 2, 3})
        EXPECT_EQ(bsaModelIndex.value(DeviceSpecMini(29, DeviceTypeId(273), {model}), 255), int(model));
    EXPECT_EQ(bsaModelIndex.value(DeviceSpecMini(29, DeviceTypeId(273), {4}), 255), 255);
    EXPECT_EQ(bsaModelIndex.value(DeviceSpecMini(28, DeviceTypeId(273), {1}), 255), 255);
    EXPECT_EQ(bsaModelIndex.value(DeviceSpecMini(29, DeviceTypeId(273), {1, 1}), 255), 255);
}

TEST(DeviceTypeConstants, InputSelectionNames)
{
    EXPECT_EQ(inputSelectionNames.size(), 40);
    EXPECT_EQ(inputSelectionNames.value(0), QStringLiteral("User Choice 1"));
    EXPECT_EQ(inputSelectionNames.value(14), QStringLiteral("Dante 1+2"));
    EXPECT_EQ(inputSelectionNames.value(15), QStringLiteral("Dante 3+4"));
    EXPECT_EQ(inputSelectionNames.value(16), QStringLiteral("Off"));
    EXPECT_EQ(inputSelectionNames.value(17), QStringLiteral("User Choice 3"));
    EXPECT_EQ(inputSelectionNames.value(38), QString::fromUtf8("Dante \xce\xa3" "1..4"));
    EXPECT_EQ(inputSelectionNames.value(39), QString::fromUtf8("Dante \xce\xa3" "5..8"));
    EXPECT_FALSE(inputSelectionNames.contains(40));
    EXPECT_FALSE(inputSelectionNames.contains(-1));
    for (int code = 0; code < 40; ++code)
        EXPECT_FALSE(inputSelectionNames.value(code).isEmpty()) << code;
}

TEST(DeviceTypeConstants, SmallLists)
{
    EXPECT_EQ(userChoiceInputCodes, (std::vector<int>{0, 1, 2, 17, 18, 19}));
    EXPECT_EQ(genericModelVendorIds, (std::vector<quint8>{255, 1}));
    EXPECT_EQ(vendorNeutralDeviceTypes, (std::vector<int>{134, 64}));
    EXPECT_EQ(genericPresetLibName, QStringLiteral("generic.preset_lib"));

    EXPECT_EQ(designerDeviceTypeOrder.size(), 37);
    EXPECT_EQ(designerDeviceTypeOrder.first(), 140);
    EXPECT_EQ(designerDeviceTypeOrder.last(), 65);
    EXPECT_EQ(designerDeviceTypeOrder.count(0), 5);
    // Separators only between types, never twice in a row.
    for (int i = 1; i < designerDeviceTypeOrder.size(); ++i)
        EXPECT_FALSE(designerDeviceTypeOrder.at(i) == 0 && designerDeviceTypeOrder.at(i - 1) == 0) << i;
}
