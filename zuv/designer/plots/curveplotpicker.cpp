#include "zuv/designer/plots/curveplotpicker.h"

#include <qwt_text.h>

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

QwtText CurvePlotPicker::trackerTextF(const QPointF &pos) const
{
    QwtText text = Tebik::StylablePlotPicker::trackerTextF(pos);
    text.setBorderRadius(2);
    return text;
}

QString CurvePlotPicker::trackerString(const QPointF &pos) const
{
    return QStringLiteral("%1%2\n%3%4")
        .arg(Tebik::readoutNumber(pos.x(), mXDecimals, QLocale::c()), mXSuffix,
             Tebik::readoutNumber(pos.y(), mYDecimals, QLocale::c()), mYSuffix);
}
