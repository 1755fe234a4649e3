/*
 * Damages one part of a preset at a time, reports it as an issue and checks what the repair does.
 * An issue is a code plus addresses; repairPresetErrors changes the preset in place and returns a
 * list of issues, which is empty when nothing needed or could get a repair. In these tests code 0
 * stands with values out of range, 1 with broken rules, 2 with a wrong number of outputs and 4
 * with references to something missing. Rules that depend on the surroundings take the allowed
 * inputs, brands or amplifier from mContext, so a test must set these before it repairs.
 */
#include "tebil/devpresets/devpresetlayout.h"
#include "tebil/devpresets/outputlayout.h"
#include "tebil/devpresets/validation/presetrepair.h"

#include "tebik/config/amplifiercharacteristic.h"
#include "tebik/config/presettreefunctions.h"
#include "tebik/preset/signal/inputtype.h"
#include "tebik/preset/tree/treeitem.h"

#include "devpresetfixture.h"
#include "testutil.h"

#include <QSet>

#include <cmath>

using namespace DevPresetTest;
using Tebik::PresetIssue;
using Tebik::TIAddr;

namespace {

// Keeps the addresses in the order given, which matters because sameIssues compares them in order.
PresetIssue issue(int code, std::initializer_list<const char *> addresses)
{
    PresetIssue result;
    result.code = code;
    for (const char *address : addresses)
        result.addresses.append(addr(address));
    return result;
}

// Compares code and addresses only, and in order: the same issues in another sequence count as
// different. The size check comes first so that the loop cannot run past the end of b.
bool sameIssues(const QList<PresetIssue> &a, const QList<PresetIssue> &b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        if (a.at(i).code != b.at(i).code || a.at(i).addresses != b.at(i).addresses)
            return false;
    }
    return true;
}

} // namespace

TEST_F(DevPresets, InvalidValuesAreClampedToTheirRange)
{
    auto p = preset(6500);
    // A value outside the range that a file brought in.
    p->item(addr("/device/output/gain"))->setValue(25.0);
    const PresetIssue gain = issue(0, {"/device/output/gain"});
    WarningRecorder log;
    // The repaired issue comes back unchanged, with its code and address.
    EXPECT_TRUE(sameIssues(Tebil::repairPresetErrors(*p, {gain}), {gain}));
    // The value 25 lies above the range and lands on its upper end, 20. The next call reports the
    // same issue again, now with a value that is already in range.
    EXPECT_EQ(get(*p, "/device/output/gain").toDouble(), 20.0);
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines().first().startsWith(QStringLiteral("Value \"/device[0]/output[0]/gain[0]\" to high: 25")));

    // Already in range: a false positive, neither changed nor returned.
    EXPECT_TRUE(Tebil::repairPresetErrors(*p, {gain}).isEmpty());
    EXPECT_TRUE(log.lines().last().startsWith(QStringLiteral("Despite error report,")));
    // This issue with code 3 is not repaired, so nothing is returned.
    EXPECT_TRUE(Tebil::repairPresetErrors(*p, {issue(3, {"/device/output/crossover-fir/target-delay"})}).isEmpty());
}

TEST_F(DevPresets, OutputsLeaveInputsTheDeviceDoesNotOffer)
{
    // The context must hold the offered inputs before the repair, as the replacement is chosen
    // from them.
    mContext->set("available-inputs",
                  QVariant::fromValue(QList<Tebik::Inputtype>{Tebik::Inputtype::Analog1, Tebik::Inputtype::Aes1}));
    auto p = preset(6500);
    setOutputTypes(*p, {3, 10});
    const PresetIssue choice = issue(1, {"/context/available-inputs", "/device/output[1]/inputtype"});
    EXPECT_TRUE(sameIssues(Tebil::repairPresetErrors(*p, {choice}), {choice}));
    // Output 1 goes from 10, which is not offered, to 3. Output 0 already had 3 and keeps it.
    EXPECT_EQ(Tebil::childEnumValues(*p, patterns("/device/output[*]/inputtype")), (QList<int>{3, 3}));

    set(*p, "/device/output[1]/inputtype", 7);
    WarningRecorder log;
    // The value 7 is among the offered inputs, so the same report now finds nothing wrong and only
    // leaves a warning.
    EXPECT_TRUE(Tebil::repairPresetErrors(*p, {choice}).isEmpty());
    EXPECT_TRUE(log.lines().first().startsWith(QStringLiteral("Seemingly false positive for")));
    // An issue without the output's address has nothing to repair.
    EXPECT_TRUE(Tebil::repairPresetErrors(*p, {issue(1, {"/context/available-inputs"})}).isEmpty());
}

