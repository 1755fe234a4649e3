/*
 * Pins down the amplifier data per device type and what is derived from it. The built-in table
 * maps a type to channel groups and their records; a bridging mode or a list of custom routes then
 * decides which groups become outputs, in output order. Power, level, voltage and load limits are
 * read from the record of an output, and a zero record stands in where there is none. Input lists,
 * default levels and channel comparisons depend on the device type and are checked separately.
 */
#include "tebik/config/amplifiercharacteristic.h"

#include "testutil.h"

#include <QStringList>
#include <QVariant>

#include <climits>
#include <cmath>
#include <limits>

using namespace Tebik;

namespace {

// The routes matter in mode 4; the predefined modes ignore them.
AmplifierRouting mode(int bridgingMode, const QList<HardwareOutputRoute> &routes = {})
{
    AmplifierRouting r;
    r.bridgingMode = bridgingMode;
    r.routes = routes;
    return r;
}

// The position of a route in its list is the amplifier channel, output is where that channel goes.
// An output of -1 marks a channel that is not in use.
HardwareOutputRoute route(int output, bool inverted = false)
{
    HardwareOutputRoute r;
    r.output = output;
    r.inverted = inverted;
    return r;
}

// Global because a Qt message handler is a plain function pointer and can carry no state.
QStringList gCapturedWarnings;

// Keeps warnings and drops every other message while it is installed.
void captureWarnings(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtWarningMsg)
        gCapturedWarnings.append(message);
}

// Both returns refer to static objects, so the reference stays valid. An unknown type yields an
// empty table, which a caller cannot tell from a known type without groups. Keys are channel
// lists: {0} is one channel, {0, 1} a bridged pair and {} the single table of a type that has no
// channel groups.
const AmplifierCharacteristic::GroupTable &groupsOf(int deviceType)
{
    static const AmplifierCharacteristic::ModelTable table = AmplifierCharacteristic::buildModelTable();
    const auto it = table.constFind(deviceType);
    if (it == table.cend()) {
        static const AmplifierCharacteristic::GroupTable none;
        return none;
    }
    return it.value();
}

// Records of the built-in table, taken from device types whose rows name them.
ChannelCharacteristic recA() { return groupsOf(128).value({0}); }
// The key {0, 1} picks the record for channels 0 and 1 bridged, not those of the two channels.
ChannelCharacteristic recB() { return groupsOf(128).value({0, 1}); }
ChannelCharacteristic recG() { return groupsOf(140).value({0}); }
ChannelCharacteristic recH() { return groupsOf(138).value({1}); }
ChannelCharacteristic recI() { return groupsOf(156).value({0}); }

} // namespace

TEST(AmplifierCharacteristicTable, RecordsHoldTheirValues)
{
    const ChannelCharacteristic a = recA();
    EXPECT_EQ(a.minLoad, 2.0);
    EXPECT_EQ(a.externalGainDb, 26.0);
    EXPECT_EQ(a.maxLevelDbu, 10.85);
    EXPECT_EQ(a.powerByLoad, (QMap<double, double>{{2.7, 725}, {4.0, 490}, {8.0, 245}}));
    // K is A with another level; the tables are not shared by accident.
    const ChannelCharacteristic k = groupsOf(155).value({3});
    EXPECT_EQ(k.powerByLoad, a.powerByLoad);
    EXPECT_EQ(k.maxLevelDbu, -0.92);
    EXPECT_NE(k, a);
    // The empty key finds the record of a type with one table for the whole device.
    const ChannelCharacteristic p = groupsOf(176).value({});
    EXPECT_EQ(p.powerByLoad, (QMap<double, double>{{1.0, 10000}}));
    EXPECT_EQ(groupsOf(65).value({}).maxLevelDbu, 7.55);
    EXPECT_TRUE(groupsOf(65).value({}).powerByLoad.isEmpty());
    for (int t : {64, 135, 137, 154, 177, 0, 257})
        EXPECT_TRUE(groupsOf(t).isEmpty()) << t;
}

TEST(AmplifierCharacteristicTable, RowsShareTheirGroups)
{
    for (int t : {133, 139, 150})
        EXPECT_EQ(groupsOf(t), groupsOf(128)) << t;
    // keys() is expected in sorted order. Type 142 has no entry for channel 2, which its routing
    // leaves unused.
    EXPECT_EQ(groupsOf(142).keys(), (QList<QList<int>>{{0}, {1}, {3}}));
    EXPECT_EQ(groupsOf(157).keys(), (QList<QList<int>>{{0}, {0, 1}, {1}, {2}, {2, 3}, {3}}));
}

