#pragma once

#include <QBrush>
#include <QColor>
#include <QPair>
#include <QPen>
#include <QPixmap>
#include <QSize>
#include <QString>

#include <functional>

class QEvent;
class QLabel;
class QLineEdit;
class QMainWindow;
class QStatusBar;
class QWidget;

// Small helpers the windows share: text column sizes, re-polishing after a
// dynamic property changed, window activation, event classification and
// plot pens. htmlList and htmlOrderedList live in tebik/preset/util/htmllist.h.

namespace Tebik {

//! n average characters of the font the application uses for \a widget (or
//! of the default font when it is null).
int averageCharsWidth(const QWidget *widget, int n);
//! Size hint of an item-view column of n characters.
QSize itemViewTextSize(int n);
/*!
 * The width at which \a edit shows \a text whole, in its font and style:
 * a line edit shows the end of a longer text, which cuts off its start.
 */
int lineEditWidthShowing(QLineEdit *edit, const QString &text);
/*!
 * Gives \a label, which wraps its words, the height of its lines at the width
 * it has now, or none where it is not \a shown or has no width yet; true when
 * that height changed. Layouts take a wrapped label's height from its lines
 * unwrapped, which cuts lines off once it gets less width than those need:
 * call it again whenever the label's text or width changes.
 */
bool fitWrappedLabelHeight(QLabel *label, bool shown = true);

/*!
 * Makes \a window, whose content is now \a sentence (a wrapped label) and
 * what its layout holds besides, as high as that content at its width, and
 * never lower than the sentence needs at the window's least width, where it
 * wraps into the most lines; wider, the room left over lies below the
 * sentence rather than around it.
 */
void fitWindowToItsSentence(QWidget *window, QLabel *sentence);

void repolish(QWidget *widget);
//! repolish for \a widget and, depth first, every widget below it.
void repolishRecursive(QWidget *widget);
//! Sets the property and re-polishes only when its value changes, so that
//! style-sheet selectors on it follow without needless polishing.
void setStyleFlag(QWidget *widget, const char *property, bool value, bool recursive = false);
void setStyleString(QWidget *widget, const char *property, const QString &value, bool recursive = false);
//! Re-polishes \a lineEdit whenever its text or its validator changes, so
//! that rules on "acceptableInput" follow the input.
void repolishOnValidation(QLineEdit *lineEdit);
//! Why a line edit's text is refused; asked only while its validator does not accept it.
using RefusalReason = std::function<QString(const QString &text)>;
/*!
 * repolishOnValidation, and a refusal that says why, not by a red frame alone:
 * while \a lineEdit's text is not acceptable, \a reason's answer is the
 * field's tooltip and, where given, the text of \a messageLine, shown. Once
 * the text is accepted, or the field is gone, the field gets its own tooltip
 * back and the message line is cleared and hidden if it still says that
 * reason: it may have taken another message meanwhile.
 *
 * A keystroke the field refuses, whose character its validator does not let
 * in or its maxLength cuts off (a name typed on beyond what the field
 * keeps), says why too: \a reason's answer for the text it would have made
 * is the tooltip, shown beside the field at once, and the message line's
 * text, until the text next changes. An empty answer says nothing.
 */
void repolishOnValidation(QLineEdit *lineEdit, RefusalReason reason, QLabel *messageLine = nullptr);
/*!
 * Shows \a why for \a lineEdit at once, as repolishOnValidation shows a refused keystroke's reason: just above
 * the field, over what names it, or just below where the window has no room above.
 */
void showRefusalTip(QLineEdit *lineEdit, const QString &why);
/*!
 * For repolishOnValidation: a name typed on beyond \a most characters says
 * "A name has at most 23 characters."; any other refusal says nothing and
 * leaves the field its own tip.
 */
RefusalReason lengthRefusal(int most);
//! lengthRefusal for a text that is no name: \a says gives the sentence for \a most characters.
RefusalReason lengthRefusal(int most, std::function<QString(int most)> says);

/*!
 * \a edit shows the start of its text again once the user has left it, by
 * Tab or a click elsewhere: a name typed on beyond the field's width stayed
 * scrolled to its end, without the first letters that tell it apart. Left
 * for its context menu or another window, the field keeps its cursor where
 * the typing goes on, as Qt keeps its selection then.
 */
void showStartWhenLeft(QLineEdit *edit);

//! Shows a hidden or minimised window normal, then activates and raises it.
void showAndActivate(QWidget *window);
//! The status bar of \a window, made now if it has none yet. A window shows
//! its messages through it from the start: QMainWindow makes the bar at its
//! first message otherwise, and everything above it moves up by its height then.
QStatusBar *makeStatusBar(QMainWindow *window);
//! How long showStatusMessage keeps its text: long enough to be read after the dialog that did the work has closed.
constexpr int statusMessageMs = 8000;
//! Tells the user that an action is done: the text in the status bar of the
//! main window that \a origin belongs to (itself or the first such parent),
//! for \a shownMs, menus passed over meanwhile included. False when no
//! main window is reached.
bool showStatusMessage(QWidget *origin, const QString &text, int shownMs = statusMessageMs);
//! \a source drawn centred on a transparent pixmap of \a size.
QPixmap centeredPixmap(const QSize &size, const QPixmap &source);

/*!
 * The fewest decimals that show every multiple of \a resolution exactly:
 * one for the half hertz, four for 1/400, as a cell shows 0.7075, where
 * three made its editor open on 0.708. A step no decimal fraction ends
 * takes those that tell its multiples apart.
 */
int decimalsForStep(double resolution);

//! The user is typing in \a widget: it, or a part of it as in an editor of several boxes, holds the keyboard focus.
bool holdsFocus(const QWidget *widget);

//! A mouse-button release, or Space or the keypad Enter pressed: what
//! toggles a cell in an item delegate. Return does not count.
bool isActivationEvent(const QEvent *event);

QPen makePen(const QColor &colour, bool emphasised);
//! Curve pen and its fill brush.
QPair<QPen, QBrush> curvePen(const QColor &colour);
//! \a pen with 0.2 less alpha and 1.0 less width, neither below 0.
QPen fadedPen(const QPen &pen);
QColor lightened(const QColor &colour);

} // namespace Tebik
