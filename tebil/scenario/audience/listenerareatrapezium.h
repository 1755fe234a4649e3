#pragma once

#include "tebil/scenario/audience/listenerareatrapezoid.h"

namespace Tebil {

/*!
 * A trapezoidal audience area symmetric about its axis: the front edge of
 * width W1 centred on the reference point, the back edge of width W2 centred
 * on the axis at the depth L. A corner handle sets the width of its edge from
 * the point's distance to the axis; a side handle moves that side parallel to
 * itself while the other side stays.
 */
class ListenerAreaTrapezium : public ListenerAreaTrapezoid
{
    Q_OBJECT

public:
    ListenerAreaTrapezium(ListenerObjectsModel *model, const QSqlRecord &record);

protected:
    void placeSides(Shape &shape) override;
    //! ceil(width r): a row holds at least one point.
    long rowPointCount(double width, double resolution) const override;
    void reshape(Shape &shape, int index, const QPointF &point) override;
    QSize shapeIconSize() const override;
    void drawShapeIcon(QPainter &painter) const override;
};

} // namespace Tebil
