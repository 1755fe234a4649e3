/*
 * Checks the rules that carry a change of one preset value over to the values depending on it.
 * Some rules are called directly and write into the preset, such as the rescaling of delays and
 * the limits on filter orders. Others are pure questions about an address: which delays or FIRs a
 * change affects, and which recommended ranges move with it. The characteristic and impedance
 * tests go through DPreset::setValue() instead, to show that an ordinary write sets off the rule
 * or the signal by itself. The table tests that write values build a new preset for each row, so
 * no row sees the results of another.
 */
#include "tebil/devpresets/rules/dependentrules.h"
#include "tebil/devpresets/devpresetlayout.h"

#include "tebik/preset/tree/treeitem.h"

#include "devpresetfixture.h"
#include "testutil.h"

#include <QSignalSpy>

#include <limits>

using namespace DevPresetTest;
using Tebik::TIAddr;

TEST_F(DevPresets, SampleRateChangeRescalesDelays)
{
    struct Row
    {
        bool autoPreDelay;
        double from, to;
        int post, pre;
    };
    // From 48000 to 96000 a delay of 101 doubles to 202, but with automatic pre-delay only the
    // post-FIR part is scaled. From 96000 to 44100 it is 101 * 0.459 = 46.4, stored as 46. With
    // equal rates the odd 101 stays as it is.
    for (const Row &row : {Row{true, 48000, 96000, 202, 101}, Row{false, 48000, 96000, 202, 202},
                           Row{false, 96000, 44100, 46, 46}, Row{false, 48000, 48000, 101, 101}}) {
        auto p = preset(6500);
        // One letter per output: two physical outputs, to show that the rescaling reaches more
        // than the first.
        shapeOutputs(*p, "pp");
        set(*p, "/device/auto-pre-delay", row.autoPreDelay);
        for (const char *o : {"/device/output[0]", "/device/output[1]"}) {
            p->item(addr(o).child(QStringLiteral("pre-fir-delay")))->setValue(101);
            p->item(addr(o).child(QStringLiteral("post-fir-delay")))->setValue(101);
        }
        // The new rate comes first and the old one second, the reverse of the order in Row.
        // Swapped arguments compile just as well and would halve the delays instead of doubling
        // them.
        Tebil::rescaleDelays(*p, row.to, row.from);
        for (int i = 0; i < 2; ++i) {
            const TIAddr o = Tebik::deviceOutputAddr(i);
            EXPECT_EQ(p->value(o.child(QStringLiteral("post-fir-delay"))).toInt(), row.post);
            EXPECT_EQ(p->value(o.child(QStringLiteral("pre-fir-delay"))).toInt(), row.pre);
            // The total must be brought up to date with its parts, also when only one was scaled:
            // 202 + 101 = 303 in the first row.
            EXPECT_EQ(p->value(o.child(QStringLiteral("delay"))).toInt(), row.post + row.pre);
        }
    }
}

