#pragma once

#include "tebil/scenario/audience/listenerareacircular.h"

namespace Tebil {

/*!
 * A circular sector of audience with its apex at the reference point: the
 * radius r ("geom.pos_x"), the opening angle ("geom.pos_y") about the
 * direction and a conical surface rising by H ("geom.pos_z") from the apex to
 * the arc.
 */
class ListenerAreaSector : public ListenerAreaCircular
{
    Q_OBJECT

public:
    ListenerAreaSector(ListenerObjectsModel *model, const QSqlRecord &record);

    double surfaceArea() override;
    //! Arc middle, plus and minus end of the arc, arc middle, half-way points of the plus and minus edges.
    QList<QPointF> handles() override;
    //! From the apex along the plus edge, the arc to the minus edge, back to the apex.
    QPainterPath painterPath() override;
    QSet<QString> moveHandle(int index, const QPointF &point) override;

protected:
    QString outerRadiusKey() const override;
    double innerRadius() override { return 0.0; }
    void adjustValue(const QString &column, QVariant &value) override;
    QSize shapeIconSize() const override;
    void drawShapeIcon(QPainter &painter) const override;
};

} // namespace Tebil
