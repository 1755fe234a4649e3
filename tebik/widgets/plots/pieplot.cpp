/*
 * Turns values into whole-number spans and paints them as pie slices. The plot keeps the values
 * and brushes; a change to either runs recompute, which rewrites the marker's span list, and then
 * replots, so the marker only paints what was worked out before. Size takes a separate path:
 * resize and show events set the marker's diameter and offset without touching the spans.
 */
#include "pieplot.h"
#include "qwtcompat.h"

#include <QPainter>

#include <qwt_legend.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace Tebik {

namespace {
constexpr int fullCircle = 5760;
} // namespace

PieMarker::PieMarker()
    : QwtPlotItem(QwtText())
{
}

void PieMarker::draw(QPainter *painter, const QwtScaleMap &, const QwtScaleMap &, const QRectF &canvasRect) const
{
    if (slices.isEmpty())
        return;
    const QPoint topLeft(int(std::round(canvasRect.left())), int(std::round(canvasRect.top())));
    const QRect square(topLeft + offset, QSize(diameter, diameter));
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(pen);
    // Qt counts angles counter-clockwise from 3 o'clock, so -4320 sixteenths (-270 degrees) is 12
    // o'clock, and negative spans run clockwise.
    int start = 4320;
    for (const auto &slice : slices) {
        painter->save();
        painter->setBrush(slice.second);
        // A slice of span 0 is left out, its separator lines included.
        if (slice.first != 0)
            painter->drawPie(square, -start, -slice.first);
        painter->restore();
        start += slice.first;
    }
}

PiePlot::PiePlot(QWidget *parent)
    : QwtPlot(parent)
    , mMarker(new PieMarker)
{
    QwtCompat::setAlignCanvasToScales(this, true);
    insertLegend(new QwtLegend, QwtPlot::RightLegend);
    QwtCompat::setAxisShown(this, QwtPlot::yLeft, false);
    QwtCompat::setAxisShown(this, QwtPlot::xBottom, false);
    mMarker->attach(this);
}

void PiePlot::setSeparatorColor(const QColor &color)
{
    mMarker->pen = QPen(QBrush(color), 1, Qt::SolidLine);
}

void PiePlot::setSlices(const QList<Slice> &slices)
{
    mSlices = slices;
    while (mValues.size() < mSlices.size())
        mValues << 0.0;
    recompute();
    replot();
}

void PiePlot::setValues(const QList<double> &values)
{
    mValues = values;
    recompute();
    replot();
}

void PiePlot::recompute()
{
    mMarker->slices.clear();
    const double sum = std::accumulate(mValues.cbegin(), mValues.cend(), 0.0);
    // The pie stays empty for no values or a sum that is zero, negative or NaN, so the division
    // below has a positive divisor.
    if (mValues.isEmpty() || !(sum > 0))
        return;
    // Only the slices get spans: extra values count in the sum but have nothing to draw,
    // and their share of the circle stays empty.
    const int n = int(std::min(mSlices.size(), mValues.size()));
    std::vector<int> spans(static_cast<size_t>(n), 0);
    std::vector<std::pair<int, double>> fractions;
    int total = 0;
    double sliceShare = 0;
    for (int i = 0; i < n; ++i) {
        const double exact = fullCircle / sum * mValues.at(i);
        spans[size_t(i)] = int(exact);
        total += spans[size_t(i)];
        sliceShare += exact;
        fractions.emplace_back(i, exact - spans[size_t(i)]);
    }
    // Truncation can leave a few sixteenths over, which go one each to the largest fractions, ties
    // in list order. With three slices, values 1, 1, 5 give 822, 822 and 4114, two short of 5760,
    // so the first two become 823.
    std::stable_sort(fractions.begin(), fractions.end(),
                     [](const auto &a, const auto &b) { return a.second > b.second; });
    // The full circle when every value has a slice; otherwise only the share of the slices.
    const int rest = int(std::lround(sliceShare)) - total;
    for (int k = 0; k < rest && k < int(fractions.size()); ++k)
        ++spans[size_t(fractions[size_t(k)].first)];
    for (int i = 0; i < n; ++i)
        mMarker->slices << qMakePair(spans[size_t(i)], mSlices.at(i).first);
}

void PiePlot::setPieGeometry()
{
    const int w = width();
    const int h = height();
    // With a margin of 10, a 400 x 300 widget gets diameter 280 and offset (60, 10).
    mMarker->diameter = std::min(w, h) - 2 * mMargin;
    mMarker->offset = QPoint(int(std::lround((w - mMarker->diameter) * 0.5)),
                             int(std::lround((h - mMarker->diameter) * 0.5)));
}

void PiePlot::resizeEvent(QResizeEvent *event)
{
    setPieGeometry();
    QwtPlot::resizeEvent(event);
}

void PiePlot::showEvent(QShowEvent *event)
{
    setPieGeometry();
    QwtPlot::showEvent(event);
}

} // namespace Tebik
