/*
 * Draws plots whose curves leave the legend while hidden, breaks curves where samples are NaN, and
 * builds labels and tick divisions for frequency, decibel and phase scales. Both curve classes
 * share the same helpers: a change of visibility notifies the legend, which asks legendData again
 * and gets an empty list from a hidden curve. Gaps take two halves, setGappedSamples for a
 * bounding rectangle free of NaN and GappedQwtPlotCurve for splitting the line. The scale draws
 * choose and word labels, while the division functions fix where ticks lie.
 */
#include "curveplot.h"
#include "qwtcompat.h"

#include <QFontMetrics>
#include <QLocale>
#include <QPainter>
#include <QCoreApplication>
#include <QPen>

#include <qwt_graphic.h>
#include <qwt_legend_data.h>
#include <qwt_painter.h>
#include <qwt_plot_canvas.h>
#include <qwt_plot_grid.h>
#include <qwt_scale_widget.h>
#include <qwt_series_data.h>

#include <cmath>

namespace Tebik {

namespace {

QPen gridPen(const QColor &color)
{
    return QPen(QBrush(color), 0, Qt::SolidLine);
}

//! A line at least this wide covers whole rows of pixels where it crosses a swatch's middle.
constexpr double kSwatchLineWidth = 2.0;

/*!
 * The swatch of a curve shown as a line: Qwt's, with the line at least two
 * pixels wide. Antialiased, a thinner line across the swatch's middle falls
 * on two rows of pixels at half its colour each, and a faded curve's swatch
 * hardly stood out from the legend's ground. A swatch with a fill or a
 * symbol is Qwt's own.
 */
QwtGraphic lineSwatch(const QwtPlotCurve &curve, int index, const QSizeF &size)
{
    const QPen pen = curve.pen();
    // Each of these cases goes to Qwt's swatch. The qualified call is needed, since a virtual one
    // would come back through the legendIcon overrides into this function without end.
    if (!curve.testLegendAttribute(QwtPlotCurve::LegendShowLine) || curve.testLegendAttribute(QwtPlotCurve::LegendShowBrush)
        || curve.testLegendAttribute(QwtPlotCurve::LegendShowSymbol) || pen.style() == Qt::NoPen || size.isEmpty()
        || pen.widthF() >= kSwatchLineWidth)
        return curve.QwtPlotCurve::legendIcon(index, size);
    QwtGraphic graphic;
    graphic.setDefaultSize(size);
    graphic.setRenderHint(QwtGraphic::RenderPensUnscaled, true);
    QPainter painter(&graphic);
    painter.setRenderHint(QPainter::Antialiasing, curve.testRenderHint(QwtPlotItem::RenderAntialiased));
    QPen wide = pen;
    wide.setCapStyle(Qt::FlatCap);
    wide.setWidthF(kSwatchLineWidth);
    painter.setPen(wide);
    // At height 10 the middle is 5 and the pen covers 4 to 6, two whole rows; a pen of width 1
    // would cover 4.5 to 5.5, half of each.
    const double y = 0.5 * size.height();
    QwtPainter::drawLine(&painter, 0.0, y, size.width(), y);
    return graphic;
}

//! Samples are fixed at construction, so the NaN-free bounding rectangle is
//! computed once, on the first request.
class GappedQwtSeriesData : public QwtArraySeriesData<QPointF>
{
public:
    explicit GappedQwtSeriesData(const QVector<QPointF> &samples)
        : QwtArraySeriesData<QPointF>(samples)
    {
    }

