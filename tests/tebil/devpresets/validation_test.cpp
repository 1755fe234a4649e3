/*
 * Checks the validation rules for developer presets: a test prepares a preset, writes values that
 * keep or break a rule, and compares the issues returned by validate or by a single check
 * function. described and expected bring both sides into the same form, a code and address texts,
 * so whole lists can be compared, order included. What a rule needs from outside the preset, such
 * as measurements, available inputs or the amplifier, comes from mContext. Two tests use a small
 * hand-made description to get enumeration values into the tree that the embedded ones would keep
 * out.
 */
#include "tebil/devpresets/rules/derivedvalues.h"
#include "tebil/devpresets/developerpresetdescription.h"
#include "tebil/devpresets/devpresetlayout.h"
#include "tebil/devpresets/validation/presetchecks.h"
#include "tebil/devpresets/validation/validation.h"

#include "tebik/config/amplifiercharacteristic.h"
#include "tebik/config/presettreefunctions.h"
#include "tebik/preset/util/exception.h"
#include "tebik/preset/signal/inputtype.h"
#include "tebik/preset/tree/treeitem.h"

#include "devpresetfixture.h"
#include "testutil.h"

#include <QSet>

using namespace DevPresetTest;
using Tebik::PresetIssue;
using Tebik::TIAddr;

namespace {

using Issue = std::pair<int, QStringList>;

// Keeps the order of the issues and of the addresses in each issue, so a comparison fails when
// either changes.
QList<Issue> described(const QList<PresetIssue> &issues)
{
    QList<Issue> result;
    for (const PresetIssue &issue : issues) {
        QStringList addresses;
        for (const TIAddr &address : issue.addresses)
            addresses.append(address.toString());
        result.append({issue.code, addresses});
    }
    return result;
}

Issue expected(int code, std::initializer_list<const char *> addresses)
{
    QStringList texts;
    for (const char *address : addresses)
        texts.append(addr(address).toString());
    // The literal goes through addr and back to text, so it is spelled like a reported address
    // even where it leaves out an index, as in "/device/output/delay".
    return {code, texts};
}

QVariant inputTypes(std::initializer_list<Tebik::Inputtype> types)
{
    return QVariant::fromValue(QList<Tebik::Inputtype>(types));
}

// Prepares the context for every test below. A test that removes or replaces an entry does so in
// its own fixture object.
class Validation : public DevPresets
{
protected:
    void SetUp() override
    {
        // Only measurements 0 and 3 have a delay. The test of references relies on 4 being absent,
        // and other tests point an output to 3.
        mContext->set("measurement-delay", 0.0, 0);
        mContext->set("measurement-delay", 1.5, 3);
        mContext->set("available-inputs",
                      inputTypes({Tebik::Inputtype::User1, Tebik::Inputtype::User2, Tebik::Inputtype::UserSum}));
    }

    //! A preset without issues: outputs that keep their IIRs to themselves.
    std::unique_ptr<Tebik::DPreset> clean(int configType, int outputs = 2)
    {
        auto p = preset(configType);
        // Only 6500 gets the requested number of outputs; for other types the argument has no
        // effect.
        if (configType == 6500)
            p->deviceItem()->setChildCount(QStringLiteral("output"), outputs);
        // An output with iirs-configurable on but is-special off is an issue, as the per-output
        // test shows, so the flag is switched off everywhere.
        Tebik::setAllValuesUnder(*p, patterns("/device/output[*]/iirs-configurable"), false);
        return p;
    }
};

// The embedded descriptions keep their enumerations inside their lists; a
// description whose enumerations are plain numbers lets foreign values through.
void describeNumericEnumerations(Tebil::DeveloperPresetDescription &d)
{
    d.setRootTag(QStringLiteral("configuration"));
    d.setHasRoutingMatrix(false);
    // The eqtype, limiter-type and xover-type items are plain integers here, so values such as 11
    // or 9 can be stored. Every tag linked below appears in this list.
    for (const auto &item : {std::pair<const char *, int>{"configuration", QMetaType::Void},
                             {"device", QMetaType::Void},
                             {"output", QMetaType::Void},
                             {"crossover-fir", QMetaType::Void},
                             {"band-peaklimiter", QMetaType::Void},
                             {"band-rmslimiter", QMetaType::Void},
                             {"eq", QMetaType::Void},
                             {"eqtype", QMetaType::Int},
                             {"active", QMetaType::Bool},
                             {"limiter-type", QMetaType::Int},
                             {"xover-type", QMetaType::Int}})
        d.addItemDescription(QString::fromLatin1(item.first), QString::fromLatin1(item.first), item.second);
    // The number is passed for both count arguments: an output has two bands of each limiter, and
    // everything else occurs once under its parent.
    for (const auto &link : {std::tuple<const char *, const char *, int>{"configuration", "device", 1},
                             {"device", "output", 1},
                             {"output", "crossover-fir", 1},
                             {"crossover-fir", "active", 1},
                             {"output", "band-peaklimiter", 2},
                             {"output", "band-rmslimiter", 2},
                             {"output", "limiter-type", 1},
                             {"device", "xover-type", 1},
                             {"band-peaklimiter", "eq", 1},
                             {"band-peaklimiter", "active", 1},
                             {"band-rmslimiter", "eq", 1},
                             {"band-rmslimiter", "active", 1},
                             {"eq", "eqtype", 1},
                             {"eq", "active", 1}})
        d.connectChild(QString::fromLatin1(std::get<0>(link)), QString::fromLatin1(std::get<1>(link)),
                       std::get<2>(link), std::get<2>(link));
}

} // namespace

