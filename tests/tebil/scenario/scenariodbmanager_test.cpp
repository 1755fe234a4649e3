/*
 * Drives the scenario database manager against real SQLite files in temporary folders and checks
 * what it loads, writes, refuses and reports. The fixture supplies a configuration over fresh
 * folders; the tests build source files, stamp their scenario row with a name and versions, and
 * load them into a working manager or open them as read-only probes. Results are read back by
 * plain SQL on the manager's own connection, through its signals and from captured log lines.
 * Refused loads run against a manager that already holds a scenario, because the rule under test
 * is that a failed load leaves the previous one in place. A separate table of cases judges files
 * by state with no manager object involved.
 */
#include "archivefixture.h"
#include "definitionfiles.h"
#include "scenariodbfixture.h"
#include "sqlexec.h"
#include "testutil.h"
#include "waituntil.h"

#include "tebil/db/dberrors.h"
#include "tebil/scenario/file/scenario.h"
#include "tebil/scenario/scenarioconfiguration.h"
#include "tebil/scenario/file/scenariodbmanager.h"
#include "tebil/scenario/file/scenariofile.h"
#include "tebil/speakerdefs/libraries/dsplibrary.h"

#include "tebik/config/dcruniversal.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThreadPool>

#include <memory>

using Tebil::ScenarioDbManager;
using Tebil::ScenarioDbManagerPtr;
using ScenarioDbTest::NewScenarioDb;
using FileState = Tebil::ScenarioDbManager::FileState;

namespace {

// Gives the first column of the first row. A failing statement or an empty result gives a text
// that quotes the SQL, so a mismatch in a text comparison shows which query went wrong.
QVariant scalar(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery query(db);
    if (!query.exec(sql) || !query.next())
        return QVariant(QStringLiteral("<no row: %1>").arg(sql));
    return query.value(0);
}

// ASSERT_TRUE needs a function that returns void and leaves only this helper: after a failure is
// recorded here, the calling test carries on with its next line.
void run(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery query(db);
    ASSERT_TRUE(query.exec(sql)) << sql.toStdString();
}

//! A configuration over empty installation and application-data folders.
class ManagerTest : public ::testing::Test
{
protected:
    ManagerTest()
    {
        // Redirects the QStandardPaths locations to test folders for the whole process. It comes
        // before the configuration is built, so that paths taken from there do not lead to the
        // user's own data.
        QStandardPaths::setTestModeEnabled(true);
        for (const char *folder : {"presetlib", "demo-projects", "power_amp_library"})
            QDir(installation.path()).mkpath(QString::fromLatin1(folder));
        QDir(appData.path()).mkpath(QStringLiteral("speaker_library"));
        // Made in the constructor body rather than the initialiser list, because the library
        // folders have to exist first. The repository is handed over as a pointer and is shared by
        // the whole test program, so it outlives this configuration.
        configuration = std::make_unique<Tebil::ScenarioConfiguration>(&ScenarioDbTest::repository(),
                                                                       QDir(appData.path()),
                                                                       QDir(installation.path()));
    }

    //! A new project file whose scenario row carries the name and stamps.
    static void stamp(const NewScenarioDb &file, const QString &name, int version, const QVariant &compat)
    {
        // The update needs no WHERE clause, as the scenario table holds a single row. An invalid
        // QVariant is bound as NULL, which is how a file without a compat stamp is made.
        QSqlQuery query(file.db());
        query.prepare(QStringLiteral("UPDATE scenario SET name = ?, file_version = ?, bw_compat_version = ?;"));
        query.addBindValue(name);
        query.addBindValue(version);
        query.addBindValue(compat);
        ASSERT_TRUE(query.exec());
    }

    QString scenarioName(const ScenarioDbManager &manager) const
    {
        return scalar(manager.database(), QStringLiteral("SELECT name FROM scenario;")).toString();
    }

