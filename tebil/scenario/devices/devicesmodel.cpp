/*
 * Keeps the devices of a scenario as objects over the table "device" and writes the rows that a
 * new or cloned device needs. The add methods hand addObject two steps: the first inserts rows
 * through SQL and returns the device id, the second runs once the object exists and reloads models
 * whose tables were written behind their backs. Signals of single devices are passed on as model
 * signals by row. setModels must run before devices are added, since without a routing model no
 * routes are written. Other methods check the devices against the libraries and spread library,
 * audience and control changes to them.
 */
#include "tebil/scenario/devices/devicesmodel.h"

#include "tebil/db/dberrors.h"
#include "tebil/db/rowfunctions.h"
#include "tebil/scenario/devices/amplifier2object.h"
#include "tebil/scenario/devices/amplifierobject.h"
#include "tebil/scenario/autoeq/autoeqsmodel.h"
#include "tebil/scenario/loudspeakers/beamloudspeakersystemobject.h"
#include "tebil/scenario/cuscon/dabcusconmodels.h"
#include "tebil/scenario/devices/deviceports.h"
#include "tebil/scenario/loudspeakers/linearraycomponentinserter.h"
#include "tebil/scenario/audience/listenerareaobject.h"
#include "tebil/scenario/audience/listenerobjectsmodel.h"
#include "tebil/scenario/presets/presetobject.h"
#include "tebil/scenario/presets/presetssystemmodel.h"
#include "tebil/scenario/devices/routingmodel.h"
#include "tebil/scenario/file/scenariodatainconsistency.h"
#include "tebil/scenario/file/scenariodbmanager.h"
#include "tebil/scenario/file/scenariofile.h"
#include "tebil/scenario/scenariomodels.h"
#include "tebil/scenario/scenariostyle.h"
#include "tebil/scenario/loudspeakers/speakergroupobject.h"
#include "tebil/scenario/devices/virtualmatrixobject.h"
#include "tebil/speakerdefs/libraries/dsplibrary.h"
#include "tebil/speakerdefs/libraries/speakerlibpresetfinder.h"
#include "tebil/speakerdefs/libraries/speakerlibrary.h"
#include "tebil/speakerdefs/libraries/speakerlibrarymodel.h"

#include "tebik/binpreset/infolists/xoverpresetrefs.h"
#include "tebik/config/amplifiercharacteristic.h"
#include "tebik/config/defaultpresets.h"
#include "tebik/config/devicefamily.h"
#include "tebik/config/deviceconfigrepo.h"
#include "tebik/config/presetcipher.h"
#include "tebik/config/presetxmlwriter.h"
#include "tebik/preset/tree/dpreset.h"

#include <QDebug>
#include <QPointer>
#include <QSet>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

namespace Tebil {

namespace {

//! The configuration type of a first-generation amplifier's default preset.
constexpr int amplifierDefaultConfigType = 6501;

// Holds the placement and setup of loudspeaker systems, keyed by device_id.
const QString kLsTable = QStringLiteral("device_loudspeaker_system");

QStringList tableColumns(const QString &table, int fileVersion)
{
    // The columns depend on the file version, so a query over them does not ask an older file for
    // columns it lacks. An unknown table gives an empty list.
    const ScenarioTableLayout *layout = scenarioTableLayout(table);
    return layout ? layout->columnsFor(fileVersion) : QStringList();
}

//! The rows of table whose column key equals value, with the listed columns.
QList<QSqlRecord> selectRows(const QSqlDatabase &db, const QString &table, const QStringList &columns,
                             const QString &key, const QVariant &value)
{
    // Names of tables and columns cannot be bound in SQL, so they become part of the statement
    // text and must come from the program; the value alone is bound. The order by rowid matters to
    // insertCloneRows, which uses a row's position as component index.
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %3=? ORDER BY rowid;")
                      .arg(columns.join(QStringLiteral(", ")), table, key));
    query.addBindValue(value);
    execOrThrow(query);
    QList<QSqlRecord> rows;
    while (query.next())
        rows << query.record();
    return rows;
}

//! A record of the fields to write: every field but those left out.
QSqlRecord writableCopy(const QSqlRecord &source, const QStringList &leftOut)
{
    // Builds new fields with name and value alone. Leaving out "id" lets the database assign a
    // fresh one on insertion.
    QSqlRecord copy;
    for (int i = 0; i < source.count(); ++i) {
        if (leftOut.contains(source.fieldName(i)))
            continue;
        QSqlField field(source.fieldName(i));
        field.setValue(source.value(i));
        copy.append(field);
    }
    return copy;
}

void setField(QSqlRecord &record, const QString &name, const QVariant &value)
{
    // QSqlRecord::setValue ignores a name the record does not have, so a missing field is appended
    // first.
    if (record.indexOf(name) < 0)
        record.append(QSqlField(name));
    record.setValue(name, value);
}

} // namespace

int encodeActivePresetIndex(const Tebik::PresetInfoList::Index &index)
{
    // Stores direction and position in one number: position 3 becomes 3 with up set and 65539
    // without. The two ranges stay apart as long as positions are below 65536.
    return index.up ? int(index.position) : int(index.position) + 65536;
}

QStringList systemComponentTypes(LoudspeakerSystemObject *system)
{
    QStringList types;
    if (!system)
        return types;
    // Keeps the order and the duplicates of the components, and lists frames along with them, so
    // callers must look a type up among both.
    for (const ComponentRef &component : system->deviceIdentity().components)
        types << component.componentType;
    return types;
}

