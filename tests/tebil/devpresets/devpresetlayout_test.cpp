#include "tebil/devpresets/developerpresetdescription.h"
#include "tebil/devpresets/devpresetlayout.h"

#include "tebik/config/presettreefunctions.h"
#include "tebik/preset/signal/inputtype.h"
#include "tebik/preset/tree/treeitem.h"
#include "tebik/preset/tree/treeitemdescription.h"

#include "devpresetfixture.h"
#include "testutil.h"

using namespace DevPresetTest;
using Tebik::TIAddr;

namespace {

struct DescriptionRow
{
    int type;
    const char *configurationName;
    const char *rootName;
    int minInputs, maxInputs, minOutputs, maxOutputs;
    double analogGainMin, analogGainMax, analogGainOffset; // NaN: no analog-gain
    int xoverTypeDefault;
    double extgainDefault;
    bool hasInputtype;
};

constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

class DescriptionFiles : public DevPresets, public ::testing::WithParamInterface<DescriptionRow>
{
};

} // namespace

// The description files carry the differences between the developer types.
TEST_P(DescriptionFiles, DescribeTheirType)
{
    const DescriptionRow row = GetParam();
    const Tebik::PresetDescription *d = sRepo->presetDescription(row.type);
    ASSERT_NE(d, nullptr);
    EXPECT_NE(dynamic_cast<const Tebil::DeveloperPresetDescription *>(d), nullptr);
    EXPECT_EQ(d->name(), QString::fromUtf8(row.configurationName));
    EXPECT_EQ(d->itemDescription(QStringLiteral("configuration"))->name(), QString::fromUtf8(row.rootName));

    const Tebik::TreeItemDescription *device = d->itemDescription(QStringLiteral("device"));
    const auto inputs = device->childSpec(QStringLiteral("input"));
    const auto outputs = device->childSpec(QStringLiteral("output"));
    EXPECT_EQ(inputs.minElements, row.minInputs);
    EXPECT_EQ(inputs.maxElements, row.maxInputs);
    EXPECT_EQ(outputs.minElements, row.minOutputs);
    EXPECT_EQ(outputs.maxElements, row.maxOutputs);

    if (std::isnan(row.analogGainMin)) {
        EXPECT_FALSE(device->allowsChild(QStringLiteral("analog-gain")));
    } else {
        const Tebik::TreeItemDescription *gain = d->itemDescription(QStringLiteral("analog-gain"));
        EXPECT_EQ(gain->minimum, row.analogGainMin);
        EXPECT_EQ(gain->maximum, row.analogGainMax);
        EXPECT_EQ(gain->transformOffset(), row.analogGainOffset);
        EXPECT_EQ(gain->binaryValue(row.analogGainMin), int(row.analogGainOffset + 10 * row.analogGainMin));
    }
    EXPECT_EQ(d->itemDescription(QStringLiteral("xover-type"))->defaultValue().toInt(), row.xoverTypeDefault);
    EXPECT_EQ(d->itemDescription(QStringLiteral("extgain"))->defaultValue().toDouble(), row.extgainDefault);
    EXPECT_EQ(d->itemDescription(QStringLiteral("output"))->allowsChild(QStringLiteral("inputtype")), row.hasInputtype);

    // The default preset of the type keeps to the counts.
    auto p = preset(row.type);
    EXPECT_EQ(Tebik::deviceOutputCount(*p), row.minOutputs);
    EXPECT_EQ(p->childCount(TIAddr{QStringLiteral("device")}, QStringLiteral("input")), row.minInputs);
}

INSTANTIATE_TEST_SUITE_P(
    DeveloperTypes, DescriptionFiles,
    ::testing::Values(
        DescriptionRow{6500, "hmx", "HMX generic", 1, 8, 1, 6, -100, 20, 1200, 0, 26, true},
        DescriptionRow{6401, "hmx", "MFDW - preset format version 2", 1, 6, 6, 6, -80, 50, 800, 0, 0, true},
        DescriptionRow{2000, "vx4", "VX4 FIR", 1, 1, 1, 4, kNone, kNone, kNone, 1, 0, false},
        DescriptionRow{4000, "dsp-amp-xover", "Speaker Crossover", 1, 1, 1, 6, kNone, kNone, kNone, 0, 26, false}),
    [](const ::testing::TestParamInfo<DescriptionRow> &info) { return std::to_string(info.param.type); });

