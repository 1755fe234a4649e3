#pragma once
// Widget introspection for text a window shows but cannot hold: labels,
// buttons, number boxes, combo boxes, header sections and item-view cells
// narrower than their text, texts and icons a widget's paint or its
// ancestors cut, status-bar messages cut, forms cut by a scroll area that
// cannot scroll sideways, booleans printed as words, texts too faint
// against what lies around them, item views that show too few of their
// rows where the window has room for them, and windows larger than the
// screen.
#include <QColor>
#include <QFont>
#include <QList>
#include <QRect>
#include <QRectF>
#include <QString>

#include <utility>

class QAbstractItemView;
class QImage;
class QRegion;
class QWidget;

namespace ScreenTest {

struct Clipped
{
    Clipped() = default;
    Clipped(QString widget, QString text, int needed, int available, QString measure = QString())
        : widget(std::move(widget))
        , text(std::move(text))
        , needed(needed)
        , available(available)
        , measure(std::move(measure))
    {
    }

    QString widget; //!< objectName and class of the widget, with the section or cell
    QString text;
    int needed = 0;
    int available = 0;
    //! What is wrong where it is not a length ("is #000000 on #03151b: ..."); replaces needed and available.
    QString measure;

    QString describe() const;
    bool operator==(const Clipped &other) const
    {
        return widget == other.widget && text == other.text && needed == other.needed && available == other.available
               && measure == other.measure;
    }
};

//! A text or a pixmap as a widget painted it, in the widget's own coordinates.
struct PaintedItem
{
    QString text; //!< empty for a pixmap
    //! Where the ink lies: the glyphs' tight bounds, or the pixmap's target.
    QRectF rect;
    //! The part of the rectangle that the painter's clip lets through.
    QRectF shown;
    //! The painter's clip (its bounding rectangle); null where it had none.
    QRectF clip;
    //! A text's pen, with the painter's opacity in its alpha.
    QColor colour;
    //! A text's font.
    QFont font;
};

struct Painted
{
    QList<PaintedItem> texts;
    QList<PaintedItem> pixmaps;
};

/*!
 * What \a widget paints itself (without its children): each text item with
 * its ink and each pixmap (an icon, an indicator image) with its target,
 * both with the clip the painter had. Measured with the resolution of the
 * widget's screen, so fonts measure as they do there.
 */
Painted paintedBy(QWidget *widget);

/*!
 * The icon among what a widget whose area is \a own painted (\a painted):
 * the largest pixmap short of the whole area, which is a frame or a
 * background some styles cache as one. Null where there is none.
 */
const PaintedItem *paintedIcon(const Painted &painted, const QRectF &own);

/*!
 * Every text shown in \a window (its visible widgets, not other windows)
 * that is wider than the room it has. A text may be cut only where the
 * widget does it on purpose: it shows an ellipsis and its tool tip holds the
 * whole text (labels and buttons: "…" with a tool tip; header sections and
 * cells: a tool tip that contains the shown text). The content of a scroll
 * area without a horizontal scroll bar must be no wider than its viewport.
 *
 * Item views are judged cell by cell: each text against its cell in the
 * view's font, and where the view cannot be scrolled sideways (no shown
 * scroll bar) against the part of the cell its viewport shows ("cut by"
 * the view); each as the view paints it, a text it shortens with "…" being
 * cut ("(painted cut)") whatever padding, font or size hint made it so; and
 * each cell's widget (a check box, a button) against its size hint in the
 * part of the cell the viewport shows. Fields open in a cell are judged as
 * fields.
 *
 * Labels and buttons (push, tool, check and radio buttons) are judged by
 * what they paint (paintedBy()): the style places their text and icon in
 * what its padding, border, indicator and menu arrow leave, and clips a
 * text that does not fit there. A text whose ink reaches past that clip or
 * past the part of the widget its ancestors leave visible is cut: in width
 * (needed is the ink's width, available the part of it shown), else
 * "(height)". A cut icon is reported with "(icon)" or "(icon, height)", its
 * size against the part shown. Number and combo boxes are measured in width
 * by their text's advance, in height by what they paint. Where an ancestor
 * (a canvas, a splitter pane, the window) cuts the widget off, the problem
 * says "cut by" and names it; a scroll area cuts only across what it cannot
 * scroll.
 *
 * A status bar's message must lie whole left of the widgets the bar keeps
 * beside it ("(message, under ...)"), and a label in a status bar must show
 * its whole text: an ellipsis with a tool tip does not excuse it there.
 * A line edit that has no focus must show the start of its text ("(start
 * cut)"): the program set a text it scrolled to the end of, or a user left it.
 * Pixels of slack: \a slack.
 */
QList<Clipped> clippedTexts(QWidget *window, int slack = 1);

/*!
 * Every text shown in \a window whose contrast against the pixels around
 * its glyphs is below \a least (relative luminance, (L1 + 0.05) / (L2 +
 * 0.05)), measured on the window as rendered (QWidget::grab). Every enabled
 * widget's texts are recorded as it paints them, a plot canvas's items
 * (legends, markers, texts) included; the text's colour is its pen, through
 * what the painter's opacity and opacity effects let show, and its
 * background the colour most pixels have within two pixels of its ink,
 * where no widget lies above it: curves and grid lines through a legend and
 * the smoothed edges of glyphs leave it as it is. Texts of disabled widgets
 * are not judged, nor those of the parts of an enabled one that cannot be
 * used (a row that cannot be chosen, a disabled tab or menu); a text of a
 * part that can be used is judged whatever its colour, the palette's
 * disabled one included. Each problem names the widget with "(contrast)", the text,
 * its colour and background and the contrast against \a least. Where
 * \a within is given, only the texts of it and of the widgets inside it are
 * judged, on the window as a whole.
 */
QList<Clipped> unreadableTexts(QWidget *window, double least = 4.5, const QWidget *within = nullptr);

/*!
 * The shown cells of \a view narrower than their text, tool tips or not, as
 * clippedTexts() judges cells: for columns whose texts the window means to
 * show whole, where a tool tip that happens to repeat the text does not make
 * a cut one intended.
 */
QList<Clipped> clippedCells(QAbstractItemView *view, int slack = 1);

/*!
 * The item views (tables, lists, trees) of \a window that show too few of
 * their rows while the window has room for more.
 *
 * A view should show all its rows when it has at most eight, and at least
 * four of a longer list meant to scroll: it is short when fewer of these
 * rows lie whole in its viewport. A short view is a problem when
 * - the page around it scrolls (a scroll area among its ancestors has a
 *   vertical range): the view scrolls in a box of its own inside a page
 *   that scrolls, where the page could have held its rows; or
 * - the window has spare height that could hold the missing rows, all of
 *   them or two rows at least (one source is enough, sources are not
 *   added up). Looked for along the view's ancestors up to the window, in
 *   their layouts and in the panes laid out beside the view, recursively:
 *   a vertical stretch (an expanding spacer) with height; the band a
 *   layout leaves empty above or below its items; a label taller than its
 *   text needs; another item view whose rows leave a third of its viewport
 *   or more empty; a scroll area whose content is shorter than its
 *   viewport. Plots and other widgets that paint their own area are never
 *   taken for room.
 *
 * The problem names the view with "(rows)", says how many rows it shows
 * whole of how many and where the room is, and gives the height the rows
 * need against the viewport's height. Header views, icon-mode lists and
 * views without rows are not judged.
 */
QList<Clipped> shortViews(QWidget *window);

/*!
 * Empty when the window, with its frame, lies within \a available; else what
 * sticks out. Without a window manager there is no frame: a title bar as high
 * as the one the windows reserve when they fit themselves to the screen is
 * assumed above the window.
 */
QString windowFitProblem(const QWidget *window, const QRect &available);

//! The part of \a widget (in its own coordinates) that its parents up to the window do not clip away, as when a
//! scroll area has scrolled it out.
QRect shownPart(const QWidget *widget);

//! What lies above \a widget where it shows, in \a window's coordinates: its children and the widgets stacked
//! above it and above its ancestors.
QRegion coveredPart(const QWidget *widget, const QWidget *window);

//! The colour most of \a region's pixels of \a page have (the lowest of equals); invalid where the region is empty.
QColor mostCommonColour(const QImage &page, const QRegion &region);

/*!
 * The part of \a widget (in its own coordinates) that its parents up to the
 * window leave visible or let the user bring into view: as shownPart(), but
 * a scroll area cuts only across what it cannot scroll.
 */
QRect reachablePart(const QWidget *widget);

//! A widget as the problems name it: its object name ("(unnamed)" without one) and its class.
QString widgetName(const QWidget *widget);

} // namespace ScreenTest
