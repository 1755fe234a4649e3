#include "stylableplotpicker.h"

namespace Tebik {

StylablePlotPicker::StylablePlotPicker(QWidget *canvas)
    : QwtPlotPicker(canvas)
{
    setTrackerMode(QwtPicker::AlwaysOn);
}

QwtText StylablePlotPicker::trackerTextF(const QPointF &pos) const
{
    QwtText text(trackerString(pos));
    text.setColor(mTextColor);
    text.setBackgroundBrush(mBackgroundBrush);
    return text;
}

} // namespace Tebik