    // Members are destroyed in reverse order, so the configuration goes before the two folders it
    // points to are removed. gtest builds a new fixture object per test, so no test sees another's
    // folders.
    QTemporaryDir installation;
    QTemporaryDir appData;
    std::unique_ptr<Tebil::ScenarioConfiguration> configuration;
};

// The running numbers depend on how many managers earlier tests made in the same process. The
// first name of a kind therefore gives the base, and only the step of one to the next name is
// checked.
TEST_F(ManagerTest, ConnectionNamesCountPerKindAndDeletingAProbeRemovesItsConnection)
{
    const NewScenarioDb file;
    ScenarioDbManagerPtr first = ScenarioDbManager::createWorkingDb(*configuration);
    ScenarioDbManagerPtr second = ScenarioDbManager::createWorkingDb(*configuration);
    ScenarioDbManagerPtr probeA = ScenarioDbManager::openReadOnly(*configuration, file.path());
    // A probe can be opened from the configuration or from an existing manager. Both ways draw on
    // the same counter, as the comparison of the two probe names shows.
    ScenarioDbManagerPtr probeB = ScenarioDbManager::openReadOnly(*first, file.path());

    const QString firstName = first->connectionName();
    ASSERT_TRUE(firstName.startsWith(QLatin1String("tmp_scenario_")));
    // 13 is the length of "tmp_scenario_", so "tmp_scenario_4" gives 4 here and the second manager
    // must be "tmp_scenario_5". The probe prefix below is 18 characters long.
    const int workingBase = firstName.mid(13).toInt();
    EXPECT_EQ(second->connectionName(), QStringLiteral("tmp_scenario_%1").arg(workingBase + 1));
    ASSERT_TRUE(probeA->connectionName().startsWith(QLatin1String("readonly_scenario_")));
    const int probeBase = probeA->connectionName().mid(18).toInt();
    EXPECT_EQ(probeB->connectionName(), QStringLiteral("readonly_scenario_%1").arg(probeBase + 1));
    EXPECT_EQ(first->readiness(), ScenarioDbManager::Ready);
    EXPECT_EQ(probeA->readiness(), ScenarioDbManager::Ready);

    // Pragmas per kind: a working database keeps its journal in memory, a probe gets none.
    EXPECT_EQ(scalar(first->database(), QStringLiteral("PRAGMA journal_mode;")).toString(), QStringLiteral("memory"));
    EXPECT_EQ(scalar(first->database(), QStringLiteral("PRAGMA foreign_keys;")).toInt(), 1);
    // A probe leaves foreign key enforcement off, unlike the working database above.
    EXPECT_EQ(scalar(probeA->database(), QStringLiteral("PRAGMA foreign_keys;")).toInt(), 0);

    // The name is copied first, since the manager can no longer be asked once it is reset.
    const QString probeName = probeA->connectionName();
    probeA.reset();
    EXPECT_FALSE(QSqlDatabase::contains(probeName));
    // Deleting one probe must remove its own connection only; the second probe on the same file
    // keeps working.
    EXPECT_TRUE(QSqlDatabase::contains(probeB->connectionName()));
    // The folder has to be read while the connection still exists. Deleting a working manager
    // removes the folder together with the database file in it.
    const QString workingDir = QFileInfo(first->database().databaseName()).absolutePath();
    first.reset();
    EXPECT_FALSE(QSqlDatabase::contains(firstName));
    EXPECT_FALSE(QDir(workingDir).exists());
}

TEST_F(ManagerTest, TheApplicationDatabaseLivesInTheAppDataFolderAndSurvivesAReopen)
{
    // The path comes from a static function and not from this fixture's folders, so a file left by
    // an earlier run would still be there and would be reopened instead of created.
    QFile::remove(ScenarioDbManager::applicationDbPath());
    {
        ScenarioDbManagerPtr app = ScenarioDbManager::createApplicationDb(*configuration);
        EXPECT_EQ(app->connectionName(), QStringLiteral("scenario"));
        EXPECT_EQ(app->fileState(), ScenarioDbManager::Okay);
        // The exclusive lock and the fixed connection name mean that one application database can
        // be open at a time. The first manager therefore lives in an inner scope and is gone
        // before the second is created.
        EXPECT_EQ(scalar(app->database(), QStringLiteral("PRAGMA main.locking_mode;")).toString(),
                  QStringLiteral("exclusive"));
        // Nothing is saved explicitly afterwards. The name is found again after the reopen, so the
        // setter has to write it through to the file.
        app->scenario()->setName(QStringLiteral("Kept"));
    }
    EXPECT_FALSE(QSqlDatabase::contains(QStringLiteral("scenario")));
    ScenarioDbManagerPtr again = ScenarioDbManager::createApplicationDb(*configuration);
    EXPECT_EQ(again->scenario()->name(), QStringLiteral("Kept"));
    // The connection is closed before the file is deleted, since some platforms refuse to remove
    // an open file.
    again.reset();
    QFile::remove(ScenarioDbManager::applicationDbPath());
}

TEST_F(ManagerTest, AVersion9FileIsCopiedWithItsColumnsAndStampedCurrent)
{
    DbTest::TempDb file(QStringLiteral("old.tvp"));
    ScenarioDbTest::buildOldFile(file, 9);
    // The column lists are those of version 9: is_solo is there, is_flipped and device_dab_id are
    // not. The 1 in is_solo differs from its default of 0, so finding it later proves a copy and
    // not a default.
    file.exec(QStringLiteral("INSERT INTO device(id, category, name, dsp_id) VALUES (1, 2, 'Virtual Matrix', NULL);\n"
                             "INSERT INTO device(id, category, name, dsp_id) VALUES (2, 1, 'Left', NULL);\n"
                             "INSERT INTO device_loudspeaker_system(device_id, system_type, pos_x, pos_y, pos_z, "
                             "dir_phi, gain, is_manual_pinpoint, pinpoint, cluster_setup, is_mute, auto_eq_id, is_solo) "
                             "VALUES (2, 'sys', 1, 2, 3, 0, 0, 0, 0, NULL, 0, NULL, 1)"));

    ScenarioDbManagerPtr manager = ScenarioDbManager::createWorkingDb(*configuration);
    // The spy is attached after the manager is created, so it counts only the reload caused by
    // loadFrom.
    QSignalSpy reloaded(manager.get(), &ScenarioDbManager::modelsReloaded);
    ASSERT_TRUE(manager->loadFrom(file.path()));
    const QSqlDatabase db = manager->database();
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT is_solo FROM device_loudspeaker_system WHERE device_id = 2;")).toInt(), 1);
    // The old file has no such column, so the value is the declared default 0. The next check
    // covers device_dab_id, which has no default and therefore stays NULL.
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT is_flipped FROM device_loudspeaker_system WHERE device_id = 2;")).toInt(), 0);
    EXPECT_TRUE(scalar(db, QStringLiteral("SELECT device_dab_id FROM device WHERE id = 2;")).isNull());
    // These tables came after version 9: listener_object_average with 16, the other three with 20.
    // They must exist in the working database and be empty.
    for (const char *table : {"listener_object_average", "device_dab", "cuscon_dab", "cuscon_ctl_dab"})
        EXPECT_EQ(scalar(db, QStringLiteral("SELECT COUNT(*) FROM %1;").arg(QLatin1String(table))).toInt(), 0) << table;
    // The source is stamped 9, but the loaded scenario reports the current version, because the
    // manager holds the data in current tables.
    EXPECT_EQ(manager->fileVersion(), 25);
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT file_vendor_id FROM scenario;")).toInt(), 4);
    EXPECT_EQ(manager->scenario()->name(), QStringLiteral("Old"));
    // The virtual-matrix preset is added when the file lacks it.
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT COUNT(*) FROM preset WHERE id = 1;")).toInt(), 1);
    // One load gives one signal, however many tables were copied.
    EXPECT_EQ(reloaded.count(), 1);
}

// One compat stamp for a file of version 27 and what loading it must do. The stamp is the lowest
// version that may read the file: 25 lets our version 25 in and 26 does not. Without a stamp the
// file's own version counts, hence "bwcv=27" in the third message.
struct NewerCase
{
    QVariant compat;
    bool loads;
    // Compared only when the load is refused, so a case that loads leaves it empty.
    const char *message;
};

TEST_F(ManagerTest, ANewerFileLoadsOnlyWhenItsCompatStampAllowsAndElseKeepsThePrevious)
{
    const NewerCase cases[] = {
        {25, true, ""},
        {26, false, "Attempting to load file of version 27 (bwcv=26), ours is 25"},
        {QVariant(), false, "Attempting to load file of version 27 (bwcv=27), ours is 25"},
    };
    for (const NewerCase &c : cases) {
        SCOPED_TRACE(c.compat.toString().toStdString());
        const NewScenarioDb previous;
        stamp(previous, QStringLiteral("Previous"), 25, 25);
        const NewScenarioDb newer;
        stamp(newer, QStringLiteral("Newer"), 27, c.compat);
        // Gives the newer file two devices against one in the previous file, so the device count
        // below tells whether any of its rows came across.
        run(newer.db(), QStringLiteral("INSERT INTO device(id, category, name) VALUES (5, 3, 'Group');"));

        ScenarioDbManagerPtr manager = ScenarioDbManager::createWorkingDb(*configuration);
        ASSERT_TRUE(manager->loadFrom(previous.path()));
        // Starts after the good load, so that only lines of the load under test are captured.
        DbTest::LogCapture log;
        EXPECT_EQ(manager->loadFrom(newer.path()), c.loads);
        if (c.loads) {
            EXPECT_EQ(manager->scenario()->name(), QStringLiteral("Newer"));
            // The 27 of the file is not taken over: what is now in the working database has the
            // current layout.
            EXPECT_EQ(manager->fileVersion(), 25);
        } else {
            EXPECT_TRUE(log.contains(QtWarningMsg, QString::fromLatin1(c.message))) << log.lines().join('\n').toStdString();
            EXPECT_EQ(manager->scenario()->name(), QStringLiteral("Previous"));
            EXPECT_EQ(scalar(manager->database(), QStringLiteral("SELECT COUNT(*) FROM device;")).toInt(), 1);
        }
    }
}

// Five kinds of bad file are loaded one after another into the same manager. Each failure must
// leave it able to take the next one, with the previous scenario still in place.
TEST_F(ManagerTest, UnreadableFilesFailAndLeaveThePreviousScenario)
{
    const NewScenarioDb previous;
    stamp(previous, QStringLiteral("Previous"), 25, 25);
    const NewScenarioDb emptyRow;
    // The table stays and only its row goes, so the version query succeeds but returns nothing.
    // This gives the same message as a file that has no scenario table at all.
    run(emptyRow.db(), QStringLiteral("DELETE FROM scenario;"));
    QTemporaryDir dir;
    const QString garbage = dir.filePath(QStringLiteral("garbage.tvp"));
    // These bytes do not begin with the SQLite header, so the file already fails at the attach.
    // That is why this case alone expects a critical message and not a warning.
    ZuvTest::writeFile(dir, QStringLiteral("garbage.tvp"), QByteArray(4096, '\x5a'));
    DbTest::TempDb foreign(QStringLiteral("foreign.tvp"));
    foreign.exec(QStringLiteral("CREATE TABLE other(x INTEGER)"));
    // Rows that break the references of the schema.
    const NewScenarioDb dangling;
    // The fixture switches enforcement on for its connection by default, and the next insert would
    // then be refused, as there is no dsp row 99.
    run(dangling.db(), QStringLiteral("PRAGMA foreign_keys=OFF;"));
    run(dangling.db(), QStringLiteral("INSERT INTO device(id, category, name, dsp_id) VALUES (7, 0, 'Amp', 99);"));
    // A table copied whole whose stored row breaks the table's declaration:
    // copied as it is, it would damage the working database.
    const NewScenarioDb damaged;
    stamp(damaged, QStringLiteral("Damaged"), 25, 25);
    // The insert leaves out display_name, which is NOT NULL and has no default, so SQLite would
    // refuse it in the ordinary way. The helper is given the column's declaration along with the
    // insert.
    TestSql::insertDespiteNotNull(damaged.db(), QStringLiteral("cuscon_dab"), QStringLiteral("display_name TEXT NOT NULL"),
                                  QStringLiteral("INSERT INTO cuscon_dab(id, ccid) VALUES (1, 'cc');"));

    ScenarioDbManagerPtr manager = ScenarioDbManager::createWorkingDb(*configuration);
    ASSERT_TRUE(manager->loadFrom(previous.path()));
    struct Case
    {
        QString path;
        QtMsgType type;
        QString message;
    };
    const Case cases[] = {{emptyRow.path(), QtWarningMsg, QStringLiteral("Failed to read file version.")},
                          {garbage, QtCriticalMsg, QStringLiteral("Failed attach:")},
                          {foreign.path(), QtWarningMsg, QStringLiteral("Failed to read file version.")},
                          {dangling.path(), QtWarningMsg, QStringLiteral("Failed to read project:")},
                          {damaged.path(), QtWarningMsg, QStringLiteral("The file is damaged: NULL value in cuscon_dab")}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // A new capture per case matters here: two cases expect the same message, and a line left
        // over from the first would satisfy the second.
        DbTest::LogCapture log;
        EXPECT_FALSE(manager->loadFrom(c.path));
        EXPECT_TRUE(log.contains(c.type, c.message)) << log.lines().join('\n').toStdString();
        EXPECT_EQ(manager->scenario()->name(), QStringLiteral("Previous"));
        // The dangling file holds two devices, so a load that copied first and failed later
        // without undoing its work would show 2 here.
        EXPECT_EQ(scalar(manager->database(), QStringLiteral("SELECT COUNT(*) FROM device;")).toInt(), 1);
        EXPECT_EQ(manager->fileState(), ScenarioDbManager::Okay);
        // Checks the working database itself, since copied rows that break a declaration would
        // show up here even when the load was reported as failed.
        EXPECT_EQ(scalar(manager->database(), QStringLiteral("PRAGMA integrity_check;")).toString(), QStringLiteral("ok"));
    }
    // The working database stays whole, so a new project still clears it.
    manager->clearProject();
    // The name a newly created scenario row carries, which shows that clearing went through and
    // did not stop on leftovers of the failed loads.
    EXPECT_EQ(manager->scenario()->name(), QStringLiteral("My System Setup"));
}

// Attaching a path that names nothing would leave an empty database file there.
TEST_F(ManagerTest, APathThatNamesNoFileIsRefusedCreatesNothingAndReselectsNothing)
{
    QTemporaryDir dir;
    ScenarioDbManagerPtr manager = ScenarioDbManager::createWorkingDb(*configuration);
    QSignalSpy reloaded(manager.get(), &ScenarioDbManager::modelsReloaded);
    DbTest::LogCapture log;
    struct Case
    {
        QString path;
        QString reason;
    };
    // The cases differ in what is missing: a file in an existing folder, a whole folder, and a
    // path that exists but is a folder. The last one has its own reason text.
    const Case cases[] = {
        {dir.filePath(QStringLiteral("y.tvp")), QStringLiteral("no such file")},
        {QStringLiteral("/nonexistent-folder/x/y.tvp"), QStringLiteral("no such file")},
        {dir.path(), QStringLiteral("not a file")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        QString failure;
        // The reason is also handed out through the optional second argument, without the "Failed
        // to read project: " that the log line puts in front.
        EXPECT_FALSE(manager->loadFrom(c.path, &failure));
        EXPECT_EQ(failure, c.reason);
        EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("Failed to read project: ") + c.reason));
    }
    // Of the three paths this is the one where SQLite could have created a file, because its
    // folder exists and is writable.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("y.tvp"))));
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
    EXPECT_EQ(reloaded.count(), 0);
}

