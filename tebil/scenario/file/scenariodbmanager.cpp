/*
 * Opens scenario databases, builds the models over them and moves whole projects in and out.
 * Application and working databases are prepared for writing, while a probe opens a file
 * read-only, classifies it and loads only what its state allows. Loading a project attaches the
 * file, copies its tables by the column layout of its version and lets the models read the copy
 * before the commit, so a failure can go back to the former project. Changes in the models are
 * gathered into userChange and summaryChanged, and fileState judges the file and the loaded
 * objects together.
 */
#include "tebil/scenario/file/scenariodbmanager.h"

#include "tebil/db/persistence/changescheduler.h"
#include "tebil/db/dberrors.h"
#include "tebil/db/dbfilefunctions.h"
#include "tebil/db/models/measurementlistmodel.h"
#include "tebil/db/rowfunctions.h"
#include "tebil/scenario/autoeq/autoeqsmodel.h"
#include "tebil/scenario/cuscon/dabcusconmodels.h"
#include "tebil/scenario/devices/deviceobject.h"
#include "tebil/scenario/devices/devicesmodel.h"
#include "tebil/scenario/loudspeakers/loudspeakersystemobject.h"
#include "tebil/scenario/presets/devicespecmodel.h"
#include "tebil/scenario/audience/listenerareaobject.h"
#include "tebil/scenario/presets/presetobject.h"
#include "tebil/scenario/audience/listenerobjectsmodel.h"
#include "tebil/scenario/presets/presetssystemmodel.h"
#include "tebil/scenario/devices/routingmodel.h"
#include "tebil/scenario/file/scenario.h"
#include "tebil/scenario/scenariosimulation.h"
#include "tebil/scenario/scenarioconfiguration.h"
#include "tebil/scenario/file/scenariofile.h"
#include "tebil/speakerdefs/libraries/dsplibrary.h"
#include "tebil/speakerdefs/systems/scenarioobjectinterfaces.h"
#include "tebil/speakerdefs/libraries/speakerlibrary.h"

#include "tebik/config/dcruniversal.h"
#include "tebik/preset/util/appdatadir.h"
#include "tebik/preset/util/databasecolumns.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QFutureInterface>
#include <QFutureWatcher>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace Tebil {

namespace {

const QString kScenarioTable = QStringLiteral("scenario");

//! The tables without which a file is no scenario database.
const QStringList &requiredTables()
{
    // A file lacking a single one of these is Unknown to checkFile. The table excitation_spectra
    // is not listed, because checkFile looks at it only from version 19 on.
    static const QStringList tables{QStringLiteral("scenario"),
                                    QStringLiteral("auto_eq"),
                                    QStringLiteral("routing"),
                                    QStringLiteral("listener_object_geometry"),
                                    QStringLiteral("listener_object"),
                                    QStringLiteral("line_array_component"),
                                    QStringLiteral("dsp"),
                                    QStringLiteral("device"),
                                    QStringLiteral("device_loudspeaker_system")};
    return tables;
}

//! The order the rows are deleted in, the referring tables before those they refer to.
const QStringList &clearOrder()
{
    // The scenario table is not among them: clearProject resets its row in place, and
    // copyFromAttached replaces it at the end of the copy.
    static const QStringList tables{
        QStringLiteral("routing"),           QStringLiteral("listener_object_geometry"),
        QStringLiteral("listener_object_average"), QStringLiteral("listener_object"),
        QStringLiteral("local_parameter"),   QStringLiteral("line_array_component"),
        QStringLiteral("device_loudspeaker_system"), QStringLiteral("device_group_devices"),
        QStringLiteral("auto_eq_biquad"),    QStringLiteral("auto_eq"),
        QStringLiteral("cuscon_conn_dab"),   QStringLiteral("cuscon_ctl_dab"),
        QStringLiteral("cuscon_dab"),        QStringLiteral("device"),
        QStringLiteral("dsp"),               QStringLiteral("device_dab"),
        QStringLiteral("preset"),            QStringLiteral("preset_fallback"),
        QStringLiteral("preset_device_spec_component"), QStringLiteral("preset_device_spec"),
        QStringLiteral("excitation_spectra")};
    return tables;
}

// Runs one statement and throws when preparing or executing it fails, so that the catch around the
// caller's transaction can roll back. Table names are put into the text by the callers, since SQL
// binds values and not identifiers.
void exec(const QSqlDatabase &db, const QString &statement)
{
    QSqlQuery query(db);
    if (!query.prepare(statement))
        throw Tebik::DbTransactionFailed(Tebik::failedQueryDetail(query));
    execOrThrow(query);
}

//! The compat stamp of a scenario table; version when it cannot be read or is NULL.
int compatVersion(const QSqlDatabase &db, const QString &table, int version)
{
    QSqlQuery query(db);
    // Falling back to the file's own version makes a newer file without a stamp count as too new.
    // If this program were at version 30, a file of version 33 with no stamp would give 33, which
    // is above 30.
    if (!query.exec(QStringLiteral("SELECT bw_compat_version FROM %1;").arg(table)) || !query.next()
        || query.value(0).isNull())
        return version;
    return query.value(0).toInt();
}

//! The listed columns the table lacks, each found name taking one entry off the list.
QStringList missingColumns(const QSqlDatabase &db, const QString &table, QStringList required)
{
    // The list is a copy that shrinks. Required "id, name, gain" against a table with "id, name,
    // extra" leaves "gain"; the additional column changes nothing, so tables with more columns
    // than required pass.
    for (const QString &present : tableColumnNames(db, table))
        required.removeOne(present);
    return required;
}

int nextWorkingDbNumber()
{
    // Qt keeps connections by name for the whole process, and adding one under a name in use
    // replaces the older one. The rising number keeps working databases that live side by side
    // apart.
    static int counter = 0;
    return counter++;
}

int nextProbeNumber()
{
    // Probes count on their own; the prefixes of the two connection names differ, so equal numbers
    // do not clash.
    static int counter = 0;
    return counter++;
}

} // namespace

// Ends a manager together with its connection, which the manager's destructor cannot unregister
// itself while it still holds a copy of it.
void ScenarioDbManagerDeleter::operator()(ScenarioDbManager *manager) const
{
    if (!manager)
        return;
    // The name is copied first because it is a member of the manager. The removal comes last: Qt
    // warns of a connection still in use as long as a copy or a query of it exists, and the delete
    // gives those up.
    const QString name = manager->connectionName();
    delete manager;
    QSqlDatabase::removeDatabase(name);
}

