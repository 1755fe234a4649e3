#pragma once

#include "tebik/widgets/plots/stylableplotpicker.h"

#include <QString>

/*!
 * The tracker of the Designer's curve plots: the x and y value under the
 * mouse, each with its own decimals and unit, in the Designer's tracker
 * colours. Tracking is always on.
 */
class CurvePlotPicker : public Tebik::StylablePlotPicker
{
    Q_OBJECT

public:
    CurvePlotPicker(QWidget *canvas, const QString &xSuffix, int xDecimals, const QString &ySuffix, int yDecimals);
    //! For a frequency axis: x written as every frequency of the application is ("471 Hz", "1.034 kHz").
    static CurvePlotPicker *overFrequency(QWidget *canvas, const QString &ySuffix, int yDecimals);

    //! "x suffix\ny suffix" with a rounded background.
    QwtText trackerTextF(const QPointF &pos) const override;

protected:
    QString trackerString(const QPointF &pos) const override;

private:
    QString mXSuffix;
    QString mYSuffix;
    int mXDecimals;
    int mYDecimals;
    bool mFrequencyX = false;
};
