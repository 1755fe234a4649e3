/*
 * Holds the preset being edited and moves it between memory, the project database, export files
 * and a flash programmer. Edits mark it dirty. Work that needs the stored state goes through
 * schedulePresetWrite(), which runs it at once when nothing has to be stored, else queues it until
 * the FIRs are complete and writeWorkingPreset() has stored the preset. The flags mRepairing,
 * mLoading and mFinishingLoad keep changes made by loading and repairing from being handled as
 * edits. Flashing builds on the same path: store, build an image, check its size, run the
 * programmer.
 */
#include "tebil/designer/presetmanager.h"

#include "tebil/designer/flashtools.h"

#include "tebil/curves/signalflowfeedbackmanager.h"
#include "tebil/curves/signalflowsim.h"
#include "tebil/db/dbmanager.h"
#include "tebil/db/models/defaultflatmeasurementlistmodel.h"
#include "tebil/db/persistence/demodevicesingletontable.h"
#include "tebil/db/models/hmxppresetlistsqlmodel.h"
#include "tebil/db/projectsettings.h"
#include "tebil/devpresets/defaultdeveloperpresets.h"
#include "tebil/devpresets/validation/presetrepair.h"

#include "tebik/binpreset/binaryconverter.h"
#include "tebik/binpreset/infolists/devicepresetrecords.h"
#include "tebik/binpreset/infolists/xoverpresetrefs.h"
#include "tebik/config/amplifiercharacteristic.h"
#include "tebik/config/devicefamily.h"
#include "tebik/config/presettreefunctions.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/util/exception.h"
#include "tebik/preset/tree/treeitem.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>
#include <QScopedValueRollback>
#include <QSqlError>

#include <stdexcept>
#include <utility>

namespace {

//! How long the programmer may take to start before it counts as not started.
constexpr int kProgrammerStartMs = 30000;

// Outputs and the FIR targets of inputs use the same node name, so the helpers below serve both
// patterns.
const QString kMeasurementId = QStringLiteral("measurement-id");

Tebik::TIBAList outputsPattern()
{
    return Tebik::TIBAList{QStringLiteral("device"), QStringLiteral("output"), Tebik::TIBA::Wildcard{}};
}

// Ids found here belong to the extra measurements, those below outputsPattern() to the ordinary
// ones. The two lists number their entries separately, so a set of ids must stay with its pattern.
Tebik::TIBAList inputTargetsPattern()
{
    return Tebik::TIBAList{QStringLiteral("device"), QStringLiteral("input"), Tebik::TIBA::Wildcard{},
                           QStringLiteral("global-fir-target")};
}

//! Rewrites every non-zero "measurement-id" under the pattern through the map; unmapped ids become 0.
void remapMeasurementIds(Tebik::DPreset &preset, const Tebik::TIBAList &pattern, const QHash<int, int> &map)
{
    for (const Tebik::TIAddr &item : preset.addresses(pattern)) {
        const Tebik::TIAddr id = item.child(kMeasurementId);
        const int old = preset.value(id).toInt();
        // With a map of 7 to 12, id 7 becomes 12 and an unmapped 9 becomes 0. The old number must
        // not stay, since in this project it could belong to another measurement.
        if (old != 0)
            preset.setValue(id, map.value(old, 0));
    }
}

//! The file name of a program as the platform names executables.
QString hexDeviceType(int deviceType)
{
    return QStringLiteral("0x") + QString::number(deviceType, 16);
}

} // namespace

// The working preset comes first, then the simulation that reads it, then the feedback that works
// on the simulation. The database must not be null, and its preset model must really be a
// HmxpPresetListSqlModel, because the cast does not check it.
PresetManager::PresetManager(const Tebik::DeviceConfigRepo *repo, Tebil::DbManager *database, int flashSizeMbit,
                             QObject *parent)
    : QObject(parent)
    , mFlashSizeMbit(flashSizeMbit)
    , mRepo(repo)
    , mDatabase(database)
    , mPresets(static_cast<Tebil::HmxpPresetListSqlModel *>(database->presetModel()))
{
    mFlashToolsAvailable = Tebil::flashToolsPresent();

    mDefaults = std::make_unique<Tebil::DefaultDeveloperPresets>(mDatabase->presetContext(), mRepo);
    // This object stays the working preset for the manager's whole life. Loading and resetting
    // assign into it, which keeps the connections below and the simulation's pointer valid.
    mWorkingPreset = mDefaults->defaultPreset(141, 2);
    qDebug() << "Flash size" << mFlashSizeMbit << "MBit";

    connect(mWorkingPreset.get(), &Tebik::DPreset::valueChanged, this, &PresetManager::onWorkingPresetValueChanged);
    connect(mWorkingPreset.get(), &Tebik::DPreset::structureChanged, this,
            &PresetManager::onWorkingPresetStructureChanged);

    mSim = new Tebil::SignalFlowSim(mWorkingPreset.get(), measurementModel(), extraMeasurementModel(), this);
    mFeedback = new Tebil::SignalFlowFeedbackManager(mSim, this);
    // Kept as a function so that setFirCompletionCheck() can put another check in its place.
    mFirsComplete = [this] { return mSim->allFirsComplete(); };

    Tebil::MeasurementListModel *measurements = measurementModel();
    connect(measurements, &QAbstractItemModel::dataChanged, this, &PresetManager::projectSmudged);
    // Measurements and extra curves are kept in the project: one stored or
    // removed is a change of it, whether or not a preset refers to it.
    for (Tebil::MeasurementListModel *list : {measurements, extraMeasurementModel()})
        connect(list, &Tebil::MeasurementListModel::measurementsEdited, this, &PresetManager::projectSmudged);
    // A new calibration of a measurement also outdates FIRs that depend on it, so it gets a slot
    // of its own. For the extra curves below, telling that the project changed is enough.
    connect(measurements, &Tebil::MeasurementListModel::measurementMicDistanceChanged, this,
            &PresetManager::onMeasurementCalibrationChanged);
    connect(measurements, &Tebil::MeasurementListModel::measurementVoltageChanged, this,
            &PresetManager::onMeasurementCalibrationChanged);
    // An extra curve keeps its calibration in the project as a measurement does.
    connect(extraMeasurementModel(), &Tebil::MeasurementListModel::measurementMicDistanceChanged, this,
            &PresetManager::projectSmudged);
    connect(extraMeasurementModel(), &Tebil::MeasurementListModel::measurementVoltageChanged, this,
            &PresetManager::projectSmudged);
    connect(mDatabase->projectSettings(), &Tebik::SqlSingeltonTable::somethingChanged, this,
            [this](const QString &column) {
                Q_EMIT projectSmudged();
                if (column == QLatin1String("vendor_id"))
                    Q_EMIT currentVendoIdChanged();
            });
    connect(mDatabase->demoDevices(), &Tebik::SqlSingeltonTable::somethingChanged, this,
            &PresetManager::projectSmudged);
    // Whatever changes the list (a new, cloned or imported preset, a rename,
    // a removal, a move) is a change of the project.
    connect(mPresets, &Tebil::PresetListSqlModel::presetsEdited, this, &PresetManager::projectSmudged);
    // Releases a write that schedulePresetWrite() left waiting for the FIRs.
    connect(mSim, &Tebil::SignalFlowSim::allFirsCompleted, this, &PresetManager::onAllFirsCompleted);
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &PresetManager::onAboutToQuit);

    // A project without presets gets the repaired default as its first row, so that there is
    // something to edit. Adding it is part of opening the project, hence the dirty flag is cleared
    // before listeners are told.
    if (mPresets->rowCount() == 0) {
        Tebil::repairPresetErrors(*mWorkingPreset, mWorkingPreset->validate());
        appendWorkingPresetAsNew();
        mDatabase->reloadModels();
        mDirty = false;
        Q_EMIT projectLoaded();
        Q_EMIT projectStateChanged();
    }
}

