#pragma once
// What lies over a plot's canvas, as the page shows it, and the pairs of it
// that overlap: a readout cut by a strip, a hover label over a readout, two
// controls in one corner.
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

class QWidget;
class QwtPlot;

namespace ScreenTest {

//! One thing laid over a canvas, in the canvas's pixels.
struct Overlay
{
    QString what; //!< "control Zuv::Dad::TopViewPlotControl", "readout \"x = 1.40 m | y = -5.86 m\"", ...
    QRect rect;
};

/*!
 * What \a plot shows over its canvas now: the controls laid over it (strips,
 * progress bars, the legend's button; not a glass over all of it, nor the
 * handles an EQ plot places on its curve), the readout of each picker where
 * it shows one, the hover labels it draws and the legends drawn on it.
 */
QList<Overlay> overlaysOf(const QwtPlot *plot);

/*!
 * Every pair of overlays on a shown plot of \a window that overlap, each
 * named with its plot, both overlays and their rectangles. Pixels of slack:
 * none; rectangles that only touch do not overlap.
 */
QStringList overlappingOverlays(QWidget *window);

/*!
 * Every control strip on the canvas of a shown plot of \a window that lies
 * over what the plot's fit brought into sight: the rectangle, in plot
 * coordinates, its "fittedContent" property holds while the plot shows its
 * fit (a plot without one, or zoomed by the user, holds none). Named with
 * the plot, the control and both rectangles in the canvas's pixels; a strip
 * that only touches the content does not lie over it, nor does a progress
 * bar, shown only while the plot computes.
 */
QStringList fitsUnderControls(QWidget *window);

} // namespace ScreenTest