TEST_F(DevPresets, RegistrationIsIdempotentAndServesOneInstancePerType)
{
    Tebil::registerDeveloperPresetDescriptions();
    Tebil::registerDeveloperPresetDescriptions();
    Tebil::DCRUniversal repo;
    for (int type : {6500, 6401, 2000, 4000}) {
        const auto *d = dynamic_cast<const Tebil::DeveloperPresetDescription *>(repo.presetDescription(type));
        ASSERT_NE(d, nullptr) << type;
        EXPECT_EQ(repo.presetDescription(type), d);
    }
    EXPECT_EQ(dynamic_cast<const Tebil::DeveloperPresetDescription *>(repo.presetDescription(6501)), nullptr);
}

TEST_F(DevPresets, AddressHelpers)
{
    EXPECT_EQ(Tebik::deviceOutputAddr(0), addr("/device/output"));
    EXPECT_EQ(Tebik::deviceOutputAddr(3).toString(), QStringLiteral("/device[0]/output[3]"));

    const Tebik::TIBAList edge = Tebil::crossoverEdgePatterns(QStringLiteral("frequency"), 0, 1);
    ASSERT_EQ(edge.size(), 2);
    EXPECT_TRUE(edge.at(0).matches(addr("/device/output[0]/crossover-fir/frequency[1]")));
    EXPECT_TRUE(edge.at(1).matches(addr("/device/output[1]/crossover-fir/frequency[0]")));
    EXPECT_FALSE(edge.matches(addr("/device/output[0]/crossover-fir/frequency[0]")));

    auto p = preset(6500);
    shapeOutputs(*p, "pp");
    set(*p, "/device/output[0]/crossover-fir/frequency[1]", 500.0);
    set(*p, "/device/output[1]/crossover-fir/frequency[0]", 700.0);
    EXPECT_EQ(p->addresses(edge), (QList<TIAddr>{addr("/device/output[0]/crossover-fir/frequency[1]"),
                                                 addr("/device/output[1]/crossover-fir/frequency[0]")}));

    EXPECT_EQ(Tebil::lockPatterns.size(), 5);
    EXPECT_TRUE(Tebil::lockPatterns.matches(addr("/device/xover-lock[3]/order-locked")));
    EXPECT_TRUE(Tebil::recommendedRangePatterns.matches(addr("/device/output[2]/peaklimiter/threshold-vpk")));
}

TEST_F(DevPresets, ContextValuesDefaultWhenTheContextIsSilent)
{
    auto p = preset(6500);
    EXPECT_EQ(Tebil::deviceTypeId(*p), 0);
    EXPECT_EQ(Tebil::requiredHwFeatures(*p), 0u);
    EXPECT_EQ(Tebil::amplifierCharacteristic(*p), nullptr);

    const Tebik::AmplifierCharacteristic amplifier(128, Tebik::AmplifierRouting());
    mContext->set("device-type-id", 128);
    mContext->set("required-hw-features", QVariant::fromValue<ulong>(0x104));
    mContext->setAmplifier(&amplifier);
    EXPECT_EQ(Tebil::deviceTypeId(*p), 128);
    EXPECT_EQ(Tebil::requiredHwFeatures(*p), 0x104u);
    EXPECT_EQ(Tebil::amplifierCharacteristic(*p), &amplifier);

    // Without a preset context at all.
    p->setContext(nullptr);
    EXPECT_EQ(Tebil::deviceTypeId(*p), 0);
    EXPECT_EQ(Tebil::amplifierCharacteristic(*p), nullptr);
}

TEST_F(DevPresets, CollectorsConvertEachValue)
{
    auto p = preset(6500);
    shapeOutputs(*p, "ppp");
    set(*p, "/device/output[0]/inputtype", int(E::Aes1));
    set(*p, "/device/output[2]/inputtype", int(E::Off));
    set(*p, "/device/output[1]/crossover-fir/taps", 300);
    const Tebik::TIBAList types = patterns("/device/output[*]/inputtype");
    EXPECT_EQ(Tebil::childEnumValues(*p, types), (QList<int>{7, 0, 16}));
    EXPECT_EQ(Tebil::childIntValues(*p, patterns("/device/output[*]/crossover-fir/taps")),
              (QList<int>{512, 300, 512}));
    set(*p, "/device/output[1]/virtual", true);
    EXPECT_EQ(Tebil::childByteValues(*p, patterns("/device/output[*]/virtual")), (QList<quint8>{0, 1, 0}));
    EXPECT_TRUE(Tebil::childIntValues(*p, patterns("/device/hardwareoutput[*]/nothing")).isEmpty());

    EXPECT_EQ(Tebil::enumValueOf(QVariant::fromValue(Tebik::Inputtype(E::Dante3))), 12);
}
