#pragma once

#include "tebil/db/persistence/abstractpersistentobject.h"
#include "tebil/db/persistence/abstractpersistentobjectsmodel.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>

namespace Tebil {

class DeviceObject;
class RoutingModel;

/*!
 * One route of the scenario: an out-port of one device feeding an in-port of
 * another (a row of table "routing"). Moving the route to another feeding
 * device keeps its out-port when the new device has a compatible one of that
 * id, and otherwise takes the new device's first compatible out-port.
 */
class RoutingObject : public AbstractPersistentObject
{
    Q_OBJECT

public:
    RoutingObject(RoutingModel *model, AbstractPersistentObjectsModel *devices, const QSqlRecord &record);

    //! Null when no device has the id.
    DeviceObject *outDevice();
    DeviceObject *inDevice();
    QString inPortId();
    //! -1 when the port is not among the device's ports, or the device is missing.
    int inPortIndex();
    int outPortIndex();
    //! The device's out-ports that may feed this route's in-port, in their order.
    QStringList compatibleOutPorts(DeviceObject *device);
    //! Every device of the devices model with at least one compatible out-port, in model order.
    QList<QPair<DeviceObject *, QStringList>> candidateOutPorts();

protected:
    void deleteFromDb() override;
    void writeToDb() override;
    QSqlRecord loadRecord(const QString &prefix) override;
    QStringList dependentColumns(const QString &column) override;
    void valueSet(const QString &column, const QVariant &value) override;

private:
    DeviceObject *deviceOfId(const QVariant &id) const;

    QPointer<AbstractPersistentObjectsModel> mDevices;
};

/*!
 * The routes of a scenario as a table: columns 0 to 5 are the row's columns,
 * column 6 a per-row button of the editor. Routes are re-read whenever
 * devices leave the devices model.
 */
class RoutingModel : public AbstractPersistentObjectsModel
{
    Q_OBJECT

public:
    //! Cell kind of a column for the editor: "button" or "valuelist".
    static constexpr int CellKindRole = Qt::UserRole + 2;
    //! The ports that the editor offers for a port column.
    static constexpr int ValueListRole = Qt::UserRole + 3;
    static constexpr int ValueListDisplayRole = Qt::UserRole + 4;

    //! The devices model gives the device objects of the routes' ids; the context is the parent.
    RoutingModel(AbstractPersistentObjectsModel *devices, ScenarioDbContext *context);

    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    QString tableName() const override { return QStringLiteral("routing"); }
    QStringList columnList() const override;

    AbstractPersistentObjectsModel *devicesModel() const { return mDevices; }

    //! Inserts a "hilevel" route between the two devices and reloads.
    void addRoute(DeviceObject *outDevice, const QString &outPortId, DeviceObject *inDevice,
                  const QString &inPortId);
    // The plain inserts and deletes below do not reload: the caller reloads after its batch.
    void insertHighLevelRoute(int outDeviceId, const QString &outPortId, int inDeviceId, const QString &inPortId);
    void insertRoute(int outDeviceId, const QString &outPortId, int inDeviceId, const QString &inPortId,
                     const QString &connectionType);
    //! Deletes the routes into the component's own in-ports ("component.n", "component.n.j").
    void removeComponentRoutes(int inDeviceId, int componentIndex);
    void removeRoutesInto(int inDeviceId);

    RoutingObject *routeAt(int row) const;
    //! The first route into exactly that in-port of that device; null when none.
    RoutingObject *routeTo(DeviceObject *device, const QString &inPortId) const;
    //! 0 consistent, 1 ports missing or unrouted, 2 devices missing or an in-port routed twice.
    int checkConsistency() const;

protected:
    ObjectHandle createObjectFromRecord(const QSqlRecord &row) override;

private:
    DeviceObject *deviceOfId(const QVariant &id) const;

    QPointer<AbstractPersistentObjectsModel> mDevices;
};

/*!
 * The routes of a routing model by the in-port they feed and the devices of
 * its devices model by id, gathered once. A pass over every device of a
 * large scenario asks for thousands of routes; a search of all routes and
 * all devices for each one is quadratic. Valid until either model reloads.
 */
class RouteIndex
{
public:
    explicit RouteIndex(const RoutingModel *routing);

    //! As RoutingModel::routeTo: the first route into that in-port of that device object.
    RoutingObject *routeTo(DeviceObject *device, const QString &inPortId) const;
    //! The device object of the id, as the routes resolve it; null when none has it.
    DeviceObject *device(const QVariant &id) const;
    DeviceObject *inDevice(RoutingObject *route) const;
    DeviceObject *outDevice(RoutingObject *route) const;

private:
    QHash<int, DeviceObject *> mDevices;
    QHash<QPair<int, QString>, RoutingObject *> mFirstRoutes;
};

} // namespace Tebil
