#pragma once

#include "tebil/scenario/audience/listenerobject.h"

namespace Tebil {

/*!
 * A weighted average of other listener objects. Its members are rows of
 * "listener_object_average" (member_id, weight), the auxiliary group
 * "members"; a member deleted from the scenario leaves every group.
 */
class ListenerAverage : public ListenerObject
{
    Q_OBJECT

public:
    ListenerAverage(ListenerObjectsModel *model, const QSqlRecord &record);

    QIcon icon(int variant) const override;

    QList<int> memberIds();
    //! Each member with its weight; the object is null when the model has no such id.
    QList<QPair<ListenerObject *, double>> members();
    int memberCount();
    QPair<ListenerObject *, double> memberAt(int index);
    //! Checks nothing: callers keep each object at most once and never offer a group.
    void addMember(AbstractPersistentObject *object, double weight);
    void removeMember(int index);
    void setMemberObject(int index, AbstractPersistentObject *object);
    void setMemberWeight(int index, double weight);

    /*!
     * The members' points, each member's weights scaled by its share of the
     * weight sum. When the weights sum to 0 every member gets an equal share.
     */
    WeightedPoints weightedPoints(double resolution = 1.0) override;
    QList<QSqlRecord> geometryRecords() override;
    //! The union of the members' rectangles; null without members.
    QRectF boundingRect() override;
    //! True with at least one member.
    bool isValid() override;

protected:
    void deleteFromDb() override;
    void writeToDb() override;

private:
    void deleteMemberRows();
};

} // namespace Tebil
