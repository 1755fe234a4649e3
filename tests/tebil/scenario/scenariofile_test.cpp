/*
 * Checks the schema code of scenario files directly on SQLite databases, without the database
 * manager. New files are compared with written-out lists of columns, references and initial
 * values. Files built at an older version go through table creation, upgrade and the virtual
 * matrix rows, in that order, and must end up with the schema of a new file. Further tests pin
 * what happens when a step cannot run: a tolerated step is passed over, and any other failure
 * undoes the whole upgrade. The last test fixes the table layouts used for copying, with their
 * order, first versions and columns by version.
 */
#include "scenariodbfixture.h"
#include "testutil.h"

#include "tebil/db/dberrors.h"
#include "tebil/db/persistence/sqlsingeltontable.h"
#include "tebil/scenario/file/scenariodatainconsistency.h"
#include "tebil/scenario/file/scenariofile.h"

#include "tebik/config/dcruniversal.h"

#include <gtest/gtest.h>

#include <QSqlError>
#include <QSqlQuery>

using DbTest::TempDb;
using ScenarioDbTest::ColumnInfo;
using ScenarioDbTest::NewScenarioDb;

namespace {

// "name:TYPE" with ":nn" for NOT NULL, "=default" and ":pk" for a primary key column.
QString describe(const QList<ColumnInfo> &columns)
{
    // Builds one text per table, so that a difference shows up as readable text. The column
    // model_id of dsp, for example, becomes "model_id:INTEGER:nn=0xffff".
    QStringList parts;
    for (const ColumnInfo &c : columns) {
        QString part = c.name + QLatin1Char(':') + c.type;
        if (c.notNull)
            part += QStringLiteral(":nn");
        // SQLite reports a default as the text of its declaration and not as a value, so 0xffff
        // stays hexadecimal and '#ffffff' keeps its quotes.
        if (!c.defaultValue.isNull())
            part += QLatin1Char('=') + c.defaultValue.toString();
        // SQLite numbers the columns of a primary key from 1 and gives 0 for the rest, so with a
        // key of two columns both get the mark.
        if (c.primaryKeyPosition > 0)
            part += QStringLiteral(":pk");
        parts.append(part);
    }
    return parts.join(QLatin1Char(' '));
}

// Reports failure to the caller instead of failing the test, for statements the schema is expected
// to refuse. The error text is optional and is read from the same query object, which holds the
// last error.
bool execOn(const QSqlDatabase &db, const QString &sql, QString *error = nullptr)
{
    QSqlQuery query(db);
    const bool ok = query.exec(sql);
    if (error)
        *error = query.lastError().text();
    return ok;
}

// Wraps the single scenario row, through which the upgrade reads and writes the version stamp.
std::unique_ptr<Tebik::SqlSingeltonTable> scenarioRow(const QSqlDatabase &db)
{
    return std::make_unique<Tebik::SqlSingeltonTable>(db, QStringLiteral("scenario"));
}

// Creation and upgrade as the database manager runs them on an existing file.
void openAsApplication(const TempDb &file)
{
    // Creation comes first: tables the old version lacks are made whole in their current form, and
    // the upgrade then has to alter only those the file already had.
    Tebil::createScenarioTables(file.db());
    // The temporary row object lives until the end of this statement, which covers the whole
    // upgrade.
    Tebil::upgradeScenarioFile(*scenarioRow(file.db()));
    Tebil::ensureVirtualMatrix(file.db(), ScenarioDbTest::repository());
}

} // namespace

