#pragma once

#include <QSize>

class QWidget;

namespace Tebik {

/*!
 * Converts design pixel sizes to screen pixels with the process-wide UI
 * factor. Bound to a widget for the callers' convenience only: every
 * conversion uses the one factor.
 */
class UiScale
{
public:
    explicit UiScale(const QWidget *widget = nullptr)
        : mWidget(widget)
    {
    }

    //! Sets the factor from the primary screen's logical DPI and the smaller
    //! of \a requestedPointSize and the application font's point size, when
    //! that font has one (a font sized in pixels has none).
    static void setFactor(double requestedPointSize);
    //! 1.0 until setFactor runs.
    static double factor();

    //! lround(n * factor): halves round away from zero.
    static int px(int n);
    static double pxF(int n);
    static QSize size(const QSize &size);
    //! n average character widths of the application font.
    static int charWidths(int n);

    const QWidget *widget() const { return mWidget; }

private:
    const QWidget *mWidget;
};

} // namespace Tebik
