#include "tebik/config/globalpresetcontext.h"

#include "tebik/config/amplifiercharacteristic.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/device/hardwareconfig.h"
#include "tebik/preset/tree/presetdescription.h"

#include "testutil.h"

#include <QSignalSpy>

#include <memory>

using Tebik::AmpChannelParams;
using Tebik::DeviceSpecMini;
using Tebik::DeviceTypeId;
using Tebik::HardwareConfig;
using Tebik::TIAddr;
using Tebil::GlobalPresetContext;

namespace {

TIAddr addr(const char *text)
{
    return TIAddr::fromString(QString::fromLatin1(text));
}

QList<TIAddr> emitted(const QSignalSpy &spy)
{
    QList<TIAddr> result;
    for (const QList<QVariant> &args : spy)
        result.append(args.at(0).value<TIAddr>());
    return result;
}

const DeviceSpecMini kConfigured(4, DeviceTypeId(140), {7});

class DevicePresetContextTest : public ::testing::Test
{
protected:
    DevicePresetContextTest()
    {
        Tebik::HardwareParams params;
        params.adcInDbu = 19.5;
        // Distinct levels per amplifier and channel show which one is asked for.
        for (int amp : {-1, 1}) {
            QList<AmpChannelParams> channels;
            for (int ch = 0; ch < 4; ++ch)
                channels.append(AmpChannelParams{100.0 * amp + ch, 200.0 * amp + ch});
            params.amps.insert(amp, channels);
        }
        config.hardware.insert(kConfigured, params);
    }

    HardwareConfig config;
};

} // namespace

TEST_F(DevicePresetContextTest, NewContextIsEmpty)
{
    const GlobalPresetContext context(&config);
    EXPECT_TRUE(context.deviceTypeId().isNull());
    EXPECT_EQ(context.deviceTypeId(), DeviceSpecMini());
    EXPECT_EQ(context.value(addr("/context/device-type-id")), QVariant(0));
    // Type 0 has no hardware entry: the built-in default level.
    EXPECT_EQ(context.value(addr("/context/adc-in-dbu")), QVariant(22.88));
    EXPECT_EQ(context.parent(), nullptr);
}

TEST_F(DevicePresetContextTest, AnswersExactlyTwoAddresses)
{
    const GlobalPresetContext context(&config);
    EXPECT_TRUE(context.hasValue(addr("/context[0]/device-type-id[0]")));
    EXPECT_TRUE(context.hasValue(addr("/context[0]/adc-in-dbu[0]")));
    for (const char *a : {"/context[0]/device-type-id[1]", "/context[1]/adc-in-dbu[0]", "/context/extgain",
                          "/context/amp-ref[1]/amp-channel[3]/dac-out-dbu", "/device-type-id", "/context"})
        EXPECT_FALSE(context.hasValue(addr(a))) << a;
    EXPECT_FALSE(context.hasValue(TIAddr()));
    EXPECT_FALSE(context.value(TIAddr()).isValid());
    EXPECT_FALSE(context.value(addr("/context/unknown")).isValid());
}

TEST_F(DevicePresetContextTest, LevelsFromHardwareConfiguration)
{
    GlobalPresetContext context(&config);
    context.setDeviceTypeId(kConfigured);
    EXPECT_EQ(context.value(addr("/context/device-type-id")), QVariant(140));
    EXPECT_EQ(context.value(addr("/context/adc-in-dbu")).toDouble(), 19.5);
    EXPECT_EQ(context.value(addr("/context/amp-ref[1]/amp-channel[3]/extgain")).toDouble(), 103.0);
    EXPECT_EQ(context.value(addr("/context/amp-ref[1]/amp-channel[2]/dac-out-dbu")).toDouble(), 202.0);
    // Without amp-ref the amplifier asked for is -1.
    EXPECT_EQ(context.value(addr("/context/amp-channel[1]/extgain")).toDouble(), -99.0);
    EXPECT_EQ(context.value(addr("/device[0]/output[0]/amp-channel[1]/dac-out-dbu")).toDouble(), -199.0);
}

