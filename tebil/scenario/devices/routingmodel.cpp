/*
 * Keeps the connections between device outputs and inputs as rows of table "routing" and offers
 * them as an editable table. A route stores device ids and port names and resolves them through
 * the devices model on each request, so it holds no device pointers that could go stale. The
 * insert and delete statements go straight to the database; addRoute reloads the model afterwards,
 * while the other insert and remove helpers leave the reload to their caller. RouteIndex is a
 * lookup built once for many queries, and checkConsistency grades the stored routes against the
 * ports the devices really have.
 */
#include "tebil/scenario/devices/routingmodel.h"

#include "tebil/db/dberrors.h"
#include "tebil/db/rowfunctions.h"
#include "tebil/scenario/devices/deviceobject.h"
#include "tebil/scenario/devices/deviceports.h"

#include <QDebug>
#include <QHash>
#include <QPair>
#include <QSqlQuery>

namespace Tebil {

namespace {

// The SQL statements below spell these column names out again, so a renamed column has to change
// in both places.
const QString kOutDeviceId = QStringLiteral("out_device_id");
const QString kOutPortId = QStringLiteral("out_port_id");
const QString kInDeviceId = QStringLiteral("in_device_id");
const QString kInPortId = QStringLiteral("in_port_id");

// The first six positions follow the order of columnList(); ButtonColumn comes after them and has
// no database column.
enum Column { IdColumn = 0, OutDeviceColumn, OutPortColumn, InDeviceColumn, InPortColumn, TypeColumn, ButtonColumn };

// Null stands for every way a lookup can fail here: no devices model, a null id, or an object that
// is no DeviceObject. Callers test the result instead of the id.
DeviceObject *deviceIn(const AbstractPersistentObjectsModel *devices, const QVariant &id)
{
    if (!devices || id.isNull())
        return nullptr;
    return qobject_cast<DeviceObject *>(devices->objectAt(devices->rowOfId(id.toInt())));
}

void execBound(const QSqlDatabase &db, const QString &statement, const QVariantList &values)
{
    QSqlQuery query(db);
    query.prepare(statement);
    // Values are bound by position, so the list must have the order of the question marks in the
    // statement.
    for (const QVariant &value : values)
        query.addBindValue(value);
    execOrThrow(query);
}

} // namespace

RoutingObject::RoutingObject(RoutingModel *model, AbstractPersistentObjectsModel *devices, const QSqlRecord &record)
    : AbstractPersistentObject(model, record)
    , mDevices(devices)
{
}

DeviceObject *RoutingObject::deviceOfId(const QVariant &id) const
{
    return deviceIn(mDevices, id);
}

DeviceObject *RoutingObject::outDevice()
{
    return deviceOfId(value(kOutDeviceId));
}

DeviceObject *RoutingObject::inDevice()
{
    return deviceOfId(value(kInDeviceId));
}

QString RoutingObject::inPortId()
{
    return value(kInPortId).toString();
}

int RoutingObject::inPortIndex()
{
    DeviceObject *device = inDevice();
    // -1 means either a missing device or a port the device does not have; checkConsistency()
    // tests the device first to tell the two apart.
    return device ? int(device->inPortIds().indexOf(inPortId())) : -1;
}

int RoutingObject::outPortIndex()
{
    DeviceObject *device = outDevice();
    return device ? int(device->outPortIds().indexOf(value(kOutPortId).toString())) : -1;
}

QStringList RoutingObject::compatibleOutPorts(DeviceObject *device)
{
    QStringList compatible;
    if (!device)
        return compatible;
    // The route's input decides what may feed it, so the same device can offer different outputs
    // to different routes. The device's own port order is kept, and valueSet() relies on it when
    // it picks the first entry.
    const InputClass inClass = inputClassOfPort(inPortId());
    const QStringList ports = device->outPortIds();
    for (const QString &port : ports) {
        if (portsCompatible(inClass, outPortKind(port)))
            compatible << port;
    }
    return compatible;
}

QList<QPair<DeviceObject *, QStringList>> RoutingObject::candidateOutPorts()
{
    QList<QPair<DeviceObject *, QStringList>> candidates;
    if (!mDevices)
        return candidates;
    for (int row = 0; row < mDevices->rowCount(); ++row) {
        auto *device = qobject_cast<DeviceObject *>(mDevices->objectAt(row));
        const QStringList ports = compatibleOutPorts(device);
        // Devices without a fitting output are left out, so each candidate has at least one port
        // to choose.
        if (!ports.isEmpty())
            candidates.append({device, ports});
    }
    return candidates;
}

void RoutingObject::deleteFromDb()
{
    execBound(database(), QStringLiteral("DELETE FROM routing WHERE id=?;"), {id()});
}

void RoutingObject::writeToDb()
{
    updateRecord(database(), record(QString()), QStringLiteral("routing"));
}

QSqlRecord RoutingObject::loadRecord(const QString &prefix)
{
    // A route has no joined groups. Its main record always comes whole from
    // its model, so asking for an unknown column keeps it rather than
    // replacing it with nothing.
    return prefix.isEmpty() ? record(QString()) : QSqlRecord();
}

QStringList RoutingObject::dependentColumns(const QString &)
{
    // No column depends on another through this mechanism; the output port follows its device in
    // valueSet() instead.
    return {};
}

void RoutingObject::valueSet(const QString &column, const QVariant &value)
{
    // Only a new source device needs a follow-up. A call for out_port_id returns here, so the port
    // set below cannot start another round.
    if (column != kOutDeviceId)
        return;
    // Works on the id passed in, not on the stored one. If the new device offers compatible ports
    // A and B, a route on B keeps it, while a route on C moves to A.
    const QStringList ports = compatibleOutPorts(deviceOfId(value));
    // A device without a compatible port leaves the port as it was; the
    // consistency check reports such a route.
    if (!ports.isEmpty() && !ports.contains(this->value(kOutPortId).toString()))
        setValue(kOutPortId, ports.first());
}

RoutingModel::RoutingModel(AbstractPersistentObjectsModel *devices, ScenarioDbContext *context)
    : AbstractPersistentObjectsModel(context)
    , mDevices(devices)
{
    if (devices) {
        connect(devices, &QAbstractItemModel::rowsRemoved, this, [this] {
            // Exceptions must not leave a slot, since Qt does not support throwing through signal
            // delivery. A failed reload is therefore logged and ends here.
            try {
                reload();
            } catch (const Tebik::Exception &e) {
                qCritical() << "Failed reloading routing:" << e.message();
            }
        });
    }
}

QStringList RoutingModel::columnList() const
{
    return {QStringLiteral("id"), kOutDeviceId, kOutPortId, kInDeviceId, kInPortId, QStringLiteral("connection_type")};
}

int RoutingModel::columnCount(const QModelIndex &) const
{
    // One more than columnList() has entries: the seventh column holds the button.
    return 7;
}

DeviceObject *RoutingModel::deviceOfId(const QVariant &id) const
{
    return deviceIn(mDevices, id);
}

QVariant RoutingModel::data(const QModelIndex &index, int role) const
{
    const int column = index.column();
    // Answered before the base class is asked, because no stored value lies behind this column.
    if (column == ButtonColumn)
        return role == CellKindRole ? QVariant(QStringLiteral("button")) : QVariant();
    const QVariant v = AbstractPersistentObjectsModel::data(index, role);
    switch (column) {
    case OutDeviceColumn:
    case InDeviceColumn:
        // For this role the base value is the device id, which is swapped for the name. Other
        // roles keep the base value, so code that needs the id can still get it.
        if (role == Qt::DisplayRole) {
            // A route to a vanished device shows the id; the file check reports it.
            DeviceObject *device = deviceOfId(v);
            return device ? QVariant(device->name()) : v;
        }
        return v;
    case OutPortColumn:
    case InPortColumn: {
        if (role == CellKindRole)
            return QStringLiteral("valuelist");
        if (role != ValueListRole && role != ValueListDisplayRole)
            return v;
        // The choices are the ports of the device on this side of the route, read fresh on each
        // request. All its outputs are listed, not just those compatible with the input. Without a
        // device the list is empty.
        RoutingObject *route = routeAt(index.row());
        DeviceObject *device = route ? (column == OutPortColumn ? route->outDevice() : route->inDevice()) : nullptr;
        if (!device)
            return QStringList();
        return column == OutPortColumn ? device->outPortIds() : device->inPortIds();
    }
    default:
        return v;
    }
}

Qt::ItemFlags RoutingModel::flags(const QModelIndex &index) const
{
    // Device columns are not editable in the table; setData() likewise accepts just the two port
    // columns.
    if (index.column() == OutPortColumn || index.column() == InPortColumn)
        return Qt::ItemIsEnabled | Qt::ItemIsEditable;
    return Qt::ItemIsEnabled;
}

QVariant RoutingModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        switch (section) {
        case OutDeviceColumn:
        case InDeviceColumn:
            return QStringLiteral("Device");
        case OutPortColumn:
            return QStringLiteral("Output");
        case InPortColumn:
            return QStringLiteral("Input");
        // An explicit blank keeps the button column from falling through to the base class, which
        // would be asked for a section beyond columnList().
        case ButtonColumn:
            return QVariant();
        default:
            break;
        }
    }
    return AbstractPersistentObjectsModel::headerData(section, orientation, role);
}

