/*
 * Keeps the two dB axes of the EQ plot in step: limits edited on the left axis come back through
 * setRelativeSplLimits(), which gives the right axis the same span around 0 dB.
 */
#include "zuv/dadui/autoeq/applyautoeqplot.h"

#include "tebik/widgets/plots/plotaccessories.h"
#include "tebik/widgets/plots/qwtcompat.h"

#include <qwt_interval.h>
#include <qwt_plot_canvas.h>
#include <qwt_plot_curve.h>

namespace Zuv {
namespace Dad {

ApplyAutoEqPlot::ApplyAutoEqPlot(QWidget *parent)
    : HighlightableCurvePlot(parent)
    , mAxisAdjuster(new Tebik::AxisAdjuster(QwtPlot::yLeft, -150.0, 50.0, 5.0, this))
{
    setYAxis(QwtPlot::yRight);
    phaseCurve()->setYAxis(QwtPlot::yRight);
    Tebik::QwtCompat::setAxisShown(this, QwtPlot::yRight, true);
    setRelativeSplLimits(-30.0, 10.0);
    setAxisTitle(QwtPlot::yLeft, tr("relative SPL [dB]"));
    setAxisTitle(QwtPlot::yRight, tr("gain [dB]"));
    mainCurve()->setTitle(tr("IIR EQ"));
    connect(mAxisAdjuster, &Tebik::AxisAdjuster::limitsChanged, this, &ApplyAutoEqPlot::setRelativeSplLimits);
}

ApplyAutoEqPlot::~ApplyAutoEqPlot() = default;

void ApplyAutoEqPlot::setRelativeSplLimits(double lo, double hi)
{
    mAxisAdjuster->setLimits(QwtInterval(lo, hi));
    setAxisScale(QwtPlot::yLeft, lo, hi);
    // Limits of -30 and 10 give a half span of 20, so the right axis runs from -20 to 20 and one
    // dB is equally tall on both.
    const double halfSpan = (hi - lo) / 2.0;
    setAxisScale(QwtPlot::yRight, -halfSpan, halfSpan);
    replot();
}

} // namespace Dad
} // namespace Zuv