// Only registers the connection. The factory functions set the file name and open it, and the
// model pointers are filled by createModels. The speaker library is taken from its model and stays
// null without one.
ScenarioDbManager::ScenarioDbManager(const QString &connectionName, const Tebik::DeviceConfigRepo *configRepo,
                                     DspLibrary *dspLibrary, SpeakerLibraryModel *speakerLibraryModel,
                                     QObject *parent)
    : ScenarioDbContext(parent)
    , mConnectionName(connectionName)
    , mDatabase(QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName))
    , mDspLibrary(dspLibrary)
    , mSpeakerLibraryModel(speakerLibraryModel)
    , mConfigRepo(configRepo)
    , mSpeakerLibrary(speakerLibraryModel ? speakerLibraryModel->library() : nullptr)
{
}

DspLibrary *ScenarioDbManager::dspLibrary() const
{
    return mDspLibrary.data();
}

ScenarioDbManager::~ScenarioDbManager()
{
    // VACUUM rebuilds the file without the space of deleted rows. Its result is not looked at, so
    // a read-only probe, where it cannot write, closes all the same.
    if (mDatabase.isOpen()) {
        QSqlQuery query(mDatabase);
        query.exec(QStringLiteral("VACUUM;"));
    }
    // The DSP library outlives the manager: it must not ask a deleted devices model.
    if (mDspLibrary && mDevicesModel && mDspLibrary->deviceModel() == mDevicesModel)
        mDspLibrary->setDeviceModel(nullptr);
    // The children hold queries and copies of the connection; they go first.
    const QList<QObject *> kids = children();
    // The list is a copy because each child takes itself off the parent's own list while it is
    // deleted.
    qDeleteAll(kids);
    // From here on a question to the manager finds null instead of a deleted model.
    mScenario = nullptr;
    mChangeScheduler = nullptr;
    mDeviceSpecModel = nullptr;
    mPresetsModel = nullptr;
    mDevicesModel = nullptr;
    mRoutingModel = nullptr;
    mListenerObjectsModel = nullptr;
    mAutoEqsModel = nullptr;
    mCusConModel = nullptr;
    mCusConCtlModel = nullptr;
    mSignalFilter = nullptr;
    mSimulation = nullptr;
    mDatabase.close();
    // Assigning an empty object gives up the manager's reference to the connection, without which
    // the deleter's removeDatabase would find it in use.
    mDatabase = QSqlDatabase();
    // The folder goes after the database in it is closed, since some platforms do not delete an
    // open file.
    mTemporaryDir.reset();
}

QString ScenarioDbManager::applicationDbPath()
{
    // The same folder as every other piece of application state, which ZUV_APPDATA_DIR moves.
    return Tebik::appDataDir().absoluteFilePath(QStringLiteral("scenario"));
}

// Opens or creates the lasting database under one fixed connection name, so a second such manager
// must not live beside the first. A file that cannot be opened ends the process, whereas a failed
// preparation is only logged: the manager is returned without reaching Ready, and fileState then
// answers Invalid.
ScenarioDbManagerPtr ScenarioDbManager::createApplicationDb(const ScenarioConfiguration &configuration)
{
    ScenarioDbManagerPtr manager(new ScenarioDbManager(QStringLiteral("scenario"), configuration.deviceConfigRepo(),
                                                       configuration.dspLibrary(),
                                                       configuration.speakerLibraryModel()));
    const QString path = applicationDbPath();
    // SQLite creates a missing file but not a missing folder.
    QDir().mkpath(QFileInfo(path).absolutePath());
    manager->mDatabase.setDatabaseName(path);
    if (!manager->mDatabase.open())
        qFatal("Couldn't open application DB (scenario).");
    setConnectionPragmas(manager->mDatabase, false, true);
    qDebug() << "DB opened:" << manager->mDatabase.lastError().text() << path;
    try {
        manager->prepareWritable();
        // The definition lists learn from the devices which definitions the scenario uses.
        if (manager->mDspLibrary)
            manager->mDspLibrary->setDeviceModel(manager->mDevicesModel);
    } catch (const Tebik::Exception &e) {
        qWarning() << "Failed to make project db:" << e.message();
    }
    return manager;
}

// Makes a writable database in a temporary folder that the manager owns, so the file goes with it.
// Unlike the application database it does not become the device model of the DSP library, which
// keeps asking the one it had.
ScenarioDbManagerPtr ScenarioDbManager::createWorkingDb(const ScenarioConfiguration &configuration)
{
    ScenarioDbManagerPtr manager(
        new ScenarioDbManager(QStringLiteral("tmp_scenario_%1").arg(nextWorkingDbNumber()),
                              configuration.deviceConfigRepo(), configuration.dspLibrary(),
                              configuration.speakerLibraryModel()));
    manager->mTemporaryDir = std::make_unique<QTemporaryDir>();
    if (!manager->mTemporaryDir->isValid())
        qFatal("Failed to create temporary dir");
    const QString path = manager->mTemporaryDir->filePath(QStringLiteral("tmp_scenario"));
    manager->mDatabase.setDatabaseName(path);
    if (!manager->mDatabase.open())
        qFatal("Couldn't open temporary DB.");
    setConnectionPragmas(manager->mDatabase, true, false);
    qDebug() << "Tmp DB opened:" << manager->mDatabase.lastError().text() << path;
    try {
        manager->prepareWritable();
    } catch (const Tebik::Exception &e) {
        qWarning() << "Failed to make temporary db:" << e.message();
    }
    return manager;
}

// The order matters. The tables must exist before models work on them, migrate needs the Scenario
// object that createModels makes, and the matrix rows must be in the database before the objects
// are loaded. The matrix preset is adapted last because it must be a loaded object by then. An
// exception at any step leaves the manager short of Ready.
void ScenarioDbManager::prepareWritable()
{
    createScenarioTables(mDatabase);
    createModels();
    migrate();
    ensureVirtualMatrix();
    mReadiness = Opened;
    reloadModels();
    mPresetsModel->adaptVirtualMatrixPreset();
    mReadiness = Ready;
}

