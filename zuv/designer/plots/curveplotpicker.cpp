/*
 * Writes the x and y value at a plot position as two lines of tracker text. Pickers from the
 * constructor use fixed decimals and suffixes for both axes, while those from overFrequency set a
 * flag that makes trackerString write x as a frequency.
 */
#include "zuv/designer/plots/curveplotpicker.h"

#include "tebik/widgets/eq/eqtablemodels.h"

#include <qwt_text.h>

#include <cmath>

CurvePlotPicker::CurvePlotPicker(QWidget *canvas, const QString &xSuffix, int xDecimals, const QString &ySuffix,
                                 int yDecimals)
    : Tebik::StylablePlotPicker(canvas)
    , mXSuffix(xSuffix)
    , mYSuffix(ySuffix)
    , mXDecimals(xDecimals)
    , mYDecimals(yDecimals)
{
    setTextColor(QColor::fromHsv(217, 25, 245));
    setBackgroundBrush(QBrush(QColor::fromHsv(217, 79, 43, 180)));
}

CurvePlotPicker *CurvePlotPicker::overFrequency(QWidget *canvas, const QString &ySuffix, int yDecimals)
{
    // The empty suffix and the 0 decimals are never read, because trackerString skips both once
    // mFrequencyX is set.
    auto *picker = new CurvePlotPicker(canvas, QString(), 0, ySuffix, yDecimals);
    picker->mFrequencyX = true;
    return picker;
}

QwtText CurvePlotPicker::trackerTextF(const QPointF &pos) const
{
    QwtText text = Tebik::StylablePlotPicker::trackerTextF(pos);
    text.setBorderRadius(2);
    return text;
}

QString CurvePlotPicker::trackerString(const QPointF &pos) const
{
    // Whole hertz, as the EQ readout and tables write a frequency: no pixel of the plot tells fractions apart.
    const QString x = mFrequencyX ? Tebik::eqFrequencyText(std::round(pos.x()))
                                  : Tebik::readoutNumber(pos.x(), mXDecimals, QLocale::c()) + mXSuffix;
    return QStringLiteral("%1\n%2%3").arg(x, Tebik::readoutNumber(pos.y(), mYDecimals, QLocale::c()), mYSuffix);
}