TEST_F(ManagerTest, APathHoldingQuotesLoads)
{
    QTemporaryDir dir;
    // Holds both kinds of quote, so a path pasted unescaped into an SQL string would end too
    // early.
    const QString path = dir.filePath(QStringLiteral("it's \"quoted\".tvp"));
    {
        const NewScenarioDb source;
        stamp(source, QStringLiteral("Quoted"), 25, 25);
        // The stamp ran outside a transaction, so it is already in the file when the file is
        // copied. The source is gone after this block, and the load can read only the copy.
        ASSERT_TRUE(QFile::copy(source.path(), path));
    }
    ScenarioDbManagerPtr manager = ScenarioDbManager::createWorkingDb(*configuration);
    ASSERT_TRUE(manager->loadFrom(path));
    EXPECT_EQ(manager->scenario()->name(), QStringLiteral("Quoted"));
}

TEST_F(ManagerTest, ClearingLeavesTheScenarioRowAndTheVirtualMatrixOnly)
{
    const NewScenarioDb source;
    stamp(source, QStringLiteral("Full"), 25, 25);
    run(source.db(), QStringLiteral("INSERT INTO device(id, category, name) VALUES (5, 3, 'Group');"));
    // A value other than the default 0, to show below that clearing keeps the colour index while
    // it resets the name.
    run(source.db(), QStringLiteral("UPDATE scenario SET listener_colour_index = 7;"));
    ScenarioDbManagerPtr manager = ScenarioDbManager::createWorkingDb(*configuration);
    ASSERT_TRUE(manager->loadFrom(source.path()));
    QSignalSpy reloaded(manager.get(), &ScenarioDbManager::modelsReloaded);

    manager->clearProject();
    const QSqlDatabase db = manager->database();
    // Walks all tables of the schema, so a table added later is expected to be empty after
    // clearing unless it is named here. The three single rows are the scenario, the virtual matrix
    // device and its preset.
    for (const QString &table : Tebil::scenarioTableNames()) {
        const int expected = table == QLatin1String("scenario") || table == QLatin1String("device")
                                     || table == QLatin1String("preset")
                                 ? 1
                                 : 0;
        EXPECT_EQ(scalar(db, QStringLiteral("SELECT COUNT(*) FROM %1;").arg(table)).toInt(), expected) << qPrintable(table);
    }
    // Clearing writes a compat stamp, while the row of a newly created file has NULL there.
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT bw_compat_version FROM scenario;")).toInt(), 23);
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT listener_colour_index FROM scenario;")).toInt(), 7);
    EXPECT_EQ(manager->scenario()->name(), QStringLiteral("My System Setup"));
    EXPECT_EQ(reloaded.count(), 1);
}

