/*
 * Owns one SQLite connection to a project file and the settings, demo device, preset and
 * measurement objects working on it. A working project is opened, given its tables, modelled,
 * migrated and filled in that order, while a read-only open checks the file first and builds what
 * its status permits. Loading replaces the content from an attached file in one transaction and
 * drops cached rows, as its SQL goes past the row objects. Exporting fills a separate database and
 * stores a digest that is later computed again from the exported file, so both sides must feed the
 * same bytes in the same order.
 */
#include "tebil/db/dbmanager.h"

#include "tebik/config/devicefamily.h"

#include "tebil/db/models/binarypresetlistsqlmodel.h"
#include "tebil/db/databaseexport.h"
#include "tebil/db/brandmapsource.h"
#include "tebil/db/dbfilefunctions.h"
#include "tebil/db/models/defaultflatmeasurementlistmodel.h"
#include "tebil/db/persistence/demodevicesingletontable.h"
#include "tebil/db/models/hmxppresetlistsqlmodel.h"
#include "tebil/db/presetcontextdbman.h"
#include "tebil/db/projectsettings.h"
#include "tebil/db/rowfunctions.h"

#include "tebik/binpreset/binaryconverter.h"
#include "tebik/binpreset/binaryexceptions.h"
#include "tebik/config/amplifiercharacteristic.h"
#include "tebik/config/presetcipher.h"
#include "tebik/config/presetxmlwriter.h"
#include "tebik/preset/util/appdatadir.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/util/exception.h"
#include "tebik/preset/util/numericconstants.h"
#include "tebik/config/deviceconfigrepo.h"
#include "tebik/config/sharedpresetfunctions.h"
#include "tebik/preset/device/devicetypeconstants.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDebug>
#include <QJsonDocument>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