TEST(ScenarioFileCreation, MakesTheTablesWithTheirColumnsInOrder)
{
    const NewScenarioDb file;
    // Listed in the order of creation, which is compared as well. INTEGER_NOT_NULL on is_computed
    // is a single type name to SQLite and not a NOT NULL clause, so the entry has no ":nn" and the
    // column accepts NULL.
    const QList<QPair<QString, QString>> expected{
        {"preset_device_spec", "id:INTEGER:pk category:INTEGER:nn vendor_id:INTEGER:nn device_type_id:INTEGER:nn "
                               "model_id:INTEGER:nn system_type:TEXT cluster_setup:TEXT"},
        {"preset_device_spec_component",
         "id:INTEGER:pk device_spec_id:INTEGER:nn component_type:TEXT:nn mount_angle:REAL"},
        {"preset", "id:INTEGER:pk name:TEXT:nn xml:TEXT:nn device_spec_id:INTEGER"},
        {"dsp", "id:INTEGER:pk device_type_id:INTEGER:nn active_preset_id:INTEGER unique_id:INTEGER "
                "model_id:INTEGER:nn=0xffff vendor_id:INTEGER:nn=0xff user_preset:TEXT master_gain:REAL:nn=0 "
                "user_input:INTEGER:nn=1 filter_state:INTEGER local_preset_id:INTEGER factory_preset_ref:TEXT"},
        {"device_dab", "id:INTEGER:pk dab_x:INTEGER:nn dab_y:INTEGER:nn"},
        {"device", "id:INTEGER:pk category:INTEGER:nn name:TEXT:nn dsp_id:INTEGER device_dab_id:INTEGER"},
        {"cuscon_dab", "id:INTEGER:pk ccid:TEXT display_name:TEXT:nn colour:TEXT:nn='#ffffff' "
                       "is_bypass:INTEGER:nn=0"},
        {"cuscon_ctl_dab", "id:INTEGER:pk cuscon_id:INTEGER:nn name:TEXT:nn type:INTEGER:nn is_bypass:INTEGER:nn=0 "
                           "default_value:TEXT:nn dab_x:INTEGER:nn dab_y:INTEGER:nn value:TEXT:nn "
                           "dab_ui_data:TEXT:nn"},
        {"cuscon_conn_dab", "id:INTEGER:pk cuscon_ctl_id:INTEGER:nn device_id:INTEGER:nn address:TEXT:nn"},
        {"line_array_component", "id:INTEGER:pk device_id:INTEGER:nn component_type:TEXT:nn mount_angle:REAL "
                                 "gain:REAL filter_setting:INTEGER"},
        {"listener_object", "id:INTEGER:pk name:TEXT:nn object_type:INTEGER:nn dir_phi:REAL:nn pos_x:REAL:nn "
                            "pos_y:REAL:nn pos_z:REAL:nn colour:TEXT:nn is_computed:INTEGER_NOT_NULL=1 "
                            "mapping_resolution:REAL:nn=0.2"},
        {"listener_object_geometry", "listener_object_id:INTEGER:nn:pk vertex_no:INTEGER:nn:pk pos_x:REAL:nn "
                                     "pos_y:REAL:nn pos_z:REAL:nn"},
        {"listener_object_average", "average_id:INTEGER:nn:pk member_id:INTEGER:nn:pk weight:REAL:nn"},
        {"routing", "id:INTEGER:pk out_device_id:INTEGER:nn out_port_id:TEXT:nn in_device_id:INTEGER:nn "
                    "in_port_id:TEXT:nn connection_type:INTEGER:nn"},
        {"local_parameter", "id:INTEGER:pk device_id:INTEGER component_id:INTEGER parameter_id:TEXT:nn "
                            "value:TEXT:nn"},
        {"auto_eq", "id:INTEGER:pk name:TEXT:nn listener_object_id:INTEGER low_cut_off_filter_char:INTEGER:nn "
                    "low_cut_off_freq:REAL:nn low_cut_off_order:INTEGER:nn high_cut_off_filter_char:INTEGER:nn "
                    "high_cut_off_freq:REAL:nn high_cut_off_order:INTEGER:nn slope_db_octave:REAL:nn "
                    "log_smooth_bw_oct_fraction:REAL:nn max_boost_db:REAL:nn colour:TEXT:nn='#ffffff'"},
        {"auto_eq_biquad", "id:INTEGER:pk auto_eq_id:INTEGER:nn freq:REAL:nn type:INTEGER:nn q:REAL:nn "
                           "gain:REAL:nn is_active:INTEGER:nn"},
        {"device_loudspeaker_system",
         "device_id:INTEGER:pk system_type:TEXT:nn pos_x:REAL:nn pos_y:REAL:nn pos_z:REAL:nn dir_phi:REAL:nn "
         "gain:REAL:nn is_manual_pinpoint:INTEGER pinpoint:INTEGER cluster_setup:TEXT is_mute:INTEGER:nn=0 "
         "auto_eq_id:INTEGER is_solo:INTEGER:nn=0 is_flipped:INTEGER:nn=0"},
        {"scenario", "id:INTEGER:pk file_version:INTEGER:nn name:TEXT:nn description:TEXT temperature:REAL:nn "
                     "coherent_threshold:REAL:nn excitation_spectrum:TEXT:nn system_input_voltage:REAL:nn "
                     "listener_colour_index:INTEGER:nn spectrum_splrange_lo:REAL:nn=60 "
                     "spectrum_splrange_hi:REAL:nn=110 mapping_splrange_lo:REAL:nn=70 "
                     "mapping_splrange_hi:REAL:nn=120 humidity:REAL:nn=60 air_absorption:INTEGER:nn=0 "
                     "file_vendor_id:INTEGER:nn=4 bw_compat_version:INTEGER side_view_resolution:REAL:nn=0.2 "
                     "interpolation_mode:INTEGER:nn=1"},
        {"device_group_devices", "group_id:INTEGER:nn:pk member_id:INTEGER:nn:pk"},
        {"excitation_spectra", "id:INTEGER:pk name:TEXT:nn spk:BLOB:nn offset_ms:REAL:nn "
                               "measurement_voltage:REAL:nn=2.83 measurement_mic_distance:REAL metadata:TEXT"},
        {"preset_fallback", "id:INTEGER:pk primary_preset_id:INTEGER:nn fallback_preset_id:INTEGER:nn "
                            "failure_mode_id:TEXT:nn"},
    };
    // The names are gathered from the expected list, so the column check and both order checks
    // below rest on one source.
    QStringList names;
    for (const auto &table : expected) {
        names.append(table.first);
        EXPECT_EQ(describe(ScenarioDbTest::tableInfo(file.db(), table.first)), table.second) << table.first.toStdString();
    }
    // sqlite_master lists tables in the order they were made. A table that is moved in the
    // creation code, or added without an entry above, fails here.
    EXPECT_EQ(ScenarioDbTest::tableNames(file.db()), names);
    // The list of names offered to other code has to keep the same order as the creation.
    EXPECT_EQ(Tebil::scenarioTableNames(), names);
}