PresetManager::~PresetManager()
{
    // Queued work belongs to a session that ends here; the simulation and
    // its feedback read the working preset, so they go before it.
    mContinuations.clear();
    if (mFlashProcess) {
        // A programmer left running would write on into a module nobody watches.
        mFlashProcess->disconnect(this);
        // The handlers had to be cut off first: waitForFinished() can deliver the finished signal,
        // which would otherwise emit from inside the destructor.
        mFlashProcess->kill();
        mFlashProcess->waitForFinished(1000);
        delete mFlashProcess;
    }
    // The feedback works on the simulation and goes first. Both are children of the manager too,
    // but QObject's destructor would delete them only after the members, the working preset among
    // them, are gone.
    delete mFeedback;
    delete mSim;
}

Tebil::DefaultFlatMeasurementListModel *PresetManager::measurementModel() const
{
    return mDatabase->measurementsModel();
}

Tebil::MeasurementListModel *PresetManager::extraMeasurementModel() const
{
    return mDatabase->extraMeasurementsModel();
}

const Tebik::AmplifierCharacteristic &PresetManager::ampModel() const
{
    return mDatabase->amplifierCharacteristic();
}

int PresetManager::presetCount() const
{
    return mPresets->rowCount();
}

int PresetManager::deviceTypeId() const
{
    return Tebil::settingsDeviceTypeId(*mDatabase->projectSettings());
}

int PresetManager::configTypeId() const
{
    return Tebil::configTypeForDeviceType(deviceTypeId());
}

QString PresetManager::workingPresetName() const
{
    // Without a valid row, for instance after the working preset was removed from the list, the
    // name is empty.
    const int row = mWorkingAddr.row;
    return row >= 0 && row < mPresets->rowCount() ? mPresets->nameAt(row) : QString();
}

bool PresetManager::allPresetsValid() const
{
    return mPresets->allPresetsOkay();
}

std::unique_ptr<Tebik::DPreset> PresetManager::projectPresetAt(int row, bool withName) const
{
    return mPresets->presetAt(row, withName);
}

// Brings the simulation's FIRs into the working preset before cloning it, so the copy has them.
// The name from the project's list goes into the copy only; the working preset keeps its own name
// node.
std::unique_ptr<Tebik::DPreset> PresetManager::workingPresetForExport()
{
    mFeedback->writeBackFirs();
    std::unique_ptr<Tebik::DPreset> copy = mWorkingPreset->clone();
    copy->setValue(Tebik::TIAddr{QStringLiteral("device"), QStringLiteral("name")}, workingPresetName(), true);
    return copy;
}

// Writes two files from one copy, so both describe the same state: "a.bin" also gives "a.bin.c"
// with the data as a C array. It throws at the first failure, so the binary file may already exist
// when writing the second one fails.
void PresetManager::exportWorkingPresetBinary(const QString &path)
{
    const std::unique_ptr<Tebik::DPreset> preset = workingPresetForExport();
    const Tebik::BinaryConverter converter(mRepo);
    if (!Tebik::BinaryConverter::exportToFile(converter, *preset, path))
        throw Tebik::Exception(tr("Cannot write the binary preset to %1.").arg(path));
    const QString text = path + QStringLiteral(".c");
    if (!Tebik::BinaryConverter::exportCArray(converter, *preset, text, true))
        throw Tebik::Exception(tr("Cannot write the binary preset to %1.").arg(text));
}

void PresetManager::saveWorkingPresetXml(const QString &path)
{
    workingPresetForExport()->save(path);
}

// The address changes only after pending edits are stored, because writeWorkingPreset() takes its
// target row from mWorkingAddr. Moving it earlier would store the old preset's edits in the new
// row. With omitLoading only the address moves, while the contents and the dirty flag stay as they
// are.
void PresetManager::setWorkingPresetAddr(Hmx::PresetAddr addr, bool omitLoading)
{
    qDebug() << "setWorkingPresetAddr(" << addr << "): dirty" << mDirty << ", omit loading" << omitLoading
             << ", old addr:" << mWorkingAddr;
    if (addr == mWorkingAddr)
        return;
    schedulePresetWrite([this, addr, omitLoading] {
        mWorkingAddr = addr;
        Q_EMIT workingPresetAddrChanged(addr);
        if (!omitLoading) {
            mDirty = false;
            loadWorkingPreset();
        }
    });
}

