/*
 * Tests the delay placed in front of an output's FIR filter, together with the rules that keep FIR
 * algorithms, inputs and crossover locks in step with the outputs. The delay is first worked out
 * in seconds from target delay, filter length and measurement, then converted to samples, rounded
 * and limited before it is stored. The second half passes an output's new input type to the
 * rebuilding functions and reads inputs and locks back from the preset.
 */
#include "tebil/devpresets/devpresetlayout.h"
#include "tebil/devpresets/rules/prefirdelay.h"

#include "tebik/config/presettreefunctions.h"
#include "tebik/preset/signal/inputtype.h"
#include "tebik/preset/tree/treeitem.h"

#include "devpresetfixture.h"
#include "testutil.h"

using namespace DevPresetTest;
using Tebik::TIAddr;

namespace {

// Each lock ties two outputs, whose indices are its two output-map children.
QList<std::pair<int, int>> locksOf(const Tebik::DPreset &preset)
{
    QList<std::pair<int, int>> locks;
    const int n = preset.childCount(TIAddr{QStringLiteral("device")}, QStringLiteral("xover-lock"));
    for (int k = 0; k < n; ++k) {
        const TIAddr lock{QStringLiteral("device"), QStringLiteral("xover-lock"), k};
        locks.append({preset.value(lock.child(QStringLiteral("output-map"), 0)).toInt(),
                      preset.value(lock.child(QStringLiteral("output-map"), 1)).toInt()});
    }
    return locks;
}

QList<int> inputTypesOf(const Tebik::DPreset &preset)
{
    QList<int> types;
    for (Tebik::TreeItem *item : preset.items(patterns("/device/input[*]/inputtype")))
        types.append(item->value().toInt());
    return types;
}

} // namespace

TEST(DelayValue, ConvertsToEveryUnit)
{
    Tebil::DelayValue delay;
    delay.seconds = 1.0;
    delay.temperature = 20.0;
    delay.sampleRate = 48000.0;
    EXPECT_DOUBLE_EQ(delay.toUnit(Tebil::DelaySeconds), 1.0);
    EXPECT_DOUBLE_EQ(delay.toUnit(Tebil::DelayMilliseconds), 1000.0);
    // The speed of sound is 331.3 * sqrt(1 + t / 273.15) m/s, which is 343.2146 at 20 degrees; a
    // delay of one second makes the distance equal to the speed.
    EXPECT_NEAR(delay.toUnit(Tebil::DelayMetres), 343.2146, 1e-4);
    EXPECT_NEAR(delay.toUnit(Tebil::DelayFeet), 1126.03, 1e-2);
    EXPECT_DOUBLE_EQ(delay.toUnit(Tebil::DelaySamples), 48000.0);
    EXPECT_NEAR(delay.toUnit(Tebil::DelayMillimetres), 343214.6, 0.1);
    // Numbers that stand for no unit give 0 instead of failing.
    EXPECT_EQ(delay.toUnit(6), 0.0);
    EXPECT_EQ(delay.toUnit(-1), 0.0);
    // Distances follow the air temperature.
    delay.temperature = 0.0;
    EXPECT_DOUBLE_EQ(delay.toUnit(Tebil::DelayMetres), 331.3);
}

TEST_F(DevPresets, AutomaticPreFirDelayAlignsTheFirWithItsTarget)
{
    auto p = preset(6500);
    set(*p, "/device/output/crossover-fir/active", true);
    set(*p, "/device/output/crossover-fir/taps", 512);
    set(*p, "/device/output/crossover-fir/target-delay", 5.0);
    set(*p, "/device/output/pre-fir-delay", 30);
    // Half of the 512 taps at 48 kHz already take 256 / 48 = 5.33 ms, more than the 5 ms target.
    // The result stops at 0 instead of going negative, and the update replaces the 30 set above.
    EXPECT_EQ(Tebil::autoPreFirDelay(*p, 0).seconds, 0.0);
    Tebil::updateAutoPreFirDelay(*p, 0);
    EXPECT_EQ(get(*p, "/device/output/pre-fir-delay").toInt(), 0);

    set(*p, "/device/output/crossover-fir/target-delay", 20.0);
    const Tebil::DelayValue d = Tebil::autoPreFirDelay(*p, 0);
    EXPECT_NEAR(d.seconds * 1000.0, 20.0 - 512.0 / 96.0, 1e-9);
    EXPECT_EQ(d.temperature, 20.0);
    EXPECT_EQ(d.sampleRate, 48000.0);
    Tebil::updateAutoPreFirDelay(*p, 0);
    // 20 - 5.333 = 14.667 ms, times 48 samples per ms, is 704.
    EXPECT_EQ(get(*p, "/device/output/pre-fir-delay").toInt(), 704);

    // A measurement with equalised phase brings its delay, less the microphone's.
    set(*p, "/device/output/measurement-id", 7);
    mContext->set("measurement-delay", 10.0, 7);
    // At 20 degrees sound needs 10 ms for 3.432146 m, so the microphone distance cancels the
    // measured 10 ms exactly.
    mContext->set("measurement-mic-distance", 3.432146);
    EXPECT_NEAR(Tebil::autoPreFirDelay(*p, 0).seconds * 1000.0, 20.0 - (10.0 - 10.0) - 512.0 / 96.0, 1e-4);
    mContext->set("measurement-mic-distance", 0.0);
    EXPECT_NEAR(Tebil::autoPreFirDelay(*p, 0).seconds * 1000.0, 20.0 - 10.0 - 512.0 / 96.0, 1e-9);
    set(*p, "/device/output/crossover-fir/equalize-measurement", 1);
    // With this flag at 1 the measured 10 ms are no longer subtracted, and the result is back at
    // 14.667 ms.
    EXPECT_NEAR(Tebil::autoPreFirDelay(*p, 0).seconds * 1000.0, 20.0 - 512.0 / 96.0, 1e-9);
}