DevicesModel::DevicesModel(ScenarioDbManager *manager)
    : AbstractPersistentObjectsModel(manager)
    , mManager(manager)
{
    // Without a manager, no library, repository or presets model is taken over, which is why later
    // methods test these pointers before using them.
    if (!manager)
        return;
    mConfigRepo = manager->configRepo();
    mDspLibrary = manager->dspLibrary();
    mSpeakerLibrary = manager->speakerLibrary();
    mPresetsModel = manager->presetsModel();
    // A changed definition in the library reaches the beam systems through this connection and
    // onDsdChanged.
    if (SpeakerLibraryModel *libraryModel = manager->speakerLibraryModel())
        connect(libraryModel, &SpeakerLibraryModel::dsdChanged, this,
                [this](const DsdId::Dsd &dsdId) { onDsdChanged(dsdId.toString()); });
}

DevicesModel::~DevicesModel() = default;

void DevicesModel::setModels(RoutingModel *routing, ListenerObjectsModel *listenerObjects,
                             DabCusConCtlModel *cusConCtls)
{
    // The members are set before the connections are made, because the connected functions read
    // them when a signal arrives.
    mRoutingModel = routing;
    mListenerObjectsModel = listenerObjects;
    mCusConCtlModel = cusConCtls;

    if (listenerObjects) {
        connect(listenerObjects, &AbstractPersistentObjectsModel::objectChanged, this,
                [this](int row, const QString &field) {
                    // The object is looked up when the signal arrives, and a listener object that
                    // is not an area ends up null and is ignored.
                    auto *area = qobject_cast<ListenerAreaObject *>(mListenerObjectsModel->objectAt(row));
                    // Names, colours and the computed flag leave the beams as they are.
                    if (area && field != QLatin1String("colour") && field != QLatin1String("name")
                        && field != QLatin1String("is_computed"))
                        notifyAreaChanged(area);
                });
    }
    if (cusConCtls) {
        connect(cusConCtls, &AbstractPersistentObjectsModel::objectChanged, this,
                [this](int row, const QString &field) {
                    auto *control = qobject_cast<DabCusConCtlObject *>(mCusConCtlModel->objectAt(row));
                    // Just the default value of a parametric EQ control matters for the free EQs;
                    // a change of another field or control type leaves them alone.
                    if (!control || field != QLatin1String("default_value")
                        || control->type() != Tebik::CusConCtlType::EqParametric)
                        return;
                    // Connections to other devices, or to none, fail the cast and are skipped,
                    // since free EQs are counted on Amplifier2Object alone.
                    for (const DabCusConConn &connection : control->connections()) {
                        if (auto *amplifier = qobject_cast<Amplifier2Object *>(connection.device.data()))
                            amplifier->updateFreeEqs();
                    }
                });
        // An amplifier that has just lost its connection may no longer be listed by the control,
        // so all amplifiers are updated instead of the connected ones.
        connect(cusConCtls, &DabCusConCtlModel::connectionsChanged, this, [this](int row) {
            auto *control = qobject_cast<DabCusConCtlObject *>(mCusConCtlModel->objectAt(row));
            if (control && control->type() == Tebik::CusConCtlType::EqParametric)
                updateAllFreeEqs();
        });
        // The controls book their EQ bands on the amplifiers' inputs.
        for (Amplifier2Object *amplifier : amplifier2Objects())
            amplifier->setEqBandReservations(cusConCtls);
        // After a reset or removal the affected control can no longer be asked for its type or
        // connections, so again all amplifiers are updated.
        connect(cusConCtls, &QAbstractItemModel::modelReset, this, &DevicesModel::updateAllFreeEqs);
        connect(cusConCtls, &QAbstractItemModel::rowsRemoved, this, &DevicesModel::updateAllFreeEqs);
    }
}

int DevicesModel::columnCount(const QModelIndex &parent) const
{
    // Must equal the number of names in columnList. The model is flat, so a valid parent has no
    // columns.
    return parent.isValid() ? 0 : 4;
}

QVariant DevicesModel::data(const QModelIndex &index, int role) const
{
    // Answers for whichever column the index names, so views can reach the object from any cell of
    // the row.
    if (role == DeviceObjectRole)
        return QVariant::fromValue(deviceObjectAt(index.row()));
    // Column 2 is "name" in columnList, so the icon appears beside the device's name.
    if (index.column() == 2 && role == Qt::DecorationRole) {
        DeviceObject *device = deviceObjectAt(index.row());
        return device ? centredIconPixmap(device->icon(0)) : QVariant();
    }
    return AbstractPersistentObjectsModel::data(index, role);
}

QString DevicesModel::tableName() const
{
    return QStringLiteral("device");
}

QStringList DevicesModel::columnList() const
{
    // The order is part of the contract: createObjectFromRecord reads id, category and dsp_id at
    // positions 0, 1 and 3, and data() draws the icon at position 2.
    return {QStringLiteral("id"), QStringLiteral("category"), QStringLiteral("name"), QStringLiteral("dsp_id")};
}

void DevicesModel::relayByRow(int id, const std::function<void(int)> &emitter)
{
    // Connections remember the device id because a row number shifts when other devices come or
    // go. A device that has no row at the moment has its signal dropped.
    const int row = rowOfId(id);
    if (row >= 0)
        emitter(row);
}