void PresetManager::loadWorkingPreset()
{
    qDebug() << "Loading working preset from" << mWorkingAddr;
    const Tebik::DPreset *stored = mPresets->parsedPreset(mWorkingAddr.row);
    if (!stored) {
        // An unreadable row has nothing to load; the working preset stays as it is.
        qCritical() << "Cannot load the unreadable preset of row" << mWorkingAddr.row;
        return;
    }
    mWorkingPreset->assign(*stored);
}

void PresetManager::removePreset(int row)
{
    mPresets->removeRow(row);
    mPresets->select();
    // Rows behind the removed one move up: with working row 3, removing row 1 makes it 2 and
    // removing row 5 changes nothing. Removing the working row itself leaves row -1, so later
    // edits have no row to go to.
    if (row == mWorkingAddr.row)
        mWorkingAddr = Hmx::PresetAddr{};
    else if (row < mWorkingAddr.row)
        --mWorkingAddr.row;
}

// Waits for the write of pending edits, since that write goes by row number and would hit the
// other preset once the two have changed places.
void PresetManager::swapPresets(int rowA, int rowB)
{
    schedulePresetWrite([this, rowA, rowB] {
        mPresets->swapPositions(rowA, rowB);
        mPresets->select();
    });
}

// Replaces the database but leaves the working preset alone; finishProjectLoad() then loads it
// from the new project. Queued work is finished first, because it was meant for the old contents.
// The loading flag is reset on each way out, even by an exception.
bool PresetManager::loadProject(const QString &path)
{
    finishPendingWrite();
    const QScopedValueRollback<bool> loading(mLoading, true);
    const int before = deviceTypeId();
    const bool ok = mDatabase->load(path);
    // Done after a failed load too, so that the models match whatever the database now holds.
    mDatabase->reloadModels();
    const int after = deviceTypeId();
    // The loading flag is still set while this is emitted, so changes that a listener makes to the
    // working preset here do not mark the project as edited.
    if (after != before)
        Q_EMIT deviceTypeChanged(Tebik::DeviceTypeId(after));
    return ok;
}

// Repairs the stored presets before one of them is loaded, so the working preset starts from a
// repaired state. While mFinishingLoad is set, schedulePresetWrite() stores nothing and runs its
// work at once; otherwise a listener could cause the old working preset to be written into the new
// project. Returns whether anything was repaired.
bool PresetManager::finishProjectLoad()
{
    const QScopedValueRollback<bool> finishing(mFinishingLoad, true);
    const bool repaired = repairProject();
    mDirty = false;
    Q_EMIT projectLoaded();
    Q_EMIT projectStateChanged();
    const Hmx::PresetAddr first{nullptr, 0};
    // Only the signal depends on a changed address. The preset below is loaded in either case,
    // because row 0 now belongs to another project.
    if (mWorkingAddr != first) {
        mWorkingAddr = first;
        Q_EMIT workingPresetAddrChanged(mWorkingAddr);
    }
    if (mPresets->presetCount() > 0)
        loadWorkingPreset();
    else
        qWarning() << "The project holds no preset to work on";
    return repaired;
}

// Finishes queued work on the old contents, empties the database and starts again with one default
// preset. The default follows the device type that is read after the clearing.
void PresetManager::clearProject()
{
    qDebug() << "Clearing project...";
    finishPendingWrite();
    mDatabase->clear();
    resetWorkingPresetToDefault();
    if (deviceTypeId() == 176) {
        Tebil::ProjectSettings *settings = mDatabase->projectSettings();
        settings->setValues({{QStringLiteral("revision"), settings->revision()},
                             {QStringLiteral("is_standalone"), false}});
        mDatabase->demoDevices()->setDemoDevice(QStringLiteral("-"), false, false, false);
    }
    appendWorkingPresetAsNew();
    mDatabase->reloadModels();
    // Neither mLoading nor mRepairing is set here, so assigning the default can run the change
    // handlers. The flag is therefore cleared after all changes and before listeners hear of the
    // project.
    mDirty = false;
    Q_EMIT projectLoaded();
    Q_EMIT projectStateChanged();
}

// The file is written from the database, so edits of the working preset have to be in it first.
// One of the two callbacks follows the attempt to save, which may be well after this call has
// returned.
void PresetManager::saveProjectAs(const QString &path, std::function<void()> onSuccess,
                                  std::function<void()> onFailure)
{
    qDebug() << "Saving project as" << path << "...";
    schedulePresetWrite([this, path, onSuccess = std::move(onSuccess), onFailure = std::move(onFailure)] {
        if (mDatabase->save(path))
            onSuccess();
        else
            onFailure();
    });
}

void PresetManager::exportProject(const QString &path, std::function<void(int)> done)
{
    qDebug() << "Exporting project to" << path << "...";
    schedulePresetWrite([this, path, done = std::move(done)] {
        const int deviceType = deviceTypeId();
        const bool standalone = mDatabase->projectSettings()->isStandalone();
        const bool da = deviceType == 176;
        // This value stays when the export throws, so the handler still gets a result.
        int result = 2;
        // A preset that cannot be converted aborts the export; the caller
        // hears of it through its handler, as of any other failed export.
        try {
            // For device type 176 the third argument is true whatever the project setting says.
            result = mDatabase->exportDdd(path, !da, standalone || da, da);
        } catch (const Tebik::Exception &e) {
            qWarning() << "Export to" << path << "failed:" << e.message();
        } catch (const std::exception &e) {
            qWarning() << "Export to" << path << "failed:" << e.what();
        }
        done(result);
    });
}

