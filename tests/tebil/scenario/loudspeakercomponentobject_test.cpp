// Component objects of loudspeaker systems on real scenario rows and a real
// speaker archive: signal order of type changes, muted elements, filter
// setting names, input ports, snapshot records and the hook-free angle write.

#include "loudspeakerworld.h"
#include "logcapture.h"

#include "tebil/db/persistence/changescheduler.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace Tebil;

namespace {

// Places loudspeaker systems from short lists of part and angle, changes a component through its
// setters and checks where the change shows: in the signals of the component and its owner, in the
// change scheduler's queue and, after a flush, in the database rows. recordChanges puts the
// signals of both objects into one list, so a test can assert the order across the two. It has to
// be called after the set-up, whose own signals would otherwise be in the list, and the list is
// cleared between steps. The remaining tests read what a component derives from its library part,
// such as ports, weight and snapshot records.
class LoudspeakerComponent : public LoudspeakerWorld::World
{
protected:
    //! Every somethingChanged of the component and its system, as "component:key" and "system:key", in order.
    QStringList recordChanges(LoudspeakerComponentObject *component)
    {
        // Both connections append to the same list, which is what keeps the relative order of
        // component and system. A second call for the same component would enter every key twice.
        QObject::connect(component, &AbstractPersistentObject::somethingChanged, &context,
                         [this](const QString &key) { changes << QStringLiteral("component:") + key; });
        QObject::connect(component->owner(), &AbstractPersistentObject::somethingChanged, &context,
                         [this](const QString &key) { changes << QStringLiteral("system:") + key; });
        // A copy of the list as it stands now; later signals appear only in the member.
        return changes;
    }