TEST_F(Validation, CleanPresetsHaveNoIssues)
{
    for (int configType : {6500, 6401}) {
        auto p = clean(configType);
        // On failure the message shows the type and the number of issues.
        EXPECT_TRUE(p->validate().isEmpty()) << configType << " " << described(p->validate()).size();
    }
}

TEST_F(Validation, CrossoverTypeIsOneIssueHoweverManyOutputsDisagree)
{
    auto p = clean(6500, 3);
    set(*p, "/device/xover-type", 3);
    // Type 3 agrees with outputs whose crossover-fir is inactive, so there is no issue until the
    // two writes below.
    EXPECT_TRUE(p->validate().isEmpty());
    set(*p, "/device/output[1]/crossover-fir/active", true);
    set(*p, "/device/output[2]/crossover-fir/active", true);
    // Outputs 1 and 2 both contradict the type, yet there is one issue, and it names the type
    // instead of the outputs.
    EXPECT_EQ(described(p->validate()), (QList<Issue>{expected(1, {"/device/xover-type"})}));

    struct Row
    {
        int type;
        const char *address;
        QVariant value;
        bool consistent;
    };
    // Whether a value fits depends on the type: ir-windowing 0 breaks type 1 but not type 5, and
    // type 4 accepts an inactive crossover-fir. The rows also show that the device's delay-locked
    // counts, not only values of outputs.
    for (const Row &row : {Row{0, "/device/output[0]/iirs-configurable", true, false},
                           Row{1, "/device/output[0]/crossover-fir/ir-windowing", 0, false},
                           Row{1, "/device/delay-locked", false, false},
                           Row{2, "/device/output[0]/crossover-fir/equalize-measurement", 2, false},
                           Row{5, "/device/output[1]/crossover-fir/use-optimizer", true, false},
                           Row{5, "/device/output[1]/crossover-fir/ir-windowing", 0, true},
                           Row{4, "/device/output[1]/crossover-fir/active", false, true}}) {
        auto q = clean(6500, 2);
        q->setValue(addr("/device/xover-type"), row.type);
        // The preset must agree with its type before the row is written; otherwise a mismatch
        // found afterwards could have another cause.
        ASSERT_TRUE(Tebil::isXoverTypeConsistent(*q)) << row.type;
        set(*q, row.address, row.value);
        EXPECT_EQ(Tebil::isXoverTypeConsistent(*q), row.consistent) << row.type << " " << row.address;
    }
}

TEST_F(Validation, DelaySumAndOddDelays)
{
    auto p = clean(6500, 1);
    set(*p, "/device/output/pre-fir-delay", 4);
    set(*p, "/device/output/post-fir-delay", 5);
    set(*p, "/device/output/delay", 10);
    set(*p, "/device/input/delay", 3);
    // The delays before and after the FIR make 4 + 5 = 9, not the 10 in delay, which is the first
    // issue. The other two come from the odd values 5 and 3; the even 4 and 10 are not reported as
    // odd.
    EXPECT_EQ(described(p->validate()),
              (QList<Issue>{expected(1, {"/device/output/delay"}), expected(1, {"/device/output/post-fir-delay"}),
                            expected(1, {"/device/input/delay"})}));
    // With bit 0x100 in required-hw-features odd delays are accepted, but the sum must still be
    // right.
    mContext->set("required-hw-features", 0x100u);
    EXPECT_EQ(described(p->validate()), (QList<Issue>{expected(1, {"/device/output/delay"})}));
}

