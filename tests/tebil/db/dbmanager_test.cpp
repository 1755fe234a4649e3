/*
 * Runs the project database through its whole life: creating, migrating, loading, probing,
 * clearing and saving. DbManager keeps a working project in one file and copies other project
 * files into it; version 10 is the current format. Most tests prepare a file with
 * writeProjectFile, change it by SQL through a separate connection, let DbManager act on it, and
 * read the result back from the file. After a load or a change behind the manager's back,
 * reloadModels must run before its models are read. Failures are expected to leave the working
 * project as it was.
 */
#include "tebil/db/dbmanager.h"
#include "tebil/db/models/defaultflatmeasurementlistmodel.h"
#include "tebil/db/persistence/demodevicesingletontable.h"
#include "tebil/db/models/presetlistsqlmodel.h"
#include "tebil/db/projectsettings.h"

#include "tebik/config/amplifiercharacteristic.h"
#include "tebik/config/dcruniversal.h"
#include "tebik/preset/tree/presetdescription.h"

#include "dbtestsupport.h"
#include "projectfixtures.h"
#include "sqlexec.h"
#include "testutil.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlQuery>
#include <QTemporaryDir>

using namespace ProjectFixture;
using Tebil::DbManager;

namespace {

// Gives each test an empty directory of its own, deleted with the fixture.
class ProjectDb : public ::testing::Test
{
protected:
    QString workingPath() const { return mDir.filePath(QStringLiteral("project")); }
    // The path is the same on each call, so a second call within a test opens the existing project
    // again instead of starting a new one.
    std::unique_ptr<DbManager> working() { return DbManager::createWorkingProject(nullptr, nullptr, workingPath()); }
    QString file(const QString &name) const { return mDir.filePath(name); }

    QTemporaryDir mDir;
};

} // namespace

TEST_F(ProjectDb, NewWorkingProjectHasOneSettingsAndDemoRowAcrossRestarts)
{
    // The first pass creates the file and the second finds it there. Adding the default rows
    // without looking would give two of each after the restart.
    for (int start = 0; start < 2; ++start) {
        auto m = working();
        EXPECT_EQ(m->fileVersion(), 10);
        EXPECT_EQ(m->projectStatus(), DbManager::Okay);
    }
    EXPECT_EQ(scalarOn(workingPath(), "SELECT COUNT(*) FROM project_settings").toInt(), 1);
    EXPECT_EQ(scalarOn(workingPath(), "SELECT COUNT(*) FROM demo_devices").toInt(), 1);
    // Joins the whole row into one text. In SQL, joining with NULL gives NULL, so one column
    // without a default would empty the result; the gaps between commas are therefore empty texts.
    // The form "60.0" shows that the ranges are stored as real numbers.
    EXPECT_EQ(scalarOn(workingPath(),
                       "SELECT id||','||file_version||','||device_type_id||','||spl_range_lo||','||spl_range_hi||','||"
                       "group_delay_range_lo||','||group_delay_range_hi||','||device_configuration||','||model_id||','||"
                       "model_name||','||vendor_id||','||revision||','||is_standalone||','||required_hw_features||','||"
                       "is_full_user_selection_mode FROM project_settings")
                  .toString(),
              "1,10,0,60.0,120.0,0.0,10.0,,0,,255,0,1,0,0");
    // Reads as id 1, name "DEMO" and three flags set to 1, with no separator between them.
    EXPECT_EQ(scalarOn(workingPath(), "SELECT id||name||has_analog2||has_aes||has_dante FROM demo_devices").toString(),
              "1DEMO111");
    EXPECT_EQ(columnsOf(workingPath(), "measurements"),
              QStringList({"id", "name", "spk", "offset_ms", "measurement_voltage", "measurement_mic_distance",
                           "metadata"}));
}

