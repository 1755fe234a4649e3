#pragma once
// The base of every response plot: a Qwt plot with a grid and one uniform way
// of adding curves, curves that leave legends while hidden, a curve drawn with
// gaps where its data is NaN, and the fixed scale divisions of frequency and
// phase axes.

#include <QColor>
#include <QPointF>
#include <QVector>

#include <qwt_plot.h>
#include <qwt_plot_curve.h>
#include <qwt_scale_div.h>
#include <qwt_scale_draw.h>

class QwtPlotGrid;

namespace Tebik {

class CurvePlotCurve;

class CurvePlot : public QwtPlot
{
    Q_OBJECT
    Q_PROPERTY(QColor gridColor READ gridColor WRITE setGridColor)
public:
    CurvePlot(QWidget *parent, const QString &xTitle, const QString &yTitle);
    ~CurvePlot() override;

    //! The curve belongs to the plot. Curves added with an empty title stay
    //! out of legends.
    CurvePlotCurve *addCurve(const QPen &pen, const QString &title);

    QColor gridColor() const;
    //! Cosmetic solid pen for major and minor lines alike; no replot.
    void setGridColor(const QColor &color);

    QwtPlotGrid *grid() const { return m_grid; }

private:
    QwtPlotGrid *m_grid;
};

class CurvePlotCurve : public QwtPlotCurve
{
public:
    using QwtPlotCurve::QwtPlotCurve;
    void setVisible(bool on) override;
    QList<QwtLegendData> legendData() const override;
    //! A line at least two pixels wide, which covers whole rows of pixels and so shows the curve's colour.
    QwtGraphic legendIcon(int index, const QSizeF &size) const override;
};

//! Serves series whose missing values are NaN in y: every run of numbers is
//! drawn on its own, NaN samples leave a gap.
class GappedQwtPlotCurve : public QwtPlotCurve
{
public:
    using QwtPlotCurve::QwtPlotCurve;
    void setVisible(bool on) override;
    QList<QwtLegendData> legendData() const override;
    QwtGraphic legendIcon(int index, const QSizeF &size) const override;

protected:
    void drawCurve(QPainter *painter, int style, const QwtScaleMap &xMap, const QwtScaleMap &yMap,
                   const QRectF &canvasRect, int from, int to) const override;
};

//! The curve owns the new series data; its bounding rectangle ignores NaN samples.
void setGappedSamples(QwtPlotCurve *curve, const QVector<QPointF> &points);

/*!
 * A scale that thins out its labels where its length is too short for all
 * of them: from the lowest major tick up, a label that would run into the
 * one before it is left out, whatever the scale's orientation.
 */
class SparseLabelScaleDraw : public QwtScaleDraw
{
public:
    SparseLabelScaleDraw() = default;

    //! The major ticks that get a label at the scale's present length, from the lowest up.
    QList<double> labelledTicks(const QFont &font) const;

protected:
    void drawLabel(QPainter *painter, double value) const override;
};

//! Labels whole kilohertz as "20k", everything else as a plain number.
class FrequencyScaleDraw : public SparseLabelScaleDraw
{
public:
    FrequencyScaleDraw() = default;
    QwtText label(double value) const override;
};

/*!
 * Labels decibel values as "+6", "-12" and, with the zero label on, 0 as
 * "0 dB" in the zero colour (the scale's text colour while it is invalid).
 */
class DecibelScaleDraw : public QwtScaleDraw
{
public:
    DecibelScaleDraw() = default;

    bool zeroLabel() const { return mZeroLabel; }
    void setZeroLabel(bool on);
    QColor zeroColour() const { return mZeroColour; }
    void setZeroColour(const QColor &colour);

    QwtText label(double value) const override;

private:
    bool mZeroLabel = true;
    QColor mZeroColour;
};

//! A scale of ticks and labels only: meters beside it stand in for the backbone.
class NoBackboneScaleDraw : public QwtScaleDraw
{
public:
    NoBackboneScaleDraw() { enableComponent(QwtAbstractScaleDraw::Backbone, false); }
};

/*!
 * Major ticks from lower every step up to upper; medium ticks dividing each
 * step into medium + 1 parts, minor ticks dividing each medium part into
 * minor + 1 parts, none where a coarser tick lies.
 */
QwtScaleDiv makeScaleDiv(double lower, double upper, double step, int medium, int minor);

QwtScaleDiv frequencyScaleDiv();
QwtScaleDiv frequencyScaleDivFrom100();
QwtScaleDiv frequencyScaleDivTo(double upper);
QwtScaleDiv phaseScaleDiv();

} // namespace Tebik