// Goes over the chosen presets twice. The first pass gathers the measurement ids they refer to, so
// that a measurement shared by several presets is imported once. The second reads each preset
// anew, puts in the new ids and appends it. The maps must be complete before a preset is stored,
// because both databases number their measurements independently.
void PresetManager::importPresets(Tebil::DbManager *source, const QSet<int> &presetIds)
{
    if (!source || !source->presetModel())
        return;
    Tebil::PresetListSqlModel *sourcePresets = source->presetModel();
    QSet<int> measurementIds;
    QSet<int> extraIds;
    for (int id : presetIds) {
        const std::unique_ptr<Tebik::DPreset> preset = sourcePresets->presetById(id, false);
        if (!preset)
            continue;
        measurementIds += collectMeasurementIds(*preset, outputsPattern());
        extraIds += collectMeasurementIds(*preset, inputTargetsPattern());
    }

    // Returns a map from the source's ids to the new ones. An id that could not be imported is
    // left out, and remapMeasurementIds() then sets references to it to 0.
    const auto importAll = [source](const QSet<int> &ids, Tebil::MeasurementListModel *list) {
        QHash<int, int> map;
        for (int id : ids) {
            const int imported = list->importMeasurementFromDb(source->connection(), id, source->fileVersion());
            if (imported < 0)
                qCritical() << "Measurement id" << id << "could not be imported.";
            else
                map.insert(id, imported);
        }
        return map;
    };
    qDebug() << "Pulling in measurements" << measurementIds;
    const QHash<int, int> measurementMap = importAll(measurementIds, measurementModel());
    qDebug() << "Pulling in extra-measurements" << extraIds;
    const QHash<int, int> extraMap = importAll(extraIds, extraMeasurementModel());

    for (int id : presetIds) {
        const std::unique_ptr<Tebik::DPreset> preset = sourcePresets->presetById(id, false);
        if (!preset)
            continue;
        remapMeasurementIds(*preset, outputsPattern(), measurementMap);
        remapMeasurementIds(*preset, inputTargetsPattern(), extraMap);
        mPresets->appendRow();
        mPresets->addPreset(sourcePresets->nameAt(sourcePresets->rowOfId(id)), *preset);
    }
    mDatabase->reloadModels();
    // Runs after the reload, so that the imported rows are in the list and get repaired as well.
    repairProject();
    Q_EMIT finishedImportingPresets();
}

// Gathers the references of the stored presets and returns the listed ids that are not among them.
// The working preset is not looked at, which is why both callers go through schedulePresetWrite().
// With ids 0, 4 and 7 in the list, firstRow 1 and a reference to 4, the result is 7.
QList<int> PresetManager::unusedIds(const Tebik::TIBAList &references, Tebil::MeasurementListModel *list,
                                    int firstRow) const
{
    QSet<int> used;
    for (int row = 0; row < mPresets->presetCount(); ++row) {
        if (const Tebik::DPreset *preset = mPresets->parsedPreset(row))
            used += collectMeasurementIds(*preset, references);
    }
    QList<int> unused;
    for (int row = firstRow; row < list->rowCount(); ++row) {
        const int id = list->data(list->index(row, 0)).toInt();
        if (!used.contains(id))
            unused.append(id);
    }
    return unused;
}

void PresetManager::findUnusedMeasurements(std::function<void(QList<int>)> done)
{
    schedulePresetWrite([this, done = std::move(done)] {
        // The first row is the built-in flat response, never a stored measurement.
        done(unusedIds(outputsPattern(), measurementModel(), 1));
    });
}

void PresetManager::findUnusedExtraMeasurements(std::function<void(QList<int>)> done)
{
    // Here the search starts at row 0, as there is no built-in entry to skip.
    schedulePresetWrite([this, done = std::move(done)] {
        done(unusedIds(inputTargetsPattern(), extraMeasurementModel(), 0));
    });
}

// Leaves out id 0, which remapMeasurementIds() does not touch either. The set holds an id once,
// however many outputs or inputs refer to it.
QSet<int> PresetManager::collectMeasurementIds(const Tebik::DPreset &preset, const Tebik::TIBAList &pattern)
{
    QSet<int> ids;
    for (const Tebik::TIAddr &item : preset.addresses(pattern)) {
        const int id = preset.value(item.child(kMeasurementId)).toInt();
        if (id != 0)
            ids.insert(id);
    }
    return ids;
}

// Working preset persistence and repair

int PresetManager::storableRow() const
{
    // A result of -1 tells callers that there is no stored row to write or check.
    const int row = mWorkingAddr.row;
    return row >= 0 && row < mPresets->presetCount() ? row : -1;
}

// Runs the continuation at once when there is nothing to store: no row, no unsaved edit, a row
// that is still an uncommitted append, or a load being finished. Otherwise it is queued and runs
// after the write, which happens now if the FIRs are complete, else in onAllFirsCompleted() or
// finishPendingWrite(). A caller cannot rely on it having run when this returns, so it must
// capture what it needs by value.
void PresetManager::schedulePresetWrite(std::function<void()> continuation)
{
    const int row = mWorkingAddr.row;
    // An uncommitted row is the last one: with 4 rows it is row 3.
    const bool uncommitted = mPresets->appendPending() && row == mPresets->rowCount() - 1;
    if (row < 0 || !mDirty || uncommitted || mFinishingLoad) {
        continuation();
        return;
    }
    // Queued before the write, because writeWorkingPreset() is what runs the queue.
    mContinuations.append(std::move(continuation));
    if (mFirsComplete()) {
        writeWorkingPreset();
        return;
    }
    const QString name = workingPresetName();
    qDebug() << "Scheduling preset" << name << "write to db.";
    // Calls that arrive while the write is pending only add to the queue, and a single write then
    // serves them all.
    mWritePending = true;
    Q_EMIT savingPreset(name);
}

