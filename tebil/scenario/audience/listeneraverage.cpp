/*
 * Combines other listener objects into one by mixing their points in proportion to weights. The
 * average has no geometry of its own: its members are auxiliary records of object id and weight,
 * registered in the constructor, and the objects are looked up in the model at each use. Points
 * and bounding rectangle are gathered from the members on request. writeToDb() replaces the stored
 * member rows with the auxiliary records.
 */
#include "tebil/scenario/audience/listeneraverage.h"

#include "tebil/db/rowfunctions.h"
#include "tebil/scenario/audience/listenerobjectsmodel.h"
#include "tebil/scenario/scenariostyle.h"

#include <QSqlField>
#include <QSqlQuery>

namespace Tebil {

namespace {

const QString kMembers = QStringLiteral("members");
const QString kMemberTable = QStringLiteral("listener_object_average");

} // namespace

ListenerAverage::ListenerAverage(ListenerObjectsModel *model, const QSqlRecord &record)
    : ListenerObject(model, record)
{
    AuxTable members;
    members.name = kMembers;
    members.table = kMemberTable;
    members.keyColumn = QStringLiteral("average_id");
    members.columns = QStringList{QStringLiteral("weight")};
    members.reference = AuxTable::Reference{QStringLiteral("member_id"), QStringLiteral("listener_object"), model};
    registerAuxTable(members);

    if (model) {
        // Passing this as context ends the connection when the average is destroyed. Membership is
        // checked at each change, so members added or removed later need no reconnecting.
        connect(model, &AbstractPersistentObjectsModel::objectChanged, this, [this](int row, const QString &field) {
            const int changedId = listenerModel()->idAt(row);
            if (memberIds().contains(changedId))
                Q_EMIT somethingChangedOnMember(field);
        });
    }
}

QIcon ListenerAverage::icon(int variant) const
{
    return scenarioIcon(QStringLiteral("circle-square"), variant);
}

QList<int> ListenerAverage::memberIds()
{
    return auxValues(kMembers);
}

QList<QPair<ListenerObject *, double>> ListenerAverage::members()
{
    QList<QPair<ListenerObject *, double>> result;
    for (int i = 0; i < memberCount(); ++i)
        result << memberAt(i);
    return result;
}

int ListenerAverage::memberCount()
{
    return auxRecords(kMembers).size();
}

QPair<ListenerObject *, double> ListenerAverage::memberAt(int index)
{
    // An index out of range gives an empty record and hence a weight of 0. Fields are read by
    // position, member id and then weight, the order in which addMember() appends them.
    const QSqlRecord member = auxRecords(kMembers).value(index);
    ListenerObjectsModel *owner = listenerModel();
    const int row = owner ? owner->rowOfId(member.value(0).toInt()) : -1;
    // Null without a model or when the id has no row in it, so callers have to check the object
    // before using it.
    ListenerObject *object = row >= 0 ? owner->listenerObjectAt(row) : nullptr;
    return qMakePair(object, member.value(1).toDouble());
}

void ListenerAverage::addMember(AbstractPersistentObject *object, double weight)
{
    QSqlRecord member;
    QSqlField memberId(QStringLiteral("member_id"));
    memberId.setValue(object->id());
    QSqlField memberWeight(QStringLiteral("weight"));
    memberWeight.setValue(weight);
    member.append(memberId);
    member.append(memberWeight);
    appendAuxRecord(kMembers, member);
}

void ListenerAverage::removeMember(int index)
{
    removeAuxRecord(kMembers, index);
}

void ListenerAverage::setMemberObject(int index, AbstractPersistentObject *object)
{
    // The path contains the name registered as kMembers, so the two must change together. The
    // object must not be null.
    setValue(QStringLiteral("aux.members.%1.member_id").arg(index), object->id());
}

void ListenerAverage::setMemberWeight(int index, double weight)
{
    setValue(QStringLiteral("aux.members.%1.weight").arg(index), weight);
}

WeightedPoints ListenerAverage::weightedPoints(double resolution)
{
    const QList<QPair<ListenerObject *, double>> all = members();
    double sum = 0.0;
    // Weights need not add up to 1: weights of 1 and 3 give shares of 0.25 and 0.75.
    for (const auto &member : all)
        sum += member.second;
    WeightedPoints points;
    for (const auto &member : all) {
        if (!member.first)
            continue;
        // Weights summing to 0 would make every share a NaN: split equally then.
        const double share = sum != 0.0 ? member.second / sum : 1.0 / all.size();
        WeightedPoints memberPoints = member.first->weightedPoints(resolution);
        for (auto &point : memberPoints)
            point.second *= share;
        points += memberPoints;
    }
    return points;
}

QList<QSqlRecord> ListenerAverage::geometryRecords()
{
    return {};
}

QRectF ListenerAverage::boundingRect()
{
    QRectF rect;
    for (const auto &member : members()) {
        if (!member.first)
            continue;
        const QRectF memberRect = member.first->boundingRect();
        rect = rect.isValid() ? rect.united(memberRect) : memberRect;
    }
    return rect;
}

bool ListenerAverage::isValid()
{
    // Counts entries only; whether their objects can be found or their weights are 0 is not
    // considered.
    return memberCount() > 0;
}

void ListenerAverage::deleteMemberRows()
{
    QSqlQuery query(database());
    query.prepare(QStringLiteral("DELETE FROM listener_object_average\n\tWHERE average_id=?;"));
    query.addBindValue(id());
    execOrThrow(query);
}

void ListenerAverage::deleteFromDb()
{
    // The rows that refer to this average go before the average itself, so that none is left
    // pointing at a deleted id.
    deleteMemberRows();
    ListenerObject::deleteFromDb();
}

void ListenerAverage::writeToDb()
{
    ListenerObject::writeToDb();
    const QList<QSqlRecord> rows = auxRecords(kMembers);
    // Deleting all rows and inserting the current ones covers added, changed and removed members
    // alike.
    deleteMemberRows();
    for (QSqlRecord row : rows) {
        QSqlField averageId(QStringLiteral("average_id"));
        averageId.setValue(id());
        // The loop variable is a copy, so the average id reaches the table without entering the
        // auxiliary record.
        row.append(averageId);
        insertRecord(database(), row, kMemberTable);
    }
}

} // namespace Tebil
