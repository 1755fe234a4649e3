#pragma once

#include "zuv/designer/plots/plotgroupplot.h"

class CurvePlotPicker;

namespace Tebik {
class AxisAdjuster;
class EmptyRoomHint;
} // namespace Tebik

/*!
 * The "FIR Coeffs" plot: FIR coefficients over time in ms on a linear axis,
 * each FIR curve with a thin second curve of its window. The vertical range
 * is edited on the axis and not stored. While it shows no output's FIR,
 * its canvas says why and how to get one.
 */
class FirCoeffPlot : public PlotGroupPlot
{
    Q_OBJECT

public:
    explicit FirCoeffPlot(QWidget *parent = nullptr);
    ~FirCoeffPlot() override;

    void setCurveSamples(const Tebil::FullCurveId &id, const QList<double> &x, const QList<double> &y) override;
    //! Empty y hides the id's window item, any other samples show it.
    void setWindowSamples(const Tebil::FullCurveId &id, const QList<double> &x, const QList<double> &y);

    //! Whether some output of the preset uses a FIR filter, which decides what the empty canvas says.
    void setFirInUse(bool inUse);
    //! The sentence on the canvas while no FIR curve is shown.
    const Tebik::EmptyRoomHint *emptyHint() const { return mEmptyHint; }

    //! The window item of a FIR id; null for other ids.
    Tebik::CurvePlotCurve *windowItem(const Tebil::FullCurveId &id) const { return mWindowItems.value(id); }
    Tebik::AxisAdjuster *axisAdjuster() const { return mAdjuster; }
    CurvePlotPicker *picker() const { return mPicker; }

protected:
    QList<Tebik::CurvePlotCurve *> extraCurveItems(const Tebil::FullCurveId &id) override;
    void curveVisibilityChanged(const Tebil::FullCurveId &id, bool visible) override;

private:
    void updateEmptyHint();

    Tebik::AxisAdjuster *mAdjuster;
    CurvePlotPicker *mPicker;
    QHash<Tebil::FullCurveId, Tebik::CurvePlotCurve *> mWindowItems;
    Tebik::EmptyRoomHint *mEmptyHint;
    bool mFirInUse = false;
};