// Stores the working preset and then runs the queued work in the order it came in. The FIRs are
// written back first, so that the stored preset has the simulation's results.
void PresetManager::writeWorkingPreset()
{
    mFeedback->writeBackFirs();
    qDebug() << "Writing working preset changes to db...";
    const int row = storableRow();
    // Without a storable row the write is skipped and the queue still runs. After a failed write
    // qFatal() does not return, so no queued work runs on a state that was not stored.
    if (row >= 0 && !mPresets->setPreset(row, *mWorkingPreset)) {
        qCritical() << "Writing to database failed:" << mPresets->lastError().text();
        qFatal("Stopping application.");
    }
    // Cleared after writeBackFirs(), whose changes can count as edits, and before the queue runs.
    // A continuation that calls schedulePresetWrite() thus finds nothing to store and goes ahead
    // at once, unless the preset was changed again in between.
    mDirty = false;
    // Work queued by a continuation waits for the next write.
    const QList<std::function<void()>> queue = std::exchange(mContinuations, {});
    for (const std::function<void()> &continuation : queue) {
        // One failing piece of work must not keep the others from running.
        try {
            continuation();
        } catch (const std::exception &e) {
            qCritical() << "Work after writing the working preset failed:" << e.what();
        }
    }
    // Sent after the queue, so listeners find the queued work done.
    Q_EMIT finishedSavingPreset();
}

// Forces the write without waiting for the FIRs, for callers about to replace or empty the
// database. Edits for which nobody requested a write are not stored here.
void PresetManager::finishPendingWrite()
{
    if (!mWritePending && mContinuations.isEmpty())
        return;
    // Reset before the write, so that an allFirsCompleted signal arriving during it does not start
    // a second one.
    mWritePending = false;
    writeWorkingPreset();
}

void PresetManager::onAllFirsCompleted()
{
    // The simulation completes its FIRs after many edits; that matters here only if a write is
    // waiting for it.
    if (!mWritePending)
        return;
    mWritePending = false;
    writeWorkingPreset();
}

// Writes directly and leaves the queue alone. There is no waiting any more, so FIRs are written
// back only when all are complete; otherwise the preset is stored with those it already has. A
// failed write is logged here instead of stopping the application.
void PresetManager::onAboutToQuit()
{
    qDebug() << "Prepare for quitting application... workingPresetDirty:" << mDirty;
    const int row = storableRow();
    if (row < 0 || !mDirty)
        return;
    if (mFirsComplete())
        mFeedback->writeBackFirs();
    if (!mPresets->setPreset(row, *mWorkingPreset))
        qCritical() << "Writing to database failed:" << mPresets->lastError().text();
}

// Signals only the step from clean to dirty: ten edits in a row emit projectSmudged() once, until
// a write clears the flag.
void PresetManager::markDirty()
{
    if (mDirty)
        return;
    mDirty = true;
    Q_EMIT projectSmudged();
}

void PresetManager::onWorkingPresetValueChanged(const Tebik::TIAddr &addr)
{
    // Changes made by a repair or a load are not edits, and checking the preset halfway through
    // them would report passing states.
    if (mRepairing || mLoading)
        return;
    markDirty();
    const int row = storableRow();
    if (row < 0)
        return;
    // A change of these ids can make other presets valid or invalid too. The preset is therefore
    // stored at once, and all rows are checked again with the new value in place.
    if (isPresetIdentityAddr(addr)) {
        mPresets->setPreset(row, *mWorkingPreset);
        mPresets->recheckAllPresets();
        Q_EMIT projectStateChanged();
        return;
    }
    // For other values the preset's own row is enough. The preset in memory is checked, so the
    // result shows before anything is written.
    if (mPresets->checkPreset(mWorkingPreset.get(), row))
        Q_EMIT projectStateChanged();
}

void PresetManager::onWorkingPresetStructureChanged()
{
    if (mRepairing || mLoading)
        return;
    markDirty();
    const int row = storableRow();
    // The signal brings no address here, so this checks the own row and does not look for changed
    // ids.
    if (row >= 0 && mPresets->checkPreset(mWorkingPreset.get(), row))
        Q_EMIT projectStateChanged();
}

void PresetManager::onMeasurementCalibrationChanged(int rowId, double)
{
    // The calibration is kept with the measurement in the project, used by a preset or not.
    Q_EMIT projectSmudged();
    // The loop goes over the stored presets, so pending edits must be among them first. The
    // working preset is marked separately because it is a copy of its row: its next write would
    // otherwise undo the mark made there.
    schedulePresetWrite([this, rowId] {
        markFirsOfMeasurementOutdated(*mWorkingPreset, rowId);
        for (int row = 0; row < mPresets->presetCount(); ++row) {
            const std::unique_ptr<Tebik::DPreset> copy = mPresets->presetAt(row, false);
            // Only presets in which a FIR was marked are written back.
            if (copy && markFirsOfMeasurementOutdated(*copy, rowId)) {
                qDebug() << "Modifying preset" << row;
                mPresets->setPreset(row, *copy);
            }
        }
    });
}

// Sets the algorithm id to 253 for active FIRs on outputs that use this measurement, and tells
// whether it did so anywhere. For measurement 7, an output with id 7, an active FIR, algorithm 1
// and "equalize-measurement" 0 is changed; with "equalize-measurement" 1 it is not. A FIR with
// algorithm 254 is left alone.
bool PresetManager::markFirsOfMeasurementOutdated(Tebik::DPreset &preset, int measurementId)
{
    bool changed = false;
    const int outputs = Tebik::deviceOutputCount(preset);
    for (int p = 0; p < outputs; ++p) {
        const Tebik::TIAddr output = Tebik::deviceOutputAddr(p);
        if (preset.value(output.child(kMeasurementId)).toInt() != measurementId)
            continue;
        const Tebik::TIAddr fir = output.child(QStringLiteral("crossover-fir"));
        const Tebik::TIAddr algorithm = fir.child(QStringLiteral("algorithm-id"));
        if (!preset.value(fir.child(QStringLiteral("active"))).toBool() || preset.value(algorithm).toInt() == 254)
            continue;
        const int equalize = preset.value(fir.child(QStringLiteral("equalize-measurement"))).toInt();
        // The values 1 and 2 are in range and pass over the output silently below; anything else,
        // such as 3, is logged as well.
        if (equalize < 0 || equalize > 2) {
            qWarning() << "Skipping output" << p << "with equalize-measurement out of range:" << equalize;
            continue;
        }
        if (equalize != 0)
            continue;
        preset.setValue(algorithm, 253, false);
        changed = true;
    }
    return changed;
}

