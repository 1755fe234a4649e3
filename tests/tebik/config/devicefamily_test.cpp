#include "tebik/config/devicefamily.h"

#include "tebik/preset/device/devicetypeconstants.h"

#include "testutil.h"

using namespace Tebil;
using Tebik::DeviceData;
using Tebik::DeviceSpecMini;
using Tebik::DeviceTypeId;
using Tebik::FirmwareVersionNumber;

namespace {

DeviceData device(int type, const FirmwareVersionNumber &fw, int vendor = 1)
{
    DeviceData d;
    DeviceData::Block &b = *d.rawBlock();
    b[0] = quint8(type & 0xFF);
    b[1] = quint8(type >> 8);
    const quint32 word = fw.toUInt();
    for (int i = 0; i < 4; ++i)
        b[4 + i] = quint8(word >> (8 * i));
    b[65] = quint8(vendor);
    return d;
}

bool fullMatch(const QRegularExpression &re, const QString &text)
{
    const QRegularExpression anchored(QRegularExpression::anchoredPattern(re.pattern()), re.patternOptions());
    return anchored.match(text).hasMatch();
}

} // namespace

TEST(DeviceFamilyConfigType, DeviceTypeTable)
{
    const QList<QPair<int, int>> cases{
        {64, 6401},  {65, 6500},  {128, 6500}, {133, 6500},  {134, 2000}, {135, 6500}, {136, 6500},
        {137, 0},    {138, 6500}, {154, 6500}, {157, 6500},  {158, 0},    {72, 2100},  {176, 4000},
        {177, 4000}, {178, 0},    {257, 251},  {1025, 251},  {1026, 0},   {273, 252},  {256, 0},
        {0, 0},      {-1, 0},     {127, 0},    {65536 + 64, 0}};
    for (const auto &c : cases)
        EXPECT_EQ(configTypeForDeviceType(c.first), c.second) << c.first;
}

TEST(DeviceFamilyConfigType, UserPresetTable)
{
    const QList<QPair<int, int>> cases{{176, 4001}, {177, 4001}, {257, 251}, {1025, 251}, {273, 252},
                                       {0, 6501},   {137, 6501}, {64, 6501}, {154, 6501}, {-5, 6501}};
    for (const auto &c : cases)
        EXPECT_EQ(userPresetConfigTypeForDeviceType(c.first), c.second) << c.first;
}

TEST(DeviceFamilyConfigType, SameConfigTypeComparesTheDeviceTypesConfigurations)
{
    struct Case
    {
        int a;
        int b;
        bool same;
    };
    const Case cases[] = {
        {65, 130, true},    // both configuration type 6500
        {130, 65, true},
        {176, 177, true},   // both 4000
        {257, 1025, true},  // both 251
        {255, 256, true},   // neither has a configuration
        {178, 295, true},
        {0, 0, true},
        {65, 176, false},   // 6500 against 4000
        {130, 255, false},  // 6500 against none
        {257, 273, false},  // 251 against 252
    };
    for (const Case &c : cases)
        EXPECT_EQ(haveSameConfigType(c.a, c.b), c.same) << c.a << ", " << c.b;
}

namespace {

struct FakeDescription
{
    int configType;
};

// Stands for the device configuration repository: serves one description per configuration type.
struct FakeRepo
{
    QList<FakeDescription> descriptions{{6500}, {4001}, {0}};
    const FakeDescription *presetDescription(int configTypeId) const
    {
        for (const FakeDescription &d : descriptions) {
            if (d.configType == configTypeId)
                return &d;
        }
        return nullptr;
    }
};

} // namespace

TEST(DeviceFamilyConfigType, DescriptionsFromRepository)
{
    const FakeRepo repo;
    EXPECT_EQ(presetDescriptionForDeviceType(&repo, 140)->configType, 6500);
    EXPECT_EQ(userPresetDescriptionForDeviceType(&repo, 176)->configType, 4001);
    // Unknown device types get whatever the repository answers for 0.
    EXPECT_EQ(presetDescriptionForDeviceType(&repo, 999), &repo.descriptions.at(2));
    EXPECT_EQ(presetDescriptionForDeviceType(&repo, 64), nullptr);
    EXPECT_EQ(presetDescriptionForDeviceType(static_cast<const FakeRepo *>(nullptr), 140), nullptr);
}

