/*
 * Checks the values that a preset takes from its configuration type, its device and its amplifier
 * instead of from the user: FIR limits, delay totals, loads, voltages, input types and filter
 * types. The tests first put the device's properties into the shared context, then shape the
 * preset's outputs, call one update function and read the results back. The single steps are
 * called on their own, and updateDerivedPresetValues() is tried as the combined update. It also
 * has to work when no amplifier is set.
 */
#include "tebil/devpresets/rules/derivedvalues.h"
#include "tebil/devpresets/outputlayout.h"

#include "tebik/config/amplifiercharacteristic.h"
#include "tebik/preset/util/exception.h"
#include "tebik/preset/signal/inputtype.h"
#include "tebik/preset/tree/treeitem.h"

#include "devpresetfixture.h"
#include "testutil.h"

#include <QSignalSpy>

#include <climits>
#include <cmath>

using namespace DevPresetTest;
using Tebik::TIAddr;

namespace {

// One device with the FIR limits expected for it. The capacity and the largest tap count are
// separate values: a device may have room for 5632 taps and still allow no more than 4096. INT_MAX
// as capacity means no limit in practice.
struct CapabilityRow
{
    int configType;
    int deviceType;
    quint32 features;
    bool singleSamples;
    int capacity;
    int maxTaps;
};

class Capabilities : public DevPresets, public ::testing::WithParamInterface<CapabilityRow>
{
};

} // namespace

TEST_P(Capabilities, FollowTypesAndHardwareFeatures)
{
    const CapabilityRow row = GetParam();
    auto p = preset(row.configType);
    // The device is described by plain context entries; no amplifier object is needed for these
    // questions.
    mContext->set("device-type-id", row.deviceType);
    mContext->set("required-hw-features", QVariant::fromValue<ulong>(row.features));
    EXPECT_EQ(Tebil::singleSampleDelaySteps(*p), row.singleSamples);
    EXPECT_EQ(Tebil::firTapCapacity(*p), row.capacity);
    EXPECT_EQ(Tebil::maxFirTaps(*p), row.maxTaps);
}

// Type 140 appears twice to isolate the feature bit 0x100: with it the capacity grows from 2048 to
// 5632 and single sample steps become possible. The bit isn't enough by itself, since types 134
// and 64 have it without single steps and type 64 stays at 2048.
INSTANTIATE_TEST_SUITE_P(Devices, Capabilities,
                         ::testing::Values(CapabilityRow{2100, 72, 0, true, INT_MAX, 1025},
                                           CapabilityRow{6500, 65, 0, false, 5632, 4096},
                                           CapabilityRow{2000, 134, 0x100, false, 5200, 5200},
                                           CapabilityRow{6500, 140, 0, false, 2048, 2048},
                                           CapabilityRow{6500, 140, 0x100, true, 5632, 4096},
                                           CapabilityRow{4000, 176, 0, true, INT_MAX, 4096},
                                           CapabilityRow{6401, 64, 0x100, false, 2048, 2048}));

TEST_F(DevPresets, OddTapCountsAreRaisedExceptInType2100)
{
    for (int type : {6500, 2000, 2100}) {
        auto p = preset(type);
        EXPECT_TRUE(p->setValue(addr("/device/output/crossover-fir/taps"), 513));
        // An odd 513 is stored as 514, while type 2100 keeps it.
        EXPECT_EQ(get(*p, "/device/output/crossover-fir/taps").toInt(), type == 2100 ? 513 : 514) << type;
        // Writing the value that is already stored must report no change.
        EXPECT_FALSE(p->setValue(addr("/device/output/crossover-fir/taps"), type == 2100 ? 513 : 514));
    }
}