TEST_F(Validation, ReferencesToMeasurementsAndOutputs)
{
    auto p = clean(6500, 2);
    set(*p, "/device/output[0]/measurement-id", 3);
    set(*p, "/device/output[1]/measurement-id", 4);
    p->deviceItem()->setChildCount(QStringLiteral("xover-lock"), 2);
    set(*p, "/device/xover-lock[0]/output-map[0]", -1);
    set(*p, "/device/xover-lock[0]/output-map[1]", 2);
    set(*p, "/device/xover-lock[1]/output-map[0]", 1);
    set(*p, "/device/xover-lock[1]/output-map[1]", 1);
    // Measurement 3 exists and 4 does not. In the first lock -1 passes, while 2 is past the last
    // output, index 1. Such dangling references have code 4. The second lock names output 1 twice,
    // which is code 1 and is reported on the lock itself, not on one of its entries.
    EXPECT_EQ(
        described(p->validate()),
        (QList<Issue>{expected(4, {"/device/output[1]/measurement-id"}),
                      expected(4, {"/device/xover-lock[0]/output-map[1]"}), expected(1, {"/device/xover-lock[1]"})}));
}

TEST_F(Validation, SpeakerMetadataAndBrands)
{
    struct Row
    {
        const char *productLine;
        QStringList allowed;
        QList<Issue> issues;
    };
    // A brand issue names two addresses, the product line and the list in the context that does
    // not contain its brand.
    const Issue brand = expected(1, {"/device/speaker-meta/product-line-id", "/context/allowed-brand-ids"});
    // The part before the dot is the brand: "beta.top" passes when "beta" is allowed. An id
    // without a dot has no brand to compare, so the last row gets only the issue for its form,
    // without the context address.
    for (const Row &row :
         {Row{"acme.top", {QStringLiteral("beta")}, {brand}}, Row{"acme.top", {QStringLiteral("zeta"), QString()}, {}},
          Row{"beta.top", {QStringLiteral("beta")}, {}},
          Row{"acmetop", {QStringLiteral("beta")}, {expected(1, {"/device/speaker-meta/product-line-id"})}}}) {
        auto p = preset(4000);
        set(*p, "/device/xover-type", 3);
        set(*p, "/device/speaker-meta/product-line-id", QString::fromLatin1(row.productLine));
        set(*p, "/device/speaker-meta/speaker-component-id", QStringLiteral("3wayspeaker"));
        set(*p, "/device/speaker-meta/preset-id", QStringLiteral("default"));
        mContext->set("allowed-brand-ids",
                      QVariant::fromValue(QSet<QString>(row.allowed.cbegin(), row.allowed.cend())));
        EXPECT_EQ(described(p->validate()), row.issues) << row.productLine;
    }
    // Without this entry brands are not checked at all, so the product line below raises no issue
    // although no brand was allowed.
    mContext->mValues.remove(Tebik::contextAddr().child(QStringLiteral("allowed-brand-ids")));
    auto p = preset(4000);
    set(*p, "/device/xover-type", 3);
    set(*p, "/device/speaker-meta/product-line-id", QStringLiteral("acme.top"));
    set(*p, "/device/speaker-meta/speaker-component-id", QStringLiteral("3way.speaker"));
    set(*p, "/device/speaker-meta/preset-id", QStringLiteral("default.x"));
    // A dot is required in the product line but not permitted in these two ids: "3wayspeaker" and
    // "default" passed above, while "3way.speaker" and "default.x" are reported.
    EXPECT_EQ(described(p->validate()),
              (QList<Issue>{expected(1, {"/device/speaker-meta/speaker-component-id"}),
                            expected(1, {"/device/speaker-meta/preset-id"})}));
}