// Only the last tag counts, so these ids are recognised wherever they lie in the tree. An empty
// address has no last tag and is ruled out first.
bool PresetManager::isPresetIdentityAddr(const Tebik::TIAddr &addr)
{
    if (addr.isEmpty())
        return false;
    const QString &tag = addr.last().tag;
    return tag == QLatin1String("preset-id") || tag == QLatin1String("product-line-id")
           || tag == QLatin1String("speaker-component-id");
}

// Repairs the project only if the readable presets all have the config type of the current device.
// One that differs ends the whole run before any stored preset is touched. mRepairing keeps the
// repairs from being handled as edits and is reset on each return.
void PresetManager::checkAndRepairProject()
{
    const QScopedValueRollback<bool> repairing(mRepairing, true);
    repairWorkingPreset();
    const int deviceType = deviceTypeId();
    const int configType = configTypeId();
    for (int row = 0; row < mPresets->presetCount(); ++row) {
        const Tebik::DPreset *preset = mPresets->parsedPreset(row);
        if (!preset || preset->configTypeId() == configType)
            continue;
        qDebug().noquote() << "Current DTI" << hexDeviceType(deviceType) << "doesn't match PTI"
                           << QStringLiteral("PTI%1").arg(preset->configTypeId()) << "of preset"
                           << preset->value(Tebik::TIAddr{QStringLiteral("device"), QStringLiteral("name")}).toString()
                           << ": omitting repair";
        return;
    }
    mPresets->recheckAllPresets();
    repairProject();
}

// Leaves a working preset of another config type as it is, by the same rule that
// checkAndRepairProject() applies to the stored ones.
void PresetManager::repairWorkingPreset()
{
    if (configTypeId() == mWorkingPreset->configTypeId()) {
        Tebil::repairPresetErrors(*mWorkingPreset, mWorkingPreset->validate());
        return;
    }
    qDebug().noquote() << "Current DTI" << hexDeviceType(deviceTypeId()) << "doesn't match PTI"
                       << QStringLiteral("PTI%1").arg(mWorkingPreset->configTypeId()) << ": omitting repair";
}

// Repairs the stored presets, then carries their mic distances over to the measurements. The
// result is true if either step changed something, which finishProjectLoad() passes on to its
// caller.
bool PresetManager::repairProject()
{
    const QMultiMap<int, Tebik::PresetIssue> repaired = mPresets->repairPresets();
    for (auto it = repaired.cbegin(); it != repaired.cend(); ++it) {
        QDebug line = qDebug().noquote();
        // The map is keyed by preset id, not by row, so the row has to be looked up for the name.
        line << "Fixing:" << mPresets->nameAt(mPresets->rowOfId(it.key()));
        for (const Tebik::TIAddr &addr : it.value().addresses)
            line << QStringLiteral(": ") + addr.toString();
        line << QStringLiteral("(%1)").arg(it.value().code);
    }
    // Gathered after the repairs, so that repaired values are the ones taken over.
    const Tebil::MicDistanceMap distances = mPresets->micDistancesByMeasurement();
    const bool distanceChanged = measurementModel()->applyMicDistances(distances);
    if (distanceChanged && !distances.consistent)
        qWarning() << "Project had inconsistent mic distances assigned";
    return !repaired.isEmpty() || distanceChanged;
}

// The default is repaired as a separate object before it is assigned, so listeners of the working
// preset do not see the single repair steps.
void PresetManager::resetWorkingPresetToDefault()
{
    const std::unique_ptr<Tebik::DPreset> preset = mDefaults->defaultPreset(deviceTypeId(), ampModel().outputCount());
    Tebil::repairPresetErrors(*preset, preset->validate());
    mWorkingPreset->assign(*preset);
}

// Gives the working preset another id if its own is taken. Ids have to differ only within one
// product line and speaker component: P/S/1 clashes with another P/S/1, but not with P/T/1.
// Presets of other config types take no part.
void PresetManager::freeWorkingPresetId()
{
    constexpr int crossoverConfigType = 4000;
    if (mWorkingPreset->configTypeId() != crossoverConfigType)
        return;
    const Tebik::XoverPresetInfoProvider::Info own = Tebil::xoverPresetInfoFromPreset(*mWorkingPreset, qint32(-1), nullptr);
    QStringList taken;
    const int rows = std::min(mPresets->rowCount(), mPresets->presetCount());
    for (int row = 0; row < rows; ++row) {
        // The working row is skipped, because its stored copy holds the preset's own id and would
        // look like a clash.
        const Tebik::DPreset *other = row == mWorkingAddr.row ? nullptr : mPresets->parsedPreset(row);
        if (!other || other->configTypeId() != crossoverConfigType)
            continue;
        const Tebik::XoverPresetInfoProvider::Info info = Tebil::xoverPresetInfoFromPreset(*other, qint32(row), nullptr);
        if (info.productLineId == own.productLineId && info.speakerComponentId == own.speakerComponentId)
            taken << info.presetId;
    }
    if (taken.contains(own.presetId))
        mWorkingPreset->setValue(
            Tebik::TIAddr{QStringLiteral("device"), QStringLiteral("speaker-meta"), QStringLiteral("preset-id")},
            Tebil::freePresetId(own.presetId, taken));
}

// Stores a copy as a new last entry. The working address is not moved, so further edits still
// belong to the row it names.
void PresetManager::appendWorkingPresetAsNew()
{
    mPresets->appendRow();
    mPresets->addPreset(tr("<Unnamed Preset>"), *mWorkingPreset);
}

// The check must be callable, since invoking an empty std::function throws. It is asked when a
// write is requested and on quitting; a write already pending waits for the simulation's signal,
// not for this check to turn true.
void PresetManager::setFirCompletionCheck(std::function<bool()> check)
{
    mFirsComplete = std::move(check);
}

// Device type switching

bool PresetManager::canConvertTo(int deviceTypeId) const
{
    return Tebil::haveSameConfigType(deviceTypeId, this->deviceTypeId());
}