bool RoutingModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (index.row() < 0 || index.column() < 0 || !index.model() || role != Qt::EditRole)
        return false;
    RoutingObject *route = routeAt(index.row());
    if (!route)
        return false;
    if (index.column() == InPortColumn) {
        // The port name is stored as given, without a look at the device's ports;
        // checkConsistency() later grades an unknown name as 1.
        route->setValue(kInPortId, value);
        return true;
    }
    if (index.column() == OutPortColumn) {
        route->setValue(kOutPortId, value);
        return true;
    }
    return false;
}

bool RoutingModel::removeRows(int row, int count, const QModelIndex &)
{
    for (int i = 0; i < count; ++i) {
        // Each removal reloads the model, so the next route moves up into the row.
        if (RoutingObject *route = routeAt(row))
            route->remove();
    }
    return true;
}

void RoutingModel::addRoute(DeviceObject *outDevice, const QString &outPortId, DeviceObject *inDevice,
                            const QString &inPortId)
{
    // Both devices must be non-null, as only their ids go into the row. The reload has to follow
    // the insert, since it is what gives the new row its object.
    insertHighLevelRoute(outDevice->id(), outPortId, inDevice->id(), inPortId);
    reload();
}

void RoutingModel::insertHighLevelRoute(int outDeviceId, const QString &outPortId, int inDeviceId,
                                        const QString &inPortId)
{
    // Does not reload, so several routes can be inserted in a row and read back with a single
    // reload by the caller.
    insertRoute(outDeviceId, outPortId, inDeviceId, inPortId, QStringLiteral("hilevel"));
}

