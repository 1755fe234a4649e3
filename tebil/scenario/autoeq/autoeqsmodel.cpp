/*
 * Keeps the automatic EQs of a scenario, their parameters and filter bands in the database, and
 * their computed curves in memory. Changes to parameters, listener object or loudspeakers end in
 * scheduleModelCurve or scheduleFullRecompute, which restart a single-shot timer. On timeout
 * computeModelCurve either asks the simulation for new curves, which takeComputedCurves receives
 * later, or forms the model curve again from the response already held. Nothing is computed unless
 * a user has registered through addModelCurveUser. The model creates the database rows and keeps
 * the outputs of the virtual matrix preset in step with its own rows.
 */
#include "tebil/scenario/autoeq/autoeqsmodel.h"

#include "tebil/db/persistence/changescheduler.h"
#include "tebil/db/dberrors.h"
#include "tebil/db/rowfunctions.h"
#include "tebil/scenario/audience/listenerobject.h"
#include "tebil/scenario/audience/listenerobjectsmodel.h"
#include "tebil/scenario/loudspeakers/loudspeakersystemobject.h"
#include "tebil/scenario/presets/presetssystemmodel.h"
#include "tebil/scenario/file/scenariodatainconsistency.h"
#include "tebil/scenario/file/scenariodbmanager.h"
#include "tebil/scenario/scenariostyle.h"

#include "tebik/dsp/design/autoeqmodelcurve.h"
#include "tebik/dsp/design/targetresponse.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/tiaddr.h"

#include <QDebug>
#include <QLocale>
#include <QSqlQuery>
#include <QTimer>

#include <exception>

