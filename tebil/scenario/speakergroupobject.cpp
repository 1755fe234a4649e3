/*
 * Reads a group's member ids from the database into a cached list, then announces the change.
 */
#include "tebil/scenario/speakergroupobject.h"

#include "tebil/db/rowfunctions.h"

#include <QDebug>
#include <QSqlQuery>

namespace Tebil {

void SpeakerGroupObject::refreshMembers()
{
    QList<int> members;
    QSqlQuery query(database());
    query.prepare(QStringLiteral("SELECT member_id FROM device_group_devices WHERE group_id=? ORDER BY member_id;"));
    query.addBindValue(id());
    if (query.exec()) {
        while (query.next())
            members << query.value(0).toInt();
    } else {
        qWarning() << "Failed reading the members of group" << id();
    }
    // Also reached after a failed query, which leaves the group empty instead of keeping its
    // former members. The list is stored before the signal, so a slot that reads memberIds() sees
    // the new ids.
    mMemberIds = members;
    Q_EMIT somethingChanged(QStringLiteral("calc.beam_sync_state"));
}

} // namespace Tebil
