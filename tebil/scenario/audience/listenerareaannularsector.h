#pragma once

#include "tebil/scenario/audience/listenerareacircular.h"

namespace Tebil {

/*!
 * The part of a circular sector of audience between the inner radius r1
 * ("geom.pos_x") and the outer radius r2 ("geom2.pos_x"), each kept at least
 * 0.01 from the other; its conical surface rises by H ("geom.pos_z") from the
 * inner to the outer arc.
 */
class ListenerAreaAnnularSector : public ListenerAreaCircular
{
    Q_OBJECT

public:
    ListenerAreaAnnularSector(ListenerObjectsModel *model, const QSqlRecord &record);

    double surfaceArea() override;
    /*!
     * Outer middle, outer plus and minus ends, inner plus and minus ends,
     * inner middle, outer middle, half-way points of the plus and minus edges.
     */
    QList<QPointF> handles() override;
    //! Inner plus end, along the plus edge, the outer arc, along the minus edge, the inner arc; left open.
    QPainterPath painterPath() override;
    QSet<QString> moveHandle(int index, const QPointF &point) override;

protected:
    QString outerRadiusKey() const override;
    double innerRadius() override;
    //! Each radius within the limits the other one leaves.
    void adjustValue(const QString &column, QVariant &value) override;
    QSize shapeIconSize() const override;
    void drawShapeIcon(QPainter &painter) const override;
};

} // namespace Tebil
