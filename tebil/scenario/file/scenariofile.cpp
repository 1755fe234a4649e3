/*
 * Keeps the SQLite schema of a scenario database as static data and runs the statements that bring
 * a database up to it. The same 22 tables are described twice, by the layouts that tell which file
 * version holds which columns and by the CREATE statements, while the upgrade steps list the
 * columns added between versions; a schema change has to keep all three in agreement. For an
 * existing file the order of calls matters: createScenarioTables supplies whole tables that are
 * missing, upgradeScenarioFile then adds columns to the older ones, and ensureVirtualMatrix relies
 * on the finished preset table. The version the upgrade starts from is the file_version in the
 * scenario row. Failures leave as exceptions, after a commit in creation and after a rollback in
 * the upgrade.
 */
#include "tebil/scenario/file/scenariofile.h"

#include "tebil/db/dberrors.h"
#include "tebil/db/dbfilefunctions.h"
#include "tebil/db/rowfunctions.h"
#include "tebil/db/persistence/sqlsingeltontable.h"
#include "tebil/scenario/file/scenario.h"
#include "tebil/scenario/file/scenariodatainconsistency.h"
#include "tebil/speakerdefs/systems/deviceidentity.h"

#include "tebik/config/deviceconfigrepo.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>

#include <exception>

namespace Tebil {

namespace {

// Defaults written into the statements; the shortest decimal forms.
constexpr double kDefaultResolution = 0.2;
// Used by the CREATE statement and by upgrade step 23 alike, as is the resolution above, so that a
// new file and an upgraded one get the same default.
constexpr int kDefaultInterpolationMode = 1;
// Goes into the CREATE statement alone: excitation_spectra has had measurement_voltage since its
// first version, 19, so no upgrade step adds it.
constexpr double kDefaultMeasurementVoltage = 2.83;
// This value and the next are bound into the first scenario row. They are no column defaults:
// temperature and excitation_spectrum are NOT NULL without a DEFAULT, so an INSERT has to supply
// them.
constexpr double kInitialTemperature = 20.0;
// Bound as an integer, but excitation_spectrum is a TEXT column, so SQLite's column affinity
// stores it as the text '4'.
constexpr int kInitialExcitation = 4;

// Formats a default for pasting into SQL text, because a DEFAULT clause cannot take a bound
// parameter.
QString number(double value)
{
    // QString::number ignores the locale, so the decimal sign is a point, as SQL needs. Six
    // significant digits turn 0.2 into "0.2" and 2.83 into "2.83", where 17 digits would give
    // 0.20000000000000001. A default with more than six digits would be rounded here.
    return QString::number(value, 'g', 6);
}

// Turns a space-separated list of column names into a QStringList, which keeps the layouts below
// readable.
QStringList words(const char *text)
{
    // Doubled or trailing spaces do no harm, as empty parts are dropped. A missing space does:
    // where a literal is continued on the next source line, the first piece must end in a space,
    // or the two names at the seam become one.
    return QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Builds the list behind scenarioTableLayouts(). A column group with first version n belongs to
// the upgrade step with fromVersion n - 1: filter_state of dsp stands under 7 and is added by step
// 6. If the two disagree, a reader asks a file for a column it lacks or passes over one it has.
QList<ScenarioTableLayout> makeLayouts()
{
    // The order is the order of copying a project file; "scenario" comes last.
    const auto whole = [](const char *table, int firstVersion) {
        // The empty group list is what makes isReadWhole() true. A table of this kind that gains a
        // column in a later version has to be changed to explicit groups, since nothing here could
        // tell the older files from the newer ones.
        return ScenarioTableLayout{QString::fromLatin1(table), firstVersion, {}};
    };
    // Every table stands behind the tables its foreign keys name, so rows copied in this order
    // find their parents: listener_object before auto_eq, preset before dsp, dsp and device_dab
    // before device. Within a table the names need not follow the order of the CREATE statement;
    // listener_object lists object_type before name here and after it there. Values therefore have
    // to be matched by name, not by position in the table.
    return {
        {QStringLiteral("listener_object"), 0,
         {{0, words("id object_type name pos_x pos_y pos_z dir_phi colour")},
          {8, words("is_computed")},
          {24, words("mapping_resolution")}}},
        whole("listener_object_geometry", 0),
        whole("listener_object_average", 16),
        {QStringLiteral("auto_eq"), 0,
         {{0, words("id name listener_object_id low_cut_off_filter_char low_cut_off_freq low_cut_off_order "
                    "high_cut_off_filter_char high_cut_off_freq high_cut_off_order slope_db_octave "
                    "log_smooth_bw_oct_fraction max_boost_db")},
          {3, words("colour")}}},
        whole("auto_eq_biquad", 14),
        whole("preset_device_spec", 12),
        whole("preset_device_spec_component", 12),
        {QStringLiteral("preset"), 0, {{0, words("id name xml")}, {12, words("device_spec_id")}}},
        whole("preset_fallback", 25),
        {QStringLiteral("dsp"), 0,
         {{0, words("id device_type_id active_preset_id unique_id")},
          {2, words("model_id vendor_id user_preset")},
          {4, words("master_gain user_input")},
          {7, words("filter_state")},
          {12, words("local_preset_id")},
          {21, words("factory_preset_ref")}}},
        whole("device_dab", 20),
        whole("cuscon_dab", 20),
        whole("cuscon_ctl_dab", 20),
        {QStringLiteral("device"), 0, {{0, words("id category name dsp_id")}, {20, words("device_dab_id")}}},
        {QStringLiteral("device_loudspeaker_system"), 0,
         {{0, words("device_id system_type pos_x pos_y pos_z dir_phi gain is_manual_pinpoint pinpoint "
                    "cluster_setup")},
          {1, words("is_mute")},
          {5, words("auto_eq_id")},
          {9, words("is_solo")},
          {18, words("is_flipped")}}},
        whole("line_array_component", 0),
        whole("local_parameter", 23),
        whole("device_group_devices", 11),
        whole("cuscon_conn_dab", 20),
        whole("routing", 0),
        {QStringLiteral("excitation_spectra"), 19,
         {{0, words("id name spk offset_ms measurement_voltage")},
          {24, words("measurement_mic_distance metadata")}}},
        {QStringLiteral("scenario"), 0,
         {{0, words("id file_version name description temperature coherent_threshold excitation_spectrum "
                    "system_input_voltage listener_colour_index")},
          {10, words("spectrum_splrange_lo spectrum_splrange_hi mapping_splrange_lo mapping_splrange_hi")},
          {13, words("humidity air_absorption")},
          {17, words("file_vendor_id")},
          {22, words("bw_compat_version")},
          {24, words("side_view_resolution interpolation_mode")}}},
    };
}

// The CREATE statements in creation order, each with the table it creates
// (the obsolete table's DROP has none).
QList<QPair<QString, QString>> makeCreateStatements()
{
    // IF NOT EXISTS leaves a table of an older file exactly as it is, so a column added here
    // reaches existing files only through an upgrade step as well. Here too a table follows those
    // it references. Chained arg() calls fill the lowest remaining placeholder first: in
    // "scenario" %1 becomes the vendor id 4, %2 the resolution 0.2 and %3 the interpolation mode
    // 1, so the calls must keep that order.
    return {
        {QStringLiteral("preset_device_spec"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS preset_device_spec(\n"
                        "  id INTEGER PRIMARY KEY,\n"
                        "  category INTEGER NOT NULL,\n"
                        "  vendor_id INTEGER NOT NULL,\n"
                        "  device_type_id INTEGER NOT NULL,\n"
                        "  model_id INTEGER NOT NULL,\n"
                        "  system_type TEXT,\n"
                        "  cluster_setup TEXT);")},
        {QStringLiteral("preset_device_spec_component"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS preset_device_spec_component(\n"
                        "  id INTEGER PRIMARY KEY,\n"
                        "  device_spec_id INTEGER NOT NULL,\n"
                        "  component_type TEXT NOT NULL,\n"
                        "  mount_angle REAL,\n"
                        "  FOREIGN KEY(device_spec_id) REFERENCES preset_device_spec(id));")},
        {QStringLiteral("preset"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS preset(\n"
                        "  id INTEGER PRIMARY KEY,\n"
                        "  name TEXT NOT NULL,\n"
                        "  xml TEXT NOT NULL,\n"
                        "  device_spec_id INTEGER,\n"
                        "  FOREIGN KEY(device_spec_id) REFERENCES preset_device_spec(id));")},
        {QStringLiteral("dsp"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS dsp(\n"
                        "  id INTEGER PRIMARY KEY,\n"
                        "  device_type_id INTEGER NOT NULL,\n"
                        "  active_preset_id INTEGER,\n"
                        "  unique_id INTEGER UNIQUE,\n"
                        "  model_id INTEGER NOT NULL DEFAULT 0xffff,\n"
                        "  vendor_id INTEGER NOT NULL DEFAULT 0xff,\n"
                        "  user_preset TEXT,\n"
                        "  master_gain REAL NOT NULL DEFAULT 0,\n"
                        "  user_input INTEGER NOT NULL DEFAULT 1,\n"
                        "  filter_state INTEGER,\n"
                        "  local_preset_id INTEGER,\n"
                        "  factory_preset_ref TEXT,\n"
                        "  FOREIGN KEY(local_preset_id) REFERENCES preset(id));")},
        {QStringLiteral("device_dab"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS device_dab(\n"
                        "  id INTEGER PRIMARY KEY,\n"
                        "  dab_x INTEGER NOT NULL,\n"
                        "  dab_y INTEGER NOT NULL);")},
        {QStringLiteral("device"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS device(\n"
                        "  id INTEGER PRIMARY KEY,\n"
                        "  category INTEGER NOT NULL,\n"
                        "  name TEXT NOT NULL,\n"
                        "  dsp_id INTEGER,\n"
                        "  device_dab_id INTEGER,\n"
                        "  FOREIGN KEY(dsp_id) REFERENCES dsp(id),\n"
                        "  FOREIGN KEY(device_dab_id) REFERENCES device_dab);")},
        {QStringLiteral("cuscon_dab"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS cuscon_dab(\n"
                        "  id INTEGER PRIMARY KEY,\n"
                        "  ccid TEXT UNIQUE,\n"
                        "  display_name TEXT NOT NULL,\n"
                        "  colour TEXT NOT NULL DEFAULT '#ffffff',\n"
                        "  is_bypass INTEGER NOT NULL DEFAULT 0);")},
        {QStringLiteral("cuscon_ctl_dab"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS cuscon_ctl_dab(\n"
                        "  id INTEGER PRIMARY KEY,\n"
                        "  cuscon_id INTEGER NOT NULL,\n"
                        "  name TEXT NOT NULL,\n"
                        "  type INTEGER NOT NULL,\n"
                        "  is_bypass INTEGER NOT NULL DEFAULT 0,\n"
                        "  default_value TEXT NOT NULL,\n"
                        "  dab_x INTEGER NOT NULL,\n"
                        "  dab_y INTEGER NOT NULL,\n"
                        "  value TEXT NOT NULL,\n"
                        "  dab_ui_data TEXT NOT NULL,\n"
                        "  FOREIGN KEY(cuscon_id) REFERENCES cuscon_dab(id));")},
        {QStringLiteral("cuscon_conn_dab"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS cuscon_conn_dab(\n"
                        "  id INTEGER PRIMARY KEY,\n"
                        "  cuscon_ctl_id INTEGER NOT NULL,\n"
                        "  device_id INTEGER NOT NULL,\n"
                        "  address TEXT NOT NULL,\n"
                        "  FOREIGN KEY(cuscon_ctl_id) REFERENCES cuscon_ctl_dab(id),\n"
                        "  FOREIGN KEY(device_id) REFERENCES device(id) ON DELETE CASCADE);")},
        {QStringLiteral("line_array_component"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS line_array_component(\n"
                        "  id INTEGER PRIMARY KEY,\n"
                        "  device_id INTEGER NOT NULL,\n"
                        "  component_type TEXT NOT NULL,\n"
                        "  mount_angle REAL,\n"
                        "  gain REAL,\n"
                        "  filter_setting INTEGER,\n"
                        "  FOREIGN KEY(device_id) REFERENCES device(id));")},
        {QStringLiteral("listener_object"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS listener_object(\n"
                        "  id INTEGER PRIMARY KEY,\n"
                        "  name TEXT NOT NULL,\n"
                        "  object_type INTEGER NOT NULL,\n"
                        "  dir_phi REAL NOT NULL,\n"
                        "  pos_x REAL NOT NULL,\n"
                        "  pos_y REAL NOT NULL,\n"
                        "  pos_z REAL NOT NULL,\n"
                        "  colour TEXT NOT NULL,\n"
                        "  is_computed INTEGER_NOT_NULL DEFAULT 1,\n"
                        "  mapping_resolution REAL NOT NULL DEFAULT %1);")
             .arg(number(kDefaultResolution))},
        {QStringLiteral("listener_object_geometry"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS listener_object_geometry(\n"
                        "  listener_object_id INTEGER NOT NULL,\n"
                        "  vertex_no INTEGER NOT NULL,\n"
                        "  pos_x REAL NOT NULL,\n"
                        "  pos_y REAL NOT NULL,\n"
                        "  pos_z REAL NOT NULL,\n"
                        "  FOREIGN KEY(listener_object_id) REFERENCES listener_object(id),\n"
                        "  PRIMARY KEY(listener_object_id, vertex_no));")},
        {QStringLiteral("listener_object_average"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS listener_object_average(\n"
                        "  average_id INTEGER NOT NULL,\n"
                        "  member_id INTEGER NOT NULL,\n"
                        "  weight REAL NOT NULL,\n"
                        "  FOREIGN KEY(average_id) REFERENCES listener_object(id),\n"
                        "  FOREIGN KEY(member_id) REFERENCES listener_object(id) ON DELETE CASCADE,\n"
                        "  PRIMARY KEY(average_id, member_id));")},
        {QStringLiteral("routing"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS routing(\n"
                        "  id INTEGER PRIMARY KEY,\n"
                        "  out_device_id INTEGER NOT NULL,\n"
                        "  out_port_id TEXT NOT NULL,\n"
                        "  in_device_id INTEGER NOT NULL,\n"
                        "  in_port_id TEXT NOT NULL,\n"
                        "  connection_type INTEGER NOT NULL,\n"
                        "  FOREIGN KEY(out_device_id) REFERENCES device(id),\n"
                        "  FOREIGN KEY(in_device_id) REFERENCES device(id));")},
        {QStringLiteral("local_parameter"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS local_parameter(\n"
                        "  id INTEGER PRIMARY KEY,\n"
                        "  device_id INTEGER,\n"
                        "  component_id INTEGER,\n"
                        "  parameter_id TEXT NOT NULL,\n"
                        "  value TEXT NOT NULL,\n"
                        "  FOREIGN KEY(device_id) REFERENCES device(id),\n"
                        "  FOREIGN KEY(component_id) REFERENCES line_array_component(id));")},
        {QStringLiteral("auto_eq"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS auto_eq(\n"
                        "  id INTEGER PRIMARY KEY,\n"
                        "  name TEXT NOT NULL,\n"
                        "  listener_object_id INTEGER,\n"
                        "  low_cut_off_filter_char INTEGER NOT NULL,\n"
                        "  low_cut_off_freq REAL NOT NULL,\n"
                        "  low_cut_off_order INTEGER NOT NULL,\n"
                        "  high_cut_off_filter_char INTEGER NOT NULL,\n"
                        "  high_cut_off_freq REAL NOT NULL,\n"
                        "  high_cut_off_order INTEGER NOT NULL,\n"
                        "  slope_db_octave REAL NOT NULL,\n"
                        "  log_smooth_bw_oct_fraction REAL NOT NULL,\n"
                        "  max_boost_db REAL NOT NULL,\n"
                        "  colour TEXT NOT NULL DEFAULT '#ffffff',\n"
                        "  FOREIGN KEY(listener_object_id) REFERENCES listener_object(id) ON DELETE SET NULL);")},
        {QStringLiteral("auto_eq_biquad"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS auto_eq_biquad(\n"
                        "  id INTEGER PRIMARY KEY,\n"
                        "  auto_eq_id INTEGER NOT NULL,\n"
                        "  freq REAL NOT NULL,\n"
                        "  type INTEGER NOT NULL,\n"
                        "  q REAL NOT NULL,\n"
                        "  gain REAL NOT NULL,\n"
                        "  is_active INTEGER NOT NULL,\n"
                        "  FOREIGN KEY(auto_eq_id) REFERENCES auto_eq(id));")},
        {QStringLiteral("device_loudspeaker_system"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS device_loudspeaker_system(\n"
                        "  device_id INTEGER PRIMARY KEY,\n"
                        "  system_type TEXT NOT NULL,\n"
                        "  pos_x REAL NOT NULL,\n"
                        "  pos_y REAL NOT NULL,\n"
                        "  pos_z REAL NOT NULL,\n"
                        "  dir_phi REAL NOT NULL,\n"
                        "  gain REAL NOT NULL,\n"
                        "  is_manual_pinpoint INTEGER,\n"
                        "  pinpoint INTEGER,\n"
                        "  cluster_setup TEXT,\n"
                        "  is_mute INTEGER NOT NULL DEFAULT 0,\n"
                        "  auto_eq_id INTEGER,\n"
                        "  is_solo INTEGER NOT NULL DEFAULT 0,\n"
                        "  is_flipped INTEGER NOT NULL DEFAULT 0,\n"
                        "  FOREIGN KEY(device_id) REFERENCES device(id),\n"
                        "  FOREIGN KEY(auto_eq_id) REFERENCES auto_eq(id));")},
        {QString(), QStringLiteral("DROP TABLE IF EXISTS auto_eq_speakers;")},
        {QStringLiteral("scenario"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS scenario(\n"
                        "  id INTEGER PRIMARY KEY,\n"
                        "  file_version INTEGER NOT NULL,\n"
                        "  name TEXT NOT NULL,\n"
                        "  description TEXT,\n"
                        "  temperature REAL NOT NULL,\n"
                        "  coherent_threshold REAL NOT NULL,\n"
                        "  excitation_spectrum TEXT NOT NULL,\n"
                        "  system_input_voltage REAL NOT NULL,\n"
                        "  listener_colour_index INTEGER NOT NULL,\n"
                        "  spectrum_splrange_lo REAL NOT NULL DEFAULT 60,\n"
                        "  spectrum_splrange_hi REAL NOT NULL DEFAULT 110,\n"
                        "  mapping_splrange_lo REAL NOT NULL DEFAULT 70,\n"
                        "  mapping_splrange_hi REAL NOT NULL DEFAULT 120,\n"
                        "  humidity REAL NOT NULL DEFAULT 60,\n"
                        "  air_absorption INTEGER NOT NULL DEFAULT 0,\n"
                        "  file_vendor_id INTEGER NOT NULL DEFAULT %1,\n"
                        "  bw_compat_version INTEGER,\n"
                        "  side_view_resolution REAL NOT NULL DEFAULT %2,\n"
                        "  interpolation_mode INTEGER NOT NULL DEFAULT %3);")
             .arg(scenarioOwnVendorId)
             .arg(number(kDefaultResolution))
             .arg(kDefaultInterpolationMode)},
        {QStringLiteral("device_group_devices"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS device_group_devices(\n"
                        "  group_id INTEGER NOT NULL,\n"
                        "  member_id INTEGER NOT NULL,\n"
                        "  FOREIGN KEY(group_id) REFERENCES device(id),\n"
                        "  FOREIGN KEY(member_id) REFERENCES device(id),\n"
                        "  PRIMARY KEY(group_id, member_id));")},
        {QStringLiteral("excitation_spectra"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS excitation_spectra(\n"
                        "  id INTEGER PRIMARY KEY,\n"
                        "  name TEXT NOT NULL,\n"
                        "  spk BLOB NOT NULL,\n"
                        "  offset_ms REAL NOT NULL,\n"
                        "  measurement_voltage REAL NOT NULL DEFAULT %1,\n"
                        "  measurement_mic_distance REAL,\n"
                        "  metadata TEXT);")
             .arg(number(kDefaultMeasurementVoltage))},
        {QStringLiteral("preset_fallback"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS preset_fallback(\n"
                        "  id INTEGER PRIMARY KEY,\n"
                        "  primary_preset_id INTEGER NOT NULL,\n"
                        "  fallback_preset_id INTEGER NOT NULL,\n"
                        "  failure_mode_id TEXT NOT NULL,\n"
                        "  FOREIGN KEY(primary_preset_id) REFERENCES preset(id),\n"
                        "  FOREIGN KEY(fallback_preset_id) REFERENCES preset(id) ON DELETE CASCADE,\n"
                        "  UNIQUE(primary_preset_id, failure_mode_id));")},
    };
}

// The list is built at the first call and kept for the rest of the run, so the reference stays
// valid. scenarioTableNames() and scenarioCreateStatements() both draw from it, which keeps names
// and statements in step.
const QList<QPair<QString, QString>> &createStatements()
{
    static const QList<QPair<QString, QString>> statements = makeCreateStatements();
    return statements;
}

// One step of the upgrade, from its version to the next.
struct UpgradeStep
{
    // The version a file has before the step; afterwards it has the columns of fromVersion + 1. No
    // number is written in between, the file is stamped once when all steps are through.
    int fromVersion;
    // A step whose columns may already exist runs its statements without
    // looking at the result; any other stops the upgrade at a failure.
    bool mayFail;
    // Run in this order, one query for each entry, as a query executes a single SQL statement.
    QStringList statements;
};

// Builds the steps in ascending order, which runUpgradeSteps depends on because it walks the list
// from the top. A version without an entry needs no new column in an existing table: 24 is absent
// since version 25 brings preset_fallback, a whole table that createScenarioTables makes.
QList<UpgradeStep> makeUpgradeSteps()
{
    // SQLite adds a NOT NULL column to an existing table only with a default other than NULL,
    // which the old rows then show; this is why the NOT NULL columns here carry one. The columns
    // with a REFERENCES clause have no default, so old rows hold NULL and refer to nothing. The
    // defaults repeat those of the CREATE statements and have to be changed together with them.
    return {
        {0, true, {QStringLiteral("ALTER TABLE device_loudspeaker_system ADD COLUMN is_mute INTEGER NOT NULL DEFAULT 0;")}},
        {1, true,
         {QStringLiteral("ALTER TABLE dsp ADD COLUMN model_id INTEGER NOT NULL DEFAULT 0xffff;"),
          QStringLiteral("ALTER TABLE dsp ADD COLUMN vendor_id INTEGER NOT NULL DEFAULT 0xff;"),
          QStringLiteral("ALTER TABLE dsp ADD COLUMN user_preset TEXT;")}},
        {2, true, {QStringLiteral("ALTER TABLE auto_eq ADD COLUMN colour TEXT NOT NULL DEFAULT '#ffffff';")}},
        {3, true,
         {QStringLiteral("ALTER TABLE dsp ADD COLUMN master_gain REAL NOT NULL DEFAULT 0;"),
          QStringLiteral("ALTER TABLE dsp ADD COLUMN user_input INTEGER NOT NULL DEFAULT 1;")}},
        {4, false,
         {QStringLiteral("ALTER TABLE device_loudspeaker_system ADD COLUMN auto_eq_id INTEGER REFERENCES auto_eq(id);")}},
        {6, false, {QStringLiteral("ALTER TABLE dsp ADD COLUMN filter_state INTEGER;")}},
        {7, false, {QStringLiteral("ALTER TABLE listener_object ADD COLUMN is_computed INTEGER_NOT_NULL DEFAULT 1;")}},
        {8, true,
         {QStringLiteral("ALTER TABLE device_loudspeaker_system ADD COLUMN is_solo INTEGER NOT NULL DEFAULT 0;")}},
        {9, true,
         {QStringLiteral("ALTER TABLE scenario ADD COLUMN spectrum_splrange_lo REAL NOT NULL DEFAULT 60"),
          QStringLiteral("ALTER TABLE scenario ADD COLUMN spectrum_splrange_hi REAL NOT NULL DEFAULT 110"),
          QStringLiteral("ALTER TABLE scenario ADD COLUMN mapping_splrange_lo REAL NOT NULL DEFAULT 70"),
          QStringLiteral("ALTER TABLE scenario ADD COLUMN mapping_splrange_hi REAL NOT NULL DEFAULT 120")}},
        {11, false,
         {QStringLiteral("ALTER TABLE preset\n"
                         "  ADD COLUMN device_spec_id INTEGER\n"
                         "  REFERENCES preset_device_spec(id);"),
          QStringLiteral("ALTER TABLE dsp\n"
                         "  ADD COLUMN local_preset_id INTEGER\n"
                         "  REFERENCES preset(id);")}},
        {12, false,
         {QStringLiteral("ALTER TABLE scenario ADD COLUMN humidity REAL NOT NULL DEFAULT 60;"),
          QStringLiteral("ALTER TABLE scenario ADD COLUMN air_absorption INTEGER NOT NULL DEFAULT 0;")}},
        {16, false,
         {QStringLiteral("ALTER TABLE scenario ADD COLUMN file_vendor_id INTEGER NOT NULL DEFAULT %1;")
              .arg(scenarioOwnVendorId)}},
        {17, true,
         {QStringLiteral("ALTER TABLE device_loudspeaker_system ADD COLUMN is_flipped INTEGER NOT NULL DEFAULT 0;")}},
        {19, false, {QStringLiteral("ALTER TABLE device ADD COLUMN device_dab_id INTEGER REFERENCES device_dab(id);")}},
        {20, false, {QStringLiteral("ALTER TABLE dsp ADD COLUMN factory_preset_ref TEXT;")}},
        {21, true, {QStringLiteral("ALTER TABLE scenario ADD COLUMN bw_compat_version INTEGER")}},
        {23, false,
         {QStringLiteral("ALTER TABLE scenario ADD COLUMN side_view_resolution REAL NOT NULL DEFAULT %1")
              .arg(number(kDefaultResolution)),
          QStringLiteral("ALTER TABLE scenario ADD COLUMN interpolation_mode INTEGER NOT NULL DEFAULT %1")
              .arg(kDefaultInterpolationMode),
          QStringLiteral("ALTER TABLE listener_object ADD COLUMN mapping_resolution REAL NOT NULL DEFAULT %1;")
              .arg(number(kDefaultResolution))}},
    };
}

// Built once like the CREATE statements; the steps depend on constants alone, not on the database
// being upgraded.
const QList<UpgradeStep> &upgradeSteps()
{
    static const QList<UpgradeStep> steps = makeUpgradeSteps();
    return steps;
}

// Runs one schema statement inside the transaction of upgradeScenarioFile. mayFail decides whether
// an error is passed over or ends the upgrade with an exception.
void runStatement(const QSqlDatabase &db, const QString &statement, bool mayFail)
{
    // A fresh query for each statement, destroyed on return, so that no earlier statement is still
    // open on the connection when the next one changes the schema or the transaction commits.
    QSqlQuery query(db);
    if (mayFail) {
        // A duplicate column makes SQLite refuse this one statement and leaves the transaction
        // open. In step 1 a dsp table that already has model_id still gets vendor_id and
        // user_preset from the two statements that follow.
        query.exec(statement);
        return;
    }
    // SQLite refuses an ALTER TABLE that cannot succeed already while preparing it.
    if (!query.prepare(statement))
        throw Tebik::DbTransactionFailed(Tebik::failedQueryDetail(query));
    // Preparing has succeeded here, so what can still go wrong is the execution itself, for
    // instance a locked or full database.
    execOrThrow(query);
}

// Files of version 19 to 23 have the spectra table without these columns; a
// table that creation just made whole has them already.
void addMissingExcitationSpectraColumns(const QSqlDatabase &db)
{
    // Asking for the columns first, instead of letting the ALTER fail quietly, keeps real errors
    // visible: both statements below run with mayFail false. A file of version 20 gets both
    // columns. One of version 18 had no such table, so creation made it complete and nothing is
    // added. Were the table absent altogether, the list would be empty and the first ALTER would
    // throw.
    const QStringList present = tableColumnNames(db, QStringLiteral("excitation_spectra"));
    if (!present.contains(QStringLiteral("measurement_mic_distance")))
        runStatement(db, QStringLiteral("ALTER TABLE excitation_spectra ADD COLUMN measurement_mic_distance REAL;"),
                     false);
    // The list read above still serves, as adding measurement_mic_distance does not change whether
    // metadata is there.
    if (!present.contains(QStringLiteral("metadata")))
        runStatement(db, QStringLiteral("ALTER TABLE excitation_spectra ADD COLUMN metadata TEXT;"), false);
}

// Applies, in list order, the steps a file of fromVersion still lacks. It neither opens a
// transaction nor writes the version; upgradeScenarioFile does both around it.
void runUpgradeSteps(const QSqlDatabase &db, int fromVersion)
{
    for (const UpgradeStep &step : upgradeSteps()) {
        // A step counts from the version it starts at, so equality runs it: a file of version 12
        // runs the steps 12, 16, 17, 19, 20, 21 and 23. One of version 24 runs none and is just
        // stamped with the new version.
        if (step.fromVersion < fromVersion)
            continue;
        for (const QString &statement : step.statements)
            runStatement(db, statement, step.mayFail);
        // The second half of step 23, kept out of the statement list because it depends on what
        // the table holds. It applies to every file of version 23 or older, since all of them pass
        // this step.
        if (step.fromVersion == 23)
            addMissingExcitationSpectraColumns(db);
    }
}

} // namespace

// Collects the column groups a version has reached, in the order of the list. It does not look at
// firstVersion: for excitation_spectra and version 10 it returns the five columns of group 0,
// although that table starts at 19. Callers therefore have to ask existsIn() first.
QStringList ScenarioTableLayout::columnsFor(int fileVersion) const
{
    QStringList columns;
    for (const auto &group : columnGroups) {
        // For dsp and version 4 the groups 0, 2 and 4 pass, giving 4 + 3 + 2 = 9 names, while
        // filter_state from group 7 stays out. A version above the highest group gets all columns.
        if (group.first <= fileVersion)
            columns += group.second;
    }
    return columns;
}

// The list is constant and lives as long as the program, which is what allows
// scenarioTableLayout() to hand out pointers into it.
const QList<ScenarioTableLayout> &scenarioTableLayouts()
{
    static const QList<ScenarioTableLayout> layouts = makeLayouts();
    return layouts;
}

// Finds a layout by table name. The pointer refers to an element of the static list, so it stays
// valid and must not be deleted.
const ScenarioTableLayout *scenarioTableLayout(const QString &table)
{
    for (const ScenarioTableLayout &layout : scenarioTableLayouts()) {
        // An exact comparison that minds upper and lower case, unlike SQLite's own table names:
        // "Preset" finds nothing here.
        if (layout.table == table)
            return &layout;
    }
    return nullptr;
}

// Takes the names out of the CREATE list. This order differs from the copying order of
// scenarioTableLayouts(), where "scenario" is last; here three tables follow it.
QStringList scenarioTableNames()
{
    QStringList names;
    for (const auto &statement : createStatements()) {
        // The DROP entry has an empty name and is left out, so this list has 22 entries against 23
        // of scenarioCreateStatements(). From that entry on, the indexes of the two lists no
        // longer match.
        if (!statement.first.isEmpty())
            names.append(statement.first);
    }
    return names;
}

// Returns the statement halves of the pairs, including the DROP, for createTablesAndFirstRow to
// run from first to last.
QStringList scenarioCreateStatements()
{
    QStringList statements;
    for (const auto &statement : createStatements())
        statements.append(statement.second);
    return statements;
}

// Lets creation and upgrade look at the schema a file really has, whatever its version number
// says. A name that is refused, a query that fails and a table that does not exist all give an
// empty list, so a caller cannot tell these cases apart.
QStringList tableColumnNames(const QSqlDatabase &db, const QString &table)
{
    QStringList names;
    if (!Tebik::isPlainSqlName(table))
        return names;
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("PRAGMA table_info(%1);").arg(table)))
        return names;
    while (query.next())
        names.append(query.value(1).toString());
    return names;
}

namespace {

// The work of createScenarioTables without its transaction. It can run on a file that is already
// complete: existing tables are skipped and an existing scenario row ends it early.
void createTablesAndFirstRow(const QSqlDatabase &db)
{
    for (const QString &statement : scenarioCreateStatements()) {
        QSqlQuery query(db);
        // The result is not looked at here. If "scenario" could not be created, the column check
        // below notices, because the list of present columns is then empty.
        query.exec(statement);
    }

    // Read after the CREATE statements, so it shows either the table just made or the one an older
    // file brought along.
    const QStringList present = tableColumnNames(db, QStringLiteral("scenario"));
    const QStringList basic = Scenario::basicColumns();
    // "id" is added by hand because the basic columns do not contain it, as the INSERT below shows
    // too. Later columns such as humidity are not asked for: a file older than version 13 lacks
    // them rightly at this point and gets them in the upgrade.
    for (const QString &column : QStringList{QStringLiteral("id")} + basic) {
        if (!present.contains(column))
            throw ScenarioDataInconsistency(QStringLiteral("scenario table misses basic column"));
    }

    QSqlQuery count(db);
    // An existing row must stay untouched. It carries the file's own file_version, from which
    // upgradeScenarioFile works out the steps; a second row or a fresh stamp would hide that the
    // file is old.
    if (!isTableEmpty(count, QStringLiteral("scenario")))
        return;
    QSqlQuery insert(db);
    // The eight values after the id are matched by position to Scenario::basicColumns(), so that
    // list must keep its length and order: version, name, empty description, temperature,
    // threshold 50, excitation, voltage 2.45 and colour index 0. Columns not named take their
    // defaults, for example 60 for humidity and NULL for bw_compat_version.
    insert.prepare(QStringLiteral("INSERT INTO scenario(id,%1)\nVALUES (1, ?, 'My System Setup', '', ?, 50, ?, 2.45, 0);")
                       .arg(basic.join(QLatin1Char(','))));
    // The row starts at the current version, so upgradeScenarioFile returns at once for a new
    // file.
    insert.addBindValue(scenarioFileVersion);
    insert.addBindValue(kInitialTemperature);
    insert.addBindValue(kInitialExcitation);
    execOrThrow(insert);
}

} // namespace

// Wraps createTablesAndFirstRow in a transaction and carries an exception across the commit, so
// that the tables made before a failure are kept and the caller still learns of it.
void createScenarioTables(const QSqlDatabase &db)
{
    // One transaction: on their own, each of the statements of a new file
    // would be a commit of its own, with its journal and syncs. What ran is
    // committed also when a step fails, as it was statement by statement.
    QSqlDatabase connection = db;
    // False when no transaction could be started, for instance because the caller already has one
    // open on this connection. The statements then run all the same, and committing is left to
    // whoever opened it.
    const bool own = connection.transaction();
    std::exception_ptr failure;
    try {
        createTablesAndFirstRow(db);
    } catch (...) {
        // Held back instead of passed on, because leaving here would skip the commit below. The
        // pointer keeps the exception with its original type.
        failure = std::current_exception();
    }
    // The error text is read before the rollback, which is a further operation on the connection
    // and may replace it. After a failed commit the rollback ends the transaction, so that a later
    // one can start.
    if (own && !connection.commit()) {
        const QString error = connection.lastError().text();
        connection.rollback();
        // An exception from the creation itself takes precedence over the commit error, since it
        // tells the first cause.
        if (!failure)
            throw Tebik::DbTransactionFailed(QStringLiteral("Failed creating the scenario tables: %1").arg(error));
    }
    // Reached after the commit, or after its rollback. The caller gets the same exception type
    // that was thrown, so ScenarioDataInconsistency and DbTransactionFailed stay distinguishable.
    if (failure)
        std::rethrow_exception(failure);
}

// Adds columns only, so the whole tables that newer versions brought must exist before the call. A
// file of version 18 without a preceding createScenarioTables has no excitation_spectra, and step
// 23 would throw and undo the upgrade.
void upgradeScenarioFile(Tebik::SqlSingeltonTable &scenario)
{
    // toInt() gives 0 for a value that cannot be read as a number, and such a file is taken
    // through all steps from the first.
    const int version = scenario.value(QStringLiteral("file_version")).toInt();
    // Also holds for a file of a newer version, which keeps its higher number: stamping it with 25
    // would make it claim an older schema than it has.
    if (version >= scenarioFileVersion)
        return;
    if (version < 0) {
        qWarning() << "Can't migrate scenrio from fileVersion" << version;
        return;
    }
    qDebug() << "Migrating scenario FileVersion" << version << "to" << scenarioFileVersion << "...";

    // A copy of the handle refers to the same connection, so this transaction covers both the
    // steps and the write through the row object.
    QSqlDatabase db = scenario.database();
    // Other than in creation, failing to start is an error here. Without a transaction of its own
    // the function could not take back the steps already run, and an outer one would be rolled
    // back along with the caller's work.
    if (!db.transaction())
        throw Tebik::DbTransactionFailed(QStringLiteral("Failed starting the scenario upgrade: %1")
                                             .arg(db.lastError().text()));
    try {
        // SQLite's ALTER TABLE takes part in transactions, so columns added by early steps vanish
        // again if a later one throws.
        runUpgradeSteps(db, version);
        // Stamped after the steps and in the same transaction, so the number and the columns
        // become visible together or not at all.
        scenario.setValue(QStringLiteral("file_version"), scenarioFileVersion);
        // The row object only logs a failed write; a file left at its old
        // version would run the same steps again and fail on the next start.
        if (scenario.value(QStringLiteral("file_version")).toInt() != scenarioFileVersion)
            throw Tebik::DbTransactionFailed(QStringLiteral("Failed stamping the scenario version %1")
                                                 .arg(scenarioFileVersion));
    } catch (...) {
        // Catches every kind of exception, from the steps as well as from the version check, so
        // the transaction is closed on each failing path before the exception goes on.
        db.rollback();
        // The rollback returns the file to its old version, but the row object may still hold the
        // new one. Dropping its cached values keeps later reads from reporting version 25 for a
        // file that is, say, at 12.
        scenario.clearCache();
        throw;
    }
    if (!db.commit()) {
        // Fetched before the rollback for the same reason as in createScenarioTables: the next
        // operation may replace the connection's last error.
        const QString error = db.lastError().text();
        qCritical() << "Scenario upgrade failed:" << error;
        db.rollback();
        // The cached version has to go here too, as the exception below is thrown outside the try
        // block and does not pass through its handler.
        scenario.clearCache();
        throw Tebik::DbTransactionFailed(QStringLiteral("Scenario upgrade failed: %1").arg(error));
    }
}

// Can be called at every start. Rows that exist are kept with whatever they contain, and if the
// second insert fails, a later call adds the preset while passing over the device.
void ensureVirtualMatrix(const QSqlDatabase &db, const Tebik::DeviceConfigRepo &repository)
{
    QSqlQuery device(db);
    // A row whose id is taken makes the insert a silent no-op rather than an error. The columns
    // not named, dsp_id and device_dab_id, stay NULL, so this device refers to no dsp row.
    device.prepare(QStringLiteral("INSERT OR IGNORE INTO device(id, category, name) VALUES (?, ?, 'Virtual Matrix');"));
    device.addBindValue(virtualMatrixRowId);
    // The enumerator is turned into a plain int because category is an INTEGER column.
    device.addBindValue(int(DeviceIdentity::VirtualMatrix));
    execOrThrow(device);

    QSqlQuery preset(db);
    // There is no column list, so the four values fill id, name, xml and device_spec_id by
    // position and their number must equal that of the table's columns. A file older than version
    // 12 has just three until step 11 has run, and SQLite would refuse the statement; the upgrade
    // has to come first. A column added to preset later needs a change here as well.
    preset.prepare(QStringLiteral("INSERT OR IGNORE INTO preset VALUES (?, 'Virtual Matrix Preset', ?, NULL);"));
    // The same id as the device row, but in another table; no foreign key ties the two together,
    // so the shared constant is the link.
    preset.addBindValue(virtualMatrixRowId);
    // Bound as bytes, so the row's xml has the storage class BLOB.
    preset.addBindValue(repository.defaultPresetXml(virtualMatrixConfigType));
    execOrThrow(preset);
}

} // namespace Tebil
