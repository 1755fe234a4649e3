#pragma once

#include "tebil/scenario/audience/listenerareatrapezoid.h"

namespace Tebil {

/*!
 * A trapezoidal audience area with one side at right angles to its front and
 * back edges: the right side in orientation 1 ("geom2.pos_z" >= 0), the left
 * side in orientation 0. Its axis runs at u = (W1 + W2)/4 from the straight
 * side, so that the midpoint of the slanted side lies at u too. The
 * orientation is a computed key ("calc.orientation"); no handle changes it.
 */
class ListenerAreaRightTrapezium : public ListenerAreaTrapezoid
{
    Q_OBJECT

public:
    ListenerAreaRightTrapezium(ListenerObjectsModel *model, const QSqlRecord &record);

    //! 1 with the straight side on the right, 0 with it on the left.
    int orientation();

protected:
    void placeSides(Shape &shape) override;
    //! round(width r): a row narrower than half a point spacing holds no point.
    long rowPointCount(double width, double resolution) const override;
    void reshape(Shape &shape, int index, const QPointF &point) override;
    //! "l_total" and "orientation".
    QVariant calculatedValue(const QString &name) override;
    //! Every name but "l_total" is taken as "orientation".
    WriteResult writeCalculatedValue(const QString &name, const QVariant &value) override;
    QSize shapeIconSize() const override;
    void drawShapeIcon(QPainter &painter) const override;
};

} // namespace Tebil