AbstractPersistentObjectsModel::ObjectHandle DevicesModel::createObjectFromRecord(const QSqlRecord &row)
{
    const int category = row.value(1).toInt();
    const int id = row.value(0).toInt();
    DeviceObject *device = nullptr;
    switch (category) {
    case DeviceIdentity::Amplifier:
        device = new AmplifierObject(this, row);
        break;
    case DeviceIdentity::SpeakerSystem: {
        LoudspeakerSystemObject *system = nullptr;
        // Both kinds of system share a category; a set dsp_id is what makes one a beam system.
        if (row.value(3).isNull())
            system = new LoudspeakerSystemObject(this, row);
        else
            system = new BeamLoudspeakerSystemObject(this, row);
        // Component changes appear as changes of the device with a composed field name: column
        // "gain" of component 2 is reported as "comp.2.gain".
        connect(system, &RiggableDeviceObject::somethingChangedOnComponent, this,
                [this, id](const QString &column, int component) {
                    relayByRow(id, [this, column, component](int at) {
                        Q_EMIT objectChanged(at, QStringLiteral("comp.%1.%2").arg(component).arg(column));
                    });
                });
        device = system;
        break;
    }
    case DeviceIdentity::VirtualMatrix: {
        auto *matrix = new VirtualMatrixObject(this, row);
        // Preset changes of the matrix get the prefix "preset." so that listeners can tell them
        // from columns of the device row.
        connect(matrix, &VirtualMatrixObject::somethingChangedOnPreset, this, [this, id](const QString &column) {
            relayByRow(id, [this, column](int at) { Q_EMIT objectChanged(at, QStringLiteral("preset.%1").arg(column)); });
        });
        device = matrix;
        break;
    }
    case DeviceIdentity::SpeakerGroup:
        device = new SpeakerGroupObject(this, row);
        break;
    case DeviceIdentity::Amplifier2: {
        auto *amplifier = new Amplifier2Object(this, row);
        // Amplifiers created before setModels ran get their reservations there instead, so both
        // places are needed to cover either order.
        if (mCusConCtlModel)
            amplifier->setEqBandReservations(mCusConCtlModel);
        connect(amplifier, &Amplifier2Object::freeEqsChanged, this,
                [this, id]() { relayByRow(id, [this](int at) { Q_EMIT freeEqsChangedOnDevice(at); }); });
        device = amplifier;
        break;
    }
    default:
        // A category not handled above cannot become an object, so the record is refused instead
        // of being skipped silently.
        throw ScenarioDataInconsistency(QStringLiteral("Unknown device category %1").arg(category));
    }
    // First-generation amplifiers are left out, so hasDabChangedOnDevice is not emitted for them.
    if (category != DeviceIdentity::Amplifier)
        connect(device, &DeviceObject::hasDabChanged, this,
                [this, id]() { relayByRow(id, [this](int at) { Q_EMIT hasDabChangedOnDevice(at); }); });
    return makeHandle(device);
}

void DevicesModel::objectsLoaded()
{
    // Groups refer to other devices, which may be created after the group itself, so members are
    // connected once the objects are there.
    for (SpeakerGroupObject *group : speakerGroups())
        group->reconnectMembers();
}

DeviceObject *DevicesModel::deviceObjectAt(int row) const
{
    return qobject_cast<DeviceObject *>(objectAt(row));
}

VirtualMatrixObject *DevicesModel::virtualMatrix() const
{
    // The matrix is found by its fixed row id and not by category; isConsistent checks that this
    // row really has the matrix category.
    return qobject_cast<VirtualMatrixObject *>(objectAt(rowOfId(virtualMatrixRowId)));
}

QList<DeviceObject *> DevicesModel::deviceObjects() const
{
    return objectsOf<DeviceObject>();
}

QList<AmplifierObject *> DevicesModel::amplifierObjects() const
{
    return objectsOf<AmplifierObject>();
}

QList<Amplifier2Object *> DevicesModel::amplifier2Objects() const
{
    return objectsOf<Amplifier2Object>();
}

QList<LoudspeakerSystemObject *> DevicesModel::loudspeakerSystems() const
{
    return objectsOf<LoudspeakerSystemObject>();
}

QList<BeamLoudspeakerSystemObject *> DevicesModel::beamLoudspeakerSystems() const
{
    return objectsOf<BeamLoudspeakerSystemObject>();
}

QList<SpeakerGroupObject *> DevicesModel::speakerGroups() const
{
    return objectsOf<SpeakerGroupObject>();
}

QList<DeviceObject *> DevicesModel::devicesWithDsp() const
{
    QList<DeviceObject *> devices;
    for (DeviceObject *device : deviceObjects()) {
        // dspId() is -1 without a dsp row, so 0 and above means the device has one.
        if (device->dspId() >= 0)
            devices << device;
    }
    return devices;
}

int DevicesModel::amplifierCount() const
{
    return amplifierObjects().size();
}

int DevicesModel::loudspeakerSystemCount() const
{
    return loudspeakerSystems().size();
}

int DevicesModel::insertDspRow(QSqlQuery &query, int deviceTypeId, int activePresetId, int uniqueId, int modelId,
                               int vendorId, const QByteArray &userPreset, const QVariant &filterState)
{
    query.prepare(QStringLiteral("INSERT INTO dsp(device_type_id, active_preset_id, unique_id, model_id, vendor_id,\n"
                                 "  user_preset, filter_state)\n"
                                 "VALUES (?, ?, ?, ?, ?, ?, ?);"));
    query.addBindValue(deviceTypeId);
    query.addBindValue(activePresetId);
    // An id of 0 is stored as NULL, which marks a device without a link to a physical one.
    query.addBindValue(uniqueId == 0 ? QVariant() : QVariant(uniqueId));
    query.addBindValue(modelId);
    query.addBindValue(vendorId);
    query.addBindValue(userPreset);
    query.addBindValue(filterState);
    execOrThrow(query);
    // The id must be read here, before the caller prepares the next statement on the same query.
    return query.lastInsertId().toInt();
}

int DevicesModel::insertAmplifierRows(QSqlQuery &query, int category, int deviceTypeId, int uniqueId,
                                      ushort modelId, uchar vendorId, const QString &name,
                                      const Tebik::PresetInfoList::Index &presetIndex, const QByteArray &userPreset)
{
    // The dsp row goes first because the device row has to store its id.
    const int dspId = insertDspRow(query, deviceTypeId, encodeActivePresetIndex(presetIndex), uniqueId, modelId,
                                   vendorId, userPreset, QVariant());

    query.prepare(QStringLiteral("INSERT INTO device(category, name, dsp_id) VALUES (?, ?, ?);"));
    query.addBindValue(category);
    query.addBindValue(name);
    query.addBindValue(dspId);
    execOrThrow(query);
    // Taken before the routes are inserted, since they need the id of the finished device row.
    const int deviceId = query.lastInsertId().toInt();
    addAmplifierRoutes(deviceId, deviceTypeId);
    return deviceId;
}

