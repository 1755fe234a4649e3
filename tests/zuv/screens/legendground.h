#pragma once
// What a plot lets show inside a legend drawn on its canvas besides the
// legend's own ground, swatches and texts: a curve run through an entry, a
// fill or a grid line under it, a marker drawn over it or laid over it as a
// widget.
#include <QStringList>

class QWidget;
class QwtPlot;

namespace ScreenTest {

/*!
 * Each shown legend of \a plot inside whose box (its entries and the gaps
 * between them) the canvas, with the widgets laid over it, shows a pixel
 * that the legend alone, drawn on the canvas's bare ground, does not: one problem for each entry that has such
 * pixels, and one for the gaps, naming the plot, the entry and its box, how
 * many such pixels it has and the first of them with both colours. The
 * canvas is drawn once without its items to tell that ground; the items are
 * shown again and the canvas repainted afterwards.
 */
QStringList plottedInLegends(QwtPlot *plot);

//! plottedInLegends() of every shown plot of \a window, \a window too where it is a plot.
QStringList plottedInLegendsOf(QWidget *window);

} // namespace ScreenTest