TEST_F(Validation, EnumerationsOutsideTheRulesThrow)
{
    // The preset is given a pointer to the description, so d is declared first and outlives p.
    Tebil::DeveloperPresetDescription d;
    describeNumericEnumerations(d);
    Tebik::DPreset p(&d);
    p.item(addr("/device/output/limiter-type"))->setValue(1);
    for (const char *band :
         {"band-rmslimiter[0]", "band-peaklimiter[0]", "band-rmslimiter[1]", "band-peaklimiter[1]"}) {
        const QByteArray base = QByteArray("/device/output/") + band;
        p.item(addr((base + "/active").constData()))->setValue(true);
        p.item(addr((base + "/eq/active").constData()))->setValue(true);
        // The bands are switched on with eqtype 1 at index 0 and 3 at index 1, the same for both
        // limiters. Only then is one of them replaced, so 11 is the single odd value.
        p.item(addr((base + "/eq/eqtype").constData()))->setValue(base.endsWith("[0]") ? 1 : 3);
    }
    p.item(addr("/device/output/band-peaklimiter[1]/eq/eqtype"))->setValue(11);
    try {
        // An eqtype that the rules do not know is not collected as an issue: validate passes the
        // exception on, and its text names the value and the tag.
        p.validate();
        FAIL() << "no exception";
    } catch (const Tebik::TreeItemDataOutOfRange &e) {
        EXPECT_STREQ(e.what(), "Illegal value 11 on item of tag eqtype");
    }
}

TEST_F(Validation, UnknownArrangementsAreInconsistent)
{
    Tebil::DeveloperPresetDescription d;
    describeNumericEnumerations(d);
    Tebik::DPreset p(&d);
    p.item(addr("/device/output/limiter-type"))->setValue(7);
    p.item(addr("/device/xover-type"))->setValue(9);
    // Unlike the unknown eqtype above, an unknown limiter-type or xover-type does not throw; the
    // check answers false.
    EXPECT_FALSE(Tebil::isLimiterTypeConsistent(p, 0));
    EXPECT_FALSE(Tebil::isXoverTypeConsistent(p));
}

TEST_F(Validation, PerOutputRules)
{
    // Each row breaks one rule. The issue may name another address than the one written: order 8
    // is reported on the filter's max-order, and algorithm-id 253 on the crossover-fir as a whole.
    struct Row
    {
        const char *address;
        QVariant value;
        Issue issue;
    };
    const QList<Row> rows{
        {"/device/output[1]/limiter-type", 0, expected(1, {"/device/output[1]/limiter-type"})},
        {"/device/output[1]/iirs-configurable", true, expected(1, {"/device/output[1]/is-special"})},
        {"/device/output[1]/eq[0]/is-special", true, expected(1, {"/device/output[1]/iirs-configurable"})},
        {"/device/output[1]/crossover-fir/algorithm-id", 253, expected(1, {"/device/output[1]/crossover-fir"})},
        {"/device/output[1]/crossover-fir/taps", 4096, expected(3, {"/device/output[1]/crossover-fir/taps"})},
        {"/device/output[1]/filter[0]/order", 8, expected(1, {"/device/output[1]/filter[0]/max-order"})},
        {"/device/output[1]/crossover-fir/target-delay", 900.0,
         expected(3, {"/device/output[1]/crossover-fir/target-delay"})},
        {"/device/output[1]/band-peaklimiter[0]/threshold-vpk", 800.0,
         expected(3, {"/device/output[1]/band-peaklimiter[0]/threshold-vpk"})},
    };
    for (const Row &row : rows) {
        // Output 1 starts with its filter, eq and IIRs released and an active FIR, so the rules
        // under test have something to act on. Output 0 stays as clean left it.
        auto p = clean(6500, 2);
        set(*p, "/device/xover-type", 4);
        p->item(addr("/device/output[1]"))->setChildCount(QStringLiteral("eq"), 1);
        p->item(addr("/device/output[1]"))->setChildCount(QStringLiteral("filter"), 1);
        set(*p, "/device/output[1]/filter[0]/is-special", true);
        set(*p, "/device/output[1]/eq[0]/is-special", true);
        set(*p, "/device/output[1]/iirs-configurable", true);
        set(*p, "/device/output[1]/is-special", true);
        set(*p, "/device/output[1]/measurement-id", 3);
        set(*p, "/device/output[1]/crossover-fir/active", true);
        set(*p, "/device/auto-pre-delay", false);
        // Shows that the single issue expected below comes from the row and not from this
        // preparation.
        ASSERT_TRUE(p->validate().isEmpty()) << row.address;
        // iirs-configurable is already true, so writing it again would break nothing. The release
        // of the output is withdrawn first, and the flag then stands without it.
        if (QByteArray(row.address).contains("iirs-configurable"))
            set(*p, "/device/output[1]/is-special", false);
        // Here the eq must remain released while iirs-configurable is off. The filter's release
        // goes too, leaving the eq as the only cause. The comma makes both writes one statement,
        // so the if covers them both.
        if (QByteArray(row.address).contains("eq[0]/is-special"))
            set(*p, "/device/output[1]/iirs-configurable", false),
                set(*p, "/device/output[1]/filter[0]/is-special", false);
        set(*p, row.address, row.value);
        EXPECT_EQ(described(p->validate()), QList<Issue>{row.issue}) << row.address;
    }
}