TEST_F(ProjectDb, WorkingProjectsOfEveryOldVersionMigrateToTen)
{
    for (int version : {-1, 0, 4, 7, 8}) {
        SCOPED_TRACE(version);
        // Adding 10 keeps a minus sign out of the file name: version -1 becomes "w9" and version 7
        // becomes "w17", which is used again after the loop.
        const QString path = file(QStringLiteral("w%1").arg(version + 10));
        writeProjectFile(path, version);
        {
            DbTest::LogCapture log;
            auto m = DbManager::createWorkingProject(nullptr, nullptr, path);
            EXPECT_EQ(m->fileVersion(), 10);
            EXPECT_TRUE(log.contains(QtDebugMsg, "Migrating FileVersion"));
            EXPECT_EQ(m->projectSettings()->value("is_full_user_selection_mode").toInt(), 0);
        }
        for (const char *table : {"measurements", "extra_measurements"}) {
            const QStringList columns = columnsOf(path, table);
            EXPECT_TRUE(columns.contains("measurement_mic_distance")) << table;
            EXPECT_TRUE(columns.contains("metadata")) << table;
            EXPECT_TRUE(columns.contains("measurement_voltage")) << table;
        }
        // The same fifteen columns that a newly created project has, so a migrated file ends up
        // with a complete settings table.
        EXPECT_EQ(columnsOf(path, "project_settings").size(), 15);
        // Versions below 1 get their preset positions during the migration.
        if (version < 1) {
            EXPECT_EQ(scalarOn(path, "SELECT group_concat(pos) FROM presets").toString(), "5,9");
        }
        EXPECT_EQ(scalarOn(path, "SELECT file_version FROM project_settings").toInt(), 10);
    }
    // A current file is left alone without a log line.
    DbTest::LogCapture log;
    // This is the version 7 file from the loop, now at version 10, so opening it again has nothing
    // to do.
    auto m = DbManager::createWorkingProject(nullptr, nullptr, file("w17"));
    EXPECT_FALSE(log.contains(QtDebugMsg, "Migrating FileVersion"));
}

// Separates three outcomes. A column that already exists is tolerated and the migration goes on, a
// step that cannot run undoes everything, and a version without a known step is left untouched.
TEST_F(ProjectDb, FailedMigrationStepKeepsTheOldVersionAndTolerance)
{
    // Half-migrated: a column of the next step is already there.
    const QString half = file("half");
    writeProjectFile(half, 7);
    ASSERT_TRUE(execOn(half, "ALTER TABLE measurements ADD COLUMN measurement_mic_distance REAL"));
    // The manager is destroyed at once, which closes its connection before the file is read below.
    DbManager::createWorkingProject(nullptr, nullptr, half).reset();
    EXPECT_EQ(scalarOn(half, "SELECT file_version FROM project_settings").toInt(), 10);

    // A step that cannot run rolls the whole migration back.
    const QString broken = file("broken");
    writeProjectFile(broken, 8);
    ASSERT_TRUE(execOn(broken, "DROP TABLE extra_measurements"));
    // A view still answers queries under the table's name, but SQLite cannot add a column to it,
    // so the step from version 8 has to fail.
    ASSERT_TRUE(execOn(broken, "CREATE VIEW extra_measurements AS SELECT * FROM measurements"));
    {
        DbTest::LogCapture log;
        auto m = DbManager::createWorkingProject(nullptr, nullptr, broken);
        // A failed upgrade still returns a manager, which reports the version that the file really
        // has.
        EXPECT_EQ(m->fileVersion(), 8);
        EXPECT_TRUE(log.contains(QtWarningMsg, "File upgrade failed:"));
    }
    EXPECT_EQ(scalarOn(broken, "SELECT file_version FROM project_settings").toInt(), 8);
    // The measurements table itself could have been altered, so the missing column shows that no
    // part of the upgrade was kept.
    EXPECT_FALSE(columnsOf(broken, "measurements").contains("metadata"));

    // An unknown version runs no step and is not stamped as current.
    const QString unknown = file("unknown");
    writeProjectFile(unknown, -5);
    {
        auto m = DbManager::createWorkingProject(nullptr, nullptr, unknown);
        EXPECT_EQ(m->projectStatus(), DbManager::NotReadable);
    }
    // Writing 10 here would make a file of unknown layout look current at the next start.
    EXPECT_EQ(scalarOn(unknown, "SELECT file_version FROM project_settings").toInt(), -5);
}

