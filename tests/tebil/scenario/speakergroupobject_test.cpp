// Speaker groups over the real devices model: membership rows, the members'
// common values and how writes and member changes travel through the group.

#include "speakergroupworld.h"

#include "tebil/scenario/loudspeakers/loudspeakercomponentobject.h"
#include "tebil/scenario/scenariostyle.h"
#include "tebil/speakerdefs/rigging/riggingsummary.h"

#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/tiaddr.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>

using Tebil::LoudspeakerSystemObject;
using Tebil::SpeakerGroupObject;

namespace {

// Kept outside any object because recordingIcon is a free function and has nowhere else to leave
// what it was asked for.
QString lastIcon;

// Stands in for the icon source: it hands back a null icon and notes the request as
// "name/variant", so a request for "layout-2" in variant 2 is read back as "layout-2/2".
QIcon recordingIcon(const QString &name, int variant)
{
    lastIcon = QStringLiteral("%1/%2").arg(name).arg(variant);
    return QIcon();
}

// Adds a signal recorder to the world fixture. Three signals of a group go into one list, so a
// test can check their order relative to each other, which separate QSignalSpy objects cannot
// show.
class SpeakerGroups : public SpeakerGroupWorld::World
{
protected:
    //! From now on every "somethingChanged" key of the group, "member:<field>" and "plot", in emission order.
    void record(SpeakerGroupObject *group)
    {
        mEvents.clear();
        // A second call for the same group only empties the list. Connecting again would enter
        // each event twice and break the exact list comparisons.
        if (mRecorded.contains(group))
            return;
        mRecorded << group;
        // The group is also the context object, so the connection ends together with the group.
        QObject::connect(group, &SpeakerGroupObject::somethingChanged, group,
                         [this](const QString &key) { mEvents.append(key); });
        // The member pointer is dropped here; tests that need to know which member changed use a
        // QSignalSpy on memberChanged.
        QObject::connect(group, &SpeakerGroupObject::memberChanged, group,
                         [this](LoudspeakerSystemObject *, const QString &field) {
                             mEvents.append(QStringLiteral("member:") + field);
                         });
        QObject::connect(group, &SpeakerGroupObject::mayBeDisplayedInPlotChanged, group,
                         [this]() { mEvents.append(QStringLiteral("plot")); });
    }
    const QStringList &events() const { return mEvents; }

private:
    QStringList mEvents;
    // Groups already connected; the pointers are only compared, never followed.
    QList<SpeakerGroupObject *> mRecorded;
};

} // namespace

// ---------------------------------------------------------------------------
// A group without members

TEST_F(SpeakerGroups, WithoutMembersEveryDerivedValueIsInvalid)
{
    // A device row of a group with no member rows, the state a newly created group is in.
    const int id = insertGroup({});
    reload();
    SpeakerGroupObject *group = this->group(id);
    ASSERT_TRUE(group);
    EXPECT_TRUE(group->isEmpty());
    EXPECT_EQ(group->componentCount(), 0);
    EXPECT_FALSE(group->mayBeDisplayedInPlot());
    EXPECT_TRUE(group->clusterSetup().isEmpty());
    EXPECT_TRUE(group->systemDescription().id().isEmpty());
    EXPECT_FALSE(group->hasUniqueId());
    EXPECT_EQ(group->riggingKeyPrefix(), QStringLiteral("calc.mbrs."));
    EXPECT_TRUE(group->isVirtual());
    for (const char *key : {"calc.mbrs.ls.pos_z", "calc.rigging", "calc.in.gain", "calc.in.eq", "calc.beam",
                            "calc.in.mute", "calc.cmpts.0.mount_angle", "calc.stereo.x", "calc.stereo.alpha"}) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(group->value(QString::fromLatin1(key)).isValid());
    }
    // Nothing to compare: both states agree.
    EXPECT_TRUE(group->value(QStringLiteral("calc.eq_sync_state")).toBool());
    EXPECT_TRUE(group->value(QStringLiteral("calc.beam_sync_state")).toBool());
    EXPECT_EQ(group->eqBandCount(), 0);
    EXPECT_TRUE(group->allMembersHaveInputFir());
    // With no member to snap the angle, the requested 3.0 comes back unchanged; with members the
    // return value is the snapped angle.
    EXPECT_EQ(group->setMountAngle(3.0, 1), 3.0);
    // Nobody to move.
    group->setStereoValue(QStringLiteral("x"), 2.0);
    // Neither stereo write is followed by a check: the calls only have to return without a member
    // to work on.
    group->setStereoValue(QStringLiteral("phi"), 30.0);
    Tebil::ScenarioStyleSource style;
    style.icon = &recordingIcon;
    Tebil::setScenarioStyleSource(style);
    group->icon(2);
    // The style source is set by a free function and not on the group, so it is put back to an
    // empty one here; otherwise later tests in the same process would still reach recordingIcon.
    Tebil::setScenarioStyleSource({});
    EXPECT_EQ(lastIcon, QStringLiteral("layout-2/2"));
    // The group's own preset is there for the DSP editor.
    ASSERT_TRUE(group->groupPreset());
    EXPECT_EQ(group->groupPreset()->configTypeId(), 6502);
}