TEST(AmplifierCharacteristicRecord, EqualityIsExact)
{
    ChannelCharacteristic a = recA();
    ChannelCharacteristic b = recA();
    EXPECT_EQ(a, b);
    // A difference of 1e-7 already counts, so there is no tolerance in the comparison.
    b.powerByLoad[8.0] = 245.0000001;
    EXPECT_NE(a, b);
    ChannelCharacteristic n;
    n.maxLevelDbu = std::numeric_limits<double>::quiet_NaN();
    // NaN differs from itself, so a record holding one is not equal even to its own copy.
    EXPECT_NE(n, n);
    EXPECT_EQ(ChannelCharacteristic(), ChannelCharacteristic());
}

struct PowerCase
{
    // A letter that the test translates into a record: "A" and "I" are matched, anything else
    // selects recH().
    const char *record;
    double ohms;
    double watts;
};

// Empty fixture; it exists to carry the parameter.
class AmplifierCharacteristicPower : public ::testing::TestWithParam<PowerCase>
{
};

// Power is taken as linear in 1/ohms. For 6 ohms on record A, 1/6 lies a third of the way from 1/8
// to 1/4, so the result is 245 + 245 / 3 = 326.6667.
TEST_P(AmplifierCharacteristicPower, InterpolatesInConductance)
{
    const PowerCase &c = GetParam();
    const ChannelCharacteristic r = QByteArray(c.record) == "A" ? recA() : QByteArray(c.record) == "I" ? recI() : recH();
    EXPECT_TRUE(ZuvTest::nearRel(AmplifierCharacteristic::interpolatePower(r.powerByLoad, c.ohms), c.watts, 1e-4))
        << c.record << " at " << c.ohms;
}

INSTANTIATE_TEST_SUITE_P(Records, AmplifierCharacteristicPower,
                         ::testing::Values(PowerCase{"A", 8.0, 245.0}, PowerCase{"A", 16.0, 122.5},
                                           PowerCase{"A", 4.0, 490.0}, PowerCase{"A", 6.0, 326.6667},
                                           PowerCase{"A", 3.0, 653.3333}, PowerCase{"A", 2.0, 978.0769},
                                           PowerCase{"A", 2.7, 725.0}, PowerCase{"I", 2.5, 1296.0},
                                           PowerCase{"I", 2.0, 900.0}, PowerCase{"H", 8.0, 220.0},
                                           PowerCase{"H", 4.0, 420.0}, PowerCase{"H", 32.0, 60.0}));

TEST(AmplifierCharacteristicPowerMap, EmptyAndSinglePoint)
{
    // No points give 0 W instead of an error.
    EXPECT_EQ(AmplifierCharacteristic::interpolatePower({}, 4.0), 0.0);
    // One point is scaled at constant voltage: 10000 W at 1 ohm become 10000 / 4 = 2500 W at 4
    // ohms.
    EXPECT_EQ(AmplifierCharacteristic::interpolatePower({{1.0, 10000}}, 4.0), 2500.0);
    // A single point scales with constant voltage below it too.
    EXPECT_EQ(AmplifierCharacteristic::interpolatePower({{8.0, 100}}, 4.0), 200.0);
}

struct RoutingCase
{
    int deviceType;
    int bridgingMode;
    QList<HardwareOutputRoute> routing;
};

class AmplifierCharacteristicRouting : public ::testing::TestWithParam<RoutingCase>
{
};

TEST_P(AmplifierCharacteristicRouting, PredefinedRoutes)
{
    const RoutingCase &c = GetParam();
    // A custom route to output 5 is passed in every case, so a predefined mode that wrongly used
    // it would stand out.
    EXPECT_EQ(hardwareOutputRouting(c.deviceType, c.bridgingMode, {route(5)}), c.routing)
        << c.deviceType << " mode " << c.bridgingMode;
}