ScenarioDbManagerPtr ScenarioDbManager::openReadOnly(const ScenarioConfiguration &configuration, const QString &path)
{
    return probe(configuration.deviceConfigRepo(), configuration.dspLibrary(), configuration.speakerLibraryModel(),
                 path);
}

ScenarioDbManagerPtr ScenarioDbManager::openReadOnly(const ScenarioDbManager &other, const QString &path)
{
    // The probe gets the libraries of the other manager, so both projects are judged by the same
    // definitions.
    return probe(other.mConfigRepo, other.mDspLibrary, other.mSpeakerLibraryModel, path);
}

ScenarioDbManagerPtr ScenarioDbManager::openReadOnly(const Tebik::DeviceConfigRepo *configRepo,
                                                     DspLibrary *dspLibrary,
                                                     SpeakerLibraryModel *speakerLibraryModel, const QString &path)
{
    return probe(configRepo, dspLibrary, speakerLibraryModel, path);
}

// Returns a manager even for a path that cannot be opened; the caller learns the outcome from
// fileState. The result of checkFile is kept, so later calls do not examine the file's tables
// again.
ScenarioDbManagerPtr ScenarioDbManager::probe(const Tebik::DeviceConfigRepo *configRepo, DspLibrary *dspLibrary,
                                              SpeakerLibraryModel *speakerLibraryModel, const QString &path)
{
    ScenarioDbManagerPtr manager(new ScenarioDbManager(QStringLiteral("readonly_scenario_%1").arg(nextProbeNumber()),
                                                       configRepo, dspLibrary, speakerLibraryModel));
    manager->mDatabase.setDatabaseName(path);
    // The option has to be set before open to take effect. With it SQLite neither writes to the
    // file nor creates one at a path that names nothing.
    manager->mDatabase.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    manager->mDatabase.open();
    manager->mReadiness = Opened;
    try {
        manager->mProbedState = checkFile(manager->mDatabase);
        switch (*manager->mProbedState) {
        // These three states have passed the table, column and vendor checks, so all models may be
        // loaded. If an object still cannot be read, the exception skips the step to Ready.
        case Okay:
        case Demo:
        case NewerButReadable:
            manager->createModels();
            manager->reloadModels();
            manager->mReadiness = Ready;
            break;
        // Only the scenario row of such a file is read, which is enough for its name and version.
        // The flag mObjectsLoaded stays down, so summaryHtml and fileState ask no object model.
        case TooNew:
            manager->createModels();
            manager->reloadScenarioOnly();
            manager->mReadiness = Ready;
            break;
        // No models are created for the remaining states. The manager stays at Opened, for which
        // fileState answers Invalid if the database is open at all.
        default:
            break;
        }
    } catch (const Tebik::Exception &e) {
        qDebug() << "Failed to make readonly db:" << e.message();
    }
    return manager;
}