TEST_F(ManagerTest, WritingStampsTheCompatVersionAndRefusesAnOpenTransaction)
{
    QTemporaryDir dir;
    ScenarioDbManagerPtr manager = ScenarioDbManager::createWorkingDb(*configuration);
    const QString plain = dir.filePath(QStringLiteral("plain.tvp"));
    ASSERT_TRUE(manager->writeProject(plain));
    {
        ScenarioDbManagerPtr probe = ScenarioDbManager::openReadOnly(*manager, plain);
        // A project without preset fallbacks asks for version 23 at least, although the file
        // itself is of version 25.
        EXPECT_EQ(scalar(probe->database(), QStringLiteral("SELECT bw_compat_version FROM scenario;")).toInt(), 23);
    }

    // Preset 2 has to be inserted before the fallback row that refers to it, because foreign keys
    // are enforced on a working database. Preset 1 is the virtual matrix preset that is already
    // there.
    run(manager->database(),
        QStringLiteral("INSERT INTO preset(id, name, xml) VALUES (2, 'Fallback', '<x/>');"));
    run(manager->database(), QStringLiteral("INSERT INTO preset_fallback(primary_preset_id, fallback_preset_id, "
                                            "failure_mode_id) VALUES (1, 2, 'mode');"));
    const QString withFallback = dir.filePath(QStringLiteral("fallback.tvp"));
    ASSERT_TRUE(manager->writeProject(withFallback));
    {
        ScenarioDbManagerPtr probe = ScenarioDbManager::openReadOnly(*manager, withFallback);
        // The table preset_fallback exists from version 25 on, so a project with a row in it is
        // stamped 25 instead of 23.
        EXPECT_EQ(scalar(probe->database(), QStringLiteral("SELECT bw_compat_version FROM scenario;")).toInt(), 25);
    }

    const QString refused = dir.filePath(QStringLiteral("refused.tvp"));
    // The returned handle shares the manager's connection, so this opens a transaction on the very
    // connection that writeProject uses.
    ASSERT_TRUE(manager->database().transaction());
    DbTest::LogCapture log;
    EXPECT_FALSE(manager->writeProject(refused));
    EXPECT_TRUE(log.contains(QtCriticalMsg, QStringLiteral("must not be called within a transaction")));
    // The refusal has to come before the target is touched, so no file may be left behind.
    EXPECT_FALSE(QFile::exists(refused));
    // Closes the transaction opened by the test, so the manager is not destroyed with one pending.
    manager->database().rollback();
}