int DevicesModel::addAmplifier(int deviceTypeId, int uniqueId, ushort modelId, uchar vendorId, const QString &name,
                               const Tebik::PresetInfoList::Index &presetIndex)
{
    // Checked before addObject starts, so a missing repository leaves the file untouched.
    if (!mConfigRepo) {
        qCritical() << "Add op failed: no configuration repository for the amplifier's preset";
        return -1;
    }
    const QByteArray userPreset = Tebik::PresetCipher::encrypt(mConfigRepo->defaultPresetXml(amplifierDefaultConfigType));
    return addObject(
        [=](QSqlQuery &query) {
            return insertAmplifierRows(query, DeviceIdentity::Amplifier, deviceTypeId, uniqueId, modelId, vendorId,
                                       name, presetIndex, userPreset);
        },
        [this, presetIndex](AbstractPersistentObject *object) {
            // The routes were written by SQL in the first step, so the routing model has to read
            // them before the preset selection can cause anything that looks at routes.
            reloadRouting();
            if (auto *amplifier = qobject_cast<AmplifierObject *>(object))
                amplifier->setActiveBasePreset(presetIndex);
        });
}

int DevicesModel::addAmplifier2(int deviceTypeId, int uniqueId, ushort modelId, uchar vendorId, const QString &name,
                                const Tebik::PresetInfoList::Index &presetIndex)
{
    const Tebik::DeviceSpecMini type(vendorId, Tebik::DeviceTypeId(quint32(deviceTypeId)), {modelId});
    // The default preset depends on vendor, type and model here, whereas addAmplifier takes one
    // fixed configuration type. No preset for the type means that no row is written.
    const std::unique_ptr<Tebik::DPreset> preset = createDefaultPresetForType(mConfigRepo, type);
    if (!preset) {
        qCritical() << "Add op failed: no default preset for" << type.toString();
        return -1;
    }
    const QByteArray userPreset = Tebik::PresetCipher::encrypt(Tebik::presetToXml(*preset));
    // The preset is already encrypted and the index already part of the row data, so after the
    // insertion just the routing needs a refresh.
    return addObject(
        [=](QSqlQuery &query) {
            return insertAmplifierRows(query, DeviceIdentity::Amplifier2, deviceTypeId, uniqueId, modelId, vendorId,
                                       name, presetIndex, userPreset);
        },
        [this](AbstractPersistentObject *) { reloadRouting(); });
}

void DevicesModel::addAmplifierRoutes(int deviceId, int deviceTypeId)
{
    if (!mRoutingModel)
        return;
    // The routing argument is a default one, because the characteristic is built merely to list
    // the physical inputs of the type.
    const QStringList ports = amplifierInPortIds(Tebik::AmplifierCharacteristic(deviceTypeId, Tebik::AmplifierRouting()));
    // A new amplifier starts with all its in-ports fed by the virtual matrix, one route for each
    // listed input type.
    for (const QString &port : ports)
        mRoutingModel->insertRoute(virtualMatrixRowId, vmDirectPortId(), deviceId, port, QStringLiteral("unknown"));
}

void DevicesModel::addSystemRoute(int deviceId)
{
    // A system with its own DSP is fed as a whole, through one port instead of one per component.
    if (mRoutingModel)
        mRoutingModel->insertRoute(virtualMatrixRowId, vmDirectPortId(), deviceId, systemPortId(),
                                   QStringLiteral("unknown"));
}

void DevicesModel::addDirectRoute(int deviceId, const QString &inPortId)
{
    if (mRoutingModel)
        mRoutingModel->insertHighLevelRoute(virtualMatrixRowId, vmDirectPortId(), deviceId, inPortId);
}

void DevicesModel::addComponentRoutes(int deviceId, int componentIndex, const SpeakerComponentDescription &component)
{
    // Frames and parts the library does not know have no input.
    if (component.id().isEmpty())
        return;
    // At index 3, a component with two inputs gets routes into "component.3.0" and
    // "component.3.1", and one that lists no inputs gets a single route into "component.3".
    for (const QString &port : componentPortIds(componentIndex, component.inputs().size()))
        addDirectRoute(deviceId, port);
}

void DevicesModel::removeComponentRoutes(DeviceObject *device, int componentIndex)
{
    if (mRoutingModel && device)
        mRoutingModel->removeComponentRoutes(device->id(), componentIndex);
}

void DevicesModel::removeRoutesInto(DeviceObject *device)
{
    if (mRoutingModel && device)
        mRoutingModel->removeRoutesInto(device->id());
}

void DevicesModel::reloadRouting()
{
    if (!mRoutingModel)
        return;
    // Callers run this after their rows were stored, so a failure is logged and not thrown; the
    // added device stays.
    try {
        mRoutingModel->reload();
    } catch (const Tebik::Exception &e) {
        qWarning() << "Failed reloading the routing:" << e.message();
    }
}