// The new type goes into the database first, because setDeviceConfiguration() starts a repair that
// compares the presets with it. Listeners hear of the change last, when settings and presets have
// been adapted.
void PresetManager::switchDeviceType(int id)
{
    if (id == deviceTypeId())
        return;
    qDebug() << "Switching device type id to" << id;
    mDatabase->setDeviceTypeId(id);
    setDeviceConfiguration(QJsonObject{{QStringLiteral("bridging_mode"), 0}});

    Tebil::ProjectSettings *settings = mDatabase->projectSettings();
    // Module device types keep only bit 0x100 of the required features, so 0x103 becomes 0x100;
    // for other types the value becomes 0.
    const quint32 kept = Tebil::isHmxModuleDeviceType(id) ? settings->requiredHwFeatures() & 0x100u : 0u;
    settings->setValue(QStringLiteral("required_hw_features"), kept);

    // The change handlers were muted during the repair above, so marking the preset as edited and
    // checking its row is made up for here.
    if (!mRepairing && !mLoading) {
        markDirty();
        const int row = storableRow();
        if (row >= 0 && mPresets->checkPreset(mWorkingPreset.get(), row))
            Q_EMIT projectStateChanged();
    }
    Q_EMIT deviceTypeChanged(Tebik::DeviceTypeId(id));
}

// Presets that fitted the old configuration may not fit the new one, so each change is followed by
// a check of the whole project.
void PresetManager::setDeviceConfiguration(const QJsonObject &configuration)
{
    mDatabase->setDeviceConfiguration(configuration);
    checkAndRepairProject();
}

// Describes which targets an output drives; the flag of a target means inverted phase. Output 0
// with targets 0 and 1, both not inverted, gives "O1 → 1(+),2(+) SE". With target 1 inverted it
// gives "O1 → 1(+)+2(-) BTL". One phase that differs from the first is enough for BTL, and a
// single target is SE.
QString outputRoutingText(int output, const QList<QPair<int, bool>> &targets)
{
    QStringList parts;
    bool samePhase = true;
    for (const QPair<int, bool> &target : targets) {
        parts.append(QStringLiteral("%1(%2)").arg(target.first + 1).arg(target.second ? QLatin1Char('-')
                                                                                       : QLatin1Char('+')));
        if (target.second != targets.first().second)
            samePhase = false;
    }
    return QStringLiteral("O%1 → %2 %3")
        .arg(output + 1)
        .arg(parts.join(samePhase ? QLatin1Char(',') : QLatin1Char('+')))
        .arg(samePhase ? QStringLiteral("SE") : QStringLiteral("BTL"));
}

// Module flashing

QString PresetManager::flashTempDirectory()
{
    // Created on first use and kept as a member, because the programmer still reads the image long
    // after flashProject() has returned.
    if (!mFlashTempDir)
        mFlashTempDir = std::make_unique<QTemporaryDir>();
    return mFlashTempDir->path();
}

void PresetManager::flashProject(int hardwareVersion)
{
    // The name is fixed, so a new run replaces the image of the one before.
    const QString path = QDir(flashTempDirectory()).filePath(QStringLiteral("project.flash"));
    exportFlashImage(
        path, hardwareVersion, [this, path] { runFlashrom(path); },
        [this] {
            // A sentence and a line of its own: the log box adds the outcome behind it.
            Q_EMIT logOutputAvailable(tr("Generating the flash image failed; the device was not flashed.\n"));
            Q_EMIT flashProjectFinished(-1);
        });
}

// The image is built from the stored presets, so pending edits of the working preset are written
// first. The callbacks may therefore run after this call has returned.
void PresetManager::exportFlashImage(const QString &path, int hardwareVersion, std::function<void()> onSuccess,
                                     std::function<void()> onFailure)
{
    schedulePresetWrite([this, path, hardwareVersion, onSuccess = std::move(onSuccess),
                         onFailure = std::move(onFailure)] {
        buildFlashImage(path, hardwareVersion, onSuccess, onFailure);
    });
}