TEST_F(DevicePresetContextTest, BuiltInLevelsWithoutEntry)
{
    GlobalPresetContext context(&config);
    // Same type, another model: the configuration has no entry for it.
    context.setDeviceTypeId(DeviceSpecMini(4, DeviceTypeId(140), {8}));
    const Tebik::AmplifierCharacteristic model(140, Tebik::AmplifierRouting());
    EXPECT_EQ(context.value(addr("/context/adc-in-dbu")).toDouble(), 22.88);
    EXPECT_EQ(context.value(addr("/context/amp-ref[1]/amp-channel[3]/extgain")).toDouble(), model.externalGainDb(0));
    EXPECT_EQ(context.value(addr("/context/amp-ref[1]/amp-channel[3]/dac-out-dbu")).toDouble(), 11.34);

    // Channel missing from the configured list falls back as well.
    context.setDeviceTypeId(kConfigured);
    EXPECT_EQ(context.value(addr("/context/amp-ref[1]/amp-channel[4]/extgain")).toDouble(), 26.0);

    // Without any hardware configuration.
    GlobalPresetContext bare(nullptr);
    bare.setDeviceTypeId(DeviceSpecMini(1, DeviceTypeId(176), {1}));
    EXPECT_EQ(bare.value(addr("/context/adc-in-dbu")).toDouble(), 23.0);
    EXPECT_EQ(bare.value(addr("/context/extgain")).toDouble(), 26.0);
    EXPECT_EQ(bare.value(addr("/context/dac-out-dbu")).toDouble(), 12.0);
    bare.setDeviceTypeId(DeviceSpecMini(1, DeviceTypeId(177), {1}));
    EXPECT_EQ(bare.value(addr("/context/extgain")).toDouble(), 0.0);
}

TEST_F(DevicePresetContextTest, SignalsOnIdChanges)
{
    GlobalPresetContext context(&config);
    QSignalSpy spy(&context, &Tebik::PresetContext::valueChanged);

    context.setDeviceTypeId(DeviceSpecMini(4, DeviceTypeId(140), {8}));
    EXPECT_EQ(emitted(spy), (QList<TIAddr>{GlobalPresetContext::deviceTypeIdAddr(), GlobalPresetContext::adcInDbuAddr()}));
    spy.clear();

    context.setDeviceTypeId(kConfigured); // only the model id differs
    EXPECT_EQ(emitted(spy), QList<TIAddr>{GlobalPresetContext::adcInDbuAddr()});
    spy.clear();

    context.setDeviceTypeId(DeviceSpecMini(5, DeviceTypeId(140), {7})); // only the vendor differs
    EXPECT_EQ(emitted(spy), QList<TIAddr>{GlobalPresetContext::adcInDbuAddr()});
    spy.clear();

    context.setDeviceTypeId(DeviceSpecMini(5, DeviceTypeId(140), {7}));
    EXPECT_TRUE(spy.isEmpty());
    EXPECT_EQ(context.deviceTypeId(), DeviceSpecMini(5, DeviceTypeId(140), {7}));
}

TEST_F(DevicePresetContextTest, PresetsSeeTheContext)
{
    Tebik::PresetDescription description;
    description.setName(QStringLiteral("ctx"));
    description.setRootTag(QStringLiteral("configuration"));
    description.addItemDescription(QStringLiteral("Configuration"), QStringLiteral("configuration"), QMetaType::Void);
    description.addItemDescription(QStringLiteral("Device"), QStringLiteral("device"), QMetaType::Void);
    description.connectChild(QStringLiteral("configuration"), QStringLiteral("device"), 1, 1);

    Tebik::DPreset preset(&description);
    auto context = std::make_shared<GlobalPresetContext>(&config);
    preset.setContext(context);
    const auto clone = preset.clone();

    QSignalSpy spy(&preset, &Tebik::DPreset::valueChanged);
    QSignalSpy cloneSpy(clone.get(), &Tebik::DPreset::valueChanged);
    context->setDeviceTypeId(kConfigured);
    EXPECT_EQ(emitted(spy), (QList<TIAddr>{GlobalPresetContext::deviceTypeIdAddr(), GlobalPresetContext::adcInDbuAddr()}));
    EXPECT_EQ(cloneSpy.count(), 2);

    EXPECT_TRUE(preset.contains(addr("/context/device-type-id")));
    EXPECT_EQ(preset.value(addr("/context/adc-in-dbu")).toDouble(), 19.5);
    // Answered, but not reported as contained.
    const TIAddr extgain = addr("/context/amp-ref[1]/amp-channel[0]/extgain");
    EXPECT_FALSE(preset.contains(extgain));
    EXPECT_EQ(context->value(extgain).toDouble(), 100.0);
}