TEST_F(DevPresets, ProductLineIdsTakeAnAllowedBrand)
{
    struct Row
    {
        const char *id;
        QStringList allowed;
        const char *vendor;
        const char *repaired; // null: unchanged and not returned
    };
    // A brand that is not allowed is replaced by "beta", not by "zeta", although "zeta" is listed
    // first. An empty string in the set lets the foreign brand "acme" stand, but an id with
    // nothing before the dot still needs a brand: the vendor prefix if there is one, else "zeta",
    // else "dummy". An id without a dot is kept whole behind the new brand, so "acmetop" becomes
    // "beta.acmetop". An empty set leaves the id alone.
    for (const Row &row :
         {Row{"acme.top", {"zeta", "beta"}, "", "beta.top"}, Row{".top", {"zeta", QString()}, "ven", "ven.top"},
          Row{".top", {"zeta", QString()}, "", "zeta.top"}, Row{".top", {QString()}, "", "dummy.top"},
          Row{"acme.top", {"zeta", QString()}, "", nullptr}, Row{"acmetop", {"beta"}, "", "beta.acmetop"},
          Row{"acme.top", {}, "", nullptr}}) {
        auto p = preset(4000);
        set(*p, "/device/speaker-meta/product-line-id", QString::fromLatin1(row.id));
        // A QSet has no fixed order, so the expected brand must not depend on the order of the
        // list in the row.
        mContext->set("allowed-brand-ids",
                      QVariant::fromValue(QSet<QString>(row.allowed.cbegin(), row.allowed.cend())));
        mContext->set("vendor-prefix", QString::fromLatin1(row.vendor));
        const PresetIssue brand = issue(1, {"/device/speaker-meta/product-line-id", "/context/allowed-brand-ids"});
        const QList<PresetIssue> repaired = Tebil::repairPresetErrors(*p, {brand});
        EXPECT_EQ(repaired.size(), row.repaired ? 1 : 0) << row.id;
        // For rows without a repair the id must still be the one that was set.
        EXPECT_EQ(get(*p, "/device/speaker-meta/product-line-id").toString(),
                  QString::fromLatin1(row.repaired ? row.repaired : row.id));
    }
}

// The whole output delay moves to one side of the FIR: 300 goes before it when the filter is
// active and after it when not, with 0 on the other side.
TEST_F(DevPresets, DelaysAreSplitByTheFirAndMadeEven)
{
    for (bool firActive : {true, false}) {
        auto p = preset(6500);
        set(*p, "/device/output/crossover-fir/active", firActive);
        set(*p, "/device/output/delay", 300);
        EXPECT_EQ(Tebil::repairPresetErrors(*p, {issue(1, {"/device/output/delay"})}).size(), 1);
        EXPECT_EQ(get(*p, "/device/output/pre-fir-delay").toInt(), firActive ? 300 : 0);
        EXPECT_EQ(get(*p, "/device/output/post-fir-delay").toInt(), firActive ? 0 : 300);
    }
    auto p = preset(6500);
    set(*p, "/device/output/pre-fir-delay", 100);
    set(*p, "/device/output/post-fir-delay", 301);
    // An odd part is rounded up, 301 to 302, and the total follows as 100 + 302 = 402. The preset
    // changes although the returned list is empty, so an empty result does not prove that nothing
    // was touched.
    EXPECT_TRUE(Tebil::repairPresetErrors(*p, {issue(1, {"/device/output/post-fir-delay"})}).isEmpty());
    EXPECT_EQ(get(*p, "/device/output/post-fir-delay").toInt(), 302);
    EXPECT_EQ(get(*p, "/device/output/delay").toInt(), 402);

    set(*p, "/device/input/delay", 7);
    // Input delays follow the same rounding, 7 to 8, and are not returned either.
    EXPECT_TRUE(Tebil::repairPresetErrors(*p, {issue(1, {"/device/input/delay"})}).isEmpty());
    EXPECT_EQ(get(*p, "/device/input/delay").toInt(), 8);
}

