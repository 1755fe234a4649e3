#include "zuv/tools/measurementimportcurveplot.h"

#include "tebik/widgets/plots/curvestyle.h"

#include <qwt_scale_engine.h>

#include <QVector>

MeasurementImportCurvePlot::MeasurementImportCurvePlot(QWidget *parent)
    : Tebik::CurvePlot(parent, tr("frequency [Hz]"), tr("sensitivity [dB]"))
    , mCurve(addCurve(Tebil::curvePen(Tebil::FullCurveId{Tebil::FullCurveId::Sum, Tebil::FullCurveId::Input, 0}),
                      QString()))
{
    setAxisScaleEngine(QwtPlot::xBottom, new QwtLogScaleEngine(10));
    setAxisScaleDiv(QwtPlot::xBottom, Tebik::frequencyScaleDiv());
    setAxisScaleDraw(QwtPlot::xBottom, new Tebik::FrequencyScaleDraw);
    setAxisScale(QwtPlot::yLeft, 70, 130);
    replot();
}

const QwtPlotCurve *MeasurementImportCurvePlot::curve() const
{
    return mCurve;
}

void MeasurementImportCurvePlot::setSamples(const QList<double> &frequencies, const QList<double> &levels)
{
    QVector<double> xs;
    QVector<double> ys;
    for (int i = 0; i < frequencies.size() && i < levels.size(); ++i) {
        if (frequencies[i] > 0.0) {
            xs.append(frequencies[i]);
            ys.append(levels[i]);
        }
    }
    mCurve->setSamples(xs, ys);
    replot();
}