// Creates the models and connects them, but loads nothing; reloadModels does that. They are all
// made with the manager as parent, so its destructor finds them among its children. It must run
// once per manager, because a second call would add a second set of children and connections.
void ScenarioDbManager::createModels()
{
    mScenario = new Scenario(mDatabase, Tebik::dadResourceDir, this);
    mChangeScheduler = new ChangeScheduler(mDatabase, this);
    // The name heads the summary, so a change of it is reported twice, as an edit and as a new
    // summary.
    connect(mScenario, &Tebik::SqlSingeltonTable::somethingChanged, this, [this](const QString &column) {
        Q_EMIT userChange();
        if (column == QLatin1String("name"))
            Q_EMIT summaryChanged();
    });
    mDeviceSpecModel = new DeviceSpecModel(this);
    mPresetsModel = new PresetsSystemModel(mConfigRepo, this);
    // The devices model takes the presets model at construction.
    mDevicesModel = new DevicesModel(this);
    mListenerObjectsModel = new ListenerObjectsModel(this);
    mRoutingModel = new RoutingModel(mDevicesModel, this);
    mAutoEqsModel = new AutoEqsModel(this);
    // The controls come first: each controller reads its controls from their model.
    mCusConCtlModel = new DabCusConCtlModel(this);
    mCusConModel = new DabCusConModel(this, mCusConCtlModel);
    // The routing model is built from the devices model and therefore cannot be passed to that
    // model's constructor. The references back are handed over here, before anything is loaded.
    mDevicesModel->setModels(mRoutingModel, mListenerObjectsModel, mCusConCtlModel);
    mDefinitionUsage = mDevicesModel;

    const ScenarioSimulationFactory &factory = scenarioSimulationFactory();
    // Either function of the factory may be unset. The member then keeps its initial value, and
    // the automatic EQs are handed whatever the simulation pointer holds.
    if (factory.createSignalFilter)
        mSignalFilter = factory.createSignalFilter(this);
    if (factory.createSimulation)
        mSimulation = factory.createSimulation(this);
    mAutoEqsModel->setSimulation(mSimulation);
    mAutoEqsModel->setDevicesModel(mDevicesModel);

    // The lambdas take no arguments, and Qt drops the surplus ones of a signal, so one lambda
    // serves signals with different parameters.
    const auto emitUserChange = [this]() { Q_EMIT userChange(); };
    const auto emitSummaryChange = [this]() { Q_EMIT summaryChanged(); };
    // The excitation spectra the user imported are stored in the project file: importing one or
    // removing the unused ones changes it, also where the scenario's own columns stay as they were.
    connect(mScenario->excitationSpectraModel(), &MeasurementListModel::measurementsEdited, this, emitUserChange);
    // So does a spectrum's drive voltage or microphone distance, which its list model writes into its row.
    connect(mScenario->excitationSpectraModel(), &MeasurementListModel::measurementVoltageChanged, this, emitUserChange);
    connect(mScenario->excitationSpectraModel(), &MeasurementListModel::measurementMicDistanceChanged, this,
            emitUserChange);
    // A custom control's connections are rows of their own, which the control writes with it; a change of them is no
    // change of a column of the control.
    connect(mCusConCtlModel, &DabCusConCtlModel::connectionsChanged, this, emitUserChange);
    // The devices model is missing from this list because its rows need the test for speaker
    // groups further down.
    for (AbstractPersistentObjectsModel *model : std::initializer_list<AbstractPersistentObjectsModel *>{
             mDeviceSpecModel, mPresetsModel, mListenerObjectsModel, mRoutingModel, mAutoEqsModel, mCusConModel,
             mCusConCtlModel}) {
        connect(model, &QAbstractItemModel::rowsInserted, this, emitUserChange);
        connect(model, &QAbstractItemModel::rowsRemoved, this, emitUserChange);
        connect(model, &QAbstractItemModel::rowsMoved, this, emitUserChange);
        connect(model, &AbstractPersistentObjectsModel::objectChanged, this,
                [this, model](int, const QString &column) {
                    // Results written back into a row arrive here like edits. Without this test a
                    // mere calculation would count as a user's change of the project.
                    if (!isComputedResult(model, column))
                        Q_EMIT userChange();
                });
    }
    // These are the models whose counts summaryHtml shows; a changed column alters no count, so
    // inserted and removed rows are enough.
    for (AbstractPersistentObjectsModel *model : std::initializer_list<AbstractPersistentObjectsModel *>{
             mPresetsModel, mListenerObjectsModel, mDevicesModel}) {
        connect(model, &QAbstractItemModel::rowsInserted, this, emitSummaryChange);
        connect(model, &QAbstractItemModel::rowsRemoved, this, emitSummaryChange);
    }

    // Selecting devices edits the selection group; that is no change of the scenario.
    const auto anyDeviceButGroups = [this](int first, int last) {
        // Both ends belong to the range, and one row of another category is enough: rows 3 to 5
        // with two groups and one amplifier give true, three groups give false.
        for (int row = first; row <= last; ++row) {
            const QVariant category = mDevicesModel->data(mDevicesModel->index(row, 1));
            if (category.toInt() != DeviceIdentity::SpeakerGroup)
                return true;
        }
        return false;
    };
    connect(mDevicesModel, &QAbstractItemModel::rowsMoved, this, emitUserChange);
    connect(mDevicesModel, &QAbstractItemModel::rowsInserted, this,
            [this, anyDeviceButGroups](const QModelIndex &, int first, int last) {
                if (anyDeviceButGroups(first, last))
                    Q_EMIT userChange();
            });
    // The question is put before the removal, because afterwards the categories of these rows can
    // no longer be read. For insertions it is the other way round.
    connect(mDevicesModel, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this, anyDeviceButGroups](const QModelIndex &, int first, int last) {
                if (anyDeviceButGroups(first, last))
                    Q_EMIT userChange();
            });
    connect(mDevicesModel, &AbstractPersistentObjectsModel::objectChanged, this,
            [this, anyDeviceButGroups](int row, const QString &column) {
                if (!isComputedResult(mDevicesModel, column) && anyDeviceButGroups(row, row))
                    Q_EMIT userChange();
            });

    connect(mDevicesModel, &AbstractPersistentObjectsModel::objectAboutToBeRemoved, this,
            [this](AbstractPersistentObject *object) {
                if (!qobject_cast<DeviceObject *>(object))
                    return;
                // The database re-pointed and deleted the device's routes and connections.
                mDevicesModel->reloadRouting();
                mCusConCtlModel->dropDevice(qobject_cast<DeviceObject *>(object));
            });
    connect(mPresetsModel, &AbstractPersistentObjectsModel::objectAboutToBeRemoved, this,
            [this](AbstractPersistentObject *object) {
                auto *preset = qobject_cast<PresetObject *>(object);
                if (!preset)
                    return;
                // Specs no preset refers to any more went with the preset row.
                try {
                    // Qt does not support exceptions that leave a slot, so a failed reload is
                    // logged here, and the devices still forget the preset below.
                    mDeviceSpecModel->reload();
                } catch (const Tebik::Exception &e) {
                    qWarning() << "Failed reloading the device specs:" << e.message();
                }
                mDevicesModel->forgetLocalPreset(preset);
            });
    // Beam-steered systems learn that a removed area is gone; the automatic
    // EQs that named the object re-read their rows, which the database has
    // given a NULL listener object.
    connect(mListenerObjectsModel, &AbstractPersistentObjectsModel::objectAboutToBeRemoved, this,
            [this](AbstractPersistentObject *object) {
                // The two tests do not exclude each other: an object that passes both casts is
                // reported to the devices and to the automatic EQs.
                if (auto *area = qobject_cast<ListenerAreaObject *>(object))
                    mDevicesModel->notifyAreaChanged(area);
                if (qobject_cast<ListenerObject *>(object))
                    mAutoEqsModel->listenerObjectRemoved(object->id());
            });
}

// Gives 0 before createModels has run and also for a value that is no number, so the version tests
// in reloadModels then skip the tables of later versions.
int ScenarioDbManager::fileVersion() const
{
    return mScenario ? mScenario->value(QStringLiteral("file_version")).toInt() : 0;
}

void ScenarioDbManager::migrate()
{
    upgradeScenarioFile(*mScenario);
}

void ScenarioDbManager::ensureVirtualMatrix()
{
    // Throwing instead of returning lets loadFrom and clearProject roll back, rather than commit a
    // project without its matrix.
    if (!mConfigRepo)
        throw Tebik::DbTransactionFailed(QStringLiteral("No configuration repository for the virtual-matrix preset"));
    // The qualified name is needed because the method hides the free function of the same name.
    Tebil::ensureVirtualMatrix(mDatabase, *mConfigRepo);
}

// Reads everything from the database again. The scenario row comes first, since the version in it
// decides which of the other tables are read, and the routes follow the devices that their ids
// refer to. On failure the models may hold a mixture of old and new objects; the caller has to
// roll back or reload.
void ScenarioDbManager::reloadModels()
{
    mLoading = true;
    setReloadingModels(true);
    try {
        mScenario->reload();
        // Version 11 skips the device specs and version 12 loads them; the custom controls below
        // start with version 20. A project taken in by loadFrom already bears this program's
        // version here, so the tests matter for probes of older files.
        if (fileVersion() > 11)
            mDeviceSpecModel->loadAll();
        mPresetsModel->loadAll();
        mListenerObjectsModel->loadAll();
        mDevicesModel->loadAll();
        mRoutingModel->loadAll();
        mAutoEqsModel->loadAll();
        if (fileVersion() >= 20) {
            mCusConModel->loadAll();
            mCusConCtlModel->loadAll();
        }
    } catch (...) {
        // The handler catches every type so that the loading marks are lifted in any case, and
        // then passes the exception on. Neither signal is sent, so listeners are not led to
        // half-loaded models; fileState answers Invalid until a reload succeeds.
        mLoading = false;
        setReloadingModels(false);
        mReloadFailed = true;
        throw;
    }
    mReloadFailed = false;
    mObjectsLoaded = true;
    // The marks are lifted before the signals, so listeners that react at once meet models that
    // are no longer loading.
    mLoading = false;
    setReloadingModels(false);
    Q_EMIT summaryChanged();
    Q_EMIT modelsReloaded();
}