TEST_F(ManagerTest, ScenarioChangesAndTransitionsSignal)
{
    ScenarioDbManagerPtr manager = ScenarioDbManager::createWorkingDb(*configuration);
    QSignalSpy user(manager.get(), &ScenarioDbManager::userChange);
    QSignalSpy summary(manager.get(), &ScenarioDbManager::summaryChanged);
    QSignalSpy finished(manager.get(), &ScenarioDbManager::transitionFinished);
    // The temperature does not appear in the summary, so this counts as a user change only. The
    // name is the summary's heading, and changing it raises both signals.
    manager->scenario()->setValue(QStringLiteral("temperature"), 25.0);
    EXPECT_EQ(user.count(), 1);
    EXPECT_EQ(summary.count(), 0);
    manager->scenario()->setName(QStringLiteral("Renamed"));
    EXPECT_EQ(user.count(), 2);
    EXPECT_EQ(summary.count(), 1);
    {
        // Guards nest: the end of the inner one must stay silent, and the signal comes once, when
        // the outermost guard is destroyed.
        ScenarioDbManager::TransitionGuard outer(manager.get());
        {
            ScenarioDbManager::TransitionGuard inner(manager.get());
        }
        EXPECT_EQ(finished.count(), 0);
    }
    EXPECT_EQ(finished.count(), 1);
}

