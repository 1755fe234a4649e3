/*
 * Stores a device identity as one spec row plus ordered component rows, and finds an equal one by
 * reading the stored specs back and comparing them in memory. The search goes through the same
 * reader and comparison that other callers use, so there is one definition of equality. Component
 * order belongs to the identity: rows are written in list order and read back by ascending id. No
 * transaction is opened here, so the caller must hold one if a spec and its components are to
 * appear together.
 */
#include "tebil/scenario/presets/devicespecrows.h"

#include "tebil/db/dberrors.h"
#include "tebil/db/rowfunctions.h"


#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace Tebil {

bool sameDeviceSpec(const DeviceIdentity &a, const DeviceIdentity &o)
{
    // The sizes are compared before the loop, so indexing the second list stays in range.
    if (a.category != o.category || a.vendorId != o.vendorId || a.deviceTypeId != o.deviceTypeId
        || a.modelId != o.modelId || a.systemType != o.systemType || a.clusterSetup != o.clusterSetup
        || a.components.size() != o.components.size())
        return false;
    // Components are matched by position: {A, B} and {B, A} are different specs.
    for (int i = 0; i < a.components.size(); ++i) {
        if (a.components.at(i).componentType != o.components.at(i).componentType
            || !(a.components.at(i).mountAngle == o.components.at(i).mountAngle))
            return false;
    }
    return true;
}

QString deviceSpecDebugString(const DeviceIdentity &identity)
{
    const QString typeId = identity.typeIdText();
    // The cases are bare category numbers and must stay in step with the values DeviceIdentity
    // uses.
    switch (identity.category) {
    case 0:
        return QStringLiteral("DS::Amp1(%1)").arg(typeId);
    case 4:
        return QStringLiteral("DS::Amp2(%1)").arg(typeId);
    case 1: {
        QStringList types;
        for (const ComponentRef &component : identity.components)
            types << component.componentType;
        return QStringLiteral("DS::Speaker(%1:%2[%3])").arg(identity.systemType, identity.clusterSetup, types.join(QLatin1Char('+')));
    }
    case 2:
        return QStringLiteral("DS::VM()");
    case 3:
        return QStringLiteral("DS::Group()");
    default:
        return QStringLiteral("DS::?(%1)").arg(typeId);
    }
}

std::optional<DeviceIdentity> readDeviceSpec(const QSqlDatabase &db, int id)
{
    QSqlQuery row(db);
    row.prepare(QStringLiteral("SELECT category, vendor_id, device_type_id, model_id, system_type, cluster_setup "
                               "FROM preset_device_spec WHERE id=?;"));
    row.addBindValue(id);
    execOrThrow(row);
    // Only a missing row gives an empty result; a failed query has already thrown.
    if (!row.next())
        return std::nullopt;
    DeviceIdentity identity;
    identity.category = row.value(0).toInt();
    identity.vendorId = quint8(row.value(1).toInt() & 0xff);
    identity.deviceTypeId = row.value(2).toInt();
    identity.modelId = quint16(row.value(3).toInt());
    identity.systemType = row.value(4).toString();
    identity.clusterSetup = row.value(5).toString();

    QSqlQuery components(db);
    components.prepare(QStringLiteral("SELECT component_type, mount_angle FROM preset_device_spec_component\n"
                                      "WHERE device_spec_id=? ORDER BY id;"));
    components.addBindValue(id);
    execOrThrow(components);
    while (components.next())
        identity.components.append(ComponentRef{components.value(0).toString(), components.value(1).toDouble()});
    return identity;
}

int findOrCreateDeviceSpecRow(const QSqlDatabase &db, const DeviceIdentity &identity)
{
    QList<int> ids;
    {
        // The ids are collected first and the query is closed with its scope, so no cursor is open
        // on the table while the reads and the insert below use the same connection.
        QSqlQuery query(db);
        query.prepare(QStringLiteral("SELECT id FROM preset_device_spec ORDER BY id;"));
        execOrThrow(query);
        while (query.next())
            ids << query.value(0).toInt();
    }
    // Ascending ids make the oldest of several equal rows win. Each candidate costs two queries,
    // so 50 specs without a match mean 100 queries before the insert.
    for (int id : std::as_const(ids)) {
        const std::optional<DeviceIdentity> stored = readDeviceSpec(db, id);
        if (stored && sameDeviceSpec(*stored, identity))
            return id;
    }

    QSqlQuery insert(db);
    insert.prepare(QStringLiteral("INSERT INTO preset_device_spec(category, vendor_id, device_type_id, model_id,\n"
                                  "  system_type, cluster_setup)\n"
                                  "VALUES (?, ?, ?, ?, ?, ?);"));
    insert.addBindValue(identity.category);
    insert.addBindValue(int(identity.vendorId));
    insert.addBindValue(identity.deviceTypeId);
    insert.addBindValue(identity.modelId);
    insert.addBindValue(identity.systemType);
    insert.addBindValue(identity.clusterSetup);
    execOrThrow(insert);
    // Must come from the query that inserted the spec row; the component rows store it as their
    // link.
    const int specId = insert.lastInsertId().toInt();
    // Inserting one by one in list order lets the reader's ORDER BY id restore the same sequence.
    for (const ComponentRef &component : identity.components) {
        QSqlQuery row(db);
        row.prepare(QStringLiteral("INSERT INTO preset_device_spec_component(device_spec_id, component_type,\n"
                                   "  mount_angle)\n"
                                   "VALUES (?, ?, ?);"));
        row.addBindValue(specId);
        row.addBindValue(component.componentType);
        row.addBindValue(component.mountAngle);
        if (!row.exec())
            throw Tebik::DbTransactionFailed(Tebik::failedQueryDetail(row));
    }
    return specId;
}

} // namespace Tebil