// ---------------------------------------------------------------------------
// Common values and writes passed down

TEST_F(SpeakerGroups, AHeightWrittenToTheGroupReachesEveryMemberAndIsReportedOnce)
{
    // The second argument counts the tops, and a system has one component more than that. In the
    // braces the first number is x and the third the height, so A stands at 1.0 and B at 2.0.
    const int a = insertSystem("A", 2, false, {0, 0, 1.0, 0});
    const int b = insertSystem("B", 2, false, {4, 0, 2.0, 0});
    const int id = insertGroup({a, b});
    reload();
    SpeakerGroupObject *group = this->group(id);
    ASSERT_TRUE(group);
    // Heights 1.0 and 2.0 have no common value, so the group answers with an invalid QVariant and
    // not with one member's height.
    EXPECT_FALSE(group->value(QStringLiteral("calc.mbrs.ls.pos_z")).isValid());
    EXPECT_FALSE(group->mayBeDisplayedInPlot());
    // What is the same on both is shown.
    EXPECT_EQ(group->value(QStringLiteral("calc.mbrs.ls.system_type")).toString(), QStringLiteral("gp.line"));
    EXPECT_EQ(group->systemDescription().id(), QStringLiteral("gp.line"));
    EXPECT_EQ(group->componentCount(), 3);

    QSignalSpy members(group, &SpeakerGroupObject::memberChanged);
    QSignalSpy plots(group, &SpeakerGroupObject::mayBeDisplayedInPlotChanged);
    record(group);
    // The part after "calc.mbrs." is the key written on each member, here "ls.pos_z".
    group->setValue(QStringLiteral("calc.mbrs.ls.pos_z"), 4.0);

    EXPECT_EQ(system(a)->value(QStringLiteral("ls.pos_z")).toDouble(), 4.0);
    EXPECT_EQ(system(b)->value(QStringLiteral("ls.pos_z")).toDouble(), 4.0);
    EXPECT_EQ(group->value(QStringLiteral("calc.mbrs.ls.pos_z")).toDouble(), 4.0);
    // One signal per member, in member order, each naming the member's own key without the group's
    // prefix.
    ASSERT_EQ(members.count(), 2);
    EXPECT_EQ(members.at(0).at(0).value<LoudspeakerSystemObject *>(), system(a));
    EXPECT_EQ(members.at(1).at(0).value<LoudspeakerSystemObject *>(), system(b));
    EXPECT_EQ(members.at(0).at(1).toString(), QStringLiteral("ls.pos_z"));
    // The plot is offered the group once per changed member, whereas the group's own key is
    // reported a single time for the whole write.
    EXPECT_EQ(plots.count(), 2);
    EXPECT_EQ(events().count(QStringLiteral("calc.mbrs.ls.pos_z")), 1);
    // The group's key closes the sequence, after the forwarded signals of both members, so whoever
    // reads the value on this signal finds all members written.
    EXPECT_EQ(events().last(), QStringLiteral("calc.mbrs.ls.pos_z"));
    // Same height, same rigging.
    EXPECT_TRUE(group->mayBeDisplayedInPlot());
}

// Covers an edit made on the member itself. The order differs from a write through the group: here
// the plot signal comes last, after the group's key.
TEST_F(SpeakerGroups, AMemberChangeIsForwardedThenReportedThenOfferedToThePlot)
{
    const int a = insertSystem("A", 1, false);
    const int id = insertGroup({a});
    reload();
    SpeakerGroupObject *group = this->group(id);
    record(group);
    system(a)->setValue(QStringLiteral("ls.pos_z"), 2.5);
    EXPECT_EQ(events(), (QStringList{QStringLiteral("member:ls.pos_z"), QStringLiteral("calc.mbrs.ls.pos_z"),
                                     QStringLiteral("plot")}));

    // A field the plot does not depend on is not offered to it.
    record(group);
    // The list was emptied just before, so the comparison below sees this edit alone.
    system(a)->setValue(QStringLiteral("ls.pos_x"), 1.5);
    EXPECT_EQ(events(), (QStringList{QStringLiteral("member:ls.pos_x"), QStringLiteral("calc.mbrs.ls.pos_x")}));
}