namespace Tebil {

namespace {

// Empty but not null: a null text binds as NULL.
const QString kDefaultModelName = QStringLiteral("");
// Serves as the column default of vendor_id and as the value of the first settings row, so
// migrated and new files start with the same vendor.
constexpr int kDefaultVendorId = 255;
// Goes into SQL text as a literal and needs a decimal point in every locale; QString::number gives
// "2.83" whatever the user's settings are.
const QString kVoltageDefault = QString::number(2.83, 'g', 6);

// Numbers the connections of openReadOnly, so that several files can be open for reading at once
// without one taking over another's connection name.
int gReadOnlyCounter = 0;

// Turns the parsed project configuration into the form the amplifier takes. The routes keep their
// order, with one hardware route for each entry.
Tebik::AmplifierRouting routingOf(const DeviceConfiguration &configuration)
{
    Tebik::AmplifierRouting routing;
    routing.bridgingMode = configuration.bridgingMode;
    for (const OutputRoute &route : configuration.routing)
        routing.routes.append(Tebik::HardwareOutputRoute{route.source, route.phaseInvert});
    return routing;
}

// Compares the low eight bits of the vendor: 255 is looked up as 255, but 256 would be looked up
// as 0.
bool isGenericModelVendor(int vendor)
{
    return std::find(Tebik::genericModelVendorIds.begin(), Tebik::genericModelVendorIds.end(), quint8(vendor))
           != Tebik::genericModelVendorIds.end();
}

} // namespace

// The current schema, used for the working file and for exports. IF NOT EXISTS leaves a table of
// an older file as it is; migrate adds its missing columns. The column order is part of the
// contract: ALTER TABLE appends at the end, copyAttached copies with SELECT * and the first
// settings row is inserted by position. A new column therefore goes last here, with a step in
// migrate and a case in copyAttached.
QStringList DbManager::tableStatements()
{
    return {
        QStringLiteral("CREATE TABLE IF NOT EXISTS presets (\n\tid INTEGER PRIMARY KEY,\n\tname TEXT NOT NULL,\n\t"
                       "xml TEXT NOT NULL,\n\tpos INTEGER\n);"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS measurements (\n\tid INTEGER PRIMARY KEY,\n\tname TEXT NOT NULL,\n\t"
                       "spk BLOB NOT NULL,\n\toffset_ms REAL NOT NULL,\n\tmeasurement_voltage REAL NOT NULL DEFAULT %1,"
                       "\n\tmeasurement_mic_distance REAL,\n\tmetadata TEXT\n);")
            .arg(kVoltageDefault),
        QStringLiteral("CREATE TABLE IF NOT EXISTS extra_measurements (\n\tid INTEGER PRIMARY KEY,\n\tname TEXT NOT "
                       "NULL,\n\tspk BLOB NOT NULL,\n\toffset_ms REAL NOT NULL,\n\tmeasurement_voltage REAL NOT NULL "
                       "DEFAULT %1,\n\tmeasurement_mic_distance REAL,\n\tmetadata TEXT\n);")
            .arg(kVoltageDefault),
        QStringLiteral("CREATE TABLE IF NOT EXISTS project_settings (\n\tid INTEGER PRIMARY KEY,\n\tfile_version "
                       "INTEGER NOT NULL,\n\tdevice_type_id INTEGER NOT NULL,\n\tspl_range_lo REAL NOT NULL,\n\t"
                       "spl_range_hi REAL NOT NULL,\n\tgroup_delay_range_lo REAL NOT NULL,\n\tgroup_delay_range_hi REAL "
                       "NOT NULL,\n\tdevice_configuration TEXT,\n\tmodel_id INTEGER NOT NULL DEFAULT 1,\n\tmodel_name "
                       "TEXT NOT NULL DEFAULT '%1',\n\tvendor_id INTEGER NOT NULL DEFAULT %2,\n\trevision INTEGER NOT "
                       "NULL DEFAULT 0,\n\tis_standalone INTEGER NOT NULL DEFAULT 1,\n\trequired_hw_features INTEGER "
                       "NOT NULL DEFAULT 0,\n\tis_full_user_selection_mode INTEGER NOT NULL DEFAULT 0\n);")
            .arg(kDefaultModelName)
            .arg(kDefaultVendorId),
        QStringLiteral("CREATE TABLE IF NOT EXISTS demo_devices (\n\tid INTEGER PRIMARY KEY,\n\tname TEXT NOT NULL,\n\t"
                       "has_analog2 INTEGER NOT NULL,\n\thas_aes INTEGER NOT NULL,\n\thas_dante INTEGER NOT NULL\n);"),
    };
}

// Registers the connection without opening it, because the path and, for reading, the connect
// options have to be set first. The repository and the brand map source stay the caller's. The
// brand map source may be null, in which case an export carries an empty brand map.
DbManager::DbManager(const QString &connectionName, const Tebik::DeviceConfigRepo *repository,
                     const BrandMapSource *brandMapSource, QObject *parent)
    : QObject(parent)
    , mAmplifier(std::make_unique<Tebik::AmplifierCharacteristic>(128, Tebik::AmplifierRouting()))
    , mRepository(repository)
    , mBrandMapSource(brandMapSource)
{
    // A registration left under this name is dropped, so two managers must not share a name: the
    // later one would take the connection from the earlier.
    if (QSqlDatabase::contains(connectionName))
        QSqlDatabase::removeDatabase(connectionName);
    mDb = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    // The context gets the manager before any model exists; createModels ties it to them with
    // connectSources.
    mContext = std::make_shared<PresetContextDbMan>(this);
}

// Takes everything down by hand and in order. The row objects and models get the manager as their
// parent, but QObject would delete its children after the members, and so mDb, are already gone.
DbManager::~DbManager()
{
    // Models hold queries on the connection; they go before it is closed.
    delete mPresets;
    delete mMeasurements;
    delete mExtraMeasurements;
    delete mSettings;
    delete mDemoDevices;
    // Methods such as fileVersion and projectStatus test these pointers, so anything asked during
    // the rest of the teardown finds null instead of a deleted object.
    mPresets = nullptr;
    mMeasurements = nullptr;
    mExtraMeasurements = nullptr;
    mSettings = nullptr;
    mDemoDevices = nullptr;
    mDb.close();
    mContext.reset();
    // The name is read while mDb still refers to the connection. mDb is then emptied, because
    // removeDatabase expects that no QSqlDatabase copy is left and otherwise warns that the
    // connection is still in use.
    const QString name = mDb.connectionName();
    mDb = QSqlDatabase();
    QSqlDatabase::removeDatabase(name);
}

QString DbManager::applicationProjectPath()
{
    return Tebik::appDataDir().absoluteFilePath(QStringLiteral("project"));
}

// Gives the translated text for a status of checkFile or projectStatus; an unknown number gives a
// null string.
QString DbManager::statusText(int status)
{
    switch (status) {
    case Okay: return tr("Okay");
    case DemoVersion: return tr("Project from very old / demo version");
    case NotReadable: return tr("Not readable");
    case InvalidPresets: return tr("Project contains invalid presets");
    case CannotOpen: return tr("Project cannot be opened");
    case NewerVersion: return tr("Project from newer application version");
    case InvalidMeasurements: return tr("Project contains invalid measurements");
    default: return QString();
    }
}

std::unique_ptr<DbManager> DbManager::createWorkingProject(const Tebik::DeviceConfigRepo *repository,
                                                           const BrandMapSource *brandMapSource)
{
    return createWorkingProject(repository, brandMapSource, applicationProjectPath());
}

// Opens the project file at path, or starts a new one there, and brings it to the current version.
// The connection name holds the absolute path, so a relative and an absolute spelling of one file
// give the same name, and a second manager on that file would replace the first one's connection.
std::unique_ptr<DbManager> DbManager::createWorkingProject(const Tebik::DeviceConfigRepo *repository,
                                                           const BrandMapSource *brandMapSource, const QString &path)
{
    // One connection per file: a working project on another file keeps its own.
    const QString connection = QStringLiteral("working_project:") + QFileInfo(path).absoluteFilePath();
    auto manager = std::make_unique<DbManager>(connection, repository, brandMapSource);
    // The order matters: the tables and the settings row must exist before the models are made on
    // them, migrate reads and writes the version through mSettings, and the final reload picks up
    // the columns that migrate added.
    manager->openApplicationDb(path);
    manager->insertProjectSettings();
    manager->createModels();
    manager->migrate();
    manager->reloadModels();
    return manager;
}

void DbManager::openApplicationDb(const QString &path)
{
    // SQLite creates a missing file on opening. A failure ends the program through qFatal, so the
    // caller has no error to handle.
    mDb.setDatabaseName(path);
    if (!mDb.open())
        qFatal("Couldn't open application DB.");
    // Set before the first transaction, because SQLite ignores a change of foreign_keys while one
    // is open. The two false values choose the truncated journal with normal syncing and leave the
    // locking mode alone.
    setConnectionPragmas(mDb, false, false);
    qDebug() << "DB opened:" << mDb.lastError().text() << path;
}

void DbManager::insertProjectSettings()
{
    // One transaction: on their own, each of the statements of a new file
    // would be a commit of its own, with its journal and syncs.
    const bool own = mDb.transaction();
    // Without a transaction of its own the statements still run, each committed by itself; the
    // commit below is then skipped.
    insertTablesAndSettings();
    if (own && !mDb.commit()) {
        qCritical() << "Failed creating the project tables:" << mDb.lastError().text();
        mDb.rollback();
    }
}

// Brings any file to the point where the models can be made: missing tables are created, and an
// empty settings or demo device table gets its one row. On a file that already has its rows this
// changes no data, so it can run at every start.
void DbManager::insertTablesAndSettings()
{
    QSqlQuery query(mDb);
    // This also gives files from before version 5 their demo_devices table, for which migrate has
    // no step.
    for (const QString &statement : tableStatements()) {
        if (!query.exec(statement))
            qDebug() << "Failed creating table:" << query.lastError().text();
    }
    if (isTableEmpty(query, QStringLiteral("project_settings"))) {
        // Filled by position, so the 15 values follow the column order of tableStatements: device
        // type 0, an SPL range of 60 to 120, a group delay range of 0 to 10, an empty
        // configuration, model id 0, revision 0 and standalone 1. The version is the current one,
        // which makes migrate return at once for a new file.
        query.prepare(QStringLiteral("INSERT INTO project_settings VALUES (1, ?, 0, 60, 120, 0, 10, '', 0, ?, ?, 0, 1, 0, 0);"));
        query.addBindValue(currentFileVersion);
        query.addBindValue(kDefaultModelName);
        query.addBindValue(kDefaultVendorId);
        if (!query.exec())
            qCritical() << "Failed inserting project settings:" << query.lastError().text();
    }
    insertDemoDeviceIfEmpty();
}

// Keeps at least one demo device in the table. Answers true when a row was already there or has
// been added, and false when the insert failed; a count that cannot be read throws from
// isTableEmpty instead.
bool DbManager::insertDemoDeviceIfEmpty()
{
    QSqlQuery query(mDb);
    if (!isTableEmpty(query, QStringLiteral("demo_devices")))
        return true;
    if (!query.prepare(QStringLiteral("INSERT INTO demo_devices VALUES (1, 'DEMO', 1, 1, 1)")) || !query.exec()) {
        qCritical() << "Failed inserting demo devices:" << mDb.lastError().text();
        return false;
    }
    return true;
}

// Needs an open connection with the tables in place. The measurement models read their rows as
// they are made, while the presets stay unread until fillModels selects them.
void DbManager::createModels()
{
    mSettings = new ProjectSettings(mDb, this);
    mDemoDevices = new DemoDeviceSingletonTable(mDb, this);
    mPresets = new HmxpPresetListSqlModel(QStringLiteral("presets"), mRepository, mContext, this, mDb);
    // Each edited field is written to the database at once, so there are no pending edits to
    // submit before a save or an export.
    mPresets->setEditStrategy(QSqlTableModel::OnFieldChange);
    mMeasurements = new DefaultFlatMeasurementListModel(QStringLiteral("measurements"), mDb, this);
    mExtraMeasurements = new MeasurementListModel(QStringLiteral("extra_measurements"), mDb, this);
    // Comes last, when the settings and all models the context can ask the manager for have been
    // made.
    mContext->connectSources();
}

// Adds the columns that the file's version lacks, in one transaction, so that a failure leaves the
// file at its old version. No result is returned: a failed migration shows in fileVersion staying
// below the current version, which exportDdd tests.
void DbManager::migrate()
{
    const int v = fileVersion();
    if (v >= currentFileVersion)
        return;
    qDebug() << "Migrating FileVersion" << v << "to" << currentFileVersion << "...";
    // Below -1 lie the -2 of a manager without settings and versions nobody knows; such a file is
    // left untouched.
    if (v < -1)
        return;

    // Each number is the version a step starts from: step 0 leads from version 0 to 1, step 9 from
    // 9 to 10. Not every version has a step. A file of version 7 passes over the steps up to 6 and
    // begins with 8, then 9. The columns of one table have to be appended in the order of
    // tableStatements.
    QList<QPair<int, QStringList>> steps = {
        {0, {QStringLiteral("ALTER TABLE presets ADD COLUMN pos INTEGER;"), QStringLiteral("UPDATE presets SET pos=id;")}},
        {1, {QStringLiteral("ALTER TABLE project_settings ADD COLUMN device_configuration TEXT;")}},
        {2,
         {QStringLiteral("ALTER TABLE measurements ADD COLUMN measurement_voltage REAL NOT NULL DEFAULT %1;").arg(kVoltageDefault),
          QStringLiteral("ALTER TABLE extra_measurements ADD COLUMN measurement_voltage REAL NOT NULL DEFAULT %1;")
              .arg(kVoltageDefault)}},
        {3,
         {QStringLiteral("ALTER TABLE project_settings ADD COLUMN model_id INTEGER NOT NULL DEFAULT 1;"),
          QStringLiteral("ALTER TABLE project_settings ADD COLUMN model_name TEXT NOT NULL DEFAULT '%1';").arg(kDefaultModelName),
          QStringLiteral("ALTER TABLE project_settings ADD COLUMN vendor_id INTEGER NOT NULL DEFAULT %1;").arg(kDefaultVendorId)}},
        {5,
         {QStringLiteral("ALTER TABLE project_settings ADD COLUMN revision INTEGER NOT NULL DEFAULT 0;"),
          QStringLiteral("ALTER TABLE project_settings ADD COLUMN is_standalone INTEGER NOT NULL DEFAULT 1;")}},
        {6, {QStringLiteral("ALTER TABLE project_settings ADD COLUMN required_hw_features INTEGER NOT NULL DEFAULT 0;")}},
        {8,
         {QStringLiteral("ALTER TABLE measurements ADD COLUMN measurement_mic_distance REAL;"),
          QStringLiteral("ALTER TABLE extra_measurements ADD COLUMN measurement_mic_distance REAL;"),
          QStringLiteral("ALTER TABLE measurements ADD COLUMN metadata TEXT;"),
          QStringLiteral("ALTER TABLE extra_measurements ADD COLUMN metadata TEXT;")}},
        {9, {QStringLiteral("ALTER TABLE project_settings ADD COLUMN is_full_user_selection_mode INTEGER NOT NULL DEFAULT 0;")}},
    };

    // SQLite takes back ALTER TABLE on a rollback like any other change, so one transaction covers
    // the schema and the version number together.
    if (!mDb.transaction()) {
        qWarning() << "File upgrade failed:" << mDb.lastError().text();
        return;
    }
    // Version -1 lies below every step number, so all of them run; columns that such a file
    // already has are passed over by the test for duplicates.
    if (v == -1)
        qWarning() << "Trying schema update for hmxp generated by demo version...";
    QSqlQuery query(mDb);
    bool ok = true;
    for (const auto &step : steps) {
        // Step 5 also serves version 4: its table came from createTables.
        if (step.first < v)
            continue;
        // After an error that is not a duplicate column, the remaining statements and steps are
        // left out and the version stays unwritten.
        for (const QString &statement : step.second) {
            // A column that is already there (a half-migrated file) is what the step wants.
            if (!query.exec(statement) && !query.lastError().text().contains(QLatin1String("duplicate column name"))) {
                qWarning() << "File upgrade failed:" << query.lastError().text();
                ok = false;
                break;
            }
        }
        if (!ok)
            break;
    }
    if (ok) {
        // The settings object may still hold the row as it was before the new columns, so it has
        // to forget it before a value is written.
        mSettings->clearCache();
        mSettings->setValue(QStringLiteral("file_version"), currentFileVersion);
        // The result of setValue is not taken here, so the number is read back from the table
        // itself. The step counts as done when the table really holds the current version.
        ok = query.exec(QStringLiteral("SELECT file_version FROM project_settings;")) && query.next()
             && query.value(0).toInt() == currentFileVersion;
        // Ends the read, since an unfinished SELECT could get in the way of the commit.
        query.finish();
    }
    if (ok && !mDb.commit()) {
        qWarning() << "File upgrade failed:" << mDb.lastError().text();
        ok = false;
    }
    if (!ok)
        mDb.rollback();
    // Columns were added; every row object and model reads its structure again.
    delete mSettings;
    // The context still refers to the sources it was tied to before, so it is connected again once
    // the new settings object is in place.
    mSettings = new ProjectSettings(mDb, this);
    mContext->connectSources();
    mPresets->reloadTable();
}

// Answers -2 without a settings object, apart from the -1 of the demo version, so that migrate
// leaves such a file alone.
int DbManager::fileVersion() const
{
    if (!mSettings)
        return -2;
    return mSettings->value(QStringLiteral("file_version")).toInt();
}

QString DbManager::databaseName() const
{
    return mDb.databaseName();
}

// Judges a file by its tables and its version number, without making any model. Presets and curves
// are not looked at here; projectStatus adds that.
int DbManager::checkFile(const QSqlDatabase &connection)
{
    // SQLite opens a file without reading it, so one that is no database gets past this test. The
    // first query on it then fails and the answer becomes NotReadable.
    if (!connection.isOpen())
        return CannotOpen;
    // The demo_devices table is not asked for, because files up to version 4 do not have it.
    QSet<QString> missing = {QStringLiteral("presets"), QStringLiteral("measurements"),
                             QStringLiteral("extra_measurements"), QStringLiteral("project_settings")};
    QSqlQuery query(connection);
    if (query.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table'"))) {
        while (query.next())
            missing.remove(query.value(0).toString());
    }
    // A failed query removes nothing from the set, so it ends here as well.
    if (!missing.isEmpty()) {
        qDebug() << "Missing tables:" << missing;
        return NotReadable;
    }
    // A settings table without a row, or with NULL as version, counts as version 0 and is
    // accepted.
    int v = 0;
    if (query.exec(QStringLiteral("SELECT file_version FROM project_settings;")) && query.next())
        v = query.value(0).toInt();
    if (v >= currentFileVersion + 1) {
        qDebug() << "Unsupported file version" << v;
        return NewerVersion;
    }
    if (v == -1)
        return DemoVersion;
    if (v < -1) {
        qDebug() << "Unknown file version" << v;
        return NotReadable;
    }
    return Okay;
}

// Adds the checks of the content to the status of the file. It loads every curve and every preset,
// so it is costly on a large project. Measurements are checked before presets: a file with both
// kinds of damage is reported as InvalidMeasurements.
int DbManager::projectStatus() const
{
    // A read-only manager keeps the status found on opening; a working project has none and is
    // checked anew.
    const int r = mOpenedStatus ? *mOpenedStatus : checkFile(mDb);
    if (r != Okay && r != DemoVersion)
        return r;
    if (!mMeasurements || !mExtraMeasurements || !mPresets)
        return NotReadable;
    if (!mMeasurements->loadAllCurves() || !mExtraMeasurements->loadAllCurves())
        return InvalidMeasurements;
    // The model reads its rows in portions, and a row not yet fetched would escape the check.
    fetchAllRows(mPresets);
    if (!mPresets->noUnreadablePresets())
        return InvalidPresets;
    // Still DemoVersion for a demo file whose content is readable, so the caller can tell it from
    // Okay.
    return r;
}

// Returns a manager for every path, also for one that cannot be opened; the caller learns the
// outcome from projectStatus. What exists depends on the status: all models for Okay and
// DemoVersion, the settings alone for NewerVersion, and nothing for the others.
std::unique_ptr<DbManager> DbManager::openReadOnly(const Tebik::DeviceConfigRepo *repository, const QString &path)
{
    const QString name = QStringLiteral("readonly_db_%1").arg(gReadOnlyCounter++);
    auto manager = std::make_unique<DbManager>(name, repository, nullptr);
    // The path and the option have to be set before open, which is where the driver reads them.
    manager->mDb.setDatabaseName(path);
    manager->mDb.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    manager->mDb.open();
    const int s = checkFile(manager->mDb);
    // Kept so that projectStatus answers CannotOpen or NewerVersion right away, without touching
    // models that were not made.
    manager->mOpenedStatus = s;
    if (s == Okay || s == DemoVersion) {
        manager->createModels();
        // Nothing writes a read-only file: the settings the probe asks for
        // one by one come from one query.
        manager->mSettings->loadRow();
        // The measurement models read their rows as they were made.
        manager->fillModels(false);
    } else if (s == NewerVersion) {
        // Enough for fileInfo to show the name and version of a project that this application
        // cannot load.
        manager->mSettings = new ProjectSettings(manager->mDb, manager.get());
        manager->mSettings->loadRow();
    }
    return manager;
}

// The manager is a temporary: it closes the file and removes its connection as soon as the
// information has been copied out.
ProjectFileInfo DbManager::probeProjectFile(const Tebik::DeviceConfigRepo *repository, const QString &path)
{
    return openReadOnly(repository, path)->fileInfo();
}

// Works for every status: without settings the name is "?", the count 0 and the version -2.
ProjectFileInfo DbManager::fileInfo() const
{
    ProjectFileInfo info;
    const ProjectSettings *s = projectSettings();
    if (s && s->hasVendorId()) {
        // Vendor and model id are set when the settings have a vendor id; otherwise just the
        // device type is filled in and the other two keep their initial values.
        info.vendorId = s->vendorId();
        info.deviceTypeId = settingsDeviceTypeId(*s);
        info.modelId = quint16(s->modelId());
    } else if (s) {
        info.deviceTypeId = settingsDeviceTypeId(*s);
    }
    info.name = projectDisplayName(s, true);
    info.presetCount = presetModel() ? presetModel()->rowCount() : 0;
    info.status = projectStatus();
    info.fileVersion = fileVersion();
    return info;
}

// Replaces the content of the working project with that of the file at path. Everything between
// attaching and detaching happens in one transaction, so on false the old content is back. The
// list models are not refilled here; reloadModels does that afterwards.
bool DbManager::load(const QString &path)
{
    QSqlQuery query(mDb);
    // The path is bound, never put into the statement.
    query.prepare(QStringLiteral("ATTACH DATABASE ? AS loadme;"));
    query.addBindValue(path);
    if (!query.exec()) {
        qCritical() << "Failed attach:" << query.lastError().text();
        return false;
    }
    // Started after the attach and ended before the detach, because SQLite refuses to detach a
    // database inside a transaction.
    bool ok = mDb.transaction();
    if (ok) {
        try {
            QString damage;
            // Checked before clear, so a damaged file is turned away before a single row has been
            // deleted.
            if (!isAttachedDatabaseIntact(mDb, QStringLiteral("loadme"), &damage)) {
                qCritical() << "Failed loading project: the file is damaged:" << damage;
                ok = false;
            } else {
                // Empties the tables first, since the copied rows bring their own ids and would
                // collide with the old ones.
                clear();
                ok = copyAttached(query);
            }
        } catch (const Tebik::Exception &e) {
            // Keep the old content and release the attachment below.
            qCritical() << "Failed loading project:" << e.message();
            ok = false;
        }
        // Ends any SELECT that copyAttached left open when it returned early, before the
        // transaction is closed.
        query.finish();
        if (ok)
            ok = mDb.commit();
        if (!ok)
            mDb.rollback();
    }
    // Done after success and after a rollback alike: clear may have read settings within the
    // transaction, and the cache would otherwise differ from the table.
    if (mSettings)
        mSettings->clearCache();
    if (mDemoDevices)
        mDemoDevices->clearCache();
    query.finish();
    // Must run on every path after the attach; if loadme stayed attached, the next load could not
    // use that name.
    if (!query.exec(QStringLiteral("DETACH DATABASE loadme;")))
        qCritical() << "Failed to detach db:" << query.lastError().text();
    return ok;
}

// Copies all tables from loadme into the emptied working tables. It relies on the transaction of
// load: each false return may leave rows already copied, which the rollback there removes. The
// attached file is not migrated; its version k decides which columns each INSERT names, and the
// schema's defaults fill the rest.
bool DbManager::copyAttached(QSqlQuery &query)
{
    if (!query.exec(QStringLiteral("SELECT file_version FROM loadme.project_settings;")) || !query.next()) {
        qWarning() << "Failed to read file version.";
        return false;
    }
    const int k = query.value(0).toInt();
    query.finish();
    if (k >= currentFileVersion + 1) {
        qCritical() << "Attempting to load file of version" << k << ", ours is" << currentFileVersion;
        return false;
    }
    // SELECT * gives as many columns as the file's version has, and the names on the left must
    // match that number. A file of version 2 gives four, and its measurements take the default
    // voltage 2.83; versions 3 to 8 give five; from 9 on the tables are alike.
    auto measurementCopy = [k](const QString &table) {
        if (k >= 9)
            return QStringLiteral("INSERT INTO %1 SELECT * FROM loadme.%1;").arg(table);
        if (k < 3)
            return QStringLiteral("INSERT INTO %1(id, name, spk, offset_ms) SELECT * FROM loadme.%1;").arg(table);
        return QStringLiteral("INSERT INTO %1(id, name, spk, offset_ms, measurement_voltage) SELECT * FROM loadme.%1;")
            .arg(table);
    };
    if (!query.exec(measurementCopy(QStringLiteral("measurements")))) {
        qWarning() << "Failed insert meas:" << query.lastError().text();
        return false;
    }
    if (!query.exec(measurementCopy(QStringLiteral("extra_measurements")))) {
        qCritical() << "Failed to insert extra_meas:" << query.lastError().text();
        return false;
    }
    bool ok;
    // Version 0 has no pos column, so the presets are numbered by their ids, just as step 0 of
    // migrate does.
    if (k < 1)
        ok = query.exec(QStringLiteral("INSERT INTO presets(id, name, xml) SELECT * FROM loadme.presets;"))
             && query.exec(QStringLiteral("UPDATE presets SET pos=id;"));
    else
        ok = query.exec(QStringLiteral("INSERT INTO presets SELECT * FROM loadme.presets;"));
    if (!ok) {
        qWarning() << "Failed insert preset:" << query.lastError().text();
        return false;
    }
    // Files up to version 4 have no such table and keep the demo device that clear has just put
    // in. For later ones that row must go first, or its id 1 would collide with the copied row.
    if (k > 4) {
        if (!query.exec(QStringLiteral("DELETE FROM demo_devices;"))
            || !query.exec(QStringLiteral("INSERT INTO demo_devices SELECT * FROM loadme.demo_devices;"))) {
            qWarning() << "Failed updating demo_devices:" << query.lastError().text();
            return false;
        }
    }
    // These seven columns exist since version 0. Each test below adds the columns that a step of
    // migrate introduced, in the same order, so k > 5 belongs to step 5. For version 4 this gives
    // seven plus one plus three, eleven names in all. One too many or too few makes the INSERT
    // fail.
    QStringList columns = {QStringLiteral("id"), QStringLiteral("file_version"), QStringLiteral("device_type_id"),
                           QStringLiteral("spl_range_lo"), QStringLiteral("spl_range_hi"),
                           QStringLiteral("group_delay_range_lo"), QStringLiteral("group_delay_range_hi")};
    if (k > 1)
        columns << QStringLiteral("device_configuration");
    if (k > 3)
        columns << QStringLiteral("model_id") << QStringLiteral("model_name") << QStringLiteral("vendor_id");
    if (k > 5)
        columns << QStringLiteral("revision") << QStringLiteral("is_standalone");
    if (k > 6)
        columns << QStringLiteral("required_hw_features");
    if (k > 9)
        columns << QStringLiteral("is_full_user_selection_mode");
    // The copied settings row brings its own id, so the existing row has to make room first.
    bool settingsOk = query.exec(QStringLiteral("DELETE FROM project_settings;"));
    QString error = query.lastError().text();
    const bool inserted = query.exec(
        QStringLiteral("INSERT INTO project_settings(%1) SELECT * FROM loadme.project_settings;").arg(columns.join(',')));
    if (!inserted)
        error = query.lastError().text();
    settingsOk = settingsOk && inserted;
    // Before version 4 there was no model id; the copied row would get the default 1 and is given
    // 0xffff instead, the same id that clear sets for generic vendors.
    if (k < 4 && !query.exec(QStringLiteral("UPDATE project_settings SET model_id = 0xffff;"))) {
        settingsOk = false;
        error = query.lastError().text();
    }
    // The row came with the version of its file, but the tables it now stands in have the current
    // layout.
    if (!query.exec(QStringLiteral("UPDATE project_settings SET file_version = %1;").arg(currentFileVersion))) {
        settingsOk = false;
        error = query.lastError().text();
    }
    if (!settingsOk) {
        qWarning() << "Failed updating project settings:" << error;
        return false;
    }
    return true;
}

// Leaves the working file open and in use; just a copy goes to path. SQLite refuses VACUUM inside
// a transaction, so none may be open on mDb at this point. False means the copy is not in place.
bool DbManager::save(const QString &path)
{
    qDebug() << "Writing project to" << path << "...";
    return saveDatabaseAs(mDb, path);
}

// Empties the project but keeps its device: the name, model id, revision and standalone flag are
// reset, while vendor, device type, ranges and device configuration stay. It opens no transaction
// itself; load calls it within its own and can take it back.
void DbManager::clear()
{
    QSqlQuery query(mDb);
    query.exec(QStringLiteral("DELETE FROM presets;"));
    query.exec(QStringLiteral("DELETE FROM measurements;"));
    query.exec(QStringLiteral("DELETE FROM extra_measurements;"));
    query.exec(QStringLiteral("DELETE FROM demo_devices;"));
    // The vendor asked for next should come from the table and not from a value cached earlier.
    if (mSettings)
        mSettings->clearCache();
    const int vendor = ProjectSettings::vendorId(mSettings);
    // A generic vendor gets 0xFFFF as its model id, any other vendor starts with model 1.
    const int modelId = isGenericModelVendor(vendor) ? 0xFFFF : 1;
    query.prepare(QStringLiteral("UPDATE project_settings SET model_name=?, model_id=?, revision=0, is_standalone=1;"));
    query.addBindValue(kDefaultModelName);
    query.addBindValue(modelId);
    if (!query.exec())
        qWarning() << "Failed clearing project settings:" << query.lastError().text();
    // The demo devices were deleted above, so the default row goes in again.
    insertDemoDeviceIfEmpty();
}

void DbManager::reloadModels()
{
    fillModels(true);
}

// Reads the tables into the models that exist. The flag is false after openReadOnly, where the
// measurement models have just been made and a refresh would read every row twice.
void DbManager::fillModels(bool measurements)
{
    if (measurements && mMeasurements)
        mMeasurements->refresh();
    applyDeviceConfiguration();
    if (measurements && mExtraMeasurements)
        mExtraMeasurements->refresh();
    if (mPresets) {
        mPresets->select();
        // Qt fetches 256 rows at a time when the driver cannot tell the size of a result, as with
        // SQLite. Without this a project with 300 presets would show a rowCount of 256, and
        // fileInfo would report that number.
        fetchAllRows(mPresets);
    }
    if (mDemoDevices)
        mDemoDevices->clearCache();
}

// Stores the configuration and applies it at once, so the amplifier does not lag behind the
// settings. Without a settings object the call has no effect.
void DbManager::setDeviceConfiguration(const QJsonObject &configuration)
{
    if (!mSettings)
        return;
    mSettings->setDeviceConfiguration(configuration);
    applyDeviceConfiguration();
}

void DbManager::setDeviceTypeId(int deviceTypeId)
{
    if (!mSettings)
        return;
    // The routing is set for a device type, so a new type has to go through
    // applyDeviceConfiguration as well.
    mSettings->setValue(QStringLiteral("device_type_id"), deviceTypeId);
    applyDeviceConfiguration();
}

// Hands the stored device type and routing to the amplifier. It has to run after every change of
// either one; fillModels calls it too, since a load may have replaced both.
void DbManager::applyDeviceConfiguration()
{
    DeviceConfiguration configuration;
    int deviceType = 0;
    if (mSettings) {
        configuration = parseDeviceConfiguration(mSettings->deviceConfiguration());
        deviceType = settingsDeviceTypeId(*mSettings);
    } else {
        // Without settings the amplifier gets device type 0, no routes and bridging mode 5.
        configuration.bridgingMode = 5;
    }
    mAmplifier->setRouting(deviceType, routingOf(configuration));
    // Announced after the routing is set, so that whoever reacts by asking for the amplifier's
    // values gets the new ones.
    mContext->announceDeviceValues();
}

const Tebik::PresetDescription *DbManager::presetDescription() const
{
    // A device type id, not a configuration type: the family table maps it.
    return Tebil::userPresetDescriptionForDeviceType(mRepository,
                                                     mSettings ? settingsDeviceTypeId(*mSettings) : 0);
}

PresetListSqlModel *DbManager::presetModel() const
{
    return mPresets;
}

bool DbManager::hasBinaryPresets() const
{
    // Looks at the tables of the file, as a project gets this table just from an export with
    // binary presets.
    return mDb.tables(QSql::Tables).contains(QStringLiteral("binary_presets"));
}

// Makes a new model on each call, which belongs to the caller. It works on the connection of this
// manager and must be gone before the manager is. Null means that the file has no such table.
std::unique_ptr<BinaryPresetListSqlModel> DbManager::binaryPresetModel() const
{
    if (!hasBinaryPresets())
        return nullptr;
    return std::make_unique<BinaryPresetListSqlModel>(mDb);
}

// Takes the first name it finds: the model name, the name of the device type, then the id text if
// idFallback allows it, and otherwise "unknown". Missing settings or a missing vendor id give "?"
// before any of these.
QString projectDisplayName(const ProjectSettings *settings, bool idFallback)
{
    if (!settings || !settings->hasVendorId())
        return QStringLiteral("?");
    const QString modelName = settings->modelName();
    if (!modelName.isEmpty())
        return modelName;
    const int deviceType = settingsDeviceTypeId(*settings);
    const QString typeName = deviceTypeNameLookup(deviceType);
    if (!typeName.isEmpty())
        return typeName;
    if (idFallback)
        return Tebik::DeviceSpecMini(settings->vendorId(), Tebik::DeviceTypeId(deviceType),
                                     {quint16(settings->modelId())})
            .toString();
    return ProjectSettings::tr("unknown");
}

} // namespace Tebil

// ---- Device definition data export and signature

namespace Tebil {

namespace {

// One fixed name for all exports: a registration that a failed export left behind is replaced by
// the next one.
const QString kExportConnection = QStringLiteral("ddd_export");

// A 48-bit slice of the digest of the XML, kept within eight base-36 digits.
quint64 presetContentId(const QByteArray &xml)
{
    // The first six of the 32 digest bytes are used, the first one as the highest. If they are 0,
    // 0, 0, 0, 1 and 2, the value is 258.
    const QByteArray digest = QCryptographicHash::hash(xml, QCryptographicHash::Sha256);
    quint64 value = 0;
    // The cast to quint8 matters where char is signed: a byte of 0x80 or more would be widened as
    // a negative number and set all higher bits.
    for (int i = 0; i < 6; ++i)
        value = (value << 8) | quint8(digest.at(i));
    // This is 36 to the power of 8. Since 48 bits can hold larger numbers, the remainder keeps the
    // result at "zzzzzzzz" at most.
    return value % 2821109907456ULL;
}

// Gives 15 characters: the brace, eight digits of content id and six digits of minutes since the
// epoch, both in base 36. Content id 258 exported 1440 minutes after the epoch becomes
// "}00000076000140".
QString presetIdentifierName(quint64 contentId, const QDateTime &time)
{
    static const QDateTime epoch(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC);
    // A clock set before the epoch counts as minute 0, since a minus sign would spoil the fixed
    // form.
    const qint64 minutes = qMax<qint64>(0, epoch.secsTo(time) / 60);
    return QLatin1Char('}') + QString::number(contentId, 36).rightJustified(8, QLatin1Char('0'))
           + QString::number(minutes, 36).rightJustified(6, QLatin1Char('0'));
}

// Turns the map into the bytes that are both stored and hashed. Null source and empty map give the
// same empty result.
QByteArray brandMapBytes(const BrandMapSource *source)
{
    if (!source)
        return {};
    const QMap<QString, QString> map = source->brandMap();
    if (map.isEmpty())
        return {};
    QJsonObject object;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        object.insert(it.key(), it.value());
    // Compact JSON with its keys in sorted order, so equal maps give equal bytes.
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace

// Writes the project as a signed definition file. The result is that of writeDatabaseExport, with
// 2 also for the two refusals below. An unreadable preset met while making binary presets throws
// instead, after writeDatabaseExport has released the source.
int DbManager::exportDdd(const QString &target, bool withBinaryPresets, bool withPresets, bool anonymisePresets)
{
    // A file that never opened as a project has no settings row to sign; nothing is written then.
    if (!mSettings) {
        qWarning() << "Failed inserting data:" << "no settings row";
        return 2;
    }
    // The export is stamped with the current version, but its signature would
    // hash this file's version: a file left behind by a failed migration would
    // give an export that fails its own check.
    if (fileVersion() != currentFileVersion) {
        qWarning().noquote() << QStringLiteral("Export refused: the project has file version %1, not %2, "
                                               "because its migration failed")
                                    .arg(fileVersion())
                                    .arg(currentFileVersion);
        return 2;
    }
    QStringList statements = tableStatements();
    // These three columns exist in exports alone. They are added after the tables are created, and
    // an ordinary project has no signature to check.
    statements << QStringLiteral("ALTER TABLE project_settings ADD COLUMN ddd_signature BLOB;")
               << QStringLiteral("ALTER TABLE project_settings ADD COLUMN brand_mapping TEXT;")
               << QStringLiteral("ALTER TABLE project_settings ADD COLUMN export_timestamp TEXT;");
    // Runs inside the transaction of writeDatabaseExport, with db as the new file and src as this
    // project's file. Failures reported through step do not stop it, but they make the export end
    // with 2.
    auto fill = [&](QSqlDatabase &db, QSqlQuery &query, ExportSteps &step) {
        // Taken once, so that all preset names and the stored timestamp of one export agree.
        const QDateTime exportTime = QDateTime::currentDateTimeUtc();
        // Stays empty for a plain copy; the signature then reads the presets from the model.
        QList<ExportedPreset> exported;
        if (mPresets)
            fetchAllRows(mPresets);
        // A row still being added (its name not yet typed) has no stored
        // preset and is not in the project file either: the export takes the
        // stored presets only, as the plain copy of the table does.
        const int storedPresets = mPresets ? mPresets->presetCount() : 0;
        if (withPresets && !anonymisePresets) {
            // The rows are copied as stored, with their ids, names and positions.
            step(query.exec(QStringLiteral("INSERT INTO presets SELECT * FROM src.presets;")));
        } else if (withPresets && mPresets) {
            const Tebik::TIAddr nameAddress{QStringLiteral("device"), QStringLiteral("name")};
            for (int row = 0; row < storedPresets; ++row) {
                std::unique_ptr<Tebik::DPreset> preset = mPresets->presetAt(row, false);
                if (!preset) {
                    // Noted as a failure, yet the loop goes on.
                    step.fail(QStringLiteral("unreadable preset in row %1").arg(row));
                    continue;
                }
                // The name is emptied before the content id is taken, so it has no influence on
                // the id. Two presets that differ in name alone get the same identifier.
                preset->setValue(nameAddress, QString());
                const QString name = presetIdentifierName(presetContentId(Tebik::presetToXml(*preset)), exportTime);
                preset->setValue(nameAddress, name);
                // Written out again, because the XML used for the id still had the empty name.
                const QByteArray xml = Tebik::presetToXml(*preset);
                const int pos = mPresets->data(mPresets->index(row, PresetListSqlModel::PosColumn)).toInt();
                step(query.prepare(QStringLiteral("INSERT INTO presets(name, xml, pos) VALUES(?, ?, ?);")));
                query.addBindValue(name);
                // The table gets the encrypted XML, while the list for the signature gets the
                // plain one. The later check hashes what storedXml gives for this row, so that
                // must come to the same bytes.
                query.addBindValue(Tebik::PresetCipher::encrypt(xml));
                query.addBindValue(pos);
                step(query.exec());
                exported.append(ExportedPreset{xml, name, pos});
            }
        }

        std::unique_ptr<BinaryPresetListSqlModel> binaryModel;
        if (withBinaryPresets) {
            // Needs the preset model only through storedPresets, which is 0 without one, so the
            // table is then created but stays empty.
            Tebik::BinaryConverter converter(mRepository);
            step(query.exec(QStringLiteral("CREATE TABLE binary_presets(\n\tid INTEGER PRIMARY KEY,\n\tname TEXT NOT "
                                           "NULL,\n\tdata BLOB NOT NULL\n);")));
            for (int row = 0; row < storedPresets; ++row) {
                std::unique_ptr<Tebik::DPreset> preset = mPresets->presetAt(row, true);
                if (!preset)
                    throw Tebik::TreeExportFailure(QStringLiteral("Unreadable preset in row %1").arg(row));
                const QByteArray image = converter.treeToBinary(*preset);
                step(query.prepare(QStringLiteral("INSERT INTO binary_presets(name, data) VALUES(?, ?);")));
                query.addBindValue(mPresets->nameAt(row));
                query.addBindValue(image);
                step(query.exec());
            }
            // Made after the inserts and on the export's own connection, so the signature covers
            // the rows as they were really stored.
            binaryModel = std::make_unique<BinaryPresetListSqlModel>(db);
        }
        step(query.exec(QStringLiteral("INSERT INTO demo_devices SELECT * FROM src.demo_devices;")));

        // The same brand and timestamp values go into the digest here and into the row below; the
        // check reads them back from there.
        const QByteArray brand = brandMapBytes(mBrandMapSource);
        const QString timestamp = exportTime.toString(Qt::ISODate);
        const QByteArray signature = computeDddSignature(binaryModel.get(), withPresets, brand, timestamp, exported);
        // The model works on the export connection and has to let go of it before that is
        // committed and closed.
        binaryModel.reset();
        // The four range columns are written as 0 and device_configuration is left NULL, so an
        // export does not carry these settings of the project. The twelve values below are bound
        // in the order of the column list.
        step(query.prepare(QStringLiteral(
            "INSERT INTO project_settings(id, file_version, vendor_id, device_type_id, model_id, model_name, "
            "ddd_signature, revision, is_standalone, spl_range_lo, spl_range_hi, group_delay_range_lo, "
            "group_delay_range_hi, required_hw_features, is_full_user_selection_mode, brand_mapping, export_timestamp) "
            "VALUES(1, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0, 0, 0, ?, ?, ?, ?);")));
        query.addBindValue(currentFileVersion);
        // Read the same way as in computeDddSignature, so that the stored vendor is the one that
        // was hashed.
        query.addBindValue(mSettings->value(QStringLiteral("vendor_id")).toInt());
        query.addBindValue(settingsDeviceTypeId(*mSettings));
        query.addBindValue(mSettings->modelId());
        // A null name would be bound as NULL, which the column does not accept. The digest is the
        // same for a null and an empty name.
        query.addBindValue(mSettings->modelName().isNull() ? QStringLiteral("") : mSettings->modelName());
        query.addBindValue(signature);
        query.addBindValue(mSettings->revision());
        query.addBindValue(mSettings->isStandalone());
        query.addBindValue(mSettings->requiredHwFeatures());
        query.addBindValue(mSettings->isFullUserSelectionMode());
        // An empty map is stored as empty bytes, not NULL.
        query.addBindValue(brand.isEmpty() ? QByteArray("") : brand);
        query.addBindValue(timestamp);
        step(query.exec());
    };
    // The source is this project's own file, read through a second connection, so the copies
    // contain what has been committed to it.
    return writeDatabaseExport(kExportConnection, target, mDb.databaseName(), statements, fill);
}

// Hashes settings, salt, brand map, timestamp, presets and binary presets in this order. Exporting
// and checking share it, and any change of order or text form makes the signatures of existing
// exports fail. With model id 1, name "Box", vendor 255 and type 0, the first piece is
// "1/Box/255/0".
QByteArray DbManager::computeDddSignature(const BinaryPresetListSqlModel *binaryModel, bool includePresets,
                                          const QByteArray &brandMap, const QString &timestamp,
                                          const QList<ExportedPreset> &exported) const
{
    QCryptographicHash hash(QCryptographicHash::Sha224);
    if (mSettings) {
        // One arg() call: a model name holding "%2" must enter the digest as it stands.
        hash.addData(QStringLiteral("%1/%2/%3/%4")
                         .arg(QString::number(mSettings->modelId()), mSettings->modelName(),
                              QString::number(mSettings->value(QStringLiteral("vendor_id")).toInt()),
                              QString::number(settingsDeviceTypeId(*mSettings)))
                         .toUtf8());
        // Revision and standalone flag come with version 6, so an older file is hashed without
        // them. Version 6 with revision 0 and standalone gives "6/0/1".
        if (fileVersion() > 5)
            hash.addData(QStringLiteral("%1/%2/%3")
                             .arg(fileVersion())
                             .arg(mSettings->revision())
                             .arg(mSettings->isStandalone() ? 1 : 0)
                             .toUtf8());
    }
    hash.addData(Tebik::definitionSignatureSalt());
    // An empty brand map or timestamp adds nothing, so a file without these values gives the same
    // digest as one where they are empty.
    if (!brandMap.isEmpty())
        hash.addData(brandMap);
    if (!timestamp.isEmpty())
        hash.addData(timestamp.toUtf8());
    if (includePresets) {
        // The list is filled when an export has renamed its presets, because the model then still
        // holds the old names. A plain export and the check both come with an empty list and read
        // the model.
        if (!exported.isEmpty()) {
            for (const ExportedPreset &preset : exported) {
                hash.addData(preset.xml);
                hash.addData(QStringLiteral("%1/%2").arg(preset.name, QString::number(preset.pos)).toUtf8());
            }
        } else if (mPresets) {
            fetchAllRows(mPresets);
            // Stored presets only, as in the export's copy of the table.
            for (int row = 0; row < mPresets->presetCount(); ++row) {
                hash.addData(mPresets->storedXml(row));
                hash.addData(QStringLiteral("%1/%2")
                                 .arg(mPresets->data(mPresets->index(row, PresetListSqlModel::NameColumn)).toString(),
                                      QString::number(
                                          mPresets->data(mPresets->index(row, PresetListSqlModel::PosColumn)).toInt()))
                                 .toUtf8());
            }
        }
    }
    // Without a model nothing is added, which equals an empty table. Rows enter in the order of
    // the model, image first and name second.
    if (binaryModel) {
        for (int row = 0; row < binaryModel->rowCount(); ++row) {
            hash.addData(binaryModel->dataAt(row));
            hash.addData(binaryModel->nameAt(row).toUtf8());
        }
    }
    return hash.result();
}

// Computes the digest of an opened export again and compares it with the stored one. False means
// no settings, no signature or a difference; the caller cannot tell which.
bool DbManager::checkDddSignature() const
{
    if (!mSettings)
        return false;
    const QByteArray stored = mSettings->value(QStringLiteral("ddd_signature")).toByteArray();
    // An ordinary project carries no signature: nothing to compute it for.
    if (stored.isEmpty())
        return false;
    // Null when the export was made without binary presets, and the digest then leaves them out,
    // as it did on export.
    std::unique_ptr<BinaryPresetListSqlModel> model = binaryPresetModel();
    // Presets are included even if the export was made without them: its table is then empty and
    // adds nothing. The list is empty because the names in this file are already the exported
    // ones.
    const QByteArray computed =
        computeDddSignature(model.get(), true, mSettings->brandMapping(), mSettings->exportTimestamp(), {});
    return stored == computed;
}

} // namespace Tebil