void ScenarioDbManager::reloadScenarioOnly()
{
    mLoading = true;
    mScenario->reload();
    mLoading = false;
    Q_EMIT summaryChanged();
    Q_EMIT modelsReloaded();
}

namespace {

//! What the database said, without the driver's note of the call that failed.
QString sqlReason(const QSqlError &error)
{
    // An error raised by the driver itself may carry no database text; the full text then takes
    // its place.
    return error.databaseText().isEmpty() ? error.text() : error.databaseText();
}

} // namespace

// Replaces the open project by the one in the file, or leaves it as it was and returns false. The
// file is attached before the transaction and detached after it, because SQLite does not let go of
// a database that a running transaction has read. The failure pointer may be null, and it is
// written only when the result is false.
bool ScenarioDbManager::loadFrom(const QString &path, QString *failure)
{
    const auto fail = [failure](const QString &reason) {
        if (failure)
            *failure = reason;
        return false;
    };
    // Attaching a path that names nothing would create an empty database there.
    const QFileInfo file(path);
    if (!file.exists()) {
        qWarning().noquote() << "Failed to read project: no such file" << path;
        return fail(QStringLiteral("no such file"));
    }
    if (!file.isFile()) {
        qWarning().noquote() << "Failed to read project: not a file" << path;
        return fail(QStringLiteral("not a file"));
    }

    QSqlQuery attach(mDatabase);
    // The path is bound, so a project path holding quotes names no other file.
    if (!attach.prepare(QStringLiteral("ATTACH DATABASE ? AS loadme;"))) {
        qCritical() << "Failed attach:" << attach.lastError().text();
        return fail(sqlReason(attach.lastError()));
    }
    attach.addBindValue(path);
    if (!attach.exec()) {
        qCritical() << "Failed attach:" << attach.lastError().text();
        return fail(sqlReason(attach.lastError()));
    }
    // Resets the statement, so it is no longer active when the transaction begins.
    attach.finish();

    QString reason;

    bool result = false;
    // Until the models read the copy they still show the project that stays.
    bool modelsRead = false;
    // Everything from the damage check to the commit shares this transaction, so a rollback brings
    // back the rows that clearTables deletes.
    if (mDatabase.transaction()) {
        try {
            QString damage;
            // The file is examined before the first row of the open project is deleted.
            if (!isAttachedDatabaseIntact(mDatabase, QStringLiteral("loadme"), &damage))
                throw Tebik::DbTransactionFailed(QStringLiteral("The file is damaged: %1").arg(damage));
            clearTables();
            copyFromAttached();
            // The models read the copy before it is committed: a file whose
            // tables copy but whose objects cannot be read is rolled back
            // too, instead of replacing the open project.
            modelsRead = true;
            // The flag above goes up before this call and not after it, because a reload that
            // throws halfway has already replaced some of the former objects.
            reloadModels();
            mPresetsModel->adaptVirtualMatrixPreset();
            result = mDatabase.commit();
            if (!result) {
                reason = sqlReason(mDatabase.lastError());
                qWarning() << mDatabase.lastError().text();
                // A failed commit can leave the transaction open, and the former rows only return
                // with the rollback.
                mDatabase.rollback();
            }
        } catch (const Tebik::Exception &e) {
            reason = e.message();
            qWarning() << "Failed to read project:" << e.message();
            mDatabase.rollback();
        }
    } else {
        reason = sqlReason(mDatabase.lastError());
        qWarning() << "Failed to read project:" << mDatabase.lastError().text();
    }

    QSqlQuery detach(mDatabase);
    // Runs after success and failure alike. A database still attached as loadme would make the
    // next load fail at its ATTACH.
    if (!detach.exec(QStringLiteral("DETACH DATABASE loadme;")))
        qCritical() << "Failed to detach db:" << detach.lastError().text();

    // The rollback has restored the rows by now, so a second reload brings the former objects
    // back. If clearing or copying failed, the flag is still down and the models were not touched,
    // so there is nothing to repeat.
    if (!result && modelsRead) {
        // The models show the project that stayed.
        try {
            reloadModels();
            mPresetsModel->adaptVirtualMatrixPreset();
        } catch (const Tebik::Exception &e) {
            qWarning() << "Failed to reload the previous project:" << e.message();
        }
    }
    if (!result)
        fail(reason);
    return result;
}

