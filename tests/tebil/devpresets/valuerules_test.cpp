/*
 * Changes one value or child count of a developer preset and checks which other values follow:
 * delays, FIR state, locked neighbours, inputs and crossover locks. The tests lay down their start
 * state with the fixture's set(), which writes a value without these follow-ups, and then make the
 * change under test through the preset's own setValue() or setChildCount(). An algorithm-id that
 * drops from 4 to 0 is the sign that a designed FIR has become stale.
 */
#include "tebil/devpresets/devpresetlayout.h"
#include "tebil/devpresets/rules/valuerules.h"

#include "tebik/config/presettreefunctions.h"
#include "tebik/preset/util/exception.h"
#include "tebik/preset/tree/treeitem.h"

#include "devpresetfixture.h"
#include "testutil.h"

using namespace DevPresetTest;
using Tebik::TIAddr;

namespace {

// Two physical outputs whose active crossover FIRs the automatic pre-FIR delay serves.
std::unique_ptr<Tebik::DPreset> twoFirOutputs(DevPresets &, std::unique_ptr<Tebik::DPreset> p)
{
    p->deviceItem()->setChildCount(QStringLiteral("output"), 2);
    for (const char *o : {"/device/output[0]/crossover-fir", "/device/output[1]/crossover-fir"}) {
        p->item(addr(o).child(QStringLiteral("active")))->setValue(true);
        // The later numbers rest on these 20 ms: 960 samples at 48 kHz and 1920 at 96 kHz, each
        // less 256 for half of the 512 taps.
        p->item(addr(o).child(QStringLiteral("target-delay")))->setValue(20.0);
    }
    return p;
}

} // namespace

TEST_F(DevPresets, UnchangedSampleRateRescalesNothingButRunsTheFollowUps)
{
    auto p = twoFirOutputs(*this, preset(6500));
    set(*p, "/device/auto-pre-delay", true);
    set(*p, "/device/output[1]/post-fir-delay", 101);

    p->setValue(addr("/device/samplerate"), 48000);
    // The ratio of new to old rate is 1, so 101 stays, yet the call still computes the pre-FIR
    // delay, which set() had left alone.
    EXPECT_EQ(get(*p, "/device/output[1]/post-fir-delay").toInt(), 101);
    // 20 ms less half of 512 taps at 48 kHz.
    EXPECT_EQ(get(*p, "/device/output[1]/pre-fir-delay").toInt(), 704);
    // The output's delay is the sum of its two parts: 704 + 101 = 805.
    EXPECT_EQ(get(*p, "/device/output[1]/delay").toInt(), 805);

    p->setValue(addr("/device/samplerate"), 96000);
    // Doubling the rate doubles the post-FIR delay. The pre-FIR delay is computed anew instead:
    // 1920 - 256 = 1664, where scaling the old 704 would give 1408.
    EXPECT_EQ(get(*p, "/device/output[1]/post-fir-delay").toInt(), 202);
    // 20 ms at 96 kHz less half of 512 taps.
    EXPECT_EQ(get(*p, "/device/output[1]/pre-fir-delay").toInt(), 1664);
}

TEST_F(DevPresets, AnOutputsFirStateMovesOnlyItsOwnAutomaticPreFirDelay)
{
    auto p = twoFirOutputs(*this, preset(6500));
    set(*p, "/device/auto-pre-delay", true);
    set(*p, "/device/samplerate", 48000);
    for (const char *a : {"/device/output[0]/crossover-fir/algorithm-id", "/device/output[1]/crossover-fir/algorithm-id"})
        set(*p, a, 4);
    // Output 0's delay was computed before a measurement delay changed: only its own inputs move it.
    set(*p, "/device/output[0]/pre-fir-delay", 30);

    // Editing output 1's channel EQ marks its FIR stale.
    EXPECT_TRUE(p->setValue(addr("/device/output[1]/crossover-fir/algorithm-id"), 0));
    EXPECT_EQ(get(*p, "/device/output[1]/pre-fir-delay").toInt(), 704);
    // A recomputation would have turned 30 into 704, as output 1 has the same target delay, so 30
    // shows that output 0 was left alone.
    EXPECT_EQ(get(*p, "/device/output[0]/pre-fir-delay").toInt(), 30);
    EXPECT_EQ(get(*p, "/device/output[0]/crossover-fir/algorithm-id").toInt(), 4) << "the other output's FIR stays";
}

