#include "tebik/widgets/style/uiscale.h"
#include "tebik/widgets/style/uiscale_p.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace Tebik {

double UiScalePrivate::factor = 1.0;

void UiScale::setFactor(double requestedPointSize)
{
    const double fontPointSize = QGuiApplication::font().pointSizeF();
    // The smaller of the two; a failed comparison (NaN) keeps the request, and so does a font sized in
    // pixels, whose point size is -1: the main window sets such a font, and a factor taken from it would
    // be negative and size every later window to nothing.
    const double s = fontPointSize > 0.0 && requestedPointSize > fontPointSize ? fontPointSize : requestedPointSize;
    const QScreen *screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInch() : 96.0;
    UiScalePrivate::factor = (dpi / 96.0) * s / 8.25;
}

double UiScale::factor()
{
    return UiScalePrivate::factor;
}

int UiScale::px(int n)
{
    return static_cast<int>(std::lround(n * UiScalePrivate::factor));
}

double UiScale::pxF(int n)
{
    return n * UiScalePrivate::factor;
}

QSize UiScale::size(const QSize &size)
{
    return QSize(static_cast<int>(std::lround(size.width() * UiScalePrivate::factor)),
                 static_cast<int>(std::lround(size.height() * UiScalePrivate::factor)));
}

int UiScale::charWidths(int n)
{
    return n * QFontMetrics(QGuiApplication::font()).averageCharWidth();
}

} // namespace Tebik