TEST_F(Validation, ActiveLimiterThresholdsAboveTheOutputsMaximumPower)
{
    // Output 1 at 4 ohm and 500 W, its custom limiter's first peak and RMS bands on: 63.2 V peak is 499.3 W.
    struct Row
    {
        const char *name;
        // The writes are applied in order on top of the same valid preset for every row.
        QList<std::pair<const char *, QVariant>> writes;
        QList<Issue> issues;
    };
    // Both sides of the comparison are named, since either the threshold or the maximum can be
    // corrected.
    const Issue peak = expected(3, {"/device/output[1]/band-peaklimiter[0]/threshold-vpk", "/device/output[1]/maxw"});
    const Issue rms = expected(3, {"/device/output[1]/band-rmslimiter[0]/powerthreshold", "/device/output[1]/maxw"});
    // A peak threshold is compared as power, V * V / (2 * impedance): 63.3 V at 4 ohm is 500.9 W
    // and too high, and 70 V in the second band is 612.5 W. RMS thresholds are already in watts.
    // Being equal to the maximum is allowed, so 500 passes and 501 does not. Bands that are off
    // and virtual outputs are not compared.
    const QList<Row> rows{
        {"the maximum itself", {{"/device/output[1]/band-rmslimiter[0]/powerthreshold", 500.0}}, {}},
        {"a peak above", {{"/device/output[1]/band-peaklimiter[0]/threshold-vpk", 63.3}}, {peak}},
        {"an RMS above", {{"/device/output[1]/band-rmslimiter[0]/powerthreshold", 501.0}}, {rms}},
        {"the shipped defaults", {{"/device/output[1]/band-peaklimiter[0]/threshold-vpk", 89.4},
                                  {"/device/output[1]/band-rmslimiter[0]/powerthreshold", 1000.0}},
         {peak, rms}},
        {"a lower load", {{"/device/output[1]/impedance", 2.0}}, {peak}},
        {"a lower maximum", {{"/device/output[1]/maxw", 400.0}}, {peak}},
        {"a second band", {{"/device/output[1]/band-peaklimiter[1]/active", true},
                           {"/device/output[1]/band-peaklimiter[1]/threshold-vpk", 70.0}},
         {expected(3, {"/device/output[1]/band-peaklimiter[1]/threshold-vpk", "/device/output[1]/maxw"})}},
        {"a band switched off", {{"/device/output[1]/band-peaklimiter[0]/active", false},
                                 {"/device/output[1]/band-peaklimiter[0]/threshold-vpk", 89.4}},
         {}},
        {"a virtual output", {{"/device/output[1]/virtual", true},
                              {"/device/output[1]/band-peaklimiter[0]/threshold-vpk", 89.4}},
         {}},
    };
    for (const Row &row : rows) {
        // These start values explain the rows that change only the output. At 2 ohm, 63.2 V
        // becomes 998.6 W while the RMS threshold of 400 W stays below 500. With maxw at 400 the
        // peak's 499.3 W is too high, but the RMS threshold just equals the maximum, so only the
        // peak is reported.
        auto p = clean(6500, 2);
        set(*p, "/device/output[1]/limiter-type", 2);
        set(*p, "/device/output[1]/impedance", 4.0);
        set(*p, "/device/output[1]/maxw", 500.0);
        set(*p, "/device/output[1]/band-peaklimiter[0]/active", true);
        set(*p, "/device/output[1]/band-peaklimiter[0]/threshold-vpk", 63.2);
        set(*p, "/device/output[1]/band-rmslimiter[0]/active", true);
        set(*p, "/device/output[1]/band-rmslimiter[0]/powerthreshold", 400.0);
        ASSERT_TRUE(p->validate().isEmpty()) << row.name;
        for (const auto &write : row.writes)
            set(*p, write.first, write.second);
        EXPECT_EQ(described(p->validate()), row.issues) << row.name;
    }
}