// Three ways to reach component fields through the group: the common value, the proxy from
// componentRef() and the writes. It also separates changes the group causes from those a member
// makes by itself.
TEST_F(SpeakerGroups, ComponentFieldsAreTheMembersCommonValues)
{
    struct Case
    {
        int topsA;
        int topsB;
        // Expected componentCount() of the group; -1 stands for members whose counts differ.
        int count;
    };
    // Tops 2 and 3 make 3 and 4 components, which gives -1; tops 3 and 3 make 4 on both, which
    // gives 4.
    for (const Case &c : {Case{2, 3, -1}, Case{3, 3, 4}}) {
        SCOPED_TRACE(c.topsA);
        const int a = insertSystem("A", c.topsA, false);
        const int b = insertSystem("B", c.topsB, false);
        const int id = insertGroup({a, b});
        reload();
        EXPECT_EQ(group(id)->componentCount(), c.count);
    }

    const int a = insertSystem("A", 2, false);
    const int b = insertSystem("B", 2, false);
    const int id = insertGroup({a, b});
    reload();
    SpeakerGroupObject *group = this->group(id);
    const auto proxy = group->componentRef(1);
    EXPECT_EQ(proxy->owner(), group);
    // The proxy stores nothing of a member: its fields resolve to group keys, so component 1 reads
    // and writes below "calc.cmpts.1.".
    EXPECT_EQ(proxy->fieldTarget().second, QStringLiteral("calc.cmpts.1."));
    EXPECT_EQ(proxy->componentType(), QStringLiteral("gp.top"));
    EXPECT_EQ(proxy->category(), 0);

    // Angles are written to every member as each one snaps them.
    QSignalSpy changes(group, &SpeakerGroupObject::somethingChanged);
    // The members snap 2.2 to 2.0, and the snapped angle is what the call returns, so a caller can
    // show the value really stored.
    EXPECT_EQ(group->setMountAngle(2.2, 2), 2.0);
    EXPECT_EQ(system(a)->component(2)->value(QStringLiteral("mount_angle")).toDouble(), 2.0);
    EXPECT_EQ(system(b)->component(2)->value(QStringLiteral("mount_angle")).toDouble(), 2.0);
    EXPECT_EQ(group->value(QStringLiteral("calc.cmpts.2.mount_angle")).toDouble(), 2.0);
    QStringList keys;
    for (const QList<QVariant> &signal : changes)
        keys << signal.at(0).toString();
    // Two members were written, yet the key is reported once. "calc.rigging" stays silent because
    // the component changes came from the group's own write.
    EXPECT_EQ(keys.count(QStringLiteral("calc.cmpts.2.mount_angle")), 1);
    EXPECT_EQ(keys.count(QStringLiteral("calc.rigging")), 0);

    // A component field written through the group.
    group->setValue(QStringLiteral("calc.cmpts.1.gain"), -2.0);
    EXPECT_EQ(system(a)->component(1)->value(QStringLiteral("gain")).toDouble(), -2.0);
    EXPECT_EQ(system(b)->component(1)->value(QStringLiteral("gain")).toDouble(), -2.0);

    // A member's own component edit makes the group's rigging change.
    QSignalSpy plots(group, &SpeakerGroupObject::mayBeDisplayedInPlotChanged);
    // Signals of the writes above must go first, or the check for "calc.rigging" would not prove
    // that the next edit raised it.
    changes.clear();
    // A moves to 4.0 while B stays at 2.0, so both the common angle and the common rigging become
    // invalid.
    system(a)->setMountAngle(4.0, 2);
    keys.clear();
    for (const QList<QVariant> &signal : changes)
        keys << signal.at(0).toString();
    EXPECT_TRUE(keys.contains(QStringLiteral("calc.rigging")));
    EXPECT_GE(plots.count(), 1);
    EXPECT_FALSE(group->value(QStringLiteral("calc.cmpts.2.mount_angle")).isValid());
    EXPECT_FALSE(group->value(QStringLiteral("calc.rigging")).isValid());
}