TEST_F(ProjectDb, LoadCopiesOlderFilesWithTheirDefaults)
{
    for (int version : {-1, 0, 4, 7, 10}) {
        SCOPED_TRACE(version);
        const QString source = file(QStringLiteral("src%1.hmxp").arg(version + 10));
        writeProjectFile(source, version);
        // The same working file in each pass: a load has to replace the content of the one before,
        // or the row counts below would grow.
        auto m = working();
        ASSERT_TRUE(m->load(source));
        // The load fills the tables only; the models and settings read below are refreshed by this
        // call.
        m->reloadModels();
        EXPECT_EQ(m->fileVersion(), 10);
        Tebil::ProjectSettings *s = m->projectSettings();
        EXPECT_EQ(Tebil::settingsDeviceTypeId(*s), 42);
        // Files below version 4 have no identity of the model, so the values for "unknown" are
        // used: 0xFFFF, 255 and an empty name.
        EXPECT_EQ(s->modelId(), version < 4 ? 0xFFFF : 7);
        EXPECT_EQ(s->vendorId(), version < 4 ? 255 : 4);
        EXPECT_EQ(s->modelName(), version < 4 ? "" : "Box");
        // Revision and the standalone flag come later than the model data. A version 4 file
        // therefore has its own model name but the default revision 0 and standalone set.
        EXPECT_EQ(s->revision(), version < 6 ? 0 : 3);
        EXPECT_EQ(s->isStandalone(), version < 6);
        // Newer files keep their stored positions, 95 and 91, while those from before version 1
        // get 5 and 9.
        EXPECT_EQ(scalarOn(workingPath(), "SELECT group_concat(pos) FROM presets ORDER BY id").toString(),
                  version < 1 ? "5,9" : "95,91");
        // Of the versions tried, 7 and 10 bring their own demo device; for the others the default
        // row remains.
        EXPECT_EQ(m->demoDevices()->value("name").toString(), version <= 4 ? "DEMO" : "OLD");
        EXPECT_EQ(m->measurementsModel()->rowCount(), 2);
        EXPECT_DOUBLE_EQ(m->measurementsModel()->measurementVoltage(3), 2.83);
        EXPECT_DOUBLE_EQ(m->measurementsModel()->offsetMs(3), 1.5);
        // The curve is stored as a blob, so the count of 17 values shows that it was copied whole
        // and can still be decoded.
        EXPECT_EQ(m->measurementsModel()->curve(3).values.size(), 17);
    }
}