TEST(ScenarioFileCreation, DeclaresTheReferencesAndUniqueClauses)
{
    const NewScenarioDb file;
    // table: "from>table.to/on_delete" for each foreign key.
    const QList<QPair<QString, QStringList>> expected{
        {"preset_device_spec_component", {"device_spec_id>preset_device_spec.id/NO ACTION"}},
        {"preset", {"device_spec_id>preset_device_spec.id/NO ACTION"}},
        {"dsp", {"local_preset_id>preset.id/NO ACTION"}},
        {"device", {"device_dab_id>device_dab./NO ACTION", "dsp_id>dsp.id/NO ACTION"}},
        {"cuscon_ctl_dab", {"cuscon_id>cuscon_dab.id/NO ACTION"}},
        {"cuscon_conn_dab", {"cuscon_ctl_id>cuscon_ctl_dab.id/NO ACTION", "device_id>device.id/CASCADE"}},
        {"line_array_component", {"device_id>device.id/NO ACTION"}},
        {"listener_object_geometry", {"listener_object_id>listener_object.id/NO ACTION"}},
        {"listener_object_average",
         {"average_id>listener_object.id/NO ACTION", "member_id>listener_object.id/CASCADE"}},
        {"routing", {"in_device_id>device.id/NO ACTION", "out_device_id>device.id/NO ACTION"}},
        {"local_parameter", {"component_id>line_array_component.id/NO ACTION", "device_id>device.id/NO ACTION"}},
        {"auto_eq", {"listener_object_id>listener_object.id/SET NULL"}},
        {"auto_eq_biquad", {"auto_eq_id>auto_eq.id/NO ACTION"}},
        {"device_loudspeaker_system", {"auto_eq_id>auto_eq.id/NO ACTION", "device_id>device.id/NO ACTION"}},
        {"device_group_devices", {"group_id>device.id/NO ACTION", "member_id>device.id/NO ACTION"}},
        {"preset_fallback",
         {"fallback_preset_id>preset.id/CASCADE", "primary_preset_id>preset.id/NO ACTION"}},
    };
    for (const auto &table : expected) {
        QSqlQuery query(file.db());
        ASSERT_TRUE(query.exec(QStringLiteral("PRAGMA foreign_key_list(%1);").arg(table.first)));
        QStringList keys;
        while (query.next()) {
            // In a row of foreign_key_list, column 2 is the referenced table, 3 the referring
            // column, 4 the target column and 6 the delete action.
            keys.append(QStringLiteral("%1>%2.%3/%4")
                            .arg(query.value(3).toString(), query.value(2).toString(), query.value(4).toString(),
                                 query.value(6).toString()));
        }
        // SQLite returns the keys in its own order, so they are sorted to match the alphabetical
        // lists above.
        keys.sort();
        EXPECT_EQ(keys, table.second) << table.first.toStdString();
    }

    // ccid and unique_id are unique; a primary preset has one fallback per failure mode.
    file.exec(QStringLiteral("INSERT INTO cuscon_dab(ccid, display_name) VALUES ('a', 'A');\n"
                             "INSERT INTO dsp(device_type_id, unique_id) VALUES (176, 7);\n"
                             "INSERT INTO preset VALUES (2, 'p', '', NULL);\n"
                             "INSERT INTO preset_fallback VALUES (1, 1, 2, 'm');\n"));
    // No id is given here, so a refusal can come only from the unique ccid and not from the
    // primary key.
    EXPECT_FALSE(execOn(file.db(), QStringLiteral("INSERT INTO cuscon_dab(ccid, display_name) VALUES ('a', 'B')")));
    EXPECT_FALSE(execOn(file.db(), QStringLiteral("INSERT INTO dsp(device_type_id, unique_id) VALUES (176, 7)")));
    // The id 2 is new, so the pair of preset 1 and mode 'm' is what gets refused. The next insert
    // uses the same id and presets with mode 'n' and must pass.
    EXPECT_FALSE(execOn(file.db(), QStringLiteral("INSERT INTO preset_fallback VALUES (2, 1, 2, 'm')")));
    EXPECT_TRUE(execOn(file.db(), QStringLiteral("INSERT INTO preset_fallback VALUES (2, 1, 2, 'n')")));
}