int DevicesModel::insertCloneRows(DeviceObject *source)
{
    const QSqlDatabase db = database();
    const int version = scenarioFileVersion();

    // Stays null for a source without a dsp row, and the clone's dsp_id is then written as NULL.
    QVariant newDspId;
    if (source->dspId() >= 0) {
        // No unique id: the clone is linked to no physical device.
        const QSqlRecord dsp = source->dspRecord();
        // The clone gets a dsp row of its own. Two devices with the same dsp_id would fail
        // isConsistent.
        newDspId = insertRecord(db, writableCopy(dsp, {QStringLiteral("id"), QStringLiteral("unique_id")}),
                                QStringLiteral("dsp"));
    }

    // The device_dab row stays the source's: a shared row would go with
    // either device. The clone gets its own on its first DAB placement.
    QSqlRecord device = writableCopy(source->mainRecord(), {QStringLiteral("id"), QStringLiteral("device_dab_id")});
    // These two fields replace the copied values; leaving dsp_id as copied would tie the clone to
    // the source's DSP state.
    setField(device, QStringLiteral("name"), tr("Clone of \"%1\"").arg(source->name()));
    setField(device, QStringLiteral("dsp_id"), newDspId);
    const int newId = insertRecord(db, device, QStringLiteral("device"));

    auto *system = qobject_cast<LoudspeakerSystemObject *>(source);
    if (!system) {
        // Devices other than loudspeaker systems need no further rows. The type is 0 when there is
        // no dsp row to take it from.
        addAmplifierRoutes(newId, source->dspId() >= 0 ? source->deviceTypeId() : 0);
        return newId;
    }

    const QList<QSqlRecord> lsRows = selectRows(db, kLsTable, tableColumns(kLsTable, version),
                                                QStringLiteral("device_id"), source->id());
    // The clone's device row is already inserted at this point, so the throw is what keeps a
    // half-built system from being accepted.
    if (lsRows.isEmpty())
        throw Tebik::DbTransactionFailed(QStringLiteral("No loudspeaker system row of device %1").arg(source->id()));
    QSqlRecord ls = writableCopy(lsRows.first(), {});
    setField(ls, QStringLiteral("device_id"), newId);
    // The clone starts at the origin of the plane, while the copied height and the other settings
    // remain those of the source.
    setField(ls, QStringLiteral("pos_x"), 0.0);
    setField(ls, QStringLiteral("pos_y"), 0.0);
    insertRecord(db, ls, kLsTable);

    const bool ownDsp = source->dspId() >= 0;
    const QList<QSqlRecord> components =
        selectRows(db, QStringLiteral("line_array_component"),
                   {QStringLiteral("id"), QStringLiteral("component_type"), QStringLiteral("mount_angle"),
                    QStringLiteral("gain"), QStringLiteral("filter_setting")},
                   QStringLiteral("device_id"), source->id());
    // Component descriptions come from the source, as the clone has no object yet while its rows
    // are being written.
    const Dad::SpeakerSystemData data = system->systemData();
    // Index i stands for the row in the table and for the component in the system data alike, so
    // the component rows must be read in their stored order.
    for (int i = 0; i < components.size(); ++i) {
        QSqlRecord component = writableCopy(components.at(i), {QStringLiteral("id")});
        setField(component, QStringLiteral("device_id"), newId);
        insertRecord(db, component, QStringLiteral("line_array_component"));
        // The component row is copied in every case; just the routes are skipped. A system with
        // its own DSP gets its single system route at the end, and a component without data has no
        // known inputs.
        if (ownDsp || data.isNull() || i >= data.componentCount())
            continue;
        addComponentRoutes(newId, i, data.componentDescription(i));
    }

    // Local parameters belong to the device by device_id, so the clone needs copies of them to
    // keep the source's settings.
    for (const QSqlRecord &parameter : selectRows(db, QStringLiteral("local_parameter"),
                                                  {QStringLiteral("parameter_id"), QStringLiteral("value")},
                                                  QStringLiteral("device_id"), source->id())) {
        QSqlRecord copy = writableCopy(parameter, {});
        setField(copy, QStringLiteral("device_id"), newId);
        insertRecord(db, copy, QStringLiteral("local_parameter"));
    }

    if (ownDsp)
        addSystemRoute(newId);
    return newId;
}

int DevicesModel::cloneDevice(DeviceObject *source)
{
    // A source that is already deleted counts as none, and the answer is then -1 as for a null
    // pointer.
    if (!source || !AbstractPersistentObject::isAlive(source))
        return -1;
    // Guards against the source being destroyed before the insertion step runs; the step then
    // throws instead of reading a dangling pointer.
    QPointer<DeviceObject> guarded(source);
    return addObject(
        [this, guarded](QSqlQuery &) {
            if (!guarded)
                throw Tebik::DbTransactionFailed(QStringLiteral("The device to clone is gone"));
            return insertCloneRows(guarded);
        },
        [this](AbstractPersistentObject *) { reloadRouting(); });
}

int DevicesModel::addSpeakerSystem(const QString &systemId, const QString &name)
{
    // The empty setup id selects the system's first setup for clusters, and the unique id 0 is
    // stored as NULL.
    return addSpeakerSystem(systemId, QString(), name, 0);
}

int DevicesModel::addSpeakerSystem(const QString &systemId, const QString &setupId, const QString &name, int uniqueId)
{
    const SpeakerSystemDescription system =
        mSpeakerLibrary ? mSpeakerLibrary->systemDescription(systemId) : SpeakerSystemDescription();
    // The returned description must carry the requested id. An unknown system or a missing library
    // fails this test before a row is written.
    if (system.id().isEmpty() || system.id() != systemId) {
        qCritical() << "Failed to add Speaker System:" << systemId << "is not defined";
        return -1;
    }
    return addObject(
        [=](QSqlQuery &query) { return insertSpeakerSystemRows(query, system, setupId, name, uniqueId); },
        [this](AbstractPersistentObject *object) {
            // insertSpeakerSystemRows wrote an automatic EQ row for the system, so this model must
            // be read again to show it. A failure is logged and does not stop the steps that
            // follow.
            if (AutoEqsModel *autoEqs = mManager ? mManager->autoEqsModel() : nullptr) {
                try {
                    autoEqs->reload();
                } catch (const Tebik::Exception &e) {
                    qWarning() << "Failed reloading the automatic EQs:" << e.message();
                }
            }
            reloadRouting();
            // Systems without a dsp row are created as plain LoudspeakerSystemObject, fail this
            // cast and have no filter set to select.
            if (auto *beam = qobject_cast<BeamLoudspeakerSystemObject *>(object)) {
                // The rows are committed: a definition whose filters cannot be
                // written leaves the new system as stored, not the addition undone.
                try {
                    beam->setFilterset(true);
                } catch (const Tebik::Exception &e) {
                    qCritical() << "Failed selecting the filter set of" << beam->name() << ":" << e.message();
                }
            }
        });
}