TEST_F(DevPresets, AutomaticPreFirDelayStopsAtTheDelayLimit)
{
    auto p = preset(6500);
    set(*p, "/device/samplerate", 96000);
    set(*p, "/device/output/crossover-fir/active", true);
    set(*p, "/device/output/crossover-fir/taps", 512);
    set(*p, "/device/output/crossover-fir/target-delay", 1000.0);
    set(*p, "/device/output/post-fir-delay", 100);
    // 1000 ms at 96 kHz is far more than the 16-bit delay line holds.
    ASSERT_GT(Tebil::autoPreFirDelay(*p, 0).seconds * 96000.0, 65534.0);
    // The recorder must exist before the update, or the warning would be missed.
    WarningRecorder warnings;
    EXPECT_NO_THROW(Tebil::updateAutoPreFirDelay(*p, 0));
    const int limit = int(p->recommendedRange(addr("/device/output/pre-fir-delay")).second);
    // The delays before and after the FIR share one line of 65534 samples, so 100 samples behind
    // the filter leave 65434 in front of it.
    EXPECT_EQ(limit, 65534 - 100);
    EXPECT_EQ(get(*p, "/device/output/pre-fir-delay").toInt(), limit);
    ASSERT_EQ(warnings.lines().size(), 1);
    EXPECT_TRUE(warnings.lines().first().contains(QStringLiteral("limited to 65434"))) << warnings.lines().first().toStdString();
}

TEST(PreFirDelay, RoundingFollowsTheDelaySteps)
{
    // Each row holds the delay in samples, the result for type 4000 and the result for the other
    // types. Type 4000 rounds to whole samples with halves going up, so 702.5 becomes 703. The
    // others step by two samples: 702.5 becomes 702, 701.4 becomes 702, and 1.0, midway between 0
    // and 2, goes up to 2.
    const QList<std::tuple<double, int, int>> rows{
        {703.5, 704, 704}, {702.5, 703, 702}, {701.4, 701, 702}, {704.0, 704, 704}, {0.4, 0, 0}, {1.0, 1, 2}};
    for (const auto &row : rows) {
        EXPECT_EQ(Tebil::roundedPreFirDelay(4000, std::get<0>(row)), std::get<1>(row)) << std::get<0>(row);
        for (int type : {6500, 6401, 2000})
            EXPECT_EQ(Tebil::roundedPreFirDelay(type, std::get<0>(row)), std::get<2>(row)) << std::get<0>(row);
    }
}

TEST_F(DevPresets, PreFirDelayStaysForInactiveOrCustomFirs)
{
    auto p = preset(6500);
    set(*p, "/device/output/crossover-fir/target-delay", 20.0);
    set(*p, "/device/output/pre-fir-delay", 30);
    // The FIR is not active yet, so the delay set by hand survives.
    Tebil::updateAutoPreFirDelay(*p, 0);
    EXPECT_EQ(get(*p, "/device/output/pre-fir-delay").toInt(), 30);
    set(*p, "/device/output/crossover-fir/active", true);
    for (int algorithm : {1, 254}) {
        set(*p, "/device/output/crossover-fir/algorithm-id", algorithm);
        Tebil::updateAutoPreFirDelay(*p, 0);
        EXPECT_EQ(get(*p, "/device/output/pre-fir-delay").toInt(), 30) << algorithm;
    }
    // The 30 is written again in each pass, so reading 704 proves that this very pass updated it.
    for (int algorithm : {0, 4, 253}) {
        set(*p, "/device/output/pre-fir-delay", 30);
        set(*p, "/device/output/crossover-fir/algorithm-id", algorithm);
        Tebil::updateAutoPreFirDelay(*p, 0);
        EXPECT_EQ(get(*p, "/device/output/pre-fir-delay").toInt(), 704) << algorithm;
    }
}