TEST_F(DevPresets, FirLatencyReachesEveryOutput)
{
    auto p = preset(4000);
    p->deviceItem()->setChildCount(QStringLiteral("output"), 3);
    EXPECT_TRUE(p->setValue(addr("/device/output[1]/fir-latency"), 7));
    EXPECT_EQ(Tebil::childIntValues(*p, patterns("/device/output[*]/fir-latency")), (QList<int>{7, 7, 7}));
    // Output 2 got its 7 from the call on output 1. Nothing is left to change, and setValue()
    // reports that with false.
    EXPECT_FALSE(p->setValue(addr("/device/output[2]/fir-latency"), 7));
}

TEST_F(DevPresets, DelayLockCopiesTargetDelays)
{
    auto p = twoFirOutputs(*this, preset(6500));
    set(*p, "/device/auto-pre-delay", false);
    set(*p, "/device/output[0]/crossover-fir/target-delay", 5.0);
    set(*p, "/device/output[0]/crossover-fir/algorithm-id", 4);

    // Locking overwrites output 1's 20.0 from twoFirOutputs with the 5.0 of output 0.
    EXPECT_TRUE(p->setValue(addr("/device/delay-locked"), true));
    EXPECT_EQ(get(*p, "/device/output[1]/crossover-fir/target-delay").toDouble(), 5.0);
    // A change that the lock carries makes the designed FIRs stale.
    EXPECT_EQ(get(*p, "/device/output[0]/crossover-fir/algorithm-id").toInt(), 0);

    // The addressed output has the value already; the other one changes.
    set(*p, "/device/output[0]/crossover-fir/target-delay", 8.0);
    // set() bypasses the lock, so the outputs stand at 8.0 and 5.0 here. The result is true
    // because a change carried to another output counts too, even when the addressed value stays
    // the same.
    EXPECT_TRUE(p->setValue(addr("/device/output[0]/crossover-fir/target-delay"), 8.0));
    EXPECT_EQ(get(*p, "/device/output[1]/crossover-fir/target-delay").toDouble(), 8.0);
    // Without automatic pre-delay no pre-FIR delay moves.
    EXPECT_EQ(get(*p, "/device/output[0]/pre-fir-delay").toInt(), 0);
    // With 512 taps at 48 kHz, 8 ms would give 384 - 256 = 128 samples, so 0 shows that no
    // computation ran.
    EXPECT_EQ(get(*p, "/device/output[1]/pre-fir-delay").toInt(), 0);
}

TEST_F(DevPresets, CrossoverLockForcesTheUpperOutputToBothEdges)
{
    auto p = preset(6500);
    p->deviceItem()->setChildCount(QStringLiteral("output"), 2);
    // The lock entry pairs output 0 with output 1 through its output-map. It ties the upper edge
    // of the first, frequency[1], to the lower edge of the second, frequency[0].
    p->deviceItem()->setChildCount(QStringLiteral("xover-lock"), 1);
    set(*p, "/device/xover-lock/output-map[0]", 0);
    set(*p, "/device/xover-lock/output-map[1]", 1);
    set(*p, "/device/output[1]/crossover-fir/low-pass-only", true);
    set(*p, "/device/output[0]/crossover-fir/frequency[1]", 2000.0);

    EXPECT_TRUE(p->setValue(addr("/device/xover-lock/frequency-locked"), true));
    // An output limited to a low pass has no use for a lower edge, so the lock clears the flag
    // when it sets frequency[0].
    EXPECT_FALSE(get(*p, "/device/output[1]/crossover-fir/low-pass-only").toBool());
    EXPECT_EQ(get(*p, "/device/output[1]/crossover-fir/frequency[0]").toDouble(), 2000.0);

    // Once locked, the pair also follows in the other direction, from the second output back to
    // the first.
    p->setValue(addr("/device/output[1]/crossover-fir/frequency[0]"), 1500.0);
    EXPECT_EQ(get(*p, "/device/output[0]/crossover-fir/frequency[1]").toDouble(), 1500.0);
}

