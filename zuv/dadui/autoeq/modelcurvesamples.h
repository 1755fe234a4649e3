#pragma once

#include "tebik/config/frequencygrid.h"

#include <QList>

class QwtPlotCurve;

namespace Tebil {
namespace Dad {
struct AutoEqCurves;
}
} // namespace Tebil

namespace Zuv {
namespace Dad {

//! The curve gets one point per value on the grid's bins (at most its bin count): frequency in Hz, level in dB.
void setDbCurveSamples(QwtPlotCurve *curve, const QList<double> &values, const Tebik::FrequencyGrid &grid);
//! The model curve of the automatic-EQ curves, in dB over their grid.
void setModelCurveSamples(QwtPlotCurve *curve, const Tebil::Dad::AutoEqCurves &curves);

} // namespace Dad
} // namespace Zuv