// Two channels on one output with opposite polarity form a bridge, as for type 156 in mode 1. For
// type 142 in mode 0, channels 0, 1 and 3 feed outputs 0, 1 and 2, and channel 2 is unused. An
// empty list means that the type has no predefined routing in that mode. Type 146 keeps its one
// route even in modes 5 and -1.
INSTANTIATE_TEST_SUITE_P(
    Table, AmplifierCharacteristicRouting,
    ::testing::Values(RoutingCase{130, 0, {route(0)}}, RoutingCase{140, 3, {route(0)}},
                      RoutingCase{146, 5, {route(0)}}, RoutingCase{146, -1, {route(0)}},
                      RoutingCase{128, 0, {route(0), route(1)}}, RoutingCase{156, 1, {route(0), route(0, true)}},
                      RoutingCase{150, 2, {}}, RoutingCase{132, 1, {route(0), route(1), route(1, true)}},
                      RoutingCase{155, 1, {route(0), route(0, true), route(1), route(2)}},
                      RoutingCase{157, 2, {route(0), route(1), route(2), route(2, true)}},
                      RoutingCase{136, 3, {route(0), route(0, true), route(1), route(1, true)}},
                      RoutingCase{143, 1, {route(0), route(1), route(2), route(2, true)}},
                      RoutingCase{143, 3, {}}, RoutingCase{142, 0, {route(0), route(1), route(-1), route(2)}},
                      RoutingCase{151, 1, {route(0), route(0, true), route(-1), route(1)}},
                      RoutingCase{154, 0, {}}, RoutingCase{137, 1, {}}, RoutingCase{128, 5, {}},
                      RoutingCase{176, 0, {}}, RoutingCase{158, 0, {}}, RoutingCase{127, 0, {}},
                      // Mode 4 hands the custom routes back for any type.
                      RoutingCase{128, 4, {route(5)}}, RoutingCase{130, 4, {route(5)}},
                      RoutingCase{999, 4, {route(5)}}));

TEST(AmplifierCharacteristicOutputs, Type128ByMode)
{
    AmplifierCharacteristic c(128, mode(0));
    EXPECT_EQ(c.outputs(), (QList<ChannelCharacteristic>{recA(), recA()}));
    EXPECT_EQ(c.bridgingMode(), 0);

    c.setRouting(128, mode(1));
    EXPECT_EQ(c.bridgingMode(), 1);
    // Both channels feed output 0, so one output remains and its record is the one of the pair.
    EXPECT_EQ(c.outputs(), (QList<ChannelCharacteristic>{recB()}));

    // The constructor keeps a mode without outputs; setRouting falls back to mode 0.
    AmplifierCharacteristic unrouted(128, mode(2));
    EXPECT_EQ(unrouted.bridgingMode(), 2);
    EXPECT_TRUE(unrouted.hasNoOutputRouting());
    EXPECT_EQ(unrouted.outputCount(), 0);
    unrouted.setRouting(128, mode(2));
    EXPECT_EQ(unrouted.bridgingMode(), 0);
    EXPECT_EQ(unrouted.outputs(), (QList<ChannelCharacteristic>{recA(), recA()}));
}

TEST(AmplifierCharacteristicOutputs, UnusedChannelAndMissingBridge)
{
    const AmplifierCharacteristic c142(142, mode(0));
    // The unused channel 2 adds no output, so channel 3 becomes output 2.
    EXPECT_EQ(c142.outputs(), (QList<ChannelCharacteristic>{recG(), recH(), recA()}));

    // Channels 2 and 3 bridged have no table entry.
    const AmplifierCharacteristic c155(155, mode(3));
    // The second bridge still counts as an output, with a zero record in place of the missing {2,
    // 3} entry. Callers therefore get 0 W and 0 ohms for it, not a missing index.
    EXPECT_EQ(c155.outputs(), (QList<ChannelCharacteristic>{recB(), ChannelCharacteristic()}));
    EXPECT_EQ(c155.powerAtLoad(1, 8.0), 0.0);
    EXPECT_EQ(c155.minLoadImpedance(1), 0.0);
    EXPECT_EQ(c155.minLoadImpedance(0), 4.0);
}