TEST_F(DevPresets, OutputDelayIsTheSumOfBothFirDelays)
{
    auto p = preset(6500);
    set(*p, "/device/output/pre-fir-delay", 100);
    set(*p, "/device/output/post-fir-delay", 200);
    // The total is 100 + 200 = 300. The last argument is a sample rate, and 0.0 leaves the choice
    // to the preset.
    Tebil::syncOutputDelay(*p, 0, 0.0);
    EXPECT_EQ(get(*p, "/device/output/delay").toInt(), 300);

    set(*p, "/device/output/post-fir-delay", 201);
    // 201 goes up to 202, and the second call leaves it there: an even delay isn't raised again,
    // so the step can be repeated.
    Tebil::makeDelayEven(*p, addr("/device/output/post-fir-delay"));
    EXPECT_EQ(get(*p, "/device/output/post-fir-delay").toInt(), 202);
    Tebil::makeDelayEven(*p, addr("/device/output/post-fir-delay"));
    EXPECT_EQ(get(*p, "/device/output/post-fir-delay").toInt(), 202);
}

// No embedded description has delay-with-unit; outputs of other descriptions carry it.
TEST(DerivedValues, DelayWithUnitTakesMilliseconds)
{
    // Each row names the parent, the child and the value type; the pure containers have the type
    // Void. The description is declared before the preset that points to it and so outlives it.
    const auto d = describe({{"configuration", "device", QMetaType::Void},
                             {"device", "samplerate", QMetaType::Int},
                             {"device", "output", QMetaType::Void},
                             {"output", "pre-fir-delay", QMetaType::Int},
                             {"output", "post-fir-delay", QMetaType::Int},
                             {"output", "delay-with-unit", QMetaType::Void},
                             {"delay-with-unit", "delay-num", QMetaType::Double},
                             {"delay-with-unit", "delay-unit", QMetaType::Int}});
    d->itemDescription(QStringLiteral("delay-num"))->setTransformFactor(1000.0);
    Tebik::DPreset p(d.get());
    p.item(addr("/device/samplerate"))->setValue(96000);
    p.item(addr("/device/output/pre-fir-delay"))->setValue(100);
    p.item(addr("/device/output/post-fir-delay"))->setValue(200);
    // Starts with another unit, so that the 0 expected below must have been written by the update.
    p.item(addr("/device/output/delay-with-unit/delay-unit"))->setValue(5);

    Tebil::syncOutputDelay(p, 0, 48000.0);
    // The rate passed in wins over the preset's 96000: 300 samples at 48000 are 6.25 ms. At the
    // preset's own rate the same delay is 3.125 ms.
    EXPECT_DOUBLE_EQ(p.value(addr("/device/output/delay-with-unit/delay-num")).toDouble(), 6.25);
    EXPECT_EQ(p.value(addr("/device/output/delay-with-unit/delay-unit")).toInt(), 0);
    // A rate of 0 means the preset's own.
    Tebil::syncOutputDelay(p, 0, 0.0);
    EXPECT_DOUBLE_EQ(p.value(addr("/device/output/delay-with-unit/delay-num")).toDouble(), 3.125);
}

