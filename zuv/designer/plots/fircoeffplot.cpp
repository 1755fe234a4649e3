/*
 * Draws the coefficients of FIR curves over time, each with a companion curve for its window, and
 * puts a sentence on the canvas while no FIR curve is visible. extraCurveItems() fills the map
 * from FIR id to window item, which setWindowSamples() and updateEmptyHint() read, so a curve has
 * to be created before its window samples arrive. Whatever can change what is visible ends in
 * updateEmptyHint(), which decides the text afresh from the current state.
 */
#include "zuv/designer/plots/fircoeffplot.h"

#include "zuv/designer/plots/curveplotpicker.h"

#include "tebik/widgets/overlays/emptyroomhint.h"
#include "tebik/widgets/plots/curvestyle.h"
#include "tebik/widgets/plots/plotaccessories.h"

#include <QDebug>

#include <qwt_scale_engine.h>

FirCoeffPlot::FirCoeffPlot(QWidget *parent)
    : PlotGroupPlot(tr("amplitude"), false, parent)
    , mAdjuster(new Tebik::AxisAdjuster(QwtPlot::yLeft, -2, 2, 0.01, this))
    , mPicker(new CurvePlotPicker(canvas(), QStringLiteral(" ms"), 1, QString(), 2))
    , mEmptyHint(new Tebik::EmptyRoomHint(canvas(), [this] { return canvas()->rect(); }))
{
    setAxisScale(QwtPlot::yLeft, -1.1, 1.1);
    connect(mAdjuster, &Tebik::AxisAdjuster::limitsChanged, this, [this](double lo, double hi) {
        setAxisScale(QwtPlot::yLeft, lo, hi);
        replot();
    });
    // Time starts at 0, which a logarithmic axis cannot show, so this axis gets a linear engine.
    // Autoscaling then lets it follow the length and delay of the filter.
    setAxisScaleEngine(QwtPlot::xBottom, new QwtLinearScaleEngine(10));
    setAxisAutoScale(QwtPlot::xBottom, true);
    setAxisTitle(QwtPlot::xBottom, tr("time [ms]"));
    setAxisScaleDraw(QwtPlot::xBottom, new Tebik::SparseLabelScaleDraw);
    updateEmptyHint();
}

FirCoeffPlot::~FirCoeffPlot() = default;

QList<Tebik::CurvePlotCurve *> FirCoeffPlot::extraCurveItems(const Tebil::FullCurveId &id)
{
    if (id.kind != Tebil::FullCurveId::Fir)
        return {};
    Tebik::CurvePlotCurve *window = addCurve(Tebil::firCoefficientPen(id), QString());
    // Only FIR ids enter the map, so updateEmptyHint() can take its keys as the list of FIR
    // curves.
    mWindowItems.insert(id, window);
    return {window};
}

void FirCoeffPlot::setFirInUse(bool inUse)
{
    mFirInUse = inUse;
    updateEmptyHint();
}

void FirCoeffPlot::setCurveSamples(const Tebil::FullCurveId &id, const QList<double> &x, const QList<double> &y)
{
    // The base class goes first: the hint is chosen from the visibility of the items as they are
    // after the samples are set.
    PlotGroupPlot::setCurveSamples(id, x, y);
    if (id.kind == Tebil::FullCurveId::Fir)
        updateEmptyHint();
}

void FirCoeffPlot::curveVisibilityChanged(const Tebil::FullCurveId &id, bool)
{
    if (id.kind == Tebil::FullCurveId::Fir)
        updateEmptyHint();
}

void FirCoeffPlot::updateEmptyHint()
{
    // Without a FIR on any output a ticked FIR curve draws only the unit pulse standing in for one: the canvas
    // says so over it as well.
    if (!mFirInUse) {
        mEmptyHint->setText(tr("No output uses a FIR filter: set an output's FIR to Generated or Imported on the "
                               "Crossover tab to see its coefficients here."));
        return;
    }
    // The coefficient curve decides, not its window item: one visible FIR curve is enough to clear
    // the text.
    for (auto it = mWindowItems.cbegin(); it != mWindowItems.cend(); ++it) {
        if (const Tebik::CurvePlotCurve *fir = curveItem(it.key()); fir && fir->isVisible()) {
            mEmptyHint->setText(QString());
            return;
        }
    }
    mEmptyHint->setText(tr("Tick an output's FIR curve in the list to see its coefficients here."));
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
