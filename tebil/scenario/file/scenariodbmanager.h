#pragma once

#include "tebil/db/persistence/scenariodbcontext.h"
#include "tebil/speakerdefs/libraries/speakerlibrarymodel.h"

#include <QFuture>
#include <QList>
#include <QPointer>
#include <QSqlDatabase>
#include <QString>

#include <memory>
#include <optional>

QT_BEGIN_NAMESPACE
class QTemporaryDir;
QT_END_NAMESPACE

namespace Tebik {
class DeviceConfigRepo;
} // namespace Tebik

namespace Tebil {

class AbstractPersistentObjectsModel;
class AutoEqsModel;
class DabCusConCtlModel;
class DabCusConModel;
class DefinitionUsage;
class DeviceSpecModel;
class DevicesModel;
class DspLibrary;
class ListenerObjectsModel;
class PresetsSystemModel;
class RoutingModel;
class Scenario;
class ScenarioSimulation;
class ScenarioConfiguration;
class ScenarioDbManager;
class SpeakerLibrary;

//! Deletes the manager first and then removes its connection by name.
struct ScenarioDbManagerDeleter
{
    void operator()(ScenarioDbManager *manager) const;
};
using ScenarioDbManagerPtr = std::unique_ptr<ScenarioDbManager, ScenarioDbManagerDeleter>;

/*!
 * One connection on a scenario database and the objects of the scenario held
 * in it. Three kinds exist, each made by its own factory: the application
 * database (the designer's current scenario, kept between runs), working
 * databases in a temporary folder for the batch modes, and read-only probes
 * that judge a file before it is opened. Loading, clearing and writing move
 * whole scenarios between the database and project files; a load or clear
 * that fails is rolled back and leaves the previous scenario.
 */
class ScenarioDbManager : public ScenarioDbContext
{
    Q_OBJECT

public:
    enum FileState {
        Okay = 0,
        Demo = 1,
        Unknown = 2,
        Invalid = 3,
        InconsistentRouting = 4,
        InconsistentVirtualMatrix = 5,
        InconsistentPreset = 6,
        NotOpen = 7,
        RequiresMissingDefinitions = 8,
        BasedOnIncompatDefinitions = 9,
        TooNew = 10,
        NewerButReadable = 11,
    };
    Q_ENUM(FileState)

    //! A speaker-definition archive judged against the scenario.
    struct DsdVerifyResult
    {
        //! The speaker library model's Dad::DsdFileState of the archive.
        int verification = 0;
        //! Crossover presets of the archive that installed definitions hold already.
        QList<SpeakerLibraryModel::Conflict> findings;
        //! A Dad::DsdScenarioConflict; NoConflict when the archive holds no definition.
        int scenarioConflict = 0;
        //! The first of the archive's DSD ids in ascending order; empty when it holds none.
        QString dsdId;
    };

    //! A DSP-definition file judged against the scenario.
    struct DspDefinitionCheck
    {
        //! The DSP library's DspLibrary::ImportCheck::Code.
        int state = 0;
        QString definitionId;
        bool breaksCompatibility = false;
        //! Set only when installing breaks compatibility and a device of the scenario has that id.
        bool usedInScenario = false;
    };

    enum Readiness { Constructed = 0, Opened = 1, Ready = 2 };

    //! Only adds the connection; the factories open and fill it.
    ScenarioDbManager(const QString &connectionName, const Tebik::DeviceConfigRepo *configRepo,
                      DspLibrary *dspLibrary, SpeakerLibraryModel *speakerLibraryModel, QObject *parent = nullptr);
    //! Compacts and closes the database and removes a working database's folder.
    ~ScenarioDbManager() override;

    //! The application database "scenario"; the program ends when it cannot be opened.
    static ScenarioDbManagerPtr createApplicationDb(const ScenarioConfiguration &configuration);
    //! A new working database "tmp_scenario" in a temporary folder of its own.
    static ScenarioDbManagerPtr createWorkingDb(const ScenarioConfiguration &configuration);
    //! A probe that reads the file at path and never writes it.
    static ScenarioDbManagerPtr openReadOnly(const ScenarioConfiguration &configuration, const QString &path);
    //! A probe with the library references of another manager.
    static ScenarioDbManagerPtr openReadOnly(const ScenarioDbManager &other, const QString &path);
    static ScenarioDbManagerPtr openReadOnly(const Tebik::DeviceConfigRepo *configRepo, DspLibrary *dspLibrary,
                                             SpeakerLibraryModel *speakerLibraryModel, const QString &path);

    //! The absolute path of "scenario" in the application-data folder.
    static QString applicationDbPath();

    /*!
     * Replaces the scenario by the one in the file at path. A file that
     * cannot be attached changes nothing; a file that cannot be read (too
     * new, not a scenario, inconsistent rows) is rolled back, and the models
     * are re-selected on the previous scenario. A path that names no file is
     * refused before anything opens it, so loading never creates a file.
     * On failure, \a failure (when given) receives the reason in one line.
     */
    bool loadFrom(const QString &path, QString *failure = nullptr);
    //! Resets the database to an empty scenario; the colour index of listeners stays.
    void clearProject();
    //! Commits pending edits and writes a compacted copy to path; false inside an open transaction.
    bool writeProject(const QString &path);

    QSqlDatabase database() const override { return mDatabase; }
    ChangeScheduler *changeScheduler() const override { return mChangeScheduler; }
    int fileVersion() const override;

