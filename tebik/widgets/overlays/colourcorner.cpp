/*
 * Paints a triangle over the top-left half of the widget, its colour fading along the diagonal.
 */
#include "tebik/widgets/overlays/colourcorner.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPolygonF>

namespace Tebik {

ColourCorner::ColourCorner(QWidget *parent)
    : QWidget(parent)
{
}

void ColourCorner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // The slanted edge crosses the diagonal at 0.5, the fade ends at 0.7: about 29% of the opacity
    // remains there.
    QLinearGradient gradient(QPointF(0, 0), QPointF(0.7 * width(), 0.7 * height()));
    gradient.setColorAt(0, mColour);
    gradient.setColorAt(1, Qt::transparent);
    painter.setBrush(gradient);
    painter.drawPolygon(QPolygonF({QPointF(0, 0), QPointF(width(), 0), QPointF(0, height())}));
}

} // namespace Tebik
