/*
 * Represents one loudspeaker system of a scenario: its own database row, its local parameters and
 * the components that make up the array. Components are loaded from the database on first use, and
 * their change signals are forwarded with their index. A snapshot for the acoustic model is built
 * on demand and cached until a value of the system or of a component changes. The object also
 * tracks its effective mute, which depends on the mute and solo flags of the other systems in the
 * model, and signals derived values under "calc." names.
 */
#include "tebil/scenario/loudspeakersystemobject.h"

#include "tebil/db/abstractpersistentobjectsmodel.h"
#include "tebil/db/rowfunctions.h"
#include "tebil/scenario/autoeqsmodel.h"
#include "tebil/scenario/deviceports.h"
#include "tebil/scenario/loudspeakercomponentobject.h"
#include "tebil/scenario/objectactions.h"
#include "tebil/scenario/routingmodel.h"
#include "tebil/scenario/scenariodbmanager.h"
#include "tebil/scenario/scenariofile.h"
#include "tebil/scenario/scenariomodels.h"
#include "tebil/scenario/scenariosimulation.h"
#include "tebil/scenario/scenariostyle.h"
#include "tebil/speakerdefs/speakerlibrary.h"

#include <QSqlField>
#include <QSqlQuery>

#include <stdexcept>

namespace Tebil {

namespace {

const QString kLs = QStringLiteral("ls");
const QString kLocalParameter = QStringLiteral("local_parameter");
const QString kSystemTable = QStringLiteral("device_loudspeaker_system");

//! Files up to this version keep no local parameters.
constexpr int lastVersionWithoutLocalParameters = 22;

// Shared by deleteFromDb and writeToDb; the static local is built once, on the first call.
const QString &deleteLocalParametersStatement()
{
    static const QString statement = QStringLiteral("\n\t\t\tDELETE FROM local_parameter\n\t\t\tWHERE device_id=?;\n\t");
    return statement;
}

// The statement must contain exactly one positional placeholder, which receives the id.
void execWithId(const QSqlDatabase &db, const QString &statement, int id)
{
    QSqlQuery query(db);
    query.prepare(statement);
    query.addBindValue(id);
    execOrThrow(query);
}

QStringList componentColumns()
{
    return {QStringLiteral("id"), QStringLiteral("component_type"), QStringLiteral("mount_angle"),
            QStringLiteral("gain"), QStringLiteral("filter_setting")};
}

} // namespace

LoudspeakerSystemObject::ComponentProxyImplementation::ComponentProxyImplementation(
    LoudspeakerComponentObject *component)
    : mComponent(component)
{
}

// The empty string stands in the place of a field prefix: the proxy's fields are those of the
// component itself.
std::pair<AbstractPersistentObject *, QString> LoudspeakerSystemObject::ComponentProxyImplementation::fieldTarget() const
{
    return {mComponent.data(), QString()};
}

// A proxy without a component has no owner, so callers must expect null.
RiggableDeviceObject *LoudspeakerSystemObject::ComponentProxyImplementation::owner() const
{
    return mComponent ? mComponent->owner() : nullptr;
}

LoudspeakerSystemObject::LoudspeakerSystemObject(AbstractPersistentObjectsModel *model, const QSqlRecord &record)
    : RiggableDeviceObject(model, record)
    , mActionManager(createObjectActions(this))
{
    // Set directly and without a signal, as this is the starting value; later changes go through
    // reevaluateEffectiveMute, which does emit.
    mEffectiveMute = evaluateEffectiveMute();

    // localParameterValues, localParameterValue and writeToDb fetch these rows under this key.
    // Only the parameter id and the value are listed as columns, which is why writeToDb adds the
    // device id itself.
    registerAuxTable(AuxTable{kLocalParameter, QStringLiteral("local_parameter"), QStringLiteral("device_id"),
                              {QStringLiteral("parameter_id"), QStringLiteral("value")}, std::nullopt});

    if (mActionManager) {
        mActionManager->addCheckableAction(QStringLiteral("ls.is_mute"), tr("Mute in Simulation"));
        mActionManager->addCheckableAction(QStringLiteral("ls.is_solo"), tr("Solo in Simulation"));
    }

    const ScenarioDbManager *manager = scenarioManagerOf(this);
    // Without a manager or a simulation there is no connection, and the signal conflict state is
    // then not updated.
    if (ScenarioSimulation *simulation = manager ? manager->simulation() : nullptr)
        connect(simulation, &ScenarioSimulation::audioSystemChanged, this,
                &LoudspeakerSystemObject::onAudioSystemChanged);

    if (model) {
        connect(model, &AbstractPersistentObjectsModel::objectChanged, this,
                [this](int, const QString &field) {
                    // Any system's flag counts here, not just this one's: a solo set elsewhere can
                    // mute this system.
                    if (field == QLatin1String("ls.is_mute") || field == QLatin1String("ls.is_solo"))
                        reevaluateEffectiveMute();
                });
        // A solo system that joins or leaves the scenario changes every other
        // system's effective mute just as a changed solo flag does; systems
        // made before a solo one while the model loads learn of it here too.
        connect(model, &QAbstractItemModel::rowsInserted, this, &LoudspeakerSystemObject::reevaluateEffectiveMute);
        connect(model, &QAbstractItemModel::rowsRemoved, this, &LoudspeakerSystemObject::reevaluateEffectiveMute);
        connect(model, &QAbstractItemModel::modelReset, this, &LoudspeakerSystemObject::reevaluateEffectiveMute);
    }
}

LoudspeakerSystemObject::~LoudspeakerSystemObject()
{
    // The components are disconnected before the members go away, so that their destroyed signal
    // cannot reach the list of a system that no longer exists.
    mSystemDataCache.reset();
    releaseComponents();
    mContextActions.clear();
}

QIcon LoudspeakerSystemObject::icon(int variant) const
{
    // The effective mute decides, so a system silenced by another one's solo shows the muted icon
    // as well.
    return scenarioIcon(mEffectiveMute ? QStringLiteral("speaker-2-mute") : QStringLiteral("speaker-2"), variant);
}

// Collects what identifies the system to the speaker library: type, setup, local parameters and
// the type and angle of each component, in array order. systemData builds its snapshot from this.
DeviceIdentity LoudspeakerSystemObject::deviceIdentity() const
{
    // The getters used below are not const, because reading a value or the components may load
    // them first. The cast lets this const method share them.
    auto *system = const_cast<LoudspeakerSystemObject *>(this);
    DeviceIdentity identity = DeviceObject::deviceIdentity();
    identity.systemType = system->systemType();
    identity.clusterSetup = system->clusterSetup();
    // A fresh immutable copy: later edits of the parameter rows do not reach an identity already
    // handed out.
    identity.parameterValues = std::make_shared<const ParameterValues>(system->localParameterValues());
    const QList<LoudspeakerComponentObject *> parts = system->components();
    for (LoudspeakerComponentObject *component : parts)
        identity.components.append({component->componentType(), component->mountAngle()});
    return identity;
}

QStringList LoudspeakerSystemObject::inPortIds()
{
    return dspChannelNames();
}

bool LoudspeakerSystemObject::isClonable() const
{
    return true;
}

QString LoudspeakerSystemObject::riggingKeyPrefix() const
{
    return QString();
}

SpeakerSystemDescription LoudspeakerSystemObject::systemDescription()
{
    const SpeakerLibrary *library = speakerLibrary();
    return library ? library->systemDescription(systemType()) : SpeakerSystemDescription();
}

QString LoudspeakerSystemObject::clusterSetup()
{
    return value(QStringLiteral("ls.cluster_setup")).toString();
}

int LoudspeakerSystemObject::componentCount()
{
    loadComponents();
    return int(mComponents.size());
}

// An index outside the array throws std::out_of_range from component() before a proxy is made.
RiggableDeviceObject::ComponentProxyPtr LoudspeakerSystemObject::componentRef(int index)
{
    return std::make_unique<ComponentProxyImplementation>(component(index));
}

bool LoudspeakerSystemObject::hasUniqueId()
{
    return uniqueId().has_value();
}

// Writes the angle to the component as given and returns it unchanged; nothing is snapped or
// limited here. An index outside the array throws.
double LoudspeakerSystemObject::setMountAngle(double angle, int index)
{
    component(index)->setValue(QStringLiteral("mount_angle"), angle);
    return angle;
}

bool LoudspeakerSystemObject::isFlipped()
{
    return value(QStringLiteral("ls.is_flipped")).toBool();
}

// The routing model is reloaded as a whole after the configuration is written; without a routing
// model there is nothing to do.
void LoudspeakerSystemObject::configurationWritten()
{
    if (RoutingModel *routing = routingModelOf(this))
        routing->reload();
}

bool LoudspeakerSystemObject::isPresetChannelCountValid()
{
    return true;
}

void LoudspeakerSystemObject::invalidateBeamFilters(const QString &) {}

// A system with its own DSP has one channel, named by the system port. Otherwise each component
// contributes its input ports, in array order, so the list can be longer than the number of
// components. inPortIds returns the same list.
QStringList LoudspeakerSystemObject::dspChannelNames()
{
    if (hasOwnDsp())
        return {systemPortId()};
    QStringList ids;
    const QList<LoudspeakerComponentObject *> parts = components();
    for (LoudspeakerComponentObject *component : parts)
        ids << component->inputPortIds();
    return ids;
}

// Loads the components on first use and throws for an index outside the array, so the returned
// entry is one from the list. The system keeps control of its lifetime: releaseComponents
// schedules it for deletion.
LoudspeakerComponentObject *LoudspeakerSystemObject::component(int index)
{
    loadComponents();
    if (index < 0 || index >= mComponents.size())
        throw std::out_of_range("loudspeaker component index out of range");
    return mComponents.at(index);
}

// Returns the list by value, so a caller's loop is not disturbed when the member list is cleared
// or loses an entry. The pointers themselves are still those of the system's components.
QList<LoudspeakerComponentObject *> LoudspeakerSystemObject::components()
{
    loadComponents();
    return mComponents;
}

// Gives -1 for a component that is not in this array. The cast is needed only because the list
// stores non-const pointers; the component is not changed.
int LoudspeakerSystemObject::componentIndex(const LoudspeakerComponentObject *component)
{
    loadComponents();
    return int(mComponents.indexOf(const_cast<LoudspeakerComponentObject *>(component)));
}

QMap<QString, int> LoudspeakerSystemObject::componentTypeCounts()
{
    // operator[] creates a missing entry as 0, so the first component of a type counts as 1.
    QMap<QString, int> counts;
    const QList<LoudspeakerComponentObject *> parts = components();
    for (LoudspeakerComponentObject *component : parts)
        ++counts[component->componentType()];
    return counts;
}

QString LoudspeakerSystemObject::systemType()
{
    return value(QStringLiteral("ls.system_type")).toString();
}

double LoudspeakerSystemObject::gain()
{
    return value(QStringLiteral("ls.gain")).toDouble();
}

double LoudspeakerSystemObject::dirPhi()
{
    // Read in single precision, like the position: a stored 0.1 comes back as about 0.100000001.
    // Compare such values with a tolerance.
    return double(value(QStringLiteral("ls.dir_phi")).toFloat());
}

QVector3D LoudspeakerSystemObject::position()
{
    return QVector3D(value(QStringLiteral("ls.pos_x")).toFloat(), value(QStringLiteral("ls.pos_y")).toFloat(),
                     value(QStringLiteral("ls.pos_z")).toFloat());
}

int LoudspeakerSystemObject::pinpoint()
{
    return value(QStringLiteral("ls.pinpoint")).toInt();
}

bool LoudspeakerSystemObject::isMute()
{
    return value(QStringLiteral("ls.is_mute")).toBool();
}

bool LoudspeakerSystemObject::isSolo()
{
    return value(QStringLiteral("ls.is_solo")).toBool();
}

int LoudspeakerSystemObject::autoEqId()
{
    const QVariant id = value(QStringLiteral("ls.auto_eq_id"));
    // A missing reference becomes -1, which autoEqRow and autoEqObject treat as no equaliser
    // assigned.
    return id.isNull() || !id.isValid() ? -1 : id.toInt();
}

QVariant LoudspeakerSystemObject::systemValue(int index)
{
    const QSqlRecord &ls = record(kLs);
    // An index outside the record gives an invalid QVariant. Indices follow the column order
    // chosen in loadRecord, which depends on the file version, so an index is tied to that layout.
    return index >= 0 && index < ls.count() ? ls.value(index) : QVariant();
}

QSqlRecord LoudspeakerSystemObject::systemRecord()
{
    return record(kLs);
}

AutoEqObject *LoudspeakerSystemObject::autoEqObject()
{
    const ScenarioDbManager *manager = scenarioManagerOf(this);
    AutoEqsModel *autoEqs = manager ? manager->autoEqsModel() : nullptr;
    const int row = autoEqRow();
    // The row is tested before use, because autoEqRow reports -1 when there is no model or no
    // assigned id.
    return autoEqs && row >= 0 ? autoEqs->autoEqAt(row) : nullptr;
}

int LoudspeakerSystemObject::autoEqRow()
{
    const ScenarioDbManager *manager = scenarioManagerOf(this);
    const AutoEqsModel *autoEqs = manager ? manager->autoEqsModel() : nullptr;
    const int id = autoEqId();
    return autoEqs && id >= 0 ? autoEqs->rowOfId(id) : -1;
}

double LoudspeakerSystemObject::weight()
{
    double total = 0.0;
    const QList<LoudspeakerComponentObject *> parts = components();
    for (LoudspeakerComponentObject *component : parts)
        total += component->weight();
    return total;
}

ParameterValues LoudspeakerSystemObject::localParameterValues()
{
    ParameterValues values;
    // Version 22 and older give an empty set without touching the rows; version 23 is the first
    // that is read. A system without a model has no version to test and is treated the same way.
    if (!model() || model()->scenarioFileVersion() <= lastVersionWithoutLocalParameters)
        return values;
    const QList<QSqlRecord> &rows = auxRecords(kLocalParameter);
    for (const QSqlRecord &row : rows)
        values.insert(row.value(QStringLiteral("parameter_id")).toString(), row.value(QStringLiteral("value")).toDouble());
    return values;
}

QVariant LoudspeakerSystemObject::localParameterValue(const QString &parameterId)
{
    const QList<QSqlRecord> &rows = auxRecords(kLocalParameter);
    for (const QSqlRecord &row : rows) {
        if (row.value(QStringLiteral("parameter_id")).toString() == parameterId)
            return row.value(QStringLiteral("value")).toDouble();
    }
    // An invalid QVariant means no such parameter, which callers can tell from a stored 0.0.
    return QVariant();
}

bool LoudspeakerSystemObject::isPlacementKey(const QString &key)
{
    static const QStringList placementKeys{QStringLiteral("ls.pos_x"), QStringLiteral("ls.pos_y"),
                                           QStringLiteral("ls.pos_z"), QStringLiteral("ls.dir_phi"),
                                           QStringLiteral("ls.is_flipped")};
    // Besides the five placement columns, every calculated local parameter counts: "calc.lp."
    // followed by any id matches.
    return placementKeys.contains(key) || key.startsWith(QLatin1String("calc.lp."));
}

// Returns a copy of the cached snapshot, so a caller may change its own copy freely. The cache is
// dropped by aboutToSetValue and by the change signal of a component; code that alters an input by
// another route has to call invalidateSystemData itself.
Dad::SpeakerSystemData LoudspeakerSystemObject::systemData()
{
    if (!mSystemDataCache) {
        const SpeakerLibrary *library = speakerLibrary();
        // The empty record is not cached, so a library that becomes available later is picked up
        // by the next call.
        if (!library)
            return Dad::SpeakerSystemData();
        Dad::SpeakerSystemData data(library, deviceIdentity());
        data.setGainDb(gain());
        data.setPlacement(position(), dirPhi(), isFlipped());
        // The constructor made one default state per component; this replaces them with the gains,
        // filters and mutes of the same component list.
        data.setComponentStates(componentStates(components()));
        // Stored only once every setter has run, so an exception on the way leaves no half-filled
        // cache behind.
        mSystemDataCache = std::move(data);
    }
    return *mSystemDataCache;
}

// Checks the stored system against its library definition, from cheap to costly: first the DSP
// fields, then the category, then setup, components and parameters. The first mismatch ends it
// with false.
bool LoudspeakerSystemObject::isConsistentWithDefinition()
{
    if (hasOwnDsp()) {
        static const QList<int> dspTypes{257, 1025, 273};
        if (dspId() < 0 || !dspTypes.contains(deviceTypeId()))
            return false;
        // Accepts -1 to 3, both included.
        const int state = filterState();
        if (state < -1 || state > 3)
            return false;
    }
    // Categories 0, 2 and 3 are done after the channel count check. Categories 1 and 4 go on to be
    // compared with their setup, and any other number is inconsistent.
    switch (systemCategory()) {
    case 0:
    case 2:
    case 3:
        return isPresetChannelCountValid();
    case 1:
    case 4:
        break;
    default:
        return false;
    }
    const SpeakerSystemDescription::Setup setup = currentSetup();
    if (setup.setupId.isEmpty())
        return false;
    const int n = int(setup.elements.size());
    const int count = componentCount();
    // A closed setup needs exactly its own number of components, an open one at least that many.
    // With 3 elements, 4 components pass only when the setup is open.
    if (count < n || (count > n && !setup.isOpen))
        return false;
    // Only the components the setup names are compared, position by position; those that extend an
    // open setup are not looked at. The count check above keeps component(i) in range.
    for (int i = 0; i < n; ++i) {
        if (component(i)->componentType() != setup.elements.at(i).componentId)
            return false;
    }
    const ParameterValues values = localParameterValues();
    // Each parameter of the setup needs a stored row. Its value is not examined, and extra rows do
    // no harm.
    for (const ParameterDescription &parameter : setup.parameters) {
        if (!values.contains(parameter.parameterId()))
            return false;
    }
    return isPresetChannelCountValid();
}

void LoudspeakerSystemObject::onComponentTypeChanged(LoudspeakerComponentObject *)
{
    // Configuration editing adds the chain reaction down the array here; what
    // the type decides (weight, frame, diagnostics) changes in any case.
    Q_EMIT somethingChanged(QStringLiteral("calc.weight"));
    Q_EMIT somethingChanged(QStringLiteral("calc.delta"));
    Q_EMIT somethingChanged(QStringLiteral("calc.warnings"));
}

void LoudspeakerSystemObject::onComponentAngleChanged(LoudspeakerComponentObject *)
{
    // While a type change re-snaps angles the pin point waits for its end.
    if (mBusy)
        return;
    // Updated before the signals go out, so that listeners asking for the delta or the warnings
    // see the adjusted top angle.
    updatePinpoint();
    Q_EMIT somethingChanged(QStringLiteral("calc.delta"));
    Q_EMIT somethingChanged(QStringLiteral("calc.warnings"));
}

// Removes the rows that refer to this device before the base class deletes its own part. The id is
// read once at the start, so the statements do not depend on the object's state while its rows
// disappear.
void LoudspeakerSystemObject::deleteFromDb()
{
    const int ownId = id();
    const QSqlDatabase db = database();
    execWithId(db, deleteLocalParametersStatement(), ownId);
    execWithId(db, QStringLiteral("DELETE FROM device_loudspeaker_system WHERE device_id=?;"), ownId);
    execWithId(db, QStringLiteral("DELETE FROM line_array_component WHERE device_id=?;"), ownId);
    DeviceObject::deleteFromDb();
}

void LoudspeakerSystemObject::writeToDb()
{
    const int ownId = id();
    const QSqlDatabase db = database();
    // The rows are read before they are deleted: rows never read would
    // otherwise come back empty from the cache and be lost.
    const QList<QSqlRecord> parameters = auxRecords(kLocalParameter);
    // The parameter rows are replaced as a set, not updated one by one, so rows dropped from the
    // cached list also vanish from the database.
    execWithId(db, deleteLocalParametersStatement(), ownId);
    for (QSqlRecord row : parameters) {
        // The cached rows need not carry the owner column, as the registered columns leave it out.
        // It is appended where missing and then set to the current id, which the insert needs to
        // tie the row to this system.
        if (!row.contains(QStringLiteral("device_id")))
            row.append(QSqlField(QStringLiteral("device_id")));
        row.setValue(QStringLiteral("device_id"), ownId);
        insertRecord(db, row, QStringLiteral("local_parameter"));
    }
    updateRecord(db, record(kLs), kSystemTable);
    DeviceObject::writeToDb();
}

// Loads the system's own table for the prefix "ls" and leaves the other prefixes to the base
// class.
QSqlRecord LoudspeakerSystemObject::loadRecord(const QString &prefix)
{
    if (prefix != kLs)
        return DeviceObject::loadRecord(prefix);
    // The column list follows the version of the open file, so that an older file is not asked for
    // columns it lacks. Without a model the current version is assumed.
    const int version = model() ? model()->scenarioFileVersion() : scenarioFileVersion;
    const ScenarioTableLayout *layout = scenarioTableLayout(kSystemTable);
    return selectRecord(database(), kSystemTable, layout ? layout->columnsFor(version) : QStringList(), id());
}

void LoudspeakerSystemObject::aboutToSetValue(const QString &column, const QVariant &value)
{
    // Any column drops the snapshot, even one it does not contain; that costs a rebuild but cannot
    // leave stale data.
    invalidateSystemData();
    DeviceObject::aboutToSetValue(column, value);
}

void LoudspeakerSystemObject::valueSet(const QString &column, const QVariant &value)
{
    DeviceObject::valueSet(column, value);
    // Acts when either the mode or the pin point was set and the manual mode is now on. Switching
    // the manual mode off therefore leaves the top angle as it is.
    if ((column == QLatin1String("ls.is_manual_pinpoint") || column == QLatin1String("ls.pinpoint"))
        && isManualPinpoint()) {
        applyPinpointDelta();
        Q_EMIT somethingChanged(QStringLiteral("calc.delta"));
        Q_EMIT somethingChanged(QStringLiteral("calc.warnings"));
    }
}

QVariant LoudspeakerSystemObject::calculatedValue(const QString &name)
{
    // The three characters of "lp." are cut off: "lp.width" looks up the parameter "width".
    if (name.startsWith(QLatin1String("lp.")))
        return localParameterValue(name.mid(3));
    if (name == QLatin1String("system_type_name")) {
        const QString systemName = systemDescription().name();
        // An empty name, as given when there is no library, is replaced by a visible placeholder.
        return systemName.isEmpty() ? QStringLiteral("-- unknown --") : systemName;
    }
    if (name == QLatin1String("system_type"))
        return value(QStringLiteral("ls.system_type"));
    if (name == QLatin1String("n_components_wo_baseframe"))
        return componentCount() - baseFrameCount();
    if (name == QLatin1String("base_setup")) {
        const int category = systemCategory();
        // Categories 1 and 4 are described by their cluster setup, the others by their frame.
        return category == 1 || category == 4 ? clusterSetup() : frameInfo().id();
    }
    if (name == QLatin1String("weight"))
        return weight();
    if (name == QLatin1String("delta"))
        return frameInfo().pinPoints().isEmpty() ? 0.0 : pinpointDelta();
    if (name == QLatin1String("is_eff_mute"))
        return mEffectiveMute;
    if (name == QLatin1String("warnings"))
        return QVariant();
    return DeviceObject::calculatedValue(name);
}

// Reads the component rows once and builds an object for each. Ordering by id gives the array
// order that component indices rely on; index 0 is the top.
void LoudspeakerSystemObject::loadComponents()
{
    if (mComponentsLoaded)
        return;
    releaseComponents();
    QSqlQuery query(database());
    const QString statement =
        QStringLiteral("\n\t\t\tSELECT %1\n\t\t\tFROM line_array_component\n\t\t\tWHERE device_id=?\n\t\t\tORDER BY id;\n\t")
            .arg(componentColumns().join(QStringLiteral(", ")));
    // A failed query leaves the system without components; nothing is reported.
    if (query.prepare(statement)) {
        query.addBindValue(id());
        if (query.exec()) {
            while (query.next())
                addComponentObject(query.record());
        }
    }
    // Set last and also after a failed query, so there is no new attempt until releaseComponents
    // clears the flag. While the loop runs the flag is still false, so creating a component must
    // not call back into the loading getters: that would start the load again.
    mComponentsLoaded = true;
}

void LoudspeakerSystemObject::releaseComponents()
{
    // Working on a copy lets the member list be empty before the first component is touched, so
    // nothing reached from here finds a component that is about to go.
    const QList<LoudspeakerComponentObject *> released = mComponents;
    mComponents.clear();
    mComponentsLoaded = false;
    for (LoudspeakerComponentObject *component : released) {
        // Removes every connection to this system, including the forwarding and destroyed
        // handlers. Deletion waits for the event loop, because a component may still be running
        // one of its own methods.
        disconnect(component, nullptr, this, nullptr);
        component->deleteLater();
    }
}

LoudspeakerComponentObject *LoudspeakerSystemObject::addComponentObject(const QSqlRecord &record)
{
    auto *component = new LoudspeakerComponentObject(this, record);
    // Taken before the append, so it is the place the component is about to get: the third one
    // reports index 2.
    const int index = int(mComponents.size());
    connect(component, &AbstractPersistentObject::somethingChanged, this, [this, index](const QString &column) {
        // The cache is dropped before the signal is passed on, so a listener that asks for
        // systemData gets the new values.
        invalidateSystemData();
        invalidateBeamFilters(column);
        Q_EMIT somethingChangedOnComponent(column, index);
    });
    // The model deletes its children when it goes; the list must not keep them.
    connect(component, &QObject::destroyed, this, [this, component] { mComponents.removeAll(component); });
    mComponents.append(component);
    return component;
}

double LoudspeakerSystemObject::pinpointDelta()
{
    return 0.0;
}

void LoudspeakerSystemObject::applyPinpointDelta()
{
    // component(0) would throw for an empty array.
    if (componentCount() == 0)
        return;
    LoudspeakerComponentObject *top = component(0);
    top->storeMountAngle(top->mountAngle() + pinpointDelta());
}

// Applies only when the frame has pin points and the manual mode is on; otherwise the top angle
// stays untouched.
void LoudspeakerSystemObject::updatePinpoint()
{
    if (frameInfo().pinPoints().isEmpty())
        return;
    if (isManualPinpoint())
        applyPinpointDelta();
}

// The own mute wins over the own solo, and the own solo over everyone else's. If A is solo and B
// has no flag, B is muted. If A is both mute and solo, A is muted, and B as well, since A still
// counts as solo.
bool LoudspeakerSystemObject::evaluateEffectiveMute()
{
    if (isMute())
        return true;
    if (isSolo())
        return false;
    if (!model())
        return false;
    const QList<LoudspeakerSystemObject *> systems = model()->objectsOf<LoudspeakerSystemObject>();
    for (LoudspeakerSystemObject *system : systems) {
        if (system->isSolo())
            return true;
    }
    return false;
}

void LoudspeakerSystemObject::reevaluateEffectiveMute()
{
    // Removing rows triggers this slot too, so a system that has itself been removed must not
    // recompute or signal.
    if (isRemoved())
        return;
    const bool muted = evaluateEffectiveMute();
    if (muted == mEffectiveMute)
        return;
    // Stored before the signal, so listeners that read the icon or "is_eff_mute" get the new
    // state. The early return above keeps unchanged systems quiet when one flag makes all of them
    // recompute.
    mEffectiveMute = muted;
    Q_EMIT somethingChanged(QStringLiteral("calc.is_eff_mute"));
}

void LoudspeakerSystemObject::onAudioSystemChanged()
{
    const ScenarioDbManager *manager = scenarioManagerOf(this);
    const ScenarioSimulation *simulation = manager ? manager->simulation() : nullptr;
    // Without a simulation there is no conflict, so a conflict noted earlier is cleared, and only
    // a real change announces new warnings.
    const bool conflict = simulation && simulation->conflictingSpeakers().contains(this);
    if (conflict == mSignalConflict)
        return;
    mSignalConflict = conflict;
    Q_EMIT somethingChanged(QStringLiteral("calc.warnings"));
}

} // namespace Tebil
