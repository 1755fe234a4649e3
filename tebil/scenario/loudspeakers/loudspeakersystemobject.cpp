/*
 * Runs one placed loudspeaker system: its settings record, its chain of component objects, its
 * local parameters, and the geometry, pin point and mute state derived from them. Components are
 * loaded on first use and released when their rows are rebuilt, so pointers to them must not be
 * kept across a setup change. Edits drop the cached system data, snap angles, renew routes and
 * then move either the pin point or the top angle. Row rebuilds run in a transaction, and a
 * rollback also discards the objects and the record that came from it.
 */
#include "tebil/scenario/loudspeakers/loudspeakersystemobject.h"

#include "tebil/db/persistence/abstractpersistentobjectsmodel.h"
#include "tebil/db/dberrors.h"
#include "tebil/db/rowfunctions.h"
#include "tebil/scenario/autoeq/autoeqsmodel.h"
#include "tebil/scenario/loudspeakers/componentchaininserter.h"
#include "tebil/scenario/loudspeakers/componentplacements.h"
#include "tebil/scenario/devices/deviceports.h"
#include "tebil/scenario/loudspeakers/loudspeakercomponentobject.h"
#include "tebil/scenario/objectactions.h"
#include "tebil/scenario/devices/routingmodel.h"
#include "tebil/scenario/file/scenariodatainconsistency.h"
#include "tebil/scenario/file/scenariodbmanager.h"
#include "tebil/scenario/file/scenariofile.h"
#include "tebil/scenario/scenariomodels.h"
#include "tebil/scenario/scenariosimulation.h"
#include "tebil/scenario/scenariostyle.h"
#include "tebil/speakerdefs/libraries/speakerlibrary.h"

#include <QDebug>
#include <QLocale>
#include <QSqlField>
#include <QSqlQuery>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace Tebil {

namespace {

const QString kLs = QStringLiteral("ls");
const QString kLocalParameter = QStringLiteral("local_parameter");
const QString kSystemTable = QStringLiteral("device_loudspeaker_system");

//! Files up to this version keep no local parameters.
constexpr int lastVersionWithoutLocalParameters = 22;

const QString &deleteLocalParametersStatement()
{
    static const QString statement = QStringLiteral("\n\t\t\tDELETE FROM local_parameter\n\t\t\tWHERE device_id=?;\n\t");
    return statement;
}

void execWithId(const QSqlDatabase &db, const QString &statement, int id)
{
    QSqlQuery query(db);
    query.prepare(statement);
    query.addBindValue(id);
    execOrThrow(query);
}

// The order is a contract with LoudspeakerComponentObject, which reads its row by column number.
// Both loadComponents and growComponents select with this list.
QStringList componentColumns()
{
    return {QStringLiteral("id"), QStringLiteral("component_type"), QStringLiteral("mount_angle"),
            QStringLiteral("gain"), QStringLiteral("filter_setting")};
}

constexpr double degToRad = 0.017453292519943295;
constexpr double halfPi = 1.5707963267948966;

enum DiagnosticLevel { DiagnosticWarning = 1, DiagnosticError = 2 };

const QString kMountAngle = QStringLiteral("mount_angle");
const QString kComponentType = QStringLiteral("component_type");

Tebik::Point3d point(const SpeakerComponentInfo::Vec3 &v)
{
    return {v[0], v[1], v[2]};
}

QVector3D toFloat(const Tebik::Point3d &p)
{
    return QVector3D(float(p.x), float(p.y), float(p.z));
}

//! The angle of the single-precision arc tangent of a quotient; a right angle over a zero height.
double leverAngle(float width, float height)
{
    // The quotient keeps the angle between -90 and 90 degrees and loses the common sign of its
    // parts: 1 over 1 and -1 over -1 both give about 0.785. The test for zero avoids the division.
    return height == 0.0f ? halfPi : double(std::atan(width / height));
}

} // namespace

// Splits a weight between two pins by resolving it along the lines from the centre of gravity to
// the pins, seen in the x-z plane. The two forces must cancel sideways and add up to the weight.
// With the centre at the origin, pins at x -1 and x 1, both at z 1, and a weight of 100, the
// angles are -0.785 and 0.785, d is 1, and both pins carry 70.7.
std::pair<double, double> pinLoads(const QVector3D &gravity, const QVector3D &front, const QVector3D &rear,
                                   double weight)
{
    const double theta0 = leverAngle(front.x() - gravity.x(), front.z() - gravity.z());
    const double theta1 = leverAngle(rear.x() - gravity.x(), rear.z() - gravity.z());
    // This equals sin(theta1 - theta0). When both pins lie on one line through the centre it
    // becomes 0, and the quotients turn infinite or not a number, so a caller has to compare the
    // loads with that in mind.
    const double d = std::cos(theta0) * std::sin(theta1) - std::cos(theta1) * std::sin(theta0);
    return {std::abs(std::sin(theta1) / d * weight), std::abs(std::sin(theta0) / d * weight)};
}

LoudspeakerSystemObject::ComponentProxyImplementation::ComponentProxyImplementation(
    LoudspeakerComponentObject *component)
    : mComponent(component)
{
}

std::pair<AbstractPersistentObject *, QString> LoudspeakerSystemObject::ComponentProxyImplementation::fieldTarget() const
{
    return {mComponent.data(), QString()};
}

RiggableDeviceObject *LoudspeakerSystemObject::ComponentProxyImplementation::owner() const
{
    return mComponent ? mComponent->owner() : nullptr;
}