TEST_F(Validation, InactiveFirsCountNoTaps)
{
    auto p = clean(6500, 1);
    set(*p, "/device/output/crossover-fir/taps", 8000);
    // The taps value is stored but does not count while the crossover-fir is inactive.
    EXPECT_EQ(Tebil::firTapCount(*p->item(addr("/device/output"))), 0);
    set(*p, "/device/output/crossover-fir/active", true);
    EXPECT_EQ(Tebil::firTapCount(*p->item(addr("/device/output"))), 8000);
    set(*p, "/device/output/crossover-fir/algorithm-id", 254);
    // With algorithm-id 254 the count is the length of the coefficients in fir, 3 here, and the
    // 8000 in taps is ignored.
    p->item(addr("/device/output/fir"))->setValue(QVariant::fromValue(Tebik::FloatVector{1.0f, 0.5f, 0.25f}));
    EXPECT_EQ(Tebil::firTapCount(*p->item(addr("/device/output"))), 3);
}

TEST_F(Validation, FirLatencyMustMatchTheFirstOutput)
{
    auto p = preset(4000);
    p->deviceItem()->setChildCount(QStringLiteral("output"), 3);
    set(*p, "/device/output[2]/fir-latency", 12);
    // The preset is not made clean first, so other issues may be present; the test looks only for
    // the two it is about.
    const QList<Issue> issues = described(p->validate());
    EXPECT_TRUE(issues.contains(expected(1, {"/device/output[2]/fir-latency"})));
    // Output 1 was not written and still agrees with output 0, so only the output that differs is
    // named.
    EXPECT_FALSE(issues.contains(expected(1, {"/device/output[1]/fir-latency"})));
}

TEST_F(Validation, Type2100FixesItsFilterTypes)
{
    auto p = preset(2100);
    p->item(addr("/device/output"))->setChildCount(QStringLiteral("filter"), 3);
    for (int k : {0, 2})
        p->item(TIAddr{QStringLiteral("device"), QStringLiteral("output"), QStringLiteral("filter"), k,
                       QStringLiteral("filtertype")})
            ->setValue(1);
    EXPECT_TRUE(Tebil::isFilterTypeAllowed(*p, addr("/device/output/filter[0]")));
    // The permitted type depends on the filter's position: 1 is accepted at index 0, while index 1
    // passes with the value it already has and fails once it is set to 1.
    EXPECT_TRUE(Tebil::isFilterTypeAllowed(*p, addr("/device/output/filter[1]")));
    set(*p, "/device/output/filter[1]/filtertype", 1);
    EXPECT_FALSE(Tebil::isFilterTypeAllowed(*p, addr("/device/output/filter[1]")));
}

TEST_F(Validation, InputTypesAgainstOutputsAndTheDevice)
{
    auto p = clean(6500, 2);
    setInputTypes(*p, {0, 1});
    setOutputTypes(*p, {2, 2});
    // An output type need not occur among the inputs itself: inputs of types 0 and 1 together
    // satisfy outputs of type 2.
    EXPECT_TRUE(Tebil::inputTypeIssues(*p).isEmpty());

    setInputTypes(*p, {0});
    // With only type 0 left both outputs lack their source, but a missing type is reported once,
    // on the first output that needs it.
    EXPECT_EQ(described(Tebil::inputTypeIssues(*p)), (QList<Issue>{expected(1, {"/device/output[0]/inputtype"})}));

    setInputTypes(*p, {0, 0, 3});
    setOutputTypes(*p, {0, 7});
    const QList<Issue> issues = described(Tebil::inputTypeIssues(*p));
    // These two issues have no fixed order between them, so they are compared as a set: input 2
    // has type 3, which no output uses, and output 1 needs type 7, which no input delivers.
    const QSet<QString> unordered{expected(1, {"/device/input[2]/inputtype"}).second.first(),
                                  expected(1, {"/device/output[1]/inputtype"}).second.first()};
    // An assertion rather than an expectation, because the accesses by index below need all four
    // entries.
    ASSERT_EQ(issues.size(), 4);
    EXPECT_EQ(issues.at(0), expected(1, {"/context/available-inputs", "/device/output[1]/inputtype"}));
    // Input 1 repeats type 0 of input 0, and the second of the pair is named.
    EXPECT_EQ(issues.at(1), expected(1, {"/device/input[1]"}));
    EXPECT_EQ((QSet<QString>{issues.at(2).second.first(), issues.at(3).second.first()}), unordered);

    mContext->mValues.remove(Tebik::contextAddr().child(QStringLiteral("available-inputs")));
    setInputTypes(*p, {0});
    setOutputTypes(*p, {0, 0});
    // Removing available-inputs does not switch the check off, as removing the allowed brands
    // does: even type 0 on the input and on both outputs now gives issues.
    EXPECT_EQ(Tebil::inputTypeIssues(*p).size(), 2);
}