TEST(ScenarioFileCreation, WritesTheInitialScenarioRow)
{
    const NewScenarioDb file;
    // The scenario table is read as a singleton, and the statements below have no WHERE clause, so
    // exactly one row is a precondition for all that follows.
    EXPECT_EQ(file.scalar(QStringLiteral("SELECT count(*) FROM scenario")).toInt(), 1);
    struct Expected
    {
        const char *column;
        QVariant value;
        // The storage class SQLite must report for the value, kept apart from the value because a
        // comparison as text cannot tell the number 4 from the text "4".
        const char *storage;
    };
    const QList<Expected> cases{
        {"id", 1, "integer"},
        {"file_version", 25, "integer"},
        {"name", QStringLiteral("My System Setup"), "text"},
        {"description", QStringLiteral(""), "text"},
        {"temperature", 20.0, "real"},
        {"coherent_threshold", 50.0, "real"},
        {"excitation_spectrum", QStringLiteral("4"), "text"},
        {"system_input_voltage", 2.45, "real"},
        {"listener_colour_index", 0, "integer"},
        {"spectrum_splrange_lo", 60.0, "real"},
        {"spectrum_splrange_hi", 110.0, "real"},
        {"mapping_splrange_lo", 70.0, "real"},
        {"mapping_splrange_hi", 120.0, "real"},
        {"humidity", 60.0, "real"},
        {"air_absorption", 0, "integer"},
        {"file_vendor_id", 4, "integer"},
        {"bw_compat_version", QVariant(), "null"},
        {"side_view_resolution", 0.2, "real"},
        {"interpolation_mode", 1, "integer"},
    };
    for (const Expected &c : cases) {
        const QString column = QString::fromLatin1(c.column);
        // This check also separates NULL from empty text: bw_compat_version and description both
        // read as an empty string below, but one is stored as "null" and the other as "text".
        EXPECT_EQ(file.scalar(QStringLiteral("SELECT typeof(%1) FROM scenario").arg(column)).toString(),
                  QString::fromLatin1(c.storage))
            << c.column;
        const QVariant stored = file.scalar(QStringLiteral("SELECT %1 FROM scenario").arg(column));
        EXPECT_EQ(stored.toString(), c.value.toString()) << c.column;
    }
    // The initial row names the columns of the oldest version.
    EXPECT_EQ(file.scalar(QStringLiteral("SELECT typeof(excitation_spectrum) || excitation_spectrum FROM scenario")),
              QStringLiteral("text4"));
}

TEST(ScenarioFileCreation, WritesTheVirtualMatrixRowsOnceAndKeepsExistingOnes)
{
    const NewScenarioDb file;
    // Joining text with NULL gives NULL in SQL, so the columns that may be NULL go through ifnull;
    // otherwise one of them would blank the whole result.
    EXPECT_EQ(file.scalar(QStringLiteral("SELECT id || '|' || category || '|' || name || '|' || "
                                         "ifnull(dsp_id, 'null') || '|' || ifnull(device_dab_id, 'null') FROM device"))
                  .toString(),
              QStringLiteral("1|2|Virtual Matrix|null|null"));
    // The column is declared TEXT, yet the XML is stored as a blob: SQLite's text affinity
    // converts numbers but leaves blobs as they are.
    EXPECT_EQ(file.scalar(QStringLiteral("SELECT id || '|' || name || '|' || typeof(xml) || '|' || "
                                         "ifnull(device_spec_id, 'null') FROM preset"))
                  .toString(),
              QStringLiteral("1|Virtual Matrix Preset|blob|null"));
    const QByteArray xml = file.scalar(QStringLiteral("SELECT xml FROM preset WHERE id=1")).toByteArray();
    // The stored bytes must equal the repository's default preset exactly, with no conversion in
    // between.
    EXPECT_EQ(xml, ScenarioDbTest::repository().defaultPresetXml(Tebil::virtualMatrixConfigType));
    EXPECT_TRUE(xml.startsWith("<?xml")) << xml.left(60).toStdString();

    // Running everything again over the edited rows changes nothing and adds nothing.
    file.exec(QStringLiteral("UPDATE device SET name='Renamed' WHERE id=1;\n"
                             "UPDATE preset SET name='Mine', xml='<x/>' WHERE id=1;\n"
                             "UPDATE scenario SET name='Kept', temperature=30;\n"));
    Tebil::createScenarioTables(file.db());
    Tebil::ensureVirtualMatrix(file.db(), ScenarioDbTest::repository());
    // A bare column beside count(*) is allowed in SQLite and is well defined here because there is
    // one row. A second virtual matrix would turn the leading 1 into 2.
    EXPECT_EQ(file.scalar(QStringLiteral("SELECT count(*) || name FROM device")).toString(), QStringLiteral("1Renamed"));
    EXPECT_EQ(file.scalar(QStringLiteral("SELECT count(*) || name || xml FROM preset")).toString(),
              QStringLiteral("1Mine<x/>"));
    // The whole number 30 was written, but temperature is a REAL column, so it reads back as 30.0.
    EXPECT_EQ(file.scalar(QStringLiteral("SELECT count(*) || name || temperature FROM scenario")).toString(),
              QStringLiteral("1Kept30.0"));
}

TEST(ScenarioFileCreation, ListenerObjectsTakeOneOrNullForIsComputed)
{
    const NewScenarioDb file;
    // The first insert leaves out is_computed and mapping_resolution and so gets their defaults.
    // The second gives NULL explicitly, which a default does not replace.
    file.exec(QStringLiteral(
        "INSERT INTO listener_object(id, name, object_type, dir_phi, pos_x, pos_y, pos_z, colour)"
        " VALUES (1, 'a', 0, 0, 0, 0, 0, '#000');\n"
        "INSERT INTO listener_object VALUES (2, 'b', 0, 0, 0, 0, 0, '#000', NULL, 0.5);\n"));
    EXPECT_EQ(file.scalar(QStringLiteral("SELECT is_computed || '|' || mapping_resolution FROM listener_object WHERE id=1")),
              QStringLiteral("1|0.2"));
    EXPECT_EQ(file.scalar(QStringLiteral("SELECT typeof(is_computed) FROM listener_object WHERE id=2")),
              QStringLiteral("null"));
    // Integer affinity: a numeric text is stored as a number.
    file.exec(QStringLiteral("UPDATE listener_object SET is_computed='0' WHERE id=2;\n"));
    // SQLite derives the affinity from the type name: INTEGER_NOT_NULL contains "INT", so the text
    // '0' is converted and stored as an integer.
    EXPECT_EQ(file.scalar(QStringLiteral("SELECT typeof(is_computed) FROM listener_object WHERE id=2")),
              QStringLiteral("integer"));
}