LoudspeakerSystemObject::LoudspeakerSystemObject(AbstractPersistentObjectsModel *model, const QSqlRecord &record)
    : RiggableDeviceObject(model, record)
    , mActionManager(createObjectActions(this))
{
    // Assigned directly rather than through reevaluateEffectiveMute, so that no signal leaves an
    // object still under construction. The connections made below keep the value current from then
    // on.
    mEffectiveMute = evaluateEffectiveMute();

    // Ties the local_parameter rows to this device by device_id. The methods below reach them as
    // auxiliary records under the same key, kLocalParameter.
    registerAuxTable(AuxTable{kLocalParameter, QStringLiteral("local_parameter"), QStringLiteral("device_id"),
                              {QStringLiteral("parameter_id"), QStringLiteral("value")}, std::nullopt});

    if (mActionManager) {
        mActionManager->addCheckableAction(QStringLiteral("ls.is_mute"), tr("Mute in Simulation"));
        mActionManager->addCheckableAction(QStringLiteral("ls.is_solo"), tr("Solo in Simulation"));
    }

    const ScenarioDbManager *manager = scenarioManagerOf(this);
    if (ScenarioSimulation *simulation = manager ? manager->simulation() : nullptr)
        connect(simulation, &ScenarioSimulation::audioSystemChanged, this,
                &LoudspeakerSystemObject::onAudioSystemChanged);

    if (model) {
        // A solo flag on one system mutes the others, so this system listens to the whole model
        // and not just to its own fields. Which object changed does not matter, hence the unnamed
        // first argument.
        connect(model, &AbstractPersistentObjectsModel::objectChanged, this,
                [this](int, const QString &field) {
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
    mSystemDataCache.reset();
    // The components are children of the model, so they would not go together with this object.
    // They are disconnected from it and scheduled for deletion here.
    releaseComponents();
    mContextActions.clear();
}

QIcon LoudspeakerSystemObject::icon(int variant) const
{
    return scenarioIcon(mEffectiveMute ? QStringLiteral("speaker-2-mute") : QStringLiteral("speaker-2"), variant);
}

DeviceIdentity LoudspeakerSystemObject::deviceIdentity() const
{
    // The getters load records and components on demand and are therefore not const. The cast lets
    // this const method use them, and it may fill those caches as a side effect.
    auto *system = const_cast<LoudspeakerSystemObject *>(this);
    DeviceIdentity identity = DeviceObject::deviceIdentity();
    identity.systemType = system->systemType();
    identity.clusterSetup = system->clusterSetup();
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

RiggableDeviceObject::ComponentProxyPtr LoudspeakerSystemObject::componentRef(int index)
{
    return std::make_unique<ComponentProxyImplementation>(component(index));
}

bool LoudspeakerSystemObject::hasUniqueId()
{
    return uniqueId().has_value();
}

double LoudspeakerSystemObject::setMountAngle(double angle, int index)
{
    // The angle actually stored can differ from the one asked for, so callers should go on with
    // the return value. setValue, unlike storeMountAngle, runs the set hooks and thereby the
    // owner's angle handler.
    const double snapped = nearestAllowedAngle(angle, index);
    component(index)->setValue(kMountAngle, snapped);
    return snapped;
}

bool LoudspeakerSystemObject::isFlipped()
{
    return value(QStringLiteral("ls.is_flipped")).toBool();
}

void LoudspeakerSystemObject::configurationWritten()
{
    // Called once a rebuild's transaction has ended, so that the model reads routes that are
    // settled, whether they were committed or rolled back.
    if (RoutingModel *routing = routingModelOf(this))
        routing->reload();
}

bool LoudspeakerSystemObject::isPresetChannelCountValid()
{
    return true;
}

void LoudspeakerSystemObject::invalidateBeamFilters(const QString &) {}

QStringList LoudspeakerSystemObject::dspChannelNames()
{
    // A system with its own DSP is fed through one port of its own. Otherwise the ports follow the
    // order of the components and frames add none: a frame above two cabinets with two inputs each
    // gives four ids.
    if (hasOwnDsp())
        return {systemPortId()};
    QStringList ids;
    const QList<LoudspeakerComponentObject *> parts = components();
    for (LoudspeakerComponentObject *component : parts)
        ids << component->inputPortIds();
    return ids;
}

bool LoudspeakerSystemObject::isRoutedFromBottom()
{
    return !isStacked() && systemDescription().isFlyingRoutedFromBottom();
}

int LoudspeakerSystemObject::beamsteeringMode()
{
    const SpeakerSystemDescription::Setup setup = currentSetup();
    return setup.setupId.isEmpty() ? 0 : setup.beamsteeringMode;
}

LoudspeakerComponentObject *LoudspeakerSystemObject::component(int index)
{
    loadComponents();
    // Throws instead of returning null, so an index has to be checked against componentCount()
    // beforehand. With three components, -1 and 3 both throw.
    if (index < 0 || index >= mComponents.size())
        throw std::out_of_range("loudspeaker component index out of range");
    return mComponents.at(index);
}

QList<LoudspeakerComponentObject *> LoudspeakerSystemObject::components()
{
    loadComponents();
    // Hands out a copy of the list, so a loop over it is not disturbed when mComponents is changed
    // meanwhile.
    return mComponents;
}

int LoudspeakerSystemObject::componentIndex(const LoudspeakerComponentObject *component)
{
    loadComponents();
    // The cast merely fits the element type of the list; the component is not modified. A
    // component that was released gives -1, which onComponentTypeChanged tests for.
    return int(mComponents.indexOf(const_cast<LoudspeakerComponentObject *>(component)));
}

QMap<QString, int> LoudspeakerSystemObject::componentTypeCounts()
{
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
    // Goes through float, so the angle has the same single precision as position(): a stored 0.1
    // comes back as about 0.1000000015.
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
    // toInt alone would turn a NULL column into 0, which autoEqRow accepts as an id. The value -1
    // keeps "none chosen" apart from that.
    return id.isNull() || !id.isValid() ? -1 : id.toInt();
}

QVariant LoudspeakerSystemObject::systemValue(int index)
{
    const QSqlRecord &ls = record(kLs);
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
    return autoEqs && row >= 0 ? autoEqs->autoEqAt(row) : nullptr;
}

int LoudspeakerSystemObject::autoEqRow()
{
    const ScenarioDbManager *manager = scenarioManagerOf(this);
    const AutoEqsModel *autoEqs = manager ? manager->autoEqsModel() : nullptr;
    const int id = autoEqId();
    return autoEqs && id >= 0 ? autoEqs->rowOfId(id) : -1;
}

double LoudspeakerSystemObject::weight(int first)
{
    double total = 0.0;
    const QList<LoudspeakerComponentObject *> parts = components();
    // Counts from first down to the end of the chain, which is the load at the joint above first.
    // For parts weighing 10, 30 and 30, weight(1) is 60; a negative first counts the whole chain,
    // and one past the end gives 0.
    for (int i = std::max(first, 0); i < parts.size(); ++i)
        total += parts.at(i)->weight();
    return total;
}

ParameterValues LoudspeakerSystemObject::localParameterValues()
{
    ParameterValues values;
    // The version is tested before auxRecords is called, so for a file of version 22 or lower this
    // method does not ask for the rows at all.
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
    // The invalid variant tells a parameter without a row from one whose stored value is 0.
    return QVariant();
}

bool LoudspeakerSystemObject::isWarningsKey(const QString &key)
{
    return key == QLatin1String("calc.warnings");
}

bool LoudspeakerSystemObject::isPlacementKey(const QString &key)
{
    static const QStringList placementKeys{QStringLiteral("ls.pos_x"), QStringLiteral("ls.pos_y"),
                                           QStringLiteral("ls.pos_z"), QStringLiteral("ls.dir_phi"),
                                           QStringLiteral("ls.is_flipped")};
    // The ids of local parameters depend on the setup, so they are recognised by their prefix,
    // whereas the fixed columns are compared as whole keys.
    return placementKeys.contains(key) || key.startsWith(QLatin1String("calc.lp."));
}

Dad::SpeakerSystemData LoudspeakerSystemObject::systemData()
{
    // Built once and kept until invalidateSystemData runs, as it does before a column of this
    // object is set and after a component reports a change. Without a library a default value is
    // returned but not kept, so a library that becomes available later is used at the next call.
    if (!mSystemDataCache) {
        const SpeakerLibrary *library = speakerLibrary();
        if (!library)
            return Dad::SpeakerSystemData();
        Dad::SpeakerSystemData data(library, deviceIdentity());
        data.setGainDb(gain());
        data.setPlacement(position(), dirPhi(), isFlipped());
        data.setComponentStates(componentStates(components()));
        mSystemDataCache = std::move(data);
    }
    return *mSystemDataCache;
}

bool LoudspeakerSystemObject::isConsistentWithDefinition()
{
    if (hasOwnDsp()) {
        // With its own DSP, a system must have a DSP id that is not negative, a device type from
        // this list and a filter state from -1 to 3.
        static const QList<int> dspTypes{257, 1025, 273};
        if (dspId() < 0 || !dspTypes.contains(deviceTypeId()))
            return false;
        const int state = filterState();
        if (state < -1 || state > 3)
            return false;
    }
    // Categories 1 and 4 go on to the comparison with their setup below. Categories 0, 2 and 3 are
    // settled here, and any other number makes the system inconsistent.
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
    // A closed setup must match its element count exactly, while an open one may carry extra
    // components below its elements. With three elements, a count of 5 passes for an open setup
    // alone, and a count of 2 passes for neither.
    if (count < n || (count > n && !setup.isOpen))
        return false;
    for (int i = 0; i < n; ++i) {
        if (component(i)->componentType() != setup.elements.at(i).componentId)
            return false;
    }
    const ParameterValues values = localParameterValues();
    for (const ParameterDescription &parameter : setup.parameters) {
        // What is tested is that a value exists for the parameter; the value itself is not judged.
        if (!values.contains(parameter.parameterId()))
            return false;
    }
    return isPresetChannelCountValid();
}

void LoudspeakerSystemObject::onComponentAngleChanged(LoudspeakerComponentObject *)
{
    // While a type change re-snaps angles the pin point waits for its end.
    if (mBusy)
        return;
    // The pin point is renewed before the signals go out, so listeners that read the delta on
    // hearing them get the one for the final state.
    updatePinpoint();
    Q_EMIT somethingChanged(QStringLiteral("calc.delta"));
    Q_EMIT somethingChanged(QStringLiteral("calc.warnings"));
}

void LoudspeakerSystemObject::deleteFromDb()
{
    const int ownId = id();
    const QSqlDatabase db = database();
    // The rows carrying this device id go before the base class deletes its own part. The
    // component rows have to be deleted here as well, since the components' own deleteFromDb does
    // nothing.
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
    // The rows are deleted and inserted again as a whole, so added, changed and dropped parameters
    // need no separate treatment.
    execWithId(db, deleteLocalParametersStatement(), ownId);
    for (QSqlRecord row : parameters) {
        // Rows made by resetLocalParameters hold just parameter_id and value, so the column is
        // added when missing. The id is then set in either case, which binds the row to this
        // system whatever it held before.
        if (!row.contains(QStringLiteral("device_id")))
            row.append(QSqlField(QStringLiteral("device_id")));
        row.setValue(QStringLiteral("device_id"), ownId);
        insertRecord(db, row, QStringLiteral("local_parameter"));
    }
    updateRecord(db, record(kLs), kSystemTable);
    DeviceObject::writeToDb();
}

QSqlRecord LoudspeakerSystemObject::loadRecord(const QString &prefix)
{
    if (prefix != kLs)
        return DeviceObject::loadRecord(prefix);
    // The columns depend on the file's version, so an older file is not asked for ones it lacks.
    // Without a model, the constant scenarioFileVersion is used. systemValue counts positions
    // within the record that results.
    const int version = model() ? model()->scenarioFileVersion() : scenarioFileVersion;
    const ScenarioTableLayout *layout = scenarioTableLayout(kSystemTable);
    return selectRecord(database(), kSystemTable, layout ? layout->columnsFor(version) : QStringList(), id());
}

void LoudspeakerSystemObject::aboutToSetValue(const QString &column, const QVariant &value)
{
    // Done for every column, even one the system data does not use; the price is one rebuild at
    // the next call of systemData().
    invalidateSystemData();
    DeviceObject::aboutToSetValue(column, value);
}

void LoudspeakerSystemObject::valueSet(const QString &column, const QVariant &value)
{
    DeviceObject::valueSet(column, value);
    // In manual mode the pin is fixed and the chain has to turn until it hangs from it. Switching
    // manual mode on and choosing another pin while it is on therefore both change the top angle
    // at once; switching it off changes no angle here.
    if ((column == QLatin1String("ls.is_manual_pinpoint") || column == QLatin1String("ls.pinpoint"))
        && isManualPinpoint()) {
        applyPinpointDelta();
        Q_EMIT somethingChanged(QStringLiteral("calc.delta"));
        Q_EMIT somethingChanged(QStringLiteral("calc.warnings"));
    }
}

QVariant LoudspeakerSystemObject::calculatedValue(const QString &name)
{
    // Names arrive without the "calc." that the signals carry: the key calc.lp.x comes in as lp.x,
    // and mid(3) leaves the parameter id x.
    if (name.startsWith(QLatin1String("lp.")))
        return localParameterValue(name.mid(3));
    if (name == QLatin1String("system_type_name")) {
        const QString systemName = systemDescription().name();
        return systemName.isEmpty() ? QStringLiteral("-- unknown --") : systemName;
    }
    if (name == QLatin1String("system_type"))
        return value(QStringLiteral("ls.system_type"));
    if (name == QLatin1String("n_components_wo_baseframe"))
        return componentCount() - baseFrameCount();
    if (name == QLatin1String("base_setup")) {
        const int category = systemCategory();
        // For categories 1 and 4 the base is the chosen setup; for the others it is the frame's
        // component id.
        return category == 1 || category == 4 ? clusterSetup() : frameInfo().id();
    }
    if (name == QLatin1String("weight"))
        return weight();
    if (name == QLatin1String("delta"))
        return frameInfo().pinPoints().isEmpty() ? 0.0 : pinpointDelta();
    if (name == QLatin1String("is_eff_mute"))
        return mEffectiveMute;
    // This key serves as a signal and has no value of its own. The messages themselves come from
    // diagnostics().
    if (name == QLatin1String("warnings"))
        return QVariant();
    return DeviceObject::calculatedValue(name);
}

void LoudspeakerSystemObject::loadComponents()
{
    if (mComponentsLoaded)
        return;
    // addComponentObject appends, so objects left in the list would appear twice and shift the
    // indexes of the new ones.
    releaseComponents();
    QSqlQuery query(database());
    // Sorting by row id yields the chain from its first component on. shrinkComponents depends on
    // this order when it deletes the tail by id.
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
    // Set after a failed or empty query too, so the database is not asked again until
    // releaseComponents clears the flag.
    mComponentsLoaded = true;
}

void LoudspeakerSystemObject::releaseComponents()
{
    const QList<LoudspeakerComponentObject *> released = mComponents;
    mComponents.clear();
    mComponentsLoaded = false;
    for (LoudspeakerComponentObject *component : released) {
        disconnect(component, nullptr, this, nullptr);
        // Unlike a plain delete, this keeps the object valid until control is back in the event
        // loop, so code further up the stack can finish with it. It is disconnected first, so that
        // neither a late change nor its destruction reaches this system's list.
        component->deleteLater();
    }
}

LoudspeakerComponentObject *LoudspeakerSystemObject::addComponentObject(const QSqlRecord &record)
{
    auto *component = new LoudspeakerComponentObject(this, record);
    // Captured by value when the component is appended. It stays right as long as components are
    // added and removed at the end or dropped together, as growComponents, shrinkComponents and
    // releaseComponents do; inserting in the middle would make the signals report wrong indexes.
    const int index = int(mComponents.size());
    connect(component, &AbstractPersistentObject::somethingChanged, this, [this, index](const QString &column) {
        invalidateSystemData();
        invalidateBeamFilters(column);
        Q_EMIT somethingChangedOnComponent(column, index);
    });
    // The model deletes its children when it goes; the list must not keep them.
    connect(component, &QObject::destroyed, this, [this, component] { mComponents.removeAll(component); });
    mComponents.append(component);
    return component;
}

QLineF LoudspeakerSystemObject::directionLine(double length)
{
    const QVector3D origin = position();
    const double phi = dirPhi() * degToRad;
    // The sine is subtracted because the aim turns clockwise in the plan: from (0, 0) with an
    // angle of 90 and a length of 2 the line ends at (0, -2).
    return QLineF(origin.x(), origin.y(), origin.x() + std::cos(phi) * length, origin.y() - std::sin(phi) * length);
}

QMatrix4x4 LoudspeakerSystemObject::worldTransform()
{
    // The plan's aim turns clockwise (see directionLine): x along the aim
    // goes to (cos phi, -sin phi), so the turn about z is by -phi.
    QMatrix4x4 transform;
    // Qt multiplies further operations on the right, so a point is turned first and moved
    // afterwards. In the opposite order the position itself would swing around the origin.
    transform.translate(position());
    transform.rotate(-float(dirPhi()), 0.0f, 0.0f, 1.0f);
    return transform;
}

QList<Tebik::Placement> LoudspeakerSystemObject::componentPlacements()
{
    return Dad::elementPlacements(systemData());
}

QVector3D LoudspeakerSystemObject::acousticCentre()
{
    const QList<LoudspeakerComponentObject *> parts = components();
    const QList<Tebik::Placement> placements = componentPlacements();
    // A setup that cannot be evaluated has fewer placements than components.
    const int n = std::min(int(parts.size()), int(placements.size()));
    QVector3D sum(0.0f, 0.0f, 0.0f);
    int count = 0;
    for (int i = 0; i < n; ++i) {
        // Frames and unknown types have no reference point to offer, so they stay out of both the
        // sum and the count. They still use up an index, which keeps components and placements in
        // step.
        if (parts.at(i)->category() != 0)
            continue;
        sum += toFloat(placements.at(i).map(point(parts.at(i)->componentDescription().referencePoint())));
        ++count;
    }
    return count == 0 ? QVector3D(0.0f, 0.0f, 0.0f) : sum / float(count);
}

QVector3D LoudspeakerSystemObject::centreOfGravity(int first)
{
    const QList<LoudspeakerComponentObject *> parts = components();
    // A first outside the chain gives the origin and not an exception, unlike component().
    if (first < 0 || parts.size() < first + 1)
        return QVector3D(0.0f, 0.0f, 0.0f);
    const QList<Tebik::Placement> placements = componentPlacements();
    const int n = std::min(int(parts.size()), int(placements.size()));
    QVector3D sum(0.0f, 0.0f, 0.0f);
    for (int i = first; i < n; ++i) {
        const SpeakerComponentInfo info = parts.at(i)->componentInfo();
        // The part's own centre is carried into system coordinates by its placement and then
        // weighted. Two parts with centres at z 0 and z -1, weighing 10 and 30, sum to -30, and
        // divided by 40 that is a centre at z -0.75.
        sum += toFloat(placements.at(i).map(point(info.gravity_centre))) * float(info.weight);
    }
    // Weightless parts have no centre; the origin keeps NaN out of the pin point angle.
    const float total = float(weight(first));
    return total == 0.0f ? QVector3D(0.0f, 0.0f, 0.0f) : sum / total;
}

QVector3D LoudspeakerSystemObject::referencePointOffset(int index)
{
    QVector3D offset(0.0f, 0.0f, 0.0f);
    const bool stacked = isStacked();
    const ComponentHeader frame = frameInfo();
    LoudspeakerComponentObject *target = component(index);
    // Adds up the steps from one pivot to the next, from component 0 down to the target. No mount
    // angle enters the sum, so the offset is that of a chain without tilt. For index 0 the loop
    // does not run and the reference point alone remains.
    for (int k = 0; k < index; ++k) {
        const SpeakerComponentInfo::Vec3 pivot =
            component(k)->componentInfo().pivotPosition(component(k + 1)->componentInfo(), frame);
        offset += QVector3D(float(pivot[0]), float(pivot[1]), float(pivot[2]));
    }
    const SpeakerComponentInfo::Vec3 reference = target->componentDescription().referencePoint();
    const bool turned = stacked && target->componentInfo().is_turned_on_ground;
    // Being turned on the ground counts in a stacked system alone, and then the height is
    // mirrored: a reference point (0.3, 0, -0.2) adds (0.3, 0, 0.2).
    offset += QVector3D(float(reference[0]), float(reference[1]), float(turned ? -reference[2] : reference[2]));
    return offset;
}

std::optional<int> LoudspeakerSystemObject::validPinpoint(const ComponentHeader &frame)
{
    // A pin point an edited file put outside the frame's list counts as none.
    const int index = pinpoint();
    if (index < 0 || index >= frame.pinPoints().size())
        return std::nullopt;
    return index;
}

QVector3D LoudspeakerSystemObject::mapPinpoint(const ComponentHeader &frame,
                                               const QList<Tebik::Placement> &placements, int index)
{
    // Pin points are given in the frame's own coordinates, so the placement of component 0 carries
    // them into the system's. The default placement stands in for an empty list, which first()
    // must not be called on.
    const Tebik::Placement top = placements.isEmpty() ? Tebik::Placement() : placements.first();
    return toFloat(top.map(point(frame.pinPoints().at(index))));
}

QVector3D LoudspeakerSystemObject::pinpointPosition()
{
    const ComponentHeader frame = frameInfo();
    const std::optional<int> index = validPinpoint(frame);
    return index ? mapPinpoint(frame, componentPlacements(), *index) : QVector3D(0.0f, 0.0f, 0.0f);
}

double LoudspeakerSystemObject::pinpointDelta()
{
    const ComponentHeader frame = frameInfo();
    const std::optional<int> index = validPinpoint(frame);
    // Having no usable pin point reads as balanced, so applyPinpointDelta then leaves the top
    // angle as it is.
    if (!index)
        return 0.0;
    const QVector3D g = centreOfGravity(0);
    const QVector3D p = mapPinpoint(frame, componentPlacements(), *index);
    // The vertical axis plays the part of the line's x axis: 0 means hanging straight below.
    const double delta = QLineF(g.z(), g.x(), p.z(), p.x()).angle();
    // QLineF gives 0 to 360 degrees, counter-clockwise with its y axis pointing down, and this
    // folds the result into the range around 0. A pin 1 above the centre and 1 further along x
    // gives 315, returned as -45; with the pin 1 back along x it is 45.
    return delta > 180.0 ? delta - 360.0 : delta;
}

std::pair<int, float> LoudspeakerSystemObject::bestPinpoint()
{
    const ComponentHeader frame = frameInfo();
    // The index -1 means that no pin could be chosen. chooseBestPinpoint tests for it and leaves
    // the stored pin point alone.
    if (frame.id().isEmpty())
        return {-1, 0.0f};
    const QVector3D g = centreOfGravity(0);
    // Fetched once before the loop, since the placements are the same for every candidate pin.
    const QList<Tebik::Placement> placements = componentPlacements();
    std::pair<int, float> best{-1, 0.0f};
    for (int k = 0; k < frame.pinPoints().size(); ++k) {
        const QVector3D p = mapPinpoint(frame, placements, k);
        const float dx = p.x() - g.x();
        const float dy = p.y() - g.y();
        // Height is left out on purpose of the measure: a pin is good when it sits straight above
        // the centre. Offsets of 0.3 and 0.4 give a distance of 0.5, however far up the pin is.
        const float distance = std::sqrt(dx * dx + dy * dy);
        // Strictly smaller: of equal distances the lower index stays.
        if (best.first < 0 || distance < best.second)
            best = {k, distance};
    }
    return best;
}

void LoudspeakerSystemObject::chooseBestPinpoint()
{
    if (isManualPinpoint())
        return;
    const std::pair<int, float> best = bestPinpoint();
    if (best.first < 0)
        return;
    // updateValue does not run the set hooks, so valueSet does not answer this change with a new
    // top angle. The keys it returns are announced by hand for the same reason.
    const QSet<QString> changed = updateValue(QStringLiteral("ls.pinpoint"), best.first);
    for (const QString &key : changed)
        Q_EMIT somethingChanged(key);
}

void LoudspeakerSystemObject::applyPinpointDelta()
{
    if (componentCount() == 0)
        return;
    LoudspeakerComponentObject *top = component(0);
    // Turning component 0 turns the whole chain, because the angles further down are relative to
    // the part above. A top angle of 2 and a delta of -1.5 give 0.5. The result is not snapped,
    // just as nearestAllowedAngle leaves index 0 free.
    top->storeMountAngle(top->mountAngle() + pinpointDelta());
}

void LoudspeakerSystemObject::updatePinpoint()
{
    if (frameInfo().pinPoints().isEmpty())
        return;
    // The two modes balance the system from opposite sides: manual mode keeps the pin and turns
    // the chain, automatic mode keeps the angles and picks the pin nearest to the centre of
    // gravity.
    if (isManualPinpoint())
        applyPinpointDelta();
    else
        chooseBestPinpoint();
}

QList<DeviceDiagnostic> LoudspeakerSystemObject::diagnostics()
{
    QList<DeviceDiagnostic> list;
    if (mSignalConflict)
        list.append({DiagnosticError, QStringLiteral("Speaker System gets signal from source<br/>already associated "
                                                     "with another Subsystem.<br/>Simulation will fail.")});
    // The checks that follow concern limits, loads and the pin point of extensible systems. For
    // the others the list ends with the signal conflict.
    if (!isExtensibleSetup())
        return list;

    const ComponentHeader frame = frameInfo();
    // Names come from installed definition files and go into rich text.
    const QString frameName = frame.info().name.toHtmlEscaped();
    const int count = componentCount();
    const std::optional<int> total = frame.limit(QStringLiteral("total"));
    // The frame is a component as well but does not count against its own limit, hence the minus
    // one: with a limit of 12, a frame and 12 cabinets make a count of 13 and still pass.
    if (total && count - 1 > *total)
        list.append({DiagnosticError, tr("Total number of components allowed for <b>%1</b> exceeded").arg(frameName)});

    const QMap<QString, int> counts = componentTypeCounts();
    const SpeakerLibrary *library = speakerLibrary();
    // QMap runs in key order, so the messages keep the same order from call to call. A type for
    // which the frame names no limit is passed over.
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it) {
        const std::optional<int> limit = frame.limit(it.key());
        if (!limit || it.value() <= *limit)
            continue;
        const QString typeName = library ? library->componentInfo(it.key()).name : QString();
        list.append({DiagnosticError,
                     tr("Number of <b>%1</b>s allowed for <b>%2</b> exceeded").arg(typeName.toHtmlEscaped(), frameName)});
    }

    if (count >= 2) {
        const QList<Tebik::Placement> placements = componentPlacements();
        QStringList overloaded;
        // Looks at the joint between component j - 1 and component j. Index 0 is the topmost part,
        // so j is also the number shown to the user for the part below the joint.
        for (int j = 1; j < count; ++j) {
            const SpeakerComponentInfo upper = component(j - 1)->componentInfo();
            const SpeakerComponentInfo lower = component(j)->componentInfo();
            const RiggingGeometry::Connection connection = RiggingGeometry::lookup(upper, lower, frame);
            if (!connection.load_limit)
                continue;
            const double limit = *connection.load_limit;
            const SpeakerComponentInfo::Vec3 &anchor = connection.rear_anchor;
            // Such an anchor coincides with the front pin in the plane pinLoads works in. Both
            // lever angles would be equal and the weight could not be split, so the joint is
            // logged and skipped.
            if (anchor[0] == 0.0 && anchor[2] == 0.0) {
                qWarning() << "WLL calculation fail: rear_anchor undefined (or 0) for" << upper.name << "->"
                           << lower.name;
                continue;
            }
            // Protects the at(j) calls below, as a setup that cannot be evaluated yields fewer
            // placements than components.
            if (j >= placements.size())
                continue;
            // The joint carries everything from component j on, so centre and weight both start at
            // j. Starting one of them elsewhere would pair a weight with the wrong lever.
            const QVector3D g = centreOfGravity(j);
            const double w = weight(j);
            // The front pin is the component's own origin and the rear one the connection's
            // anchor. Both are mapped into system coordinates, the ones g is given in.
            const QVector3D front = toFloat(placements.at(j).map({0.0, 0.0, 0.0}));
            const QVector3D rear = toFloat(placements.at(j).map(point(anchor)));
            const std::pair<double, double> loads = pinLoads(g, front, rear, w);
            // A load that is not a number never counts as exceeded.
            if (loads.first > limit || loads.second > limit)
                overloaded << QLocale().toString(j);
        }
        if (!overloaded.isEmpty())
            list.append({DiagnosticWarning,
                         tr("Working load per pin exceeded at component %1.<br/>Additional rigging hardware required")
                             .arg(overloaded.join(QStringLiteral(", ")))});
    }

    // Measured now rather than remembered from the last change: a system read from a file has made none.
    if (!frame.pinPoints().isEmpty() && !isManualPinpoint() && pinpointDistance() > 0.1f)
        list.append({DiagnosticWarning,
                     tr("Gravity centre out of pinpoint range<br/>Additional flying hardware required")});
    return list;
}

RiggingSummary LoudspeakerSystemObject::config()
{
    loadComponents();
    RiggingSummary summary;
    summary.system = systemDescription();
    summary.manualPinpoint = isManualPinpoint();
    summary.pinpoint = pinpoint();
    summary.components = configComponents(mComponents);
    return summary;
}

// Brings the system to the state of a snapshot, in an order that matters: pin mode, number of
// components, then type, angle, gain and setting from the top down, and the pin point last.
// Setting a type snaps angles and may replace the type of the next component; since that one is
// visited later, the snapshot's values have the last word.
void LoudspeakerSystemObject::setConfig(const RiggingSummary &summary)
{
    loadComponents();
    QStringList keys{QStringLiteral("calc.base_setup"), QStringLiteral("calc.weight")};
    if (summary.system.isExtensible(QString())) {
        setValue(QStringLiteral("ls.is_manual_pinpoint"), summary.manualPinpoint);
        // An automatic pin point is not taken from the snapshot, because updatePinpoint below
        // chooses it anew for the restored components.
        if (summary.manualPinpoint)
            setValue(QStringLiteral("ls.pinpoint"), summary.pinpoint);
    }
    if (componentCount() != summary.components.size()) {
        keys << QStringLiteral("calc.n_components_wo_baseframe");
        setComponentCount(int(summary.components.size()));
    }
    const bool ownDsp = summary.system.hasOwnDsp();
    // A resize that could not happen leaves fewer or more components than the
    // snapshot: only the components both have are set.
    const int n = std::min(componentCount(), int(summary.components.size()));
    for (int i = 0; i < n; ++i) {
        const RiggingSummary::Component &part = summary.components.at(i);
        LoudspeakerComponentObject *target = component(i);
        if (!part.partId().isEmpty() && target->componentType() != part.partId())
            target->setValue(kComponentType, part.partId());
        target->storeMountAngle(part.mountAngle);
        // Has to come after the type, whose change resets the filter setting to 0. The test also
        // keeps the -1 that configComponent records for frames out of the row.
        if (!ownDsp && !part.isFrame() && !part.description.id().isEmpty()) {
            target->setValue(QStringLiteral("gain"), part.gain);
            target->setValue(QStringLiteral("filter_setting"), part.filterSetting);
        }
    }
    // The angles were stored without the set hooks, so the delta and the rigging
    // checks they change are reported here.
    updatePinpoint();
    keys << QStringLiteral("calc.delta") << QStringLiteral("calc.warnings");
    for (const QString &key : std::as_const(keys))
        Q_EMIT somethingChanged(key);
}

bool LoudspeakerSystemObject::rebuildComponents(const std::function<void()> &rebuild)
{
    const bool written = runTransaction([&rebuild] {
        try {
            rebuild();
        } catch (const Tebik::DbTransactionFailed &) {
            // Passed on as it is. Without this clause the general handler below could catch it and
            // build a new exception from its message alone.
            throw;
        } catch (const Tebik::Exception &e) {
            // Definitions that cannot be built from roll the rows back like a failed statement.
            throw Tebik::DbTransactionFailed(e.message());
        }
    });
    if (!written) {
        // Objects made from rows that were rolled back must not survive.
        releaseComponents();
        // The rebuild may have written new settings into the record before the rollback.
        // Forgetting it makes the next access load the values that the database still holds.
        forgetRecord(kLs);
    }
    // Needed on both outcomes: after a success the rows are new, after a failure the components
    // have been released.
    invalidateSystemData();
    return written;
}

QStringList LoudspeakerSystemObject::setBaseSetup(const QString &value)
{
    qDebug() << "setBaseSetup on" << name() << ":" << value;
    ScenarioDbContext::TransitionGuard transition(dbContext());
    const SpeakerSystemDescription description = systemDescription();
    const SpeakerLibrary *library = speakerLibrary();
    RoutingModel *routing = routingModelOf(this);
    const int ownId = id();
    const QSqlDatabase db = database();
    const QString deleteComponents = QStringLiteral("DELETE FROM line_array_component WHERE device_id=?;");

    // The meaning of value depends on the system. With setups it is a setup id, whose elements
    // become the components; without them it is the id of a frame, under which a chain of parts is
    // inserted.
    if (description.hasSetups()) {
        updateValue(QStringLiteral("ls.cluster_setup"), value);
        // Done before the rows are deleted, so no listed object outlives its row and the next
        // access loads the new ones.
        releaseComponents();
        const SpeakerSystemDescription::Setup setup = description.setup(value);
        rebuildComponents([&] {
            if (routing)
                routing->removeRoutesInto(ownId);
            execWithId(db, deleteComponents, ownId);
            if (library)
                insertSetupComponents(*library, routing, db, description, setup, ownId);
        });
        // Reads currentSetup(), so the new setup id must be stored by now. It changes the cached
        // records, and writeToDb carries them into the table.
        resetLocalParameters();
        configurationWritten();
        return {QStringLiteral("ls.cluster_setup"), QStringLiteral("calc.weight"), QStringLiteral("calc.warnings"),
                QStringLiteral("calc.n_components_wo_baseframe")};
    }

    const ComponentHeader frame = library ? library->frameDescription(value) : ComponentHeader();
    releaseComponents();
    rebuildComponents([&] {
        if (routing)
            routing->removeRoutesInto(ownId);
        execWithId(db, deleteComponents, ownId);
        storeValue(QStringLiteral("ls.system_type"), description.id());
        storeValue(QStringLiteral("ls.cluster_setup"), QVariant());
        // A pin index chosen for the former frame says nothing about the new frame's list, so the
        // system goes back to automatic choice.
        storeValue(QStringLiteral("ls.is_manual_pinpoint"), false);
        if (library)
            insertComponentChain(*library, routing, db, description, frame, ownId);
        if (!frame.pinPoints().isEmpty()) {
            // Must follow insertComponentChain, because bestPinpoint weighs the components just
            // inserted. This loads component objects within the transaction, which is why a
            // rollback has to release them again.
            storeValue(QStringLiteral("ls.pinpoint"), bestPinpoint().first);
        }
        // Written here so that the settings and the component rows are committed or rolled back
        // together.
        updateRecord(db, record(kLs), kSystemTable);
    });
    configurationWritten();
    return {QStringLiteral("ls.is_manual_pinpoint"), QStringLiteral("ls.pinpoint"),
            QStringLiteral("calc.base_setup"),       QStringLiteral("calc.weight"),
            QStringLiteral("calc.warnings"),         QStringLiteral("calc.n_components_wo_baseframe")};
}

void LoudspeakerSystemObject::setComponentCount(int count)
{
    invalidateSystemData();
    const SpeakerSystemDescription description = systemDescription();
    // Without any usable component type no row could be added, so the system is left as it is.
    // Callers cannot tell from a return value and have to look at componentCount(), as setConfig
    // does.
    if (description.componentIds().isEmpty()) {
        const QString systemName = description.name().isEmpty() ? QStringLiteral("-- unknown --") : description.name();
        qCritical() << "Cannot save components: not defined for" << systemName;
        return;
    }
    ScenarioDbContext::TransitionGuard transition(dbContext());
    loadComponents();
    const int n = std::max(count, 0);
    const int current = int(mComponents.size());
    // An unchanged count skips the transaction, but the routing model is still told to reload
    // below.
    if (n != current) {
        rebuildComponents([&] {
            if (n < current)
                shrinkComponents(n);
            else
                growComponents(n);
        });
    }
    configurationWritten();
}

void LoudspeakerSystemObject::shrinkComponents(int n)
{
    // Needs n below the present count. The row id is read before the object is released, and since
    // components are sorted by id it marks the start of the tail: with ids 7, 8, 9 and 12 and n 2,
    // the statement below deletes 9 and 12.
    const int formerId = mComponents.at(n)->id();
    RoutingModel *routing = routingModelOf(this);
    // Runs from the end, so the index used to remove routes still belongs to the component being
    // taken, and the ones that stay keep their positions.
    for (int i = int(mComponents.size()) - 1; i >= n; --i) {
        if (routing)
            routing->removeComponentRoutes(id(), i);
        LoudspeakerComponentObject *released = mComponents.takeAt(i);
        disconnect(released, nullptr, this, nullptr);
        released->deleteLater();
    }
    QSqlQuery query(database());
    query.prepare(QStringLiteral("DELETE FROM line_array_component WHERE device_id=? AND id>=?;"));
    query.addBindValue(id());
    query.addBindValue(formerId);
    execOrThrow(query);
}

void LoudspeakerSystemObject::growComponents(int n)
{
    const SpeakerSystemDescription description = systemDescription();
    const ComponentHeader frame = frameInfo();
    // Null for a system with its own DSP, whose port belongs to the system and not to its
    // components, so the loop below adds no routes for it.
    RoutingModel *routing = hasOwnDsp() ? nullptr : routingModelOf(this);
    for (int k = int(mComponents.size()); k < n; ++k) {
        // Throws out of range for a system without any component to continue from.
        LoudspeakerComponentObject *last = component(k - 1);
        const QStringList types = last->componentInfo().compatibleParts(description, frame);
        // The exception rolls back the rows already added in this call as well, so a resize takes
        // place completely or not at all.
        if (types.isEmpty())
            throw Tebik::DbTransactionFailed(
                QStringLiteral("No part may follow %1 in %2").arg(last->componentType(), description.id()));
        QSqlQuery query(database());
        query.prepare(QStringLiteral("\n\t\t\t\t\tINSERT INTO line_array_component(device_id, component_type, "
                                     "mount_angle, gain, filter_setting)\n\t\t\t\t\tVALUES (?, ?, 0, 0, 0);\n\t\t\t\t"));
        query.addBindValue(id());
        // The first compatible part is taken. As last is read anew in every round, the part after
        // that is chosen to fit the one just added.
        query.addBindValue(types.first());
        execOrThrow(query);
        // The row is read back by its new id, so the object starts from what the database stored,
        // its id included.
        LoudspeakerComponentObject *added = addComponentObject(
            selectRecord(database(), QStringLiteral("line_array_component"), componentColumns(),
                         query.lastInsertId().toInt()));
        if (routing) {
            // Port ids contain the component's index, so the component must already be in the
            // list, which addComponentObject has seen to.
            const QStringList ports = added->inputPortIds();
            for (const QString &port : ports)
                routing->insertHighLevelRoute(virtualMatrixRowId, vmDirectPortId(), id(), port);
        }
    }
}

double LoudspeakerSystemObject::nearestAllowedAngle(double angle, int index)
{
    // The first part has none above it whose connection could restrict the angle.
    if (index == 0)
        return angle;
    QList<double> allowed =
        RiggingGeometry::lookup(component(index - 1)->componentInfo(), component(index)->componentInfo(), frameInfo())
            .allowed_angles;
    // Two parts without an allowed connection leave nothing to snap to, so the present angle is
    // kept and the requested one is ignored.
    if (allowed.isEmpty())
        return component(index)->mountAngle();
    std::sort(allowed.begin(), allowed.end());
    // Finds the first allowed angle above the wish and compares it with its lower neighbour, which
    // is why the list must be sorted. With 0, 2 and 5 allowed, 3 gives 2, and 3.5, lying midway,
    // also takes the lower 2. A wish of -1 gives 0, while 9 leaves the loop and gives 5, as does
    // any wish from 5 up.
    for (int k = 1; k < allowed.size(); ++k) {
        if (allowed.at(k) > angle)
            return std::abs(angle - allowed.at(k - 1)) <= std::abs(allowed.at(k) - angle) ? allowed.at(k - 1)
                                                                                         : allowed.at(k);
    }
    return allowed.last();
}

bool LoudspeakerSystemObject::isAttachable(const SpeakerComponentInfo &upper, const SpeakerComponentInfo &lower,
                                           const ComponentHeader &frame)
{
    // Uses the same lookup as nearestAllowedAngle, so a pair counts as attachable exactly when
    // there is an angle to snap to.
    return !RiggingGeometry::lookup(upper, lower, frame).allowed_angles.isEmpty();
}

void LoudspeakerSystemObject::onComponentTypeChanged(LoudspeakerComponentObject *changed)
{
    // Makes onComponentAngleChanged return early while angles are snapped below, so the pin point
    // is not chosen for a chain that is half changed. The flag has to be cleared before every
    // return added here.
    mBusy = true;
    const int i = componentIndex(changed);
    if (i < 0) {
        mBusy = false;
        return;
    }
    if (i > 0)
        setMountAngle(changed->mountAngle(), i);
    // A changed part affects the joint below it as well. If the next part still fits, it keeps its
    // type and its angle is snapped; if not, it is replaced by the first part that fits.
    if (i + 1 < componentCount()) {
        LoudspeakerComponentObject *next = component(i + 1);
        const ComponentHeader frame = frameInfo();
        const SpeakerComponentInfo info = changed->componentInfo();
        if (isAttachable(info, next->componentInfo(), frame)) {
            setMountAngle(next->mountAngle(), i + 1);
        } else {
            // Setting the next type calls this method again for that component, and so on down the
            // chain until a pair fits. The inner call clears mBusy on its way out, so no angle
            // should be set through the hooks after this point.
            const QStringList parts = info.compatibleParts(systemDescription(), frame);
            if (parts.isEmpty())
                qCritical() << "No part may follow" << changed->componentType() << "in" << systemType();
            else
                next->setValue(kComponentType, parts.first());
        }
    }
    RoutingModel *routing = routingModelOf(this);
    if (routing) {
        const int ownId = id();
        const bool ownDsp = hasOwnDsp();
        // The number of ports depends on the new type, so the old routes of this index are removed
        // and new ones added in one transaction. With its own DSP the system gets none per
        // component.
        runTransaction([&] {
            routing->removeComponentRoutes(ownId, i);
            if (ownDsp)
                return;
            const QStringList ports = changed->inputPortIds();
            for (const QString &port : ports)
                routing->insertHighLevelRoute(virtualMatrixRowId, vmDirectPortId(), ownId, port);
        });
    }
    configurationWritten();
    // Comes after all angles have settled, so the weight, delta and warnings announced next
    // describe the final chain.
    updatePinpoint();
    Q_EMIT somethingChanged(QStringLiteral("calc.weight"));
    Q_EMIT somethingChanged(QStringLiteral("calc.delta"));
    Q_EMIT somethingChanged(QStringLiteral("calc.warnings"));
    mBusy = false;
}

void LoudspeakerSystemObject::resetLocalParameters()
{
    // The former rows are replaced, not merged: a value entered under the old setup falls back to
    // the default even when the new setup has a parameter of the same id.
    clearAuxRecords(kLocalParameter);
    const QList<ParameterDescription> parameters = currentSetup().parameters;
    for (const ParameterDescription &parameter : parameters) {
        QSqlRecord row;
        row.append(QSqlField(QStringLiteral("parameter_id")));
        row.append(QSqlField(QStringLiteral("value")));
        row.setValue(0, parameter.parameterId());
        row.setValue(1, parameter.defaultValue().toDouble());
        appendAuxRecord(kLocalParameter, row);
    }
}

QSet<QString> LoudspeakerSystemObject::setCalculatedValue(const QString &name, const QVariant &value)
{
    if (name.startsWith(QLatin1String("lp."))) {
        const int row = localParameterRow(name.mid(3));
        // The parameter is edited as a cached auxiliary row addressed by position: if x sits in
        // row 2, lp.x becomes aux.local_parameter.2.value.
        return row < 0 ? QSet<QString>()
                       : updateValue(QStringLiteral("aux.local_parameter.%1.value").arg(row), value);
    }
    if (name == QLatin1String("n_components_wo_baseframe")) {
        loadComponents();
        // The number edited leaves the base frame out, while setComponentCount counts it: 8 with
        // one base frame resizes the chain to 9.
        setComponentCount(value.toInt() + baseFrameCount());
        updatePinpoint();
        return {QStringLiteral("calc.weight"), QStringLiteral("calc.delta"), QStringLiteral("calc.warnings")};
    }
    if (name == QLatin1String("base_setup")) {
        loadComponents();
        const QStringList keys = setBaseSetup(value.toString());
        return QSet<QString>(keys.cbegin(), keys.cend());
    }
    return {};
}

AbstractPersistentObject::WriteResult LoudspeakerSystemObject::writeCalculatedValue(const QString &name,
                                                                                    const QVariant &value)
{
    // A parameter without a row has nothing to write, and nothing changes.
    if (name.startsWith(QLatin1String("lp.")) && localParameterRow(name.mid(3)) < 0) {
        WriteResult unchanged;
        unchanged.value = value;
        return unchanged;
    }
    return DeviceObject::writeCalculatedValue(name, value);
}

int LoudspeakerSystemObject::localParameterRow(const QString &parameterId)
{
    const QList<QSqlRecord> &rows = auxRecords(kLocalParameter);
    for (int i = 0; i < rows.size(); ++i) {
        if (rows.at(i).value(QStringLiteral("parameter_id")).toString() == parameterId)
            return i;
    }
    return -1;
}

bool LoudspeakerSystemObject::evaluateEffectiveMute()
{
    // The order of the tests sets the priority. The system's own mute beats its own solo, and its
    // own solo beats that of others: muted and solo gives true, solo beside another solo gives
    // false, and neither flag beside a solo system gives true.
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
    // Model signals can still arrive after the system has been removed, and it must then no longer
    // report changes.
    if (isRemoved())
        return;
    const bool muted = evaluateEffectiveMute();
    // One change in the model reaches every system through the connections made in the
    // constructor, so a signal goes out just where the result differs.
    if (muted == mEffectiveMute)
        return;
    mEffectiveMute = muted;
    Q_EMIT somethingChanged(QStringLiteral("calc.is_eff_mute"));
}

void LoudspeakerSystemObject::onAudioSystemChanged()
{
    const ScenarioDbManager *manager = scenarioManagerOf(this);
    const ScenarioSimulation *simulation = manager ? manager->simulation() : nullptr;
    // Without a simulation there is no conflict, so an earlier warning is withdrawn. diagnostics()
    // builds the message from this flag.
    const bool conflict = simulation && simulation->conflictingSpeakers().contains(this);
    if (conflict == mSignalConflict)
        return;
    mSignalConflict = conflict;
    Q_EMIT somethingChanged(QStringLiteral("calc.warnings"));
}

} // namespace Tebil