// Needs the file attached as loadme, emptied tables and an open transaction. It throws at the
// first statement that fails and leaves the rollback to the caller.
void ScenarioDbManager::copyFromAttached()
{
    QSqlQuery versionQuery(mDatabase);
    if (!versionQuery.exec(QStringLiteral("SELECT file_version FROM loadme.scenario;")) || !versionQuery.next())
        throw Tebik::DbSelectFailed(QStringLiteral("Failed to read file version."));
    const int version = versionQuery.value(0).toInt();
    versionQuery.finish();

    // A newer file is still taken if its compat stamp admits this program. With this program at
    // version 30, a file of version 33 stamped 30 is copied, and one stamped 31 is refused.
    if (version > scenarioFileVersion) {
        const int compat = compatVersion(mDatabase, QStringLiteral("loadme.scenario"), version);
        if (compat > scenarioFileVersion)
            throw Tebik::DbTransactionFailed(QStringLiteral("Attempting to load file of version %1 (bwcv=%2), ours is %3")
                                                 .arg(version)
                                                 .arg(compat)
                                                 .arg(scenarioFileVersion));
    }

    const ScenarioTableLayout *scenarioLayout = nullptr;
    for (const ScenarioTableLayout &layout : scenarioTableLayouts()) {
        if (layout.table == kScenarioTable) {
            // The scenario row is put off until the loop is done, because the old row must be
            // deleted first.
            scenarioLayout = &layout;
            continue;
        }
        // A table that the file's version does not have is not copied and stays as empty as
        // clearTables left it.
        if (!layout.existsIn(version))
            continue;
        if (layout.isReadWhole()) {
            // SELECT * matches columns by position and needs equal numbers of them on both sides,
            // so it is used only for layouts marked as read whole.
            exec(mDatabase, QStringLiteral("INSERT INTO %1 SELECT * FROM loadme.%1;").arg(layout.table));
        } else {
            // Naming the columns on both sides makes their order in the file irrelevant. Columns
            // this program has beyond the file's version get their defaults.
            const QString columns = layout.columnsFor(version).join(QStringLiteral(", "));
            exec(mDatabase,
                 QStringLiteral("INSERT INTO %1(%2) SELECT %2 FROM loadme.%1;").arg(layout.table, columns));
        }
    }

    // clearTables leaves this table alone, so the old row has to go here, or the table would end
    // up with two.
    exec(mDatabase, QStringLiteral("DELETE FROM %1;").arg(kScenarioTable));
    const QString columns = (scenarioLayout ? scenarioLayout->columnsFor(version)
                                            : Scenario::columnsForFileVersion(version))
                                .join(QStringLiteral(", "));
    exec(mDatabase, QStringLiteral("INSERT INTO %1(%2) SELECT %2 FROM loadme.%1;").arg(kScenarioTable, columns));
    // clearTables also deleted the matrix rows of the former project, and the file need not bring
    // its own.
    ensureVirtualMatrix();

    QSqlQuery stamp(mDatabase);
    // The copied row still names the version and vendor of the file, while the rows now lie in
    // this program's tables. The statement needs no condition because the table has one row.
    stamp.prepare(QStringLiteral("UPDATE scenario SET file_version = ?, file_vendor_id = ?;"));
    stamp.addBindValue(scenarioFileVersion);
    stamp.addBindValue(scenarioOwnVendorId);
    execOrThrow(stamp);
}

// Deletes rows and keeps the tables. It opens no transaction itself, so both callers start one
// beforehand to be able to undo it.
void ScenarioDbManager::clearTables()
{
    for (const QString &table : clearOrder())
        exec(mDatabase, QStringLiteral("DELETE FROM %1;").arg(table));
}

// Empties the project and gives the scenario row its initial values in one transaction. The models
// are reloaded whatever came of it: they show the empty project after a commit and the former one
// after a rollback.
void ScenarioDbManager::clearProject()
{
    qDebug() << "clearProject called...";
    if (!mDatabase.transaction()) {
        qCritical() << "Failed clearing DB:" << mDatabase.lastError().text();
    } else {
        try {
            clearTables();
            QSqlQuery reset(mDatabase);
            reset.prepare(QStringLiteral(
                "UPDATE scenario SET file_version = ?, name = 'My System Setup', description = '', temperature = ?, "
                "coherent_threshold = 50, excitation_spectrum = ?, system_input_voltage = 2.45, "
                "spectrum_splrange_lo = 60, spectrum_splrange_hi = 110, mapping_splrange_lo = 70, "
                "mapping_splrange_hi = 120, humidity = ?, air_absorption = 0, file_vendor_id = ?, "
                "bw_compat_version = ?, side_view_resolution = ?, interpolation_mode = ?;"));
            // The values are bound in the order of the question marks: after the version, 20.0
            // goes to temperature, 4 to excitation_spectrum and 60.0 to humidity; after the vendor
            // and the compat stamp, 0.2 goes to side_view_resolution and 1 to interpolation_mode.
            // A new question mark needs its value at the same place in this sequence.
            reset.addBindValue(scenarioFileVersion);
            reset.addBindValue(20.0);
            reset.addBindValue(4);
            reset.addBindValue(60.0);
            reset.addBindValue(scenarioOwnVendorId);
            // The table preset_fallback has just been emptied, so the stamp for projects without
            // fallbacks applies.
            reset.addBindValue(scenarioCompatVersionWithoutFallbacks);
            reset.addBindValue(0.2);
            reset.addBindValue(1);
            execOrThrow(reset);
            ensureVirtualMatrix();
            // Throwing sends a failed commit through the same rollback as a failed statement.
            if (!mDatabase.commit())
                throw Tebik::DbTransactionFailed(mDatabase.lastError().text());
        } catch (const Tebik::Exception &e) {
            qCritical() << "Failed clearing DB:" << e.message();
            mDatabase.rollback();
        }
    }
    try {
        reloadModels();
    } catch (const Tebik::Exception &e) {
        qCritical() << "Failed clearing DB:" << e.message();
    }
}

// Brings the open database up to date in a transaction of its own and then saves it under the
// path. False means that preparing or saving failed; if the preparation was undone, the pending
// edits are queued again for a later attempt.
bool ScenarioDbManager::writeProject(const QString &path)
{
    // SQLite does not nest transactions, so this fails when the caller has one open.
    if (!mDatabase.transaction()) {
        qCritical() << "Failed preparing writeProject - must not be called within a transaction!";
        return false;
    }
    // Edits flushed into a transaction that is then rolled back must be written later.
    const ChangeScheduler::Batch pending = mChangeScheduler->pending();
    try {
        mChangeScheduler->flush();
        QSqlQuery fallbacks(mDatabase);
        fallbacks.prepare(QStringLiteral("SELECT COUNT(*) FROM preset_fallback;"));
        execOrThrow(fallbacks);
        const int fallbackCount = fallbacks.next() ? fallbacks.value(0).toInt() : 0;
        fallbacks.finish();
        // The stamp decides which older programs may open the file. With no row in preset_fallback
        // it is the lower, fixed version; a single row raises it to the current one, and a program
        // of an earlier version then finds a stamp above its own.
        mScenario->setValue(QStringLiteral("bw_compat_version"),
                            fallbackCount < 1 ? scenarioCompatVersionWithoutFallbacks : scenarioFileVersion);
    } catch (const Tebik::Exception &e) {
        qCritical() << "Failed preparation for writing scenario:" << e.message();
        mDatabase.rollback();
        // The new stamp may already be in the row object's cache although the rollback took it out
        // of the database; clearing the cache makes the next read fetch the stored value.
        mScenario->clearCache();
        mChangeScheduler->requeue(pending);
        return false;
    }
    if (!mDatabase.commit()) {
        qCritical() << "Failed preparation for writing scenario:" << mDatabase.lastError().text();
        // The same three steps as after an exception, since a failed commit also leaves the
        // flushed edits and the stamp unsaved.
        mDatabase.rollback();
        mScenario->clearCache();
        mChangeScheduler->requeue(pending);
        return false;
    }
    qDebug() << "Writing scenario to" << path << "...";
    // Saving starts only after the commit, so the saved file contains the flushed edits and the
    // new stamp.
    return saveDatabaseAs(mDatabase, path);
}