TEST_F(ProjectDb, LoadOfNewerFileFailsAndKeepsTheProject)
{
    const QString current = file("current.hmxp");
    writeProjectFile(current, 10);
    const QString newer = file("newer.hmxp");
    writeProjectFile(newer, 11);
    // Makes the newer file differ from the loaded project by one preset. A count of 2 afterwards
    // can then only mean that the old content is still there.
    ASSERT_TRUE(execOn(newer, "DELETE FROM presets WHERE id = 9"));
    auto m = working();
    ASSERT_TRUE(m->load(current));
    DbTest::LogCapture log;
    EXPECT_FALSE(m->load(newer));
    EXPECT_TRUE(log.contains(QtCriticalMsg, "Attempting to load file of version"));
    EXPECT_EQ(scalarOn(workingPath(), "SELECT COUNT(*) FROM presets").toInt(), 2);
    EXPECT_EQ(m->projectSettings()->modelName(), "Box");
    // A file missing a table fails at its statement and is rolled back.
    const QString broken = file("broken.hmxp");
    writeProjectFile(broken, 10);
    ASSERT_TRUE(execOn(broken, "DROP TABLE extra_measurements"));
    EXPECT_FALSE(m->load(broken));
    // By the time the missing table is reached other tables may have been copied, so both counts
    // are checked for a partial load.
    EXPECT_EQ(scalarOn(workingPath(), "SELECT COUNT(*) FROM presets").toInt(), 2);
    EXPECT_EQ(scalarOn(workingPath(), "SELECT COUNT(*) FROM measurements").toInt(), 1);
    // Nor does a file that is no database.
    EXPECT_FALSE(m->load(ZuvTest::writeFile(mDir, "junk.hmxp", QByteArray(4096, 'x'))));
    EXPECT_EQ(scalarOn(workingPath(), "SELECT COUNT(*) FROM presets").toInt(), 2);
    // Nor a damaged file: measurements are copied as stored, and a row that
    // breaks its table's declaration would damage the working project.
    const QString damaged = file("damaged.hmxp");
    writeProjectFile(damaged, 10);
    {
        const QString name = DbTest::uniqueConnectionName();
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(damaged);
            ASSERT_TRUE(db.open());
            // The row gives no name although the column forbids NULL. A normal INSERT would be
            // refused, so a helper is needed to build the damaged file.
            TestSql::insertDespiteNotNull(db, QStringLiteral("measurements"), QStringLiteral("name TEXT NOT NULL"),
                                          QStringLiteral("INSERT INTO measurements(id, spk, offset_ms) VALUES (77, x'00', 0);"));
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
    DbTest::LogCapture damageLog;
    EXPECT_FALSE(m->load(damaged));
    EXPECT_TRUE(damageLog.contains(QtCriticalMsg, "the file is damaged"));
    EXPECT_EQ(scalarOn(workingPath(), "SELECT COUNT(*) FROM measurements").toInt(), 1);
    // SQLite's integrity check also finds NULL in a NOT NULL column, so "ok" shows that the bad
    // row did not get in.
    EXPECT_EQ(scalarOn(workingPath(), "PRAGMA integrity_check").toString(), "ok");
    // The attachment is released: a further load works.
    EXPECT_TRUE(m->load(current));
}

TEST_F(ProjectDb, LoadBindsThePathOfTheFile)
{
    // The folder name closes a double-quoted string and goes on with a DROP statement. It does
    // harm only if the path is pasted into the SQL text instead of being bound.
    const QString dir = file("odd\" name; DROP TABLE presets; --");
    ASSERT_TRUE(QDir().mkpath(dir));
    const QString source = QDir(dir).filePath("p.hmxp");
    writeProjectFile(source, 10);
    auto m = working();
    EXPECT_TRUE(m->load(source));
    EXPECT_EQ(scalarOn(workingPath(), "SELECT COUNT(*) FROM presets").toInt(), 2);
}

// The probe looks at a file without loading it and stops at the first problem. How much it can
// report depends on how far it came: a newer file gives its version and identity but no preset
// count, an unreadable one just the defaults.
TEST_F(ProjectDb, ProbeReportsStatusVersionAndIdentity)
{
    struct Case
    {
        const char *name;
        int version;
        // SQL run on the finished file to spoil it, or null to leave it as written.
        const char *tweak;
        int status;
        int fileVersion;
        int vendor;
        int modelId;
        int presetCount;
    };
    // The defaults for "not known" are version -2, vendor 255, model 0xFFFF and no presets. The
    // last case has no tweak, so the plain fixture file already counts as having invalid presets;
    // the case before it breaks a measurement too, and its status shows that measurements are
    // checked first.
    const Case cases[] = {
        {"missing file", 0, nullptr, DbManager::CannotOpen, -2, 255, 0xFFFF, 0},
        {"missing table", 10, "DROP TABLE extra_measurements", DbManager::NotReadable, -2, 255, 0xFFFF, 0},
        {"newer file", 11, nullptr, DbManager::NewerVersion, 11, 4, 7, 0},
        {"demo version", -1, "DELETE FROM presets", DbManager::DemoVersion, -1, 255, 0xFFFF, 0},
        {"unknown negative", -5, nullptr, DbManager::NotReadable, -2, 255, 0xFFFF, 0},
        {"bad measurement before bad presets", 10, "UPDATE measurements SET spk = x'0102'",
         DbManager::InvalidMeasurements, 10, 4, 7, 2},
        {"unreadable presets", 10, nullptr, DbManager::InvalidPresets, 10, 4, 7, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = file(QString::fromLatin1(c.name) + ".hmxp");
        if (c.status != DbManager::CannotOpen)
            writeProjectFile(path, c.version);
        if (c.tweak) {
            ASSERT_TRUE(execOn(path, QString::fromLatin1(c.tweak)));
        }
        DbTest::LogCapture log;
        const Tebil::ProjectFileInfo info = DbManager::probeProjectFile(nullptr, path);
        EXPECT_EQ(info.status, c.status);
        EXPECT_EQ(info.fileVersion, c.fileVersion);
        EXPECT_EQ(info.vendorId, c.vendor);
        EXPECT_EQ(info.modelId, c.modelId);
        EXPECT_EQ(info.presetCount, c.presetCount);
        // A missing file has no settings to read, so device type and name are defaults as well.
        if (c.status == DbManager::CannotOpen) {
            EXPECT_EQ(info.deviceTypeId, 0);
            EXPECT_EQ(info.name, "?");
        }
        // Two cases end as NotReadable. The one with a tweak lacks a table and must say so in the
        // log; the one with an unknown version does not.
        if (c.status == DbManager::NotReadable && c.tweak) {
            EXPECT_TRUE(log.contains(QtDebugMsg, "Missing tables:"));
        }
        if (c.status == DbManager::NewerVersion) {
            EXPECT_EQ(info.name, "Box");
        }
    }
    // Files that are no databases at all.
    for (const QByteArray &bytes : {QByteArray(), QByteArray(4096, 'x')}) {
        SCOPED_TRACE(bytes.size());
        const QString path = ZuvTest::writeFile(mDir, QStringLiteral("junk%1.hmxp").arg(bytes.size()), bytes);
        const Tebil::ProjectFileInfo info = DbManager::probeProjectFile(nullptr, path);
        // SQLite opens an empty file as an empty database, so opening succeeds and the status is
        // NotReadable, not CannotOpen.
        EXPECT_EQ(info.status, DbManager::NotReadable);
        EXPECT_EQ(info.fileVersion, -2);
        EXPECT_EQ(info.presetCount, 0);
        EXPECT_EQ(info.name, "?");
    }
    EXPECT_EQ(DbManager::statusText(DbManager::InvalidMeasurements), "Project contains invalid measurements");
    // A number outside the known states gives an empty text, not a crash or a wrong description.
    EXPECT_EQ(DbManager::statusText(7), "");
}

// Clearing drops the content but keeps what describes the device. The model id depends on the
// vendor: 4 gives 1, while 1, 255 and 300, which does not fit in a byte, give 0xFFFF.
TEST_F(ProjectDb, ClearSetsModelIdByVendorAndKeepsTheDevice)
{
    for (int vendor : {1, 255, 4, 300}) {
        SCOPED_TRACE(vendor);
        auto m = working();
        // Each column gets a value unlike its default, so the checks can tell kept columns from
        // reset ones.
        ASSERT_TRUE(execOn(workingPath(), QStringLiteral("UPDATE project_settings SET vendor_id=%1, device_type_id=42, "
                                                         "model_id=9, model_name='X', revision=4, spl_range_lo=3, "
                                                         "device_configuration='{}'")
                                              .arg(vendor)));
        ASSERT_TRUE(execOn(workingPath(), "INSERT INTO presets(name, xml, pos) VALUES ('a', 'b', 1)"));
        m->clear();
        EXPECT_EQ(scalarOn(workingPath(), "SELECT model_id FROM project_settings").toInt(),
                  vendor == 1 || vendor == 255 || vendor == 300 ? 0xFFFF : 1);
        // For vendor 4 the text is "4423.0{}01": vendor 4, type 42, range 3.0 and configuration {}
        // are kept, the model name is empty, the revision is back to 0 and standalone is 1.
        EXPECT_EQ(scalarOn(workingPath(), "SELECT vendor_id||device_type_id||spl_range_lo||device_configuration||"
                                          "model_name||revision||is_standalone FROM project_settings")
                      .toString(),
                  QString::number(vendor) + "423.0{}01");
        EXPECT_EQ(scalarOn(workingPath(), "SELECT COUNT(*) FROM presets").toInt(), 0);
        EXPECT_EQ(scalarOn(workingPath(), "SELECT COUNT(*) FROM demo_devices").toInt(), 1);
    }
}

TEST_F(ProjectDb, DeviceConfigurationConfiguresTheAmplifier)
{
    auto m = working();
    m->setDeviceTypeId(177);
    EXPECT_EQ(m->amplifierCharacteristic().deviceType(), 177);
    EXPECT_EQ(m->amplifierCharacteristic().bridgingMode(), 0);
    m->setDeviceConfiguration(QJsonObject{{"bridging_mode", 1}});
    EXPECT_EQ(m->amplifierCharacteristic().customRoutes().size(), 0);

    // Stored texts as a file may hold them, on a type with a bridged mode.
    m->setDeviceTypeId(128);
    // Text, expected bridging mode and expected number of routes. Empty text and a JSON array are
    // not objects and count as no configuration, so both numbers stay 0.
    const struct
    {
        const char *text;
        int mode;
        int routes;
    } stored[] = {
        {"", 0, 0},
        {"[]", 0, 0},
        {"{\"bridging_mode\": 1}", 1, 0},
        {"{\"bridging_mode\": 4, \"routing\": [{\"source\": 1, \"phase_invert\": true}, {}]}", 4, 2},
    };
    for (const auto &c : stored) {
        SCOPED_TRACE(c.text);
        // Writes through the manager's own connection but past its settings object, as if the text
        // had come with a file.
        QSqlQuery q(m->connection());
        q.prepare("UPDATE project_settings SET device_configuration = ?");
        q.addBindValue(QString::fromLatin1(c.text));
        ASSERT_TRUE(q.exec());
        // Needed because the row was changed by plain SQL: without it the settings could go on
        // answering with the cached text, and reloadModels would configure the amplifier from
        // that.
        m->projectSettings()->clearCache();
        m->reloadModels();
        EXPECT_EQ(m->amplifierCharacteristic().deviceType(), 128);
        EXPECT_EQ(m->amplifierCharacteristic().bridgingMode(), c.mode);
        EXPECT_EQ(m->amplifierCharacteristic().customRoutes().size(), c.routes);
    }
    // An empty object still makes a route, with source 0 and no phase inversion. Dropping it would
    // shift the routes after it to other positions.
    const QList<Tebil::OutputRoute> routes = Tebil::parseOutputRouting(
        QJsonDocument::fromJson(R"([{"source": 2, "phase_invert": true}, {}])").array());
    ASSERT_EQ(routes.size(), 2);
    EXPECT_EQ(routes[0].source, 2);
    EXPECT_TRUE(routes[0].phaseInvert);
    EXPECT_EQ(routes[1].source, 0);
    EXPECT_FALSE(routes[1].phaseInvert);
}

TEST_F(ProjectDb, SaveWritesACopyThatLoadsBack)
{
    auto m = working();
    // The change is made through another connection, so the copy has to come from the database and
    // not from values the manager holds.
    ASSERT_TRUE(execOn(workingPath(), "UPDATE project_settings SET model_name='Saved'"));
    const QString target = file("saved.hmxp");
    ASSERT_TRUE(m->save(target));
    EXPECT_EQ(scalarOn(target, "SELECT model_name FROM project_settings").toString(), "Saved");
    // Saving copies; the working file stays in place and in use.
    EXPECT_TRUE(QFileInfo::exists(workingPath()));
}

TEST_F(ProjectDb, PresetDescriptionIsTheUserPresetDescriptionOfTheProjectsDeviceType)
{
    // Declared before the manager that holds a pointer to it, so it is destroyed after it.
    Tebil::DCRUniversal repository;
    auto m = DbManager::createWorkingProject(&repository, nullptr, workingPath());
    const struct
    {
        int deviceType;
        const char *description;
    } cases[] = {{140, "hmx-user"}, {176, "dsp-amp-global"}, {257, "xw"}, {273, "xw-core"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.deviceType);
        m->setDeviceTypeId(c.deviceType);
        // Stops the case before the pointer is used, should the type have no description.
        ASSERT_NE(m->presetDescription(), nullptr);
        EXPECT_EQ(m->presetDescription()->name(), QLatin1String(c.description));
    }
}

// Two managers for the same file live side by side for a moment. Qt keeps connections by name, so
// if both used one name, destroying the first would take the connection away from the second.
TEST_F(ProjectDb, ReplacedWorkingProjectKeepsTheNewConnectionWhenTheOldOneGoes)
{
    auto first = working();
    // Built again before the old one is dropped, as an assignment does.
    auto second = working();
    first.reset();
    ASSERT_TRUE(second->connection().isOpen());
    const QString source = file("again.hmxp");
    writeProjectFile(source, 10);
    // A load attaches another file and writes, which shows that the connection is usable and not
    // just marked as open.
    EXPECT_TRUE(second->load(source));
    second->reloadModels();
    EXPECT_EQ(second->presetModel()->rowCount(), 2);
    EXPECT_EQ(second->projectSettings()->modelName(), "Box");
}

TEST_F(ProjectDb, WorkingProjectsOfTwoFilesKeepTheirOwnConnections)
{
    auto first = working();
    auto second = DbManager::createWorkingProject(nullptr, nullptr, file("second"));
    ASSERT_TRUE(first->connection().isOpen());
    ASSERT_TRUE(second->connection().isOpen());
    // With a shared name, the second addDatabase would replace the first connection, and both
    // settings objects would end up on one file.
    EXPECT_NE(first->connection().connectionName(), second->connection().connectionName());
    first->projectSettings()->setValue(QStringLiteral("model_name"), QStringLiteral("First"));
    second->projectSettings()->setValue(QStringLiteral("model_name"), QStringLiteral("Second"));
    // No flush is needed in between: a value set on the project settings is in the file when
    // setValue returns.
    EXPECT_EQ(scalarOn(workingPath(), "SELECT model_name FROM project_settings").toString(), "First");
    EXPECT_EQ(scalarOn(file("second"), "SELECT model_name FROM project_settings").toString(), "Second");
    // Either going leaves the other working.
    second.reset();
    ASSERT_TRUE(first->connection().isOpen());
    first->projectSettings()->setValue(QStringLiteral("model_name"), QStringLiteral("Again"));
    EXPECT_EQ(scalarOn(workingPath(), "SELECT model_name FROM project_settings").toString(), "Again");
}

TEST_F(ProjectDb, LongPresetListsAreCountedWhole)
{
    const QString path = file("long.hmxp");
    writeProjectFile(path, 10);
    // Adds 298 rows to the two already in the file. Qt's SQL models fetch rows in batches of 256
    // from a driver that cannot report the result size, as with SQLite, so 300 presets do not fit
    // in the first batch and a count taken too early would be short.
    ASSERT_TRUE(execOn(path, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 298) "
                             "INSERT INTO presets(name, xml, pos) SELECT 'X' || i, '<junk/>', 200 + i FROM n"));
    EXPECT_EQ(DbManager::probeProjectFile(nullptr, path).presetCount, 300);
    auto m = working();
    ASSERT_TRUE(m->load(path));
    m->reloadModels();
    EXPECT_EQ(m->presetModel()->rowCount(), 300);
}

// The model name comes first, then the ids if the caller wants them, else "unknown". Without
// settings, or for the version 3 file, the result is "?" even with the ids allowed.
TEST_F(ProjectDb, DisplayNameFallsBackFromModelNameToIds)
{
    EXPECT_EQ(Tebil::projectDisplayName(nullptr, true), "?");
    const struct
    {
        int version;
        const char *tweak;
        // Whether a missing model name may be replaced by the ids.
        bool idFallback;
        const char *name;
    } cases[] = {
        {3, nullptr, true, "?"},
        {10, nullptr, false, "Box"},
        {10, "UPDATE project_settings SET model_name = '', device_type_id = 200", true, "0x04:00c8:0007"},
        {10, "UPDATE project_settings SET model_name = '', device_type_id = 200, vendor_id = 300", true,
         "0xff:00c8:0007"},
        {10, "UPDATE project_settings SET model_name = '', device_type_id = 200", false, "unknown"},
    };
    int n = 0;
    // The ids appear as vendor, device type and model in hex: 4, 200 and 7 give "0x04:00c8:0007".
    // Vendor 300 does not fit the two digits and is shown as ff, the value for an unknown vendor,
    // not cut to its low byte 2c.
    for (const auto &c : cases) {
        SCOPED_TRACE(n);
        const QString path = file(QStringLiteral("name%1.hmxp").arg(n++));
        writeProjectFile(path, c.version);
        if (c.tweak) {
            ASSERT_TRUE(execOn(path, QString::fromLatin1(c.tweak)));
        }
        auto m = DbManager::openReadOnly(nullptr, path);
        EXPECT_EQ(Tebil::projectDisplayName(m->projectSettings(), c.idFallback), QString::fromLatin1(c.name));
    }
}
