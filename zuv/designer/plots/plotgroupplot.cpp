/*
 * Manages the curve items of one logarithmic frequency plot, addressed by curve id. createCurves()
 * has to run first: it registers a main item per id, plus any extra items that belong to it. After
 * that setCurveSamples() feeds the main item alone, while setVisibleCurves() switches the main and
 * extra items of an id together. Changes to samples, visibility or frequency range each end in a
 * replot. The last functions are neutral defaults for the extra items, the visibility notice and
 * the canvas size that the shared code asks for.
 */
#include "zuv/designer/plots/plotgroupplot.h"

#include "tebik/widgets/plots/curvestyle.h"
#include "tebik/widgets/plots/plotaccessories.h"
#include "tebik/widgets/plots/qwtcompat.h"

#include <QDebug>

#include <qwt_scale_engine.h>
#include <qwt_scale_widget.h>

#include <algorithm>
#include <cmath>

namespace {

//! Below this a plot shows too little of its curves, whatever its axes need.
constexpr int minimumPlotHeight = 100;

} // namespace

QVector<double> toPlotVector(const QList<double> &values)
{
    return QVector<double>(values.cbegin(), values.cend());
}

// Hiding leaves the old samples in the item; they are replaced only when the item is shown with
// new ones.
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
    // The plot takes ownership of the scale engine and the scale draws, so they are not deleted
    // here.
    setAxisScaleDraw(QwtPlot::xBottom, new Tebik::FrequencyScaleDraw);
    setAxisScaleDraw(QwtPlot::yLeft, new Tebik::SparseLabelScaleDraw);
    setAxisScaleDraw(QwtPlot::yRight, new Tebik::SparseLabelScaleDraw);
    Tebik::QwtCompat::setAxisShown(this, QwtPlot::yRight, rightAxis);
    // Down to the minimum hint, which leaves out the room for every tick label that Qwt's hints count.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

PlotGroupPlot::~PlotGroupPlot() = default;

void PlotGroupPlot::createCurves(const QList<Tebil::FullCurveId> &ids)
{
    for (const Tebil::FullCurveId &id : ids) {
        // A repeated id keeps its first item; a second one would replace it in mMainItems and
        // leave the earlier curve in the plot out of reach of setCurveSamples().
        if (mMainItems.contains(id)) {
            qWarning() << "Plot already has a curve for" << id.toString();
            continue;
        }
        Tebik::CurvePlotCurve *item = addCurve(Tebil::curvePen(id), Tebil::curveDisplayName(id));
        mMainItems.insert(id, item);
        // Transfer functions move to the right axis and get a fill only if the plot has that axis;
        // otherwise they share the left one.
        if (mRightAxis && id.isTransferFunction()) {
            item->setBrush(Tebil::curveBrush(id));
            item->setYAxis(QwtPlot::yRight);
        }
        mIds << id;
        mAllItems.insert(id, item);
        // Asked for after the main item is registered. The extras are filed under the same id,
        // which is how setVisibleCurves() reaches them.
        const QList<Tebik::CurvePlotCurve *> extras = extraCurveItems(id);
        for (Tebik::CurvePlotCurve *extra : extras)
            mAllItems.insert(id, extra);
    }
}

// Returns null after a warning that names the operation, so callers must test the result before
// using it.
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
    // Empty x values hide the curve. Any others also make it visible, whatever setVisibleCurves()
    // last set for this id.
    showSamplesOrHide(item, x, y, x.isEmpty());
    replot();
}

void PlotGroupPlot::setVisibleCurves(const QSet<Tebil::FullCurveId> &ids)
{
    // Walks the plot's own ids, so an id in the set that has no curve here is ignored without a
    // warning.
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
        // Reported once per id, after all its items have been switched, and not at all if none of
        // them changed.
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

QSize PlotGroupPlot::minimumSizeHint() const
{
    // Laid out on an area larger than any plot's: what lies beside the canvas and beside each vertical
    // scale is the same at every size.
    const QRectF area(0, 0, 10000, 10000);
    const Tebik::QwtCompat::LayoutRects probe = Tebik::QwtCompat::layoutRects(this, area);
    const QSize frame = size() - contentsRect().size();
    // Gives the room a part leaves free in the area, rounded up: a canvas of 9940.5 by 9950 leaves
    // 60 by 50.
    const auto beside = [&area](const QRectF &part) {
        return QSize(int(std::ceil(area.width() - part.width())), int(std::ceil(area.height() - part.height())));
    };
    const QSize room = beside(probe.canvas) + minimumCanvasSize() + frame;
    // The largest need wins. With 50 beside the canvas, no minimum canvas and a frame of 2, the
    // room is 52, so the height is 100 unless the upright axis titles need more.
    const int minimumHeight = std::max({minimumPlotHeight, room.height(), Tebik::uprightAxisTitlesHeight(this)});
    // Qwt's own height has room for every tick label; the labels thin out instead. Its width stays.
    const int minimumWidth =
        std::max({room.width(), CurvePlot::minimumSizeHint().width(), Tebik::lyingAxisTitlesWidth(this)});
    return QSize(minimumWidth, minimumHeight);
}

// Zero means that no canvas room is added to what the axes need, which leaves minimumPlotHeight as
// the lower bound for the height.
QSize PlotGroupPlot::minimumCanvasSize() const
{
    return QSize(0, 0);
}

void PlotGroupPlot::curveVisibilityChanged(const Tebil::FullCurveId &, bool)
{
}

QList<Tebik::CurvePlotCurve *> PlotGroupPlot::extraCurveItems(const Tebil::FullCurveId &)
{
    return {};
}
