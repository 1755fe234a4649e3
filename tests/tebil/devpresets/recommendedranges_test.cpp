/*
 * Checks the developer rules that limit the recommended range of target delay, FIR delays, taps
 * and peak threshold. A test sets the neighbouring items that a rule reads, then asks the preset
 * for the range or calls the rule directly. Where a rule has nothing to limit, the range of the
 * preset description comes back.
 */
#include "tebil/devpresets/rules/recommendedranges.h"

#include "tebik/preset/tree/treeitem.h"

#include "devpresetfixture.h"
#include "testutil.h"

#include <limits>

using namespace DevPresetTest;
using Tebik::TIAddr;

namespace {

// An output whose crossover FIR equalises measurement 3's phase.
void equaliseMeasurement(Tebik::DPreset &preset, int output, int taps)
{
    const QByteArray o = "/device/output[" + QByteArray::number(output) + "]";
    preset.item(addr(o + "/measurement-id"))->setValue(3);
    // Zero is the value that switches equalising on here; the delay test lifts the bound again by
    // writing 1.
    preset.item(addr(o + "/crossover-fir/equalize-measurement"))->setValue(0);
    preset.item(addr(o + "/crossover-fir/active"))->setValue(true);
    preset.item(addr(o + "/crossover-fir/taps"))->setValue(taps);
}

double maxOf(const Tebik::DPreset &preset, const char *address)
{
    return preset.recommendedRange(addr(address)).second;
}

} // namespace

TEST_F(DevPresets, TargetDelayIsBoundByPreDelayAndFirLength)
{
    auto p = preset(6500);
    shapeOutputs(*p, "pp");
    equaliseMeasurement(*p, 0, 512);
    set(*p, "/device/auto-pre-delay", true);
    // 65534 samples of pre-delay plus 512 taps, at 48 samples per millisecond, give about 1375.96
    // ms. That is above the general limit, so the recommended maximum stays at 1000.
    EXPECT_NEAR(Tebil::maxTargetDelay(*p, 0), (65534.0 + 512.0) / 48.0, 1e-9);
    EXPECT_EQ(p->recommendedRange(addr("/device/output[0]/crossover-fir/target-delay")),
              std::make_pair(0.0, 1000.0));

    set(*p, "/device/auto-pre-delay", false);
    set(*p, "/device/output[0]/pre-fir-delay", 1000);
    // With the automatic off, the pre-delay that is set counts instead: (1000 + 512) / 48 = 31.5.
    EXPECT_DOUBLE_EQ(maxOf(*p, "/device/output[0]/crossover-fir/target-delay"), 31.5);
    // Output 1 equalises nothing and is not limited ...
    EXPECT_EQ(Tebil::maxTargetDelay(*p, 1), std::numeric_limits<double>::max());
    EXPECT_DOUBLE_EQ(maxOf(*p, "/device/output[1]/crossover-fir/target-delay"), 1000.0);
    // ... until the delays are locked together.
    set(*p, "/device/delay-locked", true);
    EXPECT_DOUBLE_EQ(maxOf(*p, "/device/output[1]/crossover-fir/target-delay"), 31.5);

    // Each condition alone lifts the bound.
    set(*p, "/device/output[0]/crossover-fir/equalize-measurement", 1);
    EXPECT_EQ(Tebil::maxTargetDelay(*p, 0), std::numeric_limits<double>::max());
    set(*p, "/device/output[0]/crossover-fir/equalize-measurement", 0);
    set(*p, "/device/output[0]/crossover-fir/active", false);
    EXPECT_EQ(Tebil::maxTargetDelay(*p, 0), std::numeric_limits<double>::max());
}

TEST_F(DevPresets, FirDelaysShareTheirRange)
{
    auto p = preset(6500);
    set(*p, "/device/output/post-fir-delay", 200);
    set(*p, "/device/output/pre-fir-delay", 34);
    // Both delays share 65534 samples: 65534 - 200 = 65334 is left for the first, 65534 - 34 =
    // 65500 for the second.
    EXPECT_EQ(p->recommendedRange(addr("/device/output/pre-fir-delay")), std::make_pair(0.0, 65334.0));
    EXPECT_DOUBLE_EQ(maxOf(*p, "/device/output/post-fir-delay"), 65500.0);
}

TEST_F(DevPresets, TapsAreBoundByTheDeviceUnlessCustom)
{
    auto p = preset(2100);
    set(*p, "/device/output/crossover-fir/active", true);
    const double base = p->description()->valueRange(QStringLiteral("taps")).second;
    // The device limit applies while the FIR is active and its algorithm is not the custom 254;
    // changing either one brings the general range back.
    EXPECT_DOUBLE_EQ(maxOf(*p, "/device/output/crossover-fir/taps"), 1025.0);
    set(*p, "/device/output/crossover-fir/algorithm-id", 254);
    EXPECT_DOUBLE_EQ(maxOf(*p, "/device/output/crossover-fir/taps"), base);
    set(*p, "/device/output/crossover-fir/algorithm-id", 0);
    set(*p, "/device/output/crossover-fir/active", false);
    EXPECT_DOUBLE_EQ(maxOf(*p, "/device/output/crossover-fir/taps"), base);
}

TEST_F(DevPresets, PeakThresholdIsBoundByTheLoad)
{
    auto p = preset(6500);
    set(*p, "/device/output/impedance", 4.0);
    // Follows sqrt(2 * P * R) with P about 65535, so 4 ohms give 724.07. At 400 ohms the formula
    // would give about 7241, and the fixed 6500 takes over.
    EXPECT_NEAR(maxOf(*p, "/device/output/band-peaklimiter[1]/threshold-vpk"), 724.07, 0.01);
    set(*p, "/device/output/impedance", 0.0);
    EXPECT_DOUBLE_EQ(maxOf(*p, "/device/output/band-peaklimiter[0]/threshold-vpk"), 0.0);
    set(*p, "/device/output/impedance", 400.0);
    EXPECT_DOUBLE_EQ(maxOf(*p, "/device/output/band-peaklimiter[0]/threshold-vpk"), 6500.0);
}

TEST_F(DevPresets, ItemsOutsideOutputsAndOtherTagsKeepTheBaseRange)
{
    auto p = preset(6500);
    const Tebik::PresetDescription &d = *p->description();
    // The first two addresses carry tags that have a rule but lie outside an output; gain lies in
    // an output but has no rule.
    for (const char *address : {"/device/crossover-fir/target-delay", "/device/threshold-vpk", "/device/output/gain"}) {
        const TIAddr a = addr(address);
        EXPECT_EQ(Tebil::developerRecommendedRange(d, *p, a), d.valueRange(a.last().tag)) << address;
    }
}
