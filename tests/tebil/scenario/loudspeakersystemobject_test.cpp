// Loudspeaker system objects on real scenario files and a real speaker
// archive: their rows by file version, effective mute and solo, computed
// keys, writing and deleting rows, the cached system data, the consistency
// with the definition, and the conflict flag that an in-test simulation
// reports.

#include "loudspeakerworld.h"
#include "logcapture.h"

#include "tebil/db/persistence/changescheduler.h"
#include "tebil/scenario/autoeq/autoeqsmodel.h"
#include "tebil/scenario/devices/devicesmodel.h"
#include "tebil/scenario/objectactions.h"
#include "tebil/scenario/file/scenario.h"
#include "tebil/scenario/scenariosimulation.h"
#include "tebil/scenario/scenariostyle.h"
#include "tebil/speakerdefs/libraries/speakerlibrary.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

using namespace Tebil;

namespace {

// Fixture for most tests here. Its helpers reach around the live objects: they write rows with
// plain SQL, count them, or build a second object over the same rows, so a test can tell what is
// stored from what an object still holds in memory.
class LoudspeakerSystem : public LoudspeakerWorld::World
{
protected:
    //! A second object over the row of an existing system, which reads its rows afresh.
    std::unique_ptr<LoudspeakerSystemObject> freshObject(LoudspeakerSystemObject *system)
    {
        // The returned pointer owns the probe. It only takes the row from the existing system, so
        // values that system has already read and kept do not show up in it.
        return std::make_unique<LoudspeakerSystemObject>(devices, system->record(QString()));
    }
    // Inserts automatic EQs that differ in nothing but their id. The rows go in by SQL, past the
    // model, so the reload at the end is needed before systems can find them by id.
    void insertAutoEqs(const QList<int> &ids)
    {
        for (int id : ids)
            exec(QStringLiteral("INSERT INTO auto_eq (id, name, low_cut_off_filter_char, low_cut_off_freq, "
                                "low_cut_off_order, high_cut_off_filter_char, high_cut_off_freq, high_cut_off_order, "
                                "slope_db_octave, log_smooth_bw_oct_fraction, max_boost_db) "
                                "VALUES (%1, 'EQ', 2, 100, 4, 2, 20000, 4, 0, 3, 20)")
                     .arg(id));
        manager->autoEqsModel()->reload();
    }
    // Works only for tables with a device_id column. The device table is keyed by id, so the
    // removal tests count it with a query of their own.
    int rowCount(const QString &table, int deviceId) const
    {
        return scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE device_id=%2").arg(table).arg(deviceId)).toInt();
    }
};

// Pairs a file version with the number of columns the system record must have when a scenario of
// that version is read.
struct VersionCase
{
    int fileVersion;
    int columns;
};

class SystemColumns : public LoudspeakerSystem, public ::testing::WithParamInterface<VersionCase>
{
};

// All optional columns are filled in the database for every case, so a value that reads as false
// or none can only come from the file version leaving its column out of the record. With version 8
// the record has 12 columns: the mute flag and the EQ id 7 are read, while solo and flipped read
// as false.
TEST_P(SystemColumns, FollowTheFileVersion)
{
    LoudspeakerSystemObject *system = place("line", {{"fly", 0}, {"box", 0}});
    insertAutoEqs({7});
    // The update has no WHERE clause and sets every system row, which is fine as the test places
    // just one.
    exec(QStringLiteral("UPDATE device_loudspeaker_system SET is_mute=1, auto_eq_id=7, is_solo=1, is_flipped=1"));
    // The version must be set before the probe is made, because the probe reads its record under
    // the version in force at that time.
    manager->scenario()->setValue(QStringLiteral("file_version"), GetParam().fileVersion);
    const std::unique_ptr<LoudspeakerSystemObject> probe = freshObject(system);
    const QSqlRecord ls = probe->systemRecord();
    ASSERT_EQ(ls.count(), GetParam().columns);
    EXPECT_EQ(ls.fieldName(0), QStringLiteral("device_id"));
    EXPECT_EQ(ls.fieldName(9), QStringLiteral("cluster_setup"));
    // Absent columns read as false or none.
    EXPECT_EQ(probe->isMute(), GetParam().columns > 10);
    // -1 stands for no automatic EQ, which is also what a record without the column gives.
    EXPECT_EQ(probe->autoEqId(), GetParam().columns > 11 ? 7 : -1);
    EXPECT_EQ(probe->isSolo(), GetParam().columns > 12);
    EXPECT_EQ(probe->isFlipped(), GetParam().columns > 13);
    EXPECT_EQ(probe->systemValue(1), QStringLiteral("sd.line"));
    // Columns count from 0, so this index is one past the last one. Reading there must give an
    // invalid value.
    EXPECT_FALSE(probe->systemValue(GetParam().columns).isValid());
}

// Each step up to version 18 adds one column: 10, 11, 12, 13, then 14. Version 25 shows that the
// count then stays at 14. The version also names the case, so each version may appear only once in
// the list.
INSTANTIATE_TEST_SUITE_P(LoudspeakerSystem, SystemColumns,
                         ::testing::Values(VersionCase{0, 10}, VersionCase{4, 11}, VersionCase{8, 12},
                                           VersionCase{17, 13}, VersionCase{18, 14}, VersionCase{25, 14}),
                         [](const auto &info) { return "Version" + std::to_string(info.param.fileVersion); });

// Follows both the effective mute of three systems and the change signals for it. A system must
// report the key exactly when its own effective value flips, not whenever some solo or mute flag
// is set.
TEST_F(LoudspeakerSystem, SoloMutesEveryOtherSystemThatIsNotMutedAlready)
{
    LoudspeakerSystemObject *a = place("line", {{"box", 0}});
    LoudspeakerSystemObject *b = place("line", {{"box", 0}});
    LoudspeakerSystemObject *c = place("line", {{"box", 0}});
    const QString effective = QStringLiteral("calc.is_eff_mute");
    auto spy = [](LoudspeakerSystemObject *system) {
        return std::make_unique<QSignalSpy>(system, &AbstractPersistentObject::somethingChanged);
    };
    // Counts the signals that carry the effective mute key and then empties the spy, so each call
    // covers only what happened since the last one. Signals for other keys, such as the flag that
    // was set, are dropped uncounted.
    auto reports = [&effective](QSignalSpy &changes) {
        int n = 0;
        for (const QVariantList &args : changes)
            n += args.value(0).toString() == effective ? 1 : 0;
        changes.clear();
        return n;
    };
    const auto spyA = spy(a), spyB = spy(b), spyC = spy(c);

    // The solo system itself stays audible, so its effective value does not change and it reports
    // nothing, while the other two each flip once.
    a->setValue(QStringLiteral("ls.is_solo"), true);
    EXPECT_EQ(reports(*spyA), 0);
    EXPECT_EQ(reports(*spyB), 1);
    EXPECT_EQ(reports(*spyC), 1);
    EXPECT_EQ((QList<bool>{a->isEffectivelyMuted(), b->isEffectivelyMuted(), c->isEffectivelyMuted()}),
              (QList<bool>{false, true, true}));
    EXPECT_EQ(b->value(effective), true);

    // A second solo system unmutes only itself.
    b->setValue(QStringLiteral("ls.is_solo"), true);
    // With a and b both solo, c is the only one left muted, as it is the only one without the
    // flag.
    EXPECT_FALSE(b->isEffectivelyMuted());
    EXPECT_TRUE(c->isEffectivelyMuted());
    b->setValue(QStringLiteral("ls.is_solo"), false);
    // Called only to empty the spies. The signals from switching the second solo on and off would
    // otherwise be added to the counts below.
    reports(*spyA), reports(*spyB), reports(*spyC);

    // Clearing the solo clears the others unless they are muted themselves.
    b->setValue(QStringLiteral("ls.is_mute"), true);
    EXPECT_EQ(reports(*spyB), 0) << "muted already through the solo";
    // Only c flips here. b lost the mute that came from the solo but has its own mute flag by now,
    // so its effective value stays true and it must stay silent.
    a->setValue(QStringLiteral("ls.is_solo"), false);
    EXPECT_EQ(reports(*spyB), 0);
    EXPECT_EQ(reports(*spyC), 1);
    EXPECT_EQ((QList<bool>{a->isEffectivelyMuted(), b->isEffectivelyMuted(), c->isEffectivelyMuted()}),
              (QList<bool>{false, true, false}));

    // Muted and solo is muted.
    b->setValue(QStringLiteral("ls.is_solo"), true);
    EXPECT_TRUE(b->isEffectivelyMuted());
    // The solo flag of b works on the others even though b is muted itself, so now a is muted too,
    // without a flag of its own.
    EXPECT_TRUE(a->isEffectivelyMuted());
}

// Checks that the effective mute follows the set of existing systems, not only flag changes on
// systems that are already there.
TEST_F(LoudspeakerSystem, ASoloSystemThatComesOrGoesChangesTheOthers)
{
    LoudspeakerSystemObject *plain = place("line", {{"box", 0}});
    const int soloId = place("line", {{"box", 0}})->id();
    // Written by SQL, so no object learns of the solo flag before the load below reads it.
    exec(QStringLiteral("UPDATE device_loudspeaker_system SET is_solo=1 WHERE device_id=%1").arg(soloId));

    // Loading makes the plain system before the solo one.
    devices->loadAll();
    // The pointer is looked up again by id, so the checks run on the object that the load left in
    // the model.
    plain = system(plain->id());
    ASSERT_TRUE(plain);
    EXPECT_TRUE(plain->isEffectivelyMuted());

    // The spy starts after the load, so it sees only what the removal causes.
    QSignalSpy changes(plain, &AbstractPersistentObject::somethingChanged);
    system(soloId)->remove();
    EXPECT_FALSE(plain->isEffectivelyMuted());
    // Only the presence of this signal is checked, so other changes reported by the removal do no
    // harm.
    EXPECT_TRUE(changes.contains(QVariantList{QStringLiteral("calc.is_eff_mute")}));
}

// Written by recordingIcon and read by the test. It holds the last requested name only, so it must
// be checked right after each icon call.
QString lastIconName;

// Returns an empty icon, as the tests care about the name that was asked for and not about the
// picture.
QIcon recordingIcon(const QString &name, int)
{
    lastIconName = name;
    return QIcon();
}

// Stands in for the action manager of an object. It keeps the checkable actions in the order they
// are added and ignores the others, and its own list of actions is always empty.
class RecordingActions : public ObjectActions
{
public:
    void addCheckableAction(const QString &key, const QString &text) override { checkable << qMakePair(key, text); }
    void addAction(QAction *) override {}
    void addTriggeredAction(const QString &, const std::function<void()> &) override {}
    QList<QAction *> actions() const override { return {}; }