TEST_F(DevPresets, UnreadableOldSampleRateLeavesDelays)
{
    auto p = preset(6500);
    set(*p, "/device/output/post-fir-delay", 101);
    // None of these old rates gives a usable ratio: zero would divide by zero, infinity would
    // scale the delays to nothing and NaN would spread into the result. As the delay must stay at
    // 101, one preset serves all passes.
    for (double old : {0.0, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
        Tebil::rescaleDelays(*p, 96000, old);
        EXPECT_EQ(get(*p, "/device/output/post-fir-delay").toInt(), 101) << old;
    }
    // The new rate is held to the same rule: an infinite one leaves the delay alone.
    Tebil::rescaleDelays(*p, std::numeric_limits<double>::infinity(), 48000);
    EXPECT_EQ(get(*p, "/device/output/post-fir-delay").toInt(), 101);
}

TEST_F(DevPresets, MaxOrderFollowsTheOrderOfUserControllableFilters)
{
    struct Row
    {
        bool special;
        int maxOrder, order, expected;
    };
    // The limit rises to the next even number, so order 7 gives 8 and order 5 gives 6. Order 12 is
    // not followed and leaves the limit at 4, a limit of 6 isn't lowered for order 5, and a filter
    // that isn't special keeps its limit.
    for (const Row &row : {Row{true, 4, 7, 8}, Row{true, 4, 12, 4}, Row{true, 4, 5, 6}, Row{true, 6, 5, 6},
                           Row{false, 4, 7, 4}}) {
        auto p = preset(6500);
        p->item(addr("/device/output"))->setChildCount(QStringLiteral("filter"), 1);
        set(*p, "/device/output/filter/is-special", row.special);
        set(*p, "/device/output/filter/max-order", row.maxOrder);
        Tebil::raiseMaxOrder(*p, addr("/device/output/filter"), row.order);
        EXPECT_EQ(get(*p, "/device/output/filter/max-order").toInt(), row.expected) << row.order;
    }

    // Filters without max-order (type 2000) and crossover edges without is-special change nothing.
    auto single = preset(2000);
    single->item(addr("/device/output"))->setChildCount(QStringLiteral("filter"), 1);
    set(*single, "/device/output/filter/is-special", true);
    // Callers may pass any address without checking first: an item without the limit, one without
    // the special flag, or an empty address.
    EXPECT_NO_THROW(Tebil::raiseMaxOrder(*single, addr("/device/output/filter"), 7));
    EXPECT_NO_THROW(Tebil::raiseMaxOrder(*single, addr("/device/output/crossover-fir"), 7));
    EXPECT_NO_THROW(Tebil::raiseMaxOrder(*single, TIAddr(), 7));
}

TEST_F(DevPresets, LoweringMaxOrderLowersTheOrder)
{
    auto p = preset(6500);
    p->item(addr("/device/output"))->setChildCount(QStringLiteral("filter"), 1);
    set(*p, "/device/output/filter/order", 3);
    // The filter isn't special yet, so the limit of 2 has no effect and the order stays 3.
    Tebil::limitOrder(*p, addr("/device/output/filter"), 2);
    EXPECT_EQ(get(*p, "/device/output/filter/order").toInt(), 3);
    set(*p, "/device/output/filter/is-special", true);
    // A limit above the order changes nothing; only the next call, with 2, goes below 3 and pulls
    // the order down.
    Tebil::limitOrder(*p, addr("/device/output/filter"), 4);
    EXPECT_EQ(get(*p, "/device/output/filter/order").toInt(), 3);
    Tebil::limitOrder(*p, addr("/device/output/filter"), 2);
    EXPECT_EQ(get(*p, "/device/output/filter/order").toInt(), 2);
}

TEST_F(DevPresets, CharacteristicCouplesItsOrder)
{
    auto p = preset(6500);
    set(*p, "/device/output/crossover-fir/order[0]", 5);
    set(*p, "/device/output/crossover-fir/order[1]", 5);
    // Through the developer description's write.
    EXPECT_TRUE(p->setValue(addr("/device/output/crossover-fir/characteristic[1]"), 3));
    // Characteristic 3 takes even orders here, so writing it moves the 5 up to 6.
    EXPECT_EQ(get(*p, "/device/output/crossover-fir/order[1]").toInt(), 6);
    // Only the edge whose characteristic was written is adjusted; the other keeps its odd order.
    EXPECT_EQ(get(*p, "/device/output/crossover-fir/order[0]").toInt(), 5);
    EXPECT_EQ(get(*p, "/device/output/crossover-fir/characteristic[1]").toInt(), 3);

    set(*p, "/device/output/crossover-fir/order[0]", 14);
    p->setValue(addr("/device/output/crossover-fir/characteristic[0]"), 1);
    // Characteristic 1 cuts the order 14 down to 10.
    EXPECT_EQ(get(*p, "/device/output/crossover-fir/order[0]").toInt(), 10);
    set(*p, "/device/output/crossover-fir/order[0]", 7);
    p->setValue(addr("/device/output/crossover-fir/characteristic[0]"), 2);
    // Characteristic 2 accepts odd orders, so 7 isn't rounded as it would be with characteristic
    // 3.
    EXPECT_EQ(get(*p, "/device/output/crossover-fir/order[0]").toInt(), 7);
}

TEST_F(DevPresets, ReleasingIirsMarksOnlyThatOutput)
{
    auto p = preset(6500);
    shapeOutputs(*p, "ppp");
    for (int i = 0; i < 3; ++i) {
        p->item(Tebik::deviceOutputAddr(i))->setChildCount(QStringLiteral("eq"), 2);
        p->item(Tebik::deviceOutputAddr(i))->setChildCount(QStringLiteral("filter"), 1);
    }
    // All flags start as set, so a flag cleared on the wrong output can be told from one that was
    // never set.
    p->setValues(patterns("/device/output[*]/eq[*]/is-special, /device/output[*]/filter[*]/is-special"), true);
    Tebil::setOutputIirsSpecial(*p, 2, false);
    // Two EQs for each of three outputs, in output order: only the last pair, that of output 2, is
    // cleared. The filter flags follow the same pattern with one entry per output.
    EXPECT_EQ(Tebil::childIntValues(*p, patterns("/device/output[*]/eq[*]/is-special")),
              (QList<int>{1, 1, 1, 1, 0, 0}));
    EXPECT_EQ(Tebil::childIntValues(*p, patterns("/device/output[*]/filter[*]/is-special")),
              (QList<int>{1, 1, 0}));
}

// The classifiers look at the address alone, so the test needs neither a preset nor the fixture.
TEST(DependentRules, ClassifiersDecideTheFollowUpWork)
{
    struct Row
    {
        const char *address;
        bool allPre, outputPre, allFirs, outputFir;
    };
    // The four answers are independent of each other. A target-delay calls for all pre-FIR delays
    // but only for its own output's FIR, xover-type calls for all delays and all FIRs, and
    // algorithm-id touches its output's delay without invalidating the FIR. The active flag counts
    // under crossover-fir but not on the output itself.
    const Row rows[] = {
        {"/device/samplerate", true, false, false, false},
        {"/device/auto-pre-delay", true, false, false, false},
        {"/device/delay-locked", true, false, false, false},
        {"/device/xover-type", true, false, true, false},
        {"/device/output[1]/crossover-fir/target-delay", true, false, false, true},
        {"/device/output[1]/crossover-fir/algorithm-id", false, true, false, false},
        {"/device/output[1]/crossover-fir/taps", false, true, false, true},
        {"/device/output[1]/crossover-fir/active", false, true, false, true},
        {"/device/output[1]/active", false, false, false, false},
        {"/device/output[1]/measurement-id", false, true, false, true},
        {"/device/input/global-fir-target/measurement-id", false, false, true, false},
        {"/device/input/global-fir-target/eq[3]/gain", false, false, true, false},
        {"/device/xover-lock[2]/overlap-ratio", false, false, true, false},
        {"/device/input/hf-phase-fixed", false, false, true, false},
        {"/device/output[1]/pre-fir-delay", false, false, false, true},
        {"/device/output[1]/extgain", false, false, false, true},
        {"/device/output[1]/maxv", false, false, false, true},
        {"/device/output[1]/is-eq-pre-fir", false, false, false, true},
        {"/device/output[1]/gain", false, false, false, false},
    };
    for (const Row &row : rows) {
        const TIAddr a = addr(row.address);
        EXPECT_EQ(Tebil::affectsAllPreFirDelays(a), row.allPre) << row.address;
        EXPECT_EQ(Tebil::affectsOutputPreFirDelay(a), row.outputPre) << row.address;
        EXPECT_EQ(Tebil::invalidatesAllFirs(a), row.allFirs) << row.address;
        EXPECT_EQ(Tebil::invalidatesOutputFir(a), row.outputFir) << row.address;
    }
    // An empty address has no tag to look at and must simply give false.
    EXPECT_FALSE(Tebil::affectsAllPreFirDelays(TIAddr()));
}

TEST(DependentRules, RangeDependents)
{
    // A change on one output only moves ranges on that output, while the sample rate reaches all
    // of them, tried here with outputs 0 and 5. The pre-FIR and post-FIR delays limit each other,
    // so each names the other.
    const QList<std::pair<const char *, QList<const char *>>> rows{
        {"/device/samplerate", {"/device/output[0]/crossover-fir/target-delay", "/device/output[5]/crossover-fir/target-delay"}},
        {"/device/output[2]/measurement-id", {"/device/output[2]/crossover-fir/target-delay"}},
        {"/device/output[2]/crossover-fir/taps", {"/device/output[2]/crossover-fir/target-delay"}},
        {"/device/output[2]/pre-fir-delay", {"/device/output[2]/post-fir-delay"}},
        {"/device/output[2]/post-fir-delay", {"/device/output[2]/pre-fir-delay"}},
        {"/device/output[1]/impedance", {"/device/output[1]/band-peaklimiter[0]/threshold-vpk",
                                         "/device/output[1]/band-peaklimiter[1]/threshold-vpk",
                                         "/device/output[1]/peaklimiter/threshold-vpk"}},
    };
    for (const auto &row : rows) {
        const Tebik::TIBAList dependents = Tebil::developerRangeDependents(addr(row.first));
        // Checks that the expected addresses are covered, not that they are the only ones; the
        // limiter of output 3, named in no row, is the counter-check.
        for (const char *expected : row.second)
            EXPECT_TRUE(dependents.matches(addr(expected))) << row.first << " -> " << expected;
        EXPECT_FALSE(dependents.matches(addr("/device/output[3]/peaklimiter/threshold-vpk"))) << row.first;
    }
    EXPECT_TRUE(Tebil::developerRangeDependents(addr("/device/output[1]/gain")).isEmpty());
    EXPECT_TRUE(Tebil::developerRangeDependents(addr("/device/input[0]/delay")).isEmpty());
}

TEST_F(DevPresets, ImpedanceChangeAnnouncesItsPeakThresholds)
{
    auto p = preset(6500);
    shapeOutputs(*p, "pp");
    // The spy has to be connected before the write, because it records only what is emitted after
    // that.
    QSignalSpy spy(p.get(), &Tebik::DPreset::recommendedRangeChanged);
    p->setValue(addr("/device/output[1]/impedance"), 8.0);
    QList<TIAddr> announced;
    for (const QList<QVariant> &args : spy)
        announced.append(args.at(0).value<TIAddr>());
    // The comparison is exact in number and order. The peaklimiter address that RangeDependents
    // also expects for an impedance isn't announced for this configuration type.
    EXPECT_EQ(announced, (QList<TIAddr>{addr("/device/output[1]/band-peaklimiter[0]/threshold-vpk"),
                                        addr("/device/output[1]/band-peaklimiter[1]/threshold-vpk")}));
    // Without clearing, the two signals from the impedance would be counted for the gain as well.
    spy.clear();
    p->setValue(addr("/device/output[1]/gain"), -3.0);
    EXPECT_EQ(spy.count(), 0);
}