    // Receiver of the connections. It is destroyed before the base class is torn down, which ends
    // the connections, so signals sent during that teardown no longer reach the list.
    QObject context;
    QStringList changes;
};

TEST_F(LoudspeakerComponent, ATypeChangeResetsTheFilterSettingFirstAndTheOwnerReactsLast)
{
    LoudspeakerSystemObject *system = place("line", {{"fly", 0}, {"box", 0}, {"box", 2}});
    LoudspeakerComponentObject *box = system->component(2);
    // Row and object are both brought to setting 2 before the recorder is connected, so the type
    // change has something to reset and the preparation leaves no entries.
    exec(QStringLiteral("UPDATE line_array_component SET filter_setting=2 WHERE id=%1").arg(box->id()));
    box->storeValue(QStringLiteral("filter_setting"), 2);
    QSignalSpy onComponent(system, &RiggableDeviceObject::somethingChangedOnComponent);
    recordChanges(box);

    box->setValue(QStringLiteral("component_type"), QStringLiteral("sd.fixed"));
    ASSERT_GE(changes.size(), 3);
    // The setting belongs to the old type, so it is reset before the new type is announced: a
    // listener reacting to component_type never sees the new type with the old index.
    EXPECT_EQ(changes.mid(0, 2), (QStringList{"component:filter_setting", "component:component_type"}));
    // The owner's reaction: the angle re-snapped to the new joint, the pin point chosen again, computed keys.
    for (const QString &reaction : changes.mid(2))
        EXPECT_TRUE(reaction.startsWith(QLatin1String("system:")) || reaction == QLatin1String("component:mount_angle"))
            << reaction.toStdString();
    EXPECT_TRUE(changes.contains(QStringLiteral("system:calc.warnings")));
    ASSERT_GE(onComponent.count(), 2);
    // The owner passes on each change with the key and the component's index in the array, here 2.
    EXPECT_EQ(onComponent.at(0), (QVariantList{QStringLiteral("filter_setting"), 2}));
    EXPECT_EQ(onComponent.at(1), (QVariantList{QStringLiteral("component_type"), 2}));

    // The reset must reach the row as well, not just the object: 2 has become 0 next to the new
    // type.
    flush();
    EXPECT_EQ(scalar(QStringLiteral("SELECT component_type || ':' || filter_setting FROM line_array_component "
                                    "WHERE id=%1").arg(box->id())),
              QStringLiteral("sd.fixed:0"));

    // At setting 0 already only the type is reported.
    changes.clear();
    box->setValue(QStringLiteral("component_type"), QStringLiteral("sd.box"));
    EXPECT_EQ(changes.value(0), QStringLiteral("component:component_type"));
    EXPECT_FALSE(changes.contains(QStringLiteral("component:filter_setting")));
}

TEST_F(LoudspeakerComponent, MutedElementsAreReplacedOnlyByADifferentSet)
{
    LoudspeakerComponentObject *box = place("line", {{"box", 0}})->component(0);
    QSignalSpy changed(box, &AbstractPersistentObject::somethingChanged);
    const QString key = QStringLiteral("calc.muted_elements");

    box->setValue(key, QVariant::fromValue(QSet<int>{1, 2}));
    EXPECT_EQ(box->mutedElements(), (QSet<int>{1, 2}));
    ASSERT_EQ(changed.count(), 1);
    // Taking the entry out empties the spy, so the next count starts from 0.
    EXPECT_EQ(changed.takeFirst().value(0).toString(), key);

    // The same set, made afresh, is no change.
    box->setValue(key, QVariant::fromValue(QSet<int>{2, 1}));
    EXPECT_EQ(changed.count(), 0);

    // Same size, one element different.
    box->setValue(key, QVariant::fromValue(QSet<int>{1, 3}));
    // {1, 2} and {1, 3} have the same size, so comparing sizes alone would miss this change.
    EXPECT_EQ(box->mutedElements(), (QSet<int>{1, 3}));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(box->value(key).value<QSet<int>>(), (QSet<int>{1, 3}));

    // Anything else empties it; the muting never reaches the database.
    box->setValue(key, QStringLiteral("1,3"));
    // A string is not converted into a set: "1,3" leaves no element muted instead of muting 1 and
    // 3.
    EXPECT_TRUE(box->mutedElements().isEmpty());
    EXPECT_FALSE(manager->changeScheduler()->isQueued(box));
}

TEST_F(LoudspeakerComponent, FilterSettingNamesOutsideTheListAreEmpty)
{
    LoudspeakerComponentObject *box = place("line", {{"box", 0}})->component(0);
    // The box has two settings, 0 and 1; -1 and 2 lie just outside on either side. The number is
    // kept as it was set, and only the name comes back empty.
    const std::vector<std::pair<int, QString>> cases{{-1, QString()}, {0, QStringLiteral("flat")},
                                                     {1, QStringLiteral("cut")}, {2, QString()}};
    for (const auto &[setting, name] : cases) {
        box->setValue(QStringLiteral("filter_setting"), setting);
        EXPECT_EQ(box->filterSetting(), setting);
        EXPECT_EQ(box->filterSettingName(), name) << setting;
    }
}

TEST_F(LoudspeakerComponent, InputPortsFollowTheIndexAndTheInputs)
{
    // One part of each kind: a frame without inputs, a box with one, a part with three and one the
    // library does not know. The index counts every component, the frame included, so the box is
    // component.1, and a third number appears only where a part has several inputs.
    LoudspeakerSystemObject *system = place("line", {{"fly", 0}, {"box", 0}, {"tri", 0}, {"nothing", 0}});
    EXPECT_EQ(system->component(0)->inputPortIds(), QStringList());
    EXPECT_EQ(system->component(1)->inputPortIds(), QStringList{"component.1"});
    EXPECT_EQ(system->component(2)->inputPortIds(),
              (QStringList{"component.2.0", "component.2.1", "component.2.2"}));
    EXPECT_EQ(system->component(3)->inputPortIds(), QStringList());
    // The system's channels are the components' ports joined in array order; parts without inputs
    // add nothing.
    EXPECT_EQ(system->dspChannelNames(),
              (QStringList{"component.1", "component.2.0", "component.2.1", "component.2.2"}));
    EXPECT_EQ(system->inPortIds(), system->dspChannelNames());
}

TEST_F(LoudspeakerComponent, WhatThePartIsInTheLibrary)
{
    LoudspeakerSystemObject *system = place("line", {{"fly", 1.5}, {"box", 2}, {"sub", 0}, {"nothing", 3}});
    system->component(1)->setValue(QStringLiteral("gain"), -3.0);
    system->component(1)->setValue(QStringLiteral("filter_setting"), 1);
    LoudspeakerComponentObject *fly = system->component(0);
    LoudspeakerComponentObject *box = system->component(1);
    LoudspeakerComponentObject *sub = system->component(2);
    LoudspeakerComponentObject *nothing = system->component(3);

    // The categories as the parts show them: 0 for a loudspeaker, 1 for a frame, 2 for a part the
    // library does not know.
    EXPECT_EQ(fly->category(), 1);
    EXPECT_EQ(box->category(), 0);
    EXPECT_EQ(nothing->category(), 2);
    EXPECT_EQ(fly->value(QStringLiteral("calc.component_type_string")), QStringLiteral("Fly"));
    EXPECT_EQ(box->value(QStringLiteral("calc.component_type_string")), QStringLiteral("Box"));
    EXPECT_DOUBLE_EQ(fly->weight(), 10.0);
    EXPECT_DOUBLE_EQ(box->weight(), 20.0);
    EXPECT_TRUE(box->isKnownNonSub());
    // False has more than one meaning here: the part is a subwoofer, a frame or unknown. Only a
    // known loudspeaker that is no subwoofer gives true.
    EXPECT_FALSE(sub->isKnownNonSub());
    EXPECT_FALSE(fly->isKnownNonSub());
    EXPECT_EQ(box->elementCount(), 1);
    EXPECT_EQ(fly->elementCount(), 0);

    {
        // The capture lasts for this block only and takes the warning that asking an unknown part
        // for its data is expected to log. The answers are still usable: an empty id and a weight
        // of 0.
        ZuvTest::LogCapture log;
        EXPECT_EQ(nothing->componentInfo().id, QString());
        EXPECT_DOUBLE_EQ(nothing->weight(), 0.0);
        EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("Geometry requested for unknown LCO category")));
    }
    EXPECT_FALSE(nothing->isKnownNonSub());
    EXPECT_EQ(nothing->elementCount(), 0);

    // Snapshot records: a component keeps its gain and setting, a frame or an unknown part gives 0 and -1.
    const RiggingSummary::Component boxRecord = box->configComponent();
    EXPECT_EQ(boxRecord.partId(), QStringLiteral("sd.box"));
    EXPECT_FALSE(boxRecord.isFrame());
    EXPECT_EQ(boxRecord.mountAngle, 2.0);
    EXPECT_EQ(boxRecord.gain, -3.0);
    EXPECT_EQ(boxRecord.filterSetting, 1);
    // An unknown part is recorded like a frame, yet both keep their own mounting angle, 1.5 and 3.
    for (LoudspeakerComponentObject *frameLike : {fly, nothing}) {
        const RiggingSummary::Component record = frameLike->configComponent();
        EXPECT_TRUE(record.isFrame());
        EXPECT_EQ(record.gain, 0.0);
        EXPECT_EQ(record.filterSetting, -1);
        EXPECT_EQ(record.mountAngle, frameLike->mountAngle());
    }
    EXPECT_EQ(fly->configComponent().partId(), QStringLiteral("sd.fly"));
    EXPECT_EQ(nothing->configComponent().partId(), QString());
    EXPECT_EQ(configComponents(system->components()).size(), 4);

    const QList<Dad::SpeakerSystemData::ComponentState> states = componentStates(system->components());
    ASSERT_EQ(states.size(), 4);
    EXPECT_EQ(states.at(1).gainDb, -3.0);
    EXPECT_EQ(states.at(1).filterSettingIndex, 1);
}