TEST(ScenarioFileCreation, ForeignKeysCascadeAndProtectAsDeclared)
{
    const NewScenarioDb file;
    // Referenced rows come before the rows that point to them, since enforcement is on and each
    // statement is checked as it ends.
    file.exec(QStringLiteral(
        "INSERT INTO listener_object VALUES (1, 'a', 0, 0, 0, 0, 0, '#000', 1, 0.2);\n"
        "INSERT INTO listener_object VALUES (2, 'b', 0, 0, 0, 0, 0, '#000', 1, 0.2);\n"
        "INSERT INTO listener_object VALUES (3, 'avg', 6, 0, 0, 0, 0, '#000', 1, 0.2);\n"
        "INSERT INTO listener_object_average VALUES (3, 1, 0.5);\n"
        "INSERT INTO listener_object_average VALUES (3, 2, 0.5);\n"
        "INSERT INTO auto_eq(id, name, listener_object_id, low_cut_off_filter_char, low_cut_off_freq,"
        " low_cut_off_order, high_cut_off_filter_char, high_cut_off_freq, high_cut_off_order, slope_db_octave,"
        " log_smooth_bw_oct_fraction, max_boost_db) VALUES (1, 'eq', 1, 0, 20, 2, 0, 20000, 2, 0, 3, 6);\n"
        "INSERT INTO preset VALUES (2, 'primary', '', NULL);\n"
        "INSERT INTO preset VALUES (3, 'fallback', '', NULL);\n"
        "INSERT INTO preset_fallback VALUES (1, 2, 3, 'amp');\n"));

    // One delete sets off two different reactions: the auto_eq row survives with its reference set
    // to NULL, while the average loses the row for member 1 and keeps the one for member 2.
    file.exec(QStringLiteral("DELETE FROM listener_object WHERE id=1;\n"));
    EXPECT_EQ(file.scalar(QStringLiteral("SELECT typeof(listener_object_id) FROM auto_eq")), QStringLiteral("null"));
    EXPECT_EQ(file.scalar(QStringLiteral("SELECT group_concat(member_id) FROM listener_object_average")),
              QStringLiteral("2"));

    QString error;
    // Preset 2 is the primary side of the fallback row, which is declared without an action, so
    // the delete is refused as long as that row exists.
    EXPECT_FALSE(execOn(file.db(), QStringLiteral("DELETE FROM preset WHERE id=2"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("FOREIGN KEY"), Qt::CaseInsensitive)) << error.toStdString();
    // Preset 3 is the fallback side, which cascades: the row goes with it, and after that nothing
    // holds preset 2 any longer.
    file.exec(QStringLiteral("DELETE FROM preset WHERE id=3;\n"));
    EXPECT_EQ(file.scalar(QStringLiteral("SELECT count(*) FROM preset_fallback")).toInt(), 0);
    EXPECT_TRUE(execOn(file.db(), QStringLiteral("DELETE FROM preset WHERE id=2")));
}

TEST(ScenarioFileCreation, AScenarioTableWithoutABasicColumnIsRefusedAndKept)
{
    TempDb file;
    file.exec(QStringLiteral(
        "CREATE TABLE scenario(id INTEGER PRIMARY KEY, file_version INTEGER, name TEXT, description TEXT,"
        " temperature REAL, coherent_threshold REAL, excitation_spectrum TEXT, system_input_voltage REAL);\n"
        "INSERT INTO scenario VALUES (1, 9, 'Mine', '', 20, 50, '1', 2.45);\n"));
    // SQLite keeps the CREATE text of a table and rewrites it on ALTER TABLE, so equal text before
    // and after proves that the table was not touched.
    const QString before = ScenarioDbTest::storedSql(file.db(), QStringLiteral("scenario"));
    try {
        // Must throw. If it returns instead, the FAIL below it records the error, and no value of
        // the refused table may have changed either way.
        Tebil::createScenarioTables(file.db());
        FAIL() << "a scenario table without listener_colour_index was accepted";
    } catch (const Tebil::ScenarioDataInconsistency &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Found inconsistent project data: scenario table misses basic column"));
    }
    EXPECT_EQ(ScenarioDbTest::storedSql(file.db(), QStringLiteral("scenario")), before);
    // One row, the name "Mine" and version 9: the refused file is not stamped with a newer
    // version.
    EXPECT_EQ(file.scalar(QStringLiteral("SELECT count(*) || name || file_version FROM scenario")).toString(),
              QStringLiteral("1Mine9"));
    // The other tables were created before the check.
    EXPECT_EQ(ScenarioDbTest::tableNames(file.db()).size(), 22);
}

namespace {

// One old version to upgrade from. The listed tables must already have their current form in that
// version.
struct UpgradeCase
{
    int version;
    //! Tables of the old file whose stored CREATE text stays as it was.
    QStringList untouched;
};

class ScenarioFileUpgrade : public ::testing::TestWithParam<UpgradeCase>
{
};

} // namespace

// Takes a file of each listed version through the same calls an existing file gets, and compares
// the outcome with a new file table by table.
TEST_P(ScenarioFileUpgrade, EndsWithTheSchemaOfANewFileAndKeepsTheRow)
{
    const UpgradeCase c = GetParam();
    TempDb file;
    file.exec(QStringLiteral("PRAGMA foreign_keys=ON;\n"));
    ScenarioDbTest::buildOldFile(file, c.version);
    // Taken before the upgrade for every table of the old file, although only the tables listed in
    // the case are compared later.
    QMap<QString, QString> sqlBefore;
    for (const QString &table : ScenarioDbTest::tableNames(file.db()))
        sqlBefore.insert(table, ScenarioDbTest::storedSql(file.db(), table));

    openAsApplication(file);

    const NewScenarioDb fresh;
    EXPECT_EQ(ScenarioDbTest::tableNames(file.db()).size(), 22);
    for (const QString &table : Tebil::scenarioTableNames()) {
        // Compared by name and not by position: ALTER TABLE appends its columns at the end, so in
        // an upgraded table they can stand elsewhere than in a new one.
        EXPECT_EQ(ScenarioDbTest::tableInfoByName(file.db(), table), ScenarioDbTest::tableInfoByName(fresh.db(), table))
            << table.toStdString() << " of a file of version " << c.version;
    }
    for (const QString &table : c.untouched)
        EXPECT_EQ(ScenarioDbTest::storedSql(file.db(), table), sqlBefore.value(table)) << table.toStdString();
    // One row, stamped 25, with the name "Old" and the colour index 3 of the old file kept; a new
    // row would have 0 there. The vendor id 4 is the declared default, which files from before
    // that column receive.
    EXPECT_EQ(file.scalar(QStringLiteral("SELECT count(*) || '|' || file_version || '|' || name || '|' || "
                                         "file_vendor_id || '|' || listener_colour_index FROM scenario"))
                  .toString(),
              QStringLiteral("1|25|Old|4|3"));
    // The old file's device table may be empty, so the row of the virtual matrix has to be there
    // after the last call.
    EXPECT_EQ(file.scalar(QStringLiteral("SELECT count(*) FROM device WHERE id=1 AND category=2")).toInt(), 1);
}

// For version 24 even the scenario table counts as untouched, since the new stamp changes its row
// and not its declaration. The version forms the test name, such as "Version9", and gtest needs
// unique names, so a version can be listed only once.
INSTANTIATE_TEST_SUITE_P(
    OldVersions, ScenarioFileUpgrade,
    ::testing::Values(UpgradeCase{0, {"routing", "line_array_component"}},
                      UpgradeCase{4, {"listener_object_geometry"}},
                      UpgradeCase{9, {"routing"}},
                      UpgradeCase{11, {"device_group_devices"}},
                      UpgradeCase{19, {"auto_eq", "auto_eq_biquad"}},
                      UpgradeCase{23, {"dsp", "device_loudspeaker_system"}},
                      UpgradeCase{24,
                                  {"scenario", "excitation_spectra", "listener_object", "dsp", "device", "preset"}}),
    [](const ::testing::TestParamInfo<UpgradeCase> &info) { return "Version" + std::to_string(info.param.version); });

TEST(ScenarioFileUpgradeSteps, AFileOfVersion9ReceivesExactlyTheColumnsOfTheLaterSteps)
{
    TempDb file;
    ScenarioDbTest::buildOldFile(file, 9);
    // Holds the column names by table. They come out of a map sorted by name, which is why the
    // expected lists further down are alphabetical.
    QMap<QString, QStringList> before;
    for (const QString &table : ScenarioDbTest::tableNames(file.db()))
        before.insert(table, ScenarioDbTest::tableInfoByName(file.db(), table).keys());
    // The temporary database lives until the end of this statement, and the text read from it is
    // kept as a copy.
    const QString spectraSqlOfNewFile = ScenarioDbTest::storedSql(NewScenarioDb().db(), QStringLiteral("excitation_spectra"));

    openAsApplication(file);

    QMap<QString, QStringList> added;
    // Walks only the tables the old file had, so tables made by creation do not appear as added
    // columns.
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        for (const QString &column : ScenarioDbTest::tableInfoByName(file.db(), it.key()).keys()) {
            if (!it.value().contains(column))
                added[it.key()].append(column);
        }
    }
    // The columns is_mute, auto_eq_id and is_solo are missing from this list because a file of
    // version 9 already has them. A new upgrade step that adds a column to an old table needs an
    // entry here.
    const QMap<QString, QStringList> expected{
        {"scenario",
         {"air_absorption", "bw_compat_version", "file_vendor_id", "humidity", "interpolation_mode",
          "mapping_splrange_hi", "mapping_splrange_lo", "side_view_resolution", "spectrum_splrange_hi",
          "spectrum_splrange_lo"}},
        {"preset", {"device_spec_id"}},
        {"dsp", {"factory_preset_ref", "local_preset_id"}},
        {"device", {"device_dab_id"}},
        {"device_loudspeaker_system", {"is_flipped"}},
        {"listener_object", {"mapping_resolution"}},
    };
    EXPECT_EQ(added, expected);
    // The spectra table did not exist and was created whole, not altered.
    EXPECT_FALSE(before.contains(QStringLiteral("excitation_spectra")));
    // Equal CREATE text shows more than equal columns would: a table put together by later ALTER
    // statements would have a different text.
    EXPECT_EQ(ScenarioDbTest::storedSql(file.db(), QStringLiteral("excitation_spectra")), spectraSqlOfNewFile);
    // Existing rows take the declared defaults of added columns, here 4 and 60.0. The column
    // bw_compat_version is declared without one and so reads as NULL.
    EXPECT_EQ(file.scalar(QStringLiteral("SELECT file_vendor_id || '|' || humidity || '|' || "
                                         "ifnull(bw_compat_version, 'null') FROM scenario"))
                  .toString(),
              QStringLiteral("4|60.0|null"));
}