TEST_F(DevPresets, StaleFirAlgorithmsAreReset)
{
    auto p = preset(6500);
    shapeOutputs(*p, "ppp");
    const QList<int> ids{4, 254, 4};
    for (int i = 0; i < 3; ++i)
        p->item(Tebik::deviceOutputAddr(i).child(QStringLiteral("crossover-fir")).child(QStringLiteral("algorithm-id")))
            ->setValue(ids.at(i));
    // With false, algorithm 254 is kept while 4 goes back to 0; with true, 254 is reset too.
    Tebil::resetFirAlgorithm(*p, 1, false);
    EXPECT_EQ(get(*p, "/device/output[1]/crossover-fir/algorithm-id").toInt(), 254);
    Tebil::resetFirAlgorithm(*p, 0, false);
    EXPECT_EQ(get(*p, "/device/output[0]/crossover-fir/algorithm-id").toInt(), 0);
    Tebil::resetFirAlgorithm(*p, 1, true);
    EXPECT_EQ(get(*p, "/device/output[1]/crossover-fir/algorithm-id").toInt(), 0);
    set(*p, "/device/output[1]/crossover-fir/algorithm-id", 253);
    // Output 2 still has its 4 and is reset here, while 253 on output 1 stays.
    Tebil::resetAllFirAlgorithms(*p);
    EXPECT_EQ(Tebil::childIntValues(*p, patterns("/device/output[*]/crossover-fir/algorithm-id")),
              (QList<int>{0, 253, 0}));
}

TEST_F(DevPresets, CrossoverLocksTieEachOutputToTheNextOfItsType)
{
    // Each row lists the input types per output and the expected locks. An output is tied only to
    // the next one with the same type, so three equal types give {0, 1} and {1, 2}, not {0, 2}.
    // Type 16 forms no locks even when repeated: in the fourth row only the 5s at 1, 3 and 4 are
    // tied.
    const QList<std::pair<QList<int>, QList<std::pair<int, int>>>> rows{
        {{0, 1, 0, 1}, {{0, 2}, {1, 3}}},
        {{0, 0, 0}, {{0, 1}, {1, 2}}},
        {{16, 16, 3}, {}},
        {{16, 5, 16, 5, 5, 16}, {{1, 3}, {3, 4}}},
        {{7, 8, 9}, {}}};
    for (const auto &row : rows) {
        auto p = preset(6500);
        Tebil::rebuildXoverLocks(*p, row.first);
        EXPECT_EQ(locksOf(*p), row.second) << row.first.size();
    }
}

TEST_F(DevPresets, ChangingAnOutputTypeRebuildsInputsAndLocks)
{
    auto p = preset(6500);
    setOutputTypes(*p, {E::User1, E::User1, E::User1});
    const TIAddr changed = addr("/device/output[2]/inputtype");
    // The new type is passed in and not yet stored in the preset: output 2 still reads User1
    // there, and the functions must use the given value in its place. That leaves outputs 0 and 1
    // with equal types, hence the single lock.
    Tebil::rebuildInputs(*p, changed, E::User2);
    Tebil::rebuildXoverLocksForInputType(*p, changed, E::User2);
    EXPECT_EQ(inputTypesOf(*p), (QList<int>{E::User1, E::User2}));
    EXPECT_EQ(locksOf(*p), (QList<std::pair<int, int>>{{0, 1}}));

    // Combined types bring their members, once each, sorted.
    Tebil::rebuildInputs(*p, addr("/device/output[0]/inputtype"), E::DanteSum1234);
    EXPECT_EQ(inputTypesOf(*p), (QList<int>{E::User1, E::Dante1, E::Dante2, E::Dante3, E::Dante4}));

    // An address under no output leaves the list as it is.
    Tebil::rebuildXoverLocksForInputType(*p, addr("/device/input[0]/inputtype"), E::User2);
    EXPECT_EQ(locksOf(*p), (QList<std::pair<int, int>>{{0, 1}, {1, 2}}));
}

TEST_F(DevPresets, InputsStayWhenEveryOutputIsOff)
{
    auto p = preset(6500);
    setOutputTypes(*p, {E::Off, E::Off});
    p->deviceItem()->setChildCount(QStringLiteral("input"), 2);
    set(*p, "/device/input[1]/inputtype", int(E::Aes2));
    // With no output left to take a type from, the two existing inputs are kept rather than the
    // list being emptied.
    Tebil::rebuildInputs(*p, addr("/device/output[0]/inputtype"), E::Off);
    EXPECT_EQ(inputTypesOf(*p), (QList<int>{E::User1, E::Aes2}));
}
