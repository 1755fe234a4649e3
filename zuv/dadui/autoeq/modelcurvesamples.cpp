/*
 * Turns linear curve values into plot points: levels become 20 log10 of the value, frequencies
 * come from the grid's angular step, and the model-curve variant only picks the list and grid to
 * convert.
 */
#include "zuv/dadui/autoeq/modelcurvesamples.h"

#include "zuv/dad/autoeq/transformedlist.h"

#include "tebil/scenario/scenariosimulation.h"

#include <QVector>

#include <qwt_plot_curve.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace Zuv {
namespace Dad {

void setDbCurveSamples(QwtPlotCurve *curve, const QList<double> &values, const Tebik::FrequencyGrid &grid)
{
    const QList<double> levels = transformedList(std::vector<double>(values.cbegin(), values.cend()),
                                                 [](double value) { return 20.0 * std::log10(value); });
    const int count = int(std::min<quint64>(quint64(levels.size()), grid.points));
    QVector<double> x(count);
    QVector<double> y(count);
    for (int i = 0; i < count; ++i) {
        // Angular step over 2 pi gives Hz: a step of 62.83 puts bin 1 at 10 Hz.
        x[i] = i * grid.angularStep * 0.5 / M_PI;
        y[i] = levels.at(i);
    }
    curve->setSamples(x, y);
}

void setModelCurveSamples(QwtPlotCurve *curve, const Tebil::Dad::AutoEqCurves &curves)
{
    setDbCurveSamples(curve, curves.modelCurve, curves.grid);
}

} // namespace Dad
} // namespace Zuv