// One preset runs through all the steps, so each starts from what the earlier ones left.
TEST_F(DevPresets, RuleRepairsByItem)
{
    auto p = preset(6500);
    // The second output has to exist before the steps below address output[1].
    p->deviceItem()->setChildCount(QStringLiteral("output"), 2);
    set(*p, "/device/xover-type", 2);
    EXPECT_EQ(Tebil::repairPresetErrors(*p, {issue(1, {"/device/xover-type"})}).size(), 1);
    EXPECT_EQ(get(*p, "/device/xover-type").toInt(), 0);

    set(*p, "/device/delay-locked", true);
    EXPECT_EQ(Tebil::repairPresetErrors(*p, {issue(1, {"/device/delay-locked"})}).size(), 1);
    EXPECT_FALSE(get(*p, "/device/delay-locked").toBool());

    set(*p, "/device/output[1]/limiter-type", 0);
    EXPECT_EQ(Tebil::repairPresetErrors(*p, {issue(1, {"/device/output[1]/limiter-type"})}).size(), 1);
    // The limiter type itself is not what is checked: the repair switches on the first peak
    // limiter band of the same output.
    EXPECT_TRUE(get(*p, "/device/output[1]/band-peaklimiter[0]/active").toBool());

    setOutputTypes(*p, {0, 0});
    // Starts without a single lock, so the repair has to create the item and not just correct it.
    // The new map then names both outputs, 0 and 1.
    p->deviceItem()->setChildCount(QStringLiteral("xover-lock"), 0);
    EXPECT_EQ(Tebil::repairPresetErrors(*p, {issue(1, {"/device/xover-lock"})}).size(), 1);
    EXPECT_EQ(Tebil::childIntValues(*p, patterns("/device/xover-lock[*]/output-map[*]")), (QList<int>{0, 1}));

    // No rule repair belongs to the gain, so code 1 on it does nothing, unlike the range repair
    // with code 0.
    EXPECT_TRUE(Tebil::repairPresetErrors(*p, {issue(1, {"/device/output/gain"})}).isEmpty());
}

// The middle one of three filters must have type 0 and the outer two type 1. Each starts with the
// opposite value, so all three need the repair, which is called directly here without an issue
// around it.
TEST_F(DevPresets, Type2100FilterTypesAreRepaired)
{
    auto p = preset(2100);
    p->item(addr("/device/output"))->setChildCount(QStringLiteral("filter"), 3);
    for (int k : {0, 1, 2}) {
        // The number belongs to the name in front of it, giving filter[k]. Device and output carry
        // no number and mean index 0.
        const TIAddr type{QStringLiteral("device"), QStringLiteral("output"), QStringLiteral("filter"), k,
                          QStringLiteral("filtertype")};
        p->item(type)->setValue(k == 1 ? 1 : 0);
        EXPECT_EQ(Tebil::repairRuleViolation(*p, {type}), true);
        EXPECT_EQ(p->value(type).toInt(), k == 1 ? 0 : 1);
    }
}

TEST_F(DevPresets, PeakPowerThresholdsBecomeVoltages)
{
    auto p = preset(6500);
    set(*p, "/device/output/impedance", 8.0);
    // The older power value is not part of the fresh preset, so the child is added by hand.
    p->item(addr("/device/output/band-peaklimiter[1]"))->addChild(QStringLiteral("powerthreshold"))->setValue(100.0);
    const PresetIssue old = issue(1, {"/device/output/band-peaklimiter[1]/powerthreshold"});
    EXPECT_EQ(Tebil::repairPresetErrors(*p, {old}).size(), 1);
    // Peak voltage from power and load: the square root of 2 * 100 W * 8 ohms is the square root
    // of 1600, so 40 V. The old item has to disappear afterwards.
    EXPECT_DOUBLE_EQ(get(*p, "/device/output/band-peaklimiter[1]/threshold-vpk").toDouble(), 40.0);
    EXPECT_FALSE(p->contains(addr("/device/output/band-peaklimiter[1]/powerthreshold")));
    // The RMS limiters' power thresholds are no older form.
    EXPECT_TRUE(Tebil::repairPresetErrors(*p, {issue(1, {"/device/output/band-rmslimiter/powerthreshold"})}).isEmpty());
}

