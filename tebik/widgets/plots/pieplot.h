#pragma once
// A plot without axes that shows values as a pie of coloured slices, angles
// in whole sixteenths of a degree that always add up to the full circle.

#include <QBrush>
#include <QColor>
#include <QList>
#include <QPair>
#include <QPen>
#include <QPoint>

#include <qwt_plot.h>
#include <qwt_plot_item.h>

namespace Tebik {

class PieMarker : public QwtPlotItem
{
public:
    PieMarker();
    int rtti() const override { return QwtPlotItem::Rtti_PlotUserItem; }
    void draw(QPainter *painter, const QwtScaleMap &xMap, const QwtScaleMap &yMap,
              const QRectF &canvasRect) const override;

    //! (span in sixteenths of a degree, brush), drawn clockwise from 12 o'clock.
    QList<QPair<int, QBrush>> slices;
    int diameter = 300;
    //! Top-left of the pie's square relative to the canvas rectangle.
    QPoint offset{10, 10};
    QPen pen{QBrush(Qt::black), 1};
};

class PiePlot : public QwtPlot
{
    Q_OBJECT
    Q_PROPERTY(QColor separatorColor READ separatorColor WRITE setSeparatorColor)
public:
    using Slice = QPair<QBrush, QString>;

    explicit PiePlot(QWidget *parent = nullptr);

    //! Values missing for new slices become 0.
    void setSlices(const QList<Slice> &slices);
    void setValues(const QList<double> &values);
    const QList<double> &values() const { return mValues; }
    const PieMarker *marker() const { return mMarker; }

    QColor separatorColor() const { return mMarker->pen.color(); }
    void setSeparatorColor(const QColor &color);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void recompute();
    //! The pie follows the widget's size, not the canvas's.
    void setPieGeometry();

    int mMargin = 10;
    PieMarker *mMarker;
    QList<Slice> mSlices;
    QList<double> mValues;
};

} // namespace Tebik