TEST(AmplifierCharacteristicOutputs, CustomRoutes)
{
    // Channel 0 to output 0, channel 1 to output 2: output 1 is missing and stays a zero record.
    gCapturedWarnings.clear();
    // Installed just around the constructor that is expected to warn.
    const QtMessageHandler previous = qInstallMessageHandler(captureWarnings);
    const AmplifierCharacteristic gap(128, mode(4, {route(0), route(2)}));
    // Restored before the checks, so that later messages reach the previous handler again.
    qInstallMessageHandler(previous);
    EXPECT_EQ(gCapturedWarnings, QStringList{QStringLiteral("Out # 1 missing in routing!")});
    EXPECT_EQ(gap.outputs(), (QList<ChannelCharacteristic>{recA(), ChannelCharacteristic(), recA()}));
    EXPECT_EQ(gap.customRoutes(), (QList<HardwareOutputRoute>{route(0), route(2)}));

    // Same polarity is no bridge: the first channel's own record.
    const AmplifierCharacteristic parallel(138, mode(4, {route(0), route(0)}));
    EXPECT_EQ(parallel.outputs(), (QList<ChannelCharacteristic>{recG()}));

    // Either channel may be the inverted one; what makes the bridge is that the polarities differ.
    const AmplifierCharacteristic bridged(128, mode(4, {route(0, true), route(0)}));
    EXPECT_EQ(bridged.outputs(), (QList<ChannelCharacteristic>{recB()}));

    // No channel in use and no routes at all: no outputs.
    EXPECT_TRUE(AmplifierCharacteristic(128, mode(4, {route(-1), route(-1)})).hasNoOutputRouting());
    AmplifierCharacteristic empty(128, mode(4));
    EXPECT_TRUE(empty.hasNoOutputRouting());
    // The same input that the constructor accepts as mode 4 without outputs makes setRouting()
    // fall back to mode 0 and its two outputs.
    empty.setRouting(128, mode(4));
    EXPECT_EQ(empty.bridgingMode(), 0);
    EXPECT_EQ(empty.outputCount(), 2);
}

TEST(AmplifierCharacteristicOutputs, NoSettingsFallBack)
{
    // Without stored settings the database hands over mode 5 and no routes.
    AmplifierCharacteristic c(140, mode(0));
    // Type 140 has a route in mode 5 as well, so there is no reason to fall back and the mode
    // stays 5.
    c.setRouting(140, mode(5));
    EXPECT_EQ(c.bridgingMode(), 5);
    EXPECT_EQ(c.outputs(), (QList<ChannelCharacteristic>{recG()}));
    // Type 136 has no routes in mode 5, so the type changes but the mode ends up as 0, with four
    // outputs.
    c.setRouting(136, mode(5));
    EXPECT_EQ(c.deviceType(), 136);
    EXPECT_EQ(c.bridgingMode(), 0);
    EXPECT_EQ(c.outputCount(), 4);
}

TEST(AmplifierCharacteristicOutputs, SingleTableTypes)
{
    for (int m : {0, 1, 3, 4}) {
        // Two custom outputs are offered, yet the count stays 1 even in mode 4: a type with a
        // single table does not use routes.
        const AmplifierCharacteristic c(176, mode(m, {route(0), route(1)}));
        ASSERT_EQ(c.outputCount(), 1) << m;
        EXPECT_EQ(c.modeTable(0), groupsOf(176).value({}));
        // Any index reads the one table, so 7, 3 and 2 work although there is one output.
        EXPECT_EQ(c.modeTable(7), groupsOf(176).value({}));
        EXPECT_EQ(c.powerAtLoad(3, 4.0), 2500.0);
        EXPECT_EQ(c.minLoadImpedance(2), 1.0);
    }
    // These types count as having a single table, but it has no entry. They report zero outputs
    // and zero values.
    for (int t : {177, 154, 135}) {
        const AmplifierCharacteristic c(t, mode(0));
        EXPECT_TRUE(c.hasSinglePowerTable());
        EXPECT_EQ(c.outputCount(), 0) << t;
        EXPECT_EQ(c.minLoadImpedance(0), 0.0);
        EXPECT_EQ(c.powerAtLoad(0, 8.0), 0.0);
        EXPECT_EQ(c.maxOutputLevelDbu(0), 0.0);
        EXPECT_TRUE(c.isFirstRouteEmpty());
    }
    // Type 65 has an output whose power map is empty.
    const AmplifierCharacteristic c65(65, mode(0));
    EXPECT_EQ(c65.outputCount(), 1);
    // isFirstRouteEmpty() looks at the power map, not at whether an output exists. This type has
    // an output and a level, but no power data.
    EXPECT_TRUE(c65.isFirstRouteEmpty());
    EXPECT_FALSE(c65.hasNoOutputRouting());
    EXPECT_EQ(c65.minLoadImpedance(0), 0.0);
    EXPECT_EQ(c65.maxOutputLevelDbu(0), 7.55);
}