TEST_F(DevPresets, AmplifierValuesGoToTheChannelOutputs)
{
    const Tebik::AmplifierCharacteristic amplifier(128, Tebik::AmplifierRouting());
    // Conditions for the numbers below: two channels are read, and the load of 1.0 must lie under
    // the amplifier's minimum, or nothing would be raised.
    ASSERT_GE(amplifier.outputCount(), 2);
    const double minimum = amplifier.minLoadImpedance(0);
    ASSERT_GT(minimum, 1.0);
    mContext->setAmplifier(&amplifier);

    auto p = preset(6500);
    // Builds "v" followed by one "p" per channel. The virtual output takes index 0 but no channel,
    // so output 1 belongs to channel 0 and output 2 to channel 1.
    shapeOutputs(*p, QByteArray("v").append(QByteArray(amplifier.outputCount(), 'p')).constData());
    set(*p, "/device/output[1]/impedance", 1.0);
    set(*p, "/device/output[2]/impedance", 8.0);
    Tebil::applyAmplifierCharacteristic(*p);

    // The load of 1.0 is raised to the channel's minimum, and the power is then the one for the
    // raised load. The 8.0 of output 2 stays, with the power for 8.0.
    EXPECT_DOUBLE_EQ(get(*p, "/device/output[1]/impedance").toDouble(), minimum);
    // The items keep their stored resolution: whole watts, centivolts.
    EXPECT_NEAR(get(*p, "/device/output[1]/maxw").toDouble(), amplifier.powerAtLoad(0, minimum), 0.5);
    EXPECT_DOUBLE_EQ(get(*p, "/device/output[2]/impedance").toDouble(), 8.0);
    EXPECT_NEAR(get(*p, "/device/output[2]/maxw").toDouble(), amplifier.powerAtLoad(1, 8.0), 0.5);
    EXPECT_DOUBLE_EQ(get(*p, "/device/output[2]/extgain").toDouble(), amplifier.externalGainDb(1));
    EXPECT_NEAR(get(*p, "/device/output[2]/maxv").toDouble(), amplifier.maxOutputVoltage(1), 0.005);
    // The virtual output in front keeps its defaults.
    EXPECT_DOUBLE_EQ(get(*p, "/device/output[0]/impedance").toDouble(), 4.0);

    // Levels: maxv and the level in dBu are inverse to each other.
    const TIAddr out = Tebik::deviceOutputAddr(2);
    // Written as a level but kept as a voltage, so the value read back is only close to 12.5
    // because of the stored resolution.
    Tebil::setMaxOutputLevel(*p, out, 12.5);
    EXPECT_NEAR(Tebil::maxOutputLevel(*p, out), 12.5, 0.05);
    EXPECT_NEAR(Tebil::outputLevelWithGain(*p, out),
                12.5 + amplifier.externalGainDb(1) - Tebik::defaultDeviceTypeLevelDb(amplifier), 0.05);
    // Outputs without maxv take the amplifier's level of their channel.
    auto single = preset(2000);
    EXPECT_DOUBLE_EQ(Tebil::maxOutputLevel(*single, Tebik::deviceOutputAddr(0)), amplifier.maxOutputLevelDbu(0));
}

TEST_F(DevPresets, WithoutAmplifierTheAmplifierStepsAreSkipped)
{
    auto p = preset(6500);
    set(*p, "/device/output/impedance", 0.5);
    Tebil::applyAmplifierCharacteristic(*p);
    // Without an amplifier there is no minimum to raise the load to, so even 0.5 stays.
    EXPECT_DOUBLE_EQ(get(*p, "/device/output/impedance").toDouble(), 0.5);
    mContext->set("adc-in-dbu", 3.0);
    set(*p, "/device/output/extgain", 20.0);
    set(*p, "/device/output/maxv", 1.0);
    // 1 V is 20 * log10(1 / 0.7746) = 2.22 dBu. The 17.0 is the external gain of 20 less the 3.0
    // set as adc-in-dbu, which gives about 19.22.
    EXPECT_NEAR(Tebil::outputLevelWithGain(*p, Tebik::deviceOutputAddr(0)), 20.0 * std::log10(1.0 / 0.7746) + 17.0,
                1e-9);
    EXPECT_NO_THROW(Tebil::updateDerivedPresetValues(*p));
}

TEST_F(DevPresets, CustomCrossoverMarksEveryFir)
{
    auto p = preset(6500);
    shapeOutputs(*p, "pp");
    Tebil::switchToCustomCrossover(*p);
    // Each output's FIR is marked, not only the first, and the device's crossover type changes
    // along with them.
    EXPECT_EQ(get(*p, "/device/output[0]/crossover-fir/algorithm-id").toInt(), 254);
    EXPECT_EQ(get(*p, "/device/output[1]/crossover-fir/algorithm-id").toInt(), 254);
    EXPECT_EQ(get(*p, "/device/xover-type").toInt(), 4);
}