TEST(DeviceFamilyMembership, ByDeviceType)
{
    for (int t = -2; t < 1100; ++t) {
        const bool hmxModule = t >= 128 && t <= 157 && t != 134 && t != 137 && t != 154;
        EXPECT_EQ(isHmxModuleDeviceType(t), hmxModule) << t;
        EXPECT_EQ(isHmxDeviceType(t), configTypeForDeviceType(t) == 6500) << t;
        EXPECT_EQ(isDaDeviceType(t), t == 176 || t == 177) << t;
        EXPECT_EQ(isDeviceType177(t), t == 177) << t;
    }
    EXPECT_TRUE(isHmxDeviceType(65));
    EXPECT_FALSE(isHmxModuleDeviceType(65));
    EXPECT_TRUE(isHmxDeviceType(154));
    EXPECT_FALSE(isHmxDeviceType(137));
    EXPECT_FALSE(isHmxDeviceType(134));
}

TEST(DeviceFamilyMembership, ByDeviceData)
{
    const FirmwareVersionNumber fw(1, 0, 0, 0);
    for (int t : {154, 176, 273})
        EXPECT_TRUE(isDeviceType154Or176Or273(device(t, fw))) << t;
    for (int t : {153, 177, 257, 0})
        EXPECT_FALSE(isDeviceType154Or176Or273(device(t, fw))) << t;
    EXPECT_TRUE(isVendor4Device(device(176, fw, 4)));
    EXPECT_FALSE(isVendor4Device(device(176, fw, 49)));
}

TEST(DeviceFamilyConstants, FirTapsAndDelayOffset)
{
    for (int t : {257, 273, 1025}) {
        EXPECT_EQ(firTapCountForDeviceType(t), 1024);
        EXPECT_EQ(deviceTypeDelayOffset(t), -1.04e-05);
    }
    for (int t : {0, 176, 256, 1026}) {
        EXPECT_EQ(firTapCountForDeviceType(t), 0);
        EXPECT_EQ(deviceTypeDelayOffset(t), 0.0);
    }
}

struct CapabilityCase
{
    const char *name;
    int type;
    FirmwareVersionNumber fw;
    int vendor;
    bool cusCon, projectCapable, stereoLink, references, reordering, notifications, networkUpdate, legacyHmx,
        recentDa, presetLibrary;
    int userPresetKind;
    int inputSelectionStyle;
};

void PrintTo(const CapabilityCase &c, std::ostream *os)
{
    *os << c.name;
}

class DeviceFamilyCapabilities : public ::testing::TestWithParam<CapabilityCase>
{
};

TEST_P(DeviceFamilyCapabilities, FollowTypeAndFirmware)
{
    const CapabilityCase &c = GetParam();
    const DeviceData d = device(c.type, c.fw, c.vendor);
    EXPECT_EQ(supportsCusCon(d), c.cusCon);
    EXPECT_EQ(hasProjectCapableFirmware(d), c.projectCapable);
    EXPECT_EQ(supportsStereoLink(d), c.stereoLink);
    EXPECT_EQ(supportsUserPresetReferences(d), c.references);
    EXPECT_EQ(supportsUserPresetReordering(d), c.reordering);
    EXPECT_EQ(acceptsDeviceDataNotifications(d), c.notifications);
    EXPECT_EQ(supportsNetworkFirmwareUpdate(d), c.networkUpdate);
    EXPECT_EQ(hasLegacyHmxFirmware(d), c.legacyHmx);
    EXPECT_EQ(isRecentDaDevice(d), c.recentDa);
    EXPECT_EQ(hasPresetLibrary(d), c.presetLibrary);
    EXPECT_EQ(presetLibraryType(d).has_value(), c.presetLibrary);
    EXPECT_EQ(userPresetKind(d), c.userPresetKind);
    EXPECT_EQ(inputSelectionStyle(d), c.inputSelectionStyle);
}

