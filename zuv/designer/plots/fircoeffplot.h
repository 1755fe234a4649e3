#pragma once

#include "zuv/designer/plots/plotgroupplot.h"

class CurvePlotPicker;

namespace Tebik {
class AxisAdjuster;
}

/*!
 * The "FIR Coeffs" plot: FIR coefficients over time in ms on a linear axis,
 * each FIR curve with a thin second curve of its window. The vertical range
 * is edited on the axis and not stored.
 */
class FirCoeffPlot : public PlotGroupPlot
{
    Q_OBJECT

public:
    explicit FirCoeffPlot(QWidget *parent = nullptr);
    ~FirCoeffPlot() override;

    //! Empty y hides the id's window item, any other samples show it.
    void setWindowSamples(const Tebil::FullCurveId &id, const QList<double> &x, const QList<double> &y);

    //! The window item of a FIR id; null for other ids.
    Tebik::CurvePlotCurve *windowItem(const Tebil::FullCurveId &id) const { return mWindowItems.value(id); }
    Tebik::AxisAdjuster *axisAdjuster() const { return mAdjuster; }
    CurvePlotPicker *picker() const { return mPicker; }

protected:
    QList<Tebik::CurvePlotCurve *> extraCurveItems(const Tebil::FullCurveId &id) override;

private:
    Tebik::AxisAdjuster *mAdjuster;
    CurvePlotPicker *mPicker;
    QHash<Tebil::FullCurveId, Tebik::CurvePlotCurve *> mWindowItems;
};