TEST_F(Validation, FourChannelSumsNameTheOutputThatNeedsTheType)
{
    auto p = clean(6500, 1);
    setInputTypes(*p, {10, 11, 12});
    setOutputTypes(*p, {38});
    // Type 38 fails twice, since the device does not offer it and inputs 10, 11 and 12 do not
    // supply it. Both issues name the output that needs it, and the inputs themselves are not
    // reported.
    EXPECT_EQ(described(Tebil::inputTypeIssues(*p)),
              (QList<Issue>{expected(1, {"/context/available-inputs", "/device/output[0]/inputtype"}),
                            expected(1, {"/device/output[0]/inputtype"})}));
}

TEST_F(Validation, AmplifierChecks)
{
    const Tebik::AmplifierCharacteristic mfdw(64, Tebik::AmplifierRouting());
    // The context receives a pointer to a local object, so the amplifier must live as long as
    // checks use it. The call with nullptr near the end detaches the last one.
    mContext->setAmplifier(&mfdw);
    auto p = clean(6500, 2);
    // A device that does not suit the amplifier as a whole gives one issue with code 2, not one
    // per output.
    EXPECT_EQ(described(Tebil::amplifierIssues(*p)),
              (QList<Issue>{expected(2, {"/context/amplifier-characteristic", "/device"})}));

    const Tebik::AmplifierCharacteristic module(128, Tebik::AmplifierRouting());
    mContext->setAmplifier(&module);
    // The number of outputs must come from the amplifier before its characteristic is applied to
    // them.
    auto q = clean(6500, module.outputCount());
    Tebil::applyAmplifierCharacteristic(*q);
    const QList<Tebik::HardwareOutputRoute> routing = module.outputRouting();
    // Without a routing the preset gets 6 hardware outputs and the loop below writes nothing;
    // otherwise there is one for each route.
    q->deviceItem()->setChildCount(QStringLiteral("hardwareoutput"), routing.isEmpty() ? 6 : int(routing.size()));
    for (int j = 0; j < routing.size(); ++j) {
        const TIAddr h{QStringLiteral("device"), QStringLiteral("hardwareoutput"), j};
        // Copies the routing entry by entry, so the preset matches the amplifier exactly before
        // single values are changed.
        q->item(h.child(QStringLiteral("output-map")))->setValue(routing.at(j).output);
        q->item(h.child(QStringLiteral("phase-inversion")))->setValue(routing.at(j).inverted);
    }
    EXPECT_TRUE(Tebil::amplifierIssues(*q).isEmpty());

    set(*q, "/device/output[0]/impedance", 0.5);
    set(*q, "/device/output[0]/extgain", 3.0);
    // Two writes give three issues: maxw was not touched, but it no longer fits the amplifier once
    // the impedance is 0.5.
    EXPECT_EQ(described(Tebil::amplifierIssues(*q)),
              (QList<Issue>{expected(1, {"/context/amplifier-characteristic", "/device/output[0]/impedance"}),
                            expected(1, {"/context/amplifier-characteristic", "/device/output[0]/maxw"}),
                            expected(1, {"/context/amplifier-characteristic", "/device/output[0]/extgain"})}));

    // The wrong values are still in the preset, but without an amplifier there is nothing to
    // compare them with.
    mContext->setAmplifier(nullptr);
    EXPECT_TRUE(Tebil::amplifierIssues(*q).isEmpty());
}