// ---- file states ----

struct FileCase
{
    // Serves as the trace text and also, by how it begins, selects the kind of database the case
    // starts from.
    const char *name;
    std::function<void(const DbTest::TempDb &)> build;
    FileState expected;
};

// Stamps the row through SQL text instead of bound values, so an invalid QVariant has to be
// spelled out as NULL.
void current(const DbTest::TempDb &file, int version, const QVariant &compat)
{
    file.exec(QStringLiteral("UPDATE scenario SET file_version = %1, bw_compat_version = %2")
                  .arg(version)
                  .arg(compat.isNull() ? QStringLiteral("NULL") : compat.toString()));
}

TEST(ScenarioFileCheck, JudgesTablesStampsAndColumns)
{
    // The stamps are judged against version 25: 26 with compat 24 is readable but still reported
    // as newer, while 26 with compat 26 or with none is too new. A missing table counts against a
    // file only if its version should have it: routing belongs to every version,
    // excitation_spectra begins with 19, so a file of version 12 passes without it.
    const FileCase cases[] = {
        {"current", [](const DbTest::TempDb &) {}, ScenarioDbManager::Okay},
        {"without routing", [](const DbTest::TempDb &f) { f.exec(QStringLiteral("DROP TABLE routing")); },
         ScenarioDbManager::Unknown},
        {"negative version", [](const DbTest::TempDb &f) { current(f, -1, 23); }, ScenarioDbManager::Unknown},
        {"version 3", [](const DbTest::TempDb &f) { ScenarioDbTest::buildOldFile(f, 3); }, ScenarioDbManager::Demo},
        {"26 compat 24", [](const DbTest::TempDb &f) { current(f, 26, 24); }, ScenarioDbManager::NewerButReadable},
        {"26 compat 26", [](const DbTest::TempDb &f) { current(f, 26, 26); }, ScenarioDbManager::TooNew},
        {"26 compat NULL", [](const DbTest::TempDb &f) { current(f, 26, QVariant()); }, ScenarioDbManager::TooNew},
        {"20 without offset_ms",
         [](const DbTest::TempDb &f) {
             // The old file is built complete first and one table is then replaced by a form
             // without offset_ms. The table is present, so only a check of its columns can find
             // the difference.
             ScenarioDbTest::buildOldFile(f, 20);
             f.exec(QStringLiteral("DROP TABLE excitation_spectra;\nCREATE TABLE excitation_spectra(id INTEGER "
                                   "PRIMARY KEY, name TEXT, spk BLOB, measurement_voltage REAL)"));
         },
         ScenarioDbManager::Invalid},
        {"12 without excitation_spectra", [](const DbTest::TempDb &f) { ScenarioDbTest::buildOldFile(f, 12); },
         ScenarioDbManager::Okay},
        {"empty scenario table", [](const DbTest::TempDb &f) { f.exec(QStringLiteral("DELETE FROM scenario")); },
         ScenarioDbManager::Demo},
        // Files from version 17 on name the vendor whose application wrote them.
        {"of vendor 7", [](const DbTest::TempDb &f) { f.exec(QStringLiteral("UPDATE scenario SET file_vendor_id = 7")); },
         ScenarioDbManager::Invalid},
        {"version 17", [](const DbTest::TempDb &f) { ScenarioDbTest::buildOldFile(f, 17); }, ScenarioDbManager::Okay},
        {"version 17 of vendor 7",
         [](const DbTest::TempDb &f) {
             ScenarioDbTest::buildOldFile(f, 17);
             f.exec(QStringLiteral("UPDATE scenario SET file_vendor_id = 7"));
         },
         ScenarioDbManager::Invalid},
        {"version 16", [](const DbTest::TempDb &f) { ScenarioDbTest::buildOldFile(f, 16); }, ScenarioDbManager::Okay},
    };
    for (const FileCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Cases that call buildOldFile need an empty database, because that function makes the
        // tables itself; the others change a current file. A new case that builds an old file must
        // begin its name with one of these prefixes, or the condition has to be extended.
        const bool fresh = QByteArray(c.name).startsWith("version") || QByteArray(c.name).startsWith("20 ")
                           || QByteArray(c.name).startsWith("12 ");
        std::unique_ptr<DbTest::TempDb> file = fresh ? std::make_unique<DbTest::TempDb>()
                                                     : std::unique_ptr<DbTest::TempDb>(new NewScenarioDb);
        c.build(*file);
        EXPECT_EQ(ScenarioDbManager::checkFile(file->db()), c.expected);
    }
    // A default-constructed QSqlDatabase is invalid and stands for a file that could not be
    // opened.
    EXPECT_EQ(ScenarioDbManager::checkFile(QSqlDatabase()), ScenarioDbManager::NotOpen);
}

