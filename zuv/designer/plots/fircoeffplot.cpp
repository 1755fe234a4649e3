#include "zuv/designer/plots/fircoeffplot.h"

#include "zuv/designer/plots/curveplotpicker.h"

#include "tebik/widgets/plots/curvestyle.h"
#include "tebik/widgets/plots/plotaccessories.h"

#include <QDebug>

#include <qwt_scale_engine.h>

FirCoeffPlot::FirCoeffPlot(QWidget *parent)
    : PlotGroupPlot(tr("amplitude"), false, parent)
    , mAdjuster(new Tebik::AxisAdjuster(QwtPlot::yLeft, -2, 2, 0.01, this))
    , mPicker(new CurvePlotPicker(canvas(), QStringLiteral(" ms"), 1, QString(), 2))
{
    setAxisScale(QwtPlot::yLeft, -1.1, 1.1);
    connect(mAdjuster, &Tebik::AxisAdjuster::limitsChanged, this, [this](double lo, double hi) {
        setAxisScale(QwtPlot::yLeft, lo, hi);
        replot();
    });
    setAxisScaleEngine(QwtPlot::xBottom, new QwtLinearScaleEngine(10));
    setAxisAutoScale(QwtPlot::xBottom, true);
    setAxisTitle(QwtPlot::xBottom, tr("time [ms]"));
    setAxisScaleDraw(QwtPlot::xBottom, new Tebik::SparseLabelScaleDraw);
}

FirCoeffPlot::~FirCoeffPlot() = default;

QList<Tebik::CurvePlotCurve *> FirCoeffPlot::extraCurveItems(const Tebil::FullCurveId &id)
{
    if (id.kind != Tebil::FullCurveId::Fir)
        return {};
    Tebik::CurvePlotCurve *window = addCurve(Tebil::firCoefficientPen(id), QString());
    mWindowItems.insert(id, window);
    return {window};
}

void FirCoeffPlot::setWindowSamples(const Tebil::FullCurveId &id, const QList<double> &x, const QList<double> &y)
{
    Tebik::CurvePlotCurve *window = mWindowItems.value(id);
    if (!window) {
        qWarning() << "Setting window samples ignored: no window curve for" << id.toString();
        return;
    }
    showSamplesOrHide(window, x, y, y.isEmpty());
    replot();
}
