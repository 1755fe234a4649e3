#include "zuv/tools/measurementimportcurveplot.h"

#include <qwt_plot_curve.h>
#include <qwt_scale_engine.h>

#include <QVector>

MeasurementImportCurvePlot::MeasurementImportCurvePlot(QWidget *parent)
    : QwtPlot(parent)
    , mCurve(new QwtPlotCurve)
{
    setAxisScaleEngine(QwtPlot::xBottom, new QwtLogScaleEngine);
    setAxisTitle(QwtPlot::xBottom, tr("Frequency [Hz]"));
    setAxisTitle(QwtPlot::yLeft, tr("Level [dB]"));
    mCurve->setRenderHint(QwtPlotItem::RenderAntialiased);
    mCurve->attach(this);
}

void MeasurementImportCurvePlot::setCurve(const QList<double> &x, const QList<double> &y)
{
    // The 0 Hz bin has no place on a logarithmic axis.
    QVector<double> xs;
    QVector<double> ys;
    for (int i = 0; i < x.size() && i < y.size(); ++i) {
        if (x[i] > 0.0) {
            xs.append(x[i]);
            ys.append(y[i]);
        }
    }
    mCurve->setSamples(xs, ys);
    replot();
}
