#pragma once
// What a plot lets show inside a legend drawn on its canvas besides the
// legend's own ground, swatches and texts: a curve run through an entry, a
// fill or a grid line under it, a marker drawn over it or laid over it as a
// widget; an EQ band's marker that a legend, or a widget laid on the canvas
// over it, hides from the user; and what runs through the other texts drawn
// on a canvas: the readouts, the hover labels and the controls laid on it.
#include <QStringList>

class QWidget;
class QwtPlot;

namespace ScreenTest {

/*!
 * Each shown legend of \a plot inside whose box (its entries and the gaps
 * between them) the canvas, with the widgets laid over it, shows a pixel
 * that the legend alone, drawn on the canvas's bare ground, does not: one problem for each entry that has such
 * pixels, and one for the gaps, naming the plot, the entry and its box, how
 * many such pixels it has and the first of them with both colours. An EQ
 * band's marker lying wholly inside the box may show there: a legend with no
 * free corner to go to lies under it. The
 * canvas is drawn once without its items to tell that ground; the items are
 * shown again and the canvas repainted afterwards.
 */
QStringList plottedInLegends(QwtPlot *plot);

//! plottedInLegends() of every shown plot of \a window, \a window too where it is a plot.
QStringList plottedInLegendsOf(QWidget *window);

/*!
 * Each shown EQ band marker on \a plot's canvas that meets the box of a
 * shown legend there and adds not one pixel to what the canvas shows with
 * the widgets laid on it: a band the user can neither see nor grab. Names the
 * plot, the band, where its marker lies and the legend's box.
 */
QStringList markersHiddenByLegends(QwtPlot *plot);

//! markersHiddenByLegends() of every shown plot of \a window, \a window too where it is a plot.
QStringList markersHiddenByLegendsOf(QWidget *window);

/*!
 * Each shown legend on \a plot's canvas that lies over an EQ band's marker,
 * in part or whole, while a corner of the canvas is free for it, one where
 * it would meet no widget laid on the canvas: the band is hidden for no
 * want of room. Names the plot, the legend's box, the bands and the free
 * corners.
 */
QStringList markersUnderLegendsBesideFreeCorners(QwtPlot *plot);

//! markersUnderLegendsBesideFreeCorners() of every shown plot of \a window, \a window too where it is a plot.
QStringList markersUnderLegendsBesideFreeCornersOf(QWidget *window);

/*!
 * Each shown EQ band marker on \a plot's canvas all of which that shows
 * there (the whole marker, or what its mask leaves) lies under widgets laid
 * on the canvas above it, a control or a button: a band the user cannot
 * grab, the pointer finding only what lies over it, and sees at most
 * through that. Other bands' markers and the widgets that let the pointer
 * through (the pickers' overlays) hide none. Names the plot, the band, where
 * its marker lies and each widget over it.
 */
QStringList markersHiddenByWidgets(QwtPlot *plot);

//! markersHiddenByWidgets() of every shown plot of \a window, \a window too where it is a plot.
QStringList markersHiddenByWidgetsOf(QWidget *window);

/*!
 * Each text \a plot shows on its canvas, other than its legends, inside
 * whose box the canvas, with the widgets laid over it, shows a pixel that
 * the texts alone, on the canvas's bare ground, do not: a curve, a map, a
 * grid line or a marker run through, or shown through, the readout beside
 * the pointer, an item's hover label or a control laid on the canvas. One
 * problem for each such text, naming the plot, the text and its box, how
 * many such pixels it has and the first of them with both colours. The
 * corners a ground rounds off belong to the canvas. The canvas is drawn
 * once with only its legends and labels to tell that ground, and once with
 * each label alone to tell where it draws its box; the other items are
 * shown again and the canvas repainted afterwards.
 */
QStringList plottedInCanvasTexts(QwtPlot *plot);

//! plottedInCanvasTexts() of every shown plot of \a window, \a window too where it is a plot.
QStringList plottedInCanvasTextsOf(QWidget *window);

} // namespace ScreenTest