// Converts each stored preset to a file, has srec_cat join them with the loader, and accepts the
// result only at the exact size of the flash. Each failing step calls onFailure() and returns, so
// one callback runs per call. It blocks while srec_cat works.
void PresetManager::buildFlashImage(const QString &path, int hardwareVersion, const std::function<void()> &onSuccess,
                                    const std::function<void()> &onFailure)
{
    const Tebik::BinaryConverter converter(mRepo);
    // Removed with its files on return, by which time srec_cat has ended.
    QTemporaryDir presetDir;
    if (!presetDir.isValid()) {
        qWarning() << "No temporary directory for the preset images:" << presetDir.errorString();
        onFailure();
        return;
    }
    const int deviceType = deviceTypeId();
    const Tebil::FlashLayout layout = Tebil::flashLayoutFor(deviceType, hardwareVersion);

    QStringList files;
    for (int row = 0; row < mPresets->presetCount(); ++row) {
        const Tebik::DPreset *preset = mPresets->parsedPreset(row);
        QByteArray image;
        try {
            // An unreadable preset fails the whole image. The order of the files is the order of
            // the slots, so leaving one out would move each later preset into the slot before its
            // own.
            if (!preset)
                throw Tebik::Exception(QStringLiteral("The preset cannot be read."));
            image = converter.treeToBinary(*preset);
        } catch (const Tebik::Exception &e) {
            qWarning() << "No binary image of the preset at row" << row << ":" << e.message();
            onFailure();
            return;
        }
        const QString file = presetDir.path() + QLatin1Char('/') + QString::number(row) + QStringLiteral(".preset");
        QFile out(file);
        // flush() brings out write errors while they can still be handled, before the tool reads
        // the file.
        if (!out.open(QIODevice::WriteOnly) || out.write(image) != image.size() || !out.flush()) {
            qWarning() << "Failed writing the preset image" << file << ":" << out.errorString();
            onFailure();
            return;
        }
        files << file;
    }

    if (deviceType == 64)
        qDebug() << "Assuming flash size" << 2 << "MBit for MFDW1 device";
    const quint64 flashBytes = Tebil::flashSizeBytes(Tebil::effectiveFlashSizeMbit(deviceType, mFlashSizeMbit));
    // Slots may end exactly at the end of the flash. Device type 64 has 2 MBit, or 0x40000 bytes,
    // with slots of 0x4000 from 0x10000 on: 12 presets fit, while 13 would end at 0x44000.
    const quint64 end = layout.firstOffset + quint64(files.size()) * layout.slotSize;
    if (end > flashBytes) {
        // srec_cat would be handed a fill range that ends before it starts.
        const QString text = tr("%n preset(s) do not fit into a flash of %1 bytes.\n", nullptr, int(files.size()))
                                 .arg(flashBytes);
        qWarning().noquote() << text.trimmed();
        Q_EMIT logOutputAvailable(text);
        onFailure();
        return;
    }

    // The image tool starts with the loader; without it the tool's complaint is all the user would learn.
    QString loaderDirectory = Tebil::loaderImageDirectory();
    if (loaderDirectory.isEmpty())
        loaderDirectory = QDir::currentPath();
    const QString loader = QDir(loaderDirectory).filePath(layout.loaderImage);
    if (!QFileInfo::exists(loader)) {
        const QString text = tr("The loader image %1 is missing.\n").arg(QDir::toNativeSeparators(loader));
        qWarning().noquote() << text.trimmed();
        Q_EMIT logOutputAvailable(text);
        onFailure();
        return;
    }

    const QStringList arguments = Tebil::flashImageArguments(layout, files, flashBytes, path);
    QProcess tool;
    tool.setProcessEnvironment(Tebil::flashToolEnvironment(presetDir.path()));
    tool.setProcessChannelMode(QProcess::SeparateChannels);
    // The loader is passed to the tool by its bare name, so the tool must run in the directory
    // checked above. If none is set it inherits the current directory, which is the one that was
    // checked.
    if (!Tebil::loaderImageDirectory().isEmpty())
        tool.setWorkingDirectory(Tebil::loaderImageDirectory());
    qDebug() << "srec_cat" << arguments;
    tool.start(Tebil::flashToolPath(QStringLiteral("srec_cat")), arguments, QIODevice::ReadOnly);
    const bool finished = tool.waitForFinished(30000);
    // waitForFinished() also fails when the tool did not start; then nothing is running and there
    // is nothing to kill.
    if (!finished && tool.state() != QProcess::NotRunning) {
        tool.kill();
        tool.waitForFinished(1000);
    }
    const QString toolOutput = QString::fromLocal8Bit(tool.readAllStandardError());
    qDebug().noquote() << "File export output:" << toolOutput;
    // A process that did not start reads as a normal exit with code 0, so the finished flag has to
    // be tested as well.
    if (!finished || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) {
        // What the tool says is the reason the image failed.
        if (!toolOutput.trimmed().isEmpty())
            Q_EMIT logOutputAvailable(toolOutput.trimmed() + QLatin1Char('\n'));
        onFailure();
        return;
    }
    // The programmer writes only an image of the chip's size; anything else
    // must not reach it.
    const qint64 written = QFileInfo(path).size();
    // A missing file has size 0 and fails here too, since the flash was found above to hold at
    // least the first offset.
    if (quint64(written) != flashBytes) {
        const QString text =
            tr("The flash image has %1 bytes where the flash holds %2 bytes.\n").arg(written).arg(flashBytes);
        qWarning().noquote() << text.trimmed();
        Q_EMIT logOutputAvailable(text);
        onFailure();
        return;
    }
    onSuccess();
}

// Returns once flashrom has started or failed to start. The outcome follows through
// flashProjectFinished(), with the programmer's output arriving as log text in between.
void PresetManager::runFlashrom(const QString &imagePath)
{
    const QStringList arguments = Tebil::flashromArguments(imagePath);
    // Has no parent, so its life ends in one of three places: after it has finished, after a
    // failed start below, or in the manager's destructor.
    auto *process = new QProcess;
    mFlashProcess = process;
    process->setProcessEnvironment(Tebil::flashToolEnvironment(flashTempDirectory()));
    // With both channels merged, readyRead covers error messages as well as progress.
    process->setProcessChannelMode(QProcess::MergedChannels);
    connect(process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            [this](int exitCode, QProcess::ExitStatus status) {
                // A killed or crashed programmer has failed, whatever its exit code reads.
                Q_EMIT flashProjectFinished(status == QProcess::CrashExit && exitCode == 0 ? -1 : exitCode);
            });
    connect(process, &QProcess::readyRead, this,
            [this, process] { Q_EMIT logOutputAvailable(QString::fromLatin1(process->readAll())); });
    // deleteLater() waits for the event loop, so the handlers above can still use the process
    // while the signal is being delivered.
    connect(process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), process, &QObject::deleteLater);
    qDebug() << "flashrom" << arguments;
    process->start(Tebil::flashToolPath(QStringLiteral("flashrom")), arguments, QIODevice::ReadOnly);
    // A programmer that cannot be run fails at once; one that starts slowly (a loaded machine takes
    // well over 100 ms) has started, and giving up on it would report a failure and then kill it.
    if (process->waitForStarted(kProgrammerStartMs)) {
        Q_EMIT logOutputAvailable(tr("Starting to flash device..."));
        return;
    }
    // QProcess emits no finished signal for a program that could not be started, so the result is
    // reported and the object released here.
    Q_EMIT logOutputAvailable(tr("Failed to start flashrom."));
    Q_EMIT flashProjectFinished(-1);
    mFlashProcess = nullptr;
    process->deleteLater();
}

// The kill ends the process as a crash, which the handler set in runFlashrom() reports as a
// failure. A listener therefore gets the same signal as after any other run.
void PresetManager::cancelFlashing()
{
    if (mFlashProcess && mFlashProcess->state() != QProcess::NotRunning)
        mFlashProcess->kill();
}

// True only while the programmer itself runs, not while the image is being built.
bool PresetManager::isFlashing() const
{
    return mFlashProcess && mFlashProcess->state() != QProcess::NotRunning;
}
