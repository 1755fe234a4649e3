/*
 * Keeps custom controllers, their controls and the controls' device connections in the scenario
 * database, and builds the definition and values of a controller from them. Each controller row
 * carries an id for its definition: changes to what the definition consists of empty it, and the
 * next call of definition() stores one again. Controls find their controller through the two
 * linked models, and controllers find their controls the same way. Connections are loaded on first
 * use and written back as a whole list only after a change.
 */
#include "tebil/scenario/cuscon/dabcusconmodels.h"

#include "tebil/cus/cusconeq.h"
#include "tebil/cus/cusconvaluejson.h"
#include "tebil/db/rowfunctions.h"
#include "tebil/scenario/devices/amplifier2object.h"
#include "tebil/scenario/devices/devicesmodel.h"
#include "tebil/scenario/file/scenariodbmanager.h"

#include "tebik/device/cuscon/cuscondefinition.h"
#include "tebik/preset/tree/tiaddr.h"

#include <QColor>
#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>

#include <algorithm>
#include <exception>

namespace Tebil {

namespace {

const QString kCtlTable = QStringLiteral("cuscon_ctl_dab");
const QString kCusConTable = QStringLiteral("cuscon_dab");

// Column positions of the control model's column list.
enum CtlColumn {
    // valueAt() is called with these numbers, so they must follow the order of the names in
    // DabCusConCtlModel::columnList().
    CtlId = 0,
    CtlCusConId = 1,
    CtlName = 2,
    CtlType = 3,
    CtlIsBypass = 4,
    CtlDefaultValue = 5,
    CtlDabX = 6,
    CtlDabY = 7,
    CtlValue = 8,
    CtlDabUiData = 9,
};

// Column positions of the controller model's column list.
enum CusConColumn { CusConCcid = 1, CusConDisplayName = 2, CusConColour = 3, CusConIsBypass = 4 };

void execOnId(const QSqlDatabase &db, const QString &statement, int id)
{
    QSqlQuery query(db);
    query.prepare(statement);
    query.addBindValue(id);
    execOrThrow(query);
}

int rowOf(const AbstractPersistentObjectsModel *model, AbstractPersistentObject *object)
{
    // The row is looked up from the object's id each time, so callers need not hold on to a row
    // number that may shift.
    return model->rowOfId(object->id());
}

const char *kindName(Tebik::CusConCtlType type)
{
    switch (type) {
    case Tebik::CusConCtlType::Gain:
        return "Gain";
    case Tebik::CusConCtlType::Delay:
        return "Delay";
    case Tebik::CusConCtlType::Mute:
        return "Mute";
    case Tebik::CusConCtlType::LevelMeter:
        return "LevelMeter";
    case Tebik::CusConCtlType::EqParametric:
        return "EqParametric";
    case Tebik::CusConCtlType::NOTSET:
        return "NOTSET";
    }
    return "unknown kind";
}

//! New controls start from this EQ; made once and shared.
const Tebik::CusConEqValue &sharedDefaultEq()
{
    static const Tebik::CusConEqValue eq = Cus::defaultEqValue(5);
    return eq;
}

//! The value JSON as the NOT NULL columns take it: mute and level-meter values give the empty text, never NULL.
QString valueJson(const QVariant &value, Tebik::CusConCtlType type)
{
    // A null QString is bound as SQL NULL, which is why isNull() decides here and an empty but
    // non-null text passes unchanged.
    const QString text = Cus::valueToJson(value, type);
    return text.isNull() ? QStringLiteral("") : text;
}

QString inputAddressText(int chanNo)
{
    return Tebik::deviceInputAddr(chanNo).toString();
}

DevicesModel *devicesModelOf(const DabCusConCtlModel *model)
{
    // Gives null as soon as the model, its manager or the devices model is absent; the callers
    // test for that before using it.
    return model && model->manager() ? model->manager()->devicesModel() : nullptr;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------

DabCusConCtlObject::DabCusConCtlObject(DabCusConCtlModel *model, const QSqlRecord &record)
    : AbstractPersistentObject(model, record)
    , mCtlModel(model)
{
    if (DevicesModel *devices = devicesModelOf(model)) {
        connect(devices, &AbstractPersistentObjectsModel::objectChanged, this, &DabCusConCtlObject::onDeviceChanged);
        connect(devices, &DevicesModel::freeEqsChangedOnDevice, this, &DabCusConCtlObject::updateOverbooking);
    }
}

QPoint DabCusConCtlObject::dabCoord()
{
    return QPoint(valueAt(CtlDabX).toInt(), valueAt(CtlDabY).toInt());
}

void DabCusConCtlObject::setDabCoord(const QPoint &coord)
{
    // One signal follows both writes, so a receiver reads a matching pair of coordinates.
    setValue(QStringLiteral("dab_x"), coord.x());
    setValue(QStringLiteral("dab_y"), coord.y());
    Q_EMIT dabCoordChanged();
}

Tebik::CusConCtlType DabCusConCtlObject::type()
{
    return static_cast<Tebik::CusConCtlType>(valueAt(CtlType).toInt());
}

QVariant DabCusConCtlObject::readJsonColumn(int index, const char *failure)
{
    // Text that does not parse is logged and comes back as an invalid QVariant, so the getters
    // built on this do not throw for it.
    try {
        return Cus::valueFromJson(valueAt(index).toString(), type());
    } catch (const std::exception &e) {
        qCritical() << failure << kindName(type()) << e.what();
        return QVariant();
    }
}

QVariant DabCusConCtlObject::ctlValue()
{
    return readJsonColumn(CtlValue, "error parsing value of cusconctl");
}

void DabCusConCtlObject::setCtlValue(const QVariant &value)
{
    // The stored type of the control decides how the value is written, not the type held in the
    // QVariant.
    const QString text = valueJson(value, type());
    qDebug() << "setValue" << text;
    setValue(QStringLiteral("value"), text);
    Q_EMIT valueChanged();
}

QVariant DabCusConCtlObject::defaultValue()
{
    return readJsonColumn(CtlDefaultValue, "error parsing default-value of cusconctl");
}

int DabCusConCtlObject::defaultBandCount()
{
    // Other kinds have no bands, and their default is not parsed at all.
    if (type() != Tebik::CusConCtlType::EqParametric)
        return 0;
    return defaultValue().value<Tebik::CusConEqValue>().nBands();
}

bool DabCusConCtlObject::isBypass()
{
    return valueAt(CtlIsBypass).toBool();
}

void DabCusConCtlObject::setIsBypass(bool isBypass)
{
    setValue(QStringLiteral("is_bypass"), isBypass ? 1 : 0);
    Q_EMIT isBypassChanged();
}

QString DabCusConCtlObject::name()
{
    return valueAt(CtlName).toString();
}

void DabCusConCtlObject::setName(const QString &name)
{
    // An unchanged name must not be written: the name is part of the definition, and
    // aboutToSetValue() would empty the controller's id for nothing.
    if (name == this->name())
        return;
    setValue(QStringLiteral("name"), name);
    Q_EMIT nameChanged();
}

QList<DabCusConConn> DabCusConCtlObject::connections()
{
    ensureConnectionsLoaded();
    return mConnections;
}

QVariantMap DabCusConCtlObject::dabUiData()
{
    // Text that is not a JSON object gives an empty object in Qt, and so an empty map.
    return QJsonDocument::fromJson(valueAt(CtlDabUiData).toByteArray()).object().toVariantMap();
}

void DabCusConCtlObject::setDabUiData(const QVariantMap &data)
{
    const QByteArray bytes = QJsonDocument(QJsonObject::fromVariantMap(data)).toJson(QJsonDocument::Compact);
    qDebug() << "setDabUiData" << bytes;
    setValue(QStringLiteral("dab_ui_data"), bytes);
    Q_EMIT dabUiDataChanged();
}

bool DabCusConCtlObject::overbooksConnection()
{
    ensureConnectionsLoaded();
    return mOverbooks;
}

void DabCusConCtlObject::resetValueToDefault()
{
    // The stored text is copied as it is, with no trip through the parser, so the value ends up
    // identical to the default.
    const QString text = valueAt(CtlDefaultValue).toString();
    qDebug() << "resetting to" << text;
    setValue(QStringLiteral("value"), text);
    Q_EMIT valueChanged();
}

void DabCusConCtlObject::setNBands(int nBands)
{
    // The default belongs to the definition, so this column is not among those that
    // aboutToSetValue() lets pass without emptying the id.
    setValue(QStringLiteral("default_value"),
             valueJson(QVariant::fromValue(Cus::defaultEqValue(nBands)), type()));
}

void DabCusConCtlObject::addConnection(DeviceObject *dev, int chanNo)
{
    // The stored list must be in memory before it is extended. Otherwise the state would go to
    // Changed with the new entry alone, and writeToDb() would delete the stored rows and put back
    // just that one.
    ensureConnectionsLoaded();
    // Connections live in a table of their own and do not pass through aboutToSetValue(), so the
    // id has to be emptied by hand.
    clearCusConId();
    mConnectionState = Changed;
    const DabCusConConn connection{QPointer<DeviceObject>(dev), chanNo};
    // A level meter shows one channel.
    if (type() == Tebik::CusConCtlType::LevelMeter)
        mConnections = {connection};
    else
        mConnections << connection;
    // The rows are not touched here; the state Changed tells writeToDb() to replace them.
    scheduleWrite();
    Q_EMIT connectionsChanged();
}

void DabCusConCtlObject::removeConnection(DeviceObject *dev, int chanNo)
{
    // Loaded first for the same reason as in addConnection(): the write replaces all stored rows
    // by this list.
    ensureConnectionsLoaded();
    clearCusConId();
    mConnectionState = Changed;
    // Takes out every entry equal to this device and channel, so a repeated one does not survive.
    mConnections.removeAll(DabCusConConn{QPointer<DeviceObject>(dev), chanNo});
    scheduleWrite();
    Q_EMIT connectionsChanged();
}

int DabCusConCtlObject::cusConRowId()
{
    return valueAt(CtlCusConId).toInt();
}

DabCusConObject *DabCusConCtlObject::cusCon()
{
    // The controller model registers itself in its constructor; until then there is no owner to
    // find and the result is null.
    DabCusConModel *cusCons = mCtlModel ? mCtlModel->cusConModel() : nullptr;
    return cusCons ? cusCons->cusConAt(cusCons->rowOfId(cusConRowId())) : nullptr;
}

bool DabCusConCtlObject::validate()
{
    const QString value = valueAt(CtlValue).toString();
    const QString defaultText = valueAt(CtlDefaultValue).toString();
    try {
        // Only the exceptions matter here, the parsed values are dropped. Both texts are logged on
        // failure, since either may be the one that did not parse.
        Cus::valueFromJson(value, type());
        Cus::valueFromJson(defaultText, type());
    } catch (const std::exception &e) {
        qDebug() << "Failed cusConCtl validation" << kindName(type()) << e.what() << ", val:" << value
                 << ", default:" << defaultText;
        return false;
    }
    return true;
}

bool DabCusConCtlObject::isValueColumn(const QString &column)
{
    return column == QLatin1String("is_bypass") || column == QLatin1String("value");
}

void DabCusConCtlObject::ensureConnectionsLoaded()
{
    // A list in the state Changed is left alone, so edits not yet written are not overwritten by
    // the rows in the database.
    if (mConnectionState == NotLoaded)
        loadConnections();
}

void DabCusConCtlObject::loadConnections()
{
    // dropDevice() calls this on a list that is already filled, so the old entries have to go
    // first.
    mConnections.clear();
    QSqlQuery query(database());
    // Ordering by id gives the connections back in the order writeToDb() inserted them.
    query.prepare(QStringLiteral("SELECT device_id, address\n"
                                 "FROM cuscon_conn_dab\n"
                                 "WHERE cuscon_ctl_id=?\n"
                                 "ORDER BY id;"));
    query.addBindValue(id());
    execOrThrow(query);
    DevicesModel *devices = devicesModelOf(mCtlModel);
    while (query.next()) {
        const int deviceId = query.value(0).toInt();
        const QString text = query.value(1).toString();
        // Declared outside the try block so that an address that fails to parse stays empty and is
        // sorted out by the check below.
        Tebik::TIAddr address;
        try {
            address = Tebik::TIAddr::fromString(text);
        } catch (const Tebik::Exception &) {
            // An edited file; treated like any other channel we cannot connect to.
        }
        // The empty case is tested first because last() needs at least one element.
        if (address.isEmpty() || address.last().tag != QLatin1String("input")) {
            qWarning() << "Found connection to unsupported address:" << text << "IGNORING";
            continue;
        }
        // A row whose device cannot be found is left out of the list but stays in the table; it
        // goes when a changed list is next written.
        DeviceObject *device = devices ? devices->deviceObjectAt(devices->rowOfId(deviceId)) : nullptr;
        if (!device) {
            qCritical() << "Found connection to unavailable device:" << deviceId << "IGNORING";
            continue;
        }
        mConnections << DabCusConConn{QPointer<DeviceObject>(device), address.last().index};
    }
    // Set even when no row was found, so an empty list is not queried again. If the query throws,
    // the state stays as it was.
    mConnectionState = Loaded;
}

void DabCusConCtlObject::clearCusConId()
{
    if (DabCusConObject *owner = cusCon())
        owner->clearCusConId();
}

void DabCusConCtlObject::onDeviceChanged(int row, const QString &field)
{
    // Leaving early keeps other device changes from loading the connections of every control.
    if (field != QLatin1String("dsp.unique_id"))
        return;
    DevicesModel *devices = devicesModelOf(mCtlModel);
    DeviceObject *device = devices ? devices->deviceObjectAt(row) : nullptr;
    if (!device)
        return;
    ensureConnectionsLoaded();
    for (const DabCusConConn &connection : qAsConst(mConnections)) {
        if (connection.device == device) {
            // Another physical device is mapped: the definition must go there anew.
            clearCusConId();
            // Emptying the id once is enough, even if the control has several connections to this
            // device.
            return;
        }
    }
}

void DabCusConCtlObject::updateOverbooking()
{
    bool overbooks = false;
    switch (type()) {
    case Tebik::CusConCtlType::LevelMeter:
        ensureConnectionsLoaded();
        // addConnection() keeps a level meter at one entry, so a longer list comes from stored
        // rows.
        overbooks = mConnections.size() > 1;
        break;
    case Tebik::CusConCtlType::EqParametric:
        ensureConnectionsLoaded();
        for (const DabCusConConn &connection : qAsConst(mConnections)) {
            auto *amplifier = qobject_cast<Amplifier2Object *>(connection.device.data());
            if (!amplifier)
                continue;
            const QList<int> &free = amplifier->freeEqs();
            // The range test comes first because at() must not be called with an index outside the
            // list. A count of 0 still fits; -1 means the channel is overbooked. One such channel
            // settles the result for the whole control.
            if (connection.chanNo >= 0 && connection.chanNo < free.size() && free.at(connection.chanNo) < 0) {
                overbooks = true;
                break;
            }
        }
        break;
    default:
        break;
    }
    // Every device with changed EQ counts triggers this method, so the signal is limited to real
    // changes of the flag.
    if (overbooks == mOverbooks)
        return;
    mOverbooks = overbooks;
    Q_EMIT overbooksConnectionChanged();
}

Tebik::CusConCtlDefinition DabCusConCtlObject::ctlDefinition()
{
    Tebik::CusConCtlDefinition definition;
    // The definition takes the name as Latin-1 bytes, while the column keeps the full text.
    definition.name = name().toLatin1().toStdString();
    definition.type = type();
    ensureConnectionsLoaded();
    for (const DabCusConConn &connection : qAsConst(mConnections)) {
        DeviceObject *device = connection.device.data();
        // A connection whose device object is gone and one whose device has no unique id yet are
        // handled alike.
        const std::optional<quint32> uniqueId = device ? device->uniqueId() : std::nullopt;
        // Left out of the definition only; the connection stays in the list. Once the device gets
        // a unique id, onDeviceChanged() empties the controller's id and the next definition can
        // include it.
        if (!uniqueId) {
            qWarning() << "Ignoring connection to unassigned device" << (device ? device->name() : QString())
                       << "in ctl" << name();
            continue;
        }
        definition.connections.push_back(Tebik::CusConValueAddress{*uniqueId, Tebik::deviceInputAddr(connection.chanNo)});
    }
    // The stored default, whatever the connections: the values carry an EQ of the same band count.
    if (definition.type == Tebik::CusConCtlType::EqParametric)
        definition.defaultValueEq = defaultValue().value<Tebik::CusConEqValue>();
    return definition;
}

Tebik::CusConValue DabCusConCtlObject::cusConValue()
{
    Tebik::CusConValue value;
    value.type = type();
    // This is an invalid QVariant when the stored text does not parse; the failure is logged by
    // readJsonColumn().
    value.value = ctlValue();
    value.isBypass = isBypass();
    return value;
}

void DabCusConCtlObject::deleteFromDb()
{
    // The connection rows refer to the control row, so they are deleted before it.
    execOnId(database(), QStringLiteral("DELETE FROM cuscon_conn_dab WHERE cuscon_ctl_id=?;"), id());
    execOnId(database(), QStringLiteral("DELETE FROM cuscon_ctl_dab WHERE id=?;"), id());
    // The definition has lost a control, so its stored id no longer fits.
    clearCusConId();
}

void DabCusConCtlObject::writeToDb()
{
    updateRecord(database(), record(QString()), kCtlTable);
    // The control's own row is updated on every write, the connection rows only after the list was
    // edited.
    if (mConnectionState != Changed)
        return;
    // All rows are deleted and inserted again in list order, so the new row ids repeat that order
    // for loadConnections().
    execOnId(database(), QStringLiteral("DELETE FROM cuscon_conn_dab WHERE cuscon_ctl_id=?;"), id());
    QSqlQuery insert(database());
    insert.prepare(QStringLiteral("INSERT INTO cuscon_conn_dab(cuscon_ctl_id, device_id, address) VALUES(?, ?, ?);"));
    QList<DabCusConConn> kept;
    for (const DabCusConConn &connection : qAsConst(mConnections)) {
        // Failing here would roll back and queue the write again forever, blocking every later save.
        if (!connection.device || connection.device->isRemoved()) {
            qWarning() << "Dropping connection of control" << name() << "to a device that no longer exists";
            continue;
        }
        insert.addBindValue(id());
        insert.addBindValue(connection.device->id());
        insert.addBindValue(inputAddressText(connection.chanNo));
        execOrThrow(insert);
        kept << connection;
    }
    // Reached only when every insert went through. If one throws, the list and the state Changed
    // remain, and the next write does the whole replacement again.
    mConnections = kept;
    mConnectionState = Loaded;
}

QSqlRecord DabCusConCtlObject::loadRecord(const QString &prefix)
{
    // Only the plain record without a prefix can be loaded here, and only while the object has a
    // model.
    if (!prefix.isEmpty() || !model())
        return QSqlRecord();
    return selectRecord(database(), kCtlTable, model()->columnList(), id());
}

QStringList DabCusConCtlObject::dependentColumns(const QString &)
{
    return {};
}

void DabCusConCtlObject::aboutToSetValue(const QString &column, const QVariant &)
{
    // Columns that do not go into the definition: changing them keeps the id. A column added to
    // the table counts as part of the definition unless it is listed here.
    static const QStringList valueOnly{QStringLiteral("is_bypass"), QStringLiteral("dab_x"), QStringLiteral("dab_y"),
                                       QStringLiteral("value"), QStringLiteral("dab_ui_data")};
    if (!valueOnly.contains(column))
        clearCusConId();
}

// ---------------------------------------------------------------------------------------------------------------

DabCusConObject::DabCusConObject(DabCusConModel *model, const QSqlRecord &record)
    : AbstractPersistentObject(model, record)
    , mCusConModel(model)
{
    if (DabCusConCtlModel *controls = model ? model->ctlModel() : nullptr) {
        // The model reports changes of all controls, so those belonging to other controllers are
        // filtered out by the row id.
        connect(controls, &AbstractPersistentObjectsModel::objectChanged, this, [this, controls](int row, const QString &field) {
            DabCusConCtlObject *control = controls->controlAt(row);
            if (!control || control->cusConRowId() != id())
                return;
            // The signal carries the position among this controller's controls, not the model row.
            // With its controls in rows 1 and 4, a change in row 4 is sent as position 1.
            Q_EMIT somethingChangedOnCtl(int(ctls().indexOf(control)), field);
        });
    }
}

QByteArray DabCusConObject::cusConId()
{
    return valueAt(CusConCcid).toByteArray();
}

void DabCusConObject::clearCusConId()
{
    // An edit can get here several times, through the column hook and through direct calls; after
    // the first there is nothing left to write or announce.
    if (cusConId().isEmpty())
        return;
    // aboutToSetValue() lets the ccid column pass, so this write does not lead back into this
    // method.
    setValue(QStringLiteral("ccid"), QVariant());
    Q_EMIT cusConIdChanged();
}

DabCusConCtlObject *DabCusConObject::addCtl(Tebik::CusConCtlType type, const QString &name, const QPoint &dabCoord)
{
    clearCusConId();
    DabCusConCtlModel *controls = mCusConModel ? mCusConModel->ctlModel() : nullptr;
    if (!controls)
        return nullptr;
    // addControl() returns the database id of the new row, which has to be turned into a model row
    // before the object can be fetched.
    const int newId = controls->addControl(id(), name, type, dabCoord);
    return controls->controlAt(controls->rowOfId(newId));
}

QList<DabCusConCtlObject *> DabCusConObject::ctls() const
{
    if (!mCusConModel || !mCusConModel->ctlModel())
        return {};
    return mCusConModel->ctlModel()->controlsOf(const_cast<DabCusConObject *>(this)->id());
}

std::shared_ptr<const Tebik::CusConDefinition> DabCusConObject::definition()
{
    // Read before building, so that the comparison at the end can tell whether the definition came
    // out with another id than the stored one.
    const QByteArray stored = cusConId();
    auto definition = std::make_shared<Tebik::CusConDefinition>(
        valueAt(CusConDisplayName).toString(), QColor(valueAt(CusConColour).toString()), stored);
    for (DabCusConCtlObject *control : ctls())
        definition->addControl(control->ctlDefinition());
    const QByteArray assigned = QByteArray::fromStdString(definition->cusConId);
    // After an edit the stored id is empty, so the id the finished definition carries is written
    // and announced. Calling again without an edit finds the same id, writes nothing and emits
    // nothing.
    if (assigned != stored) {
        setValue(QStringLiteral("ccid"), assigned);
        Q_EMIT cusConIdChanged();
    }
    return definition;
}

Tebik::CusConValues DabCusConObject::values()
{
    Tebik::CusConValues values;
    values.isBypass = valueAt(CusConIsBypass).toBool();
    // Goes through the controls in the same order as definition(), so values and control
    // definitions match by position.
    for (DabCusConCtlObject *control : ctls())
        values.ctlValues << control->cusConValue();
    return values;
}

QSet<DeviceObject *> DabCusConObject::devices()
{
    // Being a set, it holds a device once even if several controls or channels use it.
    QSet<DeviceObject *> result;
    for (DabCusConCtlObject *control : ctls()) {
        for (const DabCusConConn &connection : control->connections())
            result.insert(connection.device.data());
    }
    return result;
}

void DabCusConObject::deleteFromDb()
{
    // Its controls go first, each as an object of its own: the foreign key refuses the row while they exist.
    execOnId(database(), QStringLiteral("DELETE FROM cuscon_dab WHERE id=?;"), id());
}

void DabCusConObject::writeToDb()
{
    updateRecord(database(), record(QString()), kCusConTable);
}

QSqlRecord DabCusConObject::loadRecord(const QString &prefix)
{
    if (!prefix.isEmpty() || !model())
        return QSqlRecord();
    return selectRecord(database(), kCusConTable, model()->columnList(), id());
}

QStringList DabCusConObject::dependentColumns(const QString &)
{
    return {};
}

void DabCusConObject::aboutToSetValue(const QString &column, const QVariant &)
{
    // The id itself has to pass, since clearCusConId() and definition() both write it with
    // setValue(). Bypass belongs to the values and not to the definition.
    if (column != QLatin1String("ccid") && column != QLatin1String("is_bypass"))
        clearCusConId();
}

// ---------------------------------------------------------------------------------------------------------------

DabCusConCtlModel::DabCusConCtlModel(ScenarioDbManager *manager)
    : AbstractPersistentObjectsModel(manager)
    , mManager(manager)
{
    // Registered so that the types can be used in queued signal connections.
    qRegisterMetaType<DabCusConConn>();
    qRegisterMetaType<QList<DabCusConConn>>();
    // New device objects replace the ones the loaded connections point to.
    if (DevicesModel *devices = devicesModelOf(this)) {
        connect(devices, &QAbstractItemModel::modelReset, this, [this]() {
            for (DabCusConCtlObject *control : controls())
                control->forgetLoadedConnections();
        });
    }
}

int DabCusConCtlModel::columnCount(const QModelIndex &parent) const
{
    // The table is flat, so a valid parent has no columns. The number must match the count of
    // names in columnList().
    return parent.isValid() ? 0 : 10;
}

QString DabCusConCtlModel::tableName() const
{
    return kCtlTable;
}

QStringList DabCusConCtlModel::columnList() const
{
    // The order is that of CtlColumn. A name put in the middle shifts the later positions, and the
    // getters would read the wrong columns.
    return QString::fromLatin1("id cuscon_id name type is_bypass default_value dab_x dab_y value dab_ui_data")
        .split(QLatin1Char(' '));
}

QList<DabCusConCtlObject *> DabCusConCtlModel::controls() const
{
    return objectsOf<DabCusConCtlObject>();
}

QList<DabCusConCtlObject *> DabCusConCtlModel::controlsOf(int cusConRowId) const
{
    QList<DabCusConCtlObject *> result;
    for (DabCusConCtlObject *control : controls()) {
        if (control->cusConRowId() == cusConRowId)
            result << control;
    }
    return result;
}

DabCusConCtlObject *DabCusConCtlModel::controlAt(int row) const
{
    return qobject_cast<DabCusConCtlObject *>(AbstractPersistentObjectsModel::objectAt(row));
}

int DabCusConCtlModel::addControl(int cusConRowId, const QString &name, Tebik::CusConCtlType type,
                                  const QPoint &dabCoord)
{
    return addObject([&](QSqlQuery &query) {
        // The id and is_bypass are not named here, so the database fills them in by the table's
        // own rules.
        query.prepare(QStringLiteral("INSERT INTO cuscon_ctl_dab(cuscon_id, name, type, default_value, dab_x, dab_y, "
                                     "value, dab_ui_data)\n"
                                     "VALUES(?, ?, ?, ?, ?, ?, ?, ?);"));
        // The same text is bound for default_value and value, so a new control starts at its
        // default. The shared EQ is handed over for every type.
        const QString json = valueJson(Tebik::CusConValue::defaultFor(type, sharedDefaultEq()).value, type);
        query.addBindValue(cusConRowId);
        query.addBindValue(name);
        query.addBindValue(int(type));
        query.addBindValue(json);
        query.addBindValue(dabCoord.x());
        query.addBindValue(dabCoord.y());
        query.addBindValue(json);
        // An empty JSON object, which dabUiData() reads back as an empty map.
        query.addBindValue(QByteArray("{}"));
        execOrThrow(query);
        return query.lastInsertId().toInt();
    });
}

int DabCusConCtlModel::usedEqBands(DeviceObject *device, int chanNo) const
{
    const DabCusConConn channel{QPointer<DeviceObject>(device), chanNo};
    int bands = 0;
    for (DabCusConCtlObject *control : controls()) {
        // The type is tested first, so other kinds need not load their connections. A control
        // counts once per channel, with the bands of its default: two EQ controls of 5 bands each
        // on one channel give 10.
        if (control->type() == Tebik::CusConCtlType::EqParametric && control->connections().contains(channel))
            bands += control->defaultBandCount();
    }
    return bands;
}

int DabCusConCtlModel::reservedEqBands(const DeviceObject *amplifier, int chanNo) const
{
    // The connection type holds a pointer to a non-const device; it serves only for the comparison
    // here.
    return usedEqBands(const_cast<DeviceObject *>(amplifier), chanNo);
}

bool DabCusConCtlModel::validateAll() const
{
    const QList<DabCusConCtlObject *> all = controls();
    // Stops at the first control that fails, so the log names that one and not the later ones. A
    // model without controls passes.
    return std::all_of(all.begin(), all.end(), [](DabCusConCtlObject *control) { return control->validate(); });
}

void DabCusConCtlModel::dropDevice(DeviceObject *device)
{
    if (!device)
        return;
    for (DabCusConCtlObject *control : controls()) {
        // Lists not loaded yet will not find the device's rows.
        if (control->connectionState() == DabCusConCtlObject::NotLoaded)
            continue;
        const QList<DabCusConConn> connections = control->connections();
        const bool connected = std::any_of(connections.begin(), connections.end(),
                                           [device](const DabCusConConn &c) { return c.device == device; });
        if (!connected)
            continue;
        control->loadConnections();
        // The id is emptied after the list is read again and before the signal, so a receiver sees
        // the new list and the empty id together.
        if (DabCusConObject *owner = control->cusCon())
            owner->clearCusConId();
        Q_EMIT control->connectionsChanged();
    }
}

AbstractPersistentObjectsModel::ObjectHandle DabCusConCtlModel::createObjectFromRecord(const QSqlRecord &row)
{
    auto *object = new DabCusConCtlObject(this, row);
    // The row is worked out when the signal fires and not when the object is made, since rows
    // added or removed in between may have moved it.
    connect(object, &DabCusConCtlObject::connectionsChanged, this,
            [this, object]() { Q_EMIT connectionsChanged(rowOf(this, object)); });
    connect(object, &DabCusConCtlObject::valueChanged, this,
            [this, object]() { Q_EMIT valueChanged(rowOf(this, object)); });
    return makeHandle(object);
}

// ---------------------------------------------------------------------------------------------------------------

DabCusConModel::DabCusConModel(ScenarioDbManager *manager, DabCusConCtlModel *ctlModel)
    : AbstractPersistentObjectsModel(manager)
    , mCtlModel(ctlModel)
{
    // Completes the link in both directions: the control model has to exist first, and from here
    // on its controls can find their controller.
    if (ctlModel)
        ctlModel->setCusConModel(this);
}

int DabCusConModel::columnCount(const QModelIndex &parent) const
{
    // Must match the five names in columnList(), whose positions 1 to 4 are those of CusConColumn.
    return parent.isValid() ? 0 : 5;
}

QString DabCusConModel::tableName() const
{
    return kCusConTable;
}

QStringList DabCusConModel::columnList() const
{
    return QString::fromLatin1("id ccid display_name colour is_bypass").split(QLatin1Char(' '));
}

DabCusConObject *DabCusConModel::cusConAt(int row) const
{
    return qobject_cast<DabCusConObject *>(AbstractPersistentObjectsModel::objectAt(row));
}

QList<DabCusConObject *> DabCusConModel::cusCons() const
{
    return objectsOf<DabCusConObject>();
}

QSet<QByteArray> DabCusConModel::cusConIdsUsingDevice(DeviceObject *device) const
{
    QSet<QByteArray> ids;
    for (DabCusConObject *cusCon : cusCons()) {
        // Controllers whose id is empty at the moment all add the same empty entry, so the set can
        // be smaller than the number of controllers using the device.
        if (cusCon->devices().contains(device))
            ids.insert(cusCon->cusConId());
    }
    return ids;
}

AbstractPersistentObjectsModel::ObjectHandle DabCusConModel::createObjectFromRecord(const QSqlRecord &row)
{
    auto *object = new DabCusConObject(this, row);
    connect(object, &DabCusConObject::cusConIdChanged, this, [this, object]() {
        Q_EMIT cusConIdChanged(rowOf(this, object));
    });
    connect(object, &DabCusConObject::somethingChangedOnCtl, this, [this, object](int pos, const QString &field) {
        // The controller's row is added to the position within it; the two together tell a
        // receiver which control changed.
        Q_EMIT somethingChangedOnCtl(rowOf(this, object), pos, field);
    });
    return makeHandle(object);
}

} // namespace Tebil