    QRectF boundingRect() const override
    {
        if (!d_boundingRect.isValid()) {
            double left = 0, right = -1, top = 0, bottom = -1;
            bool any = false;
            for (const QPointF &p : d_samples) {
                if (std::isnan(p.y()))
                    continue;
                if (!any) {
                    left = right = p.x();
                    top = bottom = p.y();
                    any = true;
                    continue;
                }
                left = std::min(left, p.x());
                right = std::max(right, p.x());
                top = std::min(top, p.y());
                bottom = std::max(bottom, p.y());
            }
            if (any)
                d_boundingRect = QRectF(QPointF(left, top), QPointF(right, bottom));
        }
        return d_boundingRect;
    }
};

// The call names QwtPlotItem because the setVisible overrides lead here and a virtual call would
// recurse. legendChanged must come after it: legendData reads isVisible, and asked too early it
// would keep the entry of a curve being hidden.
void setVisibleAndNotify(QwtPlotItem *item, bool on)
{
    if (item->isVisible() == on)
        return;
    item->QwtPlotItem::setVisible(on);
    item->legendChanged();
}

} // namespace

CurvePlot::CurvePlot(QWidget *parent, const QString &xTitle, const QString &yTitle)
    : QwtPlot(parent)
    , m_grid(new QwtPlotGrid)
{
    m_grid->setPen(gridPen(QColor(100, 100, 100, 50)));
    m_grid->attach(this);
    QwtCompat::setAlignCanvasToScales(this, true);
    setAxisTitle(QwtPlot::xBottom, QwtText(xTitle));
    setAxisTitle(QwtPlot::yLeft, QwtText(yTitle));
    axisWidget(QwtPlot::xBottom)->setMargin(1);
    axisWidget(QwtPlot::yLeft)->setMargin(1);
    canvas()->setCursor(Qt::ArrowCursor);
}

// Runs before the QwtPlot destructor, so a grid deleted here can still detach itself from a living
// plot.
CurvePlot::~CurvePlot()
{
    // With auto-delete on, the plot's item dictionary deletes the grid.
    if (!autoDelete())
        delete m_grid;
}

CurvePlotCurve *CurvePlot::addCurve(const QPen &pen, const QString &title)
{
    auto *curve = new CurvePlotCurve(QString());
    curve->attach(this);
    curve->setPen(pen);
    // lineSwatch reads this hint for its own painter, and without LegendShowLine below it would
    // fall back to Qwt's swatch.
    curve->setRenderHint(QwtPlotItem::RenderAntialiased, true);
    curve->setLegendAttribute(QwtPlotCurve::LegendShowLine, true);
    if (!title.isEmpty())
        curve->setTitle(title);
    curve->show();
    return curve;
}

QColor CurvePlot::gridColor() const
{
    return m_grid->majorPen().color();
}

void CurvePlot::setGridColor(const QColor &color)
{
    m_grid->setPen(gridPen(color));
}

// The plot item's show() and hide() call this virtual too, so they also update the legend.
void CurvePlotCurve::setVisible(bool on)
{
    setVisibleAndNotify(this, on);
}

QList<QwtLegendData> CurvePlotCurve::legendData() const
{
    return isVisible() ? QwtPlotCurve::legendData() : QList<QwtLegendData>();
}

QwtGraphic CurvePlotCurve::legendIcon(int index, const QSizeF &size) const
{
    return lineSwatch(*this, index, size);
}

void GappedQwtPlotCurve::setVisible(bool on)
{
    setVisibleAndNotify(this, on);
}

QList<QwtLegendData> GappedQwtPlotCurve::legendData() const
{
    return isVisible() ? QwtPlotCurve::legendData() : QList<QwtLegendData>();
}

QwtGraphic GappedQwtPlotCurve::legendIcon(int index, const QSizeF &size) const
{
    return lineSwatch(*this, index, size);
}

// Ignores the style and draws each run of numbers with drawLines, both ends included. With samples
// 0 to 5 and NaN at 2 and 3, it draws 0 to 1 and 4 to 5; the second NaN finds no open run and
// draws nothing.
void GappedQwtPlotCurve::drawCurve(QPainter *painter, int, const QwtScaleMap &xMap, const QwtScaleMap &yMap,
                                   const QRectF &canvasRect, int from, int to) const
{
    if (testCurveAttribute(QwtPlotCurve::Fitted)) {
        // Qwt fits the whole series, whatever range was asked for.
        from = 0;
        to = int(dataSize()) - 1;
    }
    int runStart = -1;
    for (int i = from; i <= to; ++i) {
        if (std::isnan(sample(size_t(i)).y())) {
            if (runStart >= 0)
                drawLines(painter, xMap, yMap, canvasRect, runStart, i - 1);
            runStart = -1;
        } else if (runStart < 0) {
            runStart = i;
        }
    }
    if (runStart >= 0)
        drawLines(painter, xMap, yMap, canvasRect, runStart, to);
}

// The curve deletes its previous series, so pointers to that one go stale. The data alone makes no
// gaps; those come from the drawCurve of GappedQwtPlotCurve.
void setGappedSamples(QwtPlotCurve *curve, const QVector<QPointF> &points)
{
    curve->setData(new GappedQwtSeriesData(points));
}

// Cuts value / 1000 to a whole number and tests what is left: 20000 leaves 0 and gives "20k", 1500
// leaves 0.5 and gives "1500". Zero is excepted, or it would read "0k".
QwtText FrequencyScaleDraw::label(double value) const
{
    const double g = value / 1000;
    const auto n = static_cast<long long>(g);
    const double frac = g - double(n);
    if (frac >= 0 && frac < 0.001 && value != 0)
        return QwtText(QStringLiteral("%1k").arg(n));
    return QwtText(QStringLiteral("%1").arg(value, 0, 'g'));
}

QList<double> SparseLabelScaleDraw::labelledTicks(const QFont &font) const
{
    // A space's width between two labels keeps "10k" and "20k" apart as words, and "90" above "80" as two numbers.
    const int gap = QFontMetrics(font).horizontalAdvance(QLatin1Char(' '));
    QList<double> shown;
    QRect last;
    for (double value : scaleDiv().ticks(QwtScaleDiv::MajorTick)) {
        if (!scaleDiv().contains(value))
            continue;
        const QRect rect = boundingLabelRect(font, value);
        // Compared with the last label kept, not the last tick, so a dropped label does not push
        // out the next. If a space is 4 wide and the kept label ends at 20, one starting at 22 is
        // dropped and one starting at 40 stays.
        if (!shown.isEmpty() && rect.intersects(last.adjusted(-gap, -gap, gap, gap)))
            continue;
        shown << value;
        last = rect;
    }
    return shown;
}

void SparseLabelScaleDraw::drawLabel(QPainter *painter, double value) const
{
    // Exact comparison works because value comes from the same list of major ticks that
    // labelledTicks walks through.
    if (labelledTicks(painter->font()).contains(value))
        QwtScaleDraw::drawLabel(painter, value);
}

void DecibelScaleDraw::setZeroLabel(bool on)
{
    mZeroLabel = on;
    // Qwt caches label texts by value; without this the old zero label would still be drawn.
    invalidateCache();
}

void DecibelScaleDraw::setZeroColour(const QColor &colour)
{
    mZeroColour = colour;
    invalidateCache();
}

QwtText DecibelScaleDraw::label(double value) const
{
    if (mZeroLabel && std::abs(value) <= 1e-12) {
        QwtText text(QCoreApplication::translate("Tebik::DecibelScaleDraw", "0 dB"), QwtText::PlainText);
        if (mZeroColour.isValid())
            text.setColor(mZeroColour);
        return text;
    }
    const QString number = QLocale().toString(value, 'f', 0);
    return QwtText(value > 0 ? QStringLiteral("+%1").arg(number) : number, QwtText::PlainText);
}

namespace {

//! Every (n + 1)-th part of s from lower up to upper, leaving out the positions of the coarser ticks.
QList<double> scaleTicks(double lower, double upper, double s, int n)
{
    QList<double> ticks;
    // With a step of zero or below, or NaN, v would never pass upper and the loop would not end.
    if (!(s > 0) || n < 0)
        return ticks;
    const double part = s / (n + 1);
    for (long long k = 0;; ++k) {
        // Multiplied, not summed, so that no rounding error builds up.
        const double v = lower + double(k) * part;
        if (v > upper)
            break;
        if (k % (n + 1) != 0)
            ticks.append(v);
    }
    return ticks;
}

} // namespace

// Minor ticks divide the medium spacing, hence step / (medium + 1). From -20 to 20 by 10 with
// medium 1 and minor 4, majors lie at every 10, medium ticks at -15, -5, 5 and 15, and minor ticks
// at the whole numbers that are no multiple of 5. A step of zero gives no ticks.
QwtScaleDiv makeScaleDiv(double lower, double upper, double step, int medium, int minor)
{
    QList<double> majors;
    if (step > 0) {
        for (double v = lower; v <= upper; v += step)
            majors.append(v);
    }
    return QwtScaleDiv(lower, upper, scaleTicks(lower, upper, step / (medium + 1), minor),
                       scaleTicks(lower, upper, step, medium), majors);
}

QwtScaleDiv frequencyScaleDiv()
{
    QList<double> ticks[QwtScaleDiv::NTickTypes];
    ticks[QwtScaleDiv::MajorTick] = {20, 100, 1000, 10000, 20000};
    ticks[QwtScaleDiv::MediumTick] = {50, 500, 5000, 15000};
    ticks[QwtScaleDiv::MinorTick] = {20,   30,   40,   60,   70,   80,   90,   200,   300,   400,   600,  700,
                                     800,  900,  2000, 3000, 4000, 6000, 7000, 8000, 9000, 12000, 18000};
    return QwtScaleDiv(20, 20000, ticks);
}

// Has the ticks of frequencyScaleDiv from 100 up, so a change to one belongs in both.
QwtScaleDiv frequencyScaleDivFrom100()
{
    QList<double> ticks[QwtScaleDiv::NTickTypes];
    ticks[QwtScaleDiv::MajorTick] = {100, 1000, 10000, 20000};
    ticks[QwtScaleDiv::MediumTick] = {500, 5000, 15000};
    ticks[QwtScaleDiv::MinorTick] = {200,  300,  400,  600,  700,  800,  900,   2000,
                                     3000, 4000, 6000, 7000, 8000, 9000, 12000, 18000};
    return QwtScaleDiv(100, 20000, ticks);
}

QwtScaleDiv frequencyScaleDivTo(double upper)
{
    QList<double> medium;
    for (double v = 50; v < upper; v *= 10)
        medium << v;
    QList<double> major{20};
    // The strict comparison keeps upper from being listed twice: for 1000 the majors are 20, 100
    // and 1000.
    for (double v = 100; v < upper; v *= 10)
        major << v;
    major << upper;
    QList<double> minor;
    if (upper > 30) {
        double value = 30;
        double step = 10;
        while (value < upper) {
            if (!medium.contains(value) && !major.contains(value))
                minor << value;
            value += step;
            // The step grows tenfold at each power of ten: 30, 40 and on to 100 by 10, then 200,
            // 300 and on by 100. The test above leaves 50 and 500 to the medium list and 100 to
            // the major one.
            if (std::abs(value - 10 * step) <= 1e-12 * std::abs(10 * step))
                step *= 10;
        }
    }
    QList<double> ticks[QwtScaleDiv::NTickTypes];
    ticks[QwtScaleDiv::MajorTick] = major;
    ticks[QwtScaleDiv::MediumTick] = medium;
    ticks[QwtScaleDiv::MinorTick] = minor;
    return QwtScaleDiv(20, upper, ticks);
}

QwtScaleDiv phaseScaleDiv()
{
    QList<double> ticks[QwtScaleDiv::NTickTypes];
    ticks[QwtScaleDiv::MajorTick] = {-180, -90, 0, 90, 180};
    for (int v = -180; v <= 180; v += 10)
        ticks[QwtScaleDiv::MinorTick] << v;
    return QwtScaleDiv(-180, 180, ticks);
}

} // namespace Tebik