//                                  cus   proj   stereo refs   reord  notif  netupd legacy recDa  lib   kind style
INSTANTIATE_TEST_SUITE_P(
    Devices, DeviceFamilyCapabilities,
    ::testing::Values(
        CapabilityCase{"t154_0_100", 154, {0, 100, 0, 0}, 1, false, true, true, false, true, false, true, false, false, false, 1, 0},
        CapabilityCase{"t154_0_101", 154, {0, 101, 0, 0}, 1, false, true, true, true, true, true, true, false, false, false, 1, 0},
        CapabilityCase{"t154_0_102_0_99", 154, {0, 102, 0, 99}, 1, false, true, true, true, true, true, true, false, false, false, 1, 0},
        CapabilityCase{"t154_0_102_0_100", 154, {0, 102, 0, 100}, 1, true, true, true, true, true, true, true, false, false, false, 1, 0},
        CapabilityCase{"t140_1_0_2_2", 140, {1, 0, 2, 2}, 1, false, true, false, false, false, false, true, true, false, false, 0, 0},
        CapabilityCase{"t140_1_0_3_2", 140, {1, 0, 3, 2}, 1, false, true, false, true, false, true, true, true, false, false, 0, 0},
        CapabilityCase{"t140_1_0_3_3", 140, {1, 0, 3, 3}, 1, false, true, true, true, false, true, true, false, false, false, 1, 0},
        CapabilityCase{"t140_1_0_3_4", 140, {1, 0, 3, 4}, 1, false, true, true, true, true, true, true, false, false, false, 1, 0},
        CapabilityCase{"t140_0_127", 140, {0, 127, 0, 0}, 1, false, false, false, false, false, false, false, true, false, false, 0, 0},
        CapabilityCase{"t65_1_0_0_0", 65, {1, 0, 0, 0}, 1, false, false, false, false, false, true, true, true, false, false, 0, 0},
        CapabilityCase{"t176_v4_0_103_0", 176, {0, 103, 0, 255}, 4, true, false, false, false, false, true, true, false, false, true, 2, 2},
        CapabilityCase{"t176_v49_0_103_1", 176, {0, 103, 1, 0}, 49, true, false, false, false, false, true, true, false, true, false, 2, 2},
        CapabilityCase{"t177_2_0", 177, {2, 0, 0, 0}, 1, true, true, true, false, false, true, true, false, true, false, 2, 2},
        CapabilityCase{"t273_v29", 273, {0, 1, 0, 0}, 29, false, false, false, false, true, true, false, false, false, true, 0, 1},
        CapabilityCase{"t273_v4", 273, {0, 1, 0, 0}, 4, false, false, false, false, true, true, false, false, false, false, 0, 1},
        CapabilityCase{"t257", 257, {1, 0, 3, 4}, 1, false, true, true, false, true, true, true, false, false, false, 0, 0},
        CapabilityCase{"t64", 64, {1, 0, 3, 4}, 1, false, true, true, false, false, true, true, false, false, false, 3, 0},
        CapabilityCase{"t134", 134, {0, 128, 0, 99}, 1, false, false, false, false, false, true, false, false, false, false, 3, 0},
        CapabilityCase{"t137", 137, {1, 0, 0, 5}, 1, false, true, false, false, false, true, true, false, false, false, 3, 0}));

TEST(DeviceFamilyUserPresets, KindByDeviceType)
{
    const QList<QPair<int, int>> cases{{176, 2}, {177, 2}, {257, 0}, {273, 0}, {1025, 0},
                                       {140, 1}, {65, 1},  {154, 1}, {64, 3},  {137, 3}};
    for (const auto &c : cases)
        EXPECT_EQ(userPresetKindForDeviceType(c.first), c.second) << c.first;
    EXPECT_EQ(presetLibraryType(device(273, {}, 29)), std::optional<int>(0));
    EXPECT_EQ(presetLibraryType(device(176, {}, 4)), std::optional<int>(1));
}