TEST(AmplifierCharacteristicOutputs, IndexOutsideOutputsGivesZeroRecord)
{
    const AmplifierCharacteristic c(128, mode(0));
    // One below the range, the first index past the two outputs, and the largest int: each gives a
    // zero record rather than an access outside the list.
    for (int i : {-1, 2, INT_MAX}) {
        EXPECT_EQ(c.modeTable(i), ChannelCharacteristic()) << i;
        EXPECT_EQ(c.externalGainDb(i), 0.0);
        EXPECT_EQ(c.powerAtLoad(i, 8.0), 0.0);
    }
    EXPECT_EQ(c.externalGainDb(1), 26.0);
}

TEST(AmplifierCharacteristicOutputs, DeviceType64AndLimits)
{
    const AmplifierCharacteristic c64(64, mode(0));
    EXPECT_EQ(c64.outputCount(), 6);
    // hasNoOutputRouting() is true here although six outputs are reported, so it cannot be
    // replaced by a check of the count.
    EXPECT_TRUE(c64.hasNoOutputRouting());
    EXPECT_EQ(AmplifierCharacteristic(154, mode(0)).channelLimit(), 4);
    // INT_MAX stands for no limit.
    EXPECT_EQ(c64.channelLimit(), INT_MAX);
}

TEST(AmplifierCharacteristicOutputs, MaximumVoltage)
{
    // The level is turned into volts and divided by levelDivisor(). For 10.85 dBu that is 0.7746 *
    // 10^(10.85 / 20) = 2.701 V, and 2.701 / 1.1817 = 2.286 V.
    EXPECT_TRUE(ZuvTest::nearRel(AmplifierCharacteristic(128, mode(0)).maxOutputVoltage(0), 2.286, 5e-4));
    const AmplifierCharacteristic c176(176, mode(0));
    // Type 176 has divisor 1.0, so the plain conversion of 12 dBu applies and the tolerance can be
    // tight.
    EXPECT_TRUE(ZuvTest::nearRel(c176.maxOutputVoltage(0), 0.7746 * std::pow(10.0, 12.0 / 20.0), 1e-12));
}

TEST(AmplifierCharacteristicOutputs, LevelDivisor)
{
    // The divisor does not follow a range of type numbers: 133 and 135 have it, 134 between them
    // does not.
    for (int t : {65, 128, 133, 135, 136, 138, 153, 155, 157})
        EXPECT_EQ(AmplifierCharacteristic(t, mode(0)).levelDivisor(), 1.1817) << t;
    for (int t : {64, 72, 127, 134, 137, 154, 158, 176, 177, 257})
        EXPECT_EQ(AmplifierCharacteristic(t, mode(0)).levelDivisor(), 1.0) << t;
}

TEST(AmplifierCharacteristicOutputs, CopiesAreIndependent)
{
    AmplifierCharacteristic a(128, mode(0));
    const AmplifierCharacteristic b = a;
    // The copy is taken before the routing changes and must keep its two outputs.
    a.setRouting(128, mode(1));
    EXPECT_EQ(b.outputCount(), 2);
    EXPECT_EQ(a.outputCount(), 1);
}

TEST(AmplifierCharacteristicInputs, ByDeviceType)
{
    // The order is part of the expectation: 14 comes ahead of 12 and 13.
    EXPECT_EQ(AmplifierCharacteristic(64, mode(0)).inputTypes(), (QList<int>{3, 4, 5, 10, 11, 14, 12, 13, 15, 16}));
    EXPECT_EQ(AmplifierCharacteristic(134, mode(0)).inputTypes(), (QList<int>{0}));
    EXPECT_EQ(AmplifierCharacteristic(177, mode(0)).inputTypes().size(), 18);
    EXPECT_EQ(AmplifierCharacteristic(128, mode(0)).inputTypes(),
              (QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 14, 12, 13, 15}));
}

TEST(AmplifierCharacteristicInputs, FullUserSelectionKeepsOnlyUser1)
{
    const AmplifierCharacteristic c(154, mode(0));
    EXPECT_EQ(c.availableInputs(false), c.inputTypes());
    // The reduced list keeps 0 but holds neither 1, 2 nor 6; with false the full list comes back
    // unchanged.
    EXPECT_EQ(c.availableInputs(true),
              (QList<int>{0, 3, 4, 5, 20, 21, 22, 7, 8, 9, 23, 24, 25, 10, 11, 14, 12, 13, 15}));
}