// Classifies a file by its tables, version, columns and vendor, without needing models. The tests
// go from coarse to fine, and the first that fails decides, so later ones can rely on the tables
// being there.
ScenarioDbManager::FileState ScenarioDbManager::checkFile(const QSqlDatabase &db)
{
    if (!db.isOpen())
        return NotOpen;

    QSet<QString> present;
    {
        QSqlQuery query(db);
        query.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table'"));
        while (query.next())
            present.insert(query.value(0).toString());
    }
    QStringList missing;
    for (const QString &table : requiredTables()) {
        if (!present.contains(table))
            missing << table;
    }
    if (!missing.isEmpty()) {
        qDebug() << "Missing tables:" << missing;
        return Unknown;
    }

    // The version stays 0 when it cannot be read.
    int version = 0;
    {
        QSqlQuery query(db);
        if (query.exec(QStringLiteral("SELECT file_version FROM scenario;")) && query.next())
            version = query.value(0).toInt();
    }
    if (version < 0) {
        qDebug() << "Unsupported file version (negative)" << version;
        return Unknown;
    }

    // Versions 0 to 4 are Demo and 5 onwards are Okay, as long as the file is not newer than this
    // program.
    FileState result = version < 5 ? Demo : Okay;
    if (version > scenarioFileVersion) {
        const int compat = compatVersion(db, kScenarioTable, version);
        qDebug() << "File newer: fw=" << version << ", compat=" << compat << ", ours=" << scenarioFileVersion;
        if (compat > scenarioFileVersion)
            return TooNew;
        // The verdict is provisional: missing columns or a vendor that is not accepted still turn
        // it into Invalid below.
        result = NewerButReadable;
    }

    QStringList checked{QStringLiteral("device_loudspeaker_system"), QStringLiteral("dsp"), QStringLiteral("auto_eq"),
                        kScenarioTable};
    if (version >= 19)
        checked << QStringLiteral("excitation_spectra");
    for (const QString &table : checked) {
        const ScenarioTableLayout *layout = scenarioTableLayout(table);
        if (!layout)
            continue;
        // The columns are those of the file's own version, so an old file is not faulted for
        // lacking what a later version added.
        const QStringList lacking = missingColumns(db, table, layout->columnsFor(version));
        if (!lacking.isEmpty()) {
            qDebug() << "Missing columns in" << table << ":" << lacking;
            return Invalid;
        }
    }

    // Files of another maker's application share the format but not its meaning.
    if (!isVendorIdOkay(db))
        return Invalid;
    return result;
}

bool ScenarioDbManager::isVendorIdOkay(const QSqlDatabase &db)
{
    // An empty list of accepted vendors switches the test off.
    if (Tebik::acceptedFileVendorIds.isEmpty())
        return true;
    QSqlQuery query(db);
    int version = 0;
    if (query.exec(QStringLiteral("SELECT file_version FROM scenario;")) && query.next())
        version = query.value(0).toInt();
    // Files below version 17 pass without a look at the vendor column, and so does a file whose
    // version cannot be read, as it counts as 0.
    if (version < 17)
        return true;
    const bool read = query.exec(QStringLiteral("SELECT file_vendor_id FROM scenario;")) && query.next();
    bool numeric = false;
    const int vendor = read ? query.value(0).toInt(&numeric) : -1;
    // The range is tested before the cast to eight bits, which would otherwise turn 300 into 44
    // and compare the wrong vendor. A value that cannot be read or is no number is refused.
    if (!numeric || vendor < 0 || vendor > 255
        || !Tebik::acceptedFileVendorIds.contains(static_cast<std::uint8_t>(vendor))) {
        qDebug() << "File of vendor" << (read ? query.value(0) : QVariant()) << "is not accepted";
        return false;
    }
    return true;
}

// Judges the file first and the loaded objects after it, and returns the first finding. A project
// that lacks speaker definitions and also has an invalid preset is therefore reported as
// RequiresMissingDefinitions. The order of the tests is thus the order of precedence between the
// states.
ScenarioDbManager::FileState ScenarioDbManager::fileState() const
{
    if (!mDatabase.isOpen())
        return NotOpen;
    if (mReadiness != Ready)
        return Invalid;
    // A probe answers from the state found when it was opened. A writable database has no stored
    // state and is examined anew at each call.
    const FileState fileResult = mProbedState ? *mProbedState : checkFile(mDatabase);
    if (fileResult != Okay && fileResult != Demo && fileResult != NewerButReadable)
        return fileResult;
    if (mReloadFailed)
        return Invalid;
    // A probe of a too-new file holds the scenario row only.
    if (!mObjectsLoaded)
        return fileResult;
    // Missing definitions are looked for before the consistency tests, so they are reported under
    // their own state and not as Invalid.
    if (mDevicesModel->hasMissingSpeakerDefinitions() || mDevicesModel->hasMissingDspDefinitions())
        return RequiresMissingDefinitions;
    if (!mDevicesModel->isConsistent() || !mListenerObjectsModel->allAreasComplete()
        || !mCusConCtlModel->validateAll())
        return Invalid;
    if (!mPresetsModel->virtualMatrixConsistent())
        return InconsistentVirtualMatrix;
    if (!mDevicesModel->amplifierPresetsValid())
        return BasedOnIncompatDefinitions;
    // Only 0 goes on to the preset test; either finding about the routes takes precedence over an
    // invalid preset.
    switch (mRoutingModel->checkConsistency()) {
    case 2:
        return Invalid;
    case 1:
        return InconsistentRouting;
    default:
        break;
    }
    if (!mPresetsModel->allPresetsValid())
        return InconsistentPreset;
    // With nothing found in the models, the verdict on the file itself stands: Okay, Demo or
    // NewerButReadable.
    return fileResult;
}