TEST_F(DevPresets, SwitchingTheCrossoverFirOffLeavesThePostFirDelay)
{
    auto p = preset(6500);
    set(*p, "/device/output/crossover-fir/active", true);
    set(*p, "/device/output/crossover-fir/algorithm-id", 4);
    set(*p, "/device/output/pre-fir-delay", 300);
    set(*p, "/device/output/post-fir-delay", 40);

    EXPECT_TRUE(p->setValue(addr("/device/output/crossover-fir/active"), false));
    EXPECT_EQ(get(*p, "/device/output/pre-fir-delay").toInt(), 0);
    // The sum is formed again from the new parts: 0 + 40.
    EXPECT_EQ(get(*p, "/device/output/delay").toInt(), 40);
    EXPECT_EQ(get(*p, "/device/output/crossover-fir/algorithm-id").toInt(), 0);
}

TEST_F(DevPresets, ClearingSpecialClearsTheUserReleases)
{
    auto p = preset(6500);
    // The temporary QByteArray lives until the end of the full expression, so the pointer from
    // constData() stays valid for the whole set() call.
    for (const char *tag : {"is-special", "iirs-configurable", "limiter-configurable"})
        set(*p, QByteArray("/device/output/").append(tag).constData(), true);
    p->setValue(addr("/device/output/is-special"), false);
    EXPECT_FALSE(get(*p, "/device/output/iirs-configurable").toBool());
    EXPECT_FALSE(get(*p, "/device/output/limiter-configurable").toBool());
}

TEST_F(DevPresets, ResizingOutputsWithoutInputTypesLinksNeighbours)
{
    for (int configType : {2000, 4000}) {
        auto p = preset(configType);
        p->setChildCount(addr("/device"), QStringLiteral("output"), 3);
        // The list is flat, two entries to a lock: three outputs give the locks (0, 1) and (1, 2).
        EXPECT_EQ(Tebil::childIntValues(*p, patterns("/device/xover-lock[*]/output-map[*]")), (QList<int>{0, 1, 1, 2}))
            << configType;
        // A single output has no neighbour, so no lock may remain.
        p->setChildCount(addr("/device"), QStringLiteral("output"), 1);
        EXPECT_EQ(p->childCount(addr("/device"), QStringLiteral("xover-lock")), 0);
    }
}

TEST_F(DevPresets, OutputCountChangeMakesAutoLcpmFirsStale)
{
    auto p = preset(6500);
    set(*p, "/device/xover-type", 5);
    set(*p, "/device/output/crossover-fir/algorithm-id", 4);
    p->setChildCount(addr("/device"), QStringLiteral("output"), 2);
    // Output 0 existed before the resize, so the stale mark reaches outputs that the new count did
    // not add.
    EXPECT_EQ(get(*p, "/device/output[0]/crossover-fir/algorithm-id").toInt(), 0);
}

TEST_F(DevPresets, InputTypeChangeRebuildsInputsAndLocks)
{
    auto p = preset(6500);
    setOutputTypes(*p, {0, 0, 0});
    p->setValue(addr("/device/output[2]/inputtype"), 1);
    // The inputs follow the distinct types of the outputs: 0, 0, 1 gives one input of type 0 and
    // one of type 1. Outputs 0 and 1 still share a type and keep their lock, while output 2 now
    // differs from its neighbour and has none.
    EXPECT_EQ(Tebil::childEnumValues(*p, patterns("/device/input[*]/inputtype")), (QList<int>{0, 1}));
    EXPECT_EQ(Tebil::childIntValues(*p, patterns("/device/xover-lock[*]/output-map[*]")), (QList<int>{0, 1}));
}

TEST_F(DevPresets, RejectedValueThrowsAfterTheAdaptations)
{
    auto p = preset(6500);
    // The two failures have different exception types: a value that the item refuses, and an
    // address that leads to no item.
    EXPECT_THROW(p->setValue(addr("/device/output/gain"), 25.0), Tebik::IllegalItemData);
    EXPECT_THROW(p->setValue(addr("/device/output[3]/gain"), 1.0), Tebik::ChildNotFoundError);
}