TEST_F(LoudspeakerComponent, StoringAnAngleSkipsTheHooksAndWritesOnlyAChange)
{
    LoudspeakerSystemObject *system = place("line", {{"fly", 0}, {"box", 4}});
    LoudspeakerComponentObject *box = system->component(1);
    // Empties the queue left by placing the system, so that isQueued below speaks only of the
    // angle writes.
    flush();
    recordChanges(box);

    // The angle is 4 already: the change is still announced, but nothing is queued for writing.
    box->storeMountAngle(4.0);
    EXPECT_EQ(changes, QStringList{"component:mount_angle"});
    EXPECT_FALSE(manager->changeScheduler()->isQueued(box));

    changes.clear();
    box->storeMountAngle(6.0);
    // Only the component reports. Without the hooks the owner neither chooses a pin point nor
    // recomputes its keys, so whoever stores an angle this way has to see to that.
    EXPECT_EQ(changes, QStringList{"component:mount_angle"});
    EXPECT_TRUE(manager->changeScheduler()->isQueued(box));
    flush();
    EXPECT_EQ(scalar(QStringLiteral("SELECT mount_angle FROM line_array_component WHERE id=%1").arg(box->id())), 6.0);

    changes.clear();
    // Through the set hooks the owner reacts: here the array swings towards the other pin point.
    box->setValue(QStringLiteral("mount_angle"), 5.0);
    EXPECT_EQ(changes, (QStringList{"component:mount_angle", "system:ls.pinpoint", "system:calc.delta",
                                    "system:calc.warnings"}));
}

} // namespace
