#include "zuv/designer/plots/plotgroupplot.h"

#include "tebik/widgets/plots/curvestyle.h"
#include "tebik/widgets/plots/qwtcompat.h"

#include <QDebug>

#include <qwt_scale_engine.h>

QVector<double> toPlotVector(const QList<double> &values)
{
    return QVector<double>(values.cbegin(), values.cend());
}

void showSamplesOrHide(Tebik::CurvePlotCurve *item, const QList<double> &x, const QList<double> &y, bool hide)
{
    if (hide) {
        item->setVisible(false);
        return;
    }
    item->setSamples(toPlotVector(x), toPlotVector(y));
    item->setVisible(true);
}

PlotGroupPlot::PlotGroupPlot(const QString &leftAxisTitle, bool rightAxis, QWidget *parent)
    : Tebik::CurvePlot(parent, tr("frequency [Hz]"), leftAxisTitle)
    , mRightAxis(rightAxis)
{
    setAxisScaleEngine(QwtPlot::xBottom, new QwtLogScaleEngine(10));
    setAxisScaleDiv(QwtPlot::xBottom, Tebik::frequencyScaleDiv());
    setAxisScaleDraw(QwtPlot::xBottom, new Tebik::FrequencyScaleDraw);
    Tebik::QwtCompat::setAxisShown(this, QwtPlot::yRight, rightAxis);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
}

PlotGroupPlot::~PlotGroupPlot() = default;

void PlotGroupPlot::createCurves(const QList<Tebil::FullCurveId> &ids)
{
    for (const Tebil::FullCurveId &id : ids) {
        if (mMainItems.contains(id)) {
            qWarning() << "Plot already has a curve for" << id.toString();
            continue;
        }
        Tebik::CurvePlotCurve *item = addCurve(Tebil::curvePen(id), Tebil::curveDisplayName(id));
        mMainItems.insert(id, item);
        if (mRightAxis && id.isTransferFunction()) {
            item->setBrush(Tebil::curveBrush(id));
            item->setYAxis(QwtPlot::yRight);
        }
        mIds << id;
        mAllItems.insert(id, item);
        const QList<Tebik::CurvePlotCurve *> extras = extraCurveItems(id);
        for (Tebik::CurvePlotCurve *extra : extras)
            mAllItems.insert(id, extra);
    }
}

Tebik::CurvePlotCurve *PlotGroupPlot::knownItem(const Tebil::FullCurveId &id, const char *operation) const
{
    Tebik::CurvePlotCurve *item = mMainItems.value(id);
    if (!item)
        qWarning() << operation << "ignored: no curve for" << id.toString();
    return item;
}

void PlotGroupPlot::setCurveSamples(const Tebil::FullCurveId &id, const QList<double> &x, const QList<double> &y)
{
    Tebik::CurvePlotCurve *item = knownItem(id, "Setting samples");
    if (!item)
        return;
    showSamplesOrHide(item, x, y, x.isEmpty());
    replot();
}

void PlotGroupPlot::setVisibleCurves(const QSet<Tebil::FullCurveId> &ids)
{
    for (const Tebil::FullCurveId &id : qAsConst(mIds)) {
        const bool visible = ids.contains(id);
        bool changed = false;
        const QList<Tebik::CurvePlotCurve *> items = mAllItems.values(id);
        for (Tebik::CurvePlotCurve *item : items) {
            if (item->isVisible() != visible) {
                item->setVisible(visible);
                changed = true;
            }
        }
        if (changed)
            curveVisibilityChanged(id, visible);
    }
    replot();
}

void PlotGroupPlot::setFrequencyRange(double upper)
{
    setAxisScaleDiv(QwtPlot::xBottom, Tebik::frequencyScaleDivTo(upper));
    replot();
}

void PlotGroupPlot::curveVisibilityChanged(const Tebil::FullCurveId &, bool)
{
}

QList<Tebik::CurvePlotCurve *> PlotGroupPlot::extraCurveItems(const Tebil::FullCurveId &)
{
    return {};
}
