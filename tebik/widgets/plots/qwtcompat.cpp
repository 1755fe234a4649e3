#include "qwtcompat.h"

#include <qwt_plot_layout.h>

namespace Tebik::QwtCompat {

void setAlignCanvasToScales(QwtPlot *plot, bool on)
{
    plot->plotLayout()->setAlignCanvasToScales(on);
}

void setCanvasMargin(QwtPlot *plot, int margin, int axis)
{
    plot->plotLayout()->setCanvasMargin(margin, axis);
}

} // namespace Tebik::QwtCompat