TEST_F(DevPresets, AmplifierValuesAndStructureAreRepaired)
{
    const Tebik::AmplifierCharacteristic amplifier(128, Tebik::AmplifierRouting());
    // The context is given the address of a local object, so the pointer must be cleared before
    // this test ends.
    mContext->setAmplifier(&amplifier);
    auto p = preset(6500);
    shapeOutputs(*p, "vp");
    set(*p, "/device/output[1]/impedance", 0.5);
    set(*p, "/device/output[1]/extgain", 3.0);
    set(*p, "/device/output[1]/maxv", 1.0);
    // The impedance comes ahead of maxw because the expected power is the one at the repaired
    // load, not at the 0.5 ohms set above. No wrong maxw is set here, yet its issue is returned as
    // repaired too.
    const QList<PresetIssue> values{issue(1, {"/context/amplifier-characteristic", "/device/output[1]/impedance"}),
                                    issue(1, {"/context/amplifier-characteristic", "/device/output[1]/maxw"}),
                                    issue(1, {"/context/amplifier-characteristic", "/device/output[1]/extgain"}),
                                    issue(1, {"/context/amplifier-characteristic", "/device/output[1]/maxv"})};
    EXPECT_TRUE(sameIssues(Tebil::repairPresetErrors(*p, values), values));
    // The limits for index 0 of the amplifier are expected at output[1], not those for index 1.
    const double load = amplifier.minLoadImpedance(0);
    EXPECT_EQ(get(*p, "/device/output[1]/impedance").toDouble(), load);
    // The items hold the amplifier's values at their storage resolution.
    EXPECT_TRUE(p->item(addr("/device/output[1]/maxw"))->hasValue(amplifier.powerAtLoad(0, load)));
    EXPECT_EQ(get(*p, "/device/output[1]/extgain").toDouble(), amplifier.externalGainDb(0));
    EXPECT_TRUE(p->item(addr("/device/output[1]/maxv"))->hasValue(amplifier.maxOutputVoltage(0)));
    WarningRecorder log;
    // The impedance now equals the smallest load, which is allowed, so a second report of it
    // changes nothing and is logged.
    EXPECT_TRUE(Tebil::repairPresetErrors(*p, {values.first()}).isEmpty());
    EXPECT_TRUE(log.lines().first().startsWith(QStringLiteral("Got an error report about")));

    const PresetIssue outputs = issue(2, {"/context/amplifier-characteristic", "/device/output"});
    // With code 2 the outputs are adjusted until the physical ones match the amplifier's count.
    // The same code on the device item itself has no repair.
    EXPECT_EQ(Tebil::repairPresetErrors(*p, {outputs}).size(), 1);
    EXPECT_EQ(Tebil::OutputLayout(*p).physicalCount(), amplifier.outputCount());
    EXPECT_TRUE(Tebil::repairPresetErrors(*p, {issue(2, {"/context/amplifier-characteristic", "/device"})}).isEmpty());

    // Besides dropping the pointer, this checks that amplifier issues are passed over when the
    // context has no amplifier to take values from.
    mContext->setAmplifier(nullptr);
    EXPECT_TRUE(Tebil::repairPresetErrors(*p, {outputs}).isEmpty());
    EXPECT_TRUE(Tebil::repairPresetErrors(*p, values).isEmpty());
}

TEST_F(DevPresets, MissingMeasurementsBecomeFlat)
{
    auto p = preset(6500);
    // Three outputs are needed so that output[2] exists and can point to a measurement that does
    // not.
    p->deviceItem()->setChildCount(QStringLiteral("output"), 3);
    set(*p, "/device/output[2]/measurement-id", 9);
    WarningRecorder log;
    EXPECT_EQ(Tebil::repairPresetErrors(*p, {issue(4, {"/device/output[2]/measurement-id"})}).size(), 1);
    EXPECT_EQ(get(*p, "/device/output[2]/measurement-id").toInt(), 0);
    // Compares the whole log, so a second warning would fail the test as well.
    EXPECT_EQ(log.lines(), QStringList{QStringLiteral("Preset pointed to non-existing measurement. Setting to Flat.")});
    // Code 4 on an output map is not repaired: of the two references tried here, only the
    // measurement has a neutral value to fall back to.
    EXPECT_TRUE(Tebil::repairPresetErrors(*p, {issue(4, {"/device/xover-lock/output-map[1]"})}).isEmpty());
}