void DevicesModel::insertSystemRow(QSqlQuery &query, int deviceId, const QString &systemId, double posZ,
                                   const QVariant &clusterSetup, const QVariant &manualPinpoint, int autoEqId)
{
    // A new system starts at the origin with zero direction and gain; height, setup, pinpoint flag
    // and automatic EQ vary with the kind of system. A null variant is stored as NULL.
    query.prepare(QStringLiteral("INSERT INTO device_loudspeaker_system(device_id, system_type, pos_x, pos_y, pos_z, "
                                 "dir_phi, gain,\n  cluster_setup, is_manual_pinpoint, auto_eq_id)\n"
                                 "VALUES (?, ?, 0.0, 0.0, ?, 0.0, 0.0, ?, ?, ?);"));
    query.addBindValue(deviceId);
    query.addBindValue(systemId);
    query.addBindValue(posZ);
    query.addBindValue(clusterSetup);
    query.addBindValue(manualPinpoint);
    query.addBindValue(autoEqId);
    execOrThrow(query);
}

int DevicesModel::insertSpeakerSystemRows(QSqlQuery &query, const SpeakerSystemDescription &system,
                                          const QString &setupId, const QString &name, int uniqueId)
{
    // The rows are written in the order of their references: the automatic EQ and the dsp row
    // first, then the device row with the dsp id, and last the system row, which needs the device
    // id and the EQ id.
    const QString eqName = AutoEqsModel::tr("%1 Subsystem").arg(name);
    const QColor colour = primaryCurveColour();
    AutoEqsModel *autoEqs = mManager ? mManager->autoEqsModel() : nullptr;
    // Without a model there is no default listener object to ask for, so the row is inserted with
    // a null one.
    const int autoEqId = autoEqs ? autoEqs->insertAutoEqRows(query, eqName, autoEqs->defaultListenerObjectId(), colour)
                                 : AutoEqsModel::insertAutoEq(query, eqName, QVariant(), colour);

    QVariant dspId;
    // Passive systems skip this block and keep dspId null, which later makes them plain systems
    // instead of beam systems.
    if (system.hasOwnDsp()) {
        if (!mConfigRepo)
            throw Tebik::DbTransactionFailed(QStringLiteral("No configuration repository for the system's preset"));
        const int deviceTypeId = int(system.dspTypeId());
        const QByteArray userPreset =
            Tebik::PresetCipher::encrypt(mConfigRepo->defaultPresetXml(userPresetConfigTypeForDeviceType(deviceTypeId)));
        // Systems are stored with model id 0 and filter state -1, whereas amplifiers bring their
        // own model id and a NULL filter state.
        dspId = insertDspRow(query, deviceTypeId, encodeActivePresetIndex(Tebik::PresetInfoList::Index()), uniqueId,
                             0, system.vendorId(), userPreset, -1);
    }

    // The category is written as a literal and has to equal DeviceIdentity::SpeakerSystem, or
    // createObjectFromRecord builds another kind of device.
    query.prepare(QStringLiteral("INSERT INTO device(category, name, dsp_id) VALUES (1, ?, ?);"));
    query.addBindValue(name);
    query.addBindValue(dspId);
    execOrThrow(query);
    const int deviceId = query.lastInsertId().toInt();

    const SpeakerLibrary *library = mSpeakerLibrary;
    switch (system.systemCategory()) {
    case LineArray:
    case LineArrayWithDsp: {
        // Line arrays start at height 4.0, have no cluster setup and store false for the pinpoint
        // flag, which the other kinds leave NULL.
        insertSystemRow(query, deviceId, system.id(), 4.0, QVariant(), false, autoEqId);
        const QStringList frames = system.frameIds();
        // The chain has to begin with a frame, so a definition without one cannot be inserted and
        // the throw gives up the rows written so far.
        if (frames.isEmpty())
            throw ScenarioDataInconsistency(QStringLiteral("LineArray %1 has no frames defined").arg(system.id()));
        insertComponentChain(system, library->frameDescription(frames.first()), deviceId);
        break;
    }
    case Cluster:
    case ClusterWithDsp: {
        if (system.setups().isEmpty())
            throw ScenarioDataInconsistency(QStringLiteral("System %1 has no setups defined").arg(system.id()));
        // An empty setup id means the first setup, which exists because the list was tested just
        // before.
        const SpeakerSystemDescription::Setup setup =
            setupId.isEmpty() ? system.setups().first() : system.setup(setupId);
        insertSystemRow(query, deviceId, system.id(), setup.heightDefault, setup.setupId, QVariant(), autoEqId);
        insertSetupComponents(system, setup, deviceId);
        // Each parameter of the setup gets a row with its default value, so the device has a
        // stored value for it from the start.
        for (const ParameterDescription &parameter : setup.parameters) {
            QSqlRecord record;
            setField(record, QStringLiteral("parameter_id"), parameter.parameterId());
            setField(record, QStringLiteral("value"), parameter.defaultValue());
            setField(record, QStringLiteral("device_id"), deviceId);
            insertRecord(database(), record, QStringLiteral("local_parameter"));
        }
        break;
    }
    case SingleSpeaker: {
        insertSystemRow(query, deviceId, system.id(), 0.0, QVariant(), QVariant(), autoEqId);
        const QStringList components = system.componentIds();
        if (components.isEmpty())
            throw ScenarioDataInconsistency(
                QStringLiteral("SingleSpeaker %1 has no components defined").arg(system.id()));
        LineArrayComponentInserter::insertComponentRow(query, deviceId, components.first(), 0.0);
        // The single speaker is component 0, and its id comes from the definition's first
        // component; further listed components are not used.
        addComponentRoutes(deviceId, 0, library->component(components.first()));
        break;
    }
    default:
        // Reached after the EQ and device rows were inserted, so throwing is needed to refuse the
        // whole system and not just its last row.
        throw ScenarioDataInconsistency(QStringLiteral("SystemCategory %1 unsupported").arg(system.systemCategory()));
    }
    return deviceId;
}

