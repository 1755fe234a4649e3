/*
 * Widens a Qwt scale to a reserved label size, so the layout doesn't depend on the range shown.
 * The reserved width is measured per font; extent() uses it for an upright scale, and
 * keepRoomForCoordinateLabels() uses half of it at both ends of a plot's bottom axis.
 */
#include "zuv/dadui/coordinatescaledraw.h"

#include <qwt_plot.h>
#include <qwt_scale_widget.h>

#include <algorithm>
#include <cmath>

namespace Zuv {
namespace Dad {

double CoordinateScaleDraw::reservedLabelWidth(const QFont &font) const
{
    // Digits of a proportional font differ in width: the widest of each makes the reserved label.
    double pattern = 1111.0;
    // With two decimals the pattern becomes 1111.11, and the digits 1 to 9 then measure -1111.11
    // up to -9999.99.
    for (int decimal = 1; decimal <= mDecimals; ++decimal)
        pattern += std::pow(10.0, -decimal);
    double widest = 0.0;
    for (int digit = 1; digit <= 9; ++digit)
        widest = std::max(widest, labelSize(font, -pattern * digit).width());
    return widest;
}

double CoordinateScaleDraw::extent(const QFont &font) const
{
    const double shown = QwtScaleDraw::extent(font);
    if (orientation() != Qt::Vertical || !hasComponent(QwtAbstractScaleDraw::Labels))
        return shown;
    // Adds up the same parts as the base extent, so both totals compare like for like.
    double reserved = reservedLabelWidth(font) + spacing();
    if (hasComponent(QwtAbstractScaleDraw::Ticks))
        reserved += maxTickLength();
    if (hasComponent(QwtAbstractScaleDraw::Backbone))
        reserved += std::max(1, penWidth());
    return std::max(shown, reserved);
}

void keepRoomForCoordinateLabels(QwtPlot *plot)
{
    QwtScaleWidget *axis = plot->axisWidget(QwtPlot::xBottom);
    const auto *draw = dynamic_cast<const CoordinateScaleDraw *>(axis->scaleDraw());
    if (!draw || !draw->hasComponent(QwtAbstractScaleDraw::Labels))
        return;
    const int half = int(std::ceil(draw->reservedLabelWidth(axis->font()) / 2.0));
    axis->setMinBorderDist(half, half);
}

} // namespace Dad
} // namespace Zuv