namespace Tebil {

namespace {

const QString kTable = QStringLiteral("auto_eq");
const QString kListenerColumn = QStringLiteral("listener_object_id");
const QString kModelCurveKey = QStringLiteral("calc.model_curve");
const QString kSpeakersKey = QStringLiteral("calc.speakers");
const QString kBiquadsKey = QStringLiteral("calc.biquads");
const QString kAutoEqIdKey = QStringLiteral("ls.auto_eq_id");
// Fields 0 to 2 are the id, the name and the listener object's id.
constexpr int kFirstParameterField = 3;
constexpr int kMaxBiquadType = 10;

//! The parameter columns in field order, from field 3 on.
const QStringList &parameterColumns()
{
    // The order is shared: parameters() reads these columns by counting fields, setParameters()
    // pairs them with its values by index, and isTargetResponseColumn() takes the first seven.
    // Moving an entry means changing all three.
    static const QStringList columns{QStringLiteral("low_cut_off_filter_char"), QStringLiteral("low_cut_off_freq"),
                                     QStringLiteral("low_cut_off_order"),       QStringLiteral("high_cut_off_filter_char"),
                                     QStringLiteral("high_cut_off_freq"),       QStringLiteral("high_cut_off_order"),
                                     QStringLiteral("slope_db_octave"),         QStringLiteral("log_smooth_bw_oct_fraction"),
                                     QStringLiteral("max_boost_db")};
    return columns;
}

bool isLoudspeakerSystem(AbstractPersistentObject *device)
{
    return qobject_cast<LoudspeakerSystemObject *>(device) != nullptr;
}

// Both row bounds are included, as in the row signals of Qt's models.
bool anyLoudspeakerSystem(const AbstractPersistentObjectsModel *devices, int first, int last)
{
    for (int row = first; row <= last; ++row) {
        if (isLoudspeakerSystem(devices->objectAt(row)))
            return true;
    }
    return false;
}

QString shortNumber(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

const Tebik::TIAddr &virtualMatrixDevice()
{
    static const Tebik::TIAddr address{QStringLiteral("device")};
    return address;
}

} // namespace

AutoEqObject::AutoEqObject(AutoEqsModel *model, const QSqlRecord &record)
    : AbstractPersistentObject(model, record)
    , mTimer(new QTimer(this))
    , mWatcher(new QFutureWatcher<Dad::AutoEqCurves>(this))
{
    mTimer->setSingleShot(true);
    mTimer->setInterval(model ? model->modelCurveDelay() : AutoEqsModel::DefaultModelCurveDelayMs);
    connect(mTimer, &QTimer::timeout, this, &AutoEqObject::computeModelCurve);
    connect(mWatcher, &QFutureWatcherBase::finished, this, &AutoEqObject::takeComputedCurves);

    // An object created after setDevicesModel() gets its connections here; those that exist
    // already are connected by setDevicesModel() itself.
    if (model) {
        connectDevicesModel(model->devicesModel());
        ScenarioDbManager *manager = model->manager();
        if (SpeakerLibraryModel *speakers = manager ? manager->speakerLibraryModel() : nullptr)
            connect(speakers, &QAbstractItemModel::modelReset, this, &AutoEqObject::scheduleFullRecompute);
    }
    connectListenerObject();
}

AutoEqObject::~AutoEqObject()
{
    // The watcher goes with the object; the cancelled future's result is never read.
    mWatcher->disconnect(this);
    mWatcher->cancel();
}

// Gives 12 columns below file version 3 and 13 from there on. The colour comes last so that the
// field numbers of the others are the same in each version.
QStringList AutoEqObject::columnsForFileVersion(int fileVersion)
{
    QStringList columns{QStringLiteral("id"), QStringLiteral("name"), kListenerColumn};
    columns += parameterColumns();
    if (fileVersion >= 3)
        columns << QStringLiteral("colour");
    return columns;
}

bool AutoEqObject::isTargetResponseColumn(const QString &column)
{
    // The first seven are the two cut-off filters and the slope; the smoothing and the maximum
    // boost are left out.
    static const QStringList columns = parameterColumns().mid(0, 7) + QStringList{kBiquadsKey};
    return columns.contains(column);
}

bool AutoEqObject::isComputedCurveKey(const QString &key)
{
    return key == kModelCurveKey;
}

// Turns one row into a band and its active flag. It throws on a frequency or quality that is not
// above 0 and on a type outside 0 to 10, so callers have to expect ScenarioDataInconsistency.
Tebik::EqBand AutoEqObject::biquadFromRecord(const QSqlRecord &record)
{
    Tebik::BiquadParam band;
    band.frequency = record.value(QStringLiteral("freq")).toDouble();
    band.eqtype = record.value(QStringLiteral("type")).toInt();
    band.gain = record.value(QStringLiteral("gain")).toDouble();
    band.quality = record.value(QStringLiteral("q")).toDouble();
    const bool active = record.value(QStringLiteral("is_active")).toBool();
    // Written so that a value that is no number fails too.
    if (!(band.frequency > 0.0))
        throw ScenarioDataInconsistency(QStringLiteral("Illegal EQ freq %1").arg(shortNumber(band.frequency)));
    if (!(band.quality > 0.0))
        throw ScenarioDataInconsistency(QStringLiteral("Illegal EQ quality %1").arg(shortNumber(band.quality)));
    if (band.eqtype < 0 || band.eqtype > kMaxBiquadType)
        throw ScenarioDataInconsistency(QStringLiteral("Unexpected EQ type %1").arg(band.eqtype));
    return {band, active};
}

// An automatic EQ can go only when no loudspeaker system refers to it. The const_cast is there
// because the lookup is not a const method.
bool AutoEqObject::isRemovable() const
{
    return const_cast<AutoEqObject *>(this)->loudspeakerSystems().isEmpty();
}

QIcon AutoEqObject::icon(int variant) const
{
    return scenarioIcon(QStringLiteral("adjustments"), variant);
}

AutoEqsModel *AutoEqObject::autoEqsModel() const
{
    return static_cast<AutoEqsModel *>(model());
}

QString AutoEqObject::name()
{
    return valueAt(1).toString();
}

// -1 stands for no listener object; without the null test, toInt() would turn NULL into 0, which
// could pass for an id.
int AutoEqObject::listenerObjectId()
{
    const QVariant stored = valueAt(2);
    return stored.isNull() || !stored.isValid() ? -1 : stored.toInt();
}

ListenerObject *AutoEqObject::listenerObject()
{
    const int listenerId = listenerObjectId();
    ScenarioDbManager *manager = autoEqsModel() ? autoEqsModel()->manager() : nullptr;
    ListenerObjectsModel *listeners = manager ? manager->listenerObjectsModel() : nullptr;
    if (listenerId < 0 || !listeners)
        return nullptr;
    return listeners->listenerObjectAt(listeners->rowOfId(listenerId));
}

// Membership is stored with the loudspeaker systems, not here: each call goes through the devices
// and picks those whose automatic EQ id is this one's. Without a devices model the list is empty.
QList<LoudspeakerSystemObject *> AutoEqObject::loudspeakerSystems()
{
    QList<LoudspeakerSystemObject *> members;
    AbstractPersistentObjectsModel *devices = autoEqsModel() ? autoEqsModel()->devicesModel() : nullptr;
    if (!devices)
        return members;
    const int ownId = id();
    for (LoudspeakerSystemObject *system : devices->objectsOf<LoudspeakerSystemObject>()) {
        if (system->autoEqId() == ownId)
            members.append(system);
    }
    return members;
}

QList<int> AutoEqObject::loudspeakerSystemIds()
{
    QList<int> ids;
    for (LoudspeakerSystemObject *system : loudspeakerSystems())
        ids.append(system->id());
    return ids;
}

// Fills a local list first, since both the query and biquadFromRecord() can throw halfway through.
void AutoEqObject::readBiquads()
{
    QSqlQuery query(database());
    query.prepare(QStringLiteral("SELECT freq, type, q, gain, is_active\n"
                                 "\tFROM auto_eq_biquad\n"
                                 "\tWHERE auto_eq_id=?\n"
                                 "\tORDER BY id;"));
    query.addBindValue(id());
    execOrThrow(query);
    QList<Tebik::EqBand> bands;
    while (query.next())
        bands.append(biquadFromRecord(query.record()));
    // Only a complete read is kept: a bad row leaves the bands unread.
    mBiquads = bands;
    mBiquadState = BiquadsStored;
}

// Reads the bands from the database on first use, so this call can throw on a failed query or an
// illegal band. A caller that must not fail has to catch that, as computeModelCurve() does.
Tebik::AutoEqConfig AutoEqObject::parameters()
{
    if (mBiquadState == BiquadsNotRead)
        readBiquads();
    Tebik::AutoEqConfig config;
    // Runs from field 3 to field 11, one step for each entry of parameterColumns(); the
    // assignments below have to stay in that order.
    int field = kFirstParameterField;
    config.lowCutOffFilterChar = valueAt(field++).toInt();
    config.lowCutOffFreq = valueAt(field++).toDouble();
    config.lowCutOffOrder = valueAt(field++).toInt();
    config.highCutOffFilterChar = valueAt(field++).toInt();
    config.highCutOffFreq = valueAt(field++).toDouble();
    config.highCutOffOrder = valueAt(field++).toInt();
    config.slopeDbOctave = valueAt(field++).toDouble();
    config.logSmoothBWOctFraction = valueAt(field++).toDouble();
    config.maxBoost_dB = valueAt(field).toDouble();
    config.biquads = mBiquads;
    return config;
}

// The bands are set last and marked as changed even when they are equal to the old ones. Timer
// restarts that follow within the delay merge, so the whole set ends in one computation.
void AutoEqObject::setParameters(const Tebik::AutoEqConfig &config)
{
    const QVariantList values{config.lowCutOffFilterChar, config.lowCutOffFreq,  config.lowCutOffOrder,
                              config.highCutOffFilterChar, config.highCutOffFreq, config.highCutOffOrder,
                              config.slopeDbOctave,        config.logSmoothBWOctFraction, config.maxBoost_dB};
    for (int i = 0; i < values.size(); ++i)
        setValue(parameterColumns().at(i), values.at(i));
    setBiquads(config.biquads);
}

void AutoEqObject::setBiquads(const QList<Tebik::EqBand> &biquads)
{
    mBiquads = biquads;
    // Besides asking for a write, this state keeps parameters() from reading the table, which
    // would replace the new bands with the stored ones.
    mBiquadState = BiquadsChanged;
    scheduleModelCurve();
    scheduleWrite();
    Q_EMIT somethingChanged(kBiquadsKey);
}

// Goes through parameters() and can therefore throw while the bands are still unread.
bool AutoEqObject::hasValidCutOffFilters()
{
    const Tebik::AutoEqConfig config = parameters();
    return Tebik::isValidFilterOrder(config.lowCutOffFilterChar, config.lowCutOffOrder)
        && Tebik::isValidFilterOrder(config.highCutOffFilterChar, config.highCutOffOrder);
}

int AutoEqObject::row()
{
    return model() ? model()->rowOfId(id()) : -1;
}

bool AutoEqObject::isComputing() const
{
    // Until its result was taken: the watcher reports a finished future later.
    // A cancelled computation may still run on the pool, but nothing waits for it.
    return mAwaitingResult;
}

// Tells that nothing is pending, not that a curve exists: it is also true after a computation that
// was given up, for instance because of an invalid filter order.
bool AutoEqObject::isModelCurveReady() const
{
    return mUsageCount > 0 && !mTimer->isActive() && !isComputing();
}

void AutoEqObject::addModelCurveUser()
{
    // While there are no users, the schedule methods drop each change, so the curves may be out of
    // date in any respect. The first user therefore starts a full recompute; further users share
    // its result.
    if (++mUsageCount == 1)
        scheduleFullRecompute();
}

// Leaves a running timer alone: computeModelCurve() checks the count again on timeout. The count
// stops at 0, so a surplus call does not upset later users.
void AutoEqObject::removeModelCurveUser()
{
    if (mUsageCount > 0)
        --mUsageCount;
}

void AutoEqObject::scheduleModelCurve()
{
    if (mUsageCount == 0)
        return;
    // Must come before the lines below, which clear the flag and start the timer. The signal marks
    // the step from idle to busy, so a second change within the delay does not emit it again.
    if (!mTimer->isActive() && !isComputing())
        Q_EMIT modelCurveComputationStarted();
    mWatcher->cancel();
    mAwaitingResult = false;
    // start() on a running timer begins the delay anew, so a burst of changes is computed once,
    // after the last of them.
    mTimer->start(autoEqsModel() ? autoEqsModel()->modelCurveDelay() : AutoEqsModel::DefaultModelCurveDelayMs);
}

void AutoEqObject::scheduleFullRecompute()
{
    if (mUsageCount == 0)
        return;
    scheduleModelCurve();
    // Stays set until takeComputedCurves() has received new curves. A mere parameter change that
    // cancels a running simulation therefore still leads to a full recompute, not to a curve
    // formed from the old response.
    mFullRecompute = true;
}

void AutoEqObject::speakersChanged()
{
    scheduleFullRecompute();
    Q_EMIT somethingChanged(kSpeakersKey);
}

// Follows the current listener object only. The old connection has to go first, or changes of the
// previous listener object would keep triggering recomputes.
void AutoEqObject::connectListenerObject()
{
    disconnect(mListenerConnection);
    mListenerConnection = QMetaObject::Connection();
    if (ListenerObject *listener = listenerObject())
        mListenerConnection = connect(listener, &AbstractPersistentObject::somethingChanged, this,
                                      &AutoEqObject::scheduleFullRecompute);
}

bool AutoEqObject::isMember(AbstractPersistentObject *device)
{
    auto *system = qobject_cast<LoudspeakerSystemObject *>(device);
    return system && system->autoEqId() == id();
}

// Replaces all connections to the previous devices model, so it can be called repeatedly; null
// just disconnects.
void AutoEqObject::connectDevicesModel(AbstractPersistentObjectsModel *devices)
{
    for (const QMetaObject::Connection &connection : std::as_const(mDevicesConnections))
        disconnect(connection);
    mDevicesConnections.clear();
    mSpeakerRemovalPending = false;
    if (!devices)
        return;
    mDevicesConnections << connect(devices, &QAbstractItemModel::modelReset, this, &AutoEqObject::speakersChanged);
    mDevicesConnections << connect(devices, &QAbstractItemModel::rowsInserted, this,
                                   [this, devices](const QModelIndex &, int first, int last) {
                                       if (anyLoudspeakerSystem(devices, first, last))
                                           speakersChanged();
                                   });
    // Removal takes two steps: the objects can be looked up only before the rows go, but
    // loudspeakerSystems() gives the new members only afterwards. The flag carries the finding
    // from one signal to the other.
    mDevicesConnections << connect(devices, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                                   [this, devices](const QModelIndex &, int first, int last) {
                                       if (anyLoudspeakerSystem(devices, first, last))
                                           mSpeakerRemovalPending = true;
                                   });
    mDevicesConnections << connect(devices, &QAbstractItemModel::rowsRemoved, this, [this]() {
        if (!mSpeakerRemovalPending)
            return;
        mSpeakerRemovalPending = false;
        speakersChanged();
    });
    mDevicesConnections << connect(devices, &AbstractPersistentObjectsModel::objectChanged, this,
                                   [this, devices](int row, const QString &field) {
                                       if (field == QLatin1String("name"))
                                           return;
                                       // Handled before any test of membership: a system that has
                                       // just moved to another automatic EQ is no longer a member
                                       // here, yet this one has lost it and must recompute as
                                       // well.
                                       if (field == kAutoEqIdKey) {
                                           scheduleFullRecompute();
                                           Q_EMIT somethingChanged(kSpeakersKey);
                                           return;
                                       }
                                       AbstractPersistentObject *device = devices->objectAt(row);
                                       // A loudspeaker system of another automatic EQ is ignored,
                                       // while any other kind of device counts for all of them.
                                       if (!isLoudspeakerSystem(device) || isMember(device))
                                           scheduleFullRecompute();
                                   });
}

// Runs when the timer fires and takes one of two paths. A full recompute only starts the
// simulation, and the result arrives in takeComputedCurves(). Otherwise the model curve is formed
// at once from the relative response of the last simulation, which is enough after a change of
// parameters.
void AutoEqObject::computeModelCurve()
{
    if (mUsageCount == 0)
        return;
    try {
        // Inside the try because it may read the bands and throw.
        if (!hasValidCutOffFilters())
            return;
        if (mFullRecompute) {
            ScenarioSimulation *simulation = autoEqsModel() ? autoEqsModel()->simulation() : nullptr;
            // mFullRecompute stays set, so the next timeout tries the simulation again.
            if (!simulation)
                return;
            const QFuture<Dad::AutoEqCurves> future = simulation->computeAutoEqCurves(this);
            if (!isSameComputation(future, mWatcher->future()))
                mWatcher->setFuture(future);
            // A future that is already cancelled will bring no result; waiting for it would leave
            // isComputing() true. For one that is already finished, the watcher reports through
            // the event loop, after this line.
            mAwaitingResult = !future.isCanceled();
            return;
        }
        // Nothing to correct before the simulation delivered a response.
        if (mCurves.relativeResponse.isEmpty())
            return;
        const std::vector<float> response(mCurves.relativeResponse.cbegin(), mCurves.relativeResponse.cend());
        const Tebik::SamplingMetaData grid(mCurves.grid.sampleRate, mCurves.grid.points, mCurves.grid.angularStep,
                                           0.0);
        const std::vector<double> curve = Tebik::autoEqModelCurve(parameters(), response, grid);
        mCurves.modelCurve = QList<double>(curve.cbegin(), curve.cend());
    } catch (const std::exception &e) {
        // Unusable stored bands or a response the curve cannot be formed from:
        // the curves stay as they are.
        qWarning() << "Automatic EQ" << id() << "computes no model curve:" << e.what();
        return;
    }
    // Reached only with a newly formed curve; the early returns above emit nothing.
    Q_EMIT somethingChanged(kModelCurveKey);
}

void AutoEqObject::takeComputedCurves()
{
    QFuture<Dad::AutoEqCurves> future = mWatcher->future();
    // Cleared before any return, so that a cancelled or failed computation does not leave the
    // object looking busy.
    mAwaitingResult = false;
    if (future.isCanceled() || future.resultCount() == 0)
        return;
    Dad::AutoEqCurves curves;
    try {
        future.waitForFinished();
        curves = future.result();
    } catch (const std::exception &e) {
        qWarning() << "Automatic EQ" << id() << "got no curves:" << e.what();
        return;
    } catch (...) {
        qWarning() << "Automatic EQ" << id() << "got no curves";
        return;
    }
    // Only a successful result settles the full recompute. After a failure the flag remains, and
    // the next timeout runs the simulation again.
    mFullRecompute = false;
    mCurves = curves;
    Q_EMIT somethingChanged(kModelCurveKey);
}

void AutoEqObject::deleteFromDb()
{
    // Taken before the rows are deleted, because the matrix output is addressed by the row this
    // object had.
    const int ownRow = row();
    // The bands go first, so that at no point do they refer to an automatic EQ that no longer
    // exists.
    for (const QString &statement : {QStringLiteral("DELETE FROM auto_eq_biquad WHERE auto_eq_id=?;"),
                                     QStringLiteral("DELETE FROM auto_eq WHERE id=?;")}) {
        QSqlQuery query(database());
        query.prepare(statement);
        query.addBindValue(id());
        execOrThrow(query);
    }
    if (autoEqsModel())
        autoEqsModel()->removeVirtualMatrixOutput(ownRow);
}

void AutoEqObject::writeToDb()
{
    updateRecord(database(), record(QString()), kTable);
    // Also covers bands that were never read: mBiquads does not hold them then, and replacing the
    // stored rows with it would lose them.
    if (mBiquadState != BiquadsChanged)
        return;
    const int ownId = id();
    QSqlQuery removal(database());
    removal.prepare(QStringLiteral("DELETE FROM auto_eq_biquad WHERE auto_eq_id=?;"));
    removal.addBindValue(ownId);
    execOrThrow(removal);
    // All bands are inserted afresh in list order, since the list keeps no row ids by which single
    // rows could be updated.
    for (const Tebik::EqBand &band : std::as_const(mBiquads)) {
        QSqlQuery insert(database());
        insert.prepare(QStringLiteral("INSERT INTO auto_eq_biquad(auto_eq_id, freq, type, q, gain, is_active)\n"
                                      "VALUES(?, ?, ?, ?, ?, ?);"));
        insert.addBindValue(ownId);
        insert.addBindValue(band.first.frequency);
        insert.addBindValue(band.first.eqtype);
        insert.addBindValue(band.first.quality);
        insert.addBindValue(band.first.gain);
        insert.addBindValue(band.second ? 1 : 0);
        execOrThrow(insert);
    }
    // The transaction around this write may still roll back, and the change
    // scheduler then writes the object again: the bands must go with it.
    // They count as stored once the object has left the scheduler's queue.
    if (!changeScheduler()) {
        mBiquadState = BiquadsStored;
        return;
    }
    // Runs once control is back in the event loop. If the object is queued again by then, after a
    // rollback or another setBiquads(), the state stays BiquadsChanged and the next write includes
    // the bands. With this as context, the call is dropped if the object is destroyed first.
    QTimer::singleShot(0, this, [this]() {
        ChangeScheduler *scheduler = changeScheduler();
        if (mBiquadState == BiquadsChanged && !(scheduler && scheduler->isQueued(this)))
            mBiquadState = BiquadsStored;
    });
}

QSqlRecord AutoEqObject::loadRecord(const QString &prefix)
{
    if (!prefix.isEmpty())
        return QSqlRecord();
    // Without a model the version counts as 0, and the record has no colour field.
    return selectRecord(database(), kTable, columnsForFileVersion(model() ? model()->scenarioFileVersion() : 0), id());
}

QStringList AutoEqObject::dependentColumns(const QString &)
{
    return {};
}

// Sorts changes by their cost: name and colour affect no curve, another listener object needs a
// new simulation, and the remaining columns only need the model curve formed again.
void AutoEqObject::valueSet(const QString &column, const QVariant &)
{
    if (column == QLatin1String("name") || column == QLatin1String("colour"))
        return;
    if (column == kListenerColumn) {
        connectListenerObject();
        scheduleFullRecompute();
        return;
    }
    scheduleModelCurve();
}

AutoEqsModel::AutoEqsModel(ScenarioDbManager *manager)
    : AbstractPersistentObjectsModel(manager)
    , mManager(manager)
{
    qRegisterMetaType<Tebil::Dad::AutoEqCurves>();
}

int AutoEqsModel::columnCount(const QModelIndex &parent) const
{
    // The three leading fields and the nine parameters, the same 12 that columnList() gives; a
    // table has no children below an item.
    return parent.isValid() ? 0 : 12;
}

QString AutoEqsModel::tableName() const
{
    return kTable;
}

QStringList AutoEqsModel::columnList() const
{
    return AutoEqObject::columnsForFileVersion(0);
}

ScenarioDbManager *AutoEqsModel::manager() const
{
    return mManager;
}

QList<AutoEqObject *> AutoEqsModel::autoEqObjects() const
{
    return objectsOf<AutoEqObject>();
}

AutoEqObject *AutoEqsModel::autoEqObjectAt(int row) const
{
    return qobject_cast<AutoEqObject *>(objectAt(row));
}

// Only stores the pointer and schedules nothing. A full recompute that found no simulation earlier
// remains due until something schedules it again.
void AutoEqsModel::setSimulation(ScenarioSimulation *simulation)
{
    mSimulation = simulation;
}

void AutoEqsModel::setDevicesModel(AbstractPersistentObjectsModel *devices)
{
    mDevicesModel = devices;
    for (AutoEqObject *autoEq : autoEqObjects())
        autoEq->connectDevicesModel(devices);
}

// The values are gathered first and captured by copy; the callback does the inserting and returns
// the new id.
int AutoEqsModel::createDefaultAutoEq()
{
    qDebug() << "Creating default Subsystem";
    const QString name = tr("My Subsystem");
    const QVariant listener = defaultListenerObjectId();
    const QColor colour = primaryCurveColour();
    return addObject([this, name, listener, colour](QSqlQuery &query) {
        return insertAutoEqRows(query, name, listener, colour);
    });
}

int AutoEqsModel::createAutoEqForListener(ListenerObject *listener)
{
    if (!listener)
        return -1;
    const QString listenerName = listener->value(QStringLiteral("name")).toString();
    const int listenerId = listener->id();
    qDebug() << "Creating Subsystem for" << listenerName << "(#" << listenerId << ")";
    const QString name = tr("Subsystem for %1").arg(listenerName);
    // A factor of 130 makes the colour 30 % brighter: an HSV value of 100 becomes 130.
    const QColor colour = listener->colour().lighter(130);
    return addObject([this, name, listenerId, colour](QSqlQuery &query) {
        return insertAutoEqRows(query, name, listenerId, colour);
    });
}

int AutoEqsModel::insertAutoEqRows(QSqlQuery &query, const QString &name, const QVariant &listenerObjectId,
                                   const QColor &colour)
{
    // Counts the new automatic EQ in: with two rows present the preset gets three outputs, one per
    // row. removeVirtualMatrixOutput() relies on this when it uses the row as the output's index.
    const int outputs = rowCount() + 1;
    const int newId = insertAutoEq(query, name, listenerObjectId, colour);
    if (PresetsSystemModel *presets = mManager ? mManager->presetsModel() : nullptr) {
        presets->applyToVirtualMatrixPreset([outputs](Tebik::DPreset *preset) {
            if (preset->contains(virtualMatrixDevice()))
                preset->setChildCount(virtualMatrixDevice(), QStringLiteral("output"), outputs);
        });
    }
    return newId;
}

int AutoEqsModel::insertAutoEq(QSqlQuery &query, const QString &name, const QVariant &listenerObjectId,
                               const QColor &colour)
{
    query.prepare(QStringLiteral("INSERT INTO auto_eq(\n"
                                 "\tname, listener_object_id,\n"
                                 "\tlow_cut_off_filter_char, low_cut_off_freq, low_cut_off_order,\n"
                                 "\thigh_cut_off_filter_char, high_cut_off_freq, high_cut_off_order,\n"
                                 "\tslope_db_octave, log_smooth_bw_oct_fraction, max_boost_db, colour)\n"
                                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?);"));
    query.addBindValue(name);
    // An invalid or null id binds NULL: the automatic EQ has no listener object.
    query.addBindValue(listenerObjectId.isValid() && !listenerObjectId.isNull() ? listenerObjectId : QVariant());
    // Bound by position, so the order must match the column list above: low cut 2, 100.0 and 4,
    // high cut 2, 20000.0 and 4, then slope 0.0, smoothing 10.0, maximum boost 20.0 and the
    // colour.
    query.addBindValue(2);
    query.addBindValue(100.0);
    query.addBindValue(4);
    query.addBindValue(2);
    query.addBindValue(20000.0);
    query.addBindValue(4);
    query.addBindValue(0.0);
    query.addBindValue(10.0);
    query.addBindValue(20.0);
    query.addBindValue(colour.name());
    execOrThrow(query);
    return query.lastInsertId().toInt();
}

void AutoEqsModel::assignListenerObject(AbstractPersistentObject *listenerObject)
{
    if (!listenerObject)
        return;
    for (AutoEqObject *autoEq : autoEqObjects()) {
        // Tests the object found, not the stored id. Automatic EQs that have a listener object
        // keep it.
        if (!autoEq->listenerObject())
            autoEq->setValue(QStringLiteral("listener_object_id"), listenerObject->id());
    }
}

void AutoEqsModel::listenerObjectRemoved(int listenerObjectId)
{
    for (AutoEqObject *autoEq : autoEqObjects()) {
        if (autoEq->listenerObjectId() == listenerObjectId) {
            // One reload covers the whole model, so the first match ends the loop, and the objects
            // in the list are not touched afterwards.
            reload();
            return;
        }
    }
}

// Takes out the output at the index of the removed row. A row of -1, from an object the model does
// not know, is ignored, as is a preset without that output.
void AutoEqsModel::removeVirtualMatrixOutput(int row)
{
    PresetsSystemModel *presets = mManager ? mManager->presetsModel() : nullptr;
    if (!presets || row < 0)
        return;
    presets->applyToVirtualMatrixPreset([row](Tebik::DPreset *preset) {
        const Tebik::TIAddr output{QStringLiteral("device"), QStringLiteral("output"), row};
        if (preset->contains(output))
            preset->removeItem(output);
    });
}

QVariant AutoEqsModel::defaultListenerObjectId() const
{
    ListenerObjectsModel *listeners = mManager ? mManager->listenerObjectsModel() : nullptr;
    if (!listeners || listeners->rowCount() == 0)
        return QVariant();
    // Prefers the listener object in the last row. With none at all, the invalid value returned
    // above is stored as NULL by insertAutoEq().
    return listeners->idAt(listeners->rowCount() - 1);
}

AbstractPersistentObjectsModel::ObjectHandle AutoEqsModel::createObjectFromRecord(const QSqlRecord &row)
{
    return makeHandle(new AutoEqObject(this, row));
}

} // namespace Tebil
