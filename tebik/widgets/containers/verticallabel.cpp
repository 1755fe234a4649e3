/*
 * Transposes QLabel's size hints and paints the text to match, turned by 270 degrees.
 */
#include "tebik/widgets/containers/verticallabel.h"

#include <QPainter>

namespace Tebik {

QSize VerticalLabel::sizeHint() const
{
    return QLabel::sizeHint().transposed();
}

QSize VerticalLabel::minimumSizeHint() const
{
    return QLabel::minimumSizeHint().transposed();
}

void VerticalLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // With the origin in the bottom-left corner, rotated x runs upward and y rightward, so the
    // text rectangle swaps height and width.
    painter.translate(0, height());
    painter.rotate(270);
    painter.drawText(QRect(0, 0, height(), width()), int(alignment()), text());
}

} // namespace Tebik