TEST_F(ManagerTest, ProbesReportNotReadyAndTooNewFiles)
{
    DbTest::TempDb foreign(QStringLiteral("foreign.tvp"));
    foreign.exec(QStringLiteral("CREATE TABLE other(x INTEGER)"));
    ScenarioDbManagerPtr notScenario = ScenarioDbManager::openReadOnly(*configuration, foreign.path());
    // The two judgements differ on purpose of the check: the static function calls a file without
    // the scenario tables Unknown, while the manager that opened it stops at Opened and reports
    // Invalid.
    EXPECT_EQ(ScenarioDbManager::checkFile(notScenario->database()), ScenarioDbManager::Unknown);
    EXPECT_EQ(notScenario->readiness(), ScenarioDbManager::Opened);
    EXPECT_EQ(notScenario->fileState(), ScenarioDbManager::Invalid);

    const NewScenarioDb newer;
    stamp(newer, QStringLiteral("Future"), 30, 30);
    // A device of category 1 counts as a speaker system in the summary of a current file. For the
    // file that is too new the summary still says "(Empty)", so just its name is shown.
    run(newer.db(), QStringLiteral("INSERT INTO device(id, category, name) VALUES (5, 1, 'Speaker');"));
    ScenarioDbManagerPtr tooNew = ScenarioDbManager::openReadOnly(*configuration, newer.path());
    EXPECT_EQ(tooNew->fileState(), ScenarioDbManager::TooNew);
    EXPECT_EQ(tooNew->scenario()->name(), QStringLiteral("Future"));
    EXPECT_EQ(tooNew->summaryHtml(), QStringLiteral("<h3>Future</h3>(Empty)"));

    ScenarioDbManagerPtr missing = ScenarioDbManager::openReadOnly(*configuration, QStringLiteral("/nonexistent/x.tvp"));
    EXPECT_EQ(missing->fileState(), ScenarioDbManager::NotOpen);

    // A state that can be read is not necessarily usable: NewerButReadable is excluded, while Demo
    // and InconsistentPreset are included.
    EXPECT_TRUE(ScenarioDbManager::isUsableState(ScenarioDbManager::Okay));
    EXPECT_TRUE(ScenarioDbManager::isUsableState(ScenarioDbManager::Demo));
    EXPECT_TRUE(ScenarioDbManager::isUsableState(ScenarioDbManager::InconsistentPreset));
    EXPECT_FALSE(ScenarioDbManager::isUsableState(ScenarioDbManager::NewerButReadable));
    EXPECT_FALSE(ScenarioDbManager::isUsableState(ScenarioDbManager::Invalid));
}