TEST_F(DevPresets, UpdateDerivedValuesLimitsOutputsToAvailableInputs)
{
    auto p = preset(6500);
    shapeOutputs(*p, "ppp");
    set(*p, "/device/output[0]/inputtype", int(E::Dante1));
    set(*p, "/device/output[1]/inputtype", int(E::Aes1));
    set(*p, "/device/output[2]/inputtype", int(E::Analog1));
    mContext->set("available-inputs", QVariant::fromValue(QList<Tebik::Inputtype>{E::Analog1, E::Aes1}));
    Tebil::updateDerivedPresetValues(*p);
    // Dante1 isn't among the offered inputs and falls back to Analog1, the first of them. Types
    // that are offered stay, even when they aren't the first.
    EXPECT_EQ(get(*p, "/device/output[0]/inputtype").toInt(), int(E::Analog1));
    EXPECT_EQ(get(*p, "/device/output[1]/inputtype").toInt(), int(E::Aes1));
    EXPECT_EQ(get(*p, "/device/output[2]/inputtype").toInt(), int(E::Analog1));

    // An empty offer has no fallback: the types stay.
    set(*p, "/device/output[0]/inputtype", int(E::Dante1));
    mContext->set("available-inputs", QVariant::fromValue(QList<Tebik::Inputtype>()));
    Tebil::updateDerivedPresetValues(*p);
    EXPECT_EQ(get(*p, "/device/output[0]/inputtype").toInt(), int(E::Dante1));
}

TEST_F(DevPresets, UpdateDerivedValuesWritesAmplifierVoltagesFromTheFirstPhysicalOutput)
{
    const Tebik::AmplifierCharacteristic amplifier(128, Tebik::AmplifierRouting());
    // The voltages below are expected channel by channel, which requires an amplifier with output
    // routing.
    ASSERT_FALSE(amplifier.hasNoOutputRouting());
    mContext->setAmplifier(&amplifier);
    auto p = preset(6500);
    shapeOutputs(*p, "vpp");
    Tebil::updateDerivedPresetValues(*p);
    // The virtual output doesn't take a channel's voltage. Counting starts at the first physical
    // output, so output 1 gets channel 0 and output 2 gets channel 1.
    EXPECT_DOUBLE_EQ(get(*p, "/device/output[0]/maxv").toDouble(), 2.29);
    EXPECT_NEAR(get(*p, "/device/output[1]/maxv").toDouble(), amplifier.maxOutputVoltage(0), 0.01);
    EXPECT_NEAR(get(*p, "/device/output[2]/maxv").toDouble(), amplifier.maxOutputVoltage(1), 0.01);
}

TEST_F(DevPresets, UpdateDerivedValuesFixesType2100Filters)
{
    auto p = preset(2100);
    // Output 1 gets its two filter types in the wrong order below, while output 0 keeps what it
    // was created with.
    p->deviceItem()->setChildCount(QStringLiteral("output"), 2);
    for (int i = 0; i < 2; ++i)
        p->item(Tebik::deviceOutputAddr(i))->setChildCount(QStringLiteral("filter"), 2);
    set(*p, "/device/output[1]/filter[0]/filtertype", 0);
    set(*p, "/device/output[1]/filter[1]/filtertype", 1);
    // The types are set by position: filter 0 becomes 1 and filter 1 becomes 0 on both outputs,
    // whatever was stored before.
    Tebil::updateDerivedPresetValues(*p);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(p->value(Tebik::deviceOutputAddr(i).child(QStringLiteral("filter"), 0).child(QStringLiteral("filtertype"))).toInt(), 1);
        EXPECT_EQ(p->value(Tebik::deviceOutputAddr(i).child(QStringLiteral("filter"), 1).child(QStringLiteral("filtertype"))).toInt(), 0);
    }
}