TEST(ScenarioFileUpgradeSteps, AFileOfVersion24IsOnlyRestampedAndACurrentOrNewerOneIsLeftAlone)
{
    // For 25 and 27 a scenario table of two columns is enough. No step may run on such a file, and
    // one that did would find neither the tables nor the columns it alters.
    for (const int version : {24, 25, 27}) {
        TempDb file;
        if (version == 24)
            ScenarioDbTest::buildOldFile(file, 24);
        else
            file.exec(QStringLiteral("CREATE TABLE scenario(id INTEGER PRIMARY KEY, file_version INTEGER);\n"
                                     "INSERT INTO scenario VALUES (1, %1);\n")
                          .arg(version));
        QMap<QString, QString> sqlBefore;
        for (const QString &table : ScenarioDbTest::tableNames(file.db()))
            sqlBefore.insert(table, ScenarioDbTest::storedSql(file.db(), table));

        // Calls the upgrade alone and not the full sequence, because creation refuses a scenario
        // table that lacks basic columns.
        Tebil::upgradeScenarioFile(*scenarioRow(file.db()));

        for (auto it = sqlBefore.cbegin(); it != sqlBefore.cend(); ++it)
            EXPECT_EQ(ScenarioDbTest::storedSql(file.db(), it.key()), it.value()) << version;
        // 24 becomes 25, 25 stays, and 27 stays as well: the stamp of a newer file must not be
        // lowered.
        EXPECT_EQ(file.scalar(QStringLiteral("SELECT file_version FROM scenario")).toInt(), qMax(version, 25));
    }
}

