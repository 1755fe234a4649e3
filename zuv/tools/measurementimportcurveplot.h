#pragma once

#include "tebik/widgets/plots/curveplot.h"

#include <QList>

/*!
 * The preview plot of a curve imported from a text file: sensitivity in dB
 * over a logarithmic frequency axis from 20 Hz to 20 kHz, 70 to 130 dB.
 */
class MeasurementImportCurvePlot : public Tebik::CurvePlot
{
    Q_OBJECT

public:
    explicit MeasurementImportCurvePlot(QWidget *parent = nullptr);

    //! Replaces the curve's points and redraws; points at or below 0 Hz have no place on the axis.
    void setSamples(const QList<double> &frequencies, const QList<double> &levels);
    //! The same as setSamples, under the name the curve import dialog knows.
    void setCurve(const QList<double> &x, const QList<double> &y) { setSamples(x, y); }

    const QwtPlotCurve *curve() const;

private:
    Tebik::CurvePlotCurve *mCurve;
};