TEST_F(SpeakerGroups, RiggingIsCommonOnlyForKnownSystemsAndIsAppliedToEveryMember)
{
    const int a = insertSystem("A", 3, false);
    const int b = insertSystem("B", 1, false);
    // No description exists for "gp.gone", so both systems of the second group are unknown
    // although their rows are alike.
    const int unknown = insertSystem("U", 1, false, {}, QStringLiteral("gp.gone"));
    const int other = insertSystem("V", 1, false, {}, QStringLiteral("gp.gone"));
    const int known = insertGroup({a, b});
    const int mystery = insertGroup({unknown, other});
    reload();

    // Equal rows, but without a description nothing is known to be the same.
    EXPECT_FALSE(group(mystery)->value(QStringLiteral("calc.rigging")).isValid());
    EXPECT_FALSE(group(mystery)->mayBeDisplayedInPlot());

    SpeakerGroupObject *group = this->group(known);
    EXPECT_FALSE(group->value(QStringLiteral("calc.rigging")).isValid());
    QSignalSpy plots(group, &SpeakerGroupObject::mayBeDisplayedInPlotChanged);
    QSignalSpy changes(group, &SpeakerGroupObject::somethingChanged);
    // syncParamValue() reads A's rigging as a value, which is then written like any other key. B
    // grows from 2 components to the 4 of A.
    group->setValue(QStringLiteral("calc.rigging"), SpeakerGroupObject::syncParamValue(system(a), "rigging"));
    EXPECT_EQ(system(b)->componentCount(), 4);
    const QVariant rigging = group->value(QStringLiteral("calc.rigging"));
    ASSERT_TRUE(rigging.isValid());
    EXPECT_EQ(rigging.value<Tebil::RiggingSummary>().components.size(), 4);
    EXPECT_GE(plots.count(), 1);
    QStringList keys;
    for (const QList<QVariant> &signal : changes)
        keys << signal.at(0).toString();
    // Only the framework's report of the written key; the members' component changes were the group's own.
    EXPECT_EQ(keys.count(QStringLiteral("calc.rigging")), 1);

    // Writing what all members have already changes nothing.
    changes.clear();
    // The value just read from the group is written back, so no member differs from it and not
    // even the written key is reported.
    group->setValue(QStringLiteral("calc.rigging"), rigging);
    EXPECT_EQ(changes.count(), 0);
}

// ---------------------------------------------------------------------------
// Membership

TEST_F(SpeakerGroups, MembershipIsWrittenToTheRowsInTheOrderOfAdding)
{
    // B will be added first although A is inserted first, so the order of adding cannot be
    // mistaken for the order of insertion.
    const int a = insertSystem("A", 1, false);
    const int b = insertSystem("B", 1, false);
    const int id = insertGroup({});
    reload();
    SpeakerGroupObject *group = this->group(id);

    EXPECT_TRUE(group->addMember(system(b)));
    EXPECT_TRUE(group->addMember(system(a)));
    // The test flushes before it looks at the stored rows; memberIds() and memberSystems() are the
    // group's view in memory.
    flush();
    EXPECT_EQ(storedMembers(id), (QList<int>{b, a}));
    EXPECT_EQ(group->memberIds(), (QList<int>{b, a}));
    EXPECT_EQ(group->memberSystems(), (QList<LoudspeakerSystemObject *>{system(b), system(a)}));

    // A second add is refused and leaves the rows alone.
    EXPECT_FALSE(group->addMember(system(a)));
    flush();
    EXPECT_EQ(storedMembers(id), (QList<int>{b, a}));
    EXPECT_EQ(group->memberCount(), 2);

    // Toggling takes a member out and puts it back.
    EXPECT_FALSE(group->toggleMember(system(b)));
    EXPECT_TRUE(group->toggleMember(system(b)));
    // Putting B back appends it, so the order turns from B, A into A, B.
    EXPECT_EQ(group->memberIds(), (QList<int>{a, b}));
    flush();
    QList<int> stored = storedMembers(id);
    // Sorting leaves only the question which rows exist; the order after a toggle is checked on
    // memberIds() alone.
    std::sort(stored.begin(), stored.end());
    EXPECT_EQ(stored, (QList<int>{a, b}));

    EXPECT_TRUE(group->removeMember(system(a)));
    // The result tells whether a member was really taken out, so a repeated removal answers false.
    EXPECT_FALSE(group->removeMember(system(a)));
    EXPECT_TRUE(group->removeMember(system(b)));
    EXPECT_TRUE(group->isEmpty());
    flush();
    EXPECT_TRUE(storedMembers(id).isEmpty());

    // A removed member no longer reports through the group.
    QSignalSpy members(group, &SpeakerGroupObject::memberChanged);
    system(a)->setValue(QStringLiteral("ls.pos_z"), 7.0);
    EXPECT_EQ(members.count(), 0);

    // After a reload the stored order is the order of adding.
    group->addMember(system(b));
    group->addMember(system(a));
    flush();
    reload();
    // The group is looked up again by id, since the pointer obtained before reload() must not be
    // relied on afterwards.
    EXPECT_EQ(this->group(id)->memberIds(), (QList<int>{b, a}));
}