    QList<QPair<QString, QString>> checkable;
};

TEST_F(LoudspeakerSystem, MuteAndSoloActionsAndTheThemedIcon)
{
    // The list owns the recorders while the system gets a plain pointer. Holding them through
    // unique_ptr keeps that pointer good even if the vector grows and moves its elements.
    std::vector<std::unique_ptr<RecordingActions>> made;
    setObjectActionsFactory([&made](AbstractPersistentObject *) {
        made.push_back(std::make_unique<RecordingActions>());
        return made.back().get();
    });
    ScenarioStyleSource style;
    style.icon = &recordingIcon;
    setScenarioStyleSource(style);

    LoudspeakerSystemObject *system = place("line", {{"box", 0}});
    // The factory refers to the local list, so it is taken out again as soon as the system exists.
    // The size check then shows that placing a system with one component made a single action
    // manager.
    setObjectActionsFactory({});
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(system->actionManager(), made.front().get());
    EXPECT_EQ(made.front()->checkable, (QList<QPair<QString, QString>>{{"ls.is_mute", "Mute in Simulation"},
                                                                       {"ls.is_solo", "Solo in Simulation"}}));
    EXPECT_TRUE(system->contextActions().isEmpty());

    system->icon(1);
    EXPECT_EQ(lastIconName, QStringLiteral("speaker-2"));
    // Muting must change the name that is asked for, from speaker-2 to speaker-2-mute, with the
    // same argument to the icon call.
    system->setValue(QStringLiteral("ls.is_mute"), true);
    system->icon(1);
    EXPECT_EQ(lastIconName, QStringLiteral("speaker-2-mute"));
    // Takes the recording function out again, which also keeps it from serving later tests.
    // Without an icon source the system must still answer, with a null icon.
    setScenarioStyleSource({});
    EXPECT_TRUE(system->icon(0).isNull());
}

// Runs through the computed keys with systems chosen for their edge cases: a free array, a cluster
// with a named setup, a type that the library does not know, and a system without components.
TEST_F(LoudspeakerSystem, ComputedKeys)
{
    LoudspeakerSystemObject *line = place("line", {{"fly", 0}, {"box", 0}, {"box", 2}});
    LoudspeakerSystemObject *cluster = place("cluster", {{"box", 0}, {"box", 0}, {"fly", 0}}, "closed", {{"h", 2.5}});
    LoudspeakerSystemObject *unknown = place("gone", {});
    LoudspeakerSystemObject *bare = place("line", {});
    // The base setup shows the cases well: the line gives the type of its fly component, the
    // cluster the name of its setup, and the bare system an empty string. line and cluster are
    // built from the same three parts, so both weigh 50. A local parameter that is not stored,
    // such as t, gives an invalid value and not 0.
    const std::vector<std::tuple<LoudspeakerSystemObject *, const char *, QVariant>> cases{
        {line, "calc.system_type_name", QStringLiteral("Line")},
        {unknown, "calc.system_type_name", QStringLiteral("-- unknown --")},
        {unknown, "calc.system_type", QStringLiteral("sd.gone")},
        {line, "calc.n_components_wo_baseframe", 2},
        {cluster, "calc.n_components_wo_baseframe", 0},
        {line, "calc.base_setup", QStringLiteral("sd.fly")},
        {cluster, "calc.base_setup", QStringLiteral("closed")},
        {bare, "calc.base_setup", QString()},
        {line, "calc.weight", 50.0},
        {cluster, "calc.weight", 50.0},
        {unknown, "calc.delta", 0.0},
        {bare, "calc.delta", 0.0},
        {line, "calc.is_eff_mute", false},
        {cluster, "calc.lp.h", 2.5},
        {cluster, "calc.lp.t", QVariant()},
        {line, "calc.warnings", QVariant()},
        {line, "calc.filter_state_eff", 0},
    };
    for (const auto &[system, key, expected] : cases)
        EXPECT_EQ(system->value(QString::fromLatin1(key)), expected) << system->name().toStdString() << " " << key;
    EXPECT_EQ(cluster->localParameterValues(), (ParameterValues{{"h", 2.5}}));
    EXPECT_TRUE(line->localParameterValues().isEmpty());
    EXPECT_EQ(unknown->systemDescription().id(), QString());
    EXPECT_EQ(unknown->systemCategory(), 0);

    // Files before local parameters existed have none.
    manager->scenario()->setValue(QStringLiteral("file_version"), 22);
    // The row for h is still in the database, so the empty result comes from the file version
    // alone. A fresh object is needed because the cluster has already read its values above.
    EXPECT_TRUE(freshObject(cluster)->localParameterValues().isEmpty());
}

TEST_F(LoudspeakerSystem, PortsIdentityAndComponentQueries)
{
    // The numbers are mount angles. They differ for all four components, so a mix-up of order
    // shows in the identity checked further down.
    LoudspeakerSystemObject *line = place("line", {{"fly", 1}, {"box", 2}, {"tri", 3}, {"box", 4}});
    LoudspeakerSystemObject *ownDsp = place("dspline", {{"fly", 0}, {"box", 0}, {"box", 0}});
    LoudspeakerSystemObject *cluster = place("cluster", {{"box", 0}, {"fly", 0}}, "open", {{"h", 1.0}});
    // A system with its own DSP has one channel whatever its number of components, while the line
    // below has five names for four components.
    EXPECT_EQ(ownDsp->dspChannelNames(), QStringList{"system"});
    EXPECT_EQ(line->dspChannelNames().size(), 5);
    EXPECT_TRUE(line->isClonable());
    EXPECT_EQ(line->riggingKeyPrefix(), QString());

    EXPECT_EQ(line->componentCount(), 4);
    EXPECT_EQ(line->componentTypeCounts(),
              (QMap<QString, int>{{"sd.box", 2}, {"sd.fly", 1}, {"sd.tri", 1}}));
    // The map is sorted by type id, so the box comes first although the fly component is first in
    // the system.
    EXPECT_EQ(line->componentTypeCounts().firstKey(), QStringLiteral("sd.box"));
    EXPECT_EQ(line->componentIndex(line->component(2)), 2);
    // A component of another system is not an error but gives -1.
    EXPECT_EQ(line->componentIndex(cluster->component(0)), -1);
    // Valid indices are 0 to 3 here. The index one past the end must throw rather than give a null
    // pointer.
    EXPECT_THROW(line->component(4), std::out_of_range);

    const DeviceIdentity identity = cluster->deviceIdentity();
    EXPECT_EQ(identity.category, DeviceIdentity::SpeakerSystem);
    EXPECT_EQ(identity.systemType, QStringLiteral("sd.cluster"));
    EXPECT_EQ(identity.clusterSetup, QStringLiteral("open"));
    EXPECT_EQ(*identity.parameterValues, (ParameterValues{{"h", 1.0}}));
    EXPECT_EQ(line->deviceIdentity().components,
              (QList<ComponentRef>{{"sd.fly", 1}, {"sd.box", 2}, {"sd.tri", 3}, {"sd.box", 4}}));

    // Rows written past the routing model reach it when the system says so.
    const int routes = routing->rowCount();
    route(1, QStringLiteral("vm.direct"), line->id(), QStringLiteral("component.1"));
    EXPECT_EQ(routing->rowCount(), routes);
    // The count before this call is still the old one, so it is this call that makes the routing
    // model read its rows again.
    line->configurationWritten();
    EXPECT_EQ(routing->rowCount(), routes + 1);

    EXPECT_FALSE(line->hasUniqueId());
    // The last argument adds DSP columns to the placed system. The earlier line was placed without
    // them and has no unique id.
    LoudspeakerSystemObject *mapped = place("dspline", {{"fly", 0}}, {}, {}, {{"device_type_id", 257}, {"unique_id", 42}});
    EXPECT_TRUE(mapped->hasUniqueId());
}

// The key test is static and needs no scenario, hence the plain TEST. Keys match exactly, with
// case and trailing blanks significant, while local parameters match by the prefix calc.lp.
// including its dot. So the bare prefix counts as a placement key, but calc.lp does not.
TEST(LoudspeakerSystemKeys, PlacementKeys)
{
    const std::vector<std::pair<const char *, bool>> cases{
        {"ls.pos_x", true},   {"ls.pos_y", true},      {"ls.pos_z", true},       {"ls.dir_phi", true},
        {"ls.is_flipped", true}, {"calc.lp.h", true},  {"calc.lp.", true},       {"ls.gain", false},
        {"LS.POS_X", false},  {"ls.pos_x ", false},    {"calc.lp", false},       {"calc.weight", false}};
    for (const auto &[key, placement] : cases)
        EXPECT_EQ(LoudspeakerSystemObject::isPlacementKey(QString::fromLatin1(key)), placement) << key;
}

TEST_F(LoudspeakerSystem, AutomaticEqOfTheSystem)
{
    LoudspeakerSystemObject *system = place("line", {{"box", 0}});
    EXPECT_EQ(system->autoEqObject(), nullptr);
    EXPECT_EQ(system->autoEqRow(), -1);
    // The ids differ from the row numbers on purpose: id 9 is in row 1, so an id taken for a row
    // would be noticed.
    insertAutoEqs({5, 9});
    system->setValue(QStringLiteral("ls.auto_eq_id"), 9);
    ASSERT_NE(system->autoEqObject(), nullptr);
    EXPECT_EQ(system->autoEqObject()->id(), 9);
    EXPECT_EQ(system->autoEqRow(), 1);
    // An id that no automatic EQ has behaves as if none were set: a null object and row -1.
    system->setValue(QStringLiteral("ls.auto_eq_id"), 3);
    EXPECT_EQ(system->autoEqObject(), nullptr);
    EXPECT_EQ(system->autoEqRow(), -1);
}

// Guards the rewriting of parameter rows: a write must not lose values that were not read yet,
// must not add a second row for the same parameter, and must not touch another system.
TEST_F(LoudspeakerSystem, WritingRewritesTheLocalParametersAndTheSystemRow)
{
    LoudspeakerSystemObject *cluster = place("cluster", {{"box", 0}, {"box", 0}, {"fly", 0}}, "closed", {{"h", 1.5}});
    // Has the same parameter id with another value, so a write or delete that is not limited to
    // one device would show here.
    LoudspeakerSystemObject *other = place("cluster", {{"box", 0}, {"box", 0}, {"fly", 0}}, "closed", {{"h", 7.0}});
    flush();

    // A write of a system whose parameters were never read keeps them.
    cluster->setValue(QStringLiteral("ls.gain"), -6.0);
    // The checks read the database by SQL, so the change must be written out first.
    flush();
    EXPECT_EQ(scalar(QStringLiteral("SELECT gain FROM device_loudspeaker_system WHERE device_id=%1").arg(cluster->id())),
              -6.0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT value FROM local_parameter WHERE device_id=%1").arg(cluster->id())).toDouble(),
              1.5);

    // Sets the parameter by its position, while the next line reads it by its id. Both keys must
    // reach the same value.
    cluster->setValue(QStringLiteral("aux.local_parameter.0.value"), 2.5);
    EXPECT_EQ(cluster->value(QStringLiteral("calc.lp.h")), 2.5);
    flush();
    EXPECT_EQ(rowCount(QStringLiteral("local_parameter"), cluster->id()), 1);
    // Joins the id and the value into one text, so a single query checks both.
    EXPECT_EQ(scalar(QStringLiteral("SELECT parameter_id || '=' || value FROM local_parameter WHERE device_id=%1")
                         .arg(cluster->id())),
              QStringLiteral("h=2.5"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT value FROM local_parameter WHERE device_id=%1").arg(other->id())).toDouble(),
              7.0);
    EXPECT_EQ(freshObject(cluster)->localParameterValues(), (ParameterValues{{"h", 2.5}}));
}

TEST_F(LoudspeakerSystem, RemovingDeletesTheSystemsRowsOnly)
{
    LoudspeakerSystemObject *cluster = place("cluster", {{"box", 0}, {"box", 0}, {"fly", 0}}, "closed", {{"h", 1.5}});
    LoudspeakerSystemObject *other = place("cluster", {{"box", 0}, {"box", 0}, {"fly", 0}}, "closed", {{"h", 7.0}});
    const int id = cluster->id();
    // A QPointer turns null when its object is destroyed, which makes the end of the component
    // visible without touching freed memory.
    const QPointer<LoudspeakerComponentObject> component = cluster->component(0);
    cluster->remove();
    // The system goes with a deferred delete and takes its components along the same way.
    for (int round = 0; round < 2; ++round)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(component.isNull());
    EXPECT_FALSE(other->components().isEmpty());
    for (const char *table : {"local_parameter", "device_loudspeaker_system", "line_array_component"}) {
        EXPECT_EQ(rowCount(QString::fromLatin1(table), id), 0) << table;
        // The other cluster keeps one row in each of the first two tables and three component
        // rows. Making one side a std::string compares the text of the names and not their
        // addresses.
        EXPECT_EQ(rowCount(QString::fromLatin1(table), other->id()), table == std::string("line_array_component") ? 3 : 1)
            << table;
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM device WHERE id=%1").arg(id)).toInt(), 0);
}

// Names the table whose delete is refused and the statement expected in the log. The statement is
// compared as text, so its tabs and line breaks matter.
struct FailingDelete
{
    const char *table;
    const char *statement;
};

class FailedRemoval : public LoudspeakerSystem, public ::testing::WithParamInterface<FailingDelete>
{
};

TEST_P(FailedRemoval, RollsEveryRowBack)
{
    // The trigger fires once for each row to delete, so it can only refuse where the cluster has
    // rows. A parameter and three components give it at least one in each of the tables tried.
    LoudspeakerSystemObject *cluster = place("cluster", {{"box", 0}, {"box", 0}, {"fly", 0}}, "closed", {{"h", 1.5}});
    const int id = cluster->id();
    // In SQLite, ABORT undoes only the statement that failed and leaves the transaction open. Rows
    // deleted by earlier statements come back only if the removal rolls back as a whole.
    exec(QStringLiteral("CREATE TRIGGER refuse BEFORE DELETE ON %1 BEGIN SELECT RAISE(ABORT, 'refused'); END;")
             .arg(QString::fromLatin1(GetParam().table)));
    // Must exist before the removal, since it is to catch the message logged during it.
    ZuvTest::LogCapture log;
    cluster->remove();
    EXPECT_TRUE(log.contains(QtCriticalMsg, QString::fromLatin1(GetParam().statement) + QStringLiteral(" -> ")))
        << log.lines().join('\n').toStdString();
    // Every table is checked in every case, so deletes that succeeded before the refused one are
    // covered too.
    EXPECT_EQ(rowCount(QStringLiteral("local_parameter"), id), 1);
    EXPECT_EQ(rowCount(QStringLiteral("device_loudspeaker_system"), id), 1);
    EXPECT_EQ(rowCount(QStringLiteral("line_array_component"), id), 3);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM device WHERE id=%1").arg(id)).toInt(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    LoudspeakerSystem, FailedRemoval,
    ::testing::Values(FailingDelete{"local_parameter", "\n\t\t\tDELETE FROM local_parameter\n\t\t\tWHERE device_id=?;\n\t"},
                      FailingDelete{"device_loudspeaker_system", "DELETE FROM device_loudspeaker_system WHERE device_id=?;"},
                      FailingDelete{"line_array_component", "DELETE FROM line_array_component WHERE device_id=?;"}),
    [](const auto &info) { return std::string(info.param.table); });

// The system data is built once and kept. The test separates values set through the hooks, which
// empty the cache, from values stored without them, which do not.
TEST_F(LoudspeakerSystem, SystemDataIsCachedUntilTheSystemOrAComponentChanges)
{
    LoudspeakerSystemObject *line = place("line", {{"fly", 0}, {"box", 2}, {"box", 4}});
    line->setValue(QStringLiteral("ls.pos_x"), 1.5);
    line->setValue(QStringLiteral("ls.dir_phi"), 30.0);
    line->setValue(QStringLiteral("ls.gain"), -2.0);
    line->component(1)->setValue(QStringLiteral("filter_setting"), 1);
    // Mutes element 0 of component 2 only, so the checks below can tell it from element 0 of
    // component 1.
    line->component(2)->setValue(QStringLiteral("calc.muted_elements"), QVariant::fromValue(QSet<int>{0}));

    Dad::SpeakerSystemData data = line->systemData();
    ASSERT_FALSE(data.isNull());
    EXPECT_EQ(data.systemId(), QStringLiteral("sd.line"));
    EXPECT_EQ(data.gainDb(), -2.0);
    EXPECT_EQ(data.position(), QVector3D(1.5f, 0.0f, 0.0f));
    EXPECT_EQ(data.dirPhi(), 30.0);
    EXPECT_EQ(data.componentAngles(), (std::vector<double>{0, 2, 4}));
    EXPECT_EQ(data.filterSettingIndex(1), 1);
    EXPECT_TRUE(data.isElementMuted(2, 0));
    EXPECT_FALSE(data.isElementMuted(1, 0));

    // A value stored without the set hooks does not reach the cache ...
    line->storeValue(QStringLiteral("ls.gain"), -9.0);
    EXPECT_EQ(line->systemData().gainDb(), -2.0);
    // ... until any set empties it.
    line->setValue(QStringLiteral("ls.is_flipped"), true);
    data = line->systemData();
    EXPECT_EQ(data.gainDb(), -9.0);
    EXPECT_TRUE(data.isFlipped());

    // A component change empties it too, even one stored without the hooks.
    line->component(1)->storeMountAngle(3.0);
    EXPECT_EQ(line->systemData().componentAngles(), (std::vector<double>{0, 3, 4}));
    line->component(1)->setValue(QStringLiteral("gain"), 1.0);
    EXPECT_EQ(line->systemData().componentGainDb(1), 1.0);
}

// The fields up to dsp go to place in this order, and consistent is the expected answer. An empty
// setup or map means that the system is placed without it.
struct ConsistencyCase
{
    const char *name;
    const char *system;
    LoudspeakerWorld::Parts parts;
    const char *setup;
    ParameterValues parameters;
    QVariantMap dsp;
    bool consistent;
};

class Consistency : public LoudspeakerSystem, public ::testing::WithParamInterface<ConsistencyCase>
{
};

TEST_P(Consistency, WithTheDefinition)
{
    const ConsistencyCase &c = GetParam();
    LoudspeakerSystemObject *system = place(c.system, c.parts, c.setup, c.parameters, c.dsp);
    EXPECT_EQ(system->isConsistentWithDefinition(), c.consistent);
}

// Fits the closed setup exactly: two boxes, then the fly component. The cases that use it and
// still fail do so for another reason, such as a wrong parameter.
const LoudspeakerWorld::Parts closedParts{{"box", 0}, {"box", 0}, {"fly", 0}};

// Gives the DSP columns for a system with its own DSP. Such a system placed with an empty map
// instead is expected to be inconsistent.
QVariantMap dsp(int type, QVariant state)
{
    return {{"device_type_id", type}, {"filter_state", state}};
}

// For systems with their own DSP, types 257, 273 and 1025 pass and 77 does not; filter states -1,
// 1 and 3 pass, while -2 and 4 fall just outside. The closed setup wants its exact parts in their
// order and the parameter h, so one box more, one part fewer or a swap fails. The open setup takes
// a further box after the fly component and needs no parameter.
INSTANTIATE_TEST_SUITE_P(
    LoudspeakerSystem, Consistency,
    ::testing::Values(
        ConsistencyCase{"FreeArray", "line", {{"fly", 0}, {"box", 0}}, "", {}, {}, true},
        ConsistencyCase{"Single", "single", {{"box", 0}}, "", {}, {}, true},
        ConsistencyCase{"OwnDspWithoutDspRow", "dspline", {{"fly", 0}, {"box", 0}}, "", {}, {}, false},
        ConsistencyCase{"OwnDspType257", "dspline", {{"fly", 0}}, "", {}, dsp(257, 1), true},
        ConsistencyCase{"OwnDspType1025", "dspline", {{"fly", 0}}, "", {}, dsp(1025, 3), true},
        ConsistencyCase{"OwnDspType273Uninitialised", "dspline", {{"fly", 0}}, "", {}, dsp(273, -1), true},
        ConsistencyCase{"OwnDspOtherType", "dspline", {{"fly", 0}}, "", {}, dsp(77, 1), false},
        ConsistencyCase{"OwnDspFilterStateTooHigh", "dspline", {{"fly", 0}}, "", {}, dsp(257, 4), false},
        ConsistencyCase{"OwnDspFilterStateTooLow", "dspline", {{"fly", 0}}, "", {}, dsp(257, -2), false},
        ConsistencyCase{"ClosedSetup", "cluster", closedParts, "closed", {{"h", 1.5}}, {}, true},
        ConsistencyCase{"ClosedSetupWithoutParameter", "cluster", closedParts, "closed", {}, {}, false},
        ConsistencyCase{"ClosedSetupOtherParameter", "cluster", closedParts, "closed", {{"t", 1.5}}, {}, false},
        ConsistencyCase{"ClosedSetupTooFew", "cluster", {{"box", 0}, {"box", 0}}, "closed", {{"h", 1.5}}, {}, false},
        ConsistencyCase{"ClosedSetupTooMany", "cluster", {{"box", 0}, {"box", 0}, {"fly", 0}, {"box", 0}}, "closed",
                        {{"h", 1.5}}, {}, false},
        ConsistencyCase{"ClosedSetupWrongOrder", "cluster", {{"box", 0}, {"fly", 0}, {"box", 0}}, "closed",
                        {{"h", 1.5}}, {}, false},
        ConsistencyCase{"OpenSetupMayGrow", "cluster", {{"box", 0}, {"fly", 0}, {"box", 0}}, "open", {}, {}, true},
        ConsistencyCase{"UnknownSetup", "cluster", closedParts, "nosuch", {}, {}, false}),
    [](const auto &info) { return std::string(info.param.name); });

//! The simulation as the objects see it; the test decides which systems conflict.
class ConflictSimulation : public ScenarioSimulation
{
public:
    using ScenarioSimulation::ScenarioSimulation;
    QFuture<Dad::AutoEqCurves> computeAutoEqCurves(AutoEqObject *) override { return {}; }
    QList<const LoudspeakerSystemObject *> conflictingSpeakers() const override { return conflicting; }
    QFuture<Dad::BroadbandResponse> broadbandResponse(const QVector3D &) override { return {}; }

    // Filled by the test directly. Changing it tells nobody, so the test has to emit
    // audioSystemChanged afterwards to make the systems look again.
    QList<const LoudspeakerSystemObject *> conflicting;
};

//! Installs the simulation factory before the world makes its manager.
struct ConflictSimulationFactory
{
    ConflictSimulationFactory()
    {
        ScenarioSimulationFactory factory;
        factory.createSimulation = [](ScenarioDbManager *manager) { return new ConflictSimulation(manager); };
        setScenarioSimulationFactory(factory);
    }
    // Resets the global factory, so tests that run later do not get this simulation.
    ~ConflictSimulationFactory() { setScenarioSimulationFactory({}); }
};

// Base classes are built from left to right, so the factory must be named before the world, whose
// manager uses it. They end in reverse order, so the factory outlasts the manager.
class SignalConflict : private ConflictSimulationFactory, public LoudspeakerWorld::World
{
};

TEST_F(SignalConflict, IsReportedWhenTheBuiltSystemChangesIt)
{
    // The cast gives null if the manager did not use the installed factory, so the assertion stops
    // the test before the pointer is used.
    auto *simulation = dynamic_cast<ConflictSimulation *>(manager->simulation());
    ASSERT_TRUE(simulation);
    LoudspeakerSystemObject *a = place("line", {{"box", 0}});
    LoudspeakerSystemObject *b = place("line", {{"box", 0}});
    QSignalSpy changesA(a, &AbstractPersistentObject::somethingChanged);
    QSignalSpy changesB(b, &AbstractPersistentObject::somethingChanged);
    const QVariantList warnings{QStringLiteral("calc.warnings")};

    simulation->conflicting = {b};
    Q_EMIT simulation->audioSystemChanged();
    // The signal reaches every system, but one whose conflict state stays the same must not report
    // anything.
    EXPECT_TRUE(changesA.isEmpty());
    EXPECT_EQ(changesB.count(), 1);
    // Besides checking the argument, takeFirst removes the signal from the spy, so the next check
    // can expect an empty one.
    EXPECT_EQ(changesB.takeFirst(), warnings);
    EXPECT_TRUE(b->hasSignalConflict());
    EXPECT_FALSE(a->hasSignalConflict());

    // The same answer again is no change.
    Q_EMIT simulation->audioSystemChanged();
    EXPECT_TRUE(changesB.isEmpty());

    simulation->conflicting.clear();
    Q_EMIT simulation->audioSystemChanged();
    EXPECT_EQ(changesB.count(), 1);
    EXPECT_FALSE(b->hasSignalConflict());
    EXPECT_TRUE(changesA.isEmpty());
}

// The conflict is what the simulation found after an opening or any change: the project stays as it was.
TEST_F(SignalConflict, ChangesNothingOfTheScenario)
{
    auto *simulation = dynamic_cast<ConflictSimulation *>(manager->simulation());
    ASSERT_TRUE(simulation);
    place("line", {{"box", 0}});
    // Only the id is kept, because the object checked below comes from another model.
    const int id = place("line", {{"box", 0}})->id();
    // The manager's own devices model, whose changes the project's modified state follows, over the same rows.
    DevicesModel *devices = manager->devicesModel();
    // The rows were placed through the model of the world, so the manager's own model has to read
    // them before it can find the id.
    devices->reload();
    auto *b = qobject_cast<LoudspeakerSystemObject *>(devices->objectAt(devices->rowOfId(id)));
    ASSERT_TRUE(b);
    QSignalSpy userChanges(manager.get(), &ScenarioDbManager::userChange);

    simulation->conflicting = {b};
    Q_EMIT simulation->audioSystemChanged();
    ASSERT_TRUE(b->hasSignalConflict());
    simulation->conflicting.clear();
    Q_EMIT simulation->audioSystemChanged();
    ASSERT_FALSE(b->hasSignalConflict());
    EXPECT_TRUE(userChanges.isEmpty());

    // The counter-check: an ordinary edit does reach the spy, so its silence above means
    // something.
    b->setValue(QStringLiteral("ls.gain"), -3.0);
    EXPECT_FALSE(userChanges.isEmpty());
}

TEST_F(SignalConflict, IsAnErrorInTheDiagnosticsOfEverySetup)
{
    auto *simulation = dynamic_cast<ConflictSimulation *>(manager->simulation());
    ASSERT_TRUE(simulation);
    LoudspeakerSystemObject *line = place("line", {{"fly", 0}, {"box", 0}});
    LoudspeakerSystemObject *cluster = place("cluster", {{"box", 0}, {"box", 0}, {"fly", 0}}, "closed", {{"h", 1.0}});
    // Both systems must start without diagnostics, so that the single entry found later can only
    // be the conflict.
    line->setValue(QStringLiteral("ls.is_manual_pinpoint"), true);
    EXPECT_TRUE(line->diagnostics().isEmpty());
    EXPECT_TRUE(cluster->diagnostics().isEmpty());

    simulation->conflicting = {line, cluster};
    Q_EMIT simulation->audioSystemChanged();
    const QString conflict = QStringLiteral(
        "Speaker System gets signal from source<br/>already associated with another Subsystem.<br/>Simulation will fail.");
    // The free array and the cluster with a closed setup must report the same thing: one entry of
    // level 2 with exactly this text.
    for (LoudspeakerSystemObject *system : {line, cluster}) {
        const QList<DeviceDiagnostic> diagnostics = system->diagnostics();
        ASSERT_EQ(diagnostics.size(), 1) << system->name().toStdString();
        EXPECT_EQ(diagnostics.first().level, 2);
        EXPECT_EQ(diagnostics.first().text, conflict);
    }
}

TEST_F(LoudspeakerSystem, SummariesCompareByTheirPartsAndTravelInVariants)
{
    // Builds the summary from the live system on every call, so each comparison sees the values of
    // that moment.
    auto summaryOf = [](LoudspeakerSystemObject *system) {
        RiggingSummary summary;
        summary.system = system->systemDescription();
        summary.manualPinpoint = system->isManualPinpoint();
        summary.pinpoint = system->pinpoint();
        summary.components = configComponents(system->components());
        return summary;
    };
    LoudspeakerSystemObject *a = place("line", {{"fly", 0}, {"box", 2}});
    LoudspeakerSystemObject *b = place("line", {{"fly", 0}, {"box", 2}});
    EXPECT_EQ(summaryOf(a), summaryOf(b));
    const QVariant carried = QVariant::fromValue(summaryOf(a));
    // The type name carries its namespace, so the check pins the full name under which the summary
    // travels in a variant.
    EXPECT_STREQ(carried.typeName(), "Tebil::RiggingSummary");
    EXPECT_EQ(carried.value<RiggingSummary>(), summaryOf(b));

    // Each part is changed alone and put back before the next one: the angle from 2 to 2.5 and
    // back, then the gain from 0 to 1 and back. So each inequality has one cause.
    b->component(1)->setValue(QStringLiteral("mount_angle"), 2.5);
    EXPECT_NE(summaryOf(a), summaryOf(b));
    b->component(1)->setValue(QStringLiteral("mount_angle"), 2.0);
    b->component(1)->setValue(QStringLiteral("gain"), 1.0);
    EXPECT_NE(summaryOf(a), summaryOf(b));
    b->component(1)->setValue(QStringLiteral("gain"), 0.0);
    b->setValue(QStringLiteral("ls.pinpoint"), 1);
    EXPECT_NE(summaryOf(a), summaryOf(b));

    // Nothing the library knows is never equal, not even to itself.
    LoudspeakerSystemObject *unknown = place("gone", {{"fly", 0}});
    EXPECT_NE(summaryOf(unknown), summaryOf(unknown));
    // Here the system type is known and only the component is not. One unknown part is enough to
    // make the summary unequal to itself.
    LoudspeakerSystemObject *odd = place("line", {{"nothing", 0}});
    EXPECT_NE(summaryOf(odd), summaryOf(odd));
}

} // namespace