TEST_F(ManagerTest, TheSummaryCountsSystemsAmplifiersAreasAndPresets)
{
    const NewScenarioDb file;
    stamp(file, QStringLiteral("Gig"), 25, 25);
    // The file already holds the virtual matrix device and its preset, and neither of them counts.
    ScenarioDbManagerPtr empty = ScenarioDbManager::openReadOnly(*configuration, file.path());
    EXPECT_EQ(empty->summaryHtml(), QStringLiteral("<h3>Gig</h3>(Empty)"));
    empty.reset();

    // Only part of these rows may be counted: the two devices of category 1 but not those of 3 and
    // 4, and the listener object of type 1 but not the one of type 0.
    file.exec(QStringLiteral(
        "INSERT INTO device(id, category, name) VALUES (2, 1, 'L'), (3, 1, 'R'), (4, 3, 'Group'), (6, 4, 'Amp2');\n"
        "INSERT INTO listener_object(id, name, object_type, dir_phi, pos_x, pos_y, pos_z, colour) VALUES (1, 'Area', 1, 0, 0, 0, 0, 'red'), (2, 'Seat', 0, 0, 0, 0, 0, 'red');\n"
        "INSERT INTO listener_object_geometry(listener_object_id, vertex_no, pos_x, pos_y, pos_z) VALUES (1, 0, 1, 1, 0)"));
    QSqlQuery preset(file.db());
    preset.prepare(QStringLiteral("INSERT INTO preset(id, name, xml) VALUES (2, 'User', ?)"));
    // The XML is bound as bytes, which avoids any quoting of its content inside the statement.
    preset.addBindValue(ScenarioDbTest::repository().defaultPresetXml(6502));
    ASSERT_TRUE(preset.exec());
    ScenarioDbManagerPtr probe = ScenarioDbManager::openReadOnly(*configuration, file.path());
    EXPECT_EQ(probe->summaryHtml(),
              QStringLiteral("<h3>Gig</h3>2&nbsp;Speaker&nbsp;System(s), 1&nbsp;Audience&nbsp;Area(s), "
                             "1&nbsp;Preset(s)"));
    probe.reset();

    // The name goes into HTML, so its markup characters must arrive escaped.
    stamp(file, QStringLiteral("<b>A&B</b>"), 25, 25);
    file.exec(QStringLiteral("INSERT INTO device(id, category, name) VALUES (7, 0, 'Amp')"));
    probe = ScenarioDbManager::openReadOnly(*configuration, file.path());
    // Compares only as far as the amplifier count, which stands between systems and areas; the
    // device of category 0 added above accounts for it. The remainder was checked in full before.
    EXPECT_TRUE(probe->summaryHtml().startsWith(
        QStringLiteral("<h3>&lt;b&gt;A&amp;B&lt;/b&gt;</h3>2&nbsp;Speaker&nbsp;System(s), 1&nbsp;DSP&nbsp;Amp(s), ")));
}

TEST_F(ManagerTest, VerifyingASpeakerDefinitionFinishesWithOneResult)
{
    QTemporaryDir dir;
    const QString archive = dir.filePath(QStringLiteral("new.tvsd"));
    ArchiveFixture::writeArchive(archive, ArchiveFixture::minimalDescriptor(QStringLiteral("new")));
    ScenarioDbManagerPtr manager = ScenarioDbManager::createWorkingDb(*configuration);
    QFuture<ScenarioDbManager::DsdVerifyResult> future = manager->verifyDsd(archive);
    // The wait may also end through its limit of 20000 ms, so whether the future has finished is
    // asserted separately before its result is read.
    ZuvTest::waitUntil([&] { return future.isFinished(); }, 20000);
    ASSERT_TRUE(future.isFinished());
    ASSERT_EQ(future.resultCount(), 1);
    const ScenarioDbManager::DsdVerifyResult result = future.result();
    EXPECT_EQ(result.verification, int(Tebil::Dad::Okay));
    EXPECT_EQ(result.dsdId, QStringLiteral("new"));
    EXPECT_EQ(result.scenarioConflict, 0);

    // A path without a file must still deliver one result, with a verdict other than Okay and no
    // id. Callers can then read the result without a special case.
    const QFuture<ScenarioDbManager::DsdVerifyResult> missing = manager->verifyDsd(dir.filePath(QStringLiteral("no.tvsd")));
    ZuvTest::waitUntil([&] { return missing.isFinished(); }, 20000);
    ASSERT_EQ(missing.resultCount(), 1);
    EXPECT_NE(missing.result().verification, int(Tebil::Dad::Okay));
    EXPECT_TRUE(missing.result().dsdId.isEmpty());
}

TEST_F(ManagerTest, ADspDefinitionIsJudgedByTheLibrary)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("amp.ddd"));
    DefinitionFiles::writeDefinition(path, DefinitionFiles::Definition{});
    ScenarioDbManagerPtr manager = ScenarioDbManager::createWorkingDb(*configuration);
    // The expected verdict is taken from the library itself, so the test pins how the manager
    // passes the fields on and does not depend on which verdict this definition gets.
    const Tebil::DspLibrary::ImportCheck expected = configuration->dspLibrary()->checkImport(path);
    const ScenarioDbManager::DspDefinitionCheck check = manager->dspDefinitionState(path);
    EXPECT_EQ(check.state, int(expected.code));
    EXPECT_EQ(check.definitionId, expected.typeIdText);
    EXPECT_EQ(check.breaksCompatibility, expected.presetsChanged);
    // The new working database has no dsp rows, so nothing in the scenario can refer to the
    // definition.
    EXPECT_FALSE(check.usedInScenario);
}

} // namespace