void RoutingModel::insertRoute(int outDeviceId, const QString &outPortId, int inDeviceId, const QString &inPortId,
                               const QString &connectionType)
{
    // Neither the ports nor an existing route into the same input are checked here. A second route
    // into one port is stored like the first and makes checkConsistency() return 2.
    execBound(database(),
              QStringLiteral("INSERT INTO routing (out_device_id, out_port_id, in_device_id, in_port_id, "
                             "connection_type) VALUES (?, ?, ?, ?, ?);"),
              {outDeviceId, outPortId, inDeviceId, inPortId, connectionType});
}

void RoutingModel::removeComponentRoutes(int inDeviceId, int componentIndex)
{
    // Exactly the component's own port and its sub-inputs: a LIKE pattern
    // "component.1%" would also take the routes of components 10 to 19.
    const QString own = QStringLiteral("component.%1").arg(componentIndex);
    // The closing dot separates the numbers. For index 1 the prefix is "component.1." with 12
    // characters: "component.1.2" starts with it, while the first 12 characters of "component.10"
    // differ.
    const QString subPrefix = own + QLatin1Char('.');
    execBound(database(),
              QStringLiteral("DELETE FROM routing WHERE in_device_id=? AND "
                             "(in_port_id = ? OR substr(in_port_id, 1, ?) = ?);"),
              {inDeviceId, own, int(subPrefix.size()), subPrefix});
}

void RoutingModel::removeRoutesInto(int inDeviceId)
{
    // Only routes that end at the device go; those that start from it stay.
    execBound(database(), QStringLiteral("DELETE FROM routing WHERE in_device_id=?;"), {inDeviceId});
}

RoutingObject *RoutingModel::routeAt(int row) const
{
    return qobject_cast<RoutingObject *>(objectAt(row));
}

RoutingObject *RoutingModel::routeTo(DeviceObject *device, const QString &inPortId) const
{
    // Routes name their devices by id: the device is looked up once, not once
    // per route, which made the audio system's build quadratic in its devices.
    if (!device || deviceOfId(device->id()) != device)
        return nullptr;
    // The check above makes sure the id still leads to this very object, so comparing ids in the
    // loop is as good as comparing devices. With several routes into the port, the lowest row is
    // returned.
    const int id = device->id();
    for (int row = 0; row < rowCount(); ++row) {
        RoutingObject *route = routeAt(row);
        if (!route)
            continue;
        const QVariant in = route->value(kInDeviceId);
        if (!in.isNull() && in.toInt() == id && route->inPortId() == inPortId)
            return route;
    }
    return nullptr;
}

