#include "zuv/dadui/autoeq/highlightablecurveplot.h"

#include "tebik/widgets/guihelpers.h"
#include "tebik/widgets/plots/plotaccessories.h"

#include <qwt_plot_canvas.h>
#include <qwt_plot_curve.h>

namespace Zuv {
namespace Dad {

HighlightableCurvePlot::HighlightableCurvePlot(QWidget *parent)
    : Tebik::EqGui(parent)
    // The plot deletes its attached items itself.
    , mLegend(new Tebik::HideableLegend(this, false))
{
    // What the application's style sheet sets, for plots shown without it.
    setFontColor(Qt::white);
    QColor background(3, 21, 27);
    background.setAlphaF(0.7);
    setFontBackground(background);
    applyMainCurvePen();
    canvas()->setMouseTracking(true);
    connect(mLegend, &Tebik::HideableLegend::hoveredItemChanged, this, &HighlightableCurvePlot::onLegendHoverChanged);
}

HighlightableCurvePlot::~HighlightableCurvePlot() = default;

QwtPlotCurve *HighlightableCurvePlot::addHighlightableCurve(const QPen &pen, const QString &title, bool onLeftAxis)
{
    const QPen faded = Tebik::fadedPen(pen);
    QwtPlotCurve *curve = addCurve(faded, title);
    curve->setYAxis(onLeftAxis ? QwtPlot::yLeft : QwtPlot::yRight);
    mPens.insert(curve, CurvePens{faded, pen, curve});
    return curve;
}

void HighlightableCurvePlot::setCurvePen(QwtPlotCurve *curve, const QPen &pen)
{
    const QPen faded = Tebik::fadedPen(pen);
    mPens.insert(curve, CurvePens{faded, pen, curve});
    curve->setPen(faded);
}

QPen HighlightableCurvePlot::fullPen(const QwtPlotItem *item) const
{
    if (item == mainCurve())
        return mainPen();
    return mPens.value(item).full;
}

QPen HighlightableCurvePlot::fadedPenOf(const QwtPlotItem *item) const
{
    if (item == mainCurve())
        return Tebik::fadedPen(mainPen());
    return mPens.value(item).faded;
}

QColor HighlightableCurvePlot::fontColor() const
{
    return mLegend->textPen().color();
}

void HighlightableCurvePlot::setFontColor(const QColor &colour)
{
    mLegend->setTextPen(QPen(colour));
}

QBrush HighlightableCurvePlot::fontBackground() const
{
    return mLegend->backgroundBrush();
}

void HighlightableCurvePlot::setFontBackground(const QBrush &brush)
{
    mLegend->setBackgroundBrush(brush);
}

void HighlightableCurvePlot::onLegendHoverChanged(QwtPlotItem *hovered, QwtPlotItem *unhovered)
{
    if (hovered == mainCurve())
        mainCurve()->setPen(mainPen());
    else if (mPens.contains(hovered))
        mPens.value(hovered).curve->setPen(mPens.value(hovered).full);
    if (unhovered == mainCurve())
        mainCurve()->setPen(Tebik::fadedPen(mainPen()));
    else if (mPens.contains(unhovered))
        mPens.value(unhovered).curve->setPen(mPens.value(unhovered).faded);
    replot();
}

void HighlightableCurvePlot::applyMainCurvePen()
{
    mainCurve()->setPen(Tebik::fadedPen(mainPen()));
}

} // namespace Dad
} // namespace Zuv