void DevicesModel::insertSetupComponents(const SpeakerSystemDescription &system,
                                         const SpeakerSystemDescription::Setup &setup, int deviceId)
{
    // Uses a query of its own, since the caller's query belongs to the statements around this
    // call.
    QSqlQuery query(database());
    const SpeakerLibrary *library = mSpeakerLibrary;
    const int elementCount = setup.elements.size();
    for (int i = 0; i < elementCount; ++i) {
        const QString &id = setup.elements.at(i).componentId;
        LineArrayComponentInserter::insertComponentRow(query, deviceId, id, 0.0);
        // In a passive system the components are fed one by one. An element the library does not
        // know as a component, such as a frame, gets its row but no routes.
        if (!system.hasOwnDsp() && library && library->hasComponent(id))
            addComponentRoutes(deviceId, i, library->component(id));
    }
    if (setup.isOpen) {
        // An open setup continues below its last element, so that element must be a frame. A setup
        // without elements gives an empty id and is refused by the same test.
        const QString lastId = elementCount > 0 ? setup.elements.last().componentId : QString();
        const ComponentHeader frame = library ? library->frameDescription(lastId) : ComponentHeader();
        if (lastId.isEmpty() || frame.id() != lastId)
            throw ScenarioDataInconsistency(QStringLiteral("Setup %1 (%2) is declared open but %3 is no valid frame.")
                                                .arg(setup.setupId, system.id(), lastId));
        // With 3 elements and 4 extra components the last argument is 3 + 4 - 1 = 6, and the chain
        // starts at 3, so positions 3 to 6 are the four extra ones.
        LineArrayComponentInserter chain(this, system, frame, deviceId,
                                         elementCount + setup.nExtraComponentsDefault - 1);
        // The frame is already stored as the last element, so the chain begins with the part that
        // follows it. insertComponentChain, in contrast, starts at 0 with the frame itself.
        chain.insertChain(elementCount, chain.nextPart(frame.info()));
    }
    if (system.hasOwnDsp())
        addSystemRoute(deviceId);
}

void DevicesModel::insertComponentChain(const SpeakerSystemDescription &system, const ComponentHeader &frame,
                                        int deviceId)
{
    LineArrayComponentInserter chain(this, system, frame, deviceId, system.nDefaultComponents());
    chain.insertChain(0, frame.info());
    // Systems with their own DSP are fed through one system port, so the route is added once after
    // the whole chain.
    if (system.hasOwnDsp())
        addSystemRoute(deviceId);
}

SpeakerGroupObject *DevicesModel::selectionGroup()
{
    // An existing group is reused, and the first one counts if there are several; a new one is
    // created just when there is none.
    const QList<SpeakerGroupObject *> groups = speakerGroups();
    if (!groups.isEmpty())
        return groups.first();
    const QString name = tr("Selection");
    // Stored with category 3, which has to equal DeviceIdentity::SpeakerGroup for the object to be
    // found again, and without a dsp row.
    const int id = addObject([name](QSqlQuery &query) {
        query.prepare(QStringLiteral("INSERT INTO device(category, name, dsp_id) VALUES (3, ?, NULL);"));
        query.addBindValue(name);
        execOrThrow(query);
        return query.lastInsertId().toInt();
    });
    // addObject answers a negative id on failure. Otherwise the id is turned into a row first,
    // because objectAt counts rows and not ids.
    return id < 0 ? nullptr : qobject_cast<SpeakerGroupObject *>(objectAt(rowOfId(id)));
}

void DevicesModel::dropSelection()
{
    const QList<SpeakerGroupObject *> groups = speakerGroups();
    // A group whose deletion is already under way must not be removed a second time.
    if (groups.isEmpty() || !AbstractPersistentObject::isAlive(groups.first()))
        return;
    qDebug() << "Dropping Selection:" << groups.first()->id();
    groups.first()->remove();
}

bool DevicesModel::hasMissingDspDefinitions() const
{
    for (AmplifierObject *amplifier : amplifierObjects()) {
        if (amplifier->dspId() < 0)
            continue;
        if (!mDspLibrary || mDspLibrary->rowOf(amplifier->typeIdText()) < 0)
            return true;
    }
    return false;
}

bool DevicesModel::hasMissingSpeakerDefinitions() const
{
    const QList<LoudspeakerSystemObject *> systems = loudspeakerSystems();
    const QList<Amplifier2Object *> amplifiers = amplifier2Objects();
    // Tested before the library, so a scenario with neither systems nor second-generation
    // amplifiers misses nothing even when no library is there.
    if (systems.isEmpty() && amplifiers.isEmpty())
        return false;
    if (!mSpeakerLibrary)
        return true;
    const QStringList systemIds = mSpeakerLibrary->systemIds();
    for (LoudspeakerSystemObject *system : systems) {
        if (!systemIds.contains(system->systemType()))
            return true;
        for (const QString &type : systemComponentTypes(system)) {
            // The component types of a system include its frames, so a type is missing just when
            // neither list knows it.
            if (!mSpeakerLibrary->hasComponent(type) && !mSpeakerLibrary->hasFrame(type))
                return true;
        }
    }
    if (amplifiers.isEmpty())
        return false;
    const SpeakerLibPresetFinder finder(mSpeakerLibrary);
    for (Amplifier2Object *amplifier : amplifiers) {
        const Tebik::DPreset *preset = amplifier->dspPreset();
        // An amplifier without a preset refers to no speaker presets and is passed over.
        if (preset && !finder.containsAll(speakerPresetRefs(*preset)))
            return true;
    }
    return false;
}