TEST_F(SpeakerGroups, MembershipChangesRefreshTheSyncStates)
{
    const int a = insertSystem("A", 1, true);
    const int id = insertGroup({});
    reload();
    SpeakerGroupObject *group = this->group(id);
    QSignalSpy changes(group, &SpeakerGroupObject::somethingChanged);
    QSignalSpy plots(group, &SpeakerGroupObject::mayBeDisplayedInPlotChanged);
    ASSERT_TRUE(group->addMember(system(a)));
    QStringList keys;
    for (const QList<QVariant> &signal : changes)
        keys << signal.at(0).toString();
    // Adding a member reports the membership itself and also the states derived from it, as
    // listeners of "calc.beam_sync_state" would otherwise keep an outdated value.
    EXPECT_TRUE(keys.contains(QStringLiteral("aux.members")));
    EXPECT_TRUE(keys.contains(QStringLiteral("calc.beam_sync_state")));
    EXPECT_EQ(plots.count(), 1);
    // The band count is taken from the group's own preset, so both sides must agree whatever
    // number that preset holds.
    EXPECT_EQ(group->eqBandCount(), group->groupPreset()->childCount(Tebik::deviceInputAddr(0), "eq"));
}

// The same system belongs to two groups. Deleting one must select rows by group id; selecting by
// member id would empty the other group too.
TEST_F(SpeakerGroups, DeletingTheGroupDeletesItsMemberRowsOnly)
{
    const int a = insertSystem("A", 1, false);
    const int id = insertGroup({a});
    const int other = insertGroup({a});
    reload();
    group(id)->remove();
    EXPECT_TRUE(storedMembers(id).isEmpty());
    EXPECT_EQ(storedMembers(other), QList<int>{a});
}

// An id without a system keeps its place in the member lists as a null pointer, and every
// operation on the group has to step over it.
TEST_F(SpeakerGroups, MembersThatDoNotResolveArePassedBy)
{
    // A member id that is no loudspeaker system: here another group's device.
    const int a = insertSystem("A", 2, false, {0, 0, 1, 90});
    const int b = insertSystem("B", 2, false, {4, 0, 1, 90});
    const int stranger = insertGroup({});
    // The stranger sits between the two systems, so a loop that stopped at the first null would
    // miss B.
    const int id = insertGroup({a, stranger, b});
    reload();
    SpeakerGroupObject *group = this->group(id);
    const QList<LoudspeakerSystemObject *> systems = group->memberSystems();
    ASSERT_EQ(systems.size(), 3);
    // The null entry keeps memberSystems() aligned by position with the member ids.
    EXPECT_EQ(systems.at(1), nullptr);
    EXPECT_EQ(group->memberPresets().size(), 3);

    // Common values are formed from A and B alone; the null entry neither counts as a differing
    // value nor makes the group unfit for the plot.
    EXPECT_EQ(group->value(QStringLiteral("calc.mbrs.ls.pos_z")).toDouble(), 1.0);
    EXPECT_EQ(group->componentCount(), 3);
    EXPECT_TRUE(group->mayBeDisplayedInPlot());
    EXPECT_TRUE(group->value(QStringLiteral("calc.beam_sync_state")).toBool());
    EXPECT_FALSE(group->value(QStringLiteral("calc.stereo.d")).isValid());
    group->setValue(QStringLiteral("calc.mbrs.ls.pos_z"), 3.0);
    EXPECT_EQ(system(b)->value(QStringLiteral("ls.pos_z")).toDouble(), 3.0);
    // A at 0 and B at 4 have their centre at 2. Moving it to 10 shifts both by 8, to 8 and 12, and
    // keeps the 4 between them.
    group->setValue(QStringLiteral("calc.stereo.x"), 10.0);
    EXPECT_FLOAT_EQ(system(a)->value(QStringLiteral("ls.pos_x")).toFloat(), 8.0f);
    EXPECT_FLOAT_EQ(system(b)->value(QStringLiteral("ls.pos_x")).toFloat(), 12.0f);
    group->setValue(QStringLiteral("calc.rigging"), SpeakerGroupObject::syncParamValue(system(a), "rigging"));
    // Nothing is checked after this call; it only has to pass over the null entry.
    group->resetMemberInputFirs();
    EXPECT_EQ(group->setMountAngle(2.0, 1), 2.0);
}
