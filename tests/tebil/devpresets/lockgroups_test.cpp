#include "tebil/devpresets/rules/lockgroups.h"

#include "tebik/preset/util/exception.h"
#include "tebik/preset/tree/treeitem.h"

#include "devpresetfixture.h"
#include "testutil.h"

using namespace DevPresetTest;
using Tebik::TIAddr;

namespace {

class LockGroups : public DevPresets
{
protected:
    void SetUp() override
    {
        mPreset = preset(6500);
        shapeOutputs(*mPreset, "ppp");
        mPreset->deviceItem()->setChildCount(QStringLiteral("xover-lock"), 2);
        for (int k = 0; k < 2; ++k) {
            const TIAddr lock{QStringLiteral("device"), QStringLiteral("xover-lock"), k};
            mPreset->item(lock.child(QStringLiteral("output-map"), 0))->setValue(k);
            mPreset->item(lock.child(QStringLiteral("output-map"), 1))->setValue(k + 1);
        }
    }

    QList<Tebik::PresetIssue> issues() const
    {
        QList<Tebik::PresetIssue> list;
        Tebil::appendLockIssues(*mPreset, list);
        return list;
    }

    std::unique_ptr<Tebik::DPreset> mPreset;
};

} // namespace

TEST_F(LockGroups, LockedItemsOfEachSwitch)
{
    auto &p = *mPreset;
    EXPECT_EQ(p.addresses(Tebil::lockedItems(addr("/device/delay-locked"), p)).size(), 3);
    EXPECT_TRUE(Tebil::lockedItems(addr("/device/spl-locked"), p).matches(addr("/device/output[2]/crossover-fir/target-spl")));
    EXPECT_EQ(p.addresses(Tebil::lockedItems(addr("/device/xover-lock[1]/order-locked"), p)),
              (QList<TIAddr>{addr("/device/output[1]/crossover-fir/order[1]"), addr("/device/output[2]/crossover-fir/order[0]")}));
    EXPECT_TRUE(Tebil::lockedItems(addr("/device/xover-lock[1]/overlap-active"), p).isEmpty());

    EXPECT_TRUE(Tebil::lockRequirements(addr("/device/delay-locked"), p).isEmpty());
    const QList<Tebil::LockRequirement> requirements = Tebil::lockRequirements(addr("/device/xover-lock[1]/frequency-locked"), p);
    ASSERT_EQ(requirements.size(), 1);
    EXPECT_EQ(requirements.at(0).address, addr("/device/output[2]/crossover-fir/low-pass-only"));
    EXPECT_EQ(requirements.at(0).value, QVariant(false));
}

TEST_F(LockGroups, TargetDelaysAgreeAtTheirStoredResolution)
{
    auto &p = *mPreset;
    set(p, "/device/delay-locked", true);
    const QList<std::pair<double, bool>> rows{{5.04, true}, {5.2, false}, {5.0, true}};
    for (const auto &row : rows) {
        set(p, "/device/output[0]/crossover-fir/target-delay", 5.0);
        set(p, "/device/output[1]/crossover-fir/target-delay", row.first);
        set(p, "/device/output[2]/crossover-fir/target-delay", 5.0);
        const QList<Tebik::PresetIssue> found = issues();
        if (row.second) {
            EXPECT_TRUE(found.isEmpty()) << row.first;
        } else {
            ASSERT_EQ(found.size(), 1) << row.first;
            EXPECT_EQ(found.at(0).code, Tebik::PresetIssue::RuleViolation);
            EXPECT_EQ(found.at(0).addresses, QList<TIAddr>{addr("/device/delay-locked")});
        }
    }
    set(p, "/device/output[1]/crossover-fir/target-delay", 5.2);
    Tebil::releaseInconsistentLocks(p);
    EXPECT_FALSE(get(p, "/device/delay-locked").toBool());
    EXPECT_DOUBLE_EQ(get(p, "/device/output[1]/crossover-fir/target-delay").toDouble(), 5.2);
    EXPECT_TRUE(issues().isEmpty());
}

TEST_F(LockGroups, LowPassOnlyBreaksACrossoverLock)
{
    auto &p = *mPreset;
    set(p, "/device/xover-lock[0]/frequency-locked", true);
    set(p, "/device/output[0]/crossover-fir/frequency[1]", 800.0);
    set(p, "/device/output[1]/crossover-fir/frequency[0]", 800.2); // same at 0.5 Hz resolution
    EXPECT_TRUE(issues().isEmpty());
    set(p, "/device/output[1]/crossover-fir/low-pass-only", true);
    ASSERT_EQ(issues().size(), 1);
    EXPECT_EQ(issues().at(0).addresses.at(0), addr("/device/xover-lock[0]/frequency-locked"));
    Tebil::releaseInconsistentLocks(p);
    EXPECT_FALSE(get(p, "/device/xover-lock[0]/frequency-locked").toBool());
}

TEST_F(LockGroups, OnlySwitchesThatAreOnAreReportedInPatternOrder)
{
    auto &p = *mPreset;
    // Every edge differs, but only some switches are on.
    set(p, "/device/output[0]/crossover-fir/order[1]", 2);
    set(p, "/device/output[1]/crossover-fir/order[0]", 4);
    set(p, "/device/output[1]/crossover-fir/order[1]", 2);
    set(p, "/device/output[2]/crossover-fir/order[0]", 4);
    set(p, "/device/output[0]/crossover-fir/frequency[1]", 100.0);
    set(p, "/device/output[1]/crossover-fir/frequency[1]", 100.0);
    set(p, "/device/output[0]/crossover-fir/characteristic[1]", 3);
    set(p, "/device/xover-lock[1]/order-locked", true);
    set(p, "/device/xover-lock[0]/characteristic-locked", true);
    set(p, "/device/xover-lock[1]/frequency-locked", true);
    set(p, "/device/xover-lock[0]/frequency-locked", true);
    set(p, "/device/output[2]/crossover-fir/target-spl", 90.0); // spl-locked is off

    QList<TIAddr> reported;
    for (const Tebik::PresetIssue &issue : issues())
        reported.append(issue.addresses.at(0));
    EXPECT_EQ(reported, (QList<TIAddr>{addr("/device/xover-lock[0]/frequency-locked"),
                                       addr("/device/xover-lock[1]/frequency-locked"),
                                       addr("/device/xover-lock[1]/order-locked"),
                                       addr("/device/xover-lock[0]/characteristic-locked")}));
}

TEST_F(LockGroups, ASwitchOnOutputsThatDoNotExist)
{
    auto &p = *mPreset;
    // A group without outputs (-1) ties nothing, not every output: inconsistent.
    set(p, "/device/xover-lock[0]/output-map[0]", -1);
    set(p, "/device/xover-lock[0]/output-map[1]", -1);
    set(p, "/device/xover-lock[0]/order-locked", true);
    EXPECT_TRUE(Tebil::lockedItems(addr("/device/xover-lock[0]/order-locked"), p).isEmpty());
    ASSERT_EQ(issues().size(), 1);
    Tebil::releaseInconsistentLocks(p);
    EXPECT_FALSE(get(p, "/device/xover-lock[0]/order-locked").toBool());

    // A group naming an output beyond the preset breaks its requirement.
    set(p, "/device/xover-lock[1]/output-map[1]", 5);
    set(p, "/device/xover-lock[1]/order-locked", true);
    EXPECT_EQ(issues().size(), 1);
}