TEST(ScenarioFileUpgradeSteps, AStepWhoseColumnExistsAlreadyIsPassedOverWhenItMayFail)
{
    TempDb file;
    // The version stamp of 0 makes the upgrade start with its first step, whatever columns the
    // file has.
    ScenarioDbTest::buildOldFile(file, 0);
    // A file stamped 0 that already has the column of the first step.
    file.exec(QStringLiteral("ALTER TABLE device_loudspeaker_system ADD COLUMN is_mute INTEGER NOT NULL DEFAULT 0;\n"));
    openAsApplication(file);
    EXPECT_EQ(file.scalar(QStringLiteral("SELECT file_version FROM scenario")).toInt(), 25);
    // The column master_gain belongs to a later step, so its presence shows that the upgrade went
    // on after the step it passed over and did not just write the final stamp.
    EXPECT_TRUE(ScenarioDbTest::tableInfoByName(file.db(), QStringLiteral("dsp")).contains(QStringLiteral("master_gain")));
}

// The counterpart of the tolerated step above: here the duplicate column belongs to a step that
// must not fail, so an exception is expected and nothing of the earlier step may remain.
TEST(ScenarioFileUpgradeSteps, AFailingStepUndoesTheWholeUpgrade)
{
    TempDb file;
    ScenarioDbTest::buildOldFile(file, 3);
    // Step 3 adds columns to dsp; step 4 then fails on a column that exists.
    file.exec(QStringLiteral("ALTER TABLE device_loudspeaker_system ADD COLUMN auto_eq_id INTEGER;\n"));
    // Run separately and before the snapshot, so the comparison below covers what the upgrade does
    // and not what creation does.
    Tebil::createScenarioTables(file.db());
    const QMap<QString, ColumnInfo> dspBefore = ScenarioDbTest::tableInfoByName(file.db(), QStringLiteral("dsp"));
    // Kept in a variable, because its own value of the version is checked after the failure.
    const auto row = scenarioRow(file.db());

    try {
        // By the time this throws, step 3 has already altered dsp. SQLite treats ALTER TABLE as
        // part of the transaction, so a rollback can take those columns away again.
        Tebil::upgradeScenarioFile(*row);
        FAIL() << "the upgrade passed over a failing step";
    } catch (const Tebik::DbTransactionFailed &e) {
        // The message carries the failing statement, which tells the step apart from others,
        // followed by SQLite's own reason.
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("DB transaction failed: ALTER TABLE device_loudspeaker_system")))
            << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("duplicate column"))) << e.message().toStdString();
    }
    // The snapshot lacks the columns of step 3, so equality proves that the rollback reached back
    // past the step that failed.
    EXPECT_EQ(ScenarioDbTest::tableInfoByName(file.db(), QStringLiteral("dsp")), dspBefore);
    EXPECT_EQ(file.scalar(QStringLiteral("SELECT file_version FROM scenario")).toInt(), 3);
    // The row object must agree with the file again. If it still held a higher version, code
    // reading it would take the file for upgraded.
    EXPECT_EQ(row->value(QStringLiteral("file_version")).toInt(), 3);
    // No transaction was left open.
    EXPECT_TRUE(file.db().transaction());
    EXPECT_TRUE(file.db().rollback());
}