    //! The state of a database as a file, from its tables, stamps and columns alone. Throws nothing.
    static FileState checkFile(const QSqlDatabase &db);
    /*!
     * Whether the file may have been written by an application of an accepted
     * vendor: true for files before version 17 (they carry no vendor) and when
     * the application accepts every vendor, else the stored "file_vendor_id"
     * must be one of Tebik::acceptedFileVendorIds.
     */
    static bool isVendorIdOkay(const QSqlDatabase &db);
    //! The state of the managed scenario, including the consistency of its models.
    FileState fileState() const;
    //! The states in which the application database is taken into use.
    static bool isUsableState(FileState state);
    /*!
     * Whether a change of the column that the model reports is a result the
     * simulation computed (a listener position's levels, an automatic EQ's
     * curves, the signal conflicts in a loudspeaker system's warnings). It
     * arrives whenever the simulation has run, also right after a project was
     * opened or a window asked for it; no file stores it, so it is no change
     * of the scenario.
     */
    static bool isComputedResult(const AbstractPersistentObjectsModel *model, const QString &column);
    //! The name as a heading, then the counts of systems, amplifiers, audience areas and presets.
    QString summaryHtml() const;
    //! Verifies the archive on the thread pool; reports its progress and finishes with one result.
    QFuture<DsdVerifyResult> verifyDsd(const QString &path);
    DspDefinitionCheck dspDefinitionState(const QString &path) const;

    QString connectionName() const { return mConnectionName; }
    int readiness() const { return mReadiness; }
    bool isLoading() const { return mLoading; }
    Scenario *scenario() const { return mScenario; }
    DspLibrary *dspLibrary() const;
    SpeakerLibraryModel *speakerLibraryModel() const { return mSpeakerLibraryModel; }
    const Tebik::DeviceConfigRepo *configRepo() const { return mConfigRepo; }
    SpeakerLibrary *speakerLibrary() const { return mSpeakerLibrary; }
    DeviceSpecModel *deviceSpecModel() const { return mDeviceSpecModel; }
    PresetsSystemModel *presetsModel() const { return mPresetsModel; }
    DevicesModel *devicesModel() const { return mDevicesModel; }
    RoutingModel *routingModel() const { return mRoutingModel; }
    ListenerObjectsModel *listenerObjectsModel() const { return mListenerObjectsModel; }
    AutoEqsModel *autoEqsModel() const { return mAutoEqsModel; }
    DabCusConModel *cusConModel() const { return mCusConModel; }
    DabCusConCtlModel *cusConCtlModel() const { return mCusConCtlModel; }
    //! Made by the registered simulation factory; null without one.
    QObject *signalFilter() const { return mSignalFilter; }
    ScenarioSimulation *simulation() const { return mSimulation; }
    //! The open project's devices as the speaker definition list asks about them; null while no model answers.
    const DefinitionUsage *definitionUsage() const { return mDefinitionUsage; }
    //! The scenario's devices model from the start; not owned.
    void setDefinitionUsage(const DefinitionUsage *usage) { mDefinitionUsage = usage; }

Q_SIGNALS:
    //! The user changed the scenario.
    void userChange();
    //! The summary text may have changed.
    void summaryChanged();
    //! Every model was re-selected; follows summaryChanged.
    void modelsReloaded();

private:
    //! The scenario row, the change scheduler and the object models, as children.
    void createModels();
    void migrate();
    void reloadModels();
    //! Re-selects the scenario row alone, for a file too new to read further.
    void reloadScenarioOnly();
    void clearTables();
    void copyFromAttached();
    void ensureVirtualMatrix();
    //! The factory steps after opening: schema, models, upgrade, virtual matrix, reload.
    void prepareWritable();

    static ScenarioDbManagerPtr probe(const Tebik::DeviceConfigRepo *configRepo, DspLibrary *dspLibrary,
                                      SpeakerLibraryModel *speakerLibraryModel, const QString &path);

    QString mConnectionName;
    QSqlDatabase mDatabase;
    Scenario *mScenario = nullptr;
    ChangeScheduler *mChangeScheduler = nullptr;
    DeviceSpecModel *mDeviceSpecModel = nullptr;
    PresetsSystemModel *mPresetsModel = nullptr;
    DevicesModel *mDevicesModel = nullptr;
    RoutingModel *mRoutingModel = nullptr;
    ListenerObjectsModel *mListenerObjectsModel = nullptr;
    AutoEqsModel *mAutoEqsModel = nullptr;
    DabCusConModel *mCusConModel = nullptr;
    DabCusConCtlModel *mCusConCtlModel = nullptr;
    QObject *mSignalFilter = nullptr;
    ScenarioSimulation *mSimulation = nullptr;
    //! Owned by the scenario configuration, which a script may destroy first.
    QPointer<DspLibrary> mDspLibrary;
    SpeakerLibraryModel *mSpeakerLibraryModel;
    const Tebik::DeviceConfigRepo *mConfigRepo;
    SpeakerLibrary *mSpeakerLibrary = nullptr;
    const DefinitionUsage *mDefinitionUsage = nullptr;
    bool mLoading = false;
    //! Set once the scenario's objects were read; a too-new file's probe holds only the row.
    bool mObjectsLoaded = false;
    //! Set while the stored rows could not all become objects: the scenario is then invalid.
    bool mReloadFailed = false;
    std::unique_ptr<QTemporaryDir> mTemporaryDir;
    int mReadiness = Constructed;
    //! The file check of a read-only probe, made when it opened: nothing can
    //! change the file through its connection, so it is not made again.
    std::optional<FileState> mProbedState;
};

} // namespace Tebil

Q_DECLARE_METATYPE(Tebil::ScenarioDbManager::DsdVerifyResult)