// Tells results from edits by the kind of model and the column's name. In models other than these
// three every column counts as an edit, so a new column for results has to be made known here.
bool ScenarioDbManager::isComputedResult(const AbstractPersistentObjectsModel *model, const QString &column)
{
    if (qobject_cast<const ListenerObjectsModel *>(model))
        return ListenerPosition::isLevelKey(column);
    if (qobject_cast<const AutoEqsModel *>(model))
        return AutoEqObject::isComputedCurveKey(column);
    if (qobject_cast<const DevicesModel *>(model))
        return LoudspeakerSystemObject::isWarningsKey(column);
    return false;
}

bool ScenarioDbManager::isUsableState(FileState state)
{
    // InconsistentPreset is the only finding of fileState's object tests that still counts as
    // usable.
    return state == Okay || state == Demo || state == InconsistentPreset;
}

// Builds the heading from the escaped project name and lists only counts above zero: two systems,
// no amplifier and one area give two parts joined by a comma. Without loaded objects all counts
// stay 0 and the text is "(Empty)".
QString ScenarioDbManager::summaryHtml() const
{
    QString html = QStringLiteral("<h3>%1</h3>").arg(mScenario ? mScenario->name().toHtmlEscaped() : QString());
    int systems = 0;
    int amplifiers = 0;
    int areas = 0;
    int presets = 0;
    if (mObjectsLoaded) {
        systems = mDevicesModel->loudspeakerSystemCount();
        amplifiers = mDevicesModel->amplifierCount();
        areas = mListenerObjectsModel->listenerAreaCount();
        presets = mPresetsModel->presetCount();
    }
    QStringList parts;
    if (systems > 0)
        parts << tr("%n&nbsp;Speaker&nbsp;System(s)", nullptr, systems);
    if (amplifiers > 0)
        parts << tr("%n&nbsp;DSP&nbsp;Amp(s)", nullptr, amplifiers);
    if (areas > 0)
        parts << tr("%n&nbsp;Audience&nbsp;Area(s)", nullptr, areas);
    if (presets > 0)
        parts << tr("%n&nbsp;Preset(s)", nullptr, presets);
    html += parts.isEmpty() ? tr("(Empty)") : parts.join(QStringLiteral(", "));
    return html;
}

// Returns a future of its own that follows the library's verification. A watcher passes on the
// progress and, once the library is done, adds the comparison with this scenario's devices before
// the result is reported. The promise is captured by value, which works because copies of a
// QFutureInterface share one state.
QFuture<ScenarioDbManager::DsdVerifyResult> ScenarioDbManager::verifyDsd(const QString &path)
{
    QFutureInterface<DsdVerifyResult> promise;
    promise.reportStarted();
    QFuture<DsdVerifyResult> result = promise.future();
    if (!mSpeakerLibraryModel) {
        // Without a library there is nothing to verify; the future is ended as canceled, so that
        // nobody waits for it forever.
        promise.reportCanceled();
        promise.reportFinished();
        return result;
    }

    auto *watcher = new QFutureWatcher<SpeakerLibraryModel::VerifyResult>(this);
    connect(watcher, &QFutureWatcherBase::progressRangeChanged, this,
            [promise](int minimum, int maximum) mutable { promise.setProgressRange(minimum, maximum); });
    connect(watcher, &QFutureWatcherBase::progressValueChanged, this,
            [promise](int value) mutable { promise.setProgressValue(value); });
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, promise]() mutable {
        const QFuture<SpeakerLibraryModel::VerifyResult> source = watcher->future();
        // A canceled verification may hold no result, and reading one would not be valid.
        if (source.isCanceled() || source.resultCount() < 1) {
            promise.reportCanceled();
        } else {
            const SpeakerLibraryModel::VerifyResult verified = source.result();
            DsdVerifyResult out;
            out.verification = int(verified.state);
            out.findings = verified.conflicts;
            if (verified.library) {
                const QStringList ids = verified.library->dsdIds();
                if (!ids.isEmpty()) {
                    // Only the first id of the verified library is reported and compared with the
                    // scenario.
                    out.dsdId = ids.first();
                    if (mDevicesModel)
                        out.scenarioConflict =
                            mDevicesModel->checkDsdUpdate(verified.library->dsdInfoFor(out.dsdId));
                }
            }
            promise.reportResult(out);
        }
        // Comes after the result or the cancellation, since waiters are released by it.
        promise.reportFinished();
        // The watcher is still sending its signal here, so it may only be deleted later.
        watcher->deleteLater();
    });
    // A manager deleted while the verification runs still lets waiters go.
    connect(watcher, &QObject::destroyed, [promise]() mutable {
        // The connection has no context object, so it also works while the manager is being
        // destroyed, and it touches nothing but the promise. After a normal end the promise is
        // finished, and nothing happens.
        if (!promise.isFinished()) {
            promise.reportCanceled();
            promise.reportFinished();
        }
    });
    // The future is set after the connections are made, so the signals of a verification that ends
    // at once are not missed.
    watcher->setFuture(mSpeakerLibraryModel->verify(path));
    return result;
}

// Combines the library's judgement of a definition file with the devices of this scenario. Without
// a DSP library the check is returned with its initial values.
ScenarioDbManager::DspDefinitionCheck ScenarioDbManager::dspDefinitionState(const QString &path) const
{
    DspDefinitionCheck check;
    if (!mDspLibrary)
        return check;
    const DspLibrary::ImportCheck imported = mDspLibrary->checkImport(path);
    check.state = int(imported.code);
    check.definitionId = imported.typeIdText;
    check.breaksCompatibility = imported.presetsChanged;
    // The devices are searched only when the import would change presets; otherwise usedInScenario
    // keeps its initial value, even if a device has that definition.
    if (check.breaksCompatibility) {
        // Any device with a dsp row of exactly that id; a probe's devices count too.
        if (mDevicesModel) {
            for (DeviceObject *device : mDevicesModel->devicesWithDsp()) {
                if (device->typeIdText() == check.definitionId) {
                    check.usedInScenario = true;
                    break;
                }
            }
        }
    }
    return check;
}

} // namespace Tebil
