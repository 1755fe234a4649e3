#pragma once

#include <QList>

#include <qwt_plot.h>

class QwtPlotCurve;

/*!
 * The small preview plot of curve imports: one level curve in dB over a
 * logarithmic frequency axis.
 */
class MeasurementImportCurvePlot : public QwtPlot
{
    Q_OBJECT

public:
    explicit MeasurementImportCurvePlot(QWidget *parent = nullptr);

    //! Shows the levels \a y over the frequencies \a x; empty lists clear the plot.
    void setCurve(const QList<double> &x, const QList<double> &y);

    const QwtPlotCurve *curve() const { return mCurve; }

private:
    QwtPlotCurve *mCurve;
};
