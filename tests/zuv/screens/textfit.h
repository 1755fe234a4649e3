#pragma once
// Widget introspection for text a window shows but cannot hold: labels,
// buttons, number boxes, combo boxes, header sections and item-view cells
// narrower than their text, forms cut by a scroll area that cannot scroll
// sideways, booleans printed as words, and windows larger than the screen.
#include <QList>
#include <QRect>
#include <QString>

class QAbstractItemView;
class QWidget;

namespace ScreenTest {

struct Clipped
{
    QString widget; //!< objectName and class of the widget, with the section or cell
    QString text;
    int needed = 0;
    int available = 0;

    QString describe() const;
    bool operator==(const Clipped &other) const
    {
        return widget == other.widget && text == other.text && needed == other.needed && available == other.available;
    }
};

/*!
 * Every text shown in \a window (its visible widgets, not other windows)
 * that is wider than the room it has. A text may be cut only where the
 * widget does it on purpose: it shows an ellipsis and its tool tip holds the
 * whole text (labels and buttons: "…" with a tool tip; header sections and
 * cells: a tool tip that contains the shown text). The content of a scroll
 * area without a horizontal scroll bar must be no wider than its viewport.
 * Pixels of slack: \a slack.
 */
QList<Clipped> clippedTexts(QWidget *window, int slack = 1);

/*!
 * The shown cells of \a view narrower than their text, tool tips or not:
 * for columns whose texts the window means to show whole, where a tool tip
 * that happens to repeat the text does not make a cut one intended.
 */
QList<Clipped> clippedCells(QAbstractItemView *view, int slack = 1);

/*!
 * Empty when the window, with its frame, lies within \a available; else what
 * sticks out. Without a window manager there is no frame: a title bar as high
 * as the one the windows reserve when they fit themselves to the screen is
 * assumed above the window.
 */
QString windowFitProblem(const QWidget *window, const QRect &available);

} // namespace ScreenTest