// Takes a snapshot in two hashes, one from id to device and one from input port to route. Nothing
// updates it afterwards, so it should be built anew once routes or devices have changed. Without a
// routing model both hashes stay empty and each lookup gives null.
RouteIndex::RouteIndex(const RoutingModel *routing)
{
    if (!routing)
        return;
    // The first row of an id and the first route into a port win, as the searches they replace found them.
    if (const AbstractPersistentObjectsModel *devices = routing->devicesModel()) {
        for (int row = 0; row < devices->rowCount(); ++row) {
            AbstractPersistentObject *object = devices->objectAt(row);
            if (object && !mDevices.contains(object->id()))
                mDevices.insert(object->id(), qobject_cast<DeviceObject *>(object));
        }
    }
    // Runs backwards because insert() replaces an existing entry. With routes into the same port
    // at rows 3 and 7, row 7 is entered first and row 3 then overwrites it, so the lowest row
    // wins.
    for (int row = routing->rowCount() - 1; row >= 0; --row) {
        RoutingObject *route = routing->routeAt(row);
        const QVariant in = route ? route->value(kInDeviceId) : QVariant();
        if (!in.isNull())
            mFirstRoutes.insert(qMakePair(in.toInt(), route->inPortId()), route);
    }
}

RoutingObject *RouteIndex::routeTo(DeviceObject *device, const QString &inPortId) const
{
    // An id that is not in the hash yields null, which also differs from the device, so unknown
    // devices and objects replaced under the same id are both turned away.
    if (!device || mDevices.value(device->id()) != device)
        return nullptr;
    return mFirstRoutes.value(qMakePair(device->id(), inPortId));
}

DeviceObject *RouteIndex::device(const QVariant &id) const
{
    // The null test matters because a null id would convert to 0 and be looked up as if it were a
    // real id.
    return id.isNull() ? nullptr : mDevices.value(id.toInt());
}

DeviceObject *RouteIndex::inDevice(RoutingObject *route) const
{
    return route ? device(route->value(kInDeviceId)) : nullptr;
}

DeviceObject *RouteIndex::outDevice(RoutingObject *route) const
{
    return route ? device(route->value(kOutDeviceId)) : nullptr;
}

// Returns 0 when all is in order, 1 for unknown ports or inputs without a route, and 2 for a
// missing device or an input with several routes. A 2 ends the check at once as the worst grade,
// whereas a 1 is kept while the search goes on, since a later row may still turn out to be a 2.
int RoutingModel::checkConsistency() const
{
    int result = 0;
    for (int row = 0; row < rowCount(); ++row) {
        RoutingObject *route = routeAt(row);
        if (!route)
            continue;
        if (!route->inDevice()) {
            qDebug() << "Routing misses in-device:" << route->value(kInDeviceId);
            return 2;
        }
        if (!route->outDevice()) {
            qDebug() << "Routing misses out-device:" << route->value(kOutDeviceId);
            return 2;
        }
        // Both devices are known to exist at this point, so -1 can only mean that the port name is
        // unknown.
        if (route->inPortIndex() == -1) {
            qDebug() << "Routing to non-existent in-port:" << route->inPortId();
            result = 1;
        }
        if (route->outPortIndex() == -1) {
            qDebug() << "Routing to non-existent out-port:" << route->value(kOutPortId).toString();
            result = 1;
        }
    }
    // Without a devices model any route has already returned 2 above, so this point is reached
    // only when there are no routes.
    if (!mDevices)
        return result;
    // The routes into each port, counted in one pass: a device's lookup walks
    // the devices, so counting them port by port took minutes for a large venue.
    QHash<QPair<const DeviceObject *, QString>, int> routesIntoPort;
    for (int r = 0; r < rowCount(); ++r) {
        // The in-device is not null here, because the first loop has returned for routes that lack
        // one.
        if (RoutingObject *route = routeAt(r))
            ++routesIntoPort[qMakePair(static_cast<const DeviceObject *>(route->inDevice()), route->inPortId())];
    }
    for (int row = 0; row < mDevices->rowCount(); ++row) {
        auto *device = qobject_cast<DeviceObject *>(mDevices->objectAt(row));
        if (!device)
            continue;
        const QStringList ports = device->inPortIds();
        for (const QString &port : ports) {
            // A port without an entry counts as 0. One route is the expected number: 0 lowers the
            // grade to 1 and the check continues, while 2 or more ends it with 2.
            const int count = routesIntoPort.value(qMakePair(static_cast<const DeviceObject *>(device), port));
            if (count > 1) {
                qDebug() << "Non-unique routing for:" << device->name() << port << "(count=" << count << ")";
                return 2;
            }
            if (count == 0) {
                qDebug() << "Missing routing for:" << device->name() << port;
                result = 1;
            }
        }
    }
    return result;
}

AbstractPersistentObjectsModel::ObjectHandle RoutingModel::createObjectFromRecord(const QSqlRecord &row)
{
    // The route gets the same devices model as this table, so both resolve an id to the same
    // object.
    return makeHandle(new RoutingObject(this, mDevices, row));
}

} // namespace Tebil