TEST(DeviceFamilyIdentity, BuiltInModelsAndKnownFirmware)
{
    EXPECT_TRUE(isBuiltInDeviceModel(Tebik::typeIdV4T176M1));
    EXPECT_FALSE(isBuiltInDeviceModel(Tebik::typeIdV1T176M1));
    EXPECT_FALSE(isBuiltInDeviceModel(DeviceSpecMini(4, DeviceTypeId(176), {1, 1})));

    const FirmwareVersionNumber old(0, 104, 4, 255);
    const FirmwareVersionNumber fixed(0, 104, 5, 0);
    EXPECT_TRUE(isKnownTypeWithFirmwareBelow(Tebik::typeIdV4T176M1, old));
    EXPECT_TRUE(isKnownTypeWithFirmwareBelow(Tebik::typeIdV49T176M1, old));
    EXPECT_FALSE(isKnownTypeWithFirmwareBelow(Tebik::typeIdV4T176M1, fixed));
    EXPECT_FALSE(isKnownTypeWithFirmwareBelow(Tebik::typeIdV1T176M1, old));
    EXPECT_FALSE(isKnownTypeWithFirmwareBelow(DeviceSpecMini(4, DeviceTypeId(176), {1, 2}), old));
    // An invalid version sorts below every valid one.
    EXPECT_TRUE(isKnownTypeWithFirmwareBelow(Tebik::typeIdV4T176M1, FirmwareVersionNumber()));
}

TEST(DeviceFamilyNamePatterns, UserPresetNames)
{
    const QString accented = QString::fromUtf8("Caf\xc3\xa9");
    EXPECT_EQ(userPresetNamePattern(154).pattern(), Tebik::latinNamePattern22.pattern());
    EXPECT_EQ(userPresetNamePattern(176).pattern(), Tebik::noStarNamePattern22.pattern());
    EXPECT_EQ(userPresetNamePattern(140).pattern(), Tebik::asciiNamePattern22.pattern());
    EXPECT_EQ(userPresetNamePattern(65).pattern(), Tebik::asciiNamePattern22.pattern());
    EXPECT_EQ(userPresetNamePattern(177).pattern(), Tebik::latinNamePattern22.pattern());
    EXPECT_EQ(userPresetNamePattern(device(176, {})).pattern(), Tebik::noStarNamePattern22.pattern());

    EXPECT_FALSE(fullMatch(userPresetNamePattern(176), QStringLiteral("A*B")));
    EXPECT_TRUE(fullMatch(userPresetNamePattern(177), QStringLiteral("A*B")));
    EXPECT_TRUE(fullMatch(userPresetNamePattern(154), accented));
    EXPECT_FALSE(fullMatch(userPresetNamePattern(140), accented));

    for (int t : {154, 176, 140, 0}) {
        const QRegularExpression re = userPresetNamePattern(t);
        EXPECT_TRUE(fullMatch(re, QString(22, QLatin1Char('x')))) << t;
        EXPECT_FALSE(fullMatch(re, QString(23, QLatin1Char('x')))) << t;
        EXPECT_FALSE(fullMatch(re, QStringLiteral(" x"))) << t;
        EXPECT_FALSE(fullMatch(re, QStringLiteral("x "))) << t;
        EXPECT_FALSE(fullMatch(re, QString())) << t;
        EXPECT_TRUE(fullMatch(re, QStringLiteral("a b"))) << t;
    }
}

TEST(DeviceFamilyNamePatterns, DeviceNames)
{
    const QString umlaut = QString::fromUtf8("\xc3\x84rger");
    EXPECT_FALSE(fullMatch(deviceNamePattern(176), umlaut));
    EXPECT_TRUE(fullMatch(deviceNamePattern(64), umlaut));
    for (int t : {176, 64}) {
        EXPECT_TRUE(fullMatch(deviceNamePattern(t), QString(31, QLatin1Char('n')))) << t;
        EXPECT_FALSE(fullMatch(deviceNamePattern(t), QString(32, QLatin1Char('n')))) << t;
        EXPECT_FALSE(fullMatch(deviceNamePattern(t), QStringLiteral(" n"))) << t;
        EXPECT_FALSE(fullMatch(deviceNamePattern(t), QStringLiteral("n "))) << t;
    }
    // Outside Latin-1 is refused by the wide pattern as well.
    EXPECT_FALSE(fullMatch(deviceNamePattern(64), QString::fromUtf8("\xce\xa3")));
    EXPECT_EQ(&latin1NamePattern31(), &latin1NamePattern31());
}