TEST(AmplifierCharacteristicInputs, PhysicalInputs)
{
    EXPECT_EQ(AmplifierCharacteristic(65, mode(0)).physicalInputTypes(), (QList<int>{3, 4, 7, 8, 10, 11, 12, 13}));
    EXPECT_EQ(AmplifierCharacteristic(128, mode(0)).physicalInputTypes(),
              (QList<int>{3, 4, 6, 7, 8, 10, 11, 12, 13}));
    EXPECT_TRUE(AmplifierCharacteristic(72, mode(0)).physicalInputTypes().isEmpty());
}

TEST(AmplifierCharacteristicDefaults, DefaultLevels)
{
    // The levels are compared exactly. Type 0 has no groups in the table and still gets 22.88, the
    // same as 128. The values for 257 and 273 are also the defaults that XwBin::PresetContext
    // reports.
    const QList<QPair<int, double>> cases{{64, 0.0},     {72, 0.0},    {65, -0.15}, {134, 28.47},
                                          {154, 29.8},   {176, 23.0},  {177, 23.0}, {257, 24.2},
                                          {1025, 24.2},  {273, 28.15}, {128, 22.88}, {0, 22.88}};
    for (const auto &c : cases)
        EXPECT_EQ(defaultDeviceTypeLevelDb(AmplifierCharacteristic(c.first, mode(0))), c.second) << c.first;
}

TEST(AmplifierCharacteristicGroups, SupportedAndEqualChannels)
{
    EXPECT_TRUE(AmplifierCharacteristic::supportsChannelGroup(128, {0, 1}));
    // The group has to be a key of the table; being neighbouring channels is not enough.
    EXPECT_FALSE(AmplifierCharacteristic::supportsChannelGroup(128, {1, 2}));
    EXPECT_FALSE(AmplifierCharacteristic::supportsChannelGroup(142, {2}));
    EXPECT_TRUE(AmplifierCharacteristic::supportsChannelGroup(176, {}));
    // The empty group is supported where a record is stored under it, as for 176 above, but not
    // for 177.
    EXPECT_FALSE(AmplifierCharacteristic::supportsChannelGroup(177, {}));

    EXPECT_TRUE(AmplifierCharacteristic::haveEqualChannels(128, {0, 1}));
    // Compares the records of the single channels, here recG() with recH(), which differ.
    EXPECT_FALSE(AmplifierCharacteristic::haveEqualChannels(142, {0, 1}));
    EXPECT_FALSE(AmplifierCharacteristic::haveEqualChannels(155, {2, 3})); // A and K differ in level
    // Missing channels compare as zero records.
    EXPECT_FALSE(AmplifierCharacteristic::haveEqualChannels(142, {2, 3}));
    // Neither channel has an entry, so two zero records are compared and found equal. An unknown
    // type passes for the same reason.
    EXPECT_TRUE(AmplifierCharacteristic::haveEqualChannels(142, {2, 4}));
    EXPECT_TRUE(AmplifierCharacteristic::haveEqualChannels(999, {0, 1}));
    // With no channel or just one there is nothing to differ, so the answer is true.
    EXPECT_TRUE(AmplifierCharacteristic::haveEqualChannels(128, {}));
    EXPECT_TRUE(AmplifierCharacteristic::haveEqualChannels(142, {1}));
}

TEST(AmplifierCharacteristicMetaType, PointerTravelsInVariant)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    // The type must be found under its full name with const and namespace. Qt 6 replaced the
    // lookup by name, hence the two branches.
    EXPECT_EQ(QMetaType::fromName("const Tebik::AmplifierCharacteristic*").id(),
              qMetaTypeId<const AmplifierCharacteristic *>());
#else
    EXPECT_EQ(QMetaType::type("const Tebik::AmplifierCharacteristic*"), qMetaTypeId<const AmplifierCharacteristic *>());
#endif
    const AmplifierCharacteristic c(128, mode(0));
    // The variant holds the pointer, not a copy of the object, so c has to outlive every use of v.
    const QVariant v = QVariant::fromValue(&c);
    EXPECT_EQ(v.userType(), qMetaTypeId<const AmplifierCharacteristic *>());
    EXPECT_EQ(v.value<const AmplifierCharacteristic *>(), &c);
}
