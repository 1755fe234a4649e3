/*
 * Maps the scenario's custom controllers and their controls between database rows and objects. The
 * two models name their table and columns and wrap a record in an object; the objects read values
 * by column position, write or reload their own row, and delete it together with the rows that
 * depend on it. A controller holds no list of its controls: it asks the control model, which
 * filters by the stored controller id. A control caches the ids of its connected devices at
 * construction, so that a device's removal can still be matched to the controls it affects.
 */
#include "tebil/scenario/dabcusconmodels.h"

#include "tebil/cus/cusconvaluejson.h"
#include "tebil/db/rowfunctions.h"
#include "tebil/scenario/scenariodbmanager.h"

#include <QDebug>
#include <QSqlQuery>

#include <exception>

namespace Tebil {

namespace {

const QString kCtlTable = QStringLiteral("cuscon_ctl_dab");
const QString kCusConTable = QStringLiteral("cuscon_dab");

void execOnId(const QSqlDatabase &db, const QString &statement, int id)
{
    QSqlQuery query(db);
    query.prepare(statement);
    query.addBindValue(id);
    execOrThrow(query);
}

//! The object's row and its current position in its model, looked up by id when a signal arrives.
int rowOf(const AbstractPersistentObjectsModel *model, AbstractPersistentObject *object)
{
    return model->rowOfId(object->id());
}

} // namespace

DabCusConCtlObject::DabCusConCtlObject(DabCusConCtlModel *model, const QSqlRecord &record)
    : AbstractPersistentObject(model, record)
{
    // Read now: by the time a device goes, its connection rows are gone with it.
    rereadConnections();
}

Tebik::CusConCtlType DabCusConCtlObject::type()
{
    // Position 3 counts from zero in the control model's columnList(): id, cuscon_id, name, type.
    // Reordering that list means changing the numbers passed to valueAt() here.
    return static_cast<Tebik::CusConCtlType>(valueAt(3).toInt());
}

int DabCusConCtlObject::cusConRowId()
{
    return valueAt(1).toInt();
}

// Parses both texts and discards the results; an exception from either makes the control invalid.
// The value goes first, so when both are unreadable the logged reason is the value's.
bool DabCusConCtlObject::validate()
{
    const QString value = valueAt(8).toString();
    const QString defaultValue = valueAt(5).toString();
    try {
        Cus::valueFromJson(value, type());
        Cus::valueFromJson(defaultValue, type());
    } catch (const std::exception &e) {
        qDebug() << "Failed cusConCtl validation" << int(type()) << e.what() << ", val:" << value
                 << ", default:" << defaultValue;
        return false;
    }
    return true;
}

bool DabCusConCtlObject::isValueColumn(const QString &column)
{
    // A change of default_value, name or type gives false and so counts as a change of the
    // definition.
    return column == QLatin1String("is_bypass") || column == QLatin1String("value");
}

bool DabCusConCtlObject::rereadConnections()
{
    QSqlQuery query(database());
    // A control may be connected to several channels of one device, hence DISTINCT: rows for
    // devices 7, 3 and 7 give the list 3, 7.
    query.prepare(QStringLiteral("SELECT DISTINCT device_id FROM cuscon_conn_dab WHERE cuscon_ctl_id=? ORDER BY device_id;"));
    query.addBindValue(id());
    if (!query.exec()) {
        qWarning() << "Failed reading the connections of control" << id();
        return false;
    }
    QList<int> ids;
    while (query.next())
        ids << query.value(0).toInt();
    // Replaced only after a successful query, so a failed read keeps the earlier ids; during
    // construction that is the empty list.
    mConnectedDeviceIds = ids;
    return true;
}

void DabCusConCtlObject::deleteFromDb()
{
    execOnId(database(), QStringLiteral("DELETE FROM cuscon_conn_dab WHERE cuscon_ctl_id=?;"), id());
    execOnId(database(), QStringLiteral("DELETE FROM cuscon_ctl_dab WHERE id=?;"), id());
}

void DabCusConCtlObject::writeToDb()
{
    updateRecord(database(), record(QString()), kCtlTable);
}

QSqlRecord DabCusConCtlObject::loadRecord(const QString &prefix)
{
    // Only the object's own unprefixed row can be loaded. A prefix, or an object with no model to
    // name the columns, gives an empty record.
    if (!prefix.isEmpty() || !model())
        return QSqlRecord();
    return selectRecord(database(), kCtlTable, model()->columnList(), id());
}

QStringList DabCusConCtlObject::dependentColumns(const QString &)
{
    return {};
}

DabCusConObject::DabCusConObject(DabCusConModel *model, const QSqlRecord &record)
    : AbstractPersistentObject(model, record)
    , mCusConModel(model)
{
}

QByteArray DabCusConObject::cusConId()
{
    return valueAt(1).toByteArray();
}

QList<DabCusConCtlObject *> DabCusConObject::ctls() const
{
    if (!mCusConModel || !mCusConModel->ctlModel())
        return {};
    // id() is not a const method, hence the cast; it is used here only to read the row id.
    return mCusConModel->ctlModel()->controlsOf(const_cast<DabCusConObject *>(this)->id());
}

void DabCusConObject::deleteFromDb()
{
    // The order matters: the subselect finds the connections through the control rows that the
    // next statement deletes. Run after it, this would match nothing and leave the connection rows
    // behind.
    execOnId(database(),
             QStringLiteral("DELETE FROM cuscon_conn_dab WHERE cuscon_ctl_id IN (SELECT id FROM cuscon_ctl_dab "
                            "WHERE cuscon_id=?);"),
             id());
    execOnId(database(), QStringLiteral("DELETE FROM cuscon_ctl_dab WHERE cuscon_id=?;"), id());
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

DabCusConCtlModel::DabCusConCtlModel(ScenarioDbManager *manager)
    : AbstractPersistentObjectsModel(manager)
{
}

int DabCusConCtlModel::columnCount(const QModelIndex &parent) const
{
    // Must equal the number of names in columnList(). The table is flat, so a valid parent has no
    // columns.
    return parent.isValid() ? 0 : 10;
}

QString DabCusConCtlModel::tableName() const
{
    return kCtlTable;
}

QStringList DabCusConCtlModel::columnList() const
{
    // The order is a contract with the control's valueAt() calls, which use 1 for cuscon_id, 3 for
    // type, 5 for default_value and 8 for value. A name inserted earlier shifts the ones behind
    // it.
    return QString::fromLatin1("id cuscon_id name type is_bypass default_value dab_x dab_y value dab_ui_data")
        .split(QLatin1Char(' '));
}

QList<DabCusConCtlObject *> DabCusConCtlModel::controls() const
{
    QList<DabCusConCtlObject *> result;
    for (int row = 0; row < rowCount(); ++row) {
        if (DabCusConCtlObject *control = controlAt(row))
            result << control;
    }
    return result;
}

QList<DabCusConCtlObject *> DabCusConCtlModel::controlsOf(int cusConRowId) const
{
    QList<DabCusConCtlObject *> result;
    // Scans all controls on each call and keeps the model's row order; an id that no control
    // refers to gives an empty list.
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

// Stops at the first control that fails, so later ones are neither checked nor logged. A model
// without controls is consistent.
bool DabCusConCtlModel::allConsistent() const
{
    for (DabCusConCtlObject *control : controls()) {
        if (!control->validate())
            return false;
    }
    return true;
}

void DabCusConCtlModel::deviceAboutToBeRemoved(const AbstractPersistentObject *device)
{
    if (!device)
        return;
    const int deviceId = const_cast<AbstractPersistentObject *>(device)->id();
    const QList<DabCusConCtlObject *> all = controls();
    for (DabCusConCtlObject *control : all) {
        // Tests the cached ids, not the database: the device's connection rows may already be
        // deleted, and a fresh read would then no longer show which controls were connected to it.
        if (!control->connectedDeviceIds().contains(deviceId))
            continue;
        control->rereadConnections();
        // Sent even if the read failed and the old ids stayed. The row is looked up by id because
        // the loop runs over a list of objects, not over row numbers.
        Q_EMIT connectionsChanged(rowOfId(control->id()));
    }
}

AbstractPersistentObjectsModel::ObjectHandle DabCusConCtlModel::createObjectFromRecord(const QSqlRecord &row)
{
    return makeHandle(new DabCusConCtlObject(this, row));
}

DabCusConModel::DabCusConModel(ScenarioDbManager *manager, DabCusConCtlModel *ctlModel)
    : AbstractPersistentObjectsModel(manager)
    , mCtlModel(ctlModel)
{
}

int DabCusConModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 5;
}

QString DabCusConModel::tableName() const
{
    return kCusConTable;
}

QStringList DabCusConModel::columnList() const
{
    // Five names, as columnCount() reports; cusConId() reads ccid at position 1.
    return QString::fromLatin1("id ccid display_name colour is_bypass").split(QLatin1Char(' '));
}

DabCusConObject *DabCusConModel::cusConAt(int row) const
{
    return qobject_cast<DabCusConObject *>(AbstractPersistentObjectsModel::objectAt(row));
}

QList<DabCusConObject *> DabCusConModel::objects() const
{
    QList<DabCusConObject *> result;
    for (int row = 0; row < rowCount(); ++row) {
        if (DabCusConObject *cusCon = cusConAt(row))
            result << cusCon;
    }
    return result;
}

AbstractPersistentObjectsModel::ObjectHandle DabCusConModel::createObjectFromRecord(const QSqlRecord &row)
{
    auto *object = new DabCusConObject(this, row);
    // The object is the sender, so Qt drops the connection when it is destroyed and the captured
    // pointer is not used afterwards. The row is worked out at each signal because it changes when
    // rows before it are removed.
    connect(object, &DabCusConObject::cusConIdChanged, this, [this, object]() {
        Q_EMIT cusConIdChanged(rowOf(this, object));
    });
    connect(object, &DabCusConObject::somethingChangedOnCtl, this, [this, object](int pos, const QString &field) {
        Q_EMIT somethingChangedOnCtl(rowOf(this, object), pos, field);
    });
    return makeHandle(object);
}

} // namespace Tebil
