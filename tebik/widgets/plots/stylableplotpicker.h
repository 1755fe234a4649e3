#pragma once

#include <QBrush>
#include <QColor>

#include <qwt_plot_picker.h>

namespace Tebik {

//! Base picker whose tracker text takes the owning plot's style colours.
class StylablePlotPicker : public QwtPlotPicker
{
    Q_OBJECT
public:
    explicit StylablePlotPicker(QWidget *canvas);

    QColor textColor() const { return mTextColor; }
    void setTextColor(const QColor &color) { mTextColor = color; }
    QBrush backgroundBrush() const { return mBackgroundBrush; }
    void setBackgroundBrush(const QBrush &brush) { mBackgroundBrush = brush; }

protected:
    QwtText trackerTextF(const QPointF &pos) const override;
    //! The tracker text for a point in plot coordinates.
    virtual QString trackerString(const QPointF &pos) const = 0;

private:
    QColor mTextColor;
    QBrush mBackgroundBrush = Qt::NoBrush;
};

} // namespace Tebik
