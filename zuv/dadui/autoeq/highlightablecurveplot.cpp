/*
 * Switches curves between a faded and a full pen as the legend reports hovering. A pen given by a
 * caller is first adjusted for contrast on the legend, and both drawn pens come from the adjusted
 * one. The given pen is kept beside them, so a change of the legend's colours can repeat the
 * adjustment from the start. The EQ sum curve has no entry in the pen table; its pens are derived
 * from mainPen() whenever they are needed.
 */
#include "zuv/dadui/autoeq/highlightablecurveplot.h"

#include "tebik/widgets/guihelpers.h"
#include "tebik/widgets/plots/plotaccessories.h"
#include "tebik/widgets/style/contrast.h"

#include <qwt_plot_canvas.h>
#include <qwt_plot_curve.h>

namespace Zuv {
namespace Dad {

namespace {

//! What a graphic needs to be seen on its ground, as a legend's swatch on the legend's.
constexpr double kReadableSwatch = 3.0;
constexpr int kSwatchSteps = 10;

} // namespace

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
    // A virtual call made while the base class is being constructed cannot reach this class's
    // override, so the sum curve is faded here.
    applyMainCurvePen();
    // Without tracking, Qt delivers mouse moves only while a button is held, and hovering would go
    // unnoticed.
    canvas()->setMouseTracking(true);
    connect(mLegend, &Tebik::HideableLegend::hoveredItemChanged, this, &HighlightableCurvePlot::onLegendHoverChanged);
}

HighlightableCurvePlot::~HighlightableCurvePlot() = default;

QwtPlotCurve *HighlightableCurvePlot::addHighlightableCurve(const QPen &pen, const QString &title, bool onLeftAxis)
{
    const QPen full = readableOnTheLegend(pen);
    const QPen faded = Tebik::fadedPen(full);
    QwtPlotCurve *curve = addCurve(faded, title);
    curve->setYAxis(onLeftAxis ? QwtPlot::yLeft : QwtPlot::yRight);
    mPens.insert(curve, CurvePens{faded, full, pen, curve});
    return curve;
}

// Replaces the curve's table entry and draws it faded at once, even if it is hovered at that
// moment. There is no replot here; callers do that.
void HighlightableCurvePlot::setCurvePen(QwtPlotCurve *curve, const QPen &pen)
{
    const QPen full = readableOnTheLegend(pen);
    const QPen faded = Tebik::fadedPen(full);
    mPens.insert(curve, CurvePens{faded, full, pen, curve});
    curve->setPen(faded);
}

QPen HighlightableCurvePlot::readableOnTheLegend(const QPen &pen) const
{
    // The swatch draws the curve's faded pen on the legend's opaque ground: a dark colour there (a plain blue on
    // the near-black ground) was barely seen. It is taken towards the legend's text until its swatch reads.
    QColor ground = mLegend->backgroundBrush().color();
    // The background may be translucent, like the 0.7 set in the constructor; contrast is measured
    // as if it were solid.
    ground.setAlpha(255);
    const QColor requested = pen.color();
    QPen readable = pen;
    // Each pass tests the pen left by the one before, so a pen that already reads comes back
    // unchanged. With a black pen and white text, step 1 tests black and mixes in 10 % white, step
    // 2 tests that and moves on to 20 %. Step 10 reaches the text colour itself, which is returned
    // untested.
    for (int step = 1; step <= kSwatchSteps; ++step) {
        const QColor swatch = Tebik::composedOver(Tebik::fadedPen(readable).color(), ground);
        if (Tebik::contrastRatio(swatch, ground) >= kReadableSwatch)
            break;
        QColor towards = mLegend->textPen().color();
        towards.setAlphaF(double(step) / kSwatchSteps);
        // The mix starts from the requested colour, not the last result, so the share of text
        // colour is exactly step / 10. Opacity is left out of the blend and put back afterwards.
        QColor opaque = requested;
        opaque.setAlpha(255);
        QColor colour = Tebik::composedOver(towards, opaque);
        colour.setAlphaF(requested.alphaF());
        readable.setColor(colour);
    }
    return readable;
}

void HighlightableCurvePlot::followTheLegendGround()
{
    // A copy, because setCurvePen() writes to mPens during the loop.
    const QList<CurvePens> pens = mPens.values();
    for (const CurvePens &p : pens)
        setCurvePen(p.curve, p.requested);
}

QPen HighlightableCurvePlot::fullPen(const QwtPlotItem *item) const
{
    if (item == mainCurve())
        return mainPen();
    // An item that is not in the table gets a default-constructed pen.
    return mPens.value(item).full;
}

QPen HighlightableCurvePlot::givenPen(const QwtPlotItem *item) const
{
    return mPens.value(item).requested;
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
    followTheLegendGround();
}

QBrush HighlightableCurvePlot::fontBackground() const
{
    return mLegend->backgroundBrush();
}

void HighlightableCurvePlot::setFontBackground(const QBrush &brush)
{
    mLegend->setBackgroundBrush(brush);
    followTheLegendGround();
}

void HighlightableCurvePlot::onLegendHoverChanged(QwtPlotItem *hovered, QwtPlotItem *unhovered)
{
    // Null and unknown items match neither branch and are passed over. The unhovered item comes
    // second, and one replot serves both changes.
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
