#pragma once
// The pointer rig of the plots, with what the hover label checks read back:
// what a plot's canvas draws without the widgets laid over it, and where a
// label's box lies.

#include "pointerrig.h"

#include "zuv/dadui/plotitemlabel.h"

#include <QImage>
#include <QRegion>

#include <qwt_plot.h>
#include <qwt_plot_canvas.h>

namespace DaduiTest {

using ZuvTest::Away;
using ZuvTest::kWaysAway;
using ZuvTest::nameOf;

class HoverRig : public ZuvTest::PointerRig
{
public:
    //! What the plot's canvas draws in the rectangle, without the widgets over it (strips, the picker's text).
    static QImage shown(QwtPlot *plot, const QRect &rect)
    {
        QImage image(rect.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        plot->canvas()->render(&image, QPoint(), QRegion(rect), QWidget::DrawWindowBackground);
        return image;
    }
    //! The label's box in canvas pixels, as it is drawn.
    static QRectF boxOf(const QwtPlot *plot, const Zuv::Dad::PlotItemLabel *label)
    {
        return label->labelBox(plot->canvasMap(QwtPlot::xBottom), plot->canvasMap(QwtPlot::yLeft),
                               plot->canvas()->font());
    }
};

} // namespace DaduiTest