TEST(ScenarioFileUpgradeSteps, AFileOfVersion19GetsTheSpectraColumnsItLacks)
{
    // The second round starts with metadata already in the table, and both rounds must end with
    // the same set of columns.
    for (const bool hasMetadata : {false, true}) {
        TempDb file;
        ScenarioDbTest::buildOldFile(file, 19);
        // Gives values for the five columns the table has in version 19. The row has to survive
        // while columns are added around it.
        file.exec(QStringLiteral("INSERT INTO excitation_spectra VALUES (1, 'mine', x'00', 0, 2.83);\n"));
        if (hasMetadata)
            file.exec(QStringLiteral("ALTER TABLE excitation_spectra ADD COLUMN metadata TEXT;\n"));
        openAsApplication(file);
        EXPECT_EQ(file.scalar(QStringLiteral("SELECT file_version FROM scenario")).toInt(), 25);
        // Skips the five original columns, which keep their places because new ones are appended.
        // What follows is sorted, since metadata comes first in the round where it was added
        // beforehand.
        QStringList added = Tebil::tableColumnNames(file.db(), QStringLiteral("excitation_spectra")).mid(5);
        added.sort();
        EXPECT_EQ(added, (QStringList{"measurement_mic_distance", "metadata"}));
        // The added distance column has no default, so the existing row reads NULL there;
        // "minenull" joins the kept name with that type.
        EXPECT_EQ(file.scalar(QStringLiteral("SELECT name || typeof(measurement_mic_distance) FROM excitation_spectra")),
                  QStringLiteral("minenull"));
    }
}

TEST(ScenarioFileLayouts, ListTheTablesInCopyOrderWithTheirFirstVersions)
{
    QStringList tables;
    // Writes a layout as table@version, with a star if the table is read whole: "routing@0*"
    // exists from version 0 and is copied without a list of columns.
    for (const Tebil::ScenarioTableLayout &layout : Tebil::scenarioTableLayouts())
        tables.append(QStringLiteral("%1@%2%3").arg(layout.table).arg(layout.firstVersion).arg(layout.isReadWhole() ? "*" : ""));
    // Tables that others refer to come first: preset before dsp, dsp and device_dab before device,
    // device before routing. Rows copied in this order find their targets already present, so a
    // new table belongs after all those it references. This differs from the order of creation.
    EXPECT_EQ(tables,
              (QStringList{"listener_object@0", "listener_object_geometry@0*", "listener_object_average@16*",
                           "auto_eq@0", "auto_eq_biquad@14*", "preset_device_spec@12*",
                           "preset_device_spec_component@12*", "preset@0", "preset_fallback@25*", "dsp@0",
                           "device_dab@20*", "cuscon_dab@20*", "cuscon_ctl_dab@20*", "device@0",
                           "device_loudspeaker_system@0", "line_array_component@0*", "local_parameter@23*",
                           "device_group_devices@11*", "cuscon_conn_dab@20*", "routing@0*", "excitation_spectra@19",
                           "scenario@0"}));
    // The columns follow the order of the layout, which need not be that of the table:
    // listener_object lists object_type before name. Columns of later versions are left out, so
    // device at 19 has no device_dab_id and auto_eq at 2 no colour. A table read whole, such as
    // routing, gives an empty list.
    const struct
    {
        const char *table;
        int version;
        QStringList columns;
    } cases[] = {
        {"dsp", 1, {"id", "device_type_id", "active_preset_id", "unique_id"}},
        {"dsp", 7,
         {"id", "device_type_id", "active_preset_id", "unique_id", "model_id", "vendor_id", "user_preset",
          "master_gain", "user_input", "filter_state"}},
        {"device_loudspeaker_system", 9,
         {"device_id", "system_type", "pos_x", "pos_y", "pos_z", "dir_phi", "gain", "is_manual_pinpoint",
          "pinpoint", "cluster_setup", "is_mute", "auto_eq_id", "is_solo"}},
        {"listener_object", 24,
         {"id", "object_type", "name", "pos_x", "pos_y", "pos_z", "dir_phi", "colour", "is_computed",
          "mapping_resolution"}},
        {"auto_eq", 2,
         {"id", "name", "listener_object_id", "low_cut_off_filter_char", "low_cut_off_freq", "low_cut_off_order",
          "high_cut_off_filter_char", "high_cut_off_freq", "high_cut_off_order", "slope_db_octave",
          "log_smooth_bw_oct_fraction", "max_boost_db"}},
        {"preset", 12, {"id", "name", "xml", "device_spec_id"}},
        {"device", 19, {"id", "category", "name", "dsp_id"}},
        {"routing", 25, {}},
    };
    // The result is used without a null check, so a misspelt table name in the cases would crash
    // here and not fail an expectation.
    for (const auto &c : cases)
        EXPECT_EQ(Tebil::scenarioTableLayout(QString::fromLatin1(c.table))->columnsFor(c.version), c.columns)
            << c.table << " " << c.version;
    // An unknown table gives a null pointer and not an empty layout, so callers have to tell the
    // two apart.
    EXPECT_EQ(Tebil::scenarioTableLayout(QStringLiteral("auto_eq_speakers")), nullptr);
}