bool DevicesModel::isConsistent() const
{
    // Collects the dsp ids seen so far; finding one again means that two devices share a row,
    // although each must own its DSP state.
    QSet<int> dspIds;
    for (DeviceObject *device : devicesWithDsp()) {
        const int dsp = device->dspId();
        if (dspIds.contains(dsp))
            return false;
        dspIds.insert(dsp);
    }
    // Fetched as a general device so that the category itself can be compared, which tells a
    // missing row and a row of the wrong kind alike.
    DeviceObject *matrix = deviceObjectAt(rowOfId(virtualMatrixRowId));
    if (!matrix || matrix->value(QStringLiteral("category")).toInt() != DeviceIdentity::VirtualMatrix)
        return false;
    for (LoudspeakerSystemObject *system : loudspeakerSystems()) {
        if (!system->isConsistentWithDefinition())
            return false;
    }
    return true;
}

bool DevicesModel::amplifierPresetsValid() const
{
    for (AmplifierObject *amplifier : amplifierObjects()) {
        // The first invalid preset ends the loop, so amplifiers after it are not validated by this
        // call.
        if (!amplifier->validatePreset())
            return false;
    }
    return true;
}

bool DevicesModel::isSpeakerSystemInUse(const QString &systemId) const
{
    for (LoudspeakerSystemObject *system : loudspeakerSystems()) {
        if (system->systemType() == systemId)
            return true;
    }
    return false;
}

bool DevicesModel::isComponentInUse(const QString &componentType) const
{
    for (LoudspeakerSystemObject *system : loudspeakerSystems()) {
        // Since frames are among the component types, this also answers whether a frame is in use.
        if (systemComponentTypes(system).contains(componentType))
            return true;
    }
    return false;
}

bool DevicesModel::isDspDefinitionInUse(const QString &definitionId) const
{
    for (DeviceObject *device : deviceObjects()) {
        if (device->typeIdText() == definitionId)
            return true;
    }
    return false;
}

bool DevicesModel::isDsdPresetInUse(const QString &dsdId) const
{
    // A definition without a preset database has no presets an amplifier could refer to, so the
    // amplifiers need not be searched.
    if (!mSpeakerLibrary || !mSpeakerLibrary->presetDb(dsdId))
        return false;
    const QList<Amplifier2Object *> amplifiers = amplifier2Objects();
    if (amplifiers.isEmpty())
        return false;
    const Tebik::XoverPresetInfoList presets = mSpeakerLibrary->presetInfoMap().value(dsdId);
    for (Amplifier2Object *amplifier : amplifiers) {
        const Tebik::DPreset *preset = amplifier->dspPreset();
        if (!preset)
            continue;
        for (const Tebik::XoverPresetId &ref : speakerPresetRefs(*preset)) {
            // One shared preset between the definition and an amplifier is enough, and the search
            // stops there.
            if (presets.contains(ref))
                return true;
        }
    }
    return false;
}

int DevicesModel::checkDsdUpdate(const DsdInfo::Entry &newDefinition) const
{
    if (!mSpeakerLibrary)
        return Dad::NoConflict;
    const DsdInfo::Entry old = mSpeakerLibrary->dsdInfoFor(newDefinition.dsdId);
    // A definition that is not installed yet can take nothing away from the scenario.
    if (old.dsdId.isEmpty())
        return Dad::NoConflict;
    // Gives the ids that the update drops: before A, B, C and after B, D leaves A and C. Added ids
    // such as D play no part.
    const auto removed = [](const QStringList &before, const QStringList &after) {
        QSet<QString> ids(before.begin(), before.end());
        for (const QString &id : after)
            ids.remove(id);
        return ids;
    };
    const QSet<QString> removedSystems = removed(old.systemIds, newDefinition.systemIds);
    const QSet<QString> removedComponents = removed(old.componentIds, newDefinition.componentIds);
    const QSet<QString> removedFrames = removed(old.frameIds, newDefinition.frameIds);
    // An update that merely adds or keeps ids ends here, without looking at the devices.
    if (removedSystems.isEmpty() && removedComponents.isEmpty() && removedFrames.isEmpty())
        return Dad::NoConflict;
    qDebug() << "DSD update removes systemIds:" << removedSystems << ", componentIds:" << removedComponents
             << ", frameIds:" << removedFrames;
    for (LoudspeakerSystemObject *system : loudspeakerSystems()) {
        // A system the library lacks has the empty id, which no definition lists.
        const QString systemId = mSpeakerLibrary->systemDescription(system->systemType()).id();
        if (removedSystems.contains(systemId))
            return Dad::Unfixable;
        for (const QString &type : systemComponentTypes(system)) {
            // Dropped ids matter just when a system uses them. An id moved from the component list
            // to the frame list counts as dropped from the first, so it is a conflict too.
            if (removedComponents.contains(type) || removedFrames.contains(type))
                return Dad::Unfixable;
        }
    }
    return Dad::NoConflict;
}

void DevicesModel::onDsdChanged(const QString &dsdId)
{
    if (!mSpeakerLibrary)
        return;
    // The definition is read from the library once and handed to all beam systems, so they react
    // to the same state.
    const DsdInfo::Entry definition = mSpeakerLibrary->dsdInfoFor(dsdId);
    for (BeamLoudspeakerSystemObject *system : beamLoudspeakerSystems())
        system->onDsdChanged(definition);
}

void DevicesModel::notifyAreaChanged(ListenerAreaObject *area)
{
    for (BeamLoudspeakerSystemObject *system : beamLoudspeakerSystems())
        system->onAudienceAreaChanged(area);
}

void DevicesModel::forgetLocalPreset(PresetObject *preset)
{
    // The preset reference lives in the dsp row, so devices without one have nothing to forget.
    for (DeviceObject *device : devicesWithDsp())
        device->forgetLocalPreset(preset);
}

void DevicesModel::updateAllFreeEqs()
{
    for (Amplifier2Object *amplifier : amplifier2Objects())
        amplifier->updateFreeEqs();
}

} // namespace Tebil
